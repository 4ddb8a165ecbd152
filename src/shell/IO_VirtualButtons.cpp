/*
 * Keeps a table of on-screen rectangles and turns touches on them into key and mouse-button state.
 * Buttons come from options.ini, the virtual_key functions or a saved game, and are addressed by
 * slot index, with the script's handle one higher. An update collects the touched slots in a bit
 * mask, and the difference from the previous mask decides between pressed, held and released.
 * Touch goes by a slot's in-use flag and drawing by its shown flag. The table has to be created
 * before buttons can be added; until then the count is 0 and lookups find nothing.
 */
#include "shell/IO_VirtualButtons.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/IBuffer.h"
#include "data/IniFile.h"
#include "data/RValue_Serialise.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_WindowSpace.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "world/Gui_Settings.h"
#include "world/Room_Draw.h"

namespace {

struct VirtualButtonTable {
    std::array<VirtualButton, kVirtualButtonSlots> slots;
    // The slots in play. It is the full 128 for a new table but can be lower after loading a save
    // that holds fewer, and lookups stop at it.
    int32_t count = kVirtualButtonSlots;
    // Bit i: slot i was touched at the last update (slots 0 to 31 only).
    uint32_t previousMask = 0;
};
std::unique_ptr<VirtualButtonTable> s_table;
// Kept outside the table, so releasing or replacing the table leaves the text alone.
std::string s_texture;

// The lowest 8 bits of the named constant's value; 0 when none has the name.
int32_t ConstantByte(const char* name)
{
    // The value goes through a 64-bit integer before the mask, so a negative one keeps its low
    // byte: -1 gives 255.
    const RValue* value = Constant_Lookup(name);
    return value != nullptr ? int32_t(int64_t(value->val) & 0xFF) : 0;
}

bool StartsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix yields a shorter view, which compares unequal; nothing is
    // read past its end.
    return std::string_view(text).substr(0, std::strlen(prefix)) == prefix;
}

// KEY: a key constant's name, a mouse-button name (no key), or a character.
int32_t IniKeyCode(const char* text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    if (StartsWith(text, "VK_")) return ConstantByte(text);
    // Key 0 makes the update turn to the slot's mouse button instead.
    if (StartsWith(text, "MB_")) return 0;
    if (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n') return 0;
    // The cast keeps bytes above 127 positive: byte 0xE9 gives 233, not -23. The letter's case is
    // kept, so "A" gives 65 and "a" gives 97.
    return int32_t(static_cast<unsigned char>(text[0]));
}

// The value travels as a double, which holds each 32-bit integer exactly.
void WriteItem(IBuffer* buffer, int32_t type, int32_t value)
{
    RValue v;
    RValue_SetReal(&v, double(value));
    buffer->Write(type, &v);
}

bool ReadItem(IBuffer* buffer, int32_t type, int32_t& out)
{
    double value;
    const bool ok = IBuffer_ReadWithin(buffer, type, value);
    out = int32_t(value);
    return ok;
}

// The button's rectangle; an edge past the integer range stops at its end.
void SetRectangle(VirtualButton& b, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The sum is made in 64 bits and then clamped: start 2147483000 with size 1000 ends at
    // 2147483647 instead of wrapping to a negative edge. A negative size puts the end before the
    // start, and such a rectangle contains no point.
    auto edge = [](int32_t start, int32_t size) {
        return int32_t(std::clamp<int64_t>(int64_t(start) + size, INT32_MIN, INT32_MAX));
    };
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    b.right = edge(x, w);
    b.bottom = edge(y, h);
}

} // namespace

void IO_CreateVirtualButtons()
{
    s_table = std::make_unique<VirtualButtonTable>();
    // The id is fixed here and is what virtual_key_add builds its handle from; freeing a slot
    // leaves it in place.
    for (int32_t i = 0; i < kVirtualButtonSlots; ++i) s_table->slots[size_t(i)].id = int16_t(i);
}

