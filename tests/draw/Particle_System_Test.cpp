// Particle types, systems and emitters without drawing: the same seed gives
// the same particles, emitters place particles inside their region shapes,
// the life, motion and appearance passes, spawning, and the index rules.
#include "world/Particle_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/Colour.h"
#include "world/Particle_Emitter.h"
#include "world/Particle_Type.h"
#include "foundation/Random.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Tests that draw random values without seeding again themselves still give the same result on
    // every run.
    void SetUp() override { Random_SetSeed(20261213); }
    // Frees all types and systems, so indices start at 0 again in the next test, which the test of
    // reused slots depends on.
    void TearDown() override { Particle_ResetAll(); }
};

// What a system holds at a moment, to compare two runs.
struct Snapshot {
    std::vector<float> positions;  // x, y per particle
    std::vector<int32_t> colours;
    // Compares the floats exactly. Two runs have to agree in every bit, not just closely.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(int32_t system)
{
    Snapshot s;
    for (const CParticle& p : ParticleSystem_Get(system)->particles) {
        s.positions.push_back(p.x);
        s.positions.push_back(p.y);
        s.colours.push_back(p.colour);
    }
    return s;
}

// Thirty frames of an emitter that bursts once and streams every step, with
// every random property in use (speed, direction, life, RGB colour, size,
// spawning on death), from a fixed seed.
Snapshot RunEmitter(int32_t shape, int32_t distribution)
{
    // Seeds inside the function, so that a run does not depend on what was drawn before it,
    // including the run it is compared with.
    Random_SetSeed(77);
    // Made before the main type because ParticleType_Death needs its index.
    const int32_t spark = ParticleType_Create();
    const int32_t type = ParticleType_Create();
    ParticleType_Speed(type, 0.5f, 3.0f, -0.05f, 0.5f);
    ParticleType_Direction(type, 0.0f, 360.0f, 1.0f, 10.0f);
    ParticleType_Life(type, 10, 25);
    ParticleType_Size(type, 0.5f, 1.5f, 0.01f, 0.0f);
    // Pairs of lowest and highest value: red 10 to 250, green 0 to 128, blue 40 to 60.
    const uint32_t ranges[6] = {10, 250, 0, 128, 40, 60};
    ParticleType_ColourRGB(type, ranges);
    ParticleType_Gravity(type, 0.2f, 270.0f);
    ParticleType_Death(type, 2, spark);
    ParticleType_Life(spark, 3, 6);
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t emitter = ParticleEmitter_Create(system);
    // The region is given as left, right, top, bottom: x from 10 to 90 and y from 20 to 60.
    ParticleEmitter_Region(system, emitter, 10.0f, 90.0f, 20.0f, 60.0f, shape, distribution);
    ParticleEmitter_Burst(system, emitter, type, 40);
    // The burst is dead by frame 30, as no life exceeds 25. Three new particles a step living 17.5
    // steps on average keep about 52 alive, and some three deaths a step with two sparks of about
    // 4.5 steps add about 27. That is the reason a count above 60 can be expected.
    ParticleEmitter_Stream(system, emitter, type, 3);
    for (int frame = 0; frame < 30; ++frame) ParticleSystem_Update(system);
    // The snapshot is a copy taken before the reset frees the particles. The reset also gives the
    // second run the same type, system and emitter indices as the first.
    Snapshot s = Take(system);
    Particle_ResetAll();
    return s;
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesAtFrameThirty)
{
    const char* shapes[] = {"rectangle", "ellipse", "diamond", "line"};
    const char* distributions[] = {"linear", "gaussian", "inverse gaussian"};
    for (int32_t shape = 0; shape < 4; ++shape)
        for (int32_t distribution = 0; distribution < 3; ++distribution) {
            const Snapshot first = RunEmitter(shape, distribution);
            const Snapshot second = RunEmitter(shape, distribution);
            // Names the combination in the failure messages of the checks below; the indices
            // follow the order of the two name arrays.
            SCOPED_TRACE(std::string(shapes[shape]) + ", " + distributions[distribution]);
            // Bursts, streams and death sparks keep particles alive at frame 30.
            EXPECT_GT(first.colours.size(), 60u);
            EXPECT_EQ(first.colours.size(), second.colours.size());
            EXPECT_EQ(first.positions, second.positions);
            EXPECT_EQ(first.colours, second.colours);
        }
}

// A burst of one particle of a type without random ranges draws the place
// first (x, then y) and then the particle's phase: the generator's first two
// reals give the place.
TEST_F(ParticleSystemTest, ABurstDrawsItsPlaceXFirstThenY)
{
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, emitter, 100.0f, 200.0f, 0.0f, 50.0f, kParticleRectangle, kParticleLinear);
    // Seeds, takes the two values the burst is going to draw, then seeds the same again so that
    // the burst starts from the same place in the sequence.
    Random_SetSeed(5);
    // The declarators are evaluated from left to right, so fx is certain to be the first value and
    // fy the second.
    const float fx = float(Random_Real(1.0)), fy = float(Random_Real(1.0));
    Random_SetSeed(5);
    ParticleEmitter_Burst(system, emitter, type, 1);
    ASSERT_EQ(ParticleSystem_Count(system), 1);
    const CParticle& p = ParticleSystem_Get(system)->particles[0];
    // The first value scales across the region's width of 100 from its left edge, the second down
    // its height of 50 from 0. Swapping the two draws would fail both checks.
    EXPECT_FLOAT_EQ(p.x, 100.0f + 100.0f * fx);
    EXPECT_FLOAT_EQ(p.y, 50.0f * fy);
}

