// The physics builtins, called by name through the registry as compiled code
// calls them: their reports, the pixel and degree conversions, binding to
// targets, and forces, impulses and mass on the bodies of instances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/PhysicsScene.h"
#include "support/BuiltinCall.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Class.h"

namespace {

// Object indices, in the order of the list given to Build in SetUp.
constexpr int32_t kShip = 0, kRock = 1;
// Metres per pixel, so ten pixels make one metre. The expected lengths below are worked out with
// it unless a test sets another scale.
constexpr float kScale = 0.1f;

// Sets up a room with a physics world and two objects, and gives the tests short ways to call a
// builtin by name. Ids and results travel as doubles, as they do for the builtins themselves.
class PhysicsBuiltins : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        Builtins_RegisterAll();
        Build({{"obj_ship", -100}, {"obj_rock", -100}}, kScale);
        // Set for the ship alone, so object_get_physics can be asked about an object of each kind.
        Object_Get(kShip)->physics_enabled = 1;
    }
    void TearDown() override
    {
        PhysicsScene::TearDown();
        Function_Free();
    }

    // Turns a result that is not a real into NaN, which keeps "no result" apart from 0 and -1,
    // both of which are real answers here. NaN equals nothing, itself included, so callers must
    // test for it with isnan.
    static double Real(const RValue& value)
    {
        return RValue_Kind(&value) == VALUE_REAL ? value.val : NAN;
    }
    static double CallReal(const char* name, CInstance* self, std::vector<double> reals = {})
    {
        return Real(CallBuiltinReals(name, self, std::move(reals)));
    }
    // A fixture made through the builtins: a box of the half extents in pixels.
    static double BoxFixture(CInstance* self, double halfWidth, double halfHeight, double density)
    {
        // The returned id is what the later calls work on, and the caller deletes it. At a scale
        // of 0.1, a half width of 16 pixels becomes 1.6 metres.
        const double fixture = CallReal("physics_fixture_create", self);
        CallReal("physics_fixture_set_box_shape", self, {fixture, halfWidth, halfHeight});
        CallReal("physics_fixture_set_density", self, {fixture, density});
        return fixture;
    }
};

} // namespace

