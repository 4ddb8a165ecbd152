// The physics builtins of the world, the fixtures and the bodies of
// instances. They act on the running room's world, take room pixels and
// degrees and hand the library metres and radians; a missing world, fixture
// or body is a runtime error the game goes on from.

#include <algorithm>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "physics/PhysicsDebugRender.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"
#include "physics/Physics_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

const char* const kNoRoom = "No room is available to create a physics world for";
const char* const kNoWorld = "The current room does not have a physics world representation";
const char* const kNoFixture = "The physics fixture does not exist";
const char* const kNoBody = "The instance does not have an associated physics representation";
const char* const kNoWorldToBind =
    "Cannot bind a fixture if no physics world exists for the current room";
const char* const kRefusedPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
const char* const kNoWorldToPause =
    "physics_pause_enable() The current room does not have a physics world representation";

void Report(const char* text)
{
    Error_ReportRuntime(text, false);
}

// The running room's world; null, with the report, when there is none.
CPhysicsWorld* WorldOrReport(const char* message)
{
    CPhysicsWorld* world = PhysicsWorld_Current();
    if (world == nullptr) Report(message);
    return world;
}

// The same, telling a missing room apart from a room without a world.
CPhysicsWorld* RoomWorldOrReport()
{
    if (Run_Room == nullptr) {
        Report(kNoRoom);
        return nullptr;
    }
    return WorldOrReport(kNoWorld);
}

CPhysicsFixture* FixtureOrReport(const BuiltinArgs& args)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(VVGetInt32(args, 0));
    if (fixture == nullptr) Report(kNoFixture);
    return fixture;
}

CPhysicsObject* BodyOrReport(CInstance* self)
{
    CPhysicsObject* object = self != nullptr ? self->physics_object : nullptr;
    if (object == nullptr) Report(kNoBody);
    return object;
}

// Self's physics object in a room with a world, each missing one reported.
CPhysicsObject* BodyInWorld(CInstance* self, CPhysicsWorld*& world)
{
    CPhysicsObject* object = BodyOrReport(self);
    if (object == nullptr) return nullptr;
    world = WorldOrReport(kNoWorld);
    return world != nullptr ? object : nullptr;
}

// Calls fn(instance) for each instance of the target that is neither
// destroyed nor deactivated.
template <typename Fn>
void ForEachLiveInstance(int32_t target, CInstance* self, CInstance* other, Fn&& fn)
{
    InstanceIterator it;
    for (InstanceIterator_Init(it, target, self, other, false);
         InstanceIterator_Next(it) != nullptr; InstanceIterator_Step(it)) {
        CInstance* instance = InstanceIterator_Next(it);
        if (Instance_IsLive(instance)) fn(instance);
    }
}

// ---- World ----------------------------------------------------------------

// physics_world_create(scale): a room that has a world keeps its bodies, now
// measured with the new scale.
void F_PhysicsWorldCreate(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (Run_Room == nullptr) {
        Report(kNoRoom);
        return;
    }
    const float scale = VVGetFloat(args, 0);
    if (const char* reason = PhysicsCheck_Scale(scale)) {
        Physics_ReportRefusal("physics_world_create", reason);
        return;
    }
    // The game's rate may be set past the whole range.
    const int32_t updateSpeed = int32_t(std::min(Physics_StepRate(), double(INT32_MAX)));
    if (CPhysicsWorld* world = Run_Room->m_pPhysicsWorld) {
        world->scale = scale;
        world->updateSpeed = updateSpeed;
        return;
    }
    // Made as a room's own world is made, through the world's seam; the
    // room's physics settings then tell of it.
    IWorldPhysics* physics = World_GetPhysics();
    if (physics == nullptr) return;
    Run_Room->m_pPhysicsWorld = physics->CreateWorld(scale, updateSpeed);
    Run_Room->m_PhysicsWorld = Run_Room->m_pPhysicsWorld != nullptr;
    if (Run_Room->m_PhysicsWorld) Run_Room->m_PhysicsPixToMeters = scale;
}

