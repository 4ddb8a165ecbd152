// The room group of the global builtin variables: the running room's size,
// caption, speed and flags, its instance list, its 8 background slots and
// its 8 views. With no running room they read 0 and writes change nothing.
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "foundation/FrameTimer.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"
#include "world/Variable_GlobalsCommon.h"
#include "world/With_Iterator.h"

namespace {

using globals::Rounded;
using globals::SlotOf;
using globals::ToFlag;

// Tells the culling code, through the installed service, that a view changed. With no service
// installed it does nothing, so view writes still work before one is set. SLOT_FIELD runs it after
// the store, so the service finds the new value already in the view.
void InvalidateCullRect()
{
    if (g_GlobalVariableServices.invalidateCullRect != nullptr) g_GlobalVariableServices.invalidateCullRect();
}

// ---------------------------------------------------------------------------
// Instances

GLOBAL_GETTER(Get_instance_count)
{
    // This is the plain length of the active list. No liveness test is made here, while the
    // with-walk over all instances skips entries that fail Instance_IsLive, so the count can be
    // higher than the number of instances such a walk visits.
    RValue_SetReal(result, Run_Room != nullptr ? Run_Room->m_Active.GetCount() : 0);
    return true;
}

GLOBAL_GETTER(Get_instance_id)
{
    const CInstance* instance = Room_GetActiveInstance(Run_Room, arrayIndex);
    // An index without an instance reads as the noone target and not as 0, which is in the range
    // of object indices. WithIterator_Init answers -1 for that target and builds no list.
    RValue_SetReal(result, instance != nullptr ? instance->id : kWithTargetNoone);
    return true;
}

// ---------------------------------------------------------------------------
// The room's own fields

#define ROOM_FIELD(name, read, write)                                                  \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        RValue_SetReal(result, Run_Room != nullptr ? double(read) : 0.0);              \
        return true;                                                                   \
    }                                                                                  \
    GLOBAL_SETTER(Set_##name)                                                          \
    {                                                                                  \
        if (Run_Room != nullptr) write;                                                \
        return true;                                                                   \
    }

// Both expressions are pasted behind the macro's Run_Room test, so they may dereference it freely.
// The write expression names the setter's parameter, value, directly; renaming that parameter in
// GLOBAL_SETTER would break every line here.
ROOM_FIELD(room_width, Run_Room->m_Width, Run_Room->m_Width = Rounded(value))
ROOM_FIELD(room_height, Run_Room->m_Height, Run_Room->m_Height = Rounded(value))
ROOM_FIELD(room_persistent, Run_Room->m_Persistent, Run_Room->m_Persistent = ToFlag(value))
// The colour reads as an unsigned number and takes any 32-bit pattern.
ROOM_FIELD(background_color, static_cast<uint32_t>(Run_Room->m_Colour),
           Run_Room->m_Colour = globals::RoundedBits(value))
ROOM_FIELD(background_showcolor, Run_Room->m_ShowColour, Run_Room->m_ShowColour = ToFlag(value))
ROOM_FIELD(view_enabled, Run_Room->m_ViewsEnabled, Run_Room->m_ViewsEnabled = ToFlag(value))

GLOBAL_GETTER(Get_room_caption)
{
    // Without a running room the caption reads as an empty string, so scripts get a string in both
    // cases.
    RValue_SetString(result, Run_Room != nullptr ? Run_Room->m_Caption.c_str() : "");
    return true;
}

// Written out by hand instead of through GLOBAL_SETTER because it needs the RValue itself to tell
// a string from other kinds; the macro's setters work on a number.
bool Set_room_caption(VVObjectBase*, int32_t, RValue* value)
{
    if (Run_Room == nullptr) return true;
    // The kind is tested first because pRefString is only meaningful for a string value, and both
    // pointers are tested before the text is copied into the caption. Anything else empties the
    // caption: writing the number 5 leaves "" and not "5".
    if (RValue_Kind(value) == VALUE_STRING && value->pRefString != nullptr && value->pRefString->text != nullptr)
        Run_Room->m_Caption = value->pRefString->text;
    else
        Run_Room->m_Caption.clear();
    return true;
}

GLOBAL_GETTER(Get_room_speed)
{
    // The speed has two homes, and the getter and setter must pick by the same flag or a script
    // would not read back what it wrote. With the newer model the frame timer answers even when no
    // room is running; otherwise the room's own field does, or 0 without a room.
    if (g_NewerRuntimeModel)
        RValue_SetReal(result, FrameTimer_GetFPS(g_ProcessFrameTimer));
    else
        RValue_SetReal(result, Run_Room != nullptr ? Run_Room->m_Speed : 0);
    return true;
}

// A speed below 1 is refused (a stored 0 would crawl at one frame a second);
// the rest is kept truncated, as the room stores whole frames per second.
GLOBAL_SETTER(Set_room_speed)
{
    // Out of the whole-number range rounds to the refused minimum.
    if (!(value >= 1.0) || Rounded(value) < 1) {
        // NaN ends up here too, since it fails every comparison, and so does 0.6, which the first
        // test stops before rounding can matter. Nothing has been stored at this point. This is
        // the only setter of the group that answers false; the others answer true even when there
        // is no room to write to.
        Error_ReportRuntime("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    // The timer is handed the value as it came, while the room keeps whole frames: 30.7 is stored
    // in m_Speed as 30. The cast cannot overflow, because a value outside the whole-number range
    // was refused above.
    if (g_NewerRuntimeModel)
        FrameTimer_SetFPS(g_ProcessFrameTimer, value);
    else if (Run_Room != nullptr)
        Run_Room->m_Speed = static_cast<int32_t>(value);
    return true;
}

// ---------------------------------------------------------------------------
// Background slots and views, slot n from the array index

#define SLOT_GETTER(name, slots, field)                                                \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        RValue_SetReal(result,                                                         \
                       Run_Room != nullptr ? double(Run_Room->slots[SlotOf(arrayIndex)].field) : 0.0); \
        return true;                                                                   \
    }

// Defines the getter and setter of one slot field. The array index passes through SlotOf on both
// sides, so a read and a write with the same index reach the same slot. The after statement runs
// once the field is stored, and is skipped when no room is running.
#define SLOT_FIELD(name, slots, field, convert, after)                                 \
    SLOT_GETTER(name, slots, field)                                                    \
    GLOBAL_SETTER(Set_##name)                                                          \
    {                                                                                  \
        if (Run_Room == nullptr) return true;                                          \
        Run_Room->slots[SlotOf(arrayIndex)].field = convert(value);                    \
        after;                                                                         \
        return true;                                                                   \
    }

// A macro so that it can be passed as convert just like the functions ToFlag and Rounded.
// Narrowing loses precision that a script can see: 16777217 is stored, and reads back, as
// 16777216.
#define TO_SINGLE(value) static_cast<float>(value)

// The (void)0 fills the after slot with a statement that does nothing.
#define BACKGROUND(name, field, convert) SLOT_FIELD(name, m_Backgrounds, field, convert, (void)0)
#define VIEW(name, field, convert) SLOT_FIELD(name, m_Views, field, convert, (void)0)
// For the fields whose change must drop the cull rectangle: the view's position and size, its port
// and its angle. A new view field that affects culling belongs here and not under VIEW.
#define VIEW_CULLED(name, field, convert) SLOT_FIELD(name, m_Views, field, convert, InvalidateCullRect())

// The first argument becomes part of the function names, so this line defines
// Get_background_visible and Set_background_visible, which the registration below refers to. The
// second is the slot's member, the third its conversion.
BACKGROUND(background_visible, visible, ToFlag)
BACKGROUND(background_foreground, foreground, ToFlag)
BACKGROUND(background_index, index, Rounded)
BACKGROUND(background_x, x, TO_SINGLE)
BACKGROUND(background_y, y, TO_SINGLE)
BACKGROUND(background_htiled, tileH, ToFlag)
BACKGROUND(background_vtiled, tileV, ToFlag)
BACKGROUND(background_xscale, xscale, TO_SINGLE)
BACKGROUND(background_yscale, yscale, TO_SINGLE)
BACKGROUND(background_hspeed, speedH, TO_SINGLE)
BACKGROUND(background_vspeed, speedV, TO_SINGLE)
BACKGROUND(background_blend, blend, Rounded)
BACKGROUND(background_alpha, alpha, TO_SINGLE)

// The size of the asset slot n shows; 0 when there is no such asset.
void BackgroundSize(int32_t arrayIndex, int32_t& width, int32_t& height)
{
    // Cleared before any early return, because the callers pass uninitialised variables.
    width = height = 0;
    if (Run_Room == nullptr || g_GlobalVariableServices.backgroundSize == nullptr) return;
    // The service may have written to the outputs before failing, so they are cleared again.
    if (!g_GlobalVariableServices.backgroundSize(Run_Room->m_Backgrounds[SlotOf(arrayIndex)].index, width, height))
        width = height = 0;
}

GLOBAL_GETTER(Get_background_width)
{
    // Left uninitialised on purpose: BackgroundSize assigns both on every path. The height is
    // looked up too and dropped here.
    int32_t width, height;
    BackgroundSize(arrayIndex, width, height);
    RValue_SetReal(result, width);
    return true;
}

GLOBAL_GETTER(Get_background_height)
{
    int32_t width, height;
    BackgroundSize(arrayIndex, width, height);
    RValue_SetReal(result, height);
    return true;
}

GLOBAL_GETTER(Get_view_current)
{
    // Comes from a global and not from the room, so it does not fall back to 0 when no room is
    // running, and the array index plays no part.
    RValue_SetReal(result, g_ViewCurrent);
    return true;
}

// The view rectangle and angle are kept as floats, the port, borders and speeds as whole numbers.
VIEW(view_visible, visible, ToFlag)
VIEW_CULLED(view_xview, viewX, TO_SINGLE)
VIEW_CULLED(view_yview, viewY, TO_SINGLE)
VIEW_CULLED(view_wview, viewW, TO_SINGLE)
VIEW_CULLED(view_hview, viewH, TO_SINGLE)
VIEW_CULLED(view_xport, portX, Rounded)
VIEW_CULLED(view_yport, portY, Rounded)
VIEW_CULLED(view_wport, portW, Rounded)
VIEW_CULLED(view_hport, portH, Rounded)
VIEW_CULLED(view_angle, angle, TO_SINGLE)
VIEW(view_hborder, borderH, Rounded)
VIEW(view_vborder, borderV, Rounded)
VIEW(view_hspeed, speedH, Rounded)
VIEW(view_vspeed, speedV, Rounded)
VIEW(view_object, objectFollowing, Rounded)
VIEW(view_surface_id, surfaceId, Rounded)
VIEW(view_camera, cameraId, Rounded)

}  // namespace

// Ties each script name to its functions. A new variable needs both a definition above and a line
// here. The five names with a null setter have no write function: the instance count and id, the
// background width and height, and the current view.
void Variable_RegisterRoomBuiltins()
{
    Variable_BuiltInAdd("instance_count", Get_instance_count, nullptr);
    Variable_BuiltInAdd("instance_id", Get_instance_id, nullptr);
    Variable_BuiltInAdd("room_width", Get_room_width, Set_room_width);
    Variable_BuiltInAdd("room_height", Get_room_height, Set_room_height);
    Variable_BuiltInAdd("room_caption", Get_room_caption, Set_room_caption);
    Variable_BuiltInAdd("room_speed", Get_room_speed, Set_room_speed);
    Variable_BuiltInAdd("room_persistent", Get_room_persistent, Set_room_persistent);
    Variable_BuiltInAdd("background_color", Get_background_color, Set_background_color);
    Variable_BuiltInAdd("background_showcolor", Get_background_showcolor, Set_background_showcolor);
    // The second spelling shares the functions of the first, so both names read and write the same
    // field.
    Variable_BuiltInAdd("background_colour", Get_background_color, Set_background_color);
    Variable_BuiltInAdd("background_showcolour", Get_background_showcolor, Set_background_showcolor);
    Variable_BuiltInAdd("background_visible", Get_background_visible, Set_background_visible);
    Variable_BuiltInAdd("background_foreground", Get_background_foreground, Set_background_foreground);
    Variable_BuiltInAdd("background_index", Get_background_index, Set_background_index);
    Variable_BuiltInAdd("background_x", Get_background_x, Set_background_x);
    Variable_BuiltInAdd("background_y", Get_background_y, Set_background_y);
    Variable_BuiltInAdd("background_width", Get_background_width, nullptr);
    Variable_BuiltInAdd("background_height", Get_background_height, nullptr);
    Variable_BuiltInAdd("background_htiled", Get_background_htiled, Set_background_htiled);
    Variable_BuiltInAdd("background_vtiled", Get_background_vtiled, Set_background_vtiled);
    Variable_BuiltInAdd("background_xscale", Get_background_xscale, Set_background_xscale);
    Variable_BuiltInAdd("background_yscale", Get_background_yscale, Set_background_yscale);
    Variable_BuiltInAdd("background_hspeed", Get_background_hspeed, Set_background_hspeed);
    Variable_BuiltInAdd("background_vspeed", Get_background_vspeed, Set_background_vspeed);
    Variable_BuiltInAdd("background_blend", Get_background_blend, Set_background_blend);
    Variable_BuiltInAdd("background_alpha", Get_background_alpha, Set_background_alpha);
    Variable_BuiltInAdd("view_enabled", Get_view_enabled, Set_view_enabled);
    Variable_BuiltInAdd("view_current", Get_view_current, nullptr);
    Variable_BuiltInAdd("view_visible", Get_view_visible, Set_view_visible);
    Variable_BuiltInAdd("view_xview", Get_view_xview, Set_view_xview);
    Variable_BuiltInAdd("view_yview", Get_view_yview, Set_view_yview);
    Variable_BuiltInAdd("view_wview", Get_view_wview, Set_view_wview);
    Variable_BuiltInAdd("view_hview", Get_view_hview, Set_view_hview);
    Variable_BuiltInAdd("view_xport", Get_view_xport, Set_view_xport);
    Variable_BuiltInAdd("view_yport", Get_view_yport, Set_view_yport);
    Variable_BuiltInAdd("view_wport", Get_view_wport, Set_view_wport);
    Variable_BuiltInAdd("view_hport", Get_view_hport, Set_view_hport);
    Variable_BuiltInAdd("view_angle", Get_view_angle, Set_view_angle);
    Variable_BuiltInAdd("view_hborder", Get_view_hborder, Set_view_hborder);
    Variable_BuiltInAdd("view_vborder", Get_view_vborder, Set_view_vborder);
    // Goes through Rounded, unlike background_hspeed, which is stored as a float and can hold a
    // fraction.
    Variable_BuiltInAdd("view_hspeed", Get_view_hspeed, Set_view_hspeed);
    Variable_BuiltInAdd("view_vspeed", Get_view_vspeed, Set_view_vspeed);
    Variable_BuiltInAdd("view_object", Get_view_object, Set_view_object);
    Variable_BuiltInAdd("view_surface_id", Get_view_surface_id, Set_view_surface_id);
    Variable_BuiltInAdd("view_camera", Get_view_camera, Set_view_camera);
}
