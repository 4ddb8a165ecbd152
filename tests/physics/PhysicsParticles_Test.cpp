// The particles of a physics world: groups keep their particles and mass,
// particles land on bodies and stay out of them, each flag changes what the
// particles do, and the world's group table, data export and builtins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsWorld_Particles.h"
#include "physics/PhysicsBuiltinCall.h"
#include "support/BuiltinRegistry.h"

namespace {

// Fills the particle system of a room's physics world with single particles or groups, steps
// frames and reads positions, velocities, counts and group values back. A group is made in three
// calls in a fixed order, begin, shape and end, and the end returns its slot in the group table,
// or -1 when it is refused. Calls on the world mostly take pixels, while the system's own arrays
// hold metres, so tests divide by kScale when they compare. Deleted particles leave during the
// next step, which is why deletions are followed by a frame. Many tests run the same scene twice,
// as plain water and with a flag, so a check that would pass anyway shows up.
constexpr int32_t kFloor = 0;
constexpr float kScale = 0.1f;

class PhysicsParticles : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        Build({{"obj_floor", -100}}, kScale);
        // The radius fixes the numbers used below: the diameter is 0.5 metres and groups are laid
        // out 0.375 metres apart, which is 3.75 pixels.
        System().SetRadius(0.25f); // metres: 2.5 pixels
    }
    // Looks the system up through the current world at each call, so it stays right after the
    // world has been replaced. A reference kept across that would dangle.
    static CParticleSystem& System() { return *World()->particles; }
    // A box group of the half extents in pixels, at rest; its index.
    static int32_t Group(float x, float y, float halfWidth, float halfHeight, uint32_t flags = 0,
                         uint32_t groupFlags = 0)
    {
        // After the position come the angle, the velocity, the angular velocity, the colour, the
        // alpha, the strength and the category. The shape call between begin and end decides where
        // the particles go.
        PhysicsWorld_GroupBegin(World(), flags, groupFlags, x, y, 0, 0, 0, 0, 0xFF, 1, 1, 0);
        PhysicsWorld_GroupBox(World(), halfWidth, halfHeight);
        return PhysicsWorld_GroupEnd(World());
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Frame();
    }
    enum class Line { kEdge, kChain, kLoop };
    // A floor bound to a new instance through the points (pixels): an edge
    // from the first to the last, or a chain or a loop through them all.
    CInstance* AddFloor(Line line, const std::vector<b2Vec2>& points)
    {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        if (line == Line::kEdge) {
            PhysicsFixture_SetEdgeShape(fixture, points.front().x * kScale,
                                        points.front().y * kScale, points.back().x * kScale,
                                        points.back().y * kScale);
        } else {
            // The chain is chosen before the points go in, because AddPoint adds to the shape the
            // fixture already has.
            PhysicsFixture_SetChainShape(fixture, line == Line::kLoop);
            for (const b2Vec2& p : points)
                PhysicsFixture_AddPoint(fixture, p.x * kScale, p.y * kScale);
        }
        // The instance stands at the origin, so the points, given relative to it, are also room
        // positions.
        CInstance* instance = Add(kFloor, 0, 0);
        EXPECT_GE(PhysicsFixture_Bind(World(), fixture, instance, 0, 0), 0);
        // The body keeps what it needs once the fixture is bound, so this description can be
        // deleted at once.
        PhysicsFixture_Delete(fixture->id);
        return instance;
    }
};

} // namespace

TEST_F(PhysicsParticles, AGroupKeepsItsCountAndMassAsItFallsOntoAFloor)
{
    CInstance* floor = Add(kFloor, 100, 200);
    BindBox(floor, 400, 10, 0.0f);
    const int32_t group = Group(100, 100, 20, 20);
    ASSERT_EQ(group, 0);
    // 4 / 0.375 is about 10.7, so 11 particles fit along each side and the group holds 121. Each
    // has the mass of one lattice cell, 0.375 * 0.375 at density 1, which makes about 17 in total.
    const float count = PhysicsWorld_GroupValue(World(), group, kGroupCount);
    // A 4 by 4 metre box on a lattice of 0.375 metres.
    EXPECT_GT(count, 100.0f);
    EXPECT_EQ(count, float(System().Count()));
    const float mass = PhysicsWorld_GroupValue(World(), group, kGroupMass);
    EXPECT_FLOAT_EQ(mass, count * 0.375f * 0.375f) << "density 1 times a lattice cell each";

    Frames(120);
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), group, kGroupCount), count);
    EXPECT_FLOAT_EQ(PhysicsWorld_GroupValue(World(), group, kGroupMass), mass);
    // The floor's top is at 190 pixels: they lie on it, none inside it.
    float lowest = 0.0f;
    // Y grows downward, so the lowest particle is the one with the greatest y. The floor's centre
    // is at 200 with a half height of 10, which puts its top at 190.
    for (const b2Vec2& p : System().positions) {
        EXPECT_LT(p.y / kScale, 190.0f + 0.5f) << "inside the floor at " << p.x / kScale;
        lowest = std::max(lowest, p.y / kScale);
    }
    // 185 is one particle diameter (5 pixels) above the floor's top, so at least one particle must
    // have come down to it.
    EXPECT_GT(lowest, 185.0f) << "they fell onto it";
    EXPECT_NEAR(PhysicsWorld_GroupValue(World(), group, kGroupVelocityY), 0.0f, 20.0f)
        << "and came to rest";
}

