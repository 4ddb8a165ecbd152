// The particle builtins and the ready-made effects: every name bound to a
// routine of its own, the colour aliases, and what each effect puts into its
// system (counts, colours, growth, lives scaled to the frame rate).
#include "world/Particle_Effect.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "code/Function_Table.h"
#include "code/GameData_Info.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/Random.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinCall.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"

namespace {

// The index of the "Particle.." category.
int ParticleCategory()
{
    for (int i = 0; i < Function_CategoryCount(); ++i)
        if (std::string(Function_CategoryRange(i).trace) == "Particle..") return i;
    return -1;
}

TEST(ParticleBuiltins, EveryNameHasARoutineInBothRuntimeModels)
{
    for (bool newer : {false, true}) {
        Builtins_RegisterAll(newer);
        const BuiltinCategoryRange range = Function_CategoryRange(ParticleCategory());
        EXPECT_EQ(range.count, newer ? 64 : 61);
        for (int i = range.first; i < range.first + range.count; ++i) {
            const char* name = nullptr;
            Function_GetInfo(i, &name, nullptr, nullptr, nullptr);
            EXPECT_FALSE(Function_IsNotImplemented(i)) << name;
        }
        Function_Free();
    }
}

class ParticleEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Random_SetSeed(99);
        m_room.m_Width = 300;
        m_room.m_Height = 200;
        Run_Room = &m_room;
        m_savedFps = g_GlobalVariableServices.framesPerSecond;
        g_GlobalVariableServices.framesPerSecond = [] { return s_fps; };
        s_fps = 30;
    }
    void TearDown() override
    {
        Particle_ResetAll();
        Run_Room = nullptr;
        g_GlobalVariableServices.framesPerSecond = m_savedFps;
        Function_Free();
    }

    static const std::vector<CParticle>& Particles(bool below)
    {
        return ParticleSystem_Get(Effect_System(below))->particles;
    }

    BuiltinRegistryScope m_builtins;
    CRoom m_room;
    int32_t (*m_savedFps)() = nullptr;
    static inline int32_t s_fps = 30;
};

TEST_F(ParticleEffectTest, ColourAliasesTakeThreeColours)
{
    for (const char* name : {"part_type_color", "part_type_colour", "part_type_color3"}) {
        const double type = CallForReal("part_type_create", {});
        CallForReal(name, {type, 0x0000FF, 0x00FF00, 0xFF0000});
        const CParticleType* t = ParticleType_Get(int32_t(type));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->colourMode, kParticleColourThree) << name;
        EXPECT_EQ(t->colour[2], 0xFF0000u) << name;
    }
}

TEST_F(ParticleEffectTest, ARingIsOneGrowingFadingParticleAbove)
{
    CallForReal("effect_create_above", {kEffectRing, 100, 100, 1, 0x00FFFF});
    ASSERT_EQ(Particles(false).size(), 1u);
    EXPECT_TRUE(Particles(true).empty());
    const CParticle& p = Particles(false)[0];
    const CParticleType* t = ParticleType_Get(p.type);
    EXPECT_EQ(p.colour, 0x00FFFF);
    EXPECT_FLOAT_EQ(t->sizeIncrease, 0.25f);
    EXPECT_FLOAT_EQ(t->alpha1, 1.0f);
    EXPECT_FLOAT_EQ(t->alpha3, 0.0f);
    EXPECT_GE(p.lifetime, 13);
    EXPECT_LE(p.lifetime, 15);
    EXPECT_FLOAT_EQ(ParticleSystem_Get(Effect_System(false))->depth, -100000.0f);
    EXPECT_FLOAT_EQ(ParticleSystem_Get(Effect_System(true))->depth, 100000.0f);
}

TEST_F(ParticleEffectTest, ExplosionsAddTwentyColouredParticlesAndOneBlack)
{
    for (int size : {0, 1, 2}) {
        CallForReal("effect_clear", {});
        CallForReal("effect_create_below", {kEffectExplosion, 50, 60, double(size), 0x0000FF});
        const std::vector<CParticle>& ps = Particles(true);
        ASSERT_EQ(ps.size(), 21u) << size;
        for (size_t i = 0; i < 20; ++i) EXPECT_EQ(ps[i].colour, 0x0000FF) << size;
        EXPECT_EQ(ps[20].colour, 0) << size;
    }
}

