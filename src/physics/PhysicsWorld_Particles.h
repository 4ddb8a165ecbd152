// The particle side of a physics world as the game uses it: single particles,
// groups described through a pending definition and named by a slot of the
// world's group table, the export of particle data into buffers, and the
// drawing of particles with a sprite frame. Positions, velocities and sizes
// arrive in room pixels and go back out in them.
#pragma once

#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "physics/particles/ParticleSystem.h"

struct CPhysicsWorld;
class IBuffer;

constexpr int32_t kParticleGroupMaxPoints = 8;

enum PendingGroupShape : int32_t { kPendingNone, kPendingCircle, kPendingBox, kPendingPolygon };

// What the next group is made of; kept from one group to the next.
struct PhysicsParticleGroups {
    ParticleGroupDef pending;
    PendingGroupShape shape = kPendingNone;
    b2CircleShape circle;
    b2PolygonShape box;
    b2Vec2 points[kParticleGroupMaxPoints];
    int32_t pointCount = 0;
    // A group's index is its slot; a free slot is null.
    std::vector<CParticleGroup*> slots;
};

// Export flags: which fields each particle writes.
enum ParticleDataFlag : uint32_t {
    kParticleDataFlags = 1,
    kParticleDataPosition = 2,
    kParticleDataVelocity = 4,
    kParticleDataColour = 8,
    kParticleDataCategory = 16,
};

int32_t PhysicsWorld_CreateParticle(CPhysicsWorld* world, uint32_t flags, float x, float y,
                                    float vx, float vy, int32_t colour, float alpha,
                                    int32_t category);
void PhysicsWorld_DestroyParticle(CPhysicsWorld* world, int32_t index);
void PhysicsWorld_DestroyParticlesInCircle(CPhysicsWorld* world, float x, float y, float radius);
void PhysicsWorld_DestroyParticlesInBox(CPhysicsWorld* world, float x, float y, float halfWidth,
                                        float halfHeight);
// The first eight points at most.
void PhysicsWorld_DestroyParticlesInPolygon(CPhysicsWorld* world, const b2Vec2* points,
                                            int32_t count);
void PhysicsWorld_SetParticleFlags(CPhysicsWorld* world, int32_t index, uint32_t flags);
// Category 0: every particle.
void PhysicsWorld_SetCategoryFlags(CPhysicsWorld* world, int32_t category, uint32_t flags);

// Angles and angular velocity in degrees.
void PhysicsWorld_GroupBegin(CPhysicsWorld* world, uint32_t flags, uint32_t groupFlags, float x,
                             float y, float angle, float vx, float vy, float angularVelocity,
                             int32_t colour, float alpha, float strength, int32_t category);
void PhysicsWorld_GroupCircle(CPhysicsWorld* world, float radius);
void PhysicsWorld_GroupBox(CPhysicsWorld* world, float halfWidth, float halfHeight);
void PhysicsWorld_GroupPolygon(CPhysicsWorld* world);
void PhysicsWorld_GroupAddPoint(CPhysicsWorld* world, float x, float y);
// The new group's index; -1, reported, when the pending shape cannot hold
// particles.
int32_t PhysicsWorld_GroupEnd(CPhysicsWorld* world);
void PhysicsWorld_GroupJoin(CPhysicsWorld* world, int32_t a, int32_t b);
void PhysicsWorld_GroupDelete(CPhysicsWorld* world, int32_t index);
// Null for a free or out-of-range slot.
CParticleGroup* PhysicsWorld_Group(const CPhysicsWorld* world, int32_t index);

// The group queries, 0 for a free or out-of-range slot.
enum ParticleGroupQuery : int32_t {
    kGroupMass,
    kGroupInertia,
    kGroupCentreX,
    kGroupCentreY,
    kGroupVelocityX,
    kGroupVelocityY,
    kGroupAngularVelocity,
    kGroupX,
    kGroupY,
    kGroupAngle,
    kGroupCount,
    kGroupFlags,
};
float PhysicsWorld_GroupValue(const CPhysicsWorld* world, int32_t index, ParticleGroupQuery query);
void PhysicsWorld_SetGroupFlags(CPhysicsWorld* world, int32_t index, uint32_t flags);

// Writes particles [first, end) into the buffer from its position and puts
// the position back; nothing when the range is not within the particles.
void PhysicsWorld_ParticleDataToBuffer(const CPhysicsWorld* world, IBuffer* buffer, uint32_t flags,
                                       int32_t first, int32_t end);
void PhysicsWorld_GroupParticleData(const CPhysicsWorld* world, int32_t group, IBuffer* buffer,
                                    uint32_t flags);

// Whether a particle is drawn for the type mask and category (0: any).
bool PhysicsParticle_Matches(uint32_t flags, int32_t userData, uint32_t typeMask, int32_t category);
// One quad of the sprite frame per matching particle, in its own colour.
void PhysicsWorld_DrawParticles(const CPhysicsWorld* world, uint32_t typeMask, int32_t category,
                                int32_t sprite, int32_t subimage);
// The same scaled, turned by the angle (radians) and in one colour and alpha.
void PhysicsWorld_DrawParticlesExt(const CPhysicsWorld* world, uint32_t typeMask, int32_t category,
                                   int32_t sprite, int32_t subimage, float xscale, float yscale,
                                   float angle, int32_t colour, float alpha);