TEST_F(PhysicsParticles, AFastParticleDoesNotPassThroughAThinBody)
{
    CInstance* wall = Add(kFloor, 200, 100);
    BindBox(wall, 1, 50, 0.0f);
    // Without gravity the flight stays level, so the particle has to meet the wall and cannot drop
    // below it.
    PhysicsWorld_SetGravity(World(), 0, 0);
    // 3000 pixels a second crosses the 2-pixel wall within one step.
    const int32_t index = PhysicsWorld_CreateParticle(World(), 0, 100, 100, 3000, 0, 0, 1, 0);
    Frames(30);
    // At 60 steps a second the particle moves 50 pixels a step: from 100 to 150, to 200, to 250.
    // Looking only at where a step ends could miss a wall reaching from 199 to 201, so the path
    // itself has to be checked. 199 is the wall's near face.
    EXPECT_LT(System().positions[size_t(index)].x / kScale, 199.0f);
}

TEST_F(PhysicsParticles, FlagsChangeWhatParticlesDo)
{
    PhysicsWorld_SetGravity(World(), 0, 0);
    // Two particles side by side, 0.6 of a diameter apart: b moves across
    // a's line. What a does in one frame tells the flag apart from water.
    struct Case {
        const char* what;
        uint32_t flags;
        // Reads particle 0, which is a, the left one of the two. A negative x velocity means it
        // was pushed away from b, a positive one that it was pulled toward b, and a positive y
        // velocity that it was dragged along b's way.
        bool (*changed)(const CParticleSystem& s);
    } cases[] = {
        {"viscous: a is drawn along with b", kParticleViscous,
         [](const CParticleSystem& s) { return s.velocities[0].y > 0.1f; }},
        {"powder: they push apart", kParticlePowder,
         [](const CParticleSystem& s) { return s.velocities[0].x < -0.1f; }},
        {"tensile: they pull together", kParticleTensile,
         [](const CParticleSystem& s) { return s.velocities[0].x > 0.01f; }},
        {"colour mixing: red takes on blue", kParticleColourMixing,
         [](const CParticleSystem& s) { return s.colours[0].b > 0; }},
        {"wall: a stays put though pushed", kParticleWall | kParticlePowder,
         [](const CParticleSystem& s) { return s.positions[0].x == 0.0f; }},
        {"zombie: both go at the next step", kParticleZombie,
         [](const CParticleSystem& s) { return s.Count() == 0; }},
        {"repulsive: they push apart", kParticleRepulsive,
         [](const CParticleSystem& s) { return s.velocities[0].x < -0.1f; }},
        {"reactive: they pair as they meet and a is pulled after b",
         kParticleReactive | kParticleSpring,
         [](const CParticleSystem& s) { return s.velocities[0].x > 0.0f; }},
    };
    for (const Case& c : cases) {
        // Every case runs as water first, where the change must not appear, and then with its
        // flags, where it must. A condition that also held for water would prove nothing about the
        // flag.
        for (uint32_t flags : {uint32_t(kParticleWater), c.flags}) {
            // Emptying the system first makes a index 0 and b index 1 again, as the conditions
            // expect. A particle leaves during a step, so each DestroyParticle is followed by a
            // Solve.
            CParticleSystem& s = System();
            while (s.Count() > 0) s.DestroyParticle(s.Count() - 1), s.Solve(1.0f / 60.0f);
            // 0.6 * 2 * 0.25 = 0.3 metres, or 3 pixels. That is well inside one diameter, so the
            // two are in contact from the start.
            const float apart = 0.6f * 2.0f * s.Radius();
            // The low byte of a colour is red: 0x0000FF is red and 0xFF0000 is blue. The colour
            // case starts a with no blue at all, so the smallest mixing shows.
            const int32_t a = PhysicsWorld_CreateParticle(World(), flags, 0, 0, 0, 0, 0x0000FF, 1, 0);
            const int32_t b = PhysicsWorld_CreateParticle(World(), flags, apart / kScale, 0, 0, 30,
                                                          0xFF0000, 1, 0);
            ASSERT_EQ(a, 0);
            ASSERT_EQ(b, 1);
            // A wall particle does not move, and two of them would not show that a resists a push,
            // so b becomes plain powder. The condition looks at the case's flags, so this also
            // happens in its water round, which is then skipped.
            if (c.flags & kParticleWall) s.flags[1] = kParticlePowder; // only a is a wall
            Frame();
            if (flags == kParticleWater) {
                if (c.flags & kParticleWall) continue; // water moves; wall is the case below
                EXPECT_FALSE(c.changed(s)) << c.what << " (as water)";
            } else {
                EXPECT_TRUE(c.changed(s)) << c.what;
            }
        }
    }
}

