// An instance of a game object in the running room. The room owns its
// instances and links them into its lists through room_list_prev/next; the
// instance sits in its object's instance lists from construction to
// destruction, and in the ObjectTable as a script object of kind instance.
#pragma once

#include <cstdint>

#include "foundation/VVObjectBase.h"

class CObject;

class CInstance : public VVObjectBase {
public:
    // As many variable slots as the game has instance variables, all unset;
    // bound to the object (an index of -1 is kept as 0) and entered in its
    // instance lists and in the ObjectTable.
    CInstance(int32_t instanceId, int32_t objectIndex);
    // Leaves the pending-change lists, its object's lists and the ObjectTable.
    ~CInstance() override;

    uint8_t marked = 0;       // destroyed, waiting to be deleted
    uint8_t deactivated = 0;
    int32_t id;               // 100000 and up
    int32_t object_index;
    CObject* object = nullptr;  // null when object_index has no definition
    CInstance* room_list_next = nullptr;
    CInstance* room_list_prev = nullptr;
};

// Binds the instance to the object index: object_index (-1 kept as 0) and
// object; joins the definition's instance lists when asked.
void Instance_SetObject(CInstance* instance, int32_t objectIndex, bool joinLists);

// Neither destroyed nor deactivated: what the passes and target walks visit.
inline bool Instance_IsLive(const CInstance* instance)
{
    return !instance->marked && !instance->deactivated;
}
