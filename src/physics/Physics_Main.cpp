/*
 * Connects the game's world to the physics library and turns an object's stored physics properties
 * into a body. Two objects without data of their own answer the world's calls: one handles rooms'
 * worlds and the making and freeing of bodies, the other reads and changes the body behind an
 * instance. Physics_Install hands out their addresses, so it has to run before the world can reach
 * physics through them. Calls on an instance go through instance->physics_object, which
 * Physics_DestroyInstanceBody frees and clears.
 */
#include "physics/Physics_Main.h"

#include <cmath>
#include <cstdio>

#include "code/Code_Error.h"
#include "foundation/FrameTimer.h"
#include "foundation/Shell_Services.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

namespace {

// Any other shape value is taken for a polygon.
constexpr int32_t kObjectShapeCircle = 0;
// Scales of 1 and 1.00005 still count as equal, 1 and 1.001 do not.
constexpr float kCircleScaleTolerance = 0.0001f;
constexpr double kStepRateWithoutRoom = 30.0;

// Point i of the object's shape; a point the data does not hold reads (0, 0).
CObjectPhysicsPoint ShapePoint(const CObject* definition, int32_t i)
{
    // Keeps short or absent data from being read past its end: a circle with one stored point gets
    // the radius 0 from here. A negative i is not tested for, so callers count from 0.
    if (i < definition->physics_point_count && definition->physics_points != nullptr)
        return definition->physics_points[i];
    return {0.0f, 0.0f};
}

void ShowShapeError(const char* format, const CObject* definition)
{
    // A name too long for the buffer is cut off, still with its closing zero. The format must take
    // exactly one string, the object's name.
    char text[1024];
    std::snprintf(text, sizeof(text), format, Object_GetName(definition->index));
    Error_Show(text, false);
}

class WorldPhysics : public IWorldPhysics {
public:
    bool RoomHasWorld(CRoom* room) override
    {
        return room != nullptr && room->m_pPhysicsWorld != nullptr;
    }
    void CreateBody(CRoom* room, CInstance* instance) override
    {
        Physics_CreateObjectBody(room, instance);
    }
    void DestroyBody(CInstance* instance) override { Physics_DestroyInstanceBody(instance); }
    CPhysicsWorld* CreateWorld(float scale, int32_t updateSpeed) override
    {
        // A refused scale ends here with a null world, so a caller has to look at the pointer
        // before using it.
        if (const char* reason = PhysicsCheck_Scale(scale)) {
            Physics_ReportRefusal("Cannot make a physics world", reason);
            return nullptr;
        }
        return PhysicsWorld_Create(scale, updateSpeed);
    }
    void SetGravity(CPhysicsWorld* world, float x, float y) override
    {
        PhysicsWorld_SetGravity(world, x, y);
    }
    CPhysicsWorld* CopyWorld(const CPhysicsWorld* world) override
    {
        return PhysicsWorld_CreateCopy(world);
    }
    void DestroyWorld(CPhysicsWorld* world) override { PhysicsWorld_Destroy(world); }
};

class InstancePhysics : public IInstancePhysics {
public:
    // Without a current world the argument keeps whatever the caller had put in it.
    bool WorldScale(float& metresPerPixel) override
    {
        const CPhysicsWorld* world = PhysicsWorld_Current();
        if (world == nullptr) return false;
        metresPerPixel = world->scale;
        return true;
    }
    double StepRate() override { return Physics_StepRate(); }
    // Fills the state with the library's own values, in metres and radians, though SetRotation and
    // SetAngularVelocity below take degrees. An instance without a body answers false and leaves
    // the state untouched.
    bool GetBody(CInstance* instance, PhysicsBodyState& state) override
    {
        const CPhysicsObject* object = instance->physics_object;
        if (object == nullptr) return false;
        const b2Body* body = object->body;
        // The library numbers its types 0 for static, 1 for kinematic and 2 for dynamic, and that
        // number is passed on.
        state.type = int(body->GetType());
        state.awake = body->IsAwake();
        state.bullet = body->IsBullet();
        state.fixedRotation = body->IsFixedRotation();
        state.active = body->IsEnabled();
        state.angle = body->GetAngle();
        state.x = body->GetPosition().x;
        state.y = body->GetPosition().y;
        state.centreX = body->GetWorldCenter().x;
        state.centreY = body->GetWorldCenter().y;
        state.localCentreX = body->GetLocalCenter().x;
        state.localCentreY = body->GetLocalCenter().y;
        state.velocityX = body->GetLinearVelocity().x;
        state.velocityY = body->GetLinearVelocity().y;
        state.angularVelocity = body->GetAngularVelocity();
        state.linearDamping = body->GetLinearDamping();
        state.angularDamping = body->GetAngularDamping();
        state.mass = body->GetMass();
        // The library answers about the origin; the variable moves it back
        // from the centre of mass itself.
        state.inertia =
            body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
        state.previousX = object->previousX;
        state.previousY = object->previousY;
        return true;
    }
    void SetPosition(CInstance* instance, float x, float y) override
    {
        // From here down to SetActive the physics object is used without a null test: the caller
        // must know that the instance has a body, which GetBody can tell.
        CPhysicsObject_SetPosition(instance->physics_object, x, y);
    }
    void SetLinearVelocity(CInstance* instance, float vx, float vy) override
    {
        CPhysicsObject_SetLinearVelocity(instance->physics_object, vx, vy);
    }
    void SetRotation(CInstance* instance, float degrees) override
    {
        CPhysicsObject_SetRotation(instance->physics_object, degrees);
    }
    void SetAngularVelocity(CInstance* instance, float degreesPerSecond) override
    {
        CPhysicsObject_SetAngularVelocity(instance->physics_object, degreesPerSecond);
    }
    void SetDamping(CInstance* instance, float linear, float angular) override
    {
        // Both values are tested before either is set, so a refused call changes nothing.
        if (!Physics_CheckFinite("Cannot set the damping of a physics body", {linear, angular}))
            return;
        instance->physics_object->body->SetLinearDamping(linear);
        instance->physics_object->body->SetAngularDamping(angular);
    }
    void SetBullet(CInstance* instance, bool on) override
    {
        instance->physics_object->body->SetBullet(on);
    }
    void SetFixedRotation(CInstance* instance, bool on) override
    {
        // When the flag changes, the library stops the body's spin and computes its mass data
        // afresh, which replaces mass data set by hand.
        instance->physics_object->body->SetFixedRotation(on);
    }
    void SetActive(CInstance* instance, bool on) override
    {
        // A disabled body stays in the world but leaves the collision search, and its contacts are
        // destroyed.
        instance->physics_object->body->SetEnabled(on);
    }
    int ContactPointCount(CInstance* instance) override
    {
        // Contacts are looked up in the current world, not in one found through the instance.
        return PhysicsWorld_GetContactPointCount(PhysicsWorld_Current(), instance);
    }
    bool ContactPoint(CInstance* instance, int point, float& x, float& y) override
    {
        return PhysicsWorld_GetContactPoint(PhysicsWorld_Current(), instance, point, x, y);
    }
    bool ContactNormal(CInstance* instance, int point, float& x, float& y) override
    {
        return PhysicsWorld_GetContactNormal(PhysicsWorld_Current(), instance, point, x, y);
    }
};

// Static storage keeps both alive for as long as the seams may point at them.
WorldPhysics s_WorldPhysics;
InstancePhysics s_InstancePhysics;

} // namespace