TEST_F(PhysicsParticles, SpringParticlesHoldOnToTheirNeighbours)
{
    PhysicsWorld_SetGravity(World(), 0, 0);
    for (uint32_t flags : {uint32_t(kParticleWater), uint32_t(kParticleSpring),
                           uint32_t(kParticleElastic)}) {
        CParticleSystem& s = System();
        const int32_t group = Group(0, 0, 5, 5, flags);
        ASSERT_GE(group, 0);
        const int32_t first = PhysicsWorld_Group(World(), group)->firstIndex;
        // 4 * 0.25 = 1 metre to the left, twice the diameter, so the particle touches no other.
        // Any velocity it gains must come from a bond made when the group was created.
        s.positions[size_t(first)].x -= 4.0f * s.Radius(); // pulled well clear of the group
        Frame();
        // With no gravity and no contact nothing acts on a water particle, so its velocity is
        // exactly zero. A positive x velocity points back to the group.
        if (flags == kParticleWater)
            EXPECT_EQ(s.velocities[size_t(first)].x, 0.0f) << "nothing holds water";
        else
            EXPECT_GT(s.velocities[size_t(first)].x, 0.1f) << flags << " pulls it back";
        // The delete and the frame leave the system empty, so the next round's group does not mix
        // with this one's particles.
        PhysicsWorld_GroupDelete(World(), group);
        Frame();
        EXPECT_EQ(s.Count(), 0);
    }
}

TEST_F(PhysicsParticles, ARigidGroupKeepsItsShapeAsItTurns)
{
    PhysicsWorld_SetGravity(World(), 0, 0);
    PhysicsWorld_GroupBegin(World(), 0, kParticleGroupRigid, 100, 100, 0, 0, 0, 90, 0, 1, 1, 0);
    PhysicsWorld_GroupBox(World(), 10, 5);
    const int32_t group = PhysicsWorld_GroupEnd(World());
    const CParticleGroup* g = PhysicsWorld_Group(World(), group);
    // lastIndex is one past the group's last particle, hence the - 1. Turning keeps the distance
    // between two particles of a rigid body, so a change would mean that the shape had given way.
    const float before = b2Distance(System().positions[size_t(g->firstIndex)],
                                    System().positions[size_t(g->lastIndex - 1)]);
    Frames(30);
    EXPECT_NEAR(b2Distance(System().positions[size_t(g->firstIndex)],
                           System().positions[size_t(g->lastIndex - 1)]),
                before, 0.05f);
    EXPECT_NEAR(PhysicsWorld_GroupValue(World(), group, kGroupAngle), 45.0f, 3.0f)
        << "half a second at 90 degrees a second";
    EXPECT_NEAR(PhysicsWorld_GroupValue(World(), group, kGroupAngularVelocity), 90.0f, 3.0f);
}

TEST_F(PhysicsParticles, TheGroupTableReusesFreedSlotsAndJoinsGroups)
{
    EXPECT_EQ(Group(0, 0, 5, 5), 0);
    EXPECT_EQ(Group(100, 0, 5, 5), 1);
    EXPECT_EQ(Group(200, 0, 5, 5), 2);
    const float each = PhysicsWorld_GroupValue(World(), 0, kGroupCount);
    PhysicsWorld_GroupDelete(World(), 1);
    // The slot reads as empty at once, although the group's particles stay until the next step.
    // The new group takes slot 1 before they have gone, so they must no longer count toward it.
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), 1, kGroupCount), 0.0f) << "a free slot";
    EXPECT_EQ(Group(300, 0, 5, 5), 1);
    Frame(); // the deleted group's particles go
    // Four groups of equal size were made and one was deleted, which leaves three times the count
    // of one.
    EXPECT_EQ(System().Count(), int32_t(3 * each));

    // The first index takes the particles of the second: slot 0 is emptied into slot 2 and then
    // freed, and the next group gets it.
    PhysicsWorld_GroupJoin(World(), 2, 0);
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), 2, kGroupCount), 2 * each);
    EXPECT_EQ(PhysicsWorld_Group(World(), 0), nullptr) << "the joined group's slot is free";
    EXPECT_EQ(Group(0, 0, 5, 5), 0);
    for (int32_t i = 0; i < 3; ++i) {
        const CParticleGroup* g = PhysicsWorld_Group(World(), i);
        ASSERT_NE(g, nullptr) << i;
        // A group is a run from firstIndex up to lastIndex, so joining has to move particles until
        // both parts lie side by side. A box of 1 by 1 metre is about 1.4 across its diagonal,
        // within 2. Slot 2 now spans two places 20 metres apart, so its bound is 25.
        for (int32_t k = g->firstIndex + 1; k < g->lastIndex; ++k) // each run stays together
            EXPECT_LT(b2Distance(System().positions[size_t(k)], System().positions[size_t(g->firstIndex)]),
                      i == 2 ? 25.0f : 2.0f)
                << i;
    }
    // An empty group joins and is joined without moving anyone.
    // (A small triangle between the lattice points holds none.)
    PhysicsWorld_GroupBegin(World(), 0, kParticleGroupCanBeEmpty, 500, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    PhysicsWorld_GroupPolygon(World());
    for (const b2Vec2& p : {b2Vec2(1, 1), b2Vec2(2, 1), b2Vec2(2, 2)})
        PhysicsWorld_GroupAddPoint(World(), p.x, p.y);
    // The triangle is 1 pixel wide and the lattice step is 3.75, so no lattice point falls inside.
    // The flag lets such a group exist with a slot and a count of 0, where it would otherwise be
    // refused.
    const int32_t empty = PhysicsWorld_GroupEnd(World());
    ASSERT_EQ(PhysicsWorld_GroupValue(World(), empty, kGroupCount), 0.0f);
    PhysicsWorld_GroupJoin(World(), empty, 1);
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), empty, kGroupCount), each);
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), 2, kGroupCount), 2 * each) << "untouched";
    PhysicsWorld_GroupBegin(World(), 0, kParticleGroupCanBeEmpty, 500, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    // The empty group is made inside the argument and joined as the second, the reverse of the
    // join above. Slot 2 must keep its count.
    PhysicsWorld_GroupJoin(World(), 2, PhysicsWorld_GroupEnd(World()));
    EXPECT_EQ(PhysicsWorld_GroupValue(World(), 2, kGroupCount), 2 * each);
    Frames(2);

    // A zero half extent counts as one pixel; a shape without room refuses.
    PhysicsWorld_GroupBox(World(), 0, 10);
    // Corner 2 of the box is its positive one, so it holds the half extents in metres: the zero
    // width became 1 pixel, or 0.1, and the 10 pixels became 1.0.
    EXPECT_NEAR(World()->groups.box.m_vertices[2].x, 0.1f, 1e-6f);
    EXPECT_NEAR(World()->groups.box.m_vertices[2].y, 1.0f, 1e-6f);
    PhysicsWorld_GroupPolygon(World());
    PhysicsWorld_GroupAddPoint(World(), 0, 0);
    PhysicsWorld_GroupAddPoint(World(), 10, 0);
    ErrorCapture errors;
    EXPECT_EQ(PhysicsWorld_GroupEnd(World()), -1) << "two points enclose nothing";
    EXPECT_FALSE(errors.Take().empty());
}

