// Joints: each kind holds its bodies under gravity as the game expects, the
// values the game reads and writes by code, ids, the joints going with their
// bodies and worlds, and what is refused before the library sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsBuiltinCall.h"
#include "support/BuiltinRegistry.h"

namespace {

// Builds a static ground box and a dynamic crate 50 pixels to its right, joins them, steps some
// frames and compares Box2D's state with the expected place, angle or value. Creating a joint
// gives an id, or -1 when it is refused, and PhysicsJoint_Find turns the id into the joint that
// the numbered get and set calls work on. World functions take metres, so pixel positions pass
// through Metres first. Y grows downward: a fall raises y, and a crate to the right of its pivot
// swings to a positive angle. The last test calls the builtins by name, with pixels and degrees.
constexpr int32_t kGround = 0, kCrate = 1;
constexpr float kScale = 0.1f; // metres per pixel
constexpr float kPi = 3.14159265f;

// Holds the instances and looks their bodies up at every G() and C() call, so a test that destroys
// a body must not use its accessor for a live body afterwards.
class PhysicsJoints : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        // The order of this list gives the object indices that Add takes: kGround is 0 and kCrate
        // is 1.
        Build({{"obj_ground", -100}, {"obj_crate", -100}}, kScale);
        ground = Add(kGround, 100, 100);
        BindBox(ground, 10, 10, 0.0f); // static
        crate = Add(kCrate, 150, 100);
        // Half extents are in pixels: 8 by 8 makes a crate of 1.6 by 1.6 metres. The nonzero
        // density makes it a body that gravity moves, unlike the ground.
        BindBox(crate, 8, 8, 1.0f);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Frame();
    }
    static b2Vec2 Metres(float x, float y) { return b2Vec2(x * kScale, y * kScale); }
    b2Body* G() const { return Body(ground); }
    b2Body* C() const { return Body(crate); }
    // The crate's position in pixels.
    float CrateX() const { return C()->GetPosition().x / kScale; }
    float CrateY() const { return C()->GetPosition().y / kScale; }

    CInstance* ground = nullptr;
    CInstance* crate = nullptr;
};

} // namespace

TEST_F(PhysicsJoints, ARevoluteJointKeepsItsBodyWithinItsLimitsAndItsMotorTurnsIt)
{
    // The crate hangs to the right of the pivot: gravity swings it down, the
    // limit stops it at 30 degrees.
    const int32_t id = PhysicsWorld_CreateRevoluteJoint(World(), G(), C(), Metres(100, 100),
                                                        -kPi / 6, kPi / 6, true, 0, 0, false, false);
    ASSERT_GT(id, 0);
    Frames(120);
    // The limit applies to the angle between the two bodies, so the ground's angle is taken off,
    // although a static body does not turn.
    const float angle = C()->GetAngle() - G()->GetAngle();
    EXPECT_NEAR(angle, kPi / 6, 0.04f) << "held at the upper limit";
    // The anchor is the ground's centre, 50 pixels from the crate's start, so at scale 0.1 the
    // crate must stay 5 metres away however far it swings.
    EXPECT_NEAR(b2Distance(C()->GetPosition(), Metres(100, 100)), 5.0f, 0.05f)
        << "pinned at the anchor";

    // Without the limit, a motor drives the crate at its speed.
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    // Code 21 switches the limit and has to go off first: the crate already rests at the upper
    // limit, and a positive motor speed would only press it against the stop. Code 7 is the motor
    // speed in radians a second. The joint was created with its motor values at zero, so they are
    // written before the motor is enabled.
    PhysicsJoint_SetValue(joint, 21, 0.0f);
    PhysicsJoint_SetValue(joint, 10, 10000.0f);
    PhysicsJoint_SetValue(joint, 7, 2.0f);
    PhysicsJoint_EnableMotor(joint, true);
    Frames(30);
    EXPECT_NEAR(C()->GetAngularVelocity(), 2.0f, 0.2f);
    // The sign depends on whether the motor is lifting or braking the crate at that moment, so
    // only the size is checked. The 60 is the inverse of the time step, which Box2D uses to turn
    // an impulse into a torque.
    EXPECT_GT(std::fabs(PhysicsJoint_GetValue(joint, 9, 60.0f)), 0.0f) << "the motor works";
}

