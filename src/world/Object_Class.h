// The definition of a game object: the template its instances are made from.
// Definitions live in ObjectHash (Object_Main) by object index. A definition
// owns its name and the nodes of its two instance lists; the instances in
// them belong to the room.
#pragma once

#include <cstdint>

#include "foundation/SLinkedList.h"
#include "world/Instance_Class.h"  // the instance lists delete through CInstance

class CInstance;

class CObject {
public:
    explicit CObject(int32_t objectIndex) : index(objectIndex) {}
    // Frees the name and the list nodes; the instances of this object forget it.
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    int32_t parent_index = -1;  // -1 none (the game data uses -100)
    char* name = nullptr;       // memory manager; null when it has none
    int32_t index;
    CObject* parent = nullptr;  // set by Object_LinkParents
    // The instances whose object_index is this object.
    SLinkedList<CInstance> instances;
    // The instances of this object and of every object below it in the parent chain.
    SLinkedList<CInstance> descendant_instances;
};

// Replaces the name by a copy; an empty or absent text leaves no name.
void CObject_SetName(CObject* definition, const char* text);