// A group whose lattice would hold more particles than a system can is
// refused with an error, with or without a maximum count; under a maximum
// count a group that can be walked stops at the count.
TEST_F(PhysicsParticles, AGroupTooLargeForTheSystemIsRefusedWithAnError)
{
    ErrorCapture errors;
    struct Case {
        const char* what;
        int32_t maxCount;
        // Called between begin and end, so a case differs from the others only in its shape and
        // its maximum count.
        void (*shape)();
    } cases[] = {
        {"a box of half size 1e9 pixels", 0, [] { PhysicsWorld_GroupBox(World(), 1e9f, 1e9f); }},
        {"the box under a maximum count", 100, [] { PhysicsWorld_GroupBox(World(), 1e9f, 1e9f); }},
        {"a circle of radius 1e9 pixels", 0, [] { PhysicsWorld_GroupCircle(World(), 1e9f); }},
        {"a thin box a billion pixels long", 0, [] { PhysicsWorld_GroupBox(World(), 1e9f, 1.0f); }},
    };
    for (const Case& c : cases) {
        // 0 means no maximum. The box would need about 5.3e8 particles along each side, far beyond
        // a 32-bit count when multiplied. The thin box has one row of about 5.3e8, which does fit
        // an int32_t, so guarding against overflow alone would not refuse it.
        System().SetMaxCount(c.maxCount);
        PhysicsWorld_GroupBegin(World(), 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1, 1, 0);
        c.shape();
        EXPECT_EQ(PhysicsWorld_GroupEnd(World()), -1) << c.what;
        // The refusal comes before anything is made, so no part of the group stays behind.
        EXPECT_EQ(System().Count(), 0) << c.what;
        const std::string text = errors.Take();
        EXPECT_NE(text.find("too many particles"), std::string::npos) << c.what << ": " << text;
    }
    // The box is 20 metres wide, so it would hold more than 50 particles along each side and over
    // 2500 in all. It can be walked, so it is cut at 50 without an error.
    System().SetMaxCount(50);
    EXPECT_GE(Group(0, 0, 100, 100), 0);
    EXPECT_EQ(System().Count(), 50) << "cut at the maximum count";
    EXPECT_TRUE(errors.Empty());
}

// Spring, elastic and barrier groups pair each particle with the group
// neighbours within one and a half lattice steps, lower index first, in
// index order: the pairs every shape and turn makes are those of a search
// over every two particles of the group.
TEST_F(PhysicsParticles, GroupNeighboursArePairedAsEveryTwoParticlesWouldBe)
{
    const auto box = [] { PhysicsWorld_GroupBox(World(), 40, 25); };
    const auto circle = [] { PhysicsWorld_GroupCircle(World(), 33); };
    const auto triangle = [] {
        PhysicsWorld_GroupPolygon(World());
        for (const b2Vec2& p : {b2Vec2(-30, -20), b2Vec2(35, -10), b2Vec2(0, 40)})
            PhysicsWorld_GroupAddPoint(World(), p.x, p.y);
    };
    struct Case {
        uint32_t flags;
        float x, angle, strength;
        // The groups stand far apart and are never stepped, so their positions are exactly those
        // they were created with. The turned lattices test neighbours that do not line up with the
        // axes, and the group at 1e4 pixels tests positions where floats are coarser.
        std::function<void()> shape;
    } cases[] = {
        {kParticleSpring, 0, 0, 1.0f, box},
        {kParticleElastic, -500, 30, 0.5f, circle},
        {kParticleBarrier | kParticleWall, 700, 0, 2.0f, triangle},
        {kParticleSpring, 1e4f, 77, 1.0f, box},
        {kParticleWater, 300, 0, 1.0f, box},
    };
    // Gathers the pairs of the groups in the order they are made, because Pairs() is one list for
    // the whole system.
    std::vector<CParticleSystem::Pair> expected;
    for (const Case& c : cases) {
        PhysicsWorld_GroupBegin(World(), c.flags, 0, c.x, 50, c.angle, 0, 0, 0, 0xFF, 1, c.strength, 0);
        c.shape();
        const CParticleGroup* g = PhysicsWorld_Group(World(), PhysicsWorld_GroupEnd(World()));
        ASSERT_NE(g, nullptr);
        ASSERT_GT(g->Count(), 50);
        // The water group adds nothing to the expected pairs, so pairs wrongly made for it would
        // break the size check below.
        if (!(c.flags & kParticlePairFlags)) continue;
        // 1.5 * 0.375 = 0.5625 metres. It takes in the next particle along a row (0.375) and the
        // diagonal one (about 0.530), but not the one two steps away (0.75).
        const float reach = 1.5f * System().Stride();
        for (int32_t a = g->firstIndex; a < g->lastIndex; ++a)
            for (int32_t b = a + 1; b < g->lastIndex; ++b) {
                const float d = b2Distance(System().positions[size_t(a)], System().positions[size_t(b)]);
                // The distance is worked out from the same stored positions and the same two
                // indices, so the comparison below can ask for equal floats and not merely near
                // ones.
                if (d < reach) expected.push_back({a, b, c.strength, d});
            }
    }
    const std::vector<CParticleSystem::Pair>& pairs = System().Pairs();
    // An ASSERT and not an EXPECT, because the loop below reads both lists at the same index and
    // would run past the end of the shorter one.
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].a, expected[i].a) << i;
        EXPECT_EQ(pairs[i].b, expected[i].b) << i;
        EXPECT_EQ(pairs[i].strength, expected[i].strength) << i;
        EXPECT_EQ(pairs[i].distance, expected[i].distance) << i;
    }
}