TEST_F(PhysicsJoints, APrismaticJointKeepsItsBodyOnItsAxis)
{
    // The axis is level and the limits are 2 metres either way, which is 20 pixels. Gravity acts
    // across the axis, so the joint has to carry the crate's whole weight while leaving it free to
    // slide.
    const int32_t id =
        PhysicsWorld_CreatePrismaticJoint(World(), G(), C(), Metres(150, 100), b2Vec2(1, 0),
                                          -2.0f, 2.0f, true, 0, 0, false, false);
    ASSERT_GT(id, 0);
    C()->ApplyLinearImpulseToCenter(b2Vec2(5.0f, 0.0f), true);
    Frames(60);
    EXPECT_NEAR(CrateY(), 100.0f, 0.1f) << "gravity does not pull it off the axis";
    // The upper limit puts the crate at 150 + 20 = 170 pixels. The translation read by code 11
    // counts from where the joint was made, hence 20 and not 170.
    EXPECT_NEAR(CrateX(), 170.0f, 0.5f) << "it slid along the axis to the upper limit";
    EXPECT_NEAR(PhysicsJoint_GetValue(PhysicsJoint_Find(id), 11, 60.0f), 20.0f, 0.5f)
        << "translation in pixels";
}

TEST_F(PhysicsJoints, ADistanceJointKeepsItsLengthUnderLoadAndARopeOnlyItsMaximum)
{
    // Hanging below the ground body, with a second crate pulling on it.
    CPhysicsObject_SetPosition(crate->physics_object, 10.0f, 15.0f);
    CInstance* weight = Add(kCrate, 100, 200);
    BindBox(weight, 8, 8, 5.0f);
    const int32_t id = PhysicsWorld_CreateDistanceJoint(World(), G(), C(), Metres(100, 100),
                                                        Metres(100, 150), false);
    // Ties the heavier weight below the crate, so that the first joint carries both bodies and a
    // joint that stretched under load would show.
    PhysicsWorld_CreateDistanceJoint(World(), C(), Body(weight), Metres(100, 150), Metres(100, 200),
                                     false);
    Frames(120);
    EXPECT_NEAR(b2Distance(C()->GetPosition(), G()->GetPosition()) / kScale, 50.0f, 0.5f);
    EXPECT_NEAR(PhysicsJoint_GetValue(PhysicsJoint_Find(id), 15, 60.0f), 50.0f, 0.01f);

    // Rope: the crate may come closer, never farther than its length.
    CInstance* swing = Add(kCrate, 130, 100);
    BindBox(swing, 4, 4, 1.0f);
    // The rope starts slack: the anchors are 30 pixels apart and the maximum is 4 metres, or 40
    // pixels. Code 22 reads that maximum back in pixels.
    const int32_t rope = PhysicsWorld_CreateRopeJoint(World(), G(), Body(swing), Metres(100, 100),
                                                      Metres(130, 100), 4.0f, false);
    ASSERT_GT(rope, 0);
    EXPECT_NEAR(PhysicsJoint_GetValue(PhysicsJoint_Find(rope), 22, 60.0f), 40.0f, 0.01f);
    float longest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frame();
        // The greatest distance is kept over the whole run, since the swing can come nearer again
        // and its last position would not show an overshoot. It starts at 3 metres, so passing 3.5
        // proves that the rope let it fall before it held.
        longest = std::max(longest, b2Distance(Body(swing)->GetPosition(), G()->GetPosition()));
    }
    EXPECT_LT(longest, 4.0f + 0.05f);
    EXPECT_GT(longest, 3.5f) << "it fell until the rope caught it";
}

TEST_F(PhysicsJoints, AWeldHoldsItsBodyWhereItWas)
{
    // The anchor lies midway between the bodies, 25 pixels from the crate's centre, so gravity
    // also tries to turn the crate about it. A joint that fixed the point but not the rotation
    // would fail the angle check.
    ASSERT_GT(PhysicsWorld_CreateWeldJoint(World(), G(), C(), Metres(125, 100), 0, 0, 0, false), 0);
    Frames(120);
    EXPECT_NEAR(CrateX(), 150.0f, 0.2f);
    EXPECT_NEAR(CrateY(), 100.0f, 0.2f);
    EXPECT_NEAR(C()->GetAngle(), 0.0f, 0.01f);
}

