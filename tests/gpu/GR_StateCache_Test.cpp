/*
 * Checks the cache that stands between state setters and the device. A setter changes the cached
 * value and marks it dirty if it differs from what was last sent; a flush sends the dirty states
 * and marks them clean. Tests therefore read two sides: getters show the value as set, while the
 * null device's log and recorded values show what was sent. The state stack, fog and depth testing
 * are checked through the same cache, and one test runs with no device.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "foundation/Console.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "support/CaptureConsole.h"
#include "NullDeviceScope.h"

namespace {

// A device whose first flush is behind it, so the log shows only what a
// test changes afterwards.
class StateCache : public testing::Test {
protected:
    void SetUp() override
    {
        GR_State_Init();
        GR_State_Flush();
        device->log.clear();
    }
    // The fog test changes these global facts, and fog values are computed from them, so the
    // orthographic range of 1 to 32000 is restored.
    void TearDown() override { GR_SetProjectionFacts(true, 1.0f, 32000.0f); }

    NullDeviceScope device;
};

TEST_F(StateCache, InitSendsEverySentStateOnceInIndexOrder)
{
    // A second initialisation marks everything dirty again, even though the fixture has already
    // sent the same values.
    GR_State_Init();
    EXPECT_TRUE(GR_State_AnyDirty());
    GR_State_Flush();
    EXPECT_FALSE(GR_State_AnyDirty());
    // 36 render states less the seven that are never sent; four of ten
    // sampler states on each of eight stages.
    EXPECT_EQ(device->CountCalls("SetRenderState"), 29);
    EXPECT_EQ(device->CountCalls("SetSamplerState"), 32);
    EXPECT_EQ(device->log.front(), "SetRenderState(1, 0)");
    EXPECT_EQ(device->log.back(), "SetSamplerState(7, 3, 0)");
    EXPECT_EQ(device->renderStates[kGR_RS_StencilWriteMask], 0xFFFFFFFFu);

    device->log.clear();
    GR_State_Flush();
    EXPECT_TRUE(device->log.empty()) << device->LogText();
}

TEST_F(StateCache, OnlyDirtyStatesReachTheDevice)
{
    GR_SetZWriteEnable(false);
    // One interpolation setting covers two sampler states, 0 and 1, hence two calls in the log.
    GR_Texture_SetInterpolationExt(7, false);
    GR_Texture_SetInterpolationExt(8, false);  // no such stage: nothing
    GR_SetCulling(true);
    GR_SetCulling(false);  // back to what the device has: clean again
    EXPECT_TRUE(GR_State_AnyDirty());
    GR_State_Flush();
    EXPECT_EQ(device->LogText(),
              "SetRenderState(4, 0)\nSetSamplerState(7, 0, 0)\nSetSamplerState(7, 1, 0)\n");
}

TEST_F(StateCache, ABlendChangeUndoneBeforeTheDrawSendsNothing)
{
    GR_SetBlendMode(1);
    EXPECT_TRUE(GR_State_AnyDirty());
    // The getter answers with the new value before any flush.
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_DestBlend), 2u);
    // Normal blending is also what initialisation set, so the cached values match the sent ones
    // again and nothing is dirty.
    GR_SetBlendMode(5);  // unknown modes are normal blending
    EXPECT_FALSE(GR_State_AnyDirty());
    GR_State_Flush();
    EXPECT_TRUE(device->log.empty()) << device->LogText();
}

// Values outside a state's range are replaced on the way out: fill mode 7 is sent as 3, depth
// function 0 as 8, and a colour write mask of 0x1F keeps its low four bits. An alpha reference of
// 300 passes unchanged.
TEST_F(StateCache, ValuesAreBroughtIntoTheDeviceRangeAndAlphaBlendStatesStayHome)
{
    struct Case {
        int index;
        uint32_t set;
        uint32_t sent;
    } cases[] = {
        {kGR_RS_FillMode, 7, 3},       {kGR_RS_FillMode, 2, 2},   {kGR_RS_ShadeMode, 0, 2},
        {kGR_RS_SrcBlend, 18, 1},      {kGR_RS_DestBlend, 17, 17}, {kGR_RS_CullMode, 3, 0},
        {kGR_RS_ZFunc, 0, 8},          {kGR_RS_AlphaFunc, 7, 7},  {kGR_RS_FogTableMode, 9, 3},
        {kGR_RS_ColourWrite, 0x1F, 15}, {kGR_RS_StencilFail, 9, 1}, {kGR_RS_StencilPass, 8, 8},
        {kGR_RS_AlphaRef, 300, 300},
    };
    for (const Case& c : cases) {
        GR_RenderState_Set(c.index, c.set);
        GR_State_Flush();
        EXPECT_EQ(device->renderStates[c.index], c.sent) << "state " << c.index << " = " << c.set;
        // The cache keeps the value as it was set, not the replacement the device got.
        EXPECT_EQ(GR_RenderState_Get(c.index), c.set) << "state " << c.index;
    }

    device->log.clear();
    // The separate alpha factors, states 34 and 35, follow the colour factors in the cache, but
    // only states 6 and 7 reach the device. State 33 is likewise stored without being sent.
    GR_SetBlendModeExt(3, 4);
    EXPECT_EQ(GR_RenderState_Get(34), 3u);
    EXPECT_EQ(GR_RenderState_Get(35), 4u);
    GR_RenderState_Set(33, 1);
    GR_State_Flush();
    EXPECT_EQ(device->LogText(), "SetRenderState(6, 3)\nSetRenderState(7, 4)\n");
    // Indices run from 0 to 35, stages from 0 to 7 and sampler states from 0 to 9; one past each
    // end reads as 0.
    EXPECT_EQ(GR_RenderState_Get(36), 0u);
    EXPECT_EQ(GR_SamplerState_Get(8, 0), 0u);
    EXPECT_EQ(GR_SamplerState_Get(0, 10), 0u);
}

TEST_F(StateCache, PushAndPopRestoreInReverseOrderAndAFullStackKeepsItsEntries)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    for (uint32_t i = 0; i < kStateStackSize; ++i) {
        GR_SetAlphaTestRef(i);
        GR_State_Push();
    }
    GR_SetAlphaTestRef(99);
    // The stack is full, so this push is dropped with a message. The first pop must then give the
    // last entry saved, not 99.
    GR_State_Push();
    EXPECT_EQ(debug.Text(), "GPU state stack has run out of space\n");

    for (int i = kStateStackSize - 1; i >= 0; --i) {
        GR_State_Pop();
        EXPECT_EQ(GR_GetAlphaTestRef(), uint32_t(i)) << "pop to entry " << i;
    }
    // Entry 0 held the reference the device already has: nothing to send.
    EXPECT_FALSE(GR_State_AnyDirty());
    GR_State_Flush();
    EXPECT_TRUE(device->log.empty()) << device->LogText();
}

TEST_F(StateCache, PoppingAnEmptyStackReportsAndChangesNothing)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    GR_SetBlendMode(1);
    GR_Texture_SetRepeat(true);
    GR_State_Flush();
    device->log.clear();

    // With nothing saved, the pop must leave the cached values alone; falling back to defaults
    // would undo the blend mode and repeat set above.
    GR_State_Pop();
    EXPECT_EQ(debug.Text(), "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_DestBlend), 2u);
    EXPECT_EQ(GR_SamplerState_Get(3, kGR_SS_AddressU), 0u);
    EXPECT_FALSE(GR_State_AnyDirty());
    GR_State_Flush();
    EXPECT_TRUE(device->log.empty()) << device->LogText();
}

// Everything is clean here, so the calls show a resend regardless of dirty marks. Samplers are
// resent for one stage, 4 calls rather than 32.
TEST_F(StateCache, ApplyAllResendsRenderStatesAndStageZeroSamplers)
{
    GR_State_ApplyAll();
    EXPECT_EQ(device->CountCalls("SetRenderState"), 29);
    EXPECT_EQ(device->CountCalls("SetSamplerState"), 4);
}

TEST_F(StateCache, FogRangeIsRelativeToTheOrthographicDepthRange)
{
    GR_SetProjectionFacts(true, 1.0f, 101.0f);
    // In an orthographic view, distances become fractions of the depth range: (11 - 1) / 100 = 0.1
    // and (51 - 1) / 100 = 0.5. The floats are stored as their bit patterns in 32-bit states,
    // hence the bit casts.
    GR_SetFog(true, 0x0000FF, 11, 51);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_Fog), 1u);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_FogTableMode), 3u);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_FogColour), 0xFFFF0000u);  // red, blue in the low byte
    EXPECT_FLOAT_EQ(std::bit_cast<float>(GR_RenderState_Get(kGR_RS_FogStart)), 0.1f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(GR_RenderState_Get(kGR_RS_FogEnd)), 0.5f);

    GR_SetProjectionFacts(false, 1.0f, 101.0f);
    // Changing the projection facts needs this call to recompute the range; a perspective view
    // then uses the distance itself, 11.
    GR_UpdateFogRange();
    EXPECT_FLOAT_EQ(std::bit_cast<float>(GR_RenderState_Get(kGR_RS_FogStart)), 11.0f);
    // Start and end are 16-bit integers.
    GR_SetFog(true, 0, 70000, 10);
    // 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(GR_RenderState_Get(kGR_RS_FogStart)), 4464.0f);

    GR_SetFog(false, 0, 0, 100);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_Fog), 0u);
}

TEST(StateCacheWithoutDevice, FogAndAlphaTestStayOff)
{
    GR_State_Init();
    // With no device, enabling fog or alpha test is refused in the cache itself, so the getters
    // still read off.
    GR_SetFog(true, 0xFFFFFF, 0, 100);
    GR_SetAlphaTestEnable(true);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_Fog), 0u);
    EXPECT_FALSE(GR_GetAlphaTestEnable());
    GR_State_Flush();  // nothing to send to: the states are still taken as sent
    EXPECT_FALSE(GR_State_AnyDirty());
}

// The mode is consulted when hidden surface removal is requested: the same request leaves depth
// testing off in 2D and turns it on in 3D.
TEST_F(StateCache, HiddenSurfaceTestsDepthOnlyIn3DMode)
{
    GR_SetHidden(true);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ZTest), 0u);
    GR_Set3DMode(true);
    GR_SetHidden(true);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ZTest), 1u);
    GR_SetHidden(false);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_ZTest), 0u);
    // The fixture does not restore this global mode, so the test does.
    GR_Set3DMode(false);
}

}  // namespace