// Where bursts put particles: inside the shape inscribed in the region, and
// how the distribution spreads them (mean distance from the middle, as a
// fraction of the half width).
TEST_F(ParticleSystemTest, EmittersPlaceParticlesInsideTheirShape)
{
    // Evenly spread points have a mean distance of 0.5 from the middle, so the linear rectangle
    // and line get 0.45 to 0.55. An even ellipse gives about 0.42 and an even diamond about 0.33,
    // as both narrow towards the sides. The gaussian gathers points in the middle and lowers the
    // mean; the inverse one pushes them to the edges and raises it.
    struct Case {
        const char* name;
        int32_t shape, distribution;
        float minSpread, maxSpread;
    } cases[] = {
        {"rectangle linear", kParticleRectangle, kParticleLinear, 0.45f, 0.55f},
        {"rectangle gaussian", kParticleRectangle, kParticleGaussian, 0.2f, 0.4f},
        {"rectangle inverse gaussian", kParticleRectangle, kParticleInvGaussian, 0.55f, 0.85f},
        {"line inverse gaussian", kParticleLine, kParticleInvGaussian, 0.6f, 0.85f},
        {"ellipse", kParticleEllipse, kParticleLinear, 0.3f, 0.55f},
        {"diamond", kParticleDiamond, kParticleLinear, 0.2f, 0.5f},
        {"line", kParticleLine, kParticleLinear, 0.45f, 0.55f},
        {"unknown shape is a rectangle", 9, kParticleLinear, 0.45f, 0.55f},
    };
    const int32_t type = ParticleType_Create();
    for (const Case& c : cases) {
        // Every case gets a system of its own, destroyed at the end of the round, so the count and
        // the mean cover only its own burst.
        const int32_t system = ParticleSystem_Create(-1, true);
        const int32_t emitter = ParticleEmitter_Create(system);
        // Region 0..200 by 0..100: the middle is (100, 50).
        ParticleEmitter_Region(system, emitter, 0.0f, 200.0f, 0.0f, 100.0f, c.shape, c.distribution);
        // With 2000 samples the mean of an even spread varies by about 0.0065, so bounds 0.05 away
        // from 0.5 leave ample room.
        ParticleEmitter_Burst(system, emitter, type, 2000);
        ASSERT_EQ(ParticleSystem_Count(system), 2000) << c.name;
        double spread = 0.0;
        for (const CParticle& p : ParticleSystem_Get(system)->particles) {
            // Maps the region onto -1..1 on both axes: x = 150 gives u = 0.5 and y = 25 gives v =
            // -0.5. The shape checks below can then ignore that the region is twice as wide as
            // high.
            const float u = (p.x - 100.0f) / 100.0f, v = (p.y - 50.0f) / 50.0f;  // -1..1
            ASSERT_TRUE(u >= -1.0f && u <= 1.0f && v >= -1.0f && v <= 1.0f) << c.name;
            if (c.shape == kParticleEllipse) {
                // The small excess over 1 allows for float rounding at the rim.
                ASSERT_LE(u * u + v * v, 1.0001f) << c.name;
            } else if (c.shape == kParticleDiamond) {
                ASSERT_LE(std::fabs(u) + std::fabs(v), 1.0001f) << c.name;
            } else if (c.shape == kParticleLine) {
                // The line runs from the top left corner to the bottom right one, where u and v
                // are equal.
                ASSERT_NEAR(u, v, 1e-4f) << c.name;
            }
            spread += std::fabs(u);
        }
        spread /= 2000.0;
        EXPECT_GT(spread, c.minSpread) << c.name;
        EXPECT_LT(spread, c.maxSpread) << c.name;
        ParticleSystem_Destroy(system);
    }
}