// Counts per size (small, medium, large) of every kind.
TEST_F(ParticleEffectTest, EachKindMakesItsParticles)
{
    struct Case {
        int32_t kind;
        size_t counts[3];
    } cases[] = {
        {kEffectExplosion, {21, 21, 21}}, {kEffectRing, {1, 1, 1}},    {kEffectEllipse, {1, 1, 1}},
        {kEffectFirework, {75, 150, 250}}, {kEffectSmoke, {6, 11, 16}}, {kEffectSmokeUp, {6, 11, 16}},
        {kEffectStar, {1, 1, 1}},          {kEffectSpark, {1, 1, 1}},   {kEffectFlare, {1, 1, 1}},
        {kEffectCloud, {1, 1, 1}},         {kEffectRain, {2, 5, 9}},    {kEffectSnow, {1, 3, 7}},
        {12, {0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int size = 0; size < 3; ++size) {
            Effect_Clear();
            // Size 2 is large, 0 small, anything else medium.
            Effect_Create(false, c.kind, 150.0f, 100.0f, size == 1 ? 7 : size, 0xFFFFFF);
            EXPECT_EQ(Particles(false).size(), c.counts[size]) << "kind " << c.kind << " size " << size;
        }
}

TEST_F(ParticleEffectTest, RainAndSnowFallFromAboveTheRoomWhateverThePoint)
{
    for (int32_t kind : {kEffectRain, kEffectSnow}) {
        Effect_Clear();
        for (int i = 0; i < 20; ++i) Effect_Create(false, kind, -500.0f, 900.0f, 2, 0xFFFFFF);
        for (const CParticle& p : Particles(false)) {
            EXPECT_GE(p.y, -30.0f);
            EXPECT_LT(p.y, -10.0f);
            EXPECT_GE(p.x, kind == kEffectSnow ? -60.0f : 0.0f);
            EXPECT_LT(p.x, 1.2f * 300.0f);
        }
    }
    // Lives follow the room's height: 0.2 of it for rain, 0.5 for snow.
    EXPECT_EQ(Particles(false).back().lifetime, 100);
}

TEST_F(ParticleEffectTest, FastRoomsScaleSpeedsAndLives)
{
    m_room.m_Speed = 60;
    s_fps = 60;
    EXPECT_FLOAT_EQ(Effect_TimeScale(), 0.5f);
    Effect_Create(false, kEffectRing, 0.0f, 0.0f, 1, 0);
    const CParticle& p = Particles(false)[0];
    EXPECT_FLOAT_EQ(ParticleType_Get(p.type)->sizeIncrease, 0.125f);
    EXPECT_GE(p.lifetime, 26);
    EXPECT_LE(p.lifetime, 30);
    // A game that cannot keep up is scaled by what it reaches.
    s_fps = 40;
    EXPECT_FLOAT_EQ(Effect_TimeScale(), 30.0f / 40.0f);
    s_fps = 30;
    EXPECT_FLOAT_EQ(Effect_TimeScale(), 1.0f);
}

// Rain and snow live as long as they take to fall through the room: one
// tall enough at a fast rate lives as long as a particle can.
TEST_F(ParticleEffectTest, WeatherInAVeryTallFastRoomLivesTheLongestLife)
{
    m_room.m_Height = 2000000000;
    m_room.m_Speed = 2000;
    s_fps = 1000;
    for (int32_t kind : {kEffectRain, kEffectSnow}) {
        Effect_Clear();
        Effect_Create(false, kind, 0.0f, 0.0f, 0, 0xFFFFFF);
        ASSERT_FALSE(Particles(false).empty()) << kind;
        EXPECT_EQ(Particles(false)[0].lifetime, INT32_MAX) << kind;
    }
}

TEST_F(ParticleEffectTest, ClearingKeepsTheSystemsAndFreeingTypesRemakesThem)
{
    Effect_Create(true, kEffectStar, 0.0f, 0.0f, 0, 0);
    Effect_Create(false, kEffectStar, 0.0f, 0.0f, 0, 0);
    int32_t below = Effect_System(true);
    const int32_t above = Effect_System(false);
    CallForReal("effect_clear", {});
    EXPECT_EQ(ParticleSystem_Count(below), 0);
    EXPECT_EQ(ParticleSystem_Count(above), 0);
    Effect_Create(true, kEffectStar, 0.0f, 0.0f, 0, 0);
    EXPECT_EQ(Effect_System(true), below);
    EXPECT_EQ(ParticleSystem_Count(below), 1);
    // The small star's size range runs downward, so its size is its minimum.
    EXPECT_FLOAT_EQ(Particles(true)[0].size, 0.4f);

    ParticleType_FreeAll();
    Effect_Create(true, kEffectStar, 0.0f, 0.0f, 0, 0);
    EXPECT_EQ(ParticleSystem_Count(below), 2);
    EXPECT_TRUE(ParticleType_Exists(Particles(true)[1].type));
    // After every system is freed (a restart), a system made first does not
    // become the effects' own although it has the old index.
    Particle_ResetAll();
    const int32_t users = ParticleSystem_Create(-1, true);
    Effect_Create(true, kEffectStar, 0.0f, 0.0f, 0, 0);
    EXPECT_NE(Effect_System(true), users);
    EXPECT_EQ(ParticleSystem_Count(users), 0);
    // A script that destroys an effect system gets a new one at the next effect.
    below = Effect_System(true);
    ParticleSystem_Destroy(below);
    Effect_Create(true, kEffectStar, 0.0f, 0.0f, 0, 0);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_System(true)));
    EXPECT_EQ(ParticleSystem_Count(Effect_System(true)), 1);
}

} // namespace
