/*
 * Collects the contacts reported while the physics library steps and later turns them into
 * collision events. The listener callbacks push reports, and a hash index over fixture pairs finds
 * an existing record so that repeated reports of one pair merge. Dispatch pops the records and
 * publishes each as the world's current contact while the two instances get their events. The
 * query functions at the end read nothing but that current contact, so they have answers only
 * during such an event. Records hold plain fixture pointers, so a fixture has to be forgotten here
 * before it is freed.
 */
#include "physics/PhysicsContactStack.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "physics/PhysicsWorld_Class.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/World_Services.h"

namespace {

// Changes the room, not the count. The block may move, so a record pointer taken before this call
// must not be used after it; Push grows first and takes its reference afterwards. Init passes a
// null block, which makes this the first allocation as well.
void Grow(PhysicsContactStack& stack, int32_t capacity)
{
    stack.records = static_cast<PhysicsContactRecord*>(
        MEMORY_REALLOC(stack.records, sizeof(PhysicsContactRecord) * size_t(capacity)));
    stack.capacity = capacity;
}

constexpr size_t kIndexInitialSlots = 64;

// The slot of the pair, or the free slot where it would go.
size_t SlotOf(const PhysicsContactStack& stack, const b2Fixture* low, const b2Fixture* high)
{
    const size_t mask = stack.index.size() - 1;
    uint64_t h = uint64_t(uintptr_t(low)) * 0x9E3779B97F4A7C15ull ^
                 uint64_t(uintptr_t(high)) * 0xC2B2AE3D27D4EB4Full;
    // Aligned addresses end in zero bits, and a product with an odd number keeps them zero. The
    // mask looks at the low bits, so the upper half is folded into them; otherwise many slots
    // would never be a starting point.
    h ^= h >> 32;
    // Linear probing, wrapping at the end. The loop ends only at the pair or at a free slot, so
    // the index must not be empty or full; Push sees to both before it looks up.
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        const PhysicsContactSlot& slot = stack.index[i];
        if (slot.record < 0 || (slot.low == low && slot.high == high)) return i;
    }
}

std::pair<const b2Fixture*, const b2Fixture*> PairKey(const b2Fixture* a, const b2Fixture* b)
{
    // Both orders of a pair give the same key. std::less orders unrelated pointers consistently,
    // which a plain < does not promise.
    return std::less<const b2Fixture*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Twice the room, with the records of the stack entered again.
void GrowIndex(PhysicsContactStack& stack)
{
    // Starting at 64 and doubling keeps the length a power of two, as the mask in SlotOf requires.
    // Fresh slots also shed the entries of records that have been popped.
    stack.index.assign(std::max(kIndexInitialSlots, stack.index.size() * 2), PhysicsContactSlot{});
    stack.indexed = 0;
    for (int32_t i = 0; i < stack.count; ++i) {
        const PhysicsContactRecord& record = stack.records[i];
        // A record that lost a fixture can no longer match a push, so it gets no slot.
        if (record.fixtureA == nullptr || record.fixtureB == nullptr) continue;
        const auto [low, high] = PairKey(record.fixtureA, record.fixtureB);
        stack.index[SlotOf(stack, low, high)] = {low, high, i};
        ++stack.indexed;
    }
}

// The record being delivered has left the count; it is still read.
template <typename Fn> void ForEachRecord(CPhysicsWorld* world, Fn&& fn)
{
    for (int32_t i = 0; i < world->contacts.count; ++i)
        fn(world->contacts.records[i]);
    if (world->currentContact != nullptr) fn(*world->currentContact);
}

// The current contact when the instance is the instance of either fixture's body.
const PhysicsContactRecord* ContactOf(const CPhysicsWorld* world, const CInstance* instance)
{
    const PhysicsContactRecord* record = world != nullptr ? world->currentContact : nullptr;
    if (record == nullptr || instance == nullptr) return nullptr;
    // A fixture may be forgotten during the very event being delivered, so each is tested before
    // its body is read.
    for (b2Fixture* fixture : {record->fixtureA, record->fixtureB})
        if (fixture != nullptr && PhysicsBody_Instance(fixture->GetBody()) == instance)
            return record;
    return nullptr;
}

// The world manifold of the current contact whose points cover point n,
// with n's place in it; null when the instance takes no part or there is no
// such point.
const PhysicsWorldManifold* ManifoldOfPoint(const CPhysicsWorld* world, const CInstance* instance,
                                            int32_t n, int32_t& pointInManifold)
{
    const PhysicsContactRecord* record = ContactOf(world, instance);
    if (record == nullptr || n < 0) return nullptr;
    // Points are numbered straight through the manifolds. With 2, 1 and 2 points, n = 3 becomes 1,
    // then 0, and lands on the first point of the third manifold. Manifolds without points are
    // passed over.
    for (int32_t m = 0; m < record->manifoldCount; ++m) {
        const int32_t points = record->manifolds[m].pointCount;
        if (n < points) {
            pointInManifold = n;
            return &record->worldManifolds[m];
        }
        n -= points;
    }
    return nullptr;
}

} // namespace