// physics_world_gravity(x, y), metres per second squared.
void F_PhysicsWorldGravity(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsWorld* world = RoomWorldOrReport())
        PhysicsWorld_SetGravity(world, VVGetFloat(args, 0), VVGetFloat(args, 1));
}

// physics_world_update_speed(steps per second)
void F_PhysicsWorldUpdateSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsWorld* world = RoomWorldOrReport()) world->updateSpeed = VVGetInt32(args, 0);
}

// physics_world_update_iterations(iterations)
void F_PhysicsWorldUpdateIterations(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsWorld* world = RoomWorldOrReport()) world->iterations = VVGetInt32(args, 0);
}

// physics_pause_enable(paused)
void F_PhysicsPauseEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsWorld* world = WorldOrReport(kNoWorldToPause)) world->paused = VVGetBool(args, 0);
}

// physics_world_draw_debug(flags): the whole world, at once.
void F_PhysicsWorldDrawDebug(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsWorld* world = WorldOrReport(kNoWorld))
        PhysicsWorld_DrawDebug(world, int32_t(VVGetUint32(args, 0)));
}

// physics_draw_debug(): self's body, nothing when self has none.
void F_PhysicsDrawDebug(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    const CPhysicsWorld* world = WorldOrReport(kNoWorld);
    if (world != nullptr && self != nullptr && self->physics_object != nullptr)
        CPhysicsObject_DrawDebug(self->physics_object, 1.0f / world->scale);
}

// ---- Fixtures -------------------------------------------------------------

// physics_fixture_create(): the new fixture's id.
void F_PhysicsFixtureCreate(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, PhysicsFixture_Create()->id);
}

// physics_fixture_set_kinematic(fixture): there is no way back.
void F_PhysicsFixtureSetKinematic(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsFixture* fixture = FixtureOrReport(args)) fixture->kinematic = true;
}

// The setters of one property: physics_fixture_set_<property>(fixture, value).
template <void (*Set)(CPhysicsFixture*, const BuiltinArgs&)>
void F_PhysicsFixtureSetProperty(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsFixture* fixture = FixtureOrReport(args)) Set(fixture, args);
}

void SetAwake(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->awake = VVGetBool(args, 1);
}
void SetDensity(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->definition.density = VVGetFloat(args, 1);
}
void SetRestitution(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->definition.restitution = VVGetFloat(args, 1);
}
void SetFriction(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->definition.friction = VVGetFloat(args, 1);
}
void SetGroup(CPhysicsFixture* f, const BuiltinArgs& args)
{
    PhysicsFixture_SetCollisionGroup(f, VVGetInt32(args, 1));
}
void SetSensor(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->definition.isSensor = VVGetBool(args, 1);
}
void SetLinearDamping(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->linearDamping = VVGetFloat(args, 1);
}
void SetAngularDamping(CPhysicsFixture* f, const BuiltinArgs& args)
{
    f->angularDamping = VVGetFloat(args, 1);
}
void SetPolygon(CPhysicsFixture* f, const BuiltinArgs&)
{
    PhysicsFixture_SetPolygonShape(f);
}
void SetChain(CPhysicsFixture* f, const BuiltinArgs& args)
{
    PhysicsFixture_SetChainShape(f, VVGetBool(args, 1));
}

// The fixture, and the world whose scale turns its pixels into metres.
CPhysicsFixture* FixtureInWorld(const BuiltinArgs& args, float& scale)
{
    CPhysicsFixture* fixture = FixtureOrReport(args);
    if (fixture == nullptr) return nullptr;
    const CPhysicsWorld* world = WorldOrReport(kNoWorld);
    if (world == nullptr) return nullptr;
    scale = world->scale;
    return fixture;
}

// physics_fixture_set_circle_shape(fixture, radius)
void F_PhysicsFixtureSetCircleShape(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float scale = 0.0f;
    if (CPhysicsFixture* fixture = FixtureInWorld(args, scale))
        PhysicsFixture_SetCircleShape(fixture, VVGetFloat(args, 1) * scale);
}

