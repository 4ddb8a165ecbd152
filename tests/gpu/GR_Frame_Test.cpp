/*
 * Checks the frame layer (view and projection setup, view area and cull rectangle, scene brackets,
 * clears, screen size and initialisation) against a null device that records what it is sent. Each
 * fixture test starts with states initialised and an empty log, drives the GR_ functions, then
 * reads results back through getters or the device's log and recorded values. The log matters
 * because several rules concern call order or calls that must not happen. Modes, matrices and the
 * device context are globals that outlive a test, so the tests put them back. The last two tests
 * run outside the fixture, one creating its own device and one having none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "NullDeviceScope.h"

namespace {

// The array reference fixes the expected side at 16 elements, while the actual side is a bare
// pointer that must have as many. The tolerance stays well below the smallest nonzero element
// compared, 1/31999 or about 3.1e-5, so a missing depth scale still fails.
void ExpectMatrix(const float* actual, const float (&expected)[16], const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " element " << i;
}

// A 640 x 480 viewport and the first states, as graphics initialisation leaves them.
class Frame : public testing::Test {
protected:
    void SetUp() override
    {
        GR_State_Init();
        GR_SetViewport(0, 0, 640, 480);
        // The initial states must have gone out before this clear: a later test expects state 4 as
        // log entry 0, and in index order any lower state still dirty would come first.
        device->log.clear();
    }
    void TearDown() override
    {
        // Runs while the null device is still alive, since fixture members are destroyed after
        // TearDown. Without these resets a 3D mode or moved world matrix would leak into the next
        // test.
        GR_Set3DMode(false);
        GR_SetHalfPixelCorrection(true);
        const Matrix44 identity = Matrix44::Identity();
        GR_SetMatrix(kGR_World, identity.m);
        // A test may leave its scene open, as the manual clear test does; it is closed here
        // without presenting.
        if (GR_InScene()) GR_D3D_EndFrame(false);
    }

    NullDeviceScope device;
};

// The view moves the view's centre to the origin, hence -320 and -240. A pixel is 2/640 wide in
// clip space, so the half-pixel shift is -1/640 in x and, as y runs the other way, +1/480 in y. In
// 3D the plane z = 0 lies 640 from the eye and w equals that depth, so the right edge gives 320 *
// 2 / 640 = 1 and the plane fills the view.
TEST_F(Frame, ViewProjectionOfTheScreenKeepsTheHalfPixelShiftInTheStoredProjection)
{
    struct Case {
        const char* name;
        bool mode3D;
        bool halfPixel;
        float view[16];
        float projection[16];
    } cases[] = {
        {"2D", false, true,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 16000, 1},
         {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1.0f / 31999, 0,
          -1.0f / 640, 1.0f / 480, -1.0f / 31999, 1}},
        {"2D without correction", false, false,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 16000, 1},
         {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1.0f / 31999, 0, 0, 0,
          -1.0f / 31999, 1}},
        {"3D perspective", true, true,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 640, 1},
         {2, 0, 0, 0, 0, 2.0f / 0.75f, 0, 0, 0, 0, 32000.0f / 31999, 1,
          -1.0f / 640, 1.0f / 480, -32000.0f / 31999, 0}},
    };
    for (const Case& c : cases) {
        GR_Set3DMode(c.mode3D);
        GR_SetHalfPixelCorrection(c.halfPixel);
        GR_D3D_SetViewProjection(0, 0, 640, 480, 0);
        float stored[16];
        GR_GetMatrix(kGR_View, stored);
        ExpectMatrix(stored, c.view, c.name);
        GR_GetMatrix(kGR_Projection, stored);
        ExpectMatrix(stored, c.projection, c.name);
        // The device is given the stored matrix, shift included.
        ExpectMatrix(device->transforms[kGR_Projection], c.projection, c.name);
        // Fog setup depends on this fact, so it has to follow the mode that built the projection.
        EXPECT_EQ(GR_GetProjectionFacts().orthographic, !c.mode3D) << c.name;
    }
}

TEST_F(Frame, WorldViewProjectionMapsTheViewCornersToTheClipCorners)
{
    // With the shift left on, the corners would miss -1 and 1 by half a pixel.
    GR_SetHalfPixelCorrection(false);
    GR_D3D_SetViewProjection(100, 50, 200, 100, 0);
    const float* m = GR_GetWorldViewProjection().m;
    struct Case {
        float x, y, clipX, clipY;
    } cases[] = {{100, 50, -1, 1}, {300, 150, 1, -1}, {200, 100, 0, 0}};
    for (const Case& c : cases) {
        // Vectors are rows, so the translation sits in elements 12 and 13. For x = 100 the centre
        // is 200 and the scale 2/200, giving -1. No division by w is needed, as the 2D projection
        // leaves it at 1.
        EXPECT_NEAR(c.x * m[0] + c.y * m[4] + m[12], c.clipX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(c.x * m[1] + c.y * m[5] + m[13], c.clipY, 1e-5f) << c.x << "," << c.y;
    }
}

// Edges are widened and then truncated toward zero: 10.5 less nearly 1 becomes 9, and 110.5 plus
// nearly 1 becomes 111. A whole pixel would also move integral edges, turning top 0 into -1. At 45
// degrees a 100 x 100 square has a half diagonal of 70.7 about its centre 50, so it spans -20 to
// 120.
TEST_F(Frame, ViewAreaGrowsByJustUnderAPixelOrBoundsTheRotatedRectangle)
{
    struct Case {
        float x, y, w, h, angle;
        GR_IntRect area;
    } cases[] = {
        {10.5f, 10.5f, 100, 50, 0, {9, 9, 111, 61}},
        {-10.5f, 0, 100, 50, 0, {-11, 0, 90, 50}},  // toward zero
        {0, 0, 100, 100, 45, {-20, -20, 120, 120}},
        {0, 0, 100, 50, 180, {0, 0, 100, 50}},  // turned, yet no wider
    };
    for (const Case& c : cases) {
        GR_SetViewArea(c.x, c.y, c.w, c.h, c.angle);
        const GR_IntRect a = GR_GetViewArea();
        EXPECT_EQ(a.left, c.area.left) << c.x << " " << c.angle;
        EXPECT_EQ(a.top, c.area.top) << c.x << " " << c.angle;
        EXPECT_EQ(a.right, c.area.right) << c.x << " " << c.angle;
        EXPECT_EQ(a.bottom, c.area.bottom) << c.x << " " << c.angle;
    }
}

TEST_F(Frame, CullRectIsTheViewAreaSeenThroughTheInverseWorld)
{
    GR_D3D_SetViewProjection(0, 0, 640, 480, 0);
    GR_CullRect_Update();
    EXPECT_EQ(GR_GetCullRect().right, 640);

    Matrix44 world = Matrix44::Identity();
    world.m[12] = 100;
    world.m[13] = 50;
    GR_SetMatrix(kGR_World, world.m);
    // The update comes after the matrix change because the rectangle is derived from the world
    // matrix. Undoing the translation gives 0 - 100 = -100 on the left and 640 - 100 = 540 on the
    // right.
    GR_CullRect_Update();
    const GR_IntRect cull = GR_GetCullRect();
    EXPECT_EQ(cull.left, -100);
    EXPECT_EQ(cull.top, -50);
    EXPECT_EQ(cull.right, 540);
    EXPECT_EQ(cull.bottom, 430);
}

TEST_F(Frame, SceneBracketsDoNotNestAndClearsHappenOnlyInsideOne)
{
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, kGR_ClearColour);  // outside a scene: nothing
    EXPECT_TRUE(GR_D3D_StartFrame());
    EXPECT_TRUE(GR_D3D_StartFrame());
    // The game's colour has red in its low byte and the device's has blue there, so 0x800000FF
    // arrives as 0x80FF0000. Depth and stencil are not flagged, so the device gets 1 and 0 instead
    // of 0.5 and 3. The next clear has no flags and logs nothing.
    GR_D3D_Clear(0x800000FF, 0.5f, 3, kGR_ClearColour);
    GR_D3D_Clear(0x800000FF, 0.5f, 3, 0);
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_TRUE(GR_D3D_EndFrame(false));  // a pending room change: no present
    EXPECT_EQ(device->LogText(),
              "BeginFrame()\nClear(1, 0x80FF0000, 1, 0)\nEndFrame()\nPresent()\n");
}

TEST_F(Frame, ManualClearOfColourDrawsAQuadAndLeavesDepthAndMatricesAlone)
{
    GR_D3D_SetViewProjection(0, 0, 640, 480, 0);
    float projectionBefore[16];
    GR_GetMatrix(kGR_Projection, projectionBefore);
    g_GRDevice.manualClears = true;
    GR_D3D_StartFrame();
    GR_D3D_Clear(0x800000FF, 0.25f, 0, kGR_ClearColour);
    // Put back before the assertions, which could leave the test early with the global still set.
    g_GRDevice.manualClears = false;

    EXPECT_EQ(device->CountCalls("Clear"), 0);
    ASSERT_EQ(device->draws.size(), 1u);
    const CNullDevice::DrawRecord& draw = device->draws[0];
    EXPECT_EQ(draw.primitive, kGR_TriangleStrip);
    ASSERT_EQ(draw.vertexCount, 4);
    // Four vertices of 16 bytes: position in the first 12, colour in the last 4. The depth
    // therefore starts at byte 8 and the colour at byte 12.
    ASSERT_EQ(draw.vertices.size(), 64u);
    float z;
    uint32_t colour;
    std::memcpy(&z, &draw.vertices[8], 4);
    std::memcpy(&colour, &draw.vertices[12], 4);
    EXPECT_EQ(z, 0.25f);
    EXPECT_EQ(colour, 0x80FF0000u);
    // Before it drew: depth tested always and not written; colour writing is
    // already on.
    const std::string log = device->LogText();
    const std::string beforeDraw = log.substr(0, log.find("Draw("));
    for (const char* sent : {"SetRenderState(1, 1)", "SetRenderState(4, 0)", "SetRenderState(9, 8)"})
        EXPECT_NE(beforeDraw.find(sent), std::string::npos) << sent << " in\n" << log;
    // Afterwards the states and the projection (shifted once, not twice) are back.
    EXPECT_EQ(device->renderStates[kGR_RS_ZWrite], 1u);
    // These are the device's own values, so the clear must have flushed the restored states itself
    // rather than leaving them dirty for the next draw.
    EXPECT_EQ(device->renderStates[kGR_RS_ZFunc], 4u);
    float projectionAfter[16];
    GR_GetMatrix(kGR_Projection, projectionAfter);
    // A bitwise comparison catches a restore that goes through the shift again, which would turn
    // -1/640 into -2/640.
    EXPECT_EQ(std::memcmp(projectionBefore, projectionAfter, sizeof(projectionAfter)), 0);
}

TEST_F(Frame, MatrixChangesFlushDirtyStatesFirst)
{
    GR_SetZWriteEnable(false);
    const Matrix44 identity = Matrix44::Identity();
    // The setter above only marks the state dirty; this call pushes it out before the transform.
    GR_SetMatrix(kGR_World, identity.m);
    ASSERT_GE(device->log.size(), 2u);
    EXPECT_EQ(device->log[0], "SetRenderState(4, 0)");
    // Searching backwards from position 0 is a prefix test, so the matrix values in the entry do
    // not matter.
    EXPECT_EQ(device->log.back().rfind("SetTransform(2,", 0), 0u) << device->LogText();
}

TEST_F(Frame, ScreenSizeChangeSetsViewportAndViewOnce)
{
    GR_D3D_SetScreenSize(320, 200);
    int width = 0, height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    int viewport[4];
    GR_GetViewport(viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(device->CountCalls("SetViewport"), 1);
    // Repeating the current size must send nothing, so the count below stays at 1.
    GR_D3D_SetScreenSize(320, 200);
    EXPECT_EQ(device->CountCalls("SetViewport"), 1);
}

TEST(FrameInit, HeadlessInitialisationSetsTheScreenViewAndDefaultStates)
{
    const bool headless = g_Headless;
    g_Headless = true;
    ASSERT_TRUE(GR_D3D_Init(nullptr, 320, 200, kGR_FlagLinearFilter));
    // The cast confirms that headless mode chose the null device, which also allows the null
    // window handle.
    auto* device = dynamic_cast<CNullDevice*>(GR_Device());
    ASSERT_NE(device, nullptr);
    int width = 0, height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(device->viewport[2], 320);
    EXPECT_EQ(device->viewport[3], 200);
    EXPECT_FLOAT_EQ(device->transforms[kGR_Projection][0], 2.0f / 320);
    EXPECT_FLOAT_EQ(device->transforms[kGR_Projection][12], -1.0f / 320);
    EXPECT_FLOAT_EQ(device->transforms[kGR_View][12], -160.0f);
    // The game's linear filtering on every stage; alpha blending on.
    EXPECT_EQ(device->samplerStates[7][kGR_SS_MagFilter], 1u);
    EXPECT_EQ(device->renderStates[kGR_RS_AlphaBlend], 1u);
    EXPECT_FALSE(GR_InScene());

    GR_D3D_ReleaseResources();
    // Resources are released while the context still holds the device; the empty context then
    // leaves no device for later tests.
    g_GRDevice = GR_DeviceContext();
    g_Headless = headless;
}

TEST(FrameWithoutDevice, BracketsAnswerFalseAndMatricesStay)
{
    EXPECT_FALSE(GR_D3D_StartFrame());
    EXPECT_FALSE(GR_D3D_EndFrame(true));
    float before[16], after[16];
    GR_GetMatrix(kGR_View, before);
    float changed[16] = {};
    // Without a device the setter leaves the stored matrix as it was, so what is read back must
    // equal the earlier copy.
    GR_SetMatrix(kGR_View, changed);
    GR_GetMatrix(kGR_View, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
}

}  // namespace
