#include "world/Room_Main.h"

#include "world/Instance_Main.h"

CRoom* Run_Room = nullptr;

CRoom* Room_Construct()
{
    return new CRoom();
}

void Room_Destroy(CRoom* room)
{
    if (room == nullptr) return;
    Room_ClearActiveInstances(room);
    if (Run_Room == room) Run_Room = nullptr;
    delete room;
}

void Room_ClearActiveInstances(CRoom* room)
{
    while (CInstance* instance = room->m_Active.GetFirst()) {
        InstanceMap_Remove(instance);
        room->m_Active.Delete(instance, kDisposeDelete);
    }
}

void Room_UnlinkInstance(CRoom* room, CInstance* instance)
{
    for (CInstance* entry = room->m_Active.GetFirst(); entry != nullptr; entry = entry->room_list_next) {
        if (entry != instance) continue;
        room->m_Active.Delete(instance, kDisposeKeep);
        return;
    }
}