// physics_fixture_set_box_shape(fixture, half width, half height)
void F_PhysicsFixtureSetBoxShape(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float scale = 0.0f;
    if (CPhysicsFixture* fixture = FixtureInWorld(args, scale))
        PhysicsFixture_SetBoxShape(fixture, VVGetFloat(args, 1) * scale,
                                   VVGetFloat(args, 2) * scale);
}

// physics_fixture_set_edge_shape(fixture, x1, y1, x2, y2)
void F_PhysicsFixtureSetEdgeShape(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float scale = 0.0f;
    if (CPhysicsFixture* fixture = FixtureInWorld(args, scale))
        PhysicsFixture_SetEdgeShape(fixture, VVGetFloat(args, 1) * scale,
                                    VVGetFloat(args, 2) * scale, VVGetFloat(args, 3) * scale,
                                    VVGetFloat(args, 4) * scale);
}

// physics_fixture_add_point(fixture, x, y)
void F_PhysicsFixtureAddPoint(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float scale = 0.0f;
    CPhysicsFixture* fixture = FixtureInWorld(args, scale);
    if (fixture != nullptr &&
        !PhysicsFixture_AddPoint(fixture, VVGetFloat(args, 1) * scale, VVGetFloat(args, 2) * scale))
        Report(kRefusedPoint);
}

// Binds the fixture to every live instance of the target; the last binding
// id, -1 when none was made.
void BindToTarget(RValue& result, CInstance* self, CInstance* other, const BuiltinArgs& args,
                  float offsetX, float offsetY)
{
    RValue_SetReal(&result, -1);
    CPhysicsFixture* fixture = FixtureOrReport(args);
    if (fixture == nullptr) return;
    CPhysicsWorld* world = WorldOrReport(kNoWorldToBind);
    if (world == nullptr) return;
    int32_t binding = -1;
    ForEachLiveInstance(VVGetInt32(args, 1), self, other, [&](CInstance* instance) {
        binding = PhysicsFixture_Bind(world, fixture, instance, offsetX, offsetY);
    });
    RValue_SetReal(&result, binding);
}

// physics_fixture_bind(fixture, target)
void F_PhysicsFixtureBind(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    BindToTarget(result, self, other, BuiltinArgs(argc, argv), 0.0f, 0.0f);
}

// physics_fixture_bind_ext(fixture, target, offset x, offset y)
void F_PhysicsFixtureBindExt(RValue& result, CInstance* self, CInstance* other, int argc,
                             RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    BindToTarget(result, self, other, args, VVGetFloat(args, 2), VVGetFloat(args, 3));
}

// physics_fixture_delete(fixture): an unknown id is no error.
void F_PhysicsFixtureDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    PhysicsFixture_Delete(VVGetInt32(args, 0));
}

// ---- Bodies of instances --------------------------------------------------

// A point in pixels and a vector passed on as it is:
// physics_apply_force(x, y, force x, force y) and its kin.
template <void (*Apply)(CPhysicsObject*, float, float, float, float)>
void F_PhysicsApplyAtPoint(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPhysicsWorld* world = nullptr;
    if (CPhysicsObject* object = BodyInWorld(self, world))
        Apply(object, VVGetFloat(args, 0) * world->scale, VVGetFloat(args, 1) * world->scale,
              VVGetFloat(args, 2), VVGetFloat(args, 3));
}

// physics_apply_angular_impulse(impulse)
void F_PhysicsApplyAngularImpulse(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPhysicsWorld* world = nullptr;
    if (CPhysicsObject* object = BodyInWorld(self, world))
        CPhysicsObject_ApplyAngularImpulse(object, VVGetFloat(args, 0));
}

// physics_apply_torque(torque): needs a body only.
void F_PhysicsApplyTorque(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsObject* object = BodyOrReport(self))
        CPhysicsObject_ApplyTorque(object, VVGetFloat(args, 0));
}

