// A running room: the level being played. The room owns its instances; its
// active list links the live instances (and those waiting for a pending
// deactivation) through their room_list_prev/next fields.
#pragma once

#include "foundation/LinkedList.h"
#include "world/Instance_Class.h"

using RoomInstanceList = LinkedList<CInstance, &CInstance::room_list_prev, &CInstance::room_list_next>;

class CRoom {
public:
    CRoom() = default;
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    RoomInstanceList m_Active;
};
