// The instance builtin variables: x, speed, alarm, sprite_index, phy_rotation
// and the rest of an instance's script-visible fields, each a getter and, for
// the writable ones, a setter called on the instance being read or written.
// Game-wide state, layers and physics bodies are reached through the seams
// below until their subsystems install themselves.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;

// Registers the 86 instance builtins in their fixed order.
void Variable_RegisterInstanceBuiltins();

// Game-wide values that six of the instance builtins read; their owners (the
// shell, the graphics device, purchases) set the members at start-up. A null
// member answers -1 for a ds_map id and 0 for a count or a time.
struct InstanceVariableGameState {
    int32_t (*asyncLoadMap)() = nullptr;   // AsyncLoadMap
    int32_t (*eventDataMap)() = nullptr;   // EventDataMap
    int32_t (*iapDataMap)() = nullptr;     // the purchase event's map
    int32_t (*supportedAALevels)() = nullptr;  // SupportedAALevels
    int64_t (*deltaTime)() = nullptr;      // DeltaTime, microseconds
};
extern InstanceVariableGameState g_InstanceVariableGameState;

// The room layers as the depth and layer variables use them. With no layer
// system installed (null members) no layer exists, and leaving one only
// forgets the instance's layer.
struct InstanceVariableLayers {
    CLayer* (*findLayerById)(CRoom* room, int32_t id) = nullptr;  // Room_FindLayerById
    bool (*isDynamic)(CLayer* layer) = nullptr;                    // made by the system for a depth
    void (*removeInstance)(CRoom* room, CInstance* instance) = nullptr;  // Layer_RemoveInstance
    void (*addInstanceToLayer)(CRoom* room, CLayer* layer, CInstance* instance) = nullptr;
    void (*updateInstanceDepth)(CRoom* room, CInstance* instance) = nullptr;  // Layer_UpdateInstanceDepth
};
extern InstanceVariableLayers g_InstanceVariableLayers;

// A physics body as the physics variables read it: lengths in metres, angles
// in radians, velocities per second.
struct PhysicsBodyState {
    enum Type { kStatic = 0, kKinematic = 1, kDynamic = 2 };
    int type = kStatic;
    bool awake = false, bullet = false, fixedRotation = false, active = false;
    float angle = 0;
    float x = 0, y = 0;                  // body position
    float centreX = 0, centreY = 0;      // world centre of mass
    float localCentreX = 0, localCentreY = 0;
    float velocityX = 0, velocityY = 0;
    float angularVelocity = 0;
    float linearDamping = 0, angularDamping = 0;
    float mass = 0;
    float inertia = 0;                   // about the centre of mass
    float previousX = 0, previousY = 0;  // the physics object's previous position
};

// The physics of an instance and of the running room's world. Until the
// physics subsystem installs one, no instance has a body and no room a world.
class IInstancePhysics {
public:
    virtual ~IInstancePhysics() = default;
    // The world's metres per pixel; false when the running room has no world.
    virtual bool WorldScale(float& metresPerPixel) = 0;
    // Steps per second the physics speeds are measured against: the room
    // speed, or the game frame timer's rate with the newer runtime model.
    virtual double StepRate() = 0;
    // False when the instance has no body.
    virtual bool GetBody(CInstance* instance, PhysicsBodyState& body) = 0;
    virtual void SetPosition(CInstance* instance, float x, float y) = 0;         // wakes
    virtual void SetLinearVelocity(CInstance* instance, float vx, float vy) = 0;
    virtual void SetRotation(CInstance* instance, float degrees) = 0;            // wakes
    virtual void SetAngularVelocity(CInstance* instance, float degreesPerSecond) = 0;
    virtual void SetDamping(CInstance* instance, float linear, float angular) = 0;
    virtual void SetBullet(CInstance* instance, bool on) = 0;
    virtual void SetFixedRotation(CInstance* instance, bool on) = 0;
    virtual void SetActive(CInstance* instance, bool on) = 0;
    // The collision being reported, when the instance takes part in it.
    virtual int ContactPointCount(CInstance* instance) = 0;
    virtual bool ContactPoint(CInstance* instance, int point, float& x, float& y) = 0;
    virtual bool ContactNormal(CInstance* instance, int point, float& x, float& y) = 0;
};
// Null: no bodies, no world.
extern IInstancePhysics* g_pInstancePhysics;
