// The contacts a physics world collects while it steps, and their delivery as
// collision events once the frame's steps are done. Contacts between the same
// two fixtures within one frame merge into one record, one manifold per
// report. The world embeds its stack: the listener appends to it from inside
// the library's step, and the dispatch empties it, last record first.
#pragma once

#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

struct CPhysicsWorld;
class CInstance;

constexpr int32_t kContactManifoldLimit = 8;
constexpr int32_t kContactStackGrowth = 10;

// The world-space side of one report, in metres; separations are not kept.
struct PhysicsWorldManifold {
    float normalX, normalY;
    float point1X, point1Y;
    float point2X, point2Y;
};

struct PhysicsContactRecord {
    int32_t manifoldCount;
    // Null once the fixture has gone; such a record is dropped at dispatch.
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    b2Manifold manifolds[kContactManifoldLimit];
    PhysicsWorldManifold worldManifolds[kContactManifoldLimit];
};

// Where the record of a fixture pair (the lower address first) stands, so
// that a frame with thousands of contacts finds its records without searching
// the stack for every report. An entry is trusted only while its record is
// still below the count and still names the pair.
struct PhysicsContactSlot {
    const b2Fixture* low = nullptr;
    const b2Fixture* high = nullptr;
    int32_t record = -1; // -1: free
};

struct PhysicsContactStack {
    PhysicsContactRecord* records = nullptr; // memory manager
    int32_t count = 0;
    int32_t capacity = 0;
    // Open addressing, a power of two long and at most half full; emptied
    // with the stack.
    std::vector<PhysicsContactSlot> index;
    int32_t indexed = 0;
};

// Room for kContactStackGrowth records, none used.
void PhysicsContactStack_Init(PhysicsContactStack& stack);
void PhysicsContactStack_Free(PhysicsContactStack& stack);
// Adds the contact's manifold to the record of its fixture pair (either
// order), or to a new record at the top.
void PhysicsContactStack_Push(PhysicsContactStack& stack, b2Contact* contact);
// A ninth report of one pair is dropped with a warning on the debug console.
void PhysicsContactStack_AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold,
                                     const b2WorldManifold& world);
// The record pushed last, or null when empty; it stays readable until the
// next push.
PhysicsContactRecord* PhysicsContactStack_Pop(PhysicsContactStack& stack);

// Records every solved contact, and a sensor contact when it begins.
class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_world;
};

void PhysicsWorld_AddContact(CPhysicsWorld* world, b2Contact* contact);
// Clears the fixture from every pending record and from the one being
// delivered, so nothing reads it after the library frees it.
void PhysicsWorld_ForgetFixture(CPhysicsWorld* world, const b2Fixture* fixture);
// Performs the collision event on both instances of every record, last
// record first, each record being the current contact while it is delivered.
void PhysicsWorld_DispatchCollisions(CPhysicsWorld* world);

// The current contact as the instance sees it: nothing (0, false) outside a
// collision event or for an instance that takes no part in it. Points are in
// room pixels; normals point from fixture A towards fixture B, unscaled.
int32_t PhysicsWorld_GetContactPointCount(const CPhysicsWorld* world, const CInstance* instance);
bool PhysicsWorld_GetContactPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t n,
                                  float& x, float& y);
bool PhysicsWorld_GetContactNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t n,
                                   float& x, float& y);
