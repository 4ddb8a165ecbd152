// Fixtures: points and their convexity, binding (bodies, types, what cannot
// be bound), and the 32 collision categories with the contact filter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/PhysicsScene.h"
#include "support/ErrorCapture.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

// Fixture definitions are filled in, bound to instances and then examined through the Box2D bodies
// that result. A shape setter comes first, then points, which are judged as they arrive; binding
// runs further checks, creates the body if the instance has none, and returns a binding id or -1.
// The later tests follow collision events into category slots and masks, which the filter consults
// when two fixtures meet; the events are given before the bodies are made. Reports are read back
// through an ErrorCapture that Take() empties.
class Fixtures : public PhysicsScene {};

// Metres where a point goes straight to PhysicsFixture_AddPoint; the dropped ball test lists
// pixels and multiplies by the world's scale.
struct Point {
    float x, y;
};

} // namespace

TEST_F(Fixtures, PolygonPointsMustGoRoundClockwiseOnTheScreenAndConvex)
{
    ErrorCapture errors;
    // With y pointing down, a positive cross product is a clockwise turn. (0,0), (1,0), (1,1) has
    // edges (1,0) and (0,1), giving 1; swapping the last two points gives -1. A straight run gives
    // 0 and is accepted. In the concave case the turn at the new point (1, 0.5), back towards the
    // start, gives -1, so the closing edge counts too.
    struct Case {
        const char* name;
        std::vector<Point> points;
        // One expected answer for each AddPoint call; the first two points make no turn yet and
        // are accepted in either order.
        std::vector<bool> taken;
        bool concave;
    } cases[] = {
        {"clockwise", {{0, 0}, {1, 0}, {1, 1}}, {true, true, true}, false},
        {"anti-clockwise", {{0, 0}, {1, 1}, {1, 0}}, {true, true, false}, true},
        {"collinear points", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}}, {true, true, true, true}, false},
        {"concave", {{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}}, {true, true, true, false}, true},
    };
    for (const Case& c : cases) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetPolygonShape(fixture);
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(PhysicsFixture_AddPoint(fixture, c.points[i].x, c.points[i].y), c.taken[i])
                << c.name << " " << i;
        EXPECT_EQ(fixture->points.size(), c.points.size()) << c.name << ": a refused point stays";
        const std::string report = errors.Take();
        const std::string expected = "ERROR: The polygon shape for fixture " +
                                     std::to_string(fixture->id) +
                                     " is concave or ordered anti-clockwise";
        EXPECT_EQ(report.find(expected) != std::string::npos, c.concave)
            << c.name << ": " << report;
        PhysicsFixture_Delete(fixture->id);
    }
}

TEST_F(Fixtures, APolygonTakesEightPointsAndEveryShapeSetterStartsAgain)
{
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    PhysicsFixture_SetPolygonShape(fixture);
    for (int k = 0; k < 8; ++k) {
        const float angle =
            float(k) * kPhysicsPi / 4.0f; // clockwise on a screen whose y points down
        EXPECT_TRUE(PhysicsFixture_AddPoint(fixture, std::cos(angle), std::sin(angle))) << k;
    }
    // Eight is Box2D's usual polygon limit. Unlike a point refused for a wrong turn, one over the
    // limit is not stored, so the count stays at 8.
    EXPECT_FALSE(PhysicsFixture_AddPoint(fixture, 1.0f, 0.1f)) << "a ninth point";
    EXPECT_EQ(fixture->points.size(), 8u);

    PhysicsFixture_SetPolygonShape(fixture);
    EXPECT_TRUE(fixture->points.empty());
    PhysicsFixture_SetCircleShape(fixture, 1.0f);
    EXPECT_FALSE(PhysicsFixture_AddPoint(fixture, 0.0f, 0.0f)) << "a circle takes no points";
    PhysicsFixture_SetChainShape(fixture, false);
    // Twelve points that zigzag between y 0 and 1 turn both ways: neither the limit of eight nor
    // the convexity rule applies to a chain.
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(PhysicsFixture_AddPoint(fixture, float(k), float(k % 2)));
    // The id is copied out because the fixture must not be read once it is deleted.
    const int32_t id = fixture->id;
    EXPECT_TRUE(PhysicsFixture_Delete(id));
    EXPECT_FALSE(PhysicsFixture_Delete(id));
    EXPECT_EQ(PhysicsFixture_Find(id), nullptr);
}