void Physics_Install()
{
    World_SetPhysics(&s_WorldPhysics);
    g_pInstancePhysics = &s_InstancePhysics;
}

void Physics_CreateObjectBody(CRoom* room, CInstance* instance)
{
    const CObject* definition = instance->object;
    CPhysicsWorld* world = room != nullptr ? room->m_pPhysicsWorld : nullptr;
    if (definition == nullptr || world == nullptr) return;

    // A template for the binding at the end. Nothing between here and its deletion may return
    // early, or the fixture would be left behind.
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    float offsetX = 0.0f, offsetY = 0.0f;
    if (definition->physics_shape == kObjectShapeCircle) {
        // The first point is the circle's centre, the second's x its radius.
        if (definition->physics_point_count < 2)
            ShowShapeError("Corrupt shape data for %s\n", definition);
        float scale = instance->image_xscale;
        // The x scale stands for both axes, so they have to agree in sign as well: -1 and -1 give
        // -1, but 1 and -1 differ by 2 and are reported.
        if (std::fabs(instance->image_xscale - instance->image_yscale) >= kCircleScaleTolerance) {
            ShowShapeError("Image scale for physics object using circle collision should not vary "
                           "across axes: %s\n",
                           definition);
            // The body is still made after the report, from the unscaled circle.
            scale = 1.0f;
        }
        const CObjectPhysicsPoint centre = ShapePoint(definition, 0);
        // The offset is scaled by the image but not by the world, unlike the radius below: a
        // centre of (8, 8) at scale 2 gives (-16, -16).
        offsetX = -centre.x * scale;
        offsetY = -centre.y * scale;
        // Mirrored on both axes a circle is the same circle: its radius takes
        // the size of the scale, not its sign.
        PhysicsFixture_SetCircleShape(fixture,
                                      ShapePoint(definition, 1).x * world->scale * std::fabs(scale));
    } else {
        // A mirrored instance takes its points in reverse, so they still go
        // round clockwise.
        const float xscale = instance->image_xscale, yscale = instance->image_yscale;
        // A flip on one axis turns the winding round, a flip on both is half a turn and keeps it:
        // -1 times 1 reverses, -1 times -1 does not.
        const bool reverse = xscale * yscale < 0.0f;
        const int32_t count = definition->physics_point_count;
        PhysicsFixture_SetPolygonShape(fixture);
        for (int32_t k = 0; k < count; ++k) {
            // With four points a reversed walk reads 3, 2, 1, 0.
            const CObjectPhysicsPoint point = ShapePoint(definition, reverse ? count - 1 - k : k);
            PhysicsFixture_AddPoint(fixture, point.x * world->scale * xscale,
                                    point.y * world->scale * yscale);
        }
    }
    fixture->linearDamping = definition->physics_linear_damping;
    fixture->angularDamping = definition->physics_angular_damping;
    fixture->definition.isSensor = definition->physics_sensor != 0;
    PhysicsFixture_SetCollisionGroup(fixture, definition->physics_group);
    fixture->definition.density = definition->physics_density;
    fixture->definition.restitution = definition->physics_restitution;
    fixture->definition.friction = definition->physics_friction;
    fixture->awake = definition->physics_awake != 0;
    fixture->kinematic = definition->physics_kinematic != 0;
    // Comes after all the settings, so that they are in place when the fixture is bound. For a
    // polygon both offsets are still 0.
    PhysicsFixture_Bind(world, fixture, instance, offsetX, offsetY);
    PhysicsFixture_Delete(fixture->id);
}

void Physics_DestroyInstanceBody(CInstance* instance)
{
    // Deleting null does nothing, so an instance without a body may come here, and clearing the
    // pointer lets a second call pass and makes GetBody answer false.
    delete instance->physics_object;
    instance->physics_object = nullptr;
}

double Physics_StepRate()
{
    if (g_NewerRuntimeModel) return FrameTimer_GetFPS(g_ProcessFrameTimer);
    return Run_Room != nullptr ? double(Room_GetSpeed(Run_Room)) : kStepRateWithoutRoom;
}

bool Physics_StepRoom(CRoom* room, int32_t fps, bool pathInstances)
{
    if (room == nullptr || room->m_pPhysicsWorld == nullptr) return false;
    PhysicsWorld_Update(room->m_pPhysicsWorld, fps, pathInstances);
    return true;
}