TEST_F(ParticleSystemTest, AlphaFollowsTheThreeValuesAndTheParticleDiesAtItsLifetime)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Life(type, 100, 100);
    // The values hold at birth, at half the life and at its end, with straight lines between them.
    // At age 99 the second half is 49/50 done, so alpha is 0.5 x (1 - 49/50) = 0.01.
    ParticleType_Alpha3(type, 1.0f, 0.5f, 0.0f);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 1);
    const CParticle* p = &ParticleSystem_Get(system)->particles[0];
    EXPECT_FLOAT_EQ(p->alpha, 1.0f);
    struct Step {
        int age;
        float alpha;
    } steps[] = {{50, 0.5f}, {99, 0.01f}};
    int age = 0;
    for (const Step& s : steps) {
        while (age < s.age) {
            ParticleSystem_Update(system);
            ++age;
        }
        // Fetched again after the updates, since the pass may change the vector and an old pointer
        // into it cannot be relied on.
        p = &ParticleSystem_Get(system)->particles[0];
        EXPECT_EQ(p->age, s.age);
        EXPECT_NEAR(p->alpha, s.alpha, 1e-5f) << "age " << s.age;
    }
    // The hundredth update brings the age to the lifetime, and the particle is removed in that
    // same pass.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemTest, ColourModesOverTheLife)
{
    const uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    const int32_t two = ParticleType_Create(), three = ParticleType_Create();
    ParticleType_Colour2(two, red, blue);
    ParticleType_Colour3(three, red, green, blue);
    // Ten steps of life make the five updates below exactly half of it.
    for (int32_t type : {two, three}) ParticleType_Life(type, 10, 10);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, two, 1);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, three, 1);
    // Particles store the colour as a signed value, so it is cast for the comparison. At age 0
    // both modes start at their first colour.
    EXPECT_EQ(uint32_t(ParticleSystem_Get(system)->particles[0].colour), red);
    EXPECT_EQ(uint32_t(ParticleSystem_Get(system)->particles[1].colour), red);
    for (int i = 0; i < 5; ++i) ParticleSystem_Update(system);
    // Half the life: two colours meet half way; three colours reach the middle one.
    EXPECT_EQ(uint32_t(ParticleSystem_Get(system)->particles[0].colour), Colour_Merge(red, blue, 0.5f));
    EXPECT_EQ(uint32_t(ParticleSystem_Get(system)->particles[1].colour), green);
}

