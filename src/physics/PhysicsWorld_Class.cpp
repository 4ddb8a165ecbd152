/*
 * Makes, steps and destroys a Box2D world and carries positions between its bodies and the
 * instances. In PhysicsWorld_Update, instances on paths move their bodies, the world steps, the
 * bodies place their instances, and then collisions are dispatched. Which objects meet comes from
 * the collision pairs: PhysicsWorld_GetObjectCategory gives an object a slot and fills the masks,
 * PhysicsWorld_ApplyCategories copies changed masks onto the fixtures, and the filter reads them
 * there.
 */
#include "physics/PhysicsWorld_Class.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "code/Code_Error.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kOtherPathEnd = 8;
constexpr float kDefaultGravityY = 10.0f;

static_assert(sizeof(uintptr_t) >= 8,
              "a fixture's user data carries a 32-bit category and a 32-bit mask");

uint32_t CategoryOf(b2Fixture* fixture)
{
    // The low half of the user data: PhysicsFilter_Pack(2, 5) gives 0x500000002, from which this
    // takes 2 and MaskOf takes 5.
    return uint32_t(fixture->GetUserData().pointer);
}

uint32_t MaskOf(b2Fixture* fixture)
{
    return uint32_t(uint64_t(fixture->GetUserData().pointer) >> 32);
}

CPhysicsWorld* NewWorld(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity)
{
    auto* world = new CPhysicsWorld();
    world->scale = scale;
    world->updateSpeed = updateSpeed;
    world->iterations = iterations;
    PhysicsContactStack_Init(world->contacts);
    world->world = std::make_unique<b2World>(gravity);
    // The library world must exist first, since the particles take a pointer to it. It keeps
    // pointers to the listener and the filter in turn.
    world->particles = std::make_unique<CParticleSystem>(world->world.get());
    // Particles meet a chain once: they take its line from both sides.
    world->particles->SetHiddenFixtures(PhysicsFixture_IsBackOfChain);
    world->listener = std::make_unique<CRunnerContactListener>(world);
    world->world->SetContactListener(world->listener.get());
    world->world->SetContactFilter(&world->filter);
    return world;
}

// Path-following instances move along their paths; a body that the
// simulation does not move (static or kinematic) is carried with its instance.
void SyncPathInstances(CPhysicsWorld* world)
{
    if (Run_Room == nullptr) return;
    CInstance* instance = Run_Room->m_Active.GetFirst();
    while (instance != nullptr) {
        // Read before the event runs, which may take this instance out of the list. The physics
        // object is read only after the event, which may have made or deleted one.
        CInstance* next = instance->room_list_next;
        if (instance->path_index >= 0) {
            if (Instance_AdvancePath(instance))
                World_PerformEvent(instance, instance, EVENT_OTHER, kOtherPathEnd);
            CPhysicsObject* object = instance->physics_object;
            if (object != nullptr && object->body->GetType() != b2_dynamicBody)
                CPhysicsObject_SetPosition(object, instance->x * world->scale,
                                           instance->y * world->scale);
        }
        instance = next;
    }
}

void StorePreviousPositions(CPhysicsWorld* world)
{
    for (b2Body* body = world->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance == nullptr || instance->physics_object == nullptr) continue;
        instance->physics_object->previousX = body->GetPosition().x;
        instance->physics_object->previousY = body->GetPosition().y;
    }
}

void SyncInstances(CPhysicsWorld* world)
{
    const float pixelsPerMetre = 1.0f / world->scale;
    for (b2Body* body = world->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance == nullptr || instance->physics_object == nullptr) continue;
        const CPhysicsObject* object = instance->physics_object;
        const float angle = body->GetAngle();
        float dx = object->offsetX, dy = object->offsetY;
        if (dx != 0.0f || dy != 0.0f) {
            const float c = std::cos(angle), s = std::sin(angle);
            // The next line still needs the old dx, so the turned x waits in rx. With scale 0.1, a
            // body at (5, 2) turned by 90 degrees turns an offset of (4, 0) into (0, 4), and the
            // instance lands at (50, 24) pixels.
            const float rx = dx * c - dy * s;
            dy = dx * s + dy * c;
            dx = rx;
        }
        instance->x = body->GetPosition().x * pixelsPerMetre + dx;
        instance->y = body->GetPosition().y * pixelsPerMetre + dy;
        Instance_SetImageAngle(instance, -angle * 180.0f / kPhysicsPi);
        Instance_MarkMoved(instance);
    }
}

