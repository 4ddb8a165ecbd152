// The per-event lists of objects that have a handler, their own or inherited,
// which the event passes walk instead of every instance; and the list of
// object pairs with a collision handler. Rebuilt when the game starts and
// after a parent or a handler changes. Main thread only.
#pragma once

#include <cstdint>

#include "world/Object_Class.h"

constexpr int kEventSubtypeCount = 256;

// The object indices, ascending, with a handler for one (type, subtype).
struct EventObjectListEntry {
    int32_t capacity = 0;
    int32_t* objects = nullptr;  // memory manager
    int32_t count = 0;
};
extern EventObjectListEntry EventObjectList[EVENT_TYPE_COUNT][kEventSubtypeCount];

struct CollisionEventPair {
    int32_t a, b;
    CObject* objectA;
    CObject* objectB;
    uint8_t inUse;
};
extern CollisionEventPair* CollisionEventPairs;  // memory manager
extern int32_t CollisionEventPairCount;

// Whether any object has a handler of (type, subtype), its own or inherited,
// as the lists say; true for a kind the lists do not cover.
bool Event_AnyListed(int32_t type, int32_t subtype);

// Rebuilds every event object list, then the collision pairs.
void Object_RebuildEventLists();
// Empties the pair list and marks COLLISION_INVOLVED on every object of a
// pair; the full list is built only when the game data asks for it, an
// object has physics or the collision tree is off.
void Object_RebuildCollisionPairs();
// Frees every list (shutdown).
void Object_FreeEventLists();