TEST_F(ParticleSystemTest, RandomColourModesStayInsideTheirRanges)
{
    const int32_t rgb = ParticleType_Create(), hsv = ParticleType_Create(), mix = ParticleType_Create();
    // Lowest and highest value for red, green and blue in turn. Equal ends, as for green here, fix
    // the channel at 100.
    const uint32_t rgbRanges[6] = {10, 20, 100, 100, 200, 210};
    ParticleType_ColourRGB(rgb, rgbRanges);
    // With a saturation of 0 the hue has no effect and every channel equals the value: 128 is
    // 0x80, hence 0x808080 below.
    const uint32_t hsvRanges[6] = {0, 0, 0, 0, 128, 128};  // a grey of value 128
    ParticleType_ColourHSV(hsv, hsvRanges);
    // Any mix of these two has green and blue at 0, whatever the random share is, so the check
    // masks the red byte away.
    ParticleType_ColourMix(mix, 0x000000, 0x0000FF);  // black to red
    const int32_t system = ParticleSystem_Create(-1, true);
    for (int32_t type : {rgb, hsv, mix}) ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 50);
    // Fifty particles of each type in order of creation: 0 to 49 are RGB, 50 to 99 HSV and 100 to
    // 149 mixed.
    const std::vector<CParticle>& ps = ParticleSystem_Get(system)->particles;
    for (int i = 0; i < 50; ++i) {
        const uint32_t c = uint32_t(ps[size_t(i)].colour);
        // Red is the low byte and blue the third. Blue is shifted down without a mask, so a stray
        // bit above it would fail the check too.
        EXPECT_TRUE((c & 0xFF) >= 10 && (c & 0xFF) <= 20 && ((c >> 8) & 0xFF) == 100 && (c >> 16) >= 200 &&
                    (c >> 16) <= 210)
            << std::hex << c;
        EXPECT_EQ(uint32_t(ps[size_t(50 + i)].colour), 0x808080u);
        EXPECT_EQ(uint32_t(ps[size_t(100 + i)].colour) & 0xFFFF00u, 0u);
    }
}

TEST_F(ParticleSystemTest, GravityTurnsAResistingParticleDownward)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Gravity(type, 0.5f, 270.0f);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 10.0f, 10.0f, type, 1);
    // A new particle of this type has no speed of its own, so after one step its motion is gravity
    // alone: speed 0.5 in direction 270.
    ParticleSystem_Update(system);
    const CParticle& p = ParticleSystem_Get(system)->particles[0];
    EXPECT_NEAR(p.speed, 0.5f, 1e-6f);
    EXPECT_NEAR(p.direction, 270.0f, 1e-3f);
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    // Direction 270 is down the screen, where y grows. The first step already moves the particle
    // by 0.5, so gravity is applied before the move within a pass.
    EXPECT_NEAR(p.y, 10.5f, 1e-4f);
    EXPECT_FLOAT_EQ(p.yprevious, 10.0f);
}

TEST_F(ParticleSystemTest, SpeedAndSizeStopAtZero)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Speed(type, 1.0f, 1.0f, -0.6f, 0.0f);
    ParticleType_Size(type, 1.0f, 1.0f, -0.6f, 0.0f);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 1);
    // The speed goes 1, 0.4, then to 0 where -0.2 would follow, and stays there. Without the stop
    // the particle would turn back and stand at 0.4 - 0.2 - 0.8 = -0.6 after three steps. The size
    // runs through the same values.
    for (int i = 0; i < 3; ++i) ParticleSystem_Update(system);
    const CParticle& p = ParticleSystem_Get(system)->particles[0];
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_EQ(p.size, 0.0f);
    EXPECT_NEAR(p.x, 0.4f, 1e-5f);  // moved 0.4 in the first step, then stood
}

TEST_F(ParticleSystemTest, StepAndDeathSpawnIntoTheSameSystem)
{
    const int32_t child = ParticleType_Create(), parent = ParticleType_Create();
    ParticleType_Life(parent, 3, 3);
    ParticleType_Step(parent, 2, child);
    ParticleType_Death(parent, 5, child);
    // The children outlive the test, so the counts change only by spawning and by the parent's
    // death.
    ParticleType_Life(child, 100, 100);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 7.0f, 8.0f, parent, 1);
    // Steps 1 and 2: two children each; step 3: the parent dies with five.
    const int expected[] = {3, 5, 9};
    for (int count : expected) {
        ParticleSystem_Update(system);
        // The parent counts while it lives: 1 + 2 = 3, then 1 + 4 = 5. In the third step it goes
        // and 4 + 5 = 9 remain, so the step in which it dies gives the death children but no
        // further step children.
        EXPECT_EQ(ParticleSystem_Count(system), count);
    }
    for (const CParticle& p : ParticleSystem_Get(system)->particles) EXPECT_EQ(p.type, child);
}