TEST_F(PhysicsBuiltins, AMissingRoomWorldFixtureOrBodyIsReportedAndTheGameGoesOn)
{
    // What exists when the builtin is called: no current room, a room without a world, or both.
    enum Scene { kNoRoom, kNoWorld, kWorld };
    // The table is written before the fixture is made, so its id is filled in later. The value is
    // used for no other argument in the table.
    constexpr double kFixture = -1000; // stands for a fixture that exists
    const char* M1 = "No room is available to create a physics world for";
    const char* M2 = "The current room does not have a physics world representation";
    const char* M3 = "The physics fixture does not exist";
    const char* M4 = "The instance does not have an associated physics representation";
    const char* M5 = "Cannot bind a fixture if no physics world exists for the current room";
    const char* M9 =
        "physics_pause_enable() The current room does not have a physics world representation";
    // A builtin that reports may still answer, so the result is checked as well as the text: the
    // binds give -1, while physics_set_friction gives 0.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        Scene scene;
        const char* report;
        double result; // NaN: none set
    } cases[] = {
        {"physics_world_create", {0.1}, kNoRoom, M1, NAN},
        {"physics_world_gravity", {0, 10}, kNoRoom, M1, NAN},
        {"physics_world_gravity", {0, 10}, kNoWorld, M2, NAN},
        {"physics_world_update_speed", {60}, kNoWorld, M2, NAN},
        {"physics_world_update_iterations", {4}, kNoRoom, M1, NAN},
        {"physics_pause_enable", {1}, kNoWorld, M9, NAN},
        {"physics_fixture_set_density", {999999, 1}, kWorld, M3, NAN},
        {"physics_fixture_set_circle_shape", {kFixture, 8}, kNoWorld, M2, NAN},
        {"physics_fixture_add_point", {kFixture, 8, 8}, kNoWorld, M2, NAN},
        {"physics_fixture_bind", {999999, -1}, kWorld, M3, -1},
        {"physics_fixture_bind", {kFixture, -1}, kNoWorld, M5, -1},
        {"physics_apply_force", {0, 0, 1, 1}, kWorld, M4, NAN},
        {"physics_apply_torque", {1}, kNoWorld, M4, NAN},
        {"physics_mass_properties", {1, 0, 0, 1}, kWorld, M4, NAN},
        {"physics_get_density", {0}, kWorld, M4, -1},
        {"physics_set_friction", {0, 1}, kWorld, M4, 0},
        {"physics_test_overlap", {0, 0, 0, -1}, kWorld, M4, 0},
        {"physics_remove_fixture", {-1, 0}, kNoWorld, M5, NAN},
    };
    ErrorCapture errors;
    // Kept in locals because the loop clears both pointers, and a cleared pointer could not be
    // found again through Run_Room.
    CRoom* room = Run_Room;
    CPhysicsWorld* world = World();
    // A rock that is never bound, so the calls needing a body fail for want of one even when the
    // world exists.
    CInstance* self = Add(kRock, 0.0f, 0.0f);
    const double fixture = CallReal("physics_fixture_create", self);
    for (const Case& c : cases) {
        // Set afresh for each case, so the order of the cases does not matter. The world hangs on
        // the saved room, which can be written to even while Run_Room is null.
        Run_Room = c.scene == kNoRoom ? nullptr : room;
        room->m_pPhysicsWorld = c.scene == kWorld ? world : nullptr;
        std::vector<double> args = c.args;
        for (double& arg : args)
            if (arg == kFixture) arg = fixture;
        const double result = CallReal(c.builtin, self, args);
        EXPECT_EQ(g_ErrorExitCode, 0) << c.builtin << " does not end the game";
        // Taken within the loop, so that each case is judged by its own report.
        const std::string report = errors.Take();
        EXPECT_NE(report.find(c.report), std::string::npos) << c.builtin << ": " << report;
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(result)) << c.builtin;
        else
            EXPECT_EQ(result, c.result) << c.builtin;
    }
    // The last case leaves the room without its world, so both pointers are put back before
    // tear-down.
    Run_Room = room;
    room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsBuiltins, BindingToAnObjectBindsEachOfItsLiveInstances)
{
    std::vector<CInstance*> ships;
    for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
        ships.push_back(Add(kShip, x, 0.0f));
    ships[3]->marked = 1; // destroyed
    // Made once and bound to many: binding copies from this fixture onto each body, and the
    // fixture stays usable for the next bind.
    const double fixture = BoxFixture(ships[0], 16, 8, 2);
    // The target is an object index here, so the bind reaches each ship that is not marked. The
    // answer is the fixture's index on the body, 0 for the first, not its id.
    EXPECT_EQ(CallReal("physics_fixture_bind", ships[0], {fixture, kShip}), 0.0)
        << "each got its first body";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(ships[i]->physics_object, nullptr) << i;
    EXPECT_EQ(ships[3]->physics_object, nullptr);

    // Target -1 means the calling instance itself. This is its second fixture, hence index 1,
    // placed 10 pixels to the side.
    EXPECT_EQ(CallReal("physics_fixture_bind_ext", ships[0], {fixture, -1, 10, 0}), 1.0);
    EXPECT_FLOAT_EQ(CallReal("physics_get_density", ships[0], {1}), 2.0f);
    EXPECT_EQ(CallReal("physics_get_density", ships[0], {7}), 0.0) << "not bound";
    // Changes the fixture on this body, found by its index there. Index 1 was bound with density 2
    // and index 0 now has 4.
    EXPECT_EQ(CallReal("physics_set_density", ships[0], {0, 4}), 0.0);
    EXPECT_FLOAT_EQ(CallReal("physics_get_density", ships[0], {0}), 4.0f);
    CallReal("physics_set_friction", ships[0], {0, 0.75});
    CallReal("physics_set_restitution", ships[0], {0, 0.5});
    EXPECT_FLOAT_EQ(CallReal("physics_get_friction", ships[0], {0}), 0.75f);
    EXPECT_FLOAT_EQ(CallReal("physics_get_restitution", ships[0], {0}), 0.5f);

    // The same call twice: 1 while the fixture is bound, 0 once it is gone. Without an instance to
    // act on, the answer is -1 instead.
    EXPECT_EQ(CallReal("physics_remove_fixture", ships[0], {-1, 1}), 1.0);
    EXPECT_EQ(CallReal("physics_remove_fixture", ships[0], {-1, 1}), 0.0);
    EXPECT_EQ(CallReal("physics_remove_fixture", ships[0], {kRock, 0}), -1.0)
        << "no instance with a body";
    CallReal("physics_fixture_delete", ships[0], {fixture});
    CallReal("physics_fixture_delete", ships[0], {fixture}); // gone already: no report
    // Ids are looked up at each bind, so a deleted one gives -1, as an id that never existed does.
    EXPECT_EQ(CallReal("physics_fixture_bind", ships[0], {fixture, kShip}), -1.0);
}

