// The physics object of an instance: the link between the instance (which
// holds it in physics_object and owns it) and its body in a physics world.
// It remembers where the instance sits against the body, the body's position
// before the last step, the instance's collision category and the fixtures
// bound to the body, each under a binding id that is never reused. All
// lengths are in metres unless said otherwise.
#pragma once

#include <cstdint>

#include <box2d/box2d.h>

#include "foundation/Hash.h"

struct CPhysicsWorld;

constexpr int kPhysicsBindingBuckets = 16;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t categorySlot, float offsetX,
                   float offsetY);
    // Destroys the body in its own world, after the world's pending contact
    // records have forgotten its fixtures.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    CPhysicsWorld* world;
    b2Body* body; // the library world owns it; its user data is the instance
    // Room pixels: instance position = body position / scale + this offset
    // turned by the body's angle.
    float offsetX, offsetY;
    float previousX, previousY; // the body position when the last step began
    int32_t categorySlot;       // -1: none
    int32_t nextBindingId = 0;
    Hash<b2Fixture> bindings{kPhysicsBindingBuckets};
    // The back of a bound chain, under its binding id: a second library
    // fixture that goes and changes with the first.
    Hash<b2Fixture> backs{kPhysicsBindingBuckets};
};

// Enters the fixture (with the back of a chain, if any) under the next
// binding id and returns that id.
int32_t CPhysicsObject_AddFixture(CPhysicsObject* object, b2Fixture* fixture,
                                  b2Fixture* back = nullptr);
// Null when the id is not bound.
b2Fixture* CPhysicsObject_GetFixture(const CPhysicsObject* object, int32_t bindingId);
// Whether the library fixture is the back of a bound chain (on the body of
// an instance's physics object).
bool PhysicsFixture_IsBackOfChain(const b2Fixture* fixture);

// Moves and turns keep the other half of the transform and wake the body.
void CPhysicsObject_SetPosition(CPhysicsObject* object, float x, float y);
void CPhysicsObject_SetRotation(CPhysicsObject* object, float degrees); // not negated
// A static body given a velocity becomes kinematic first.
void CPhysicsObject_SetLinearVelocity(CPhysicsObject* object, float vx, float vy);
void CPhysicsObject_SetAngularVelocity(CPhysicsObject* object, float degreesPerSecond);

// Forces, impulses and torques act on dynamic bodies only, waking them.
void CPhysicsObject_ApplyForce(CPhysicsObject* object, float x, float y, float fx, float fy);
void CPhysicsObject_ApplyImpulse(CPhysicsObject* object, float x, float y, float ix, float iy);
// The point and the vector in the body's own frame.
void CPhysicsObject_ApplyLocalForce(CPhysicsObject* object, float x, float y, float fx, float fy);
void CPhysicsObject_ApplyLocalImpulse(CPhysicsObject* object, float x, float y, float ix, float iy);
void CPhysicsObject_ApplyTorque(CPhysicsObject* object, float torque);
void CPhysicsObject_ApplyAngularImpulse(CPhysicsObject* object, float impulse);
// Mass, local centre of mass and rotational inertia about the body origin;
// false, with a runtime error, when the library would refuse them.
bool CPhysicsObject_SetMassProperties(CPhysicsObject* object, float mass, float centreX,
                                      float centreY, float inertia);

// Per binding: 0 from a getter and nothing from a setter when not bound.
float CPhysicsObject_GetFriction(const CPhysicsObject* object, int32_t bindingId);
float CPhysicsObject_GetDensity(const CPhysicsObject* object, int32_t bindingId);
float CPhysicsObject_GetRestitution(const CPhysicsObject* object, int32_t bindingId);
void CPhysicsObject_SetFriction(CPhysicsObject* object, int32_t bindingId, float value);
void CPhysicsObject_SetRestitution(CPhysicsObject* object, int32_t bindingId, float value);
// Recomputes the body's mass; a density the library refuses is reported.
void CPhysicsObject_SetDensity(CPhysicsObject* object, int32_t bindingId, float value);
// Destroys the bound fixture; the body stays, even with no fixture left.
bool CPhysicsObject_RemoveFixture(CPhysicsObject* object, int32_t bindingId);

// Leaves the body to the library world, which is about to free it whole.
void CPhysicsObject_ReleaseBody(CPhysicsObject* object);
