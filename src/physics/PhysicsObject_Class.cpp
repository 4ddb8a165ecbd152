#include "physics/PhysicsObject_Class.h"

#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"

CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* made, int32_t slot, float dx, float dy)
    : world(owner), body(made), offsetX(dx), offsetY(dy), previousX(made->GetPosition().x),
      previousY(made->GetPosition().y), categorySlot(slot)
{
}

CPhysicsObject::~CPhysicsObject()
{
    if (body != nullptr) {
        // A record of this frame may still name the body's fixtures (the
        // body going from inside a collision event): it must not read them.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
             fixture = fixture->GetNext())
            PhysicsWorld_ForgetFixture(world, fixture);
        // Its own world, whichever room is current.
        body->GetWorld()->DestroyBody(body);
        body = nullptr;
    }
    bindings.Clear(kDisposeKeep);
}

void CPhysicsObject_ReleaseBody(CPhysicsObject* object)
{
    object->body = nullptr;
}

int32_t CPhysicsObject_AddFixture(CPhysicsObject* object, b2Fixture* fixture)
{
    const int32_t id = object->nextBindingId++;
    if (fixture != nullptr) object->bindings.Insert(id, fixture);
    return id;
}

b2Fixture* CPhysicsObject_GetFixture(const CPhysicsObject* object, int32_t bindingId)
{
    return object->bindings.Find(bindingId);
}

void CPhysicsObject_SetPosition(CPhysicsObject* object, float x, float y)
{
    object->body->SetTransform(b2Vec2(x, y), object->body->GetAngle());
    object->body->SetAwake(true);
}

void CPhysicsObject_SetRotation(CPhysicsObject* object, float degrees)
{
    object->body->SetTransform(object->body->GetPosition(), degrees * kPhysicsPi / 180.0f);
    object->body->SetAwake(true);
}

void CPhysicsObject_SetLinearVelocity(CPhysicsObject* object, float vx, float vy)
{
    b2Body* body = object->body;
    const b2Vec2 velocity(vx, vy);
    // A body that is told to move cannot stay static.
    if (b2Dot(velocity, velocity) > 0.0f && body->GetType() == b2_staticBody)
        body->SetType(b2_kinematicBody);
    body->SetLinearVelocity(velocity);
    body->SetAwake(true);
}

void CPhysicsObject_SetAngularVelocity(CPhysicsObject* object, float degreesPerSecond)
{
    object->body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
    object->body->SetAwake(true);
}

void CPhysicsObject_ApplyForce(CPhysicsObject* object, float x, float y, float fx, float fy)
{
    object->body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject_ApplyImpulse(CPhysicsObject* object, float x, float y, float ix, float iy)
{
    object->body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject_ApplyLocalForce(CPhysicsObject* object, float x, float y, float fx, float fy)
{
    const b2Body* body = object->body;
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
    object->body->ApplyTorque(torque, true);
}

void CPhysicsObject_ApplyAngularImpulse(CPhysicsObject* object, float impulse)
{
    object->body->ApplyAngularImpulse(impulse, true);
}

bool CPhysicsObject_SetMassProperties(CPhysicsObject* object, float mass, float centreX,
                                      float centreY, float inertia)
{
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    if (const char* reason = PhysicsCheck_MassData(object->body, data)) {
        Physics_ReportRefusal("physics_mass_properties", reason);
        return false;
    }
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
    if (b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId))
        fixture->SetFriction(value);
}

void CPhysicsObject_SetRestitution(CPhysicsObject* object, int32_t bindingId, float value)
{
    if (b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId))
        fixture->SetRestitution(value);
}

void CPhysicsObject_SetDensity(CPhysicsObject* object, int32_t bindingId, float value)
{
    b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    if (fixture == nullptr) return;
    if (const char* reason = PhysicsCheck_Density(value)) {
        Physics_ReportRefusal("physics_set_density", reason);
        return;
    }
    fixture->SetDensity(value);
    object->body->ResetMassData();
}

bool CPhysicsObject_RemoveFixture(CPhysicsObject* object, int32_t bindingId)
{
    b2Fixture* fixture = CPhysicsObject_GetFixture(object, bindingId);
    if (fixture == nullptr) return false;
    PhysicsWorld_ForgetFixture(object->world, fixture);
    object->body->DestroyFixture(fixture);
    object->bindings.Remove(bindingId);
    return true;
}