TEST_F(Fixtures, ChainsAndEdgesAreBuiltFromTheirPoints)
{
    Build({{"obj_wall", -100}});
    struct Case {
        bool loop;
        // Four points make three edges in an open chain; a loop adds the one from the last point
        // back to the first.
        int32_t children;
    } cases[] = {{false, 3}, {true, 4}};
    for (const Case& c : cases) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        PhysicsFixture_SetChainShape(fixture, c.loop);
        for (Point p : {Point{0, 0}, Point{1, 0}, Point{1, 1}, Point{0, 1}})
            PhysicsFixture_AddPoint(fixture, p.x, p.y);
        CInstance* wall = Add(0, 0.0f, 0.0f);
        EXPECT_EQ(PhysicsFixture_Bind(World(), fixture, wall, 0.0f, 0.0f), 0);
        // Bound twice, the chain is built afresh.
        EXPECT_EQ(PhysicsFixture_Bind(World(), fixture, wall, 0.0f, 0.0f), 1);
        // How many library fixtures a binding makes is left open; each one on the body must hold
        // the full set of edges.
        for (b2Fixture* made = Body(wall)->GetFixtureList(); made != nullptr;
             made = made->GetNext())
            EXPECT_EQ(made->GetShape()->GetChildCount(), c.children) << (c.loop ? "loop" : "chain");
        PhysicsFixture_Delete(fixture->id);
    }
    CPhysicsFixture* edge = PhysicsFixture_Create();
    PhysicsFixture_SetEdgeShape(edge, 0.0f, 0.0f, 2.0f, 0.0f);
    CInstance* line = Add(0, 0.0f, 0.0f);
    PhysicsFixture_Bind(World(), edge, line, 0.0f, 0.0f);
    const auto* made = static_cast<const b2EdgeShape*>(Body(line)->GetFixtureList()->GetShape());
    EXPECT_EQ(made->m_vertex2, b2Vec2(2.0f, 0.0f));
    EXPECT_FALSE(made->m_oneSided);
    PhysicsFixture_Delete(edge->id);
}

// A chain has no side: a ball dropped on it stays on top whichever way its
// points were given.
TEST_F(Fixtures, ChainsHoldBodiesOnBothSidesWhicheverWayTheyAreDrawn)
{
    constexpr int32_t kWall = 0, kBall = 1;
    Build({{"obj_wall", -100}, {"obj_ball", -100}});
    // Without a collision event between them the wall and ball would get no category, and the ball
    // would fall through whatever the chain's shape.
    Meet({{kWall, kBall}});
    struct Case {
        const char* name;
        bool loop;
        std::vector<Point> points; // pixels
        float top;                 // the surface the ball falls on
    } cases[] = {
        {"floor left to right", false, {{0, 100}, {100, 100}, {200, 100}}, 100},
        {"floor right to left", false, {{200, 100}, {100, 100}, {0, 100}}, 100},
        {"loop clockwise on the screen", true, {{0, 60}, {200, 60}, {200, 140}, {0, 140}}, 60},
        {"loop anti-clockwise on the screen", true, {{0, 60}, {0, 140}, {200, 140}, {200, 60}}, 60},
    };
    for (const Case& c : cases) {
        CPhysicsFixture* chain = PhysicsFixture_Create();
        PhysicsFixture_SetChainShape(chain, c.loop);
        for (Point p : c.points)
            PhysicsFixture_AddPoint(chain, p.x * World()->scale, p.y * World()->scale);
        CInstance* wall = Add(kWall, 0.0f, 0.0f);
        const int32_t binding = PhysicsFixture_Bind(World(), chain, wall, 0.0f, 0.0f);
        ASSERT_GE(binding, 0) << c.name;
        // The body keeps its own copy of the chain, so the definition can go before the first
        // frame.
        PhysicsFixture_Delete(chain->id);
        CInstance* ball = Add(kBall, 100.0f, c.top - 40.0f);
        BindCircle(ball, 8.0f, 1.0f);
        for (int frame = 0; frame < 90; ++frame) Frame(60);
        // A ball of radius 8 at rest has its centre 8 pixels above the surface: near 92 for a
        // surface at 100, between the limits of 88 and 100.
        EXPECT_LT(ball->y, c.top) << c.name << ": the ball went through";
        EXPECT_GT(ball->y, c.top - 12.0f) << c.name << ": the ball rests on it";
        // Removing the binding takes the whole chain, no side left behind.
        EXPECT_TRUE(CPhysicsObject_RemoveFixture(wall->physics_object, binding)) << c.name;
        EXPECT_EQ(Body(wall)->GetFixtureList(), nullptr) << c.name;
        for (CInstance* gone : {wall, ball}) Room_DeleteInstance(Run_Room, gone);
    }
}

