/*
 * Builds the lookup that lets an event reach its objects without visiting every instance: for each
 * covered type and subtype, the indices of the objects for which a handler is found. A full
 * rebuild announces the handler change, refills each list in index order and then goes on to the
 * collision pairs, which can also be rebuilt alone. Both set the counts to zero and keep the
 * allocated arrays, so repeated rebuilds reuse storage until the shutdown call frees it. A list's
 * array pointer must not be kept across a rebuild, since growth may move it.
 */
#include "world/Event_Lists.h"

#include <algorithm>

#include "code/GameData_Info.h"
#include "foundation/MemoryManager.h"
#include "world/Object_Main.h"

EventObjectListEntry EventObjectList[EVENT_TYPE_COUNT][kEventSubtypeCount];
CollisionEventPair* CollisionEventPairs = nullptr;
int32_t CollisionEventPairCount = 0;

namespace {

constexpr int32_t kListGrowth = 5;
int32_t s_pairCapacity = 0;

// The subtypes whose lists are built, by type: [0, last]; -1 builds none.
// Keys are built for 0-255 so that handlers of every virtual key fire.
constexpr int32_t kLastListedSubtype[EVENT_TYPE_COUNT] = {
    0,    // create
    0,    // destroy
    12,   // alarm
    16,   // step
    -1,   // collision: pairs instead
    255,  // keyboard
    128,  // mouse
    128,  // other
    77,   // draw
    255,  // key press
    255,  // key release
    -1,   // no runner use
    -1,   // clean-up
    128,  // gesture
    0,    // pre-create
};

void Append(EventObjectListEntry& list, int32_t objectIndex)
{
    if (list.count == list.capacity) {
        list.capacity += kListGrowth;
        list.objects = static_cast<int32_t*>(
            MEMORY_REALLOC(list.objects, sizeof(int32_t) * size_t(list.capacity)));
    }
    list.objects[list.count++] = objectIndex;
}

void AppendPair(int32_t a, int32_t b, CObject* objectA, CObject* objectB)
{
    if (CollisionEventPairCount == s_pairCapacity) {
        s_pairCapacity += kListGrowth;
        CollisionEventPairs = static_cast<CollisionEventPair*>(
            MEMORY_REALLOC(CollisionEventPairs, sizeof(CollisionEventPair) * size_t(s_pairCapacity)));
    }
    CollisionEventPairs[CollisionEventPairCount++] = {a, b, objectA, objectB, 1};
}

bool PairStored(int32_t i, int32_t j)
{
    const int32_t a = std::min(i, j), b = std::max(i, j);
    for (int32_t k = 0; k < CollisionEventPairCount; ++k)
        if (CollisionEventPairs[k].a == a && CollisionEventPairs[k].b == b) return true;
    return false;
}

// The header asks for every pair: old data, or the feature words say so.
bool HeaderSelectsPairs()
{
    if (g_GameDataHeader.version < 12) return true;
    const uint64_t features = g_GameDataHeader.featureMask;
    // The second test reads bit 31 of the mask as the sign of its low word: a mask of 0x80000000
    // turns negative there and selects the pairs.
    return ((features >> 57) & 1) != 0 || int32_t(uint32_t(features)) < 0;
}

bool AnyPhysics()
{
    for (int32_t index = 0; index < ObjectCount; ++index)
        if (CObject* definition = Object_Get(index); definition != nullptr && definition->physics_enabled)
            return true;
    return false;
}

} // namespace

bool Event_AnyListed(int32_t type, int32_t subtype)
{
    // Kinds without a list answer true because an empty list proves nothing about them: alarm 12
    // is looked up, alarm 13 is assumed to be handled.
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype > kLastListedSubtype[type]) return true;
    return EventObjectList[type][subtype].count > 0;
}

void Object_RebuildEventLists()
{
    Object_HandlersChanged();
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        for (int32_t subtype = 0; subtype < kEventSubtypeCount; ++subtype) {
            EventObjectListEntry& list = EventObjectList[type][subtype];
            // Emptied before the coverage check, so a list past the last subtype holds nothing
            // either. With a last subtype of -1 even subtype 0 is skipped.
            list.count = 0;
            if (subtype > kLastListedSubtype[type]) continue;
            for (int32_t index = 0; index < ObjectCount; ++index) {
                CObject* definition = Object_Get(index);
                if (definition != nullptr && CObject_FindEvent(definition, type, subtype) != nullptr)
                    Append(list, index);
            }
        }
    }
    Object_RebuildCollisionPairs();
}

void Object_RebuildCollisionPairs()
{
    CollisionEventPairCount = 0;
    const bool fullList = HeaderSelectsPairs() || AnyPhysics() || !g_GameOptions.collisionTree;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        CObject* a = Object_Get(i);
        if (a == nullptr) continue;
        for (int32_t j = 0; j < ObjectCount; ++j) {
            if (CObject_FindEvent(a, EVENT_COLLISION, j) == nullptr) continue;
            CObject* b = Object_Get(j);
            if (fullList && PairStored(i, j)) continue;
            a->flags |= COLLISION_INVOLVED;
            // The handler's subtype may name an index with no object; a stored pair then has a
            // null objectB.
            if (b != nullptr) b->flags |= COLLISION_INVOLVED;
            if (fullList) AppendPair(i, j, a, b);
        }
    }
}

void Object_FreeEventLists()
{
    for (auto& lists : EventObjectList)
        for (EventObjectListEntry& list : lists) {
            MemoryManager_Free(list.objects);
            list = EventObjectListEntry{};
        }
    MemoryManager_Free(CollisionEventPairs);
    CollisionEventPairs = nullptr;
    CollisionEventPairCount = 0;
    // Goes back to zero with the pointer: a leftover capacity would make the next AppendPair skip
    // its allocation and write through null.
    s_pairCapacity = 0;
}