TEST_F(PhysicsJoints, ValuesReadAndWrittenByCode)
{
    CInstance* other = Add(kCrate, 150, 200);
    BindBox(other, 8, 8, 1.0f);
    CPhysicsJoint* distance = PhysicsJoint_Find(PhysicsWorld_CreateDistanceJoint(
        World(), C(), Body(other), Metres(100, 100), Metres(150, 200), false));
    CPhysicsJoint* revolute = PhysicsJoint_Find(PhysicsWorld_CreateRevoluteJoint(
        World(), G(), C(), Metres(100, 100), -1.0f, 1.0f, true, 0, 0, false, false));
    ASSERT_NE(distance, nullptr);
    ASSERT_NE(revolute, nullptr);

    EXPECT_NEAR(PhysicsJoint_GetValue(distance, 0, 60), 100.0f, 1e-3f) << "anchor in pixels";
    // Writing and reading use different units for this code: 5 metres goes in and 5 / 0.1 = 50
    // pixels comes out. Codes 17 and 18 below come back exactly as written.
    PhysicsJoint_SetValue(distance, 15, 5.0f); // metres, as written
    EXPECT_NEAR(PhysicsJoint_GetValue(distance, 15, 60), 50.0f, 1e-3f);
    PhysicsJoint_SetValue(distance, 18, 4.0f);
    PhysicsJoint_SetValue(distance, 17, 0.5f);
    EXPECT_FLOAT_EQ(PhysicsJoint_GetValue(distance, 18, 60), 4.0f);
    EXPECT_FLOAT_EQ(PhysicsJoint_GetValue(distance, 17, 60), 0.5f);

    // Angles are written in degrees and stored in radians: 45 becomes about 0.785, still below the
    // upper limit of 1.0, so the write is accepted. The Box2D joint is read directly because a
    // round trip through the same codes would hide a wrong conversion.
    PhysicsJoint_SetValue(revolute, 19, 45.0f);
    auto* library = static_cast<b2RevoluteJoint*>(revolute->joint);
    EXPECT_NEAR(library->GetLowerLimit(), kPi / 4, 1e-6f);
    EXPECT_FLOAT_EQ(library->GetUpperLimit(), 1.0f) << "kept";
    EXPECT_NEAR(PhysicsJoint_GetValue(revolute, 19, 60), 45.0f, 1e-4f);
    // A code that does not fit the joint's kind, or that does not exist, reads as 0 and does not
    // fail.
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 13, 60), 0.0f) << "no motor force on a revolute";
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 15, 60), 0.0f) << "no length either";
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 99, 60), 0.0f) << "no such code";
    EXPECT_EQ(PhysicsJoint_GetValue(revolute, 21, 60), 1.0f);
    PhysicsJoint_SetValue(distance, 19, 10.0f); // not a revolute: nothing
    Frames(2);
}

TEST_F(PhysicsJoints, IdsCountUpAndAGearNeedsTwoRevoluteOrPrismaticJoints)
{
    CInstance* wheel = Add(kCrate, 200, 100);
    BindBox(wheel, 8, 8, 1.0f);
    // Both revolutes are pinned at the centre of the body they turn, with their limits off, so the
    // crates can spin without swinging away.
    const int32_t first = PhysicsWorld_CreateRevoluteJoint(World(), G(), C(), Metres(150, 100), 0,
                                                           0, false, 0, 0, false, false);
    const int32_t second = PhysicsWorld_CreateDistanceJoint(World(), G(), Body(wheel),
                                                            Metres(100, 100), Metres(200, 100), false);
    const int32_t third = PhysicsWorld_CreateRevoluteJoint(World(), G(), Body(wheel),
                                                           Metres(200, 100), 0, 0, false, 0, 0,
                                                           false, false);
    // One counter serves every kind of joint made here, so a distance joint between two revolutes
    // takes the number between theirs.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    // Refused because the second joint is a distance joint. The refusal uses up no id, which is
    // why the gear made below gets first + 3.
    EXPECT_EQ(PhysicsWorld_CreateGearJoint(World(), C(), Body(wheel), PhysicsJoint_Find(first),
                                           PhysicsJoint_Find(second), 1.0f),
              -1);
    EXPECT_TRUE(PhysicsWorld_DeleteJoint(World(), second));
    EXPECT_FALSE(PhysicsWorld_DeleteJoint(World(), second)) << "gone";
    EXPECT_EQ(PhysicsJoint_Find(second), nullptr);

    // Two crates geared 1:1 turn together.
    const int32_t gear = PhysicsWorld_CreateGearJoint(
        World(), C(), Body(wheel), PhysicsJoint_Find(first), PhysicsJoint_Find(third), 1.0f);
    EXPECT_EQ(gear, first + 3) << "ids are not reused";
    C()->SetAngularVelocity(1.0f);
    Frames(10);
    // With a ratio of 1 the gear keeps the sum of the two angles constant. Both start at 0, so the
    // wheel turns as far as the crate, the other way.
    EXPECT_NEAR(Body(wheel)->GetAngle(), -C()->GetAngle(), 0.02f);

    // Deleting a joint the gear reads takes the gear with it.
    EXPECT_TRUE(PhysicsWorld_DeleteJoint(World(), first));
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // The gear only read the third joint, which stands on its own and has to survive.
    EXPECT_NE(PhysicsJoint_Find(third), nullptr);
    Frames(2);
}