// The library would stop the whole process on these; they are reported and
// nothing is bound.
TEST_F(Fixtures, WhatTheLibraryWouldRefuseIsReportedAndNotBound)
{
    Build({{"obj_crate", -100}});
    ErrorCapture errors;
    // A radius that is not a number fails every ordered comparison, so a check for "below 0" would
    // let it through; the check has to be that the radius is 0 or more.
    struct Case {
        const char* name;
        void (*make)(CPhysicsFixture*);
        const char* report;
    } cases[] = {
        {"no shape", [](CPhysicsFixture*) {}, "No fixture shape data present for obj_crate"},
        {"two polygon points",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetPolygonShape(f);
             PhysicsFixture_AddPoint(f, 0, 0);
             PhysicsFixture_AddPoint(f, 1, 0);
         },
         "Too few vertices in polygon shape fixture for obj_crate"},
        {"points on a line",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetPolygonShape(f);
             // A straight run passes the check made as points are added, so it is left to binding
             // to find that it has no area.
             for (float x : {0.0f, 1.0f, 2.0f})
                 PhysicsFixture_AddPoint(f, x, 0);
         },
         "lie on one line or on top of each other"},
        {"points welded together",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetPolygonShape(f);
             // Box2D merges polygon points closer than half its linear slop, 0.0025 metres by
             // default. These are at most about 0.0014 apart, so they collapse into one.
             for (Point p : {Point{0, 0}, Point{0.001f, 0}, Point{0.001f, 0.001f}})
                 PhysicsFixture_AddPoint(f, p.x, p.y);
         },
         "lie on one line or on top of each other"},
        {"flat box", [](CPhysicsFixture* f) { PhysicsFixture_SetBoxShape(f, 1.0f, 0.0f); },
         "a box needs a positive width and height"},
        {"short loop",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetChainShape(f, true);
             PhysicsFixture_AddPoint(f, 0, 0);
             PhysicsFixture_AddPoint(f, 1, 0);
         },
         "a chain loop needs at least 3 points"},
        {"repeated chain point",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetChainShape(f, false);
             for (Point p : {Point{0, 0}, Point{1, 0}, Point{1, 0}})
                 PhysicsFixture_AddPoint(f, p.x, p.y);
         },
         "two neighbouring points of the chain lie on top of each other"},
        {"negative circle", [](CPhysicsFixture* f) { PhysicsFixture_SetCircleShape(f, -0.5f); },
         "a circle needs a radius of 0 or more"},
        {"circle of no number",
         [](CPhysicsFixture* f) { PhysicsFixture_SetCircleShape(f, std::nanf("")); },
         "a circle needs a radius of 0 or more"},
        {"negative damping",
         [](CPhysicsFixture* f) {
             PhysicsFixture_SetCircleShape(f, 1.0f);
             // The shape is valid and the damping is written straight to the field, so nothing
             // looks at it until binding.
             f->linearDamping = -1.0f;
         },
         "damping must be 0 or more"},
    };
    for (const Case& c : cases) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        c.make(fixture);
        errors.Take();
        CInstance* crate = Add(0, 0.0f, 0.0f);
        EXPECT_EQ(PhysicsFixture_Bind(World(), fixture, crate, 0.0f, 0.0f), -1) << c.name;
        // The checks have to come before the body is created: a refused first fixture leaves the
        // instance without one, and the world's body count below stays at 0.
        EXPECT_EQ(crate->physics_object, nullptr) << c.name;
        const std::string report = errors.Take();
        EXPECT_NE(report.find(c.report), std::string::npos) << c.name << ": " << report;
        PhysicsFixture_Delete(fixture->id);
    }
    EXPECT_EQ(World()->world->GetBodyCount(), 0);
}