void PhysicsContactStack_Init(PhysicsContactStack& stack)
{
    stack.records = nullptr;
    stack.count = 0;
    Grow(stack, kContactStackGrowth);
}

// The stack can be used again afterwards: with no capacity and an empty index, the next push
// allocates both anew.
void PhysicsContactStack_Free(PhysicsContactStack& stack)
{
    MemoryManager_Free(stack.records);
    stack.records = nullptr;
    stack.count = stack.capacity = 0;
    stack.index.clear();
    stack.indexed = 0;
}

void PhysicsContactStack_Push(PhysicsContactStack& stack, b2Contact* contact)
{
    // A sensor's manifold has no points, and the library then leaves the
    // world manifold as it finds it.
    b2WorldManifold world;
    world.normal.SetZero();
    world.points[0].SetZero();
    world.points[1].SetZero();
    contact->GetWorldManifold(&world);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    // This comes before the lookup because growing replaces the storage the slot reference points
    // into. In 64 slots, 32 entries fit (32 * 2 = 64); one more gives 66 and doubles the index.
    if (size_t(stack.indexed + 1) * 2 > stack.index.size()) GrowIndex(stack);
    const auto [low, high] = PairKey(fixtureA, fixtureB);
    PhysicsContactSlot& slot = stack.index[SlotOf(stack, low, high)];
    // Popping leaves entries behind, so the record itself has the last word. Say a pair's slot
    // names record 5, which was popped and then reused by another pair: 5 is below the count
    // again, but the fixtures differ, so the first pair gets a new record.
    if (slot.record >= 0 && slot.record < stack.count) {
        PhysicsContactRecord& record = stack.records[slot.record];
        if ((record.fixtureA == fixtureA && record.fixtureB == fixtureB) ||
            (record.fixtureA == fixtureB && record.fixtureB == fixtureA)) {
            PhysicsContactStack_AddManifold(record, *contact->GetManifold(), world);
            return;
        }
    }
    // A stale slot taken over by the same pair was already counted; only a free one adds to the
    // load.
    if (slot.record < 0) ++stack.indexed;
    slot = {low, high, stack.count};
    // Doubling: a pile of thousands of bodies reaches its number of contacts
    // in a few copies of the stack, not in hundreds.
    if (stack.count == stack.capacity)
        Grow(stack, stack.capacity + std::max(stack.capacity, kContactStackGrowth));
    PhysicsContactRecord& record = stack.records[stack.count++];
    // The memory is either fresh from the reallocation or left by an earlier record, so the count
    // is reset before AddManifold uses it as an index.
    record.manifoldCount = 0;
    record.fixtureA = fixtureA;
    record.fixtureB = fixtureB;
    PhysicsContactStack_AddManifold(record, *contact->GetManifold(), world);
}

