// The room builtins. Those that take a room index change the template, never
// the running copy: the change shows when the room is next started from it.
#include <algorithm>
#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"

namespace {

void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

void F_RoomExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetBool(result, Room_Exists(VVGetInt32(args, 0)));
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetString(&result, Room_GetName(VVGetInt32(args, 0)));
}

// room_previous / room_next: -1 at the ends of the order and for a missing room.
void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t room = VVGetInt32(args, 0);
    const bool none = !Room_Exists(room) || room == Room_First();
    RValue_SetReal(&result, none ? -1.0 : double(Room_PreviousInOrder(room)));
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t room = VVGetInt32(args, 0);
    const bool none = !Room_Exists(room) || room == Room_Last();
    RValue_SetReal(&result, none ? -1.0 : double(Room_NextInOrder(room)));
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Room_Add()));
}

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, double(Room_Duplicate(VVGetInt32(args, 0))));
}

void F_RoomAssign(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool done = Room_Assign(VVGetInt32(args, 0), VVGetInt32(args, 1));
    if (!done) Error_ReportRuntime("Error assigning a room.", false);
    SetBool(result, done);
}

void F_RoomSetWidth(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Width = VVGetInt32(args, 1);
}

void F_RoomSetHeight(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Height = VVGetInt32(args, 1);
}

// room_set_code(ind, code): the text is kept with the room; nothing is
// compiled or run.
void F_RoomSetCode(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) {
        const char* code = VVGetString(args, 1);
        room->m_CodeText = code != nullptr ? code : "";
    }
}

// room_instance_clear(ind) is kept for old game code and does nothing.
void F_RoomInstanceClear(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_RoomSetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) {
        // An argument without text (reported by the getter when it is no
        // string) comes back null: the room is left without a caption.
        const char* caption = VVGetString(args, 1);
        room->m_Caption = caption != nullptr ? caption : "";
    }
}

void F_RoomSetPersistent(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Persistent = VVGetBool(args, 1);
}

void F_RoomSetBackgroundColour(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) {
        room->m_Colour = VVGetInt32(args, 1);
        room->m_ShowColour = VVGetBool(args, 2);
    }
}

// The room of args[0] when args[1] names one of its eight slots; null for a
// missing room or slot.
CRoom* RoomWithSlot(const BuiltinArgs& args, int32_t& slot)
{
    CRoom* room = Room_Get(VVGetInt32(args, 0));
    slot = VVGetInt32(args, 1);
    return slot >= 0 && slot < 8 ? room : nullptr;
}

RoomBackground* BackgroundSlot(const BuiltinArgs& args)
{
    int32_t n = 0;
    CRoom* room = RoomWithSlot(args, n);
    return room != nullptr ? &room->m_Backgrounds[n] : nullptr;
}

RoomView* ViewSlot(const BuiltinArgs& args)
{
    int32_t n = 0;
    CRoom* room = RoomWithSlot(args, n);
    return room != nullptr ? &room->m_Views[n] : nullptr;
}

// room_set_background(ind, n, visible, foreground, back, x, y, htiled, vtiled, hspeed, vspeed, alpha)
void F_RoomSetBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RoomBackground* b = BackgroundSlot(args);
    if (b == nullptr) return;
    b->visible = VVGetBool(args, 2);
    b->foreground = VVGetBool(args, 3);
    b->index = VVGetInt32(args, 4);
    b->x = VVGetFloat(args, 5);
    b->y = VVGetFloat(args, 6);
    b->tileH = VVGetBool(args, 7);
    b->tileV = VVGetBool(args, 8);
    b->speedH = VVGetFloat(args, 9);
    b->speedV = VVGetFloat(args, 10);
    b->alpha = VVGetFloat(args, 11);
    b->xscale = b->yscale = 1.0f;
}

// room_set_view(ind, n, visible, xview, yview, wview, hview, xport, yport, wport, hport,
//               hborder, vborder, hspeed, vspeed, object)
void F_RoomSetView(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RoomView* v = ViewSlot(args);
    if (v == nullptr) return;
    v->visible = VVGetBool(args, 2);
    v->viewX = VVGetFloat(args, 3);
    v->viewY = VVGetFloat(args, 4);
    v->viewW = VVGetFloat(args, 5);
    v->viewH = VVGetFloat(args, 6);
    v->portX = VVGetInt32(args, 7);
    v->portY = VVGetInt32(args, 8);
    v->portW = VVGetInt32(args, 9);
    v->portH = VVGetInt32(args, 10);
    v->borderH = VVGetInt32(args, 11);
    v->borderV = VVGetInt32(args, 12);
    v->speedH = VVGetInt32(args, 13);
    v->speedV = VVGetInt32(args, 14);
    v->objectFollowing = VVGetInt32(args, 15);
}

// room_set_viewport(ind, n, visible, xport, yport, wport, hport)
void F_RoomSetViewport(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RoomView* v = ViewSlot(args);
    if (v == nullptr) return;
    v->visible = VVGetBool(args, 2);
    v->portX = VVGetInt32(args, 3);
    v->portY = VVGetInt32(args, 4);
    v->portW = VVGetInt32(args, 5);
    v->portH = VVGetInt32(args, 6);
}