// A chain has no side and the world binds a second one of its points taken
// backwards beside it: particles see the line once, from either side, and
// once where two of its segments meet, so a group comes to rest on a chain
// floor as it does on an edge floor along the same line, however the chain
// was drawn.
TEST_F(PhysicsParticles, AGroupRestsOnAChainFloorAsOnAnEdgeFloor)
{
    // Each floor in turn under the same 11 by 11 group, dropped from the
    // same place: a fluid's path depends on every rounding, so the piles
    // must start alike.
    struct Rest {
        float lowest, mean;
    };
    // Drops a group on one floor, measures how it rests and clears everything away again. Every
    // floor then meets an empty system and the same start, so a difference in the result can come
    // only from the floor.
    const auto pile = [&](Line line, const std::vector<b2Vec2>& points) {
        CInstance* instance = AddFloor(line, points);
        const int32_t group = Group(500, 170, 20, 20);
        const CParticleGroup* g = PhysicsWorld_Group(World(), group);
        EXPECT_EQ(g->Count(), 121);
        Frames(180);
        // The mean is read while the group exists, before the delete below frees its slot.
        Rest rest{0.0f, PhysicsWorld_GroupValue(World(), group, kGroupCentreY)};
        for (int32_t i = g->firstIndex; i < g->lastIndex; ++i)
            rest.lowest = std::max(rest.lowest, System().positions[size_t(i)].y / kScale);
        PhysicsWorld_GroupDelete(World(), group);
        Room_DeleteInstance(Run_Room, instance);
        Frame();
        EXPECT_EQ(System().Count(), 0);
        return rest;
    };
    // The floor's line is at 200 pixels.
    const auto along = [](std::initializer_list<float> xs) {
        std::vector<b2Vec2> points;
        for (float x : xs) points.emplace_back(x, 200.0f);
        return points;
    };
    // The single edge sets the measure for the others. The lowest particle must lie less than 15
    // pixels above the line at 200 and not reach it, and the mean must be above the lowest, which
    // means a smaller y.
    const Rest edge = pile(Line::kEdge, along({0, 1000}));
    EXPECT_GT(edge.lowest, 185.0f) << "the group lies on the edge";
    EXPECT_LT(edge.lowest, 200.0f);
    EXPECT_LT(edge.mean, edge.lowest);
    struct Floor {
        const char* what;
        Line line;
        std::vector<b2Vec2> points;
    } floors[] = {
        {"the edge drawn the other way", Line::kEdge, along({1000, 0})},
        {"a chain of one segment", Line::kChain, along({0, 1000})},
        {"a chain whose segments meet under the group", Line::kChain,
         along({0, 250, 500, 750, 1000})},
        {"a chain of short segments", Line::kChain,
         along({0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000})},
        {"a loop that closes under the group", Line::kLoop,
         {{500, 200}, {1000, 200}, {1000, 300}, {0, 300}, {0, 200}}},
    };
    for (const Floor& floor : floors) {
        for (const bool backwards : {false, true}) {
            // The edge drawn the other way is already in the list, and turning it round would only
            // repeat the measure.
            if (floor.line == Line::kEdge && backwards) continue;
            std::vector<b2Vec2> points = floor.points;
            if (backwards) std::reverse(points.begin(), points.end());
            const Rest rest = pile(floor.line, points);
            const char* direction = backwards ? "drawn backwards" : "drawn forwards";
            // A hundredth of a pixel is tight enough that a single extra push on the way down
            // would show, as the pile would then settle differently.
            EXPECT_NEAR(rest.mean, edge.mean, 0.01f) << floor.what << ", " << direction;
            EXPECT_NEAR(rest.lowest, edge.lowest, 0.01f) << floor.what << ", " << direction;
        }
    }
}

