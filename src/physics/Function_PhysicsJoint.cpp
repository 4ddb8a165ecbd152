// The joint builtins: they find the two instances, take room pixels and
// degrees, and hand the running room's world metres and radians. Every
// creator answers the new joint's id, or -1 with the reason reported.

#include <cstdio>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

namespace {

const char* const kNoWorld = "The current room does not have a physics world representation";
const char* const kNoJoint = "A joint does not exist";

void Report(const char* text)
{
    Error_ReportRuntime(text, false);
}

// -1 self, -2 other, an object index the first instance of the object, an id
// that instance.
CInstance* FindInstance(int32_t which, CInstance* self, CInstance* other)
{
    InstanceIterator it;
    InstanceIterator_Init(it, which, self, other, false);
    return InstanceIterator_Next(it);
}

// The two bodies and the world of a joint creator, each missing one reported
// as the creator reports it; false when one is missing.
struct JointBodies {
    CPhysicsWorld* world;
    b2Body* a;
    b2Body* b;
};

bool FindBodies(const char* builtin, CInstance* self, CInstance* other, const BuiltinArgs& args,
                JointBodies& found)
{
    CInstance* instances[2];
    for (int i = 0; i < 2; ++i) {
        instances[i] = FindInstance(VVGetInt32(args, i), self, other);
        if (instances[i] == nullptr) {
            char text[256];
            std::snprintf(text, sizeof(text), "Unable to find instance: %d", VVGetInt32(args, i));
            Report(text);
            return false;
        }
    }
    found.world = PhysicsWorld_Current();
    const CPhysicsObject* a = instances[0]->physics_object;
    const CPhysicsObject* b = instances[1]->physics_object;
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr) {
        if (found.world == nullptr) {
            Report(kNoWorld);
            return false;
        }
        char text[256];
        std::snprintf(text, sizeof(text),
                      "%s: An instance does not have an associated physics representation",
                      builtin);
        Report(text);
        return false;
    }
    if (found.world == nullptr) {
        Report(kNoWorld);
        return false;
    }
    found.a = a->body;
    found.b = b->body;
    return true;
}

// Arguments from the first index on as a point in metres.
b2Vec2 Point(const BuiltinArgs& args, int index, float scale)
{
    return b2Vec2(VVGetFloat(args, index) * scale, VVGetFloat(args, index + 1) * scale);
}

b2Vec2 Direction(const BuiltinArgs& args, int index)
{
    return b2Vec2(VVGetFloat(args, index), VVGetFloat(args, index + 1));
}

float Radians(const BuiltinArgs& args, int index)
{
    return VVGetFloat(args, index) * kPhysicsPi / 180.0f;
}

// physics_joint_distance_create(inst1, inst2, x1, y1, x2, y2, collide)
void F_JointDistance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_distance_create", self, other, args, j)) return;
    const float s = j.world->scale;
    RValue_SetReal(&result, PhysicsWorld_CreateDistanceJoint(j.world, j.a, j.b, Point(args, 2, s),
                                                             Point(args, 4, s),
                                                             VVGetBool(args, 6)));
}

// physics_joint_rope_create(inst1, inst2, x1, y1, x2, y2, max length, collide)
void F_JointRope(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    // The report names the rope creator by an older name the game knows.
    if (!FindBodies("physics_rope_distance_create", self, other, args, j)) return;
    const float s = j.world->scale;
    RValue_SetReal(&result, PhysicsWorld_CreateRopeJoint(j.world, j.a, j.b, Point(args, 2, s),
                                                         Point(args, 4, s), VVGetFloat(args, 6) * s,
                                                         VVGetBool(args, 7)));
}

// physics_joint_revolute_create(inst1, inst2, x, y, lower, upper, limit,
// max torque, speed, motor, collide)
void F_JointRevolute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_revolute_create", self, other, args, j)) return;
    RValue_SetReal(&result,
                   PhysicsWorld_CreateRevoluteJoint(
                       j.world, j.a, j.b, Point(args, 2, j.world->scale), Radians(args, 4),
                       Radians(args, 5), VVGetBool(args, 6), VVGetFloat(args, 7),
                       VVGetFloat(args, 8), VVGetBool(args, 9), VVGetBool(args, 10)));
}

// physics_joint_prismatic_create(inst1, inst2, x, y, axis x, axis y, lower,
// upper, limit, max force, speed, motor, collide)
void F_JointPrismatic(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_prismatic_create", self, other, args, j)) return;
    const float s = j.world->scale;
    RValue_SetReal(&result, PhysicsWorld_CreatePrismaticJoint(
                                j.world, j.a, j.b, Point(args, 2, s), Direction(args, 4),
                                VVGetFloat(args, 6) * s, VVGetFloat(args, 7) * s,
                                VVGetBool(args, 8), VVGetFloat(args, 9), VVGetFloat(args, 10),
                                VVGetBool(args, 11), VVGetBool(args, 12)));
}