void IO_ReadVirtualButtonsIni(const IniFile& ini)
{
    constexpr const char* kSection = "IO_VIRTUAL_BUTTONS";
    // The texture text is taken even when there is no table. The buttons below do need one:
    // without it no free slot is found and they are skipped.
    if (const char* texture = ini.ReadString(kSection, "TEXTURE", nullptr)) s_texture = texture;
    int32_t count = ini.ReadInt(kSection, "NUM_BUTTONS", 0);
    // Past the table's slots no button could be placed: they are not read.
    if (count > kVirtualButtonSlots) {
        g_pDebugConsole->Output("options.ini: NUM_BUTTONS %d is more than the %d virtual buttons; only the first %d "
                                "are read\n",
                                int(count), int(kVirtualButtonSlots), int(kVirtualButtonSlots));
        count = kVirtualButtonSlots;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The section number i and the slot can differ: if slot 0 is already in use, IO_BUTTON_0
        // goes into slot 1.
        const int32_t slot = IO_FindFreeVirtualButton();
        if (slot < 0) continue;
        char section[32];
        std::snprintf(section, sizeof(section), "IO_BUTTON_%d", int(i));
        VirtualButton& b = s_table->slots[size_t(slot)];
        SetRectangle(b, ini.ReadInt(section, "X", 0), ini.ReadInt(section, "Y", 0), ini.ReadInt(section, "W", 0),
                     ini.ReadInt(section, "H", 0));
        b.u = ini.ReadInt(section, "U", 0);
        b.v = ini.ReadInt(section, "V", 0);
        b.key = IniKeyCode(ini.ReadString(section, "KEY", nullptr));
        const char* button = ini.ReadString(section, "BUTTON", nullptr);
        // When a section gives both a key and a button, both are stored, but the update looks at
        // the button only while the key is 0.
        b.button = button != nullptr && StartsWith(button, "MB_") ? ConstantByte(button) : 0;
        // Setting the flags claims the slot; without it the next search would return the same slot
        // again.
        b.flags = kVirtualButtonInUse;
    }
}

const char* IO_VirtualButtonsTexture()
{
    return s_texture.c_str();
}

void IO_ReleaseVirtualButtons()
{
    s_table.reset();
}

int32_t IO_VirtualButtonCount()
{
    return s_table != nullptr ? s_table->count : 0;
}

VirtualButton* IO_GetVirtualButton(int32_t slot)
{
    // The limit is the table's count, not the array's size, so slots past a loaded count stay out
    // of reach.
    if (s_table == nullptr || slot < 0 || slot >= s_table->count) return nullptr;
    return &s_table->slots[size_t(slot)];
}

int32_t IO_FindFreeVirtualButton()
{
    // A slot is free only when its whole flag word is 0. Without a table the count is 0, so the
    // loop is skipped and the answer is -1.
    for (int32_t i = 0; i < IO_VirtualButtonCount(); ++i)
        if (s_table->slots[size_t(i)].flags == 0) return i;
    return -1;
}

void IO_DeleteVirtualButton(int32_t slot)
{
    // Only the flags go; the old rectangle and key stay until the slot is filled again. A slot
    // outside the table is ignored.
    if (VirtualButton* button = IO_GetVirtualButton(slot)) button->flags = 0;
}

void IO_ClearVirtualButtons()
{
    // The ids are kept, so handles still match their slots, and so is the mask of the last update.
    for (int32_t i = 0; i < IO_VirtualButtonCount(); ++i) s_table->slots[size_t(i)].flags = 0;
}

void IO_SaveVirtualButtons(IBuffer* buffer)
{
    WriteItem(buffer, eBuffer_S32, kVirtualButtonSaveFormat);
    // Without a table the count is 0 and the block is just two values. A full table gives 2 + 128
    // * 12 = 1538 values.
    const int32_t count = IO_VirtualButtonCount();
    WriteItem(buffer, eBuffer_S32, count);
    for (int32_t i = 0; i < count; ++i) {
        const VirtualButton& b = s_table->slots[size_t(i)];
        WriteItem(buffer, eBuffer_S16, b.flags);
        WriteItem(buffer, eBuffer_S16, b.id);
        // IO_LoadVirtualButtons lists the same ten members in the same order; a change to one list
        // has to be made in the other and breaks older saves.
        for (int32_t value : {b.x, b.y, b.right, b.bottom, b.w, b.h, b.u, b.v, b.key, b.button})
            WriteItem(buffer, eBuffer_S32, value);
    }
}

