// Every effect kind drawn on the offscreen GL device: each lights pixels in
// the effect's colour, the point effects around their point and the weather
// across the room, and a cleared effect lights nothing. Skipped where no GL
// context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/GR_TextureData.h"
#include "world/Particle_Draw.h"
#include "world/Particle_Effect.h"
#include "world/Particle_System.h"
#include "draw/Draw_State.h"
#include "foundation/Random.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "support/GLDeviceScope.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr int kSize = 64;
constexpr uint32_t kRed = 0x0000FF;

class ParticleEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        Texture_SetDecoder(Texture_DecodeImage);
        GR_SetViewArea(0, 0, kSize, kSize, 0);
        m_room.m_Width = m_room.m_Height = kSize;
        Run_Room = &m_room;
        Random_SetSeed(31);
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    void TearDown() override
    {
        if (m_gl.Device() == nullptr) return;
        GR_D3D_EndFrame(false);
        Particle_Shutdown();
        Run_Room = nullptr;
        Texture_SetDecoder(nullptr);
    }

    // The screen after the above system is drawn on black.
    std::vector<uint32_t> DrawAbove()
    {
        Draw_Clear(0);
        ParticleSystem_Draw(Effect_System(false));
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels;
    }

    GLDeviceScope m_gl{kSize, kSize};
    CRoom m_room;
};

TEST_F(ParticleEffectGLTest, EachKindLightsPixelsInItsColour)
{
    struct Case {
        const char* name;
        int32_t kind;
        int steps;      // updates before drawing
        int repeats;    // effects made, for the sparse weather
        bool centred;   // lit around the point
    } cases[] = {
        {"explosion", kEffectExplosion, 2, 1, true}, {"ring", kEffectRing, 6, 1, true},
        {"ellipse", kEffectEllipse, 6, 1, true},     {"firework", kEffectFirework, 3, 1, true},
        {"smoke", kEffectSmoke, 1, 1, true},         {"smoke up", kEffectSmokeUp, 1, 1, true},
        {"star", kEffectStar, 1, 1, true},           {"spark", kEffectSpark, 1, 1, true},
        {"flare", kEffectFlare, 1, 1, true},         {"cloud", kEffectCloud, 30, 1, true},
        {"rain", kEffectRain, 6, 4, false},          {"snow", kEffectSnow, 14, 6, false},
    };
    for (const Case& c : cases) {
        Effect_Clear();
        for (int i = 0; i < c.repeats; ++i) Effect_Create(false, c.kind, 32.0f, 32.0f, 2, kRed);
        for (int i = 0; i < c.steps; ++i) ParticleSystem_Update(Effect_System(false));
        const std::vector<uint32_t> pixels = DrawAbove();
        int lit = 0;
        double sx = 0.0, sy = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint32_t p = pixels[size_t(y * kSize + x)];
                if ((p & 0xFF) < 8) continue;
                ++lit;
                sx += x;
                sy += y;
                // Only the effect's colour: no green or blue.
                EXPECT_EQ(p & 0xFFFF00u, 0u) << c.name << " at " << x << ", " << y;
            }
        EXPECT_GT(lit, 3) << c.name;
        if (c.centred && lit > 0) {
            EXPECT_NEAR(sx / lit, 32.0, 8.0) << c.name;
            EXPECT_NEAR(sy / lit, 32.0, 8.0) << c.name;
        }
    }
    Effect_Clear();
    for (uint32_t p : DrawAbove()) ASSERT_EQ(p & 0xFFFFFFu, 0u);
}

} // namespace