// physics_joint_pulley_create(inst1, inst2, ground x1, y1, ground x2, y2,
// local x1, y1, local x2, y2, ratio, collide): the local anchors in metres.
void F_JointPulley(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_pulley_create", self, other, args, j)) return;
    const float s = j.world->scale;
    RValue_SetReal(&result, PhysicsWorld_CreatePulleyJoint(
                                j.world, j.a, j.b, Point(args, 2, s), Point(args, 4, s),
                                Direction(args, 6), Direction(args, 8), VVGetFloat(args, 10),
                                VVGetBool(args, 11)));
}

// physics_joint_wheel_create(inst1, inst2, x, y, axis x, axis y, motor,
// max torque, speed, frequency, damping ratio, collide)
void F_JointWheel(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_wheel_create", self, other, args, j)) return;
    RValue_SetReal(&result, PhysicsWorld_CreateWheelJoint(
                                j.world, j.a, j.b, Point(args, 2, j.world->scale),
                                Direction(args, 4), VVGetBool(args, 6), VVGetFloat(args, 7),
                                VVGetFloat(args, 8), VVGetFloat(args, 9), VVGetFloat(args, 10),
                                VVGetBool(args, 11)));
}

// physics_joint_gear_create(inst1, inst2, joint1, joint2, ratio)
void F_JointGear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_gear_create", self, other, args, j)) return;
    CPhysicsJoint* joint1 = PhysicsJoint_Find(VVGetInt32(args, 2));
    CPhysicsJoint* joint2 = PhysicsJoint_Find(VVGetInt32(args, 3));
    if (joint1 == nullptr || joint2 == nullptr) {
        Report(kNoJoint);
        return;
    }
    RValue_SetReal(&result, PhysicsWorld_CreateGearJoint(j.world, j.a, j.b, joint1, joint2,
                                                         VVGetFloat(args, 4)));
}

// physics_joint_weld_create(inst1, inst2, x, y, reference angle, frequency,
// damping ratio, collide): the reference angle turns the other way round.
void F_JointWeld(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_weld_create", self, other, args, j)) return;
    RValue_SetReal(&result, PhysicsWorld_CreateWeldJoint(
                                j.world, j.a, j.b, Point(args, 2, j.world->scale),
                                -Radians(args, 4), VVGetFloat(args, 5), VVGetFloat(args, 6),
                                VVGetBool(args, 7)));
}

// physics_joint_friction_create(inst1, inst2, x, y, max force, max torque, collide)
void F_JointFriction(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1);
    JointBodies j;
    if (!FindBodies("physics_joint_friction_create", self, other, args, j)) return;
    RValue_SetReal(&result, PhysicsWorld_CreateFrictionJoint(
                                j.world, j.a, j.b, Point(args, 2, j.world->scale),
                                VVGetFloat(args, 4), VVGetFloat(args, 5), VVGetBool(args, 6)));
}

CPhysicsJoint* JointOrReport(const BuiltinArgs& args)
{
    CPhysicsJoint* joint = PhysicsJoint_Find(VVGetInt32(args, 0));
    if (joint == nullptr) Report(kNoJoint);
    return joint;
}

// physics_joint_enable_motor(joint, on)
void F_JointEnableMotor(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsJoint* joint = JointOrReport(args)) PhysicsJoint_EnableMotor(joint, VVGetBool(args, 1));
}

// physics_joint_get_value(joint, code): forces and torques over one step of
// the running room's world.
void F_JointGetValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CPhysicsJoint* joint = JointOrReport(args);
    if (joint == nullptr) return;
    const CPhysicsWorld* current = PhysicsWorld_Current();
    const float inverseStep = float(current != nullptr ? current->updateSpeed : 0);
    RValue_SetReal(&result, PhysicsJoint_GetValue(joint, VVGetInt32(args, 1), inverseStep));
}

// physics_joint_set_value(joint, code, value)
void F_JointSetValue(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CPhysicsJoint* joint = JointOrReport(args))
        PhysicsJoint_SetValue(joint, VVGetInt32(args, 1), VVGetFloat(args, 2));
}

// physics_joint_delete(joint): an unknown id is no error.
void F_JointDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CPhysicsWorld* world = PhysicsWorld_Current();
    if (world == nullptr) {
        Report(kNoWorld);
        return;
    }
    PhysicsWorld_DeleteJoint(world, VVGetInt32(args, 0));
}

} // namespace

void Function_PhysicsJoint_Register()
{
    Function_Bind("physics_joint_distance_create", F_JointDistance);
    Function_Bind("physics_joint_rope_create", F_JointRope);
    Function_Bind("physics_joint_revolute_create", F_JointRevolute);
    Function_Bind("physics_joint_prismatic_create", F_JointPrismatic);
    Function_Bind("physics_joint_pulley_create", F_JointPulley);
    Function_Bind("physics_joint_wheel_create", F_JointWheel);
    Function_Bind("physics_joint_gear_create", F_JointGear);
    Function_Bind("physics_joint_weld_create", F_JointWeld);
    Function_Bind("physics_joint_friction_create", F_JointFriction);
    Function_Bind("physics_joint_enable_motor", F_JointEnableMotor);
    Function_Bind("physics_joint_get_value", F_JointGetValue);
    Function_Bind("physics_joint_set_value", F_JointSetValue);
    Function_Bind("physics_joint_delete", F_JointDelete);
}
