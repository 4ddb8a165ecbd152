// The room list (the templates read from the game data, with their names),
// the room order, the running copies kept for persistent rooms, and the
// operations on a room's instance lists.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "world/Instance_Main.h"
#include "world/Room_Class.h"

class ByteReader;
struct WorldLayer;

// The room being played; null when none runs.
extern CRoom* Run_Room;
// The running copy of each room index that is kept for a later return (a
// persistent room), or null; owned here.
extern std::vector<CRoom*> KeptRooms;

// Visits every room the game holds: the templates, the kept rooms and the
// running one, each once.
void Room_ForEachHeld(const std::function<void(const CRoom*)>& visit);

// A new room with every default.
CRoom* Room_Construct();
// Deletes every instance of the room (both lists), then the room.
void Room_Destroy(CRoom* room);
// Resets every field to its default, deleting the room's instances.
void Room_Clear(CRoom* room);

// Steps per second.
int32_t Room_GetSpeed(const CRoom* room);
// The scroll phase of the step: every background slot, visible or not, moves
// by its speeds (no wrapping).
void Room_ScrollBackgrounds(CRoom* room);
// Performs the clean-up event on every persistent instance of the active list
// (game end, before the game-end event).
void Room_CleanUpPersistentInstances(CRoom* room);
// Makes the room's physics world through the physics seam when the room has
// the physics flag (a world already there is destroyed first).
void Room_CreatePhysicsWorld(CRoom* room);

// Deletes every instance of the active list from its head: each leaves the
// id table and the list, then is deleted (its destructor takes it off the
// pending-change lists).
void Room_ClearActiveInstances(CRoom* room);
void Room_ClearDeactivatedInstances(CRoom* room);
// The n-th instance (from 0) of the room's active list, destroyed and
// deactivated ones counted; null when n is outside the list.
CInstance* Room_GetActiveInstance(const CRoom* room, int32_t n);
// Takes the instance out of the room's lists wherever it is, without deleting it.
void Room_UnlinkInstance(CRoom* room, CInstance* instance);
// Removes the instance from the id table and its list, and deletes it.
void Room_DeleteInstance(CRoom* room, CInstance* instance);
// Deletes the instances marked as destroyed and resets the destroyed count;
// records the order of the instances left.
void Room_RemoveDeadInstances(CRoom* room);

// Loads instances ahead of a walk over the room's active list. A walk of a
// linked list waits for each instance before it learns the next, and a large
// room's instances leave the cache between walks; the order the removal walk
// recorded names the instances to come, so they load while the walk works on
// earlier ones. Only a hint: after the list changed, a few instances are
// loaded for nothing, and nothing is read from them.
class RoomWalkAhead {
public:
    // A walk that reads only the flags and the links loads only their line.
    RoomWalkAhead(const CRoom* room, bool backwards, bool linksOnly = false)
        : m_order(room->m_ActiveOrder), m_backwards(backwards), m_linksOnly(linksOnly)
    {
    }
    // At each instance the walk visits.
    void Step()
    {
        const size_t ahead = m_step++ + kDistance;
        if (ahead >= m_order.size()) return;
        const CInstance* instance = m_order[m_backwards ? m_order.size() - 1 - ahead : ahead];
        if (m_linksOnly) Instance_Prefetch(instance);
        else Instance_PrefetchFrameState(instance);
    }

private:
    static constexpr size_t kDistance = 16;
    const std::vector<CInstance*>& m_order;
    const bool m_backwards;
    const bool m_linksOnly;
    size_t m_step = 0;
};

// Moves instances whose deactivated flag changed: reactivated ones back into
// the active list by depth and their object's lists, then deactivated ones to
// the tail of the deactivated list, out of their object's lists.
void Room_ApplyActivationChanges(CRoom* room);

// Makes target a copy of source. With fromRecords the instances are built
// from the source's stored records (with their stored ids and codes, in
// record order); the running instances of the source are copied in any case.
void Room_CopyFrom(CRoom* target, const CRoom* source, bool clearFirst, bool fromRecords);
// The running copy of a room index as a room start takes it: the kept copy
// when one is held (it leaves KeptRooms), else a fresh copy of the template
// built from its stored records; null for a missing room.
CRoom* Room_TakeRunningCopy(int32_t index);
// A room that ends: a persistent one is kept in KeptRooms for a return,
// another destroyed.
void Room_LeaveRunningCopy(CRoom* room, int32_t index);

// A new instance with the next id, in the active list and the id table; no
// event is performed. Null once the instance ids are spent.
CInstance* Room_CreateInstance(CRoom* room, float x, float y, int32_t objectIndex);
// The same with the given depth.
CInstance* Room_CreateInstanceAtDepth(CRoom* room, float x, float y, int32_t depth,
                                      int32_t objectIndex);
// The same at the layer's depth, as an element of the layer; null for a null
// layer.
CInstance* Room_CreateInstanceOnLayer(CRoom* room, float x, float y, const WorldLayer* layer,
                                      int32_t objectIndex);
// Appends a stored instance record under the next id (room_instance_add); the
// instance exists once the room is next started from its records. -1, with
// nothing appended, once the ids are spent.
int32_t Room_AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex);

// Appends a stored tile record under the next tile id (room_tile_add and
// room_tile_add_ext); the tile exists once the room is next started from its
// records. The colour holds the blend in its low 24 bits, alpha in the top byte.
// -1, with nothing appended, once the tile ids are spent.
int32_t Room_AddTile(CRoom* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                     int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
// Empties the stored tile records (room_tile_clear).
void Room_ClearTileRecords(CRoom* room);

// Room list.
void Room_Init();
void Room_FreeAll();
// The ROOM chunk reader: one template per entry, an empty slot for offset 0.
bool Room_Load(ByteReader& chunk);
// The room order as the game-data header holds it.
void Room_LoadOrder(const std::vector<int32_t>& order);
int32_t Room_Count();
CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_PreviousInOrder(int32_t index);
int32_t Room_NextInOrder(int32_t index);
// A new empty template named "__newroom<index>"; gives its index.
int32_t Room_Add();
// A copy of a template under a new index; -1 for a bad index.
int32_t Room_Duplicate(int32_t index);
// Replaces the target template by a copy of the source's settings and stored
// records; the old target is destroyed. False unless both slots are filled.
bool Room_Assign(int32_t target, int32_t source);
// Puts a template into the list (the loader and tests).
void Room_SetSlot(int32_t index, CRoom* room, const char* name);

// Registers the room builtins.
void Function_Room_Register();