// A particle that lies on the very line of a floor has no side of it yet: as
// it moves down it is stopped on the side it comes from, whichever way the
// line was drawn.
TEST_F(PhysicsParticles, AParticleOnAFloorLineStaysOnItWhicheverWayTheLineWasDrawn)
{
    for (const Line line : {Line::kEdge, Line::kChain}) {
        // The far end is 1000 - from, so the two rounds draw the same line from left to right and
        // from right to left.
        for (const float from : {0.0f, 1000.0f}) {
            CInstance* instance = AddFloor(line, {{from, 200}, {1000 - from, 200}});
            // Faster down than the floor's push up undoes in a step.
            const int32_t index =
                PhysicsWorld_CreateParticle(World(), 0, 500, 200, 0, 100, 0, 1, 0);
            Frames(30);
            // Y grows downward, so at most 200 means on the line or above it. Choosing the side by
            // the line's direction would let the particle through in one of the two rounds.
            EXPECT_LE(System().positions[size_t(index)].y / kScale, 200.0f)
                << (line == Line::kChain ? "chain" : "edge") << " from " << from;
            // Both the particle and the floor go before the next round, so only one line and one
            // particle are present at a time.
            System().DestroyParticle(index);
            Room_DeleteInstance(Run_Room, instance);
            Frame();
        }
    }
}

TEST_F(PhysicsParticles, DataGoesIntoABufferAndItsPositionStays)
{
    PhysicsWorld_CreateParticle(World(), kParticleViscous, 10, 20, 0, 0, 0x336699, 0.5f, 7);
    PhysicsWorld_CreateParticle(World(), 0, 30, 40, 0, 0, 0x0000FF, 1.0f, 8);
    const int32_t index = Buffer_Create(64, 1, 1);
    IBuffer* buffer = Buffer_FromIndex(index);
    // Writing starts at the buffer's current position, so the first particle's data begins at byte
    // 4 and not at 0.
    buffer->Seek(eBuffer_SeekStart, 4);
    PhysicsWorld_ParticleDataToBuffer(World(), buffer, kParticleDataPosition | kParticleDataColour,
                                      0, 2);
    EXPECT_EQ(buffer->Seek(eBuffer_SeekRelative, 0), 4) << "the position is put back";
    const auto read = [&](int32_t offset, int32_t type) {
        RValue v;
        // Presets a value that no field here holds, so a Peek that failed would not be taken for
        // data.
        RValue_SetReal(&v, -12345);
        buffer->Peek(offset, type, &v);
        return RValue_ToReal(&v);
    };
    EXPECT_FLOAT_EQ(float(read(4, eBuffer_F32)), 10.0f);
    EXPECT_FLOAT_EQ(float(read(8, eBuffer_F32)), 20.0f);
    // 0x336699 has red 0x99 in its low byte, then green 0x66 and blue 0x33. The buffer gets alpha
    // highest and red next, so the two swap places, and an alpha of 0.5 becomes 127, or 0x7F.
    EXPECT_EQ(read(12, eBuffer_U32), double(0x7F996633u)) << "alpha, red, green, blue";
    EXPECT_FLOAT_EQ(float(read(16, eBuffer_F32)), 30.0f) << "12 bytes a particle";
    // The range leaves out its end, so 1 to 2 is the second particle alone: its flags (0) replace
    // the old x at byte 4 and its category (8) the old y at byte 8.
    PhysicsWorld_ParticleDataToBuffer(World(), buffer, kParticleDataFlags | kParticleDataCategory,
                                      1, 2);
    EXPECT_EQ(read(4, eBuffer_U32), 0.0);
    EXPECT_EQ(read(8, eBuffer_S32), 8.0);
    // Only two particles exist, so a range ending at 3 is refused whole and not cut short.
    PhysicsWorld_ParticleDataToBuffer(World(), buffer, kParticleDataFlags, 1, 3); // past the end
    EXPECT_EQ(read(4, eBuffer_U32), 0.0) << "nothing written";
    Buffer_FreeIndex(index);
}