// How many pairs of the collision-pair list the object is a side of.
int32_t PairCount(int32_t objectIndex)
{
    int32_t count = 0;
    for (int32_t i = 0; i < CollisionEventPairCount; ++i) {
        const CollisionEventPair& pair = CollisionEventPairs[i];
        // An object paired with itself counts once, as it does among the partners in
        // PhysicsWorld_GetObjectCategory.
        if ((pair.a == objectIndex && pair.b != -1) || (pair.b == objectIndex && pair.a != -1))
            ++count;
    }
    return count;
}

// Objects that inherit all their collision pairs from an ancestor share the
// ancestor's category.
int32_t FindCategoryAncestor(int32_t objectIndex, int32_t partnerCount)
{
    int32_t representative = objectIndex;
    const CObject* definition = Object_Get(objectIndex);
    // Bounded, so that a parent chain that loops cannot hold the game.
    for (int32_t depth = 0; definition != nullptr && depth < ObjectCount; ++depth) {
        const CObject* parent = Object_Get(definition->parent_index);
        // With 3 pairs for the object, 3 for its parent and 1 for its grandparent, the parent
        // represents it. The first different count ends the climb.
        if (parent == nullptr || PairCount(parent->index) != partnerCount) break;
        representative = parent->index;
        definition = parent;
    }
    return representative;
}

int32_t AssignCategory(CPhysicsWorld* world, int32_t objectIndex)
{
    for (int32_t slot = 0; slot < kPhysicsCategorySlots; ++slot)
        if (world->categories[slot].object == objectIndex) return slot;
    for (int32_t slot = 0; slot < kPhysicsCategorySlots; ++slot) {
        PhysicsCategorySlot& free = world->categories[slot];
        if (free.object != -1) continue;
        free.object = objectIndex;
        // Each slot has its own bit, slot 5 giving 32. The mask starts empty and is filled by
        // PhysicsWorld_GetObjectCategory.
        free.category = 1u << slot;
        free.mask = 0;
        return slot;
    }
    char text[1024];
    std::snprintf(
        text, sizeof(text),
        "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
        "collision overheads where possible.",
        Object_GetName(objectIndex));
    Error_ReportRuntime(text, false);
    return -1;
}

} // namespace

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const int16 groupA = fixtureA->GetFilterData().groupIndex;
    // A shared group other than 0 decides before the masks are read: a positive one collides, a
    // negative one does not.
    if (groupA == fixtureB->GetFilterData().groupIndex && groupA != 0) return groupA > 0;
    // Both sides must agree: category 1 with mask 2 meets category 2 with mask 1, but were either
    // mask 0 they would not collide.
    return (MaskOf(fixtureA) & CategoryOf(fixtureB)) != 0 &&
           (MaskOf(fixtureB) & CategoryOf(fixtureA)) != 0;
}

uintptr_t PhysicsFilter_Pack(uint32_t category, uint32_t mask)
{
    return uintptr_t(uint64_t(category) | (uint64_t(mask) << 32));
}

void PhysicsFilter_Set(b2Fixture* fixture, uint32_t category, uint32_t mask)
{
    const uintptr_t bits = PhysicsFilter_Pack(category, mask);
    // Filtering again touches the fixture's place in the broad phase, which
    // the next step then searches anew: a room making its bodies one by one
    // would have every earlier body searched once for each later one.
    if (fixture->GetUserData().pointer == bits) return;
    fixture->GetUserData().pointer = bits;
    // Makes the library ask the filter again about contacts that already exist, so touching bodies
    // follow the new bits too.
    fixture->Refilter();
}

CPhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed)
{
    return NewWorld(scale, updateSpeed, kPhysicsDefaultIterations, b2Vec2(0.0f, kDefaultGravityY));
}

CPhysicsWorld* PhysicsWorld_CreateCopy(const CPhysicsWorld* source)
{
    // Only settings are taken over. Bodies, joints and collision categories start empty, and a
    // pause in the source is not copied.
    return NewWorld(source->scale, source->updateSpeed, source->iterations,
                    source->world->GetGravity());
}

void PhysicsWorld_Destroy(CPhysicsWorld* world)
{
    if (world == nullptr) return;
    // With no listener set, contacts that end during the teardown are not reported to it.
    world->world->SetContactListener(nullptr);
    // Whether or not it is the current room's world, no joint id may name a
    // joint that goes with it.
    PhysicsWorld_DeleteAllJoints(world);
    // Whichever room the instances are in, none keeps a physics object whose
    // body goes with this world.
    for (b2Body* body = world->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance == nullptr || instance->physics_object == nullptr ||
            instance->physics_object->body != body)
            continue;
        // Released first, so that the destructor leaves the body in the list this loop is walking;
        // the library world frees it below.
        CPhysicsObject_ReleaseBody(instance->physics_object);
        delete instance->physics_object;
        instance->physics_object = nullptr;
    }
    world->world.reset();
    PhysicsContactStack_Free(world->contacts);
    delete world;
}