TEST_F(PhysicsJoints, JointsGoBeforeTheirBodyAndWithTheirWorld)
{
    CInstance* wheel = Add(kCrate, 200, 100);
    BindBox(wheel, 8, 8, 1.0f);
    const int32_t pin = PhysicsWorld_CreateRevoluteJoint(World(), G(), C(), Metres(150, 100), 0, 0,
                                                         false, 0, 0, false, false);
    const int32_t axle = PhysicsWorld_CreateRevoluteJoint(World(), G(), Body(wheel),
                                                          Metres(200, 100), 0, 0, false, 0, 0,
                                                          false, false);
    // The gear sits on the crate and the wheel; it reads the pin, whose
    // other body is the ground.
    const int32_t gear = PhysicsWorld_CreateGearJoint(World(), C(), Body(wheel),
                                                      PhysicsJoint_Find(pin),
                                                      PhysicsJoint_Find(axle), 2.0f);
    const int32_t tie = PhysicsWorld_CreateWeldJoint(World(), C(), Body(wheel), Metres(175, 100), 0,
                                                     0, 0, false);
    ASSERT_GT(gear, 0);

    // The gear is not attached to the ground, so going through the ground's own joints finds the
    // pin and the axle but not the gear. It has to go as well, because it would go on reading
    // joints that no longer exist.
    Physics_DestroyInstanceBody(ground); // the pin and the axle go, and the gear over them
    for (int32_t id : {pin, axle, gear})
        EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
    EXPECT_NE(PhysicsJoint_Find(tie), nullptr) << "not on the ground";
    Frames(2);

    PhysicsWorld_Destroy(Run_Room->m_pPhysicsWorld);
    // The room would otherwise keep a pointer to a destroyed world. Looking the tie up afterwards
    // still works, since PhysicsJoint_Find needs only the id.
    Run_Room->m_pPhysicsWorld = nullptr;
    EXPECT_EQ(PhysicsJoint_Find(tie), nullptr) << "went with its world";
}

