// The room builtins. Those that take a room index change the template, never
// the running copy: the change shows when the room is next started from it.
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "world/Room_Main.h"

namespace {

void SetBool(RValue& result, bool value)
{
    RValue_SetReal(&result, value ? 1.0 : 0.0);
}

void F_RoomExists(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    SetBool(result, Room_Exists(VVGetInt32(args, 0)));
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    RValue_SetString(&result, Room_GetName(VVGetInt32(args, 0)));
}

// room_previous / room_next: -1 at the ends of the order and for a missing room.
void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t room = VVGetInt32(args, 0);
    const bool none = !Room_Exists(room) || room == Room_First();
    RValue_SetReal(&result, none ? -1.0 : double(Room_PreviousInOrder(room)));
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t room = VVGetInt32(args, 0);
    const bool none = !Room_Exists(room) || room == Room_Last();
    RValue_SetReal(&result, none ? -1.0 : double(Room_NextInOrder(room)));
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Room_Add()));
}

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    RValue_SetReal(&result, double(Room_Duplicate(VVGetInt32(args, 0))));
}

void F_RoomAssign(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    SetBool(result, Room_Assign(VVGetInt32(args, 0), VVGetInt32(args, 1)));
}

void F_RoomSetWidth(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Width = VVGetInt32(args, 1);
}

void F_RoomSetHeight(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Height = VVGetInt32(args, 1);
}

void F_RoomSetCaption(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Caption = VVGetString(args, 1);
}

void F_RoomSetPersistent(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) room->m_Persistent = VVGetBool(args, 1);
}

void F_RoomSetBackgroundColour(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    if (CRoom* room = Room_Get(VVGetInt32(args, 0))) {
        room->m_Colour = VVGetInt32(args, 1);
        room->m_ShowColour = VVGetBool(args, 2);
    }
}

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    CRoom* room = Room_Get(VVGetInt32(args, 0));
    const double id = room != nullptr
        ? double(Room_AddInstanceRecord(room, float(VVGetReal(args, 1)), float(VVGetReal(args, 2)), VVGetInt32(args, 3)))
        : -1.0;
    RValue_SetReal(&result, id);
}

} // namespace

void Function_Room_Register()
{
    Function_Add("room_exists", F_RoomExists, 1, 0);
    Function_Add("room_get_name", F_RoomGetName, 1, 0);
    Function_Add("room_previous", F_RoomPrevious, 1, 0);
    Function_Add("room_next", F_RoomNext, 1, 0);
    Function_Add("room_add", F_RoomAdd, 0, 0);
    Function_Add("room_duplicate", F_RoomDuplicate, 1, 0);
    Function_Add("room_assign", F_RoomAssign, 2, 0);
    Function_Add("room_set_width", F_RoomSetWidth, 2, 0);
    Function_Add("room_set_height", F_RoomSetHeight, 2, 0);
    Function_Add("room_set_caption", F_RoomSetCaption, 2, 0);
    Function_Add("room_set_persistent", F_RoomSetPersistent, 2, 0);
    Function_Add("room_set_background_colour", F_RoomSetBackgroundColour, 3, 0);
    Function_Add("room_instance_add", F_RoomInstanceAdd, 4, 0);
}
