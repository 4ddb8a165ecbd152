// The physics world of a room: one library world in metres beside the room in
// pixels, stepped once a frame in place of the usual motion. It holds the 32
// collision categories of the objects that meet in collision events and the
// contacts collected during a frame. The room owns its world; the library
// world owns the bodies, and each body's instance owns the physics object
// that links the two.
#pragma once

#include <cstdint>
#include <memory>

#include <box2d/box2d.h>

#include "physics/PhysicsContactStack.h"
#include "physics/PhysicsWorld_Particles.h"

class CInstance;
class CPhysicsObject;

constexpr int32_t kPhysicsCategorySlots = 32;
constexpr int32_t kPhysicsDefaultIterations = 10;
// Angles turn between degrees and radians with this single-precision value.
constexpr float kPhysicsPi = 3.1415927f;

// One object's collision category: its bit, and the bits of the categories it
// must meet. A free slot has object -1.
struct PhysicsCategorySlot {
    int32_t object = -1;
    uint32_t category = 0;
    uint32_t mask = 0;
};

// The library's filter bits are 16 wide; every fixture of ours carries its
// 32-bit category and mask in its user data, and this filter decides on
// them, after the library's own group rule.
class CRunnerContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

struct CPhysicsWorld {
    CPhysicsWorld() = default;
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    PhysicsContactStack contacts;
    // The record being delivered; null outside the collision events.
    PhysicsContactRecord* currentContact = nullptr;
    int32_t updateSpeed = 0; // library steps per second of simulated time
    int32_t iterations = kPhysicsDefaultIterations;
    float scale = 0.0f; // metres per pixel
    bool paused = false;
    PhysicsCategorySlot categories[kPhysicsCategorySlots];
    // Set when a slot's mask grew after fixtures may have taken the old one;
    // until then every fixture already carries its slot's bits.
    bool categoriesChanged = false;
    std::unique_ptr<CRunnerContactListener> listener;
    CRunnerContactFilter filter;
    PhysicsParticleGroups groups;
    std::unique_ptr<CParticleSystem> particles;
    // Last, so that it goes before the listener and filter it calls.
    std::unique_ptr<b2World> world;
};

// A world with gravity (0, 10).
CPhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed);
// A world with the source's scale, update speed, iterations and gravity;
// nothing that lives in the source is copied.
CPhysicsWorld* PhysicsWorld_CreateCopy(const CPhysicsWorld* source);
// Frees the physics objects of the instances whose bodies live in the world
// (of whichever room, current or not), then the world itself.
void PhysicsWorld_Destroy(CPhysicsWorld* world);

// One frame of fps frames per second: path instances move (even while
// paused), then the library steps in slices no longer than 1 / update speed,
// instances follow their bodies and the frame's collisions are delivered.
void PhysicsWorld_Update(CPhysicsWorld* world, int32_t fps, bool pathInstances);
// Wakes the sleeping dynamic bodies unless the gravity is zero.
void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y);

// The collision-category slot of an object's representative, made and
// connected to its partners' slots when needed; -1 when the object meets
// nothing in collision events or no slot is left.
int32_t PhysicsWorld_GetObjectCategory(CPhysicsWorld* world, int32_t objectIndex);
// Brings the filter of every fixture of every body with a category up to date;
// nothing to do while no mask has changed since the last time.
void PhysicsWorld_ApplyCategories(CPhysicsWorld* world);
// The fixture's 32-bit category and mask, kept in its user data.
void PhysicsFilter_Set(b2Fixture* fixture, uint32_t category, uint32_t mask);
uintptr_t PhysicsFilter_Pack(uint32_t category, uint32_t mask);

// The running room's world; null when no room runs or it has none.
CPhysicsWorld* PhysicsWorld_Current();
// The instance a body carries; null for none.
CInstance* PhysicsBody_Instance(b2Body* body);