// room_get_viewport(ind, n): [visible, xport, yport, wport, hport], zeros
// for a missing room or view slot.
void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const RoomView* v = ViewSlot(BuiltinArgs(argc, argv));
    double values[5] = {};
    if (v != nullptr) {
        values[0] = v->visible ? 1.0 : 0.0;
        values[1] = v->portX;
        values[2] = v->portY;
        values[3] = v->portW;
        values[4] = v->portH;
    }
    RValue_Release(&result);
    Array_CreateFromReals(result, 5, values);
}

// room_get_camera(ind, n): the view's camera, -1 for a missing room or slot.
void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const RoomView* v = ViewSlot(BuiltinArgs(argc, argv));
    RValue_SetReal(&result, v != nullptr ? double(v->cameraId) : -1.0);
}

// room_set_camera(ind, n, camera)
void F_RoomSetCamera(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (RoomView* v = ViewSlot(args)) v->cameraId = VVGetInt32(args, 2);
}

void F_RoomSetViewEnabled(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_ViewsEnabled = VVGetBool(args, 1);
}

// The shared part of room_tile_add and room_tile_add_ext: -1 when the
// background or the room is missing.
double AddTile(const BuiltinArgs& args, float xscale, float yscale, uint32_t colour)
{
    if (!Tile_BackgroundExists(VVGetInt32(args, 1))) {
        Error_ReportRuntime("Background does not exist.", false);
        return -1.0;
    }
    CRoom* room = Room_Get(VVGetInt32(args, 0));
    if (room == nullptr) return -1.0;
    return double(Room_AddTile(room, VVGetInt32(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3),
                               VVGetInt32(args, 4), VVGetInt32(args, 5), VVGetInt32(args, 6), VVGetInt32(args, 7),
                               VVGetInt32(args, 8), xscale, yscale, colour));
}

// room_tile_add(ind, back, left, top, width, height, x, y, depth)
void F_RoomTileAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, AddTile(args, 1.0f, 1.0f, 0xFFFFFFFFu));
}

// room_tile_add_ext(ind, back, left, top, width, height, x, y, depth, xscale, yscale, alpha)
void F_RoomTileAddExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A real that is not a number or is infinite reads as 0, but a text reads
    // as the script-object model reads numbers: "Infinity" is infinite, and a
    // text that is no number is not a number, which clamping would keep and
    // whose conversion to the colour's byte is undefined. The alpha reads a
    // text as it reads the same real.
    const double given = VVGetReal(args, 11);
    const double alpha = std::isfinite(given) ? std::clamp(given, 0.0, 1.0) : 0.0;
    const uint32_t colour = 0x00FFFFFFu | uint32_t(alpha * 255.0) << 24;
    RValue_SetReal(&result, AddTile(args, VVGetFloat(args, 9), VVGetFloat(args, 10), colour));
}

void F_RoomTileClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) Room_ClearTileRecords(room);
}

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CRoom* room = Room_Get(VVGetInt32(args, 0));
    const double id = room != nullptr
        ? double(Room_AddInstanceRecord(room, float(VVGetReal(args, 1)), float(VVGetReal(args, 2)), VVGetInt32(args, 3)))
        : -1.0;
    RValue_SetReal(&result, id);
}

} // namespace

void Function_Room_Register()
{
    Function_Bind("room_exists", F_RoomExists);
    Function_Bind("room_name", F_RoomGetName);
    Function_Bind("room_get_name", F_RoomGetName);
    Function_Bind("room_previous", F_RoomPrevious);
    Function_Bind("room_next", F_RoomNext);
    Function_Bind("room_set_width", F_RoomSetWidth);
    Function_Bind("room_set_height", F_RoomSetHeight);
    Function_Bind("room_set_caption", F_RoomSetCaption);
    Function_Bind("room_set_persistent", F_RoomSetPersistent);
    Function_Bind("room_set_code", F_RoomSetCode);
    Function_Bind("room_instance_clear", F_RoomInstanceClear);
    Function_Bind("room_set_background_color", F_RoomSetBackgroundColour);
    Function_Bind("room_set_background_colour", F_RoomSetBackgroundColour);
    Function_Bind("room_set_background", F_RoomSetBackground);
    // The newer runtime model places views through cameras: only their ports are set here.
    if (g_NewerRuntimeModel) {
        Function_Bind("room_set_viewport", F_RoomSetViewport);
        Function_Bind("room_get_viewport", F_RoomGetViewport);
        Function_Bind("room_get_camera", F_RoomGetCamera);
        Function_Bind("room_set_camera", F_RoomSetCamera);
    } else {
        Function_Bind("room_set_view", F_RoomSetView);
    }
    Function_Bind("room_set_view_enabled", F_RoomSetViewEnabled);
    Function_Bind("room_add", F_RoomAdd);
    Function_Bind("room_duplicate", F_RoomDuplicate);
    Function_Bind("room_assign", F_RoomAssign);
    Function_Bind("room_instance_add", F_RoomInstanceAdd);
    Function_Bind("room_tile_add", F_RoomTileAdd);
    Function_Bind("room_tile_add_ext", F_RoomTileAddExt);
    Function_Bind("room_tile_clear", F_RoomTileClear);
}