TEST_F(Fixtures, ABodyKeepsItsTypeUntilItHasNoFixtureLeft)
{
    Build({{"obj_crate", -100}});
    CInstance* crate = Add(0, 0.0f, 0.0f);
    EXPECT_EQ(BindBox(crate, 8.0f, 8.0f, 1.0f), 0);
    // A density of 0 would make a new body static, but the type was settled by the first fixture
    // and its density of 1.
    EXPECT_EQ(BindBox(crate, 4.0f, 4.0f, 0.0f), 1);
    EXPECT_EQ(Body(crate)->GetType(), b2_dynamicBody) << "a second fixture keeps the type";

    EXPECT_TRUE(CPhysicsObject_RemoveFixture(crate->physics_object, 0));
    EXPECT_FALSE(CPhysicsObject_RemoveFixture(crate->physics_object, 0)) << "already gone";
    EXPECT_TRUE(CPhysicsObject_RemoveFixture(crate->physics_object, 1));
    ASSERT_NE(crate->physics_object, nullptr) << "the body stays without fixtures";
    EXPECT_EQ(Body(crate)->GetFixtureList(), nullptr);

    // Ids 0 and 1 are both gone, yet the next is 2, so an old id that was kept cannot name a newer
    // fixture.
    EXPECT_EQ(BindBox(crate, 8.0f, 8.0f, 0.0f), 2) << "binding ids are never reused";
    EXPECT_EQ(Body(crate)->GetType(), b2_staticBody)
        << "a body without fixtures takes the new type";
}

TEST_F(Fixtures, ChildrenThatInheritAllTheirCollisionsShareTheirParentsCategory)
{
    constexpr int32_t kShip = 0, kScout = 1, kFreighter = 2, kRock = 3, kDust = 4;
    Build({{"obj_ship", -100},
           {"obj_scout", kShip},
           {"obj_freighter", kShip},
           {"obj_rock", -100},
           {"obj_dust", -100}});
    // Only the ship itself is paired with the rock; the scout and freighter have no events of
    // their own and take the ship's.
    Meet({{kShip, kRock}});
    CInstance* scout = Add(kScout, 0.0f, 0.0f);
    CInstance* freighter = Add(kFreighter, 100.0f, 0.0f);
    CInstance* rock = Add(kRock, 200.0f, 0.0f);
    CInstance* dust = Add(kDust, 300.0f, 0.0f);
    for (CInstance* instance : {scout, freighter, rock, dust})
        BindBox(instance, 8.0f, 8.0f, 1.0f);

    const int32_t shipSlot = scout->physics_object->categorySlot;
    const int32_t rockSlot = rock->physics_object->categorySlot;
    ASSERT_GE(shipSlot, 0);
    ASSERT_GE(rockSlot, 0);
    EXPECT_EQ(freighter->physics_object->categorySlot, shipSlot);
    EXPECT_NE(rockSlot, shipSlot);
    EXPECT_EQ(World()->categories[shipSlot].object, kShip);
    // The link goes both ways: each mask holds exactly the other's category bit, with the ship and
    // its children counting as one.
    EXPECT_EQ(World()->categories[shipSlot].mask, World()->categories[rockSlot].category);
    EXPECT_EQ(World()->categories[rockSlot].mask, World()->categories[shipSlot].category);
    EXPECT_EQ(dust->physics_object->categorySlot, -1);

    // The scout's fixture, made before the rock had a category, was brought
    // up to date when the rock's body was made.
    b2Fixture* scoutFixture = Body(scout)->GetFixtureList();
    b2Fixture* rockFixture = Body(rock)->GetFixtureList();
    EXPECT_TRUE(World()->filter.ShouldCollide(scoutFixture, rockFixture));
    // No event pairs ships with ships, so sharing a category does not make its members meet.
    EXPECT_FALSE(World()->filter.ShouldCollide(scoutFixture, Body(freighter)->GetFixtureList()));
}