bool IO_LoadVirtualButtons(IBuffer* buffer)
{
    int32_t format = 0, count = 0;
    if (!ReadItem(buffer, eBuffer_S32, format) || format != kVirtualButtonSaveFormat) return false;
    // A count past the table's slots would write beyond it.
    if (!ReadItem(buffer, eBuffer_S32, count) || count < 0 || count > kVirtualButtonSlots) return false;
    // Reading goes into a local table, so a failure half way returns without having touched the
    // live one. Its previous mask is 0, so a finger resting on a button counts as a new press
    // after a load.
    VirtualButtonTable loaded;
    loaded.count = count;
    for (int32_t i = 0; i < count; ++i) {
        VirtualButton& b = loaded.slots[size_t(i)];
        int32_t flags = 0, id = 0;
        bool ok = ReadItem(buffer, eBuffer_S16, flags) && ReadItem(buffer, eBuffer_S16, id);
        // After the first failed read the short-circuit skips the remaining ones.
        for (int32_t* value : {&b.x, &b.y, &b.right, &b.bottom, &b.w, &b.h, &b.u, &b.v, &b.key, &b.button})
            ok = ok && ReadItem(buffer, eBuffer_S32, *value);
        // A key's id is the handle the game is given for it, less one, and the
        // handle names the slot: an id other than its slot's would name
        // another key.
        if (!ok || id != i) return false;
        b.flags = int16_t(flags);
        b.id = int16_t(id);
    }
    // Slots past the count keep their ids for a later load of more.
    for (int32_t i = count; i < kVirtualButtonSlots; ++i) loaded.slots[size_t(i)].id = int16_t(i);
    // A load may come when no table exists; one is made only now that the block has proved good.
    if (s_table == nullptr) s_table = std::make_unique<VirtualButtonTable>();
    *s_table = loaded;
    return true;
}

namespace {

// The slot of a handle, or -1 with the report.
int32_t SlotOfHandle(int argc, RValue* argv)
{
    // Handles run from 1; the least integer has no slot below it.
    const int64_t slot = int64_t(VVGetInt32(BuiltinArgs(argc, argv), 0)) - 1;
    // Handle 1 is slot 0. Handle 0 gives -1 and is reported, as is 129 with a full table, since
    // slot 128 does not exist.
    if (slot >= 0 && IO_GetVirtualButton(int32_t(slot)) != nullptr) return int32_t(slot);
    Error_ReportRuntime("Illegal virtual key handle", false);
    return -1;
}

// virtual_key_add(x, y, w, h, key): the handle, -1 when no slot is free.
void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t slot = IO_FindFreeVirtualButton();
    // The failure answer is set first, so the early return below needs no code of its own.
    RValue_SetReal(&result, -1.0);
    if (slot < 0) return;
    VirtualButton& b = *IO_GetVirtualButton(slot);
    SetRectangle(b, VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3));
    // The key is stored as given; the update skips a button whose key is negative or not below
    // kIOKeyCount.
    b.key = VVGetInt32(args, 4);
    b.u = b.v = 0;
    b.button = 0;
    b.flags = kVirtualButtonInUse;
    RValue_SetReal(&result, double(b.id + 1));
}

void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t slot = SlotOfHandle(argc, argv);
    if (slot >= 0) IO_DeleteVirtualButton(slot);
}

void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t slot = SlotOfHandle(argc, argv);
    if (slot >= 0) IO_GetVirtualButton(slot)->flags |= kVirtualButtonShown;
}

void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t slot = SlotOfHandle(argc, argv);
    // Clears the shown bit alone. The button stays in use, so a hidden one still reacts to touch.
    if (slot >= 0) IO_GetVirtualButton(slot)->flags &= int16_t(~kVirtualButtonShown);
}

} // namespace

void Function_VirtualKey_Register()
{
    // The older and the newer name are bound to the same function, here and in the lines below.
    for (const char* name : {"Tavi_AddVirtualKey", "virtual_key_add"}) Function_Bind(name, F_VirtualKeyAdd);
    for (const char* name : {"Tavi_DeleteVirtualKey", "virtual_key_delete"}) Function_Bind(name, F_VirtualKeyDelete);
    for (const char* name : {"Tavi_ShowVirtualKey", "virtual_key_show"}) Function_Bind(name, F_VirtualKeyShow);
    for (const char* name : {"Tavi_HideVirtualKey", "virtual_key_hide"}) Function_Bind(name, F_VirtualKeyHide);
}