TEST_F(ParticleSystemTest, ATypeThatSpawnsItselfIsAnErrorEachStepAndSpawnsNothing)
{
    ErrorCapture errors;
    const int32_t type = ParticleType_Create();
    // The type is accepted with itself as the child; the refusal comes when the particle is
    // updated, once for each of the two.
    ParticleType_Step(type, 1, type);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 2);
    ParticleSystem_Update(system);
    const std::string text = errors.Take();
    EXPECT_EQ(ParticleSystem_Count(system), 2);
    size_t reports = 0;
    // Counts the occurrences by searching on from one past the last find.
    for (size_t at = text.find("cannot spawn another"); at != std::string::npos;
         at = text.find("cannot spawn another", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << text;
}

// A system holds a bounded number of particles: a request that would take it
// past the bound is refused with one runtime error and leaves the particles
// as they were, and a type of life 0 that dies into itself stops at the bound
// instead of spawning without end.
TEST_F(ParticleSystemTest, ParticlesPastTheLimitAreRefusedWithAnError)
{
    ErrorCapture errors;
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 3);
    // Take() hands over the text and empties the capture, so each call judges only the request
    // just made. The later check that no error is pending depends on this as well.
    const auto refused = [&](const char* what) {
        const std::string text = errors.Take();
        EXPECT_NE(text.find(what + std::string(" :: too many particles")), std::string::npos) << text;
    };
    // The three particles held plus INT32_MAX do not fit in an int32_t, so the bound has to hold
    // even where a plain sum would overflow.
    ParticleEmitter_Burst(system, emitter, type, INT32_MAX);
    refused("part_emitter_burst");
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, INT32_MAX);
    refused("part_particles_create");
    EXPECT_EQ(ParticleSystem_Count(system), 3);

    // Up to the bound is fine, one past it is not.
    ParticleSystem_Get(system)->particles.resize(kParticleSystemMaxParticles - 3);
    // The vector was resized directly to three below the bound, which avoids creating that many
    // particles through the calls. These three fill it exactly and raise no error.
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 3);
    EXPECT_EQ(ParticleSystem_Count(system), kParticleSystemMaxParticles);
    EXPECT_TRUE(errors.Empty());
    ParticleSystem_CreateParticlesColour(system, 0.0f, 0.0f, type, 0xFF, 1);
    refused("part_particles_create_colour");
    ParticleEmitter_Burst(system, emitter, type, 1);
    refused("part_emitter_burst");
    EXPECT_EQ(ParticleSystem_Count(system), kParticleSystemMaxParticles);
    // Makes room again, so that the next part starts from an empty system.
    ParticleSystem_ClearParticles(system);

    const int32_t phoenix = ParticleType_Create();
    // With a life of 0 the particle dies in its first update and leaves another just like it,
    // which is handled in the same pass. Only the bound on the number of particles ends that
    // chain.
    ParticleType_Life(phoenix, 0, 0);
    ParticleType_Death(phoenix, 1, phoenix);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, phoenix, 1);
    ParticleSystem_Update(system);
    const std::string text = errors.Take();
    EXPECT_NE(text.find("part_system_update :: too many particles"), std::string::npos) << text;
    // The first and the last find being the same place means that the message occurs exactly once,
    // however many spawns were refused.
    EXPECT_EQ(text.find("too many particles"), text.rfind("too many particles")) << "reported once a step";
    EXPECT_EQ(ParticleSystem_Count(system), 0) << "each of life 0 died in the pass";
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 2);
    EXPECT_EQ(ParticleSystem_Count(system), 2) << "the system still takes particles";
}

TEST_F(ParticleSystemTest, AParticleOfADestroyedTypeAgesAndDiesWithoutMoving)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Life(type, 2, 2);
    ParticleType_Speed(type, 5.0f, 5.0f, 0.0f, 0.0f);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 1);
    // The lifetime was copied into the particle at creation, so it still dies after two updates.
    // The motion needs the type, so x stays 0 in spite of the speed of 5.
    ParticleType_Destroy(type);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Get(system)->particles[0].x, 0.0f);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemTest, ANegativeBurstMakesOneParticleNowAndThen)
{
    const int32_t type = ParticleType_Create();
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t emitter = ParticleEmitter_Create(system);
    // A negative count makes a single particle when a draw from 0 to 5 gives 0. That is 500
    // expected out of 3000, with a deviation of about 20, so 400 and 600 are far outside chance,
    // and the fixture's seed fixes the result anyway.
    for (int i = 0; i < 3000; ++i) ParticleEmitter_Burst(system, emitter, type, -5);
    // irandom(5) is 0 one time in six.
    EXPECT_GT(ParticleSystem_Count(system), 400);
    EXPECT_LT(ParticleSystem_Count(system), 600);
}

