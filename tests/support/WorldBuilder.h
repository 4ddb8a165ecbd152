// Builds a small game world for tests: object definitions with a parent chain,
// their event handlers and instances in the running room. Callers free it with
// Room_Destroy and Object_Free.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "world/Event_Class.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

// Defines the objects in order, {name, parent index or -100 for none}, links
// their parents and makes the running room.
inline void World_Build(std::initializer_list<std::pair<const char*, int32_t>> objects)
{
    Object_Init();
    for (const auto& [name, parent] : objects) {
        CObject* definition = Object_Get(Object_Add());
        CObject_SetName(definition, name);
        definition->parent_index = parent;
    }
    Object_LinkParents();
    Run_Room = Room_Construct();
}

// A new instance of the object, in the running room and the instance map.
inline CInstance* World_AddToRoom(int32_t id, int32_t objectIndex)
{
    auto* instance = new CInstance(id, objectIndex);
    Run_Room->m_Active.Append(instance);
    InstanceMap_Insert(instance);
    return instance;
}

// A new instance of the object at (x, y), shaped by the sprite.
inline CInstance* World_AddAt(int32_t id, int32_t objectIndex, float x, float y, bool solid = false,
                              int32_t sprite = 0)
{
    CInstance* instance = World_AddToRoom(id, objectIndex);
    instance->sprite_index = sprite;
    instance->solid = solid ? 1 : 0;
    Instance_SetPosition(instance, x, y);
    return instance;
}

// The object's handler for the event, made when it has none, set to run the
// code; a negative code leaves the handler's code as it is.
inline CEvent* World_GiveEvent(int32_t objectIndex, int32_t type, int32_t subtype, int32_t code)
{
    CEvent*& slot = *CObject_EventSlot(Object_Get(objectIndex), type, subtype);
    if (slot == nullptr) slot = new CEvent();
    if (code >= 0) slot->SetCode(code);
    return slot;
}