TEST_F(PhysicsParticles, TheBuiltinsReportAMissingWorldAndCallTheWorld)
{
    Builtins_RegisterAll();
    ErrorCapture errors;
    const auto call = [](const char* name, std::vector<double> args) {
        return CallPhysicsBuiltin(name, nullptr, std::move(args));
    };
    // The pointer is kept aside so that the world can be put back. While the room has none, each
    // builtin must report that and must not touch a world.
    CPhysicsWorld* world = World();
    Run_Room->m_pPhysicsWorld = nullptr;
    // The name in a message is not always the name called: physics_particle_draw reports itself as
    // physics_particles_draw(), and the radius and data getters differ as well. These texts are
    // expected as they stand.
    const PhysicsBuiltinCase cases[] = {
        {"physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}, "physics_particle_create()", -1},
        {"physics_particle_get_group_flags", {0}, "physics_particle_get_group_flags()", -1},
        {"physics_particle_draw", {0, 0, 0, 0}, "physics_particles_draw()", NAN},
        {"physics_particle_get_data", {0, 1}, "physics_particle_data()", -1},
        {"physics_particle_get_radius", {}, "physics_particle_radius()", -1},
        {"physics_particle_set_damping", {1}, "physics_particle_set_damping()", NAN},
    };
    ExpectBuiltinCases(cases, nullptr, errors,
                       " The current room does not have a physics world representation");
    Run_Room->m_pPhysicsWorld = world;

    // The builtins measure in pixels, while SetRadius on the system takes metres.
    call("physics_particle_set_radius", {4});
    EXPECT_NEAR(call("physics_particle_get_radius", {}), 4.0, 1e-5);
    EXPECT_EQ(call("physics_particle_create", {0, 10, 10, 0, 0, 0, 1, 0}), 0.0);
    EXPECT_EQ(call("physics_particle_count", {}), 1.0);
    call("physics_particle_group_begin", {0, 0, 100, 100, 0, 0, 0, 0, 0, 1, 1, 3});
    call("physics_particle_group_circle", {20, 999}); // the surplus argument is ignored
    EXPECT_EQ(call("physics_particle_group_end", {}), 0.0);
    EXPECT_GT(call("physics_particle_group_count", {0}), 10.0);
    call("physics_particle_group_delete", {0});
    EXPECT_EQ(call("physics_particle_get_group_flags", {0}), 0.0) << "a freed slot";

    const double buffer = Buffer_Create(16, 1, 1);
    // The return value is -1 for a good write as well as for a bad buffer, so success shows only
    // in the data and failure only in the error text.
    EXPECT_EQ(call("physics_particle_get_data", {buffer, 2}), -1.0) << "though written";
    RValue x;
    Buffer_FromIndex(int32_t(buffer))->Peek(0, eBuffer_F32, &x);
    EXPECT_FLOAT_EQ(float(RValue_ToReal(&x)), 10.0f);
    EXPECT_EQ(call("physics_particle_get_data", {buffer + 1, 2}), -1.0);
    EXPECT_NE(errors.Take().find("Illegal Buffer Index"), std::string::npos);
    Buffer_FreeIndex(int32_t(buffer));

    // A polygon region from a list: five entries make two points, too few
    // to hold anything, so nothing goes and nothing stops the game.
    const double list = call("ds_list_create", {});
    // The list holds x and y in turn, so five entries give (0, 0) and (50, 0) and an x without its
    // y. The three added below complete (50, 50) and (0, 50).
    for (double v : {0.0, 0.0, 50.0, 0.0, 50.0}) call("ds_list_add", {list, v});
    call("physics_particle_delete_region_poly", {list});
    call("ds_list_add", {list, 50.0});
    for (double v : {0.0, 50.0}) call("ds_list_add", {list, v});
    call("physics_particle_delete_region_poly", {list}); // (0,0) (50,0) (50,50) (0,50)
    // The particles in the region leave in this step, and so do those of the group deleted
    // earlier, which brings the count to 0.
    Frame();
    EXPECT_EQ(call("physics_particle_count", {}), 0.0) << "the particle at (10, 10) went";
    call("physics_particle_delete_region_poly", {list + 100});
    EXPECT_NE(errors.Take().find("Data structure with index does not exist."), std::string::npos);
    call("ds_list_destroy", {list});
    Function_Free();
}

namespace {

// Hears and answers for the particles with the listener and filter flags.
struct ContactRecorder : ParticleContactListener, ParticleContactFilter {
    // One pair of counters serves contacts with fixtures and with other particles alike, since a
    // listening scene flags only one of the two kinds.
    int32_t begun = 0, ended = 0;
    bool collide = true;
    void BeginContact(b2Fixture*, int32_t) override { ++begun; }
    void EndContact(b2Fixture*, int32_t) override { ++ended; }
    void BeginContact(int32_t, int32_t) override { ++begun; }
    void EndContact(int32_t, int32_t) override { ++ended; }
    bool ShouldCollide(b2Fixture*, int32_t) override { return collide; }
    bool ShouldCollide(int32_t, int32_t) override { return collide; }
};

} // namespace

TEST_F(PhysicsParticles, FlagsThatNeedASceneChangeWhatParticlesDo)
{
    // Each scene runs in a fresh world once as water and once with the
    // flags; the measure tells them apart.
    ContactRecorder recorder;
    const auto floor = [&] { BindBox(Add(kFloor, 0, 10), 400, 10, 0.0f); }; // top at y = 0
    // Steps the world and returns the greatest value seen on the way, so a particle that passed a
    // point and came back is still noticed.
    const auto frames = [](int32_t count, int32_t particle, float (*of)(b2Vec2)) {
        float most = -1e9f;
        for (int32_t i = 0; i < count; ++i) {
            Frame();
            most = std::max(most, of(System().positions[size_t(particle)]));
        }
        return most;
    };
    // run is a std::function because the scenes capture the recorder and the helpers, which a
    // plain function pointer cannot hold. flagged needs only the two measures.
    struct Scene {
        const char* what;
        uint32_t flags, groupFlags;
        std::function<float(uint32_t flags, uint32_t groupFlags)> run;
        bool (*flagged)(float water, float withFlags);
    } scenes[] = {
        {"barrier: a particle thrown at a row of still ones does not pass between them",
         kParticleBarrier, 0,
         [&](uint32_t flags, uint32_t) {
             PhysicsWorld_SetGravity(World(), 0, 0);
             Group(0, 0, 20, 1, flags | kParticleWall); // one row at y = 0, 3.75 apart
             // 1.875 is half of the 3.75 pixel spacing, so the particle is aimed at the middle of
             // a gap. At 50 pixels a step it starts above the row and would end its first step
             // beyond it.
             const int32_t thrown = PhysicsWorld_CreateParticle(World(), 0, 1.875f, -20, 0, 3000, 0, 1, 0);
             return frames(30, thrown, [](b2Vec2 p) { return p.y / kScale; }); // the deepest
         },
         [](float water, float barrier) { return water > 0.0f && barrier < 0.0f; }},
        {"static pressure: a column between walls is squeezed less", kParticleStaticPressure, 0,
         [&](uint32_t flags, uint32_t) {
             floor();
             // The walls' inner faces are at -10 and 10, just outside the column's half width of
             // 9, so it cannot spread and shows its compression as lost height. The scene returns
             // the height of its top in pixels.
             BindBox(Add(kFloor, -15, -100), 5, 100, 0.0f);
             BindBox(Add(kFloor, 15, -100), 5, 100, 0.0f);
             Group(0, -60, 9, 60, flags);
             Frames(240);
             float top = 0.0f;
             for (const b2Vec2& p : System().positions) top = std::max(top, -p.y / kScale);
             return top;
         },
         [](float water, float pressed) { return pressed > water + 2.0f; }},
        {"solid group: a particle inside it is pushed out", 0, kParticleGroupSolid,
         [&](uint32_t, uint32_t groupFlags) {
             PhysicsWorld_SetGravity(World(), 0, 0);
             Group(0, 0, 8, 8, kParticleWall, groupFlags);
             // The group's particles are walls and stay put, so any movement is the inner
             // particle's own. It starts a little off the centre, about 1 pixel away, so there is
             // a direction to push it in.
             const int32_t inside = PhysicsWorld_CreateParticle(World(), 0, 0.9f, 0.5f, 0, 0, 0, 1, 0);
             Frames(5);
             return b2Distance(System().positions[size_t(inside)], b2Vec2(0, 0)) / kScale;
         },
         [](float water, float solid) { return solid > water + 1.0f; }},
        {"fixture contact listener: told once as it lands and once as it leaves",
         kParticleFixtureContactListener, 0,
         [&](uint32_t flags, uint32_t) {
             floor();
             const int32_t p = PhysicsWorld_CreateParticle(World(), flags, 0, -5, 0, 0, 0, 1, 0);
             Frames(30);
             // Velocities in the system are in metres a second, so this throws the landed particle
             // up at 200 pixels a second, clear of the floor.
             System().velocities[size_t(p)].Set(0, -20);
             Frames(10);
             // Packs both counts into one number: 11 is exactly one beginning and one end. A
             // contact reported anew at every step would give far more.
             return float(recorder.begun * 10 + recorder.ended);
         },
         [](float water, float heard) { return water == 0.0f && heard == 11.0f; }},
        {"particle contact listener: told once as two meet and once as they part",
         kParticleParticleContactListener, 0,
         [&](uint32_t flags, uint32_t) {
             PhysicsWorld_SetGravity(World(), 0, 0);
             PhysicsWorld_CreateParticle(World(), flags, 0, 0, 0, 0, 0, 1, 0);
             // The second particle comes in at 1 pixel a step and touches the first after about 15
             // of the 30 frames. Only the first carries the flag, so one flagged particle of the
             // two is enough to be told.
             PhysicsWorld_CreateParticle(World(), 0, 20, 0, -60, 0, 0, 1, 0);
             Frames(30);
             System().velocities[0].Set(-20, 0);
             System().velocities[1].Set(20, 0);
             Frames(10);
             return float(recorder.begun * 10 + recorder.ended);
         },
         [](float water, float heard) { return water == 0.0f && heard == 11.0f; }},
        {"fixture contact filter: refused, it falls through the floor", kParticleFixtureContactFilter,
         0,
         [&](uint32_t flags, uint32_t) {
             floor();
             // The filter refuses in the water round too, yet that particle still lands, which
             // shows that without the flag the filter is not asked.
             recorder.collide = false;
             const int32_t p = PhysicsWorld_CreateParticle(World(), flags, 0, -5, 0, 0, 0, 1, 0);
             return frames(60, p, [](b2Vec2 at) { return at.y / kScale; });
         },
         [](float water, float refused) { return water < 1.0f && refused > 20.0f; }},
        {"particle contact filter: refused, two overlapping powder particles stay",
         kParticleParticleContactFilter, 0,
         [&](uint32_t flags, uint32_t) {
             PhysicsWorld_SetGravity(World(), 0, 0);
             recorder.collide = false;
             PhysicsWorld_CreateParticle(World(), flags | kParticlePowder, 0, 0, 0, 0, 0, 1, 0);
             // The two are 1 pixel apart, well inside a diameter, and powder would push the first
             // to the left. A refused contact leaves its velocity at exactly 0.
             PhysicsWorld_CreateParticle(World(), kParticlePowder, 1, 0, 0, 0, 0, 1, 0);
             Frame();
             return System().velocities[0].x;
         },
         [](float water, float refused) { return water < 0.0f && refused == 0.0f; }},
    };
    for (const Scene& scene : scenes) {
        float measure[2];
        for (int32_t flagged = 0; flagged < 2; ++flagged) {
            // Run by hand to get a new world for each round, so indices start at 0 again and no
            // floor or gravity setting carries over.
            TearDown();
            SetUp();
            // Clears the counts and sets collide back to true, which the filter scenes change. The
            // new system does not know the recorder, so it is registered again.
            recorder = ContactRecorder();
            System().SetContactListener(&recorder);
            System().SetContactFilter(&recorder);
            measure[flagged] = scene.run(flagged ? scene.flags : 0, flagged ? scene.groupFlags : 0);
        }
        EXPECT_TRUE(scene.flagged(measure[0], measure[1]))
            << scene.what << ": as water " << measure[0] << ", with the flags " << measure[1];
    }
}