// physics_mass_properties(mass, centre x, centre y, inertia)
void F_PhysicsMassProperties(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPhysicsWorld* world = nullptr;
    if (CPhysicsObject* object = BodyInWorld(self, world))
        CPhysicsObject_SetMassProperties(object, VVGetFloat(args, 0),
                                         VVGetFloat(args, 1) * world->scale,
                                         VVGetFloat(args, 2) * world->scale, VVGetFloat(args, 3));
}

// Whether one of self's fixtures, placed at the transform, overlaps one of the
// other body's fixtures where they are; the first child of a chain stands
// for the chain.
bool FixturesOverlap(b2Body* own, const b2Transform& placed, b2Body* other)
{
    for (b2Fixture* a = own->GetFixtureList(); a != nullptr; a = a->GetNext())
        for (b2Fixture* b = other->GetFixtureList(); b != nullptr; b = b->GetNext())
            if (b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, placed, other->GetTransform()))
                return true;
    return false;
}

// physics_test_overlap(x, y, angle, target): whether self's body, placed
// there (the angle not negated), would overlap a body of the target; a target
// of -1 is self.
void F_PhysicsTestOverlap(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, 0);
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* object = BodyInWorld(self, world);
    if (object == nullptr) return;
    const b2Transform placed(
        b2Vec2(VVGetFloat(args, 0) * world->scale, VVGetFloat(args, 1) * world->scale),
        b2Rot(VVGetFloat(args, 2) * kPhysicsPi / 180.0f));
    bool overlap = false;
    ForEachLiveInstance(VVGetInt32(args, 3), self, other, [&](CInstance* instance) {
        if (!overlap && instance->physics_object != nullptr)
            overlap = FixturesOverlap(object->body, placed, instance->physics_object->body);
    });
    RValue_SetReal(&result, overlap ? 1 : 0);
}

// physics_remove_fixture(target, binding): 1 or 0 from the last instance
// with a body, -1 when there was none.
void F_PhysicsRemoveFixture(RValue& result, CInstance* self, CInstance* other, int argc,
                            RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (WorldOrReport(kNoWorldToBind) == nullptr) return;
    const int32_t binding = VVGetInt32(args, 1);
    double removed = -1;
    ForEachLiveInstance(VVGetInt32(args, 0), self, other, [&](CInstance* instance) {
        if (instance->physics_object != nullptr)
            removed = CPhysicsObject_RemoveFixture(instance->physics_object, binding) ? 1 : 0;
    });
    RValue_SetReal(&result, removed);
}

// physics_get_<property>(binding) of self: -1 without a body, 0 when unbound.
template <float (*Get)(const CPhysicsObject*, int32_t)>
void F_PhysicsGetProperty(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPhysicsObject* object = BodyOrReport(self);
    RValue_SetReal(&result, object != nullptr ? Get(object, VVGetInt32(args, 0)) : -1.0);
}

// physics_set_<property>(binding, value) of self.
template <void (*Set)(CPhysicsObject*, int32_t, float)>
void F_PhysicsSetProperty(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, 0);
    if (CPhysicsObject* object = BodyOrReport(self))
        Set(object, VVGetInt32(args, 0), VVGetFloat(args, 1));
}

// object_get_physics(object): 1 when its instances get bodies, 0 otherwise
// and for an index that names no object.
void F_ObjectGetPhysics(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CObject* definition = Object_Get(VVGetInt32(args, 0));
    RValue_SetReal(&result, definition != nullptr && definition->physics_enabled ? 1 : 0);
}

} // namespace

