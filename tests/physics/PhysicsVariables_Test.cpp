// The phy_* variables over a real body: what a write does to the body in
// metres and radians, and what reads back in pixels, degrees and steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "foundation/RefArray.h"
#include "physics/PhysicsScene.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Class.h"

namespace {

// Metres per pixel: a distance of 50 pixels is 5 metres in the body, and the expected values in
// the tests follow from this factor.
constexpr float kScale = 0.1f;
constexpr int32_t kSpeed = 30; // room speed: steps per second

// Each test starts with one dynamic crate at pixel (100, 200). There is no gravity, so the crate
// moves only through what a test writes to it.
class PhysicsVariables : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        Variable_Init();
        Build({{"obj_crate", -100}}, kScale, kSpeed);
        PhysicsWorld_SetGravity(World(), 0.0f, 0.0f);
        // The position has to be set before the bind, because the new body takes its place from
        // the instance.
        crate = Add(0, 100.0f, 200.0f);
        // Half extents in pixels: the full box is 32 by 16 pixels, or 3.2 by 1.6 metres. A density
        // above zero makes the body dynamic.
        BindBox(crate, 16.0f, 8.0f, 1.0f);
    }
    void TearDown() override
    {
        PhysicsScene::TearDown();
        Variable_BuiltInFree();
    }

    // A failed lookup is reported with the name but does not end the test, so the negative id
    // still goes on to the caller.
    static int32_t Id(const char* name)
    {
        const int32_t id = Variable_BuiltInFind(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // A value that is not a real comes back as NAN, which fails every EXPECT_NEAR and EXPECT_EQ,
    // so a wrong kind cannot pass as a number.
    double Read(const char* name)
    {
        RValue result;
        // Starts as undefined, so a read that stores nothing ends as NAN instead of a leftover
        // value.
        RValue_SetUndefined(&result);
        EXPECT_TRUE(Variable_GetValue(crate, Id(name), ARRAY_INDEX_NONE, &result)) << name;
        return RValue_Kind(&result) == VALUE_REAL ? result.val : NAN;
    }
    bool Write(const char* name, double value)
    {
        RValue v;
        RValue_SetReal(&v, value);
        return Variable_SetValue(crate, Id(name), ARRAY_INDEX_NONE, &v);
    }

    // Read and Write act on whichever instance this points to; a test can aim them at another one
    // by swapping the pointer.
    CInstance* crate = nullptr;
};

} // namespace

TEST_F(PhysicsVariables, WritesReachTheBodyInMetresAndRadiansAndReadBackInPixelsAndDegrees)
{
    struct Case {
        const char* variable;
        double value;
        float (*body)(const b2Body*); // what the body holds afterwards
        float expected;
    } cases[] = {
        {"phy_position_x", 50, [](const b2Body* b) { return b->GetPosition().x; }, 5.0f},
        {"phy_position_y", 30, [](const b2Body* b) { return b->GetPosition().y; }, 3.0f},
        {"phy_rotation", 45, [](const b2Body* b) { return b->GetAngle(); },
         45.0f * kPhysicsPi / 180.0f},
        {"phy_linear_velocity_x", 20, [](const b2Body* b) { return b->GetLinearVelocity().x; },
         2.0f},
        {"phy_linear_velocity_y", -10, [](const b2Body* b) { return b->GetLinearVelocity().y; },
         -1.0f},
        // Pixels per step: × scale × room speed.
        {"phy_speed_x", 2, [](const b2Body* b) { return b->GetLinearVelocity().x; }, 6.0f},
        {"phy_speed_y", 1, [](const b2Body* b) { return b->GetLinearVelocity().y; }, 3.0f},
        {"phy_angular_velocity", 90, [](const b2Body* b) { return b->GetAngularVelocity(); },
         kPhysicsPi / 2},
        {"phy_linear_damping", 0.5, [](const b2Body* b) { return b->GetLinearDamping(); }, 0.5f},
        {"phy_angular_damping", 0.25, [](const b2Body* b) { return b->GetAngularDamping(); },
         0.25f},
        {"phy_bullet", 1, [](const b2Body* b) { return b->IsBullet() ? 1.0f : 0.0f; }, 1.0f},
        {"phy_fixed_rotation", 1,
         [](const b2Body* b) { return b->IsFixedRotation() ? 1.0f : 0.0f; }, 1.0f},
        {"phy_active", 0, [](const b2Body* b) { return b->IsEnabled() ? 1.0f : 0.0f; }, 0.0f},
    };
    // The rows share one body and no step runs between them, so each row is checked before a later
    // one overwrites it. phy_speed_x, for example, replaces the velocity set by
    // phy_linear_velocity_x: 2 pixels × 0.1 × 30 steps gives 6 m/s.
    for (const Case& c : cases) {
        EXPECT_TRUE(Write(c.variable, c.value)) << c.variable;
        EXPECT_NEAR(c.body(Body(crate)), c.expected, 1e-5f) << c.variable;
        EXPECT_NEAR(Read(c.variable), c.value, 1e-4) << c.variable;
    }
    EXPECT_TRUE(Body(crate)->IsAwake()) << "moves wake the body";
}