TEST_F(Fixtures, GroupsDecideBeforeCategories)
{
    Build({{"obj_crate", -100}});
    CInstance* a = Add(0, 0.0f, 0.0f);
    CInstance* b = Add(0, 100.0f, 0.0f);
    BindBox(a, 8.0f, 8.0f, 1.0f);
    BindBox(b, 8.0f, 8.0f, 1.0f);
    b2Fixture* fa = Body(a)->GetFixtureList();
    b2Fixture* fb = Body(b)->GetFixtureList();
    struct Case {
        int16 groupA, groupB;
        uint32_t maskA, maskB;
        bool collide;
    } cases[] = {
        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {0, 0, 0xFFFFFFFFu, 0x0000FFFFu, false},   // b's mask lacks a's category bit 16
        {3, 3, 0, 0, true},                        // the same positive group always meets
        {-3, -3, 0xFFFFFFFFu, 0xFFFFFFFFu, false}, // the same negative group never does
        {3, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        b2Filter filter;
        filter.groupIndex = c.groupA;
        fa->SetFilterData(filter);
        filter.groupIndex = c.groupB;
        fb->SetFilterData(filter);
        // Bits 16 and 20 lie beyond the 16-bit category and mask fields of b2Filter, so the cases
        // that turn on them need the full 32-bit values set here; only the group comes from
        // b2Filter. Unequal groups, 3 and 4, fall back on the masks.
        PhysicsFilter_Set(fa, 1u << 16, c.maskA);
        PhysicsFilter_Set(fb, 1u << 20, c.maskB);
        EXPECT_EQ(World()->filter.ShouldCollide(fa, fb), c.collide) << c.groupA << " " << c.groupB;
    }
}

TEST_F(Fixtures, PastThirtyTwoCategoriesAnObjectMeetsNothing)
{
    Object_Init();
    // Object 0 is paired with each of the others, so all 34 need a category, two more than a
    // 32-bit mask has bits for.
    for (int32_t i = 0; i < 34; ++i) {
        CObject_SetName(Object_Get(Object_Add()), ("obj_" + std::to_string(i)).c_str());
        if (i > 0) {
            World_GiveEvent(i, EVENT_COLLISION, 0, kNoteCode);
            World_GiveEvent(0, EVENT_COLLISION, i, kNoteCode);
        }
    }
    Object_RebuildCollisionPairs();
    Run_Room = Room_Construct();
    Run_Room->m_pPhysicsWorld = PhysicsWorld_Create(0.1f, 60);

    ErrorCapture errors;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < 34; ++i) {
        instances.push_back(Add(i, float(i) * 100.0f, 0.0f));
        BindBox(instances.back(), 8.0f, 8.0f, 1.0f);
    }
    // Slots are given out in the order of binding: objects 0 to 31 take them all, and 32 goes
    // without.
    EXPECT_EQ(instances[31]->physics_object->categorySlot, 31);
    EXPECT_EQ(instances[32]->physics_object->categorySlot, -1);
    EXPECT_NE(
        errors.Take().find(
            "Unable to assign a collision category for object obj_32.\nConsider using parenting "
            "to reduce collision overheads where possible."),
        std::string::npos);
    // Running out is reported but does not stop the binding: the body and its fixture exist, with
    // nothing for the filter to match on.
    EXPECT_EQ(Body(instances[32])->GetFixtureList()->GetUserData().pointer, 0u)
        << "no category, no mask";
}