TEST_F(ParticleSystemTest, SlotsAreReusedAndInvalidIndicesIgnored)
{
    ScopedConsoleCapture console(g_pDebugConsole);
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    ParticleType_Destroy(0);
    EXPECT_FALSE(ParticleType_Exists(0));
    // The freed slot 0 is used again before the table grows to 2. Emitters follow the same rule
    // within their system below.
    EXPECT_EQ(ParticleType_Create(), 0);

    const int32_t system = ParticleSystem_Create(-1, true);
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1);
    ParticleEmitter_Destroy(system, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_TRUE(ParticleEmitter_Exists(system, 1));
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    // A system that does not exist gives -1 and, unlike the calls below, prints nothing.
    EXPECT_EQ(ParticleEmitter_Create(-1), -1);

    // The next four calls each hit one missing thing: the system, type 7, the system again, and
    // emitter 9. Each prints one line and does nothing else.
    ParticleSystem_CreateParticles(system + 1, 0.0f, 0.0f, 0, 3);
    ParticleSystem_CreateParticles(system, 0.0f, 0.0f, 7, 3);
    ParticleEmitter_Stream(system + 1, 0, 0, 1);
    ParticleEmitter_Stream(system, 9, 0, 1);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    EXPECT_EQ(ParticleSystem_Count(system + 1), 0);
    EXPECT_EQ(ParticleSystem_GetLayer(system + 1), -1);
    // Compares the whole output, so it also shows that the count and layer queries on a missing
    // system stay silent.
    EXPECT_EQ(console.console.text,
              "part_particles_create :: particle system does not exist!\n"
              "part_particles_create :: particle type does not exist!\n"
              "part_emitter_stream :: particle system does not exist!\n"
              "part_emitter_stream :: specified emitter does not exist\n");
}

TEST_F(ParticleSystemTest, ResettingATypeKeepsItsBlendAndLastColourWords)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Blend(type, true);
    // Six different values fill the six colour words, so it can be seen which of them the reset
    // writes.
    const uint32_t ranges[6] = {1, 2, 3, 4, 5, 6};
    ParticleType_ColourRGB(type, ranges);
    // Moves the life away from its default of 100, so that the last check shows the reset at work.
    ParticleType_Life(type, 5, 6);
    ParticleType_Reset(type);
    const CParticleType* t = ParticleType_Get(type);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colourMode, kParticleColourOne);
    EXPECT_EQ(t->colour[0], 0xFFFFFFu);
    // The mode is back to one colour, which does not read these words; they still hold what
    // ParticleType_ColourRGB stored.
    EXPECT_EQ(t->colour[3], 4u);
    EXPECT_EQ(t->colour[5], 6u);
    EXPECT_EQ(t->lifeMin, 100);
}

TEST_F(ParticleSystemTest, ThePassOfTheStepUpdatesOnlySelfUpdatingSystems)
{
    const int32_t type = ParticleType_Create();
    const int32_t automatic = ParticleSystem_Create(-1, true), manual = ParticleSystem_Create(-1, true);
    ParticleSystem_AutomaticUpdate(manual, false);
    for (int32_t system : {automatic, manual}) ParticleSystem_CreateParticles(system, 0.0f, 0.0f, type, 1);
    Particle_UpdateSystems();
    EXPECT_EQ(ParticleSystem_Get(automatic)->particles[0].age, 1);
    // The system with automatic updating off still exists and keeps its particle, but the pass
    // leaves the age at 0.
    EXPECT_EQ(ParticleSystem_Get(manual)->particles[0].age, 0);
}

} // namespace