// Binds the routines above to their names in the "Physics.." table, and the
// object query the game asks before it moves a piece by its body.
void Function_Physics_Register()
{
    Function_Bind("physics_world_create", F_PhysicsWorldCreate);
    Function_Bind("physics_world_gravity", F_PhysicsWorldGravity);
    Function_Bind("physics_world_update_speed", F_PhysicsWorldUpdateSpeed);
    Function_Bind("physics_world_update_iterations", F_PhysicsWorldUpdateIterations);
    Function_Bind("physics_world_draw_debug", F_PhysicsWorldDrawDebug);
    Function_Bind("physics_pause_enable", F_PhysicsPauseEnable);
    Function_Bind("physics_fixture_create", F_PhysicsFixtureCreate);
    Function_Bind("physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic);
    Function_Bind("physics_fixture_set_awake", F_PhysicsFixtureSetProperty<SetAwake>);
    Function_Bind("physics_fixture_set_density", F_PhysicsFixtureSetProperty<SetDensity>);
    Function_Bind("physics_fixture_set_restitution", F_PhysicsFixtureSetProperty<SetRestitution>);
    Function_Bind("physics_fixture_set_friction", F_PhysicsFixtureSetProperty<SetFriction>);
    Function_Bind("physics_fixture_set_collision_group", F_PhysicsFixtureSetProperty<SetGroup>);
    Function_Bind("physics_fixture_set_sensor", F_PhysicsFixtureSetProperty<SetSensor>);
    Function_Bind("physics_fixture_set_linear_damping",
                  F_PhysicsFixtureSetProperty<SetLinearDamping>);
    Function_Bind("physics_fixture_set_angular_damping",
                  F_PhysicsFixtureSetProperty<SetAngularDamping>);
    Function_Bind("physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape);
    Function_Bind("physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape);
    Function_Bind("physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape);
    Function_Bind("physics_fixture_set_polygon_shape", F_PhysicsFixtureSetProperty<SetPolygon>);
    Function_Bind("physics_fixture_set_chain_shape", F_PhysicsFixtureSetProperty<SetChain>);
    Function_Bind("physics_fixture_add_point", F_PhysicsFixtureAddPoint);
    Function_Bind("physics_fixture_bind", F_PhysicsFixtureBind);
    Function_Bind("physics_fixture_bind_ext", F_PhysicsFixtureBindExt);
    Function_Bind("physics_fixture_delete", F_PhysicsFixtureDelete);
    Function_Bind("physics_apply_force", F_PhysicsApplyAtPoint<CPhysicsObject_ApplyForce>);
    Function_Bind("physics_apply_impulse", F_PhysicsApplyAtPoint<CPhysicsObject_ApplyImpulse>);
    Function_Bind("physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse);
    Function_Bind("physics_apply_local_force",
                  F_PhysicsApplyAtPoint<CPhysicsObject_ApplyLocalForce>);
    Function_Bind("physics_apply_local_impulse",
                  F_PhysicsApplyAtPoint<CPhysicsObject_ApplyLocalImpulse>);
    Function_Bind("physics_apply_torque", F_PhysicsApplyTorque);
    Function_Bind("physics_mass_properties", F_PhysicsMassProperties);
    Function_Bind("physics_draw_debug", F_PhysicsDrawDebug);
    Function_Bind("physics_test_overlap", F_PhysicsTestOverlap);
    Function_Bind("physics_remove_fixture", F_PhysicsRemoveFixture);
    Function_Bind("physics_get_friction", F_PhysicsGetProperty<CPhysicsObject_GetFriction>);
    Function_Bind("physics_get_density", F_PhysicsGetProperty<CPhysicsObject_GetDensity>);
    Function_Bind("physics_get_restitution", F_PhysicsGetProperty<CPhysicsObject_GetRestitution>);
    Function_Bind("physics_set_friction", F_PhysicsSetProperty<CPhysicsObject_SetFriction>);
    Function_Bind("physics_set_density", F_PhysicsSetProperty<CPhysicsObject_SetDensity>);
    Function_Bind("physics_set_restitution", F_PhysicsSetProperty<CPhysicsObject_SetRestitution>);
    Function_Bind("object_get_physics", F_ObjectGetPhysics);
}