TEST_F(PhysicsVariables, WritesThatAreNoNumberAreRefusedBeforeTheBodySeesThem)
{
    ErrorCapture errors;
    for (double value : {double(NAN), double(INFINITY)}) {
        for (const char* variable : {"phy_position_x", "phy_position_y", "phy_rotation",
                                     "phy_linear_velocity_x", "phy_speed_y",
                                     "phy_angular_velocity", "phy_linear_damping"}) {
            Write(variable, value);
            const std::string report = errors.Take();
            EXPECT_NE(report.find("not a finite number"), std::string::npos)
                << variable << " = " << value << ": " << report;
        }
    }
    // A step copies the body back to the instance, so a bad number that had got into the body
    // would show up in x, y or image_angle. With no gravity and no velocity the crate must stay
    // exactly where it was.
    Frame(kSpeed);
    EXPECT_TRUE(Body(crate)->GetPosition().IsValid());
    EXPECT_FLOAT_EQ(crate->x, 100.0f);
    EXPECT_FLOAT_EQ(crate->y, 200.0f);
    EXPECT_FLOAT_EQ(crate->image_angle, 0.0f);
}

// The mass is 3.2 × 1.6 × 1 = 5.12, and the inertia is that of a solid box about its centre, about
// 5.46. The fixture is bound without an offset, so the centre of mass lies on the instance's
// position.
TEST_F(PhysicsVariables, ReadOnlyValuesOfTheBody)
{
    // A 3.2 by 1.6 metre box of density 1.
    struct Case {
        const char* variable;
        double expected;
    } cases[] = {
        {"phy_mass", 5.12},    {"phy_inertia", 5.12 * (3.2 * 3.2 + 1.6 * 1.6) / 12.0},
        {"phy_com_x", 100.0},  {"phy_com_y", 200.0},
        {"phy_dynamic", 1.0},  {"phy_kinematic", 0.0},
        {"phy_sleeping", 0.0}, {"phy_speed", 0.0},
    };
    // The tolerance grows with the expected value; the fixed 1e-4 keeps it above zero for the rows
    // that expect 0.
    for (const Case& c : cases)
        EXPECT_NEAR(Read(c.variable), c.expected, 1e-3 * std::fabs(c.expected) + 1e-4)
            << c.variable;
}

TEST_F(PhysicsVariables, AfterAStepTheInstanceAndThePreviousPositionFollowTheBody)
{
    Write("phy_linear_velocity_x", 60); // 6 m/s: 2 pixels a frame at 30
    Write("phy_angular_velocity", 30);  // 1 degree a frame
    // A frame rate equal to the update speed gives exactly one step of 1/30 second. The default of
    // 60 would simulate only half a step and move the crate 1 pixel instead of 2.
    Frame(kSpeed);
    EXPECT_NEAR(Read("phy_position_xprevious"), 100.0, 1e-4);
    EXPECT_NEAR(Read("phy_position_x"), 102.0, 1e-3);
    EXPECT_NEAR(crate->x, 102.0f, 1e-3f);
    EXPECT_NEAR(Read("phy_rotation"), 1.0, 1e-4);
    EXPECT_NEAR(crate->image_angle, -Read("phy_rotation"), 1e-4)
        << "image_angle turns the other way";
    // phy_speed counts pixels per step, not per second: 60 / 30 = 2.
    EXPECT_NEAR(Read("phy_speed"), 2.0, 1e-4);
}

TEST_F(PhysicsVariables, AStaticBodyToldToMoveBecomesKinematic)
{
    CInstance* wall = Add(0, 300.0f, 0.0f);
    // Zero density without the kinematic flag makes a static body.
    BindBox(wall, 8.0f, 8.0f, 0.0f);
    // From here Read, Write and crate mean the wall, while the local variable holds the original
    // crate.
    std::swap(crate, wall);
    Write("phy_linear_velocity_x", 0);
    EXPECT_EQ(Body(crate)->GetType(), b2_staticBody) << "a zero velocity leaves it static";
    // Box2D ignores a velocity set on a static body, so the type has to change for the write to
    // take effect. 30 pixels a second is 1 pixel in the frame below, from 300 to 301.
    Write("phy_linear_velocity_x", 30);
    EXPECT_EQ(Body(crate)->GetType(), b2_kinematicBody);
    Frame(kSpeed);
    EXPECT_NEAR(crate->x, 301.0f, 1e-3f);
    EXPECT_EQ(Read("phy_kinematic"), 1.0);
    std::swap(crate, wall);
}