TEST_F(PhysicsBuiltins, FixtureSettersTakePixelsAndTheGroupsLowSixteenBits)
{
    CInstance* self = Add(kRock, 0.0f, 0.0f);
    const double id = CallReal("physics_fixture_create", self);
    // Looks up the record behind the id, so the setters can be checked before a body exists.
    CPhysicsFixture* fixture = PhysicsFixture_Find(int32_t(id));
    ASSERT_NE(fixture, nullptr);

    // 20 pixels at 0.1 metres each give a radius of 2 metres. The edge's end at (30, 10) becomes
    // (3, 1) in the same way.
    CallReal("physics_fixture_set_circle_shape", self, {id, 20});
    EXPECT_FLOAT_EQ(fixture->shape->m_radius, 2.0f);
    CallReal("physics_fixture_set_edge_shape", self, {id, 0, 0, 30, 10});
    EXPECT_EQ(fixture->points[1], b2Vec2(3.0f, 1.0f));
    // The value is cut to sixteen bits and then read as signed: 0x12345 loses its top digit, and
    // 0xFFFF becomes -1. The sign matters, because in Box2D fixtures sharing a negative group
    // never collide and those sharing a positive one always do.
    struct Group {
        double value;
        int16 group;
    } groups[] = {{0x12345, 0x2345}, {0xFFFF, -1}, {-2, -2}};
    for (const Group& g : groups) {
        CallReal("physics_fixture_set_collision_group", self, {id, g.value});
        EXPECT_EQ(fixture->definition.filter.groupIndex, g.group) << g.value;
    }
    CallReal("physics_fixture_set_kinematic", self, {id});
    CallReal("physics_fixture_set_awake", self, {id, 0});
    CallReal("physics_fixture_set_sensor", self, {id, 1});
    // The four numbers differ, so a setter that wrote to another's field would be noticed.
    CallReal("physics_fixture_set_linear_damping", self, {id, 0.25});
    CallReal("physics_fixture_set_angular_damping", self, {id, 0.5});
    CallReal("physics_fixture_set_restitution", self, {id, 0.3});
    CallReal("physics_fixture_set_friction", self, {id, 0.9});
    EXPECT_TRUE(fixture->kinematic);
    EXPECT_FALSE(fixture->awake);
    EXPECT_TRUE(fixture->definition.isSensor);
    EXPECT_FLOAT_EQ(fixture->linearDamping, 0.25f);
    EXPECT_FLOAT_EQ(fixture->angularDamping, 0.5f);
    EXPECT_FLOAT_EQ(fixture->definition.restitution, 0.3f);
    EXPECT_FLOAT_EQ(fixture->definition.friction, 0.9f);

    // Points in pixels; a refused one is reported, a concave one ends the game first.
    ErrorCapture errors;
    // Starts a new list of points. Were the edge's points still there, points[1] below would be
    // (3, 1) and not (1, 0).
    CallReal("physics_fixture_set_polygon_shape", self, {id});
    for (double x : {0.0, 10.0})
        CallReal("physics_fixture_add_point", self, {id, x, 0});
    EXPECT_EQ(fixture->points[1], b2Vec2(1.0f, 0.0f));
    EXPECT_TRUE(errors.Empty());
    // Two points have no winding, so nothing is reported until the third. From (0, 0) by (1, 0) to
    // (0.5, -1) in metres, the cross product of the two sides is 1 * -1 - 0 * -0.5 = -1, the
    // refused direction.
    CallReal("physics_fixture_add_point", self, {id, 5, -10});
    const std::string report = errors.Take();
    EXPECT_NE(report.find("is concave or ordered anti-clockwise"), std::string::npos) << report;
    CallReal("physics_fixture_delete", self, {id});
}