void PhysicsWorld_Update(CPhysicsWorld* world, int32_t fps, bool pathInstances)
{
    if (fps <= 0) return;
    if (pathInstances) SyncPathInstances(world);
    // Tested after the paths, so instances on paths keep moving, with their static or kinematic
    // bodies, while the world is paused.
    if (world->paused) return;
    StorePreviousPositions(world);

    // Each frame simulates 1 / fps seconds, in steps no longer than
    // 1 / update speed; forces last for the first step only. The library
    // clears them after each step; a frame that takes none clears them here.
    const float stepLength = 1.0f / float(world->updateSpeed);
    // The frame counted in steps: update speed 60 at 40 fps gives 1.5, one step of 1/60 second and
    // one of 1/120, together 1/40. At 120 fps it is 0.5, a single step of 1/120.
    float remaining = float(world->updateSpeed) / float(fps);
    if (remaining <= 0.0f) world->world->ClearForces();
    while (remaining > 0.0f) {
        // Particles move first, on the bodies as they stand.
        const float dt = remaining > 1.0f ? stepLength : remaining * stepLength;
        world->particles->Solve(dt);
        world->world->Step(dt, world->iterations, world->iterations);
        remaining -= 1.0f;
    }
    // Instances are placed before the dispatch, so that collision events find the new positions.
    // The dispatch waits for the last step because the library allows no body to be destroyed
    // during one.
    SyncInstances(world);
    PhysicsWorld_DispatchCollisions(world);
}

void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y)
{
    world->world->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    // The library leaves sleeping bodies asleep under a new gravity.
    for (b2Body* body = world->world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

int32_t PhysicsWorld_GetObjectCategory(CPhysicsWorld* world, int32_t objectIndex)
{
    std::vector<int32_t> partners;
    for (int32_t i = 0; i < CollisionEventPairCount; ++i) {
        const CollisionEventPair& pair = CollisionEventPairs[i];
        if (pair.a == objectIndex && pair.b != -1)
            partners.push_back(pair.b);
        else if (pair.b == objectIndex && pair.a != -1)
            partners.push_back(pair.a);
    }
    // An object in no pair takes up no slot, as their number is limited.
    if (partners.empty()) return -1;

    const int32_t representative = FindCategoryAncestor(objectIndex, int32_t(partners.size()));
    const int32_t slot = AssignCategory(world, representative);
    if (slot < 0) return -1;
    PhysicsCategorySlot& own = world->categories[slot];
    for (int32_t partner : partners) {
        for (PhysicsCategorySlot& other : world->categories) {
            // A partner without a slot is passed over; the link can still be made when that
            // partner asks for its own category.
            if (other.object != partner) continue;
            // Flagged only when a bit is new, so repeated calls cause no further pass over the
            // bodies. If the partners hold slots 0 and 3, the mask of slot 0 gains 8 and that of
            // slot 3 gains 1.
            if ((own.mask & other.category) == 0 || (other.mask & own.category) == 0)
                world->categoriesChanged = true;
            own.mask |= other.category;
            other.mask |= own.category;
        }
    }
    return slot;
}

void PhysicsWorld_ApplyCategories(CPhysicsWorld* world)
{
    // Fixtures carry copies of the bits, so those made before their object gained a partner are
    // out of date until this runs.
    if (!world->categoriesChanged) return;
    world->categoriesChanged = false;
    for (b2Body* body = world->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance == nullptr || instance->physics_object == nullptr) continue;
        const int32_t slot = instance->physics_object->categorySlot;
        if (slot < 0) continue;
        const PhysicsCategorySlot& category = world->categories[slot];
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
             fixture = fixture->GetNext())
            PhysicsFilter_Set(fixture, category.category, category.mask);
    }
}

CPhysicsWorld* PhysicsWorld_Current()
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld : nullptr;
}

CInstance* PhysicsBody_Instance(b2Body* body)
{
    // User data of 0 reads as null, a body with no instance. Anything else must point to a live
    // CInstance, as the cast checks nothing.
    return reinterpret_cast<CInstance*>(body->GetUserData().pointer);
}
