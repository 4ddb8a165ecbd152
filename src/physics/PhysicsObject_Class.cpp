/*
 * Ties an instance to its Box2D body: it moves, pushes and weighs the body and keeps tables of the
 * fixtures bound to it. Fixture calls go through a binding id, which CPhysicsObject_AddFixture
 * hands out and which may stand for two library fixtures, the front and the back of a chain. The
 * object must go while its world still lives, or have its body released first, because the
 * destructor works through both.
 */
#include "physics/PhysicsObject_Class.h"

#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"
#include "world/Instance_Class.h"

// The previous position starts at the body's present one, so a new body shows no movement before
// its first step.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* made, int32_t slot, float dx, float dy)
    : world(owner), body(made), offsetX(dx), offsetY(dy), previousX(made->GetPosition().x),
      previousY(made->GetPosition().y), categorySlot(slot)
{
}

CPhysicsObject::~CPhysicsObject()
{
    // Null after CPhysicsObject_ReleaseBody, when the library world frees the body itself;
    // destroying it here too would free it twice.
    if (body != nullptr) {
        // A record of this frame may still name the body's fixtures (the
        // body going from inside a collision event): it must not read them.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
             fixture = fixture->GetNext())
            PhysicsWorld_ForgetFixture(world, fixture);
        // Its joints first, so that none is left to the library's own
        // clean-up with a handle of ours still naming it.
        PhysicsBody_DeleteJoints(body);
        // Its own world, whichever room is current.
        body->GetWorld()->DestroyBody(body);
        body = nullptr;
    }
    // The tables hold plain pointers to fixtures that the library owns and frees, so no fixture
    // may be deleted here.
    bindings.Clear(kDisposeKeep);
    backs.Clear(kDisposeKeep);
}

void CPhysicsObject_ReleaseBody(CPhysicsObject* object)
{
    // The destructor now skips joints, fixtures and body. Other calls use the body unchecked, so
    // the object should be deleted straight after, as PhysicsWorld_Destroy does.
    object->body = nullptr;
}

int32_t CPhysicsObject_AddFixture(CPhysicsObject* object, b2Fixture* fixture, b2Fixture* back)
{
    // The counter moves on whatever is entered: after 0 and 1 the next id is 2, even when 1 has
    // been removed.
    const int32_t id = object->nextBindingId++;
    if (fixture != nullptr) object->bindings.Insert(id, fixture);
    if (back != nullptr) object->backs.Insert(id, back);
    return id;
}

namespace {

// The binding's library fixtures: its own and the back of a chain.
template <typename Fn>
void ForBoundFixtures(CPhysicsObject* object, int32_t bindingId, Fn&& fn)
{
    // Both pointers are looked up before the first call, so fn may destroy the fixture it is
    // given, as CPhysicsObject_RemoveFixture does.
    for (b2Fixture* fixture : {object->bindings.Find(bindingId), object->backs.Find(bindingId)})
        if (fixture != nullptr) fn(fixture);
}

} // namespace

b2Fixture* CPhysicsObject_GetFixture(const CPhysicsObject* object, int32_t bindingId)
{
    return object->bindings.Find(bindingId);
}

bool PhysicsFixture_IsBackOfChain(const b2Fixture* fixture)
{
    if (fixture->GetType() != b2Shape::e_chain) return false;
    const CInstance* instance = PhysicsBody_Instance(const_cast<b2Fixture*>(fixture)->GetBody());
    const CPhysicsObject* object = instance != nullptr ? instance->physics_object : nullptr;
    if (object == nullptr) return false;
    HashIterator<b2Fixture> it;
    for (const b2Fixture* back = HashIterator_Begin(it, &object->backs); back != nullptr;
         back = HashIterator_Next(it))
        if (back == fixture) return true;
    return false;
}

void CPhysicsObject_SetPosition(CPhysicsObject* object, float x, float y)
{
    if (!Physics_CheckFinite("Cannot set the position of a physics body", {x, y})) return;
    // SetTransform does not wake the body, hence the separate call after it.
    object->body->SetTransform(b2Vec2(x, y), object->body->GetAngle());
    object->body->SetAwake(true);
}

void CPhysicsObject_SetRotation(CPhysicsObject* object, float degrees)
{
    if (!Physics_CheckFinite("Cannot set the rotation of a physics body", {degrees})) return;
    object->body->SetTransform(object->body->GetPosition(), degrees * kPhysicsPi / 180.0f);
    object->body->SetAwake(true);
}

void CPhysicsObject_SetLinearVelocity(CPhysicsObject* object, float vx, float vy)
{
    if (!Physics_CheckFinite("Cannot set the velocity of a physics body", {vx, vy})) return;
    b2Body* body = object->body;
    // Box2D ignores a velocity set on a static body, so the type must change before
    // SetLinearVelocity; a velocity of (0, 0) leaves the body static.
    const b2Vec2 velocity(vx, vy);
    // A body that is told to move cannot stay static.
    if (b2Dot(velocity, velocity) > 0.0f && body->GetType() == b2_staticBody)
        body->SetType(b2_kinematicBody);
    body->SetLinearVelocity(velocity);
    body->SetAwake(true);
}