TEST_F(PhysicsBuiltins, WorldCreateInARoomWithAWorldOnlyChangesLaterConversions)
{
    CInstance* ship = Add(kShip, 0.0f, 0.0f);
    // Built while the scale is 0.1, so its half width is fixed at 1.6 metres.
    const double first = BoxFixture(ship, 16, 8, 1);
    CallReal("physics_fixture_bind", ship, {first, -1});
    CPhysicsWorld* world = World();
    Run_Room->m_Speed = 30;

    CallReal("physics_world_create", ship, {0.05});
    // The same world object as before: it is not rebuilt, so the bodies in it live on.
    EXPECT_EQ(World(), world);
    EXPECT_FLOAT_EQ(world->scale, 0.05f);
    EXPECT_EQ(world->updateSpeed, 30);
    // The cast holds because a box is stored as a polygon. Vertex 2 lies on the positive x side,
    // so its x is the half width.
    const auto* made = static_cast<const b2PolygonShape*>(Body(ship)->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(made->m_vertices[2].x, 1.6f) << "what was made keeps its metres";
    // The same 16 pixels at the new scale of 0.05 give 0.8 metres, half of the first box.
    const double second = BoxFixture(ship, 16, 8, 1);
    EXPECT_FLOAT_EQ(
        static_cast<const b2PolygonShape*>(PhysicsFixture_Find(int32_t(second))->shape.get())
            ->m_vertices[2]
            .x,
        0.8f);

    // A room without one gets a world of the room's speed and the default gravity.
    Room_Destroy(Run_Room);
    Run_Room = Room_Construct();
    // Set before the world is made, since the new world takes its update speed from the room at
    // that moment.
    Run_Room->m_Speed = 45;
    // A new instance makes the calls from here on, as the ship belonged to the room just
    // destroyed.
    CInstance* self = Add(kRock, 0.0f, 0.0f);
    CallReal("physics_world_create", self, {0.2});
    ASSERT_NE(World(), nullptr);
    EXPECT_TRUE(Run_Room->m_PhysicsWorld) << "the room knows it has a world";
    EXPECT_FLOAT_EQ(World()->scale, 0.2f);
    EXPECT_EQ(World()->updateSpeed, 45);
    EXPECT_EQ(World()->world->GetGravity(), b2Vec2(0.0f, 10.0f));
    // Gravity is passed through as given: (1, 2) stays (1, 2) although the scale is 0.2.
    CallReal("physics_world_gravity", self, {1, 2});
    CallReal("physics_world_update_speed", self, {90});
    CallReal("physics_world_update_iterations", self, {3});
    CallReal("physics_pause_enable", self, {1});
    EXPECT_EQ(World()->world->GetGravity(), b2Vec2(1.0f, 2.0f));
    EXPECT_EQ(World()->updateSpeed, 90);
    EXPECT_EQ(World()->iterations, 3);
    EXPECT_TRUE(World()->paused);
    for (double id : {first, second})
        CallReal("physics_fixture_delete", self, {id});
}

// A scale that is not a positive number would put every instance at an
// infinite or undefined position: it is refused and nothing changes.
TEST_F(PhysicsBuiltins, WorldCreateRefusesAScaleThatIsNoPositiveNumber)
{
    ErrorCapture errors;
    CInstance* self = Add(kRock, 0.0f, 0.0f);
    // NaN and infinity are refused along with zero and negatives. 1e-40 is positive as a double
    // but lies below the smallest normal float, about 1.2e-38, so it does not serve as a scale
    // either.
    for (double scale : {0.0, -0.1, double(NAN), double(INFINITY), 1e-40}) {
        CallReal("physics_world_create", self, {scale});
        EXPECT_FLOAT_EQ(World()->scale, kScale) << scale;
        EXPECT_NE(errors.Take().find("scale"), std::string::npos) << scale;
    }
    // The same refusal where no world exists yet: neither the world nor the room's flag for it may
    // appear.
    Room_Destroy(Run_Room);
    Run_Room = Room_Construct();
    CallReal("physics_world_create", self, {0.0});
    EXPECT_EQ(World(), nullptr);
    EXPECT_FALSE(Run_Room->m_PhysicsWorld);
    EXPECT_NE(errors.Take().find("scale"), std::string::npos);
}

TEST_F(PhysicsBuiltins, ForcesActDuringTheFirstSubStepOnlyAndImpulsesAtOnce)
{
    CInstance* ship = Add(kShip, 100.0f, 100.0f);
    const double fixture = BoxFixture(ship, 10, 10, 1);
    CallReal("physics_fixture_bind", ship, {fixture, -1});
    CallReal("physics_world_gravity", ship, {0, 0});
    CallReal("physics_world_update_speed", ship, {120}); // four steps a frame at 30
    const float mass = Body(ship)->GetMass();
    ASSERT_FLOAT_EQ(mass, 4.0f); // 2 m by 2 m at density 1

    // Applied at the ship's own position, so it pushes without turning.
    CallReal("physics_apply_force", ship, {100, 100, 8, 0});
    Frame(30);
    // One step of 1/120 second: 8 / 4 / 120 is about 0.017. Acting in all four steps of the frame,
    // the force would give four times that.
    EXPECT_FLOAT_EQ(Body(ship)->GetLinearVelocity().x, 8.0f / mass / 120.0f);

    const float before = Body(ship)->GetLinearVelocity().x;
    // Uses the ship's current position, which the frame has moved, so the impulse still goes
    // through the centre. It adds 2 / 4 = 0.5 with no frame run in between.
    CallReal("physics_apply_impulse", ship, {ship->x, ship->y, 2, 0});
    EXPECT_FLOAT_EQ(Body(ship)->GetLinearVelocity().x, before + 2.0f / mass);

    // Local vectors turn with the body: at 90 degrees, x becomes y.
    Body(ship)->SetTransform(Body(ship)->GetPosition(), kPhysicsPi / 2);
    // Velocities are cleared between the parts so that each expected value stands alone.
    Body(ship)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // The position is local as well, so (0, 0) is the body's own origin. The impulse of 4 along
    // local x gives 4 / 4 = 1 along world y.
    CallReal("physics_apply_local_impulse", ship, {0, 0, 4, 0});
    EXPECT_NEAR(Body(ship)->GetLinearVelocity().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Body(ship)->GetLinearVelocity().y, 1.0f);
    Body(ship)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // Local y turned by 90 degrees points along negative world x, hence the minus sign below. The
    // tolerance takes up the inexact sine and cosine.
    CallReal("physics_apply_local_force", ship, {0, 0, 0, 8});
    Frame(30);
    EXPECT_NEAR(Body(ship)->GetLinearVelocity().x, -8.0f / mass / 120.0f, 1e-6f);
    EXPECT_NEAR(Body(ship)->GetLinearVelocity().y, 0.0f, 1e-6f);

    CallReal("physics_apply_angular_impulse", ship, {1});
    EXPECT_GT(Body(ship)->GetAngularVelocity(), 0.0f);
    CallReal("physics_apply_torque", ship, {1});
    CallReal("physics_fixture_delete", ship, {fixture});

    // A body that is not dynamic takes nothing.
    CInstance* rock = Add(kRock, 300.0f, 100.0f);
    const double still = BoxFixture(rock, 10, 10, 0);
    // Must come before the bind, which is where the body is made and gets its type.
    CallReal("physics_fixture_set_kinematic", rock, {still});
    CallReal("physics_fixture_bind", rock, {still, -1});
    ASSERT_EQ(Body(rock)->GetType(), b2_kinematicBody);
    CallReal("physics_apply_impulse", rock, {300, 100, 5, 5});
    CallReal("physics_apply_force", rock, {300, 100, 5, 5});
    Frame(30);
    EXPECT_EQ(Body(rock)->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(rock->x, 300.0f);
    CallReal("physics_fixture_delete", rock, {still});
}

TEST_F(PhysicsBuiltins, AFrameThatTakesNoStepStillEndsTheForces)
{
    CInstance* ship = Add(kShip, 100.0f, 100.0f);
    const double fixture = BoxFixture(ship, 10, 10, 1);
    CallReal("physics_fixture_bind", ship, {fixture, -1});
    CallReal("physics_world_gravity", ship, {0, 0});
    // At speed 0 the frame takes no sub-step, so the force is still pending when the frame ends.
    CallReal("physics_world_update_speed", ship, {0});
    CallReal("physics_apply_force", ship, {100, 100, 8, 0});
    Frame(30);
    // One step a frame from here. A force carried over would show as 8 / 4 / 30, about 0.067,
    // where exactly zero is expected.
    CallReal("physics_world_update_speed", ship, {30});
    Frame(30);
    EXPECT_EQ(Body(ship)->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    CallReal("physics_fixture_delete", ship, {fixture});
}

TEST_F(PhysicsBuiltins, MassPropertiesTheLibraryWouldRefuseAreReported)
{
    ErrorCapture errors;
    CInstance* ship = Add(kShip, 0.0f, 0.0f);
    const double fixture = BoxFixture(ship, 10, 10, 1);
    CallReal("physics_fixture_bind", ship, {fixture, -1});

    // The arguments are mass, local centre in pixels, and inertia. With the centre at the origin,
    // both numbers reach the body unchanged.
    CallReal("physics_mass_properties", ship, {41, 0, 0, 3});
    EXPECT_FLOAT_EQ(Body(ship)->GetMass(), 41.0f);
    EXPECT_FLOAT_EQ(Body(ship)->GetInertia(), 3.0f);
    CallReal("physics_mass_properties", ship, {2, 10, 0, 1}); // 1 m out: 1 - 2 × 1² is not positive
    EXPECT_NE(errors.Take().find("physics_mass_properties: the inertia must exceed"),
              std::string::npos);
    EXPECT_FLOAT_EQ(Body(ship)->GetMass(), 41.0f) << "left as it was";
    // The same offset with enough inertia: 5 - 2 * 1² = 3 is positive, so it is accepted, and 10
    // pixels become 1 metre.
    CallReal("physics_mass_properties", ship, {2, 10, 0, 5});
    EXPECT_FLOAT_EQ(Body(ship)->GetLocalCenter().x, 1.0f);
    EXPECT_TRUE(errors.Empty());

    CallReal("physics_set_density", ship, {0, -1});
    EXPECT_NE(errors.Take().find("physics_set_density: density must be 0 or more"),
              std::string::npos);
    CallReal("physics_fixture_delete", ship, {fixture});
}

TEST_F(PhysicsBuiltins, OverlapIsTestedWithSelfsFixturesPlacedElsewhere)
{
    CInstance* ship = Add(kShip, 0.0f, 0.0f);
    CInstance* rock = Add(kRock, 100.0f, 0.0f);
    const double fixture = BoxFixture(ship, 10, 10, 1);
    CallReal("physics_fixture_bind", ship, {fixture, kShip});
    CallReal("physics_fixture_bind", ship, {fixture, kRock});
    // The rock's box runs from 90 to 110. The ship's right side reaches 95 when placed at 85, but
    // only 88 at 78. Turned by 45 degrees its corner lies 10 * √2, about 14.1, from the centre and
    // reaches 92.1.
    struct Case {
        double x, y, angle, target, overlap;
    } cases[] = {
        {0, 0, 0, -1, 1}, // self against its own body
        {500, 0, 0, -1, 0},   {85, 0, 0, kRock, 1},
        {78, 0, 0, kRock, 0}, {78, 0, 45, kRock, 1}, // the corner reaches out when turned
    };
    // The placement is only tried, and the ship's body stays at the origin. Had it moved along,
    // the second case would find the ship overlapping itself at 500.
    for (const Case& c : cases)
        EXPECT_EQ(CallReal("physics_test_overlap", ship, {c.x, c.y, c.angle, c.target}), c.overlap)
            << c.x << " " << c.angle << " " << c.target;
    EXPECT_NE(rock->physics_object, nullptr);
    CallReal("physics_fixture_delete", ship, {fixture});
}

TEST_F(PhysicsBuiltins, ObjectGetPhysicsTellsWhetherInstancesGetBodies)
{
    CInstance* self = Add(kRock, 0.0f, 0.0f);
    EXPECT_EQ(CallReal("object_get_physics", self, {kShip}), 1.0);
    EXPECT_EQ(CallReal("object_get_physics", self, {kRock}), 0.0);
    // 57 is no object of this scene, and it answers 0 like an object without physics.
    EXPECT_EQ(CallReal("object_get_physics", self, {57}), 0.0);
}
