// The world of a room: sub-steps of a frame, bodies and their instances,
// gravity, pausing with path-following bodies, and the end of a world.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/PhysicsScene.h"
#include "support/PathDouble.h"
#include "world/Instance_Class.h"

namespace {

constexpr float kScale = 0.1f;
constexpr double kGravity = 10.0;

class PhysicsWorldTest : public PhysicsScene {};

// Where a body falling from rest under the default gravity stands after
// steps of these lengths, integrated as the library does (velocity first).
double FallAfter(const std::vector<double>& steps)
{
    double velocity = 0.0, position = 0.0;
    for (double dt : steps) {
        velocity += kGravity * dt;
        position += velocity * dt;
    }
    return position;
}

} // namespace

TEST_F(PhysicsWorldTest, EachFrameSimulatesOneOverFpsInStepsNoLongerThanOneOverTheUpdateSpeed)
{
    struct Case {
        int32_t updateSpeed, fps;
        std::vector<double> steps;
    } cases[] = {
        {60, 60, {1.0 / 60}},
        {30, 60, {1.0 / 60}}, // half a step of 1/30
        {30, 30, {1.0 / 30}},
        {120, 30, {1.0 / 120, 1.0 / 120, 1.0 / 120, 1.0 / 120}},
        {90, 60, {1.0 / 90, 1.0 / 180}},
        {60, 0, {}}, // a frame rate of 0 does nothing
    };
    Build({{"obj_ball", -100}}, kScale);
    for (const Case& c : cases) {
        World()->updateSpeed = c.updateSpeed;
        CInstance* ball = Add(0, 0.0f, 0.0f);
        BindCircle(ball, 5.0f, 1.0f);
        Frame(c.fps);
        const double expected = FallAfter(c.steps) / kScale;
        EXPECT_NEAR(ball->y, expected, 1e-4 * expected + 1e-6)
            << c.updateSpeed << " steps/s at " << c.fps << " fps";
        Room_DeleteInstance(Run_Room, ball);
    }
}

TEST_F(PhysicsWorldTest, BodiesTakeTheirTypeSizeInMetresAndTheNegatedAngle)
{
    struct Case {
        float density;
        bool kinematic;
        b2BodyType type;
    } cases[] = {
        {1.0f, false, b2_dynamicBody},
        {1.0f, true, b2_dynamicBody}, // density wins over the kinematic flag
        {0.0f, true, b2_kinematicBody},
        {0.0f, false, b2_staticBody},
    };
    Build({{"obj_block", -100}}, kScale);
    for (const Case& c : cases) {
        CInstance* block = Add(0, 100.0f, 50.0f, 30.0f);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetBoxShape(fixture, 16.0f * kScale, 8.0f * kScale);
        fixture->definition.density = c.density;
        fixture->kinematic = c.kinematic;
        EXPECT_EQ(PhysicsFixture_Bind(World(), fixture, block, 0.0f, 0.0f), 0);
        PhysicsFixture_Delete(fixture->id);

        b2Body* body = Body(block);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), c.type) << c.density << " " << c.kinematic;
        const auto* box = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
        EXPECT_FLOAT_EQ(box->m_vertices[2].x, 1.6f);
        EXPECT_FLOAT_EQ(box->m_vertices[2].y, 0.8f);
        EXPECT_FLOAT_EQ(body->GetPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(body->GetPosition().y, 5.0f);
        EXPECT_FLOAT_EQ(body->GetAngle(), -30.0f * kPhysicsPi / 180.0f);
        Room_DeleteInstance(Run_Room, block);
    }

    // The instance follows its body back: a turning body turns its instance
    // the other way on the screen.
    World()->world->SetGravity(b2Vec2(0.0f, 0.0f));
    CInstance* wheel = Add(0, 100.0f, 50.0f);
    BindCircle(wheel, 8.0f, 1.0f);
    Body(wheel)->SetAngularVelocity(kPhysicsPi); // half a turn a second
    Frame(60);
    EXPECT_NEAR(wheel->image_angle, -3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(wheel->x, 100.0f);
}

