// The subsystem in the running game: rooms made with real worlds through the
// world's seam, the bodies of instances of physics objects made from their
// objects' shapes, and the motion phase's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "physics/PhysicsScene.h"
#include "support/SpriteDouble.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"

namespace {

// The values double as positions in the list given to Build, so the order there must stay ball,
// ramp, plain.
constexpr int32_t kBall = 0, kRamp = 1, kPlain = 2;

// Gives each test three object definitions to make instances of: a circle with a full set of
// material values, a kinematic wedge, and an object with a sprite but no physics. The values are
// set on the objects, so a body that shows them must have taken them from its object.
class ObjectBodies : public PhysicsScene {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the sprite, then the objects; Shape looks its object
        // up by index, so it can run only after Build.
        PhysicsScene::SetUp();
        m_sprites.Add(0, SpriteDouble::Box(32, 32, 16, 16, 0, 0, 31, 31));
        Build({{"obj_ball", -100}, {"obj_ramp", -100}, {"obj_plain", -100}});
        // A circle: its centre at (2, -3) from the origin, radius 16.
        Shape(kBall, 0, {{2, -3}, {16, 0}});
        // No two neighbouring settings share a value, so an assertion fails if, for example,
        // friction and restitution were swapped on the way to the fixture.
        CObject* ball = Object_Get(kBall);
        ball->physics_density = 0.5f;
        ball->physics_friction = 0.3f;
        ball->physics_restitution = 0.8f;
        ball->physics_sensor = 1;
        ball->physics_group = -2;
        ball->physics_linear_damping = 0.1f;
        ball->physics_angular_damping = 0.2f;
        // The ball starts asleep; a test that wants it to move has to wake it first.
        ball->physics_awake = 0;
        // A wedge, clockwise on the screen.
        Shape(kRamp, 2, {{0, 0}, {32, 0}, {0, 16}});
        Object_Get(kRamp)->physics_kinematic = 1;
        // Only the sprite is set here, physics_enabled is not, which is why this object is
        // expected to get no body.
        Object_Get(kPlain)->sprite_index = 0;
    }

    // Fills in the collision data of an object. For the circle the two points are not corners: the
    // first is the centre and the x of the second is the radius, so {16, 0} means radius 16.
    static void Shape(int32_t object, int32_t shape, std::vector<CObjectPhysicsPoint> points)
    {
        CObject* definition = Object_Get(object);
        definition->sprite_index = 0;
        definition->physics_enabled = 1;
        definition->physics_shape = shape;
        definition->physics_point_count = int32_t(points.size());
        definition->physics_points = static_cast<CObjectPhysicsPoint*>(
            MEMORY_ALLOC(sizeof(CObjectPhysicsPoint) * points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            definition->physics_points[i] = points[i];
    }
    // The scale is set before the body is made because the shape is worked out from it at that
    // moment: a ball at scale 2 gets radius 16 * 0.1 * 2 = 3.2.
    CInstance* Placed(int32_t object, float xscale, float yscale)
    {
        CInstance* instance = Add(object, 100.0f, 100.0f);
        instance->image_xscale = xscale;
        instance->image_yscale = yscale;
        Instance_CreatePhysicsBody(instance, Run_Room);
        return instance;
    }

    SpriteDouble m_sprites;
};

} // namespace

TEST_F(ObjectBodies,
       ARoomTemplateWithAWorldGivesItsRunningCopyARealWorldAndItsPlacedInstancesBodies)
{
    CRoom* roomTemplate = Room_Construct();
    roomTemplate->m_PhysicsWorld = true;
    roomTemplate->m_PhysicsPixToMeters = 0.05f;
    roomTemplate->m_Speed = 40;
    roomTemplate->m_PhysicsGravityY = 20;
    // The template gets a world of its own, so the test can tell a world made for the running copy
    // from one merely shared with it.
    Room_CreatePhysicsWorld(roomTemplate);
    for (int32_t object : {kBall, kRamp, kPlain}) {
        RoomInstanceRecord record;
        // The three records stand at x = 100, 200 and 300 with ids 200001 to 200003, one for each
        // object.
        record.x = 100 * (object + 1);
        record.y = 50;
        record.objectIndex = object;
        record.id = 200001 + object;
        roomTemplate->m_InstanceRecords.push_back(record);
    }
    Room_SetSlot(0, roomTemplate, "rm_level");

    // The copy is taken from slot 0, so the template must be in the slot, with its records filled
    // in, before this call.
    CRoom* running = Room_TakeRunningCopy(0);
    CPhysicsWorld* world = running->m_pPhysicsWorld;
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world, roomTemplate->m_pPhysicsWorld);
    EXPECT_FLOAT_EQ(world->scale, 0.05f);
    EXPECT_EQ(world->updateSpeed, 40);
    EXPECT_EQ(world->world->GetGravity(), b2Vec2(0.0f, 20.0f));
    EXPECT_EQ(world->world->GetBodyCount(), 2) << "the plain object gets none";
    // Bodies belong to the running copy's world; the template's own world stays empty.
    EXPECT_EQ(roomTemplate->m_pPhysicsWorld->world->GetBodyCount(), 0);
    // Compares two truths for each instance: it has a body exactly when it is not the plain
    // object. The count above alone would not show which instance went without.
    for (CInstance* instance = running->m_Active.GetFirst(); instance != nullptr;
         instance = instance->room_list_next)
        EXPECT_EQ(instance->physics_object != nullptr, instance->object_index != kPlain)
            << instance->object_index;
    Room_Destroy(running);
    Room_SetSlot(0, nullptr, nullptr);
}

