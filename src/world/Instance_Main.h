// The runner's tables of instances: every instance by id (InstanceMap), and
// the three lists of instances whose depth, object or activation changed
// during an event pass and wait for the changes to be applied after it.
// The static initialisers build them; their exit routines take them down.
#pragma once

#include <cstdint>

#include "foundation/Hash.h"
#include "foundation/List.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"

using InstanceList = List<CInstance*>;

// Advanced by every event pass. A pass takes the value as its pass number;
// an instance stamped (create_counter) above it was made during the pass.
extern int64_t PassCounter;
// Instances marked destroyed so far.
extern int32_t g_DestroyedInstanceCount;

// The pass number of a new pass; advances the counter.
int64_t PassCounter_Take();
// True when the instance was made after the pass began, so the pass skips it.
inline bool Instance_MadeAfterPass(const CInstance* instance, int64_t pass)
{
    return instance->create_counter > pass;
}

// Starts loading the cache line that the passes read first (the flags, the
// stamp, the object index, the position and the room links) ahead of use.
inline void Instance_Prefetch(const CInstance* instance)
{
    __builtin_prefetch(&instance->bbox_dirty);
}

// Starts loading all that the frame's walks over the room read of the
// instance: that line, and the one of the motion state and the image.
inline void Instance_PrefetchFrameState(const CInstance* instance)
{
    __builtin_prefetch(&instance->bbox_dirty);
    __builtin_prefetch(&instance->hspeed);
}

// The room's depth-ordered list: the instance goes after the last one whose
// sort depth is not above its depth (equal depths keep their order), and
// takes its depth as sort depth.
// The pending-change arrays: AddUnique keeps an instance once, Add takes every
// addition (activation changes may queue one instance twice).
void InstanceArray_AddUnique(InstanceList* list, CInstance* instance);
void InstanceArray_Add(InstanceList* list, CInstance* instance);
CInstance* InstanceArray_Get(const InstanceList* list, int index);

void InstanceList_InsertByDepth(RoomInstanceList& list, CInstance* instance);
// Unlinks the instance when it is on the list; one on another list is left alone.
void InstanceList_Remove(RoomInstanceList& list, CInstance* instance);

// Instances by id (512 buckets); null outside the static initialisers' lifetime.
extern Hash<CInstance>* InstanceMap;
// The pending-change lists; null outside the static initialisers' lifetime.
extern InstanceList* ObjectChangeList;
extern InstanceList* DepthChangeList;
extern InstanceList* ActivationChangeList;

// Static initialiser row of InstanceMap and its exit, which deletes every
// instance still in the table through its virtual destructor.
void InstanceMap_Init();
void InstanceMap_Exit();
// Static initialiser rows of the pending-change lists and their exit.
void PendingList_Init(InstanceList*& list);
void PendingList_Exit(InstanceList*& list);

void InstanceMap_Insert(CInstance* instance);
// Deletes every instance still in the id table and empties it (shutdown).
void Instance_DeleteAll();
// Takes the instance (itself, not another of its id) out of the table; the
// instance is left alone.
void InstanceMap_Remove(CInstance* instance);
// The instance with the id, null when none.
CInstance* Instance_FindById(int32_t id);

// Takes the instance off the activation, depth and object change lists; an
// instance waiting for its activation change also leaves the running room's
// list.
void Instance_RemoveFromPendingLists(CInstance* instance);

// The highest instance id among the rooms' stored instances (from the game
// data's header); instances made at run time are numbered after it.
void Instance_SetLastId(int32_t id);
int32_t Instance_GetLastId();
// The counter as a load leaves it: on from the saved last id, never handing
// out an id that a room holds (the saved rooms' instances, every template's
// records, visited or not).
void Instance_ResumeIds(int32_t last);
// Takes the next instance id: one past the last, and never below the first
// instance id (lower ids name keywords and objects); past the end of the
// range, the lowest id no room holds. False, with the counter as it was, only
// when every id is held.
bool Instance_TakeNextId(int32_t& id);