TEST_F(PhysicsJoints, WhatTheLibraryWouldRefuseIsReportedAndNoJointIsMade)
{
    CPhysicsWorld* elsewhere = PhysicsWorld_Create(kScale, 60);
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* foreign = elsewhere->world->CreateBody(&definition);
    // Every ordered comparison with NaN is false, so a check such as lower > upper lets it
    // through. It needs a check of its own, both at creation and when a value is written.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const b2Vec2 at = Metres(120, 100);
    struct Case {
        const char* what;
        // One signature fits every creating function, so the lambdas capture nothing and the bad
        // input travels in the bodies, the anchor or the value. For the limits, value 1.0 is
        // passed as v and -v, giving a lower limit of 1 above an upper limit of -1.
        int32_t (*create)(CPhysicsWorld*, b2Body*, b2Body*, b2Vec2, float);
        b2Body* a;
        b2Body* b;
        b2Vec2 anchor;
        float value;
    } cases[] = {
        {"bodies of another world",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float) {
             return PhysicsWorld_CreateDistanceJoint(w, a, b, p, p, false);
         },
         G(), foreign, at, 0},
        {"the same body twice",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float) {
             return PhysicsWorld_CreateWeldJoint(w, a, b, p, 0, 0, 0, false);
         },
         C(), C(), at, 0},
        {"no body",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float) {
             return PhysicsWorld_CreateFrictionJoint(w, a, b, p, 1, 1, false);
         },
         G(), nullptr, at, 0},
        {"an anchor that is no number",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float) {
             return PhysicsWorld_CreateRevoluteJoint(w, a, b, p, 0, 0, false, 0, 0, false, false);
         },
         G(), C(), b2Vec2(nan, 1), 0},
        {"an infinite limit",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float v) {
             return PhysicsWorld_CreatePrismaticJoint(w, a, b, p, b2Vec2(1, 0), 0, v, true, 0, 0,
                                                      false, false);
         },
         G(), C(), at, inf},
        {"revolute limits upside down",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float v) {
             return PhysicsWorld_CreateRevoluteJoint(w, a, b, p, v, -v, true, 0, 0, false, false);
         },
         G(), C(), at, 1.0f},
        {"prismatic limits upside down",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float v) {
             return PhysicsWorld_CreatePrismaticJoint(w, a, b, p, b2Vec2(0, 1), v, -v, true, 0, 0,
                                                      false, false);
         },
         G(), C(), at, 1.0f},
        {"a pulley without a ratio",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float v) {
             return PhysicsWorld_CreatePulleyJoint(w, a, b, p, p, b2Vec2(0, 0), b2Vec2(0, 0), v,
                                                   false);
         },
         G(), C(), at, 0.0f},
        {"a negative friction force",
         [](CPhysicsWorld* w, b2Body* a, b2Body* b, b2Vec2 p, float v) {
             return PhysicsWorld_CreateFrictionJoint(w, a, b, p, v, 1, false);
         },
         G(), C(), at, -1.0f},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        EXPECT_EQ(c.create(World(), c.a, c.b, c.anchor, c.value), -1) << c.what;
        EXPECT_FALSE(errors.Take().empty()) << c.what << " is reported";
        // The count is zero only while no case leaves a joint behind, so the joint for the write
        // checks is made after this loop.
        EXPECT_EQ(World()->world->GetJointCount(), 0) << c.what;
    }

    // Writes the library would stop on: limits crossing, a value that is no number.
    CPhysicsJoint* revolute = PhysicsJoint_Find(PhysicsWorld_CreateRevoluteJoint(
        World(), G(), C(), at, -1.0f, 1.0f, true, 0, 0, false, false));
    // 90 degrees is about 1.57 radians, above the upper limit of 1.0. The write is dropped as a
    // whole and the old lower limit of -1 stays.
    PhysicsJoint_SetValue(revolute, 19, 90.0f);
    EXPECT_FALSE(errors.Take().empty());
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(revolute->joint)->GetLowerLimit(), -1.0f);
    PhysicsJoint_SetValue(revolute, 7, nan);
    EXPECT_FALSE(errors.Take().empty());
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(revolute->joint)->GetMotorSpeed(), 0.0f);
    // This world does not belong to the room, so the test destroys it itself, and the foreign body
    // with it.
    PhysicsWorld_Destroy(elsewhere);
}

TEST_F(PhysicsJoints, TheBuiltinsFindTheirInstancesAndReportWhatIsMissing)
{
    Builtins_RegisterAll();
    ErrorCapture errors;
    // An instance without a body. It is added after the crate, so naming the object kCrate still
    // finds the bound crate first.
    CInstance* bare = Add(kCrate, 0, 0);
    const auto call = [this](const char* name, std::vector<double> args) {
        return CallPhysicsBuiltin(name, crate, std::move(args));
    };
    // The crate object's first instance is the bound crate.
    const double id = call("physics_joint_revolute_create",
                           {double(ground->id), kCrate, 150, 100, -30, 30, 1, 0, 0, 0, 0});
    ASSERT_GT(id, 0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    CPhysicsJoint* joint = PhysicsJoint_Find(int32_t(id));
    EXPECT_EQ(joint->joint->GetBodyB(), C());
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(joint->joint)->GetUpperLimit(), kPi / 6, 1e-5f)
        << "degrees to radians, not negated";
    EXPECT_NEAR(call("physics_joint_get_value", {id, 20}), 30.0, 1e-3);

    // Instance -1 means the calling instance, here the crate, so the rope case names the same body
    // twice. In the gear case the first joint is real and only the second is missing, which shows
    // that both are looked up.
    const PhysicsBuiltinCase cases[] = {
        {"physics_joint_distance_create", {12345678, -1, 0, 0, 0, 0, 0},
         "Unable to find instance: 12345678", -1},
        {"physics_joint_weld_create", {double(ground->id), double(bare->id), 0, 0, 0, 0, 0, 0},
         "physics_joint_weld_create: An instance does not have an associated physics "
         "representation",
         -1},
        {"physics_joint_rope_create", {-1, -1, 0, 0, 0, 0, 10, 0},
         "a joint needs two different bodies", -1},
        {"physics_joint_gear_create", {double(ground->id), -1, id, 99999999, 1},
         "A joint does not exist", -1},
        {"physics_joint_get_value", {99999999, 0}, "A joint does not exist", NAN},
    };
    ExpectBuiltinCases(cases, crate, errors);
    call("physics_joint_delete", {id});
    EXPECT_EQ(PhysicsJoint_Find(int32_t(id)), nullptr);
    Function_Free();
}