TEST_F(PhysicsWorldTest, AnOffsetPlacesTheBodyAwayFromItsInstanceTurnedWithIt)
{
    Build({{"obj_arm", -100}}, kScale);
    World()->world->SetGravity(b2Vec2(0.0f, 0.0f));
    CInstance* arm = Add(0, 100.0f, 100.0f, -90.0f); // body angle +90°
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    PhysicsFixture_SetCircleShape(fixture, 1.0f);
    fixture->definition.density = 1.0f;
    PhysicsFixture_Bind(World(), fixture, arm, 10.0f, 0.0f);
    PhysicsFixture_Delete(fixture->id);

    // (10, 0) turned by 90° is (0, 10): the body sits 10 pixels above.
    EXPECT_NEAR(Body(arm)->GetPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(Body(arm)->GetPosition().y, 9.0f, 1e-5f);
    Frame(60);
    EXPECT_NEAR(arm->x, 100.0f, 1e-4f);
    EXPECT_NEAR(arm->y, 100.0f, 1e-4f);
    EXPECT_NEAR(arm->image_angle, -90.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, GravityOtherThanZeroWakesSleepingDynamicBodies)
{
    Build({{"obj_crate", -100}}, kScale);
    CInstance* crate = Add(0, 0.0f, 0.0f);
    CInstance* wall = Add(0, 100.0f, 0.0f);
    BindBox(crate, 8.0f, 8.0f, 1.0f);
    BindBox(wall, 8.0f, 8.0f, 0.0f);
    Body(crate)->SetAwake(false);

    PhysicsWorld_SetGravity(World(), 0.0f, 0.0f);
    EXPECT_FALSE(Body(crate)->IsAwake()) << "no gravity wakes nothing";
    PhysicsWorld_SetGravity(World(), 0.0f, 10.0f);
    EXPECT_TRUE(Body(crate)->IsAwake());
    EXPECT_EQ(Body(wall)->GetType(), b2_staticBody);
    EXPECT_FALSE(Body(wall)->IsAwake()) << "static bodies are left alone";
}

TEST_F(PhysicsWorldTest, APausedWorldStillCarriesPathFollowingBodiesAndStepsNothing)
{
    LinePaths paths;
    World_SetPaths(&paths);
    Build({{"obj_lift", -100}, {"obj_crate", -100}}, kScale);
    CInstance* lift = Add(0, 0.0f, 0.0f);
    CInstance* crate = Add(1, 200.0f, 0.0f);
    BindBox(lift, 8.0f, 8.0f, 0.0f);
    BindBox(crate, 8.0f, 8.0f, 1.0f);
    Instance_StartPath(lift, 0, 10.0f, 1.0f, 0.0f, true, 0);
    World()->paused = true;

    PhysicsWorld_Update(World(), 60, true);
    EXPECT_FLOAT_EQ(lift->x, 10.0f);
    EXPECT_FLOAT_EQ(Body(lift)->GetPosition().x, 1.0f) << "the static body follows its instance";
    EXPECT_FLOAT_EQ(Body(crate)->GetPosition().y, 0.0f) << "nothing stepped";
    EXPECT_FLOAT_EQ(crate->y, 0.0f);

    World()->paused = false;
    PhysicsWorld_Update(World(), 60, true);
    EXPECT_NEAR(lift->x, 20.0f, 1e-4f);
    EXPECT_GT(crate->y, 0.0f);
    World_SetPaths(nullptr);
}

TEST_F(PhysicsWorldTest, ACopyKeepsTheSettingsAndNothingThatLivesInTheSource)
{
    Build({{"obj_crate", -100}}, 0.05f, 30);
    World()->iterations = 4;
    PhysicsWorld_SetGravity(World(), 1.0f, -2.0f);
    BindBox(Add(0, 0.0f, 0.0f), 8.0f, 8.0f, 1.0f);

    CPhysicsWorld* copy = PhysicsWorld_CreateCopy(World());
    EXPECT_FLOAT_EQ(copy->scale, 0.05f);
    EXPECT_EQ(copy->updateSpeed, 30);
    EXPECT_EQ(copy->iterations, 4);
    EXPECT_EQ(copy->world->GetGravity(), b2Vec2(1.0f, -2.0f));
    EXPECT_EQ(copy->world->GetBodyCount(), 0);
    PhysicsWorld_Destroy(copy);
}

// A persistent room's world goes at the end of the game while another room
// runs: its instances must not keep objects whose bodies went with it.
TEST_F(PhysicsWorldTest, DestroyingAWorldThatIsNotCurrentFreesItsInstancesPhysicsObjects)
{
    Build({{"obj_crate", -100}}, kScale);
    CRoom* kept = Run_Room;
    CInstance* inKept = Add(0, 0.0f, 0.0f);
    BindBox(inKept, 8.0f, 8.0f, 1.0f);

    Run_Room = Room_Construct();
    Run_Room->m_pPhysicsWorld = PhysicsWorld_Create(kScale, 60);
    CInstance* inCurrent = Add(0, 0.0f, 0.0f);
    Room_UnlinkInstance(Run_Room, inCurrent);
    kept->m_Active.Append(
        inCurrent); // it now lives in the kept room, its body in the current world
    BindBox(inCurrent, 8.0f, 8.0f, 1.0f);

    PhysicsWorld_Destroy(kept->m_pPhysicsWorld);
    kept->m_pPhysicsWorld = nullptr;
    EXPECT_EQ(inKept->physics_object, nullptr);
    EXPECT_NE(inCurrent->physics_object, nullptr) << "a body of another world stays";
    // Deleting the instances reaches no freed world.
    Room_Destroy(kept);
}