TEST_F(ObjectBodies, ACircleSitsAtItsCentreWithTheMaterialOfItsObject)
{
    // Taken before the ball is made, so that equality afterwards shows the temporary fixture
    // definition was released and not left in the global table.
    const int fixtures = g_PhysicsFixtures->GetCount();
    CInstance* ball = Placed(kBall, 2.0f, 2.0f);
    EXPECT_EQ(g_PhysicsFixtures->GetCount(), fixtures) << "the fixture made for it is gone";
    b2Body* body = Body(ball);
    ASSERT_NE(body, nullptr);
    const b2Fixture* fixture = body->GetFixtureList();
    // World units are pixels times 0.1, so this is 3.2.
    EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, 16.0f * 0.1f * 2.0f);
    // The body's position is the circle's centre, not the instance's origin. The offset (2, -3) is
    // scaled by 2 to (4, -6), which gives (10.4, 9.4) in world units.
    EXPECT_FLOAT_EQ(body->GetPosition().x, (100.0f + 4.0f) * 0.1f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, (100.0f - 6.0f) * 0.1f);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.8f);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.2f);
    EXPECT_FALSE(body->IsAwake());

    // Making the body again has to replace the old one; a count of 2 would mean the first was left
    // in the world.
    Instance_RecreatePhysicsBody(ball, Run_Room);
    EXPECT_EQ(World()->world->GetBodyCount(), 1);
}

TEST_F(ObjectBodies, CircleShapeMessagesLeaveABodyMade)
{
    ErrorCapture errors;
    // A null message means that nothing may be reported. Scales of 1 and 1.00005 count as equal,
    // while 1 and 2 are reported and the radius follows the x scale: 16 * 0.1 * 1 = 1.6.
    struct Case {
        float xscale, yscale;
        int32_t points;
        float radius;
        const char* message;
    } cases[] = {
        {1.0f, 2.0f, 2, 1.6f,
         "Image scale for physics object using circle collision should not vary across axes: "
         "obj_ball\n"},
        {1.0f, 1.00005f, 2, 1.6f, nullptr},
        // Mirrored on both axes the circle is the same circle, not one of
        // negative radius that meets nothing.
        {-1.0f, -1.0f, 2, 1.6f, nullptr},
        {-2.0f, -2.0f, 2, 3.2f, nullptr},
        {1.0f, 1.0f, 1, 0.0f, "Corrupt shape data for obj_ball\n"}, // no radius in the data
    };
    for (const Case& c : cases) {
        // Only the count changes; the array still holds both points. With a count of 1 the radius
        // point is out of reach, so the radius is expected to be 0 and not 1.6.
        Object_Get(kBall)->physics_point_count = c.points;
        CInstance* ball = Placed(kBall, c.xscale, c.yscale);
        ASSERT_NE(Body(ball), nullptr);
        EXPECT_FLOAT_EQ(Body(ball)->GetFixtureList()->GetShape()->m_radius, c.radius);
        const std::string report = errors.Take();
        if (c.message == nullptr)
            EXPECT_TRUE(report.empty()) << report;
        else
            EXPECT_NE(report.find(c.message), std::string::npos) << report;
        // Each row begins without the ball of the row before it.
        Room_DeleteInstance(Run_Room, ball);
    }
}

TEST_F(ObjectBodies, AMirroredInstanceTakesItsPolygonPointsInReverse)
{
    ErrorCapture errors;
    // A scale of -1 on one axis turns a clockwise outline into a counter-clockwise one, so the
    // points have to be taken in the opposite order to keep a valid polygon.
    for (float xscale : {1.0f, -1.0f}) {
        CInstance* ramp = Placed(kRamp, xscale, 1.0f);
        ASSERT_NE(Body(ramp), nullptr) << xscale;
        EXPECT_EQ(Body(ramp)->GetType(), b2_kinematicBody);
        const auto* shape =
            static_cast<const b2PolygonShape*>(Body(ramp)->GetFixtureList()->GetShape());
        EXPECT_EQ(shape->m_count, 3);
        // The wedge has corners at x = 0 and x = 32. Unmirrored its leftmost corner stays at 0;
        // mirrored, the far corner lands at -32 * 0.1 = -3.2.
        float left = 0.0f;
        for (int i = 0; i < shape->m_count; ++i)
            left = std::min(left, shape->m_vertices[i].x);
        EXPECT_FLOAT_EQ(left, xscale < 0 ? -3.2f : 0.0f);
        Room_DeleteInstance(Run_Room, ramp);
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(ObjectBodies, TheMotionPhaseStepsOnlyRoomsWithAWorld)
{
    CInstance* ball = Placed(kBall, 1.0f, 1.0f);
    // Box2D does not move a sleeping body, and this one is made asleep, so without this line the
    // step would leave it where it is.
    Body(ball)->SetAwake(true);
    const float start = Body(ball)->GetPosition().y;
    EXPECT_TRUE(Physics_StepRoom(Run_Room, 60, false));
    EXPECT_GT(Body(ball)->GetPosition().y, start);
    // The result tells whether the room has a physics world, not whether anything moved, so
    // pausing must not change it.
    World()->paused = true;
    EXPECT_TRUE(Physics_StepRoom(Run_Room, 60, false))
        << "paused, the room still skips its collision pass";

    // This room never has m_PhysicsWorld set or a world created for it, so the step has nothing to
    // do and answers false.
    CRoom* plain = Room_Construct();
    EXPECT_FALSE(Physics_StepRoom(plain, 60, false));
    Room_Destroy(plain);
}