void PhysicsContactStack_AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold,
                                     const b2WorldManifold& world)
{
    if (record.manifoldCount >= kContactManifoldLimit) {
        g_pDebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    // Both arrays are filled at the same place: ManifoldOfPoint takes the point count from one and
    // returns the coordinates from the other.
    const int32_t slot = record.manifoldCount++;
    record.manifolds[slot] = manifold;
    record.worldManifolds[slot] = {world.normal.x,    world.normal.y,    world.points[0].x,
                                   world.points[0].y, world.points[1].x, world.points[1].y};
}

PhysicsContactRecord* PhysicsContactStack_Pop(PhysicsContactStack& stack)
{
    if (stack.count <= 0) return nullptr;
    // Single entries are not removed on a pop, since a gap would cut the probe chains running
    // through it. The whole index is wiped once, with the last record, and keeps its size for the
    // next frame.
    if (stack.count == 1 && stack.indexed > 0) {
        std::fill(stack.index.begin(), stack.index.end(), PhysicsContactSlot{});
        stack.indexed = 0;
    }
    return &stack.records[--stack.count];
}

// The solver passes sensors over, so PostSolve does not hear of them. Other contacts are left to
// PostSolve, or their first touch would be recorded twice.
void CRunnerContactListener::BeginContact(b2Contact* contact)
{
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        PhysicsWorld_AddContact(m_world, contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*)
{
    PhysicsWorld_AddContact(m_world, contact);
}

void PhysicsWorld_AddContact(CPhysicsWorld* world, b2Contact* contact)
{
    PhysicsContactStack_Push(world->contacts, contact);
}

// The index is left as it is: its entry still holds the old address, but the record no longer
// names it, so a new fixture at the same address cannot merge into the old record.
void PhysicsWorld_ForgetFixture(CPhysicsWorld* world, const b2Fixture* fixture)
{
    ForEachRecord(world, [fixture](PhysicsContactRecord& record) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    });
}

void PhysicsWorld_DispatchCollisions(CPhysicsWorld* world)
{
    while (PhysicsContactRecord* record = PhysicsContactStack_Pop(world->contacts)) {
        // Tested for each record as it comes up, because an event delivered earlier in this loop
        // may have removed the fixture.
        if (record->fixtureA == nullptr || record->fixtureB == nullptr) continue;
        CInstance* a = PhysicsBody_Instance(record->fixtureA->GetBody());
        CInstance* b = PhysicsBody_Instance(record->fixtureB->GetBody());
        // Set before the events, since the contact queries and ForgetFixture reach a popped record
        // only through this pointer.
        world->currentContact = record;
        // An instance destroyed by an earlier event of the dispatch no longer
        // exists: the records still to come that name it reach neither side.
        if (a != nullptr && b != nullptr && Instance_IsLive(a) && Instance_IsLive(b)) {
            World_PerformEvent(a, b, EVENT_COLLISION, b->object_index);
            World_PerformEvent(b, a, EVENT_COLLISION, a->object_index);
        }
        world->currentContact = nullptr;
    }
}

int32_t PhysicsWorld_GetContactPointCount(const CPhysicsWorld* world, const CInstance* instance)
{
    const PhysicsContactRecord* record = ContactOf(world, instance);
    if (record == nullptr) return 0;
    int32_t points = 0;
    for (int32_t m = 0; m < record->manifoldCount; ++m)
        points += record->manifolds[m].pointCount;
    return points;
}

bool PhysicsWorld_GetContactPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t n,
                                  float& x, float& y)
{
    int32_t point = 0;
    const PhysicsWorldManifold* manifold = ManifoldOfPoint(world, instance, n, point);
    if (manifold == nullptr) return false;
    // The scale is metres per pixel: at 0.1 there are 10 pixels to a metre, so a contact at 2.5 m
    // is reported at 25. When there is no such point, x and y stay untouched.
    const float pixelsPerMetre = 1.0f / world->scale;
    x = (point == 0 ? manifold->point1X : manifold->point2X) * pixelsPerMetre;
    y = (point == 0 ? manifold->point1Y : manifold->point2Y) * pixelsPerMetre;
    return true;
}

bool PhysicsWorld_GetContactNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t n,
                                   float& x, float& y)
{
    int32_t point = 0;
    const PhysicsWorldManifold* manifold = ManifoldOfPoint(world, instance, n, point);
    if (manifold == nullptr) return false;
    // A manifold has one normal, so both of its points report the same one and the place within
    // the manifold is not needed.
    x = manifold->normalX;
    y = manifold->normalY;
    return true;
}
