// The running room and the operations on a room's instance lists.
#pragma once

#include "world/Room_Class.h"

// The room being played; null when none runs.
extern CRoom* Run_Room;

// A new, empty room.
CRoom* Room_Construct();
// Deletes every instance of the room, then the room.
void Room_Destroy(CRoom* room);
// Deletes every instance of the active list from its head: each leaves the
// id table and the list, then is deleted (its destructor takes it off the
// pending-change lists).
void Room_ClearActiveInstances(CRoom* room);
// Takes the instance out of the room's list when it is there, without deleting it.
void Room_UnlinkInstance(CRoom* room, CInstance* instance);