void CPhysicsObject_SetAngularVelocity(CPhysicsObject* object, float degreesPerSecond)
{
    if (!Physics_CheckFinite("Cannot set the angular velocity of a physics body", {degreesPerSecond}))
        return;
    object->body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
    object->body->SetAwake(true);
}

void CPhysicsObject_ApplyForce(CPhysicsObject* object, float x, float y, float fx, float fy)
{
    if (!Physics_CheckFinite("Cannot apply a force to a physics body", {x, y, fx, fy})) return;
    // The point is in world metres; a force that passes beside the centre of mass also turns the
    // body.
    object->body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject_ApplyImpulse(CPhysicsObject* object, float x, float y, float ix, float iy)
{
    if (!Physics_CheckFinite("Cannot apply an impulse to a physics body", {x, y, ix, iy})) return;
    object->body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject_ApplyLocalForce(CPhysicsObject* object, float x, float y, float fx, float fy)
{
    const b2Body* body = object->body;
    // The point is turned and shifted, the vector only turned: with the body at (2, 3) and turned
    // by 90 degrees, point (1, 0) becomes (2, 4) and force (1, 0) becomes (0, 1). Values that are
    // not finite stay so and are caught in CPhysicsObject_ApplyForce.
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(x, y));
    const b2Vec2 force = body->GetWorldVector(b2Vec2(fx, fy));
    CPhysicsObject_ApplyForce(object, point.x, point.y, force.x, force.y);
}

void CPhysicsObject_ApplyLocalImpulse(CPhysicsObject* object, float x, float y, float ix, float iy)
{
    const b2Body* body = object->body;
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(x, y));
    const b2Vec2 impulse = body->GetWorldVector(b2Vec2(ix, iy));
    CPhysicsObject_ApplyImpulse(object, point.x, point.y, impulse.x, impulse.y);
}

void CPhysicsObject_ApplyTorque(CPhysicsObject* object, float torque)
{
    if (!Physics_CheckFinite("Cannot apply a torque to a physics body", {torque})) return;
    object->body->ApplyTorque(torque, true);
}

void CPhysicsObject_ApplyAngularImpulse(CPhysicsObject* object, float impulse)
{
    if (!Physics_CheckFinite("Cannot apply an impulse to a physics body", {impulse})) return;
    object->body->ApplyAngularImpulse(impulse, true);
}

bool CPhysicsObject_SetMassProperties(CPhysicsObject* object, float mass, float centreX,
                                      float centreY, float inertia)
{
    if (!Physics_CheckFinite("physics_mass_properties", {mass, centreX, centreY, inertia}))
        return false;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    if (const char* reason = PhysicsCheck_MassData(object->body, data)) {
        Physics_ReportRefusal("physics_mass_properties", reason);
        return false;
    }
    // These values last until the library next works out the mass from the fixtures, as
    // CPhysicsObject_SetDensity and CPhysicsObject_RemoveFixture make it do.
    object->body->SetMassData(&data);
    return true;
}

float CPhysicsObject_GetFriction(const CPhysicsObject* object, int32_t bindingId)
{
    const b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    return fixture != nullptr ? fixture->GetFriction() : 0.0f;
}

float CPhysicsObject_GetDensity(const CPhysicsObject* object, int32_t bindingId)
{
    const b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    return fixture != nullptr ? fixture->GetDensity() : 0.0f;
}

float CPhysicsObject_GetRestitution(const CPhysicsObject* object, int32_t bindingId)
{
    const b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    return fixture != nullptr ? fixture->GetRestitution() : 0.0f;
}

void CPhysicsObject_SetFriction(CPhysicsObject* object, int32_t bindingId, float value)
{
    // Contacts that already exist keep the friction they were made with; the new value counts for
    // later ones.
    ForBoundFixtures(object, bindingId, [value](b2Fixture* fixture) { fixture->SetFriction(value); });
}

void CPhysicsObject_SetRestitution(CPhysicsObject* object, int32_t bindingId, float value)
{
    ForBoundFixtures(object, bindingId,
                     [value](b2Fixture* fixture) { fixture->SetRestitution(value); });
}

void CPhysicsObject_SetDensity(CPhysicsObject* object, int32_t bindingId, float value)
{
    b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    if (fixture == nullptr) return;
    // Checked before either fixture changes, so a refused density leaves both as they were.
    if (const char* reason = PhysicsCheck_Density(value)) {
        Physics_ReportRefusal("physics_set_density", reason);
        return;
    }
    ForBoundFixtures(object, bindingId, [value](b2Fixture* bound) { bound->SetDensity(value); });
    // SetDensity on a fixture only stores the number; the body's mass, centre and inertia follow
    // here, once for both fixtures.
    object->body->ResetMassData();
}

bool CPhysicsObject_RemoveFixture(CPhysicsObject* object, int32_t bindingId)
{
    if (CPhysicsObject_GetFixture(object, bindingId) == nullptr) return false;
    ForBoundFixtures(object, bindingId, [object](b2Fixture* fixture) {
        // The pending contact records must drop the pointer while it is still good, since
        // DestroyFixture frees the fixture.
        PhysicsWorld_ForgetFixture(object->world, fixture);
        object->body->DestroyFixture(fixture);
    });
    // The entries go last, because the loop above finds the fixtures through them.
    object->bindings.Remove(bindingId);
    object->backs.Remove(bindingId);
    return true;
}
