// Joints between the bodies of two instances. The library world owns each
// joint; a handle of ours names it by an integer id that the game keeps. Ids
// count up over the whole run and are never used twice. A joint goes when the
// game deletes it, when one of its bodies goes and when its world goes; every
// gear joint over it goes first.
#pragma once

#include <cstdint>

#include <box2d/box2d.h>

struct CPhysicsWorld;

// The game's joint kinds, the library's type numbers (a rope is the library's
// distance joint with only a maximum length).
enum PhysicsJointKind : int32_t {
    kJointRevolute = 1,
    kJointPrismatic = 2,
    kJointDistance = 3,
    kJointPulley = 4,
    kJointGear = 6,
    kJointWheel = 7,
    kJointWeld = 8,
    kJointFriction = 9,
    kJointRope = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world;
    b2Joint* joint; // its user data points back to this handle
    int32_t id;
    PhysicsJointKind kind;
    // The spring as the game gives it; the library keeps stiffness instead.
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
};

// Arguments arrive in metres and radians. Each creator checks what the library would refuse (bodies of another world
// or the same body twice, values that are no numbers, limits upside down)
// and reports it as a runtime error with no joint made; else the new id.
// Every creator wakes both bodies. -1 on refusal.
int32_t PhysicsWorld_CreateDistanceJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA,
                                         b2Vec2 anchorB, bool collide);
int32_t PhysicsWorld_CreateRopeJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA,
                                     b2Vec2 anchorB, float maxLength, bool collide);
int32_t PhysicsWorld_CreateRevoluteJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                         float lower, float upper, bool limit, float maxTorque,
                                         float speed, bool motor, bool collide);
int32_t PhysicsWorld_CreatePrismaticJoint(CPhysicsWorld* world, b2Body* a, b2Body* b,
                                          b2Vec2 anchor, b2Vec2 axis, float lower, float upper,
                                          bool limit, float maxForce, float speed, bool motor,
                                          bool collide);
// The local anchors are in each body's frame.
int32_t PhysicsWorld_CreatePulleyJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 groundA,
                                       b2Vec2 groundB, b2Vec2 localA, b2Vec2 localB, float ratio,
                                       bool collide);
int32_t PhysicsWorld_CreateWheelJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                      b2Vec2 axis, bool motor, float maxTorque, float speed,
                                      float frequency, float dampingRatio, bool collide);
// The reference angle in radians, taken as it is.
int32_t PhysicsWorld_CreateWeldJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                     float referenceAngle, float frequency, float dampingRatio,
                                     bool collide);
int32_t PhysicsWorld_CreateFrictionJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                         float maxForce, float maxTorque, bool collide);
// Both joints must be revolute or prismatic joints of this world; -1 else.
int32_t PhysicsWorld_CreateGearJoint(CPhysicsWorld* world, b2Body* a, b2Body* b,
                                     CPhysicsJoint* joint1, CPhysicsJoint* joint2, float ratio);

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
// False for an id that names no joint of the world.
bool PhysicsWorld_DeleteJoint(CPhysicsWorld* world, int32_t id);
// Every joint of the world, gear joints first.
void PhysicsWorld_DeleteAllJoints(CPhysicsWorld* world);
// Every joint attached to the body, before the body goes.
void PhysicsBody_DeleteJoints(b2Body* body);

// Revolute, prismatic and wheel joints: wakes both bodies and switches the motor.
void PhysicsJoint_EnableMotor(CPhysicsJoint* joint, bool on);
// The value under the game's code (phy_joint_*), lengths over the scale;
// 0 for a code the kind has not. inverseStep: steps per second.
float PhysicsJoint_GetValue(const CPhysicsJoint* joint, int32_t code, float inverseStep);
// A code the kind cannot write is ignored; a value the library would refuse
// is reported.
void PhysicsJoint_SetValue(CPhysicsJoint* joint, int32_t code, float value);