void IO_UpdateVirtualButtons()
{
    if (s_table == nullptr) return;
    uint32_t mask = 0;
    for (TouchPoint& point : g_TouchPoints) {
        // Points without the top state bit are passed over and not consumed.
        if ((point.state & int32_t(0x80000000u)) == 0) continue;
        // The GUI layer is the window's client area until a GUI size is set.
        const int32_t gx = point.x, gy = point.y;
        // The mask has 32 bits, and shifting a 32-bit value by 32 or more is undefined, so slots
        // from 32 on are not tested.
        for (int32_t i = 0; i < s_table->count && i < 32; ++i) {
            const VirtualButton& b = s_table->slots[size_t(i)];
            if ((b.flags & kVirtualButtonInUse) == 0) continue;
            // The left and top edges belong to the button, the right and bottom ones do not: x 10
            // with width 20 takes 10 to 29, so neighbours share no pixel. Where buttons overlap,
            // one touch sets the bit of each.
            if (b.x <= gx && gx < b.right && b.y <= gy && gy < b.bottom) mask |= 1u << i;
        }
        // Consumed: the next copy of the pending table brings it back while
        // the button stays down.
        point.state = 0;
    }
    // The differing bits are the edges. Previous 011 and mask 110 give 101: slot 0 is released,
    // slot 1 is held and slot 2 is pressed.
    const uint32_t changed = s_table->previousMask ^ mask;
    for (int32_t i = 0; i < s_table->count; ++i) {
        const VirtualButton& b = s_table->slots[size_t(i)];
        if ((b.flags & kVirtualButtonInUse) == 0) continue;
        const bool now = i < 32 && (mask >> i & 1u) != 0;
        const bool edge = i < 32 && (changed >> i & 1u) != 0;
        bool *pressed = nullptr, *held = nullptr, *released = nullptr;
        if (b.key > 0 && b.key < kIOKeyCount) {
            pressed = &g_InputState.pressed[b.key];
            held = &g_InputState.held[b.key];
            released = &g_InputState.released[b.key];
        } else if (b.key == 0 && b.button >= 1 && b.button <= kIOMouseButtons) {
            // Button numbers run from 1 and the device arrays from 0, hence the subtraction below.
            MouseDeviceState& mouse = g_InputState.mouse[0];
            pressed = &mouse.pressed[b.button - 1];
            held = &mouse.held[b.button - 1];
            released = &mouse.released[b.button - 1];
        } else {
            continue;
        }
        // Only ever set: a real key and a button, or two buttons, add up.
        if (now && edge) *pressed = true;
        // Held starts one update after the press; the update that finds the edge sets only
        // pressed.
        if (now && !edge) *held = true;
        if (edge && !now) *released = true;
    }
    s_table->previousMask = mask;
}

namespace {

// The batch's 24-byte vertex: position, vertex colour, texture coordinates.
struct ButtonVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The vertices are written straight into memory allocated as kGR_Vertex24, so a change of size
// would misplace those after the first.
static_assert(sizeof(ButtonVertex) == 24);

constexpr uint32_t kButtonColour = 0xFFFFFFFF;
constexpr float kButtonDepth = 0.5f;

}  // namespace

void IO_DrawVirtualButtons()
{
    if (s_table == nullptr) return;
    int32_t shown = 0;
    // The slots are counted first because the batch wants the number of vertices up front.
    for (int32_t i = 0; i < s_table->count; ++i)
        if ((s_table->slots[size_t(i)].flags & kVirtualButtonShown) != 0) ++shown;
    if (shown == 0) return;

    // The GUI layer is the window's client area until a GUI size is set.
    const int32_t windowW = Window_GetClientWidth(), windowH = Window_GetClientHeight();
    // A negative GUI size means that none is set. The check below stops a size of 0 from becoming
    // a divisor.
    const float guiW = float(g_GuiSettings.width < 0 ? windowW : g_GuiSettings.width);
    const float guiH = float(g_GuiSettings.height < 0 ? windowH : g_GuiSettings.height);
    if (guiW <= 0.0f || guiH <= 0.0f) return;
    const WindowRect surface = Window_GetAppSurfaceRect();
    // The left and top margins are taken off twice, as the far sides have equal ones. Window 1280
    // with left 160 gives a span of 960, so x 320 in a GUI 640 wide lands at 320 / 640 * 960 + 160
    // = 640.
    const float left = float(surface.left), top = float(surface.top);
    const float spanX = float(windowW) - 2.0f * left, spanY = float(windowH) - 2.0f * top;

    GR_BeginWindowSpace(windowW, windowH);
    auto* vertex = static_cast<ButtonVertex*>(GR_AllocVerts(kGR_TriangleList, nullptr, kGR_Vertex24, shown * 6));
    for (int32_t i = 0; i < s_table->count; ++i) {
        const VirtualButton& b = s_table->slots[size_t(i)];
        // The same test as in the count above, so exactly shown * 6 vertices are written.
        if ((b.flags & kVirtualButtonShown) == 0) continue;
        const float x1 = float(b.x) / guiW * spanX + left, x2 = float(b.right) / guiW * spanX + left;
        const float y1 = float(b.y) / guiH * spanY + top, y2 = float(b.bottom) / guiH * spanY + top;
        // Two triangles that share the diagonal from top left to bottom right.
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}})
            *vertex++ = {x, y, kButtonDepth, kButtonColour, 0.0f, 0.0f};
    }
    GR_EndWindowSpace();
}
