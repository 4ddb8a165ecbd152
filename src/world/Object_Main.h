// The table of object definitions by object index, and what walks it: lookups,
// the OBJT reader, preparation, the handler lookup along the parent chain, the
// per-object instance lists and the iteration over the instances a target
// names. Object_Init makes the table before the game data is read;
// Object_Free deletes every definition.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Hash.h"
#include "foundation/Shell_Services.h"
#include "world/Object_Class.h"

class ByteReader;

// Definitions by object index (512 buckets); null before Object_Init.
extern Hash<CObject>* ObjectHash;
// Object indices handed out so far; indices are never reused.
extern int32_t ObjectCount;
// Moves on with every change that can alter what Event_FindHandler answers
// (a definition added or deleted, a handler slot handed out or bound, parents
// linked, the event lists rebuilt): a handler found once may be kept for as
// long as this stays the same. Object_HandlersChanged moves it on.
extern uint32_t g_ObjectHandlerVersion;
// Moves the handler version on, and with it the event walks' epoch.
inline void Object_HandlersChanged()
{
    ++g_ObjectHandlerVersion;
    ++g_EventWalkEpoch;
}

// An empty table, ObjectCount 0 (an earlier table is freed first).
void Object_Init();
// Deletes every definition, deleted ones too, and the table; ObjectCount 0.
void Object_Free();

// The OBJT chunk reader. `chunk` is a window over the game data whose offsets
// count from the data's start: the entry count (ObjectCount), then one data
// offset per object index (0: no object). Replaces the table and links the
// parents. Bad data leaves an empty table and answers false with a message
// naming the chunk and the entry.
bool Object_Load(ByteReader& chunk);
// Compiles every definition's handlers before the game starts and links the
// parents again; false at the first failure.
bool Object_Prepare();

// The definition of the index, null when it has none.
CObject* Object_Get(int32_t index);
bool Object_Exists(int32_t index);
// The name of the index's definition, "<undefined>" when it has none.
const char* Object_GetName(int32_t index);
// The lowest object index whose definition is named exactly the text, -1 when none.
int32_t Object_FindByName(const char* name);
// A new definition under index ObjectCount, named "__newobject" and its index.
int32_t Object_Add();
// Removes the definition: from then on the index names nothing (the event
// lists and collision pairs are built again without it). An instance of it
// that is not destroyed, wherever it is (the running room, active or
// deactivated, a kept room, carried to the next), keeps it: then nothing
// changes and the answer is false, as it is for an index with no definition.
// The definition's record itself outlives the call: a handler of it may be
// running, a walk or a with-loop may be going over its lists, and destroyed
// instances of it may still be listed. Object_FreeDeleted frees it.
bool Object_Delete(int32_t index);
// Whether an instance that is not destroyed has the index's definition as
// its object; false for an index with no definition.
bool Object_HasInstances(int32_t index);
// Frees the records of deleted definitions that no instance refers to any
// more. Called where nothing of the game's code runs: at the end of a frame.
void Object_FreeDeleted();
// Empties both instance lists of every definition (before a game load).
void Object_ClearAllInstanceLists();
// Sets each definition's parent from its parent index (0 to 99999 with a
// definition); other parent indices leave it as it is.
void Object_LinkParents();

// True when the object is the ancestor object or has it as parent,
// grandparent and so on (walked through parent indices).
bool Object_IsDescendantOf(int32_t objectIndex, int32_t ancestorIndex);
// True when the index is the definition's parent, grandparent and so on.
bool Object_IsAncestor(const CObject* definition, int32_t objectIndex);
// Whether the definition or an ancestor has its own handler for exactly
// (type, subtype).
bool Object_HasEvent(const CObject* definition, int32_t type, int32_t subtype);
// The handler of (type, subtype) for the object: its own, else the nearest
// ancestor's; a collision event (type 4) also finds handlers written for an
// ancestor of the other object, nearest first. `owner` (may be null) gets the
// object index whose table held it. A type outside 0-14 or a negative subtype
// is the fatal runtime error "Invalid event argument" and finds nothing.
CEvent* Event_FindHandler(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner);

// Appends the instance to the definition's instance list and to the
// descendant list of the definition and of each ancestor.
void Object_AddInstance(CObject* definition, CInstance* instance);
// Takes the instance off those lists again.
void Object_RemoveInstance(CObject* definition, CInstance* instance);
// Takes instances that are about to be deleted off the lists of their objects
// (and of the objects they are changing from) in one walk of each list, not
// one search per instance; each is left bound to no object.
void Object_RemoveDeletedInstances(const std::vector<CInstance*>& instances);

// Iteration over the instances an instance target names: -1 self, -2 other,
// an id above 99999 that instance, -3 the running room's active list, any
// other value an object index (the instances of it and its descendants, then
// those waiting on the object and activation change lists with exactly that
// object index). Destroyed and deactivated instances are yielded too.
struct InstanceIterator {
    int32_t target = 0;
    int stage = 0;
    CInstance* single = nullptr;
    CInstance* roomNext = nullptr;
    SLinkedListNode<CInstance>* node = nullptr;
    int position = 0;
    CInstance* current = nullptr;
};
void InstanceIterator_Init(InstanceIterator& it, int32_t target, CInstance* self, CInstance* other,
                           bool includeDeactivated);
// The current instance, null once done.
CInstance* InstanceIterator_Next(InstanceIterator& it);
// Moves to the next instance.
void InstanceIterator_Step(InstanceIterator& it);

// Bit 31 of the sprite words that carry the game data's marker (the debug
// overlay shows whether any did).
extern uint32_t g_GameDataMarker;
