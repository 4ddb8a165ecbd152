// The surface map and the two target stacks on the null device: which sets
// push frames and device levels, what a reset gives back, the limits of both
// stacks, the application surface's kept size, clipping of copies and grabs,
// and that nothing freed stays saved on a stack.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Game_State.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"
#include "NullDeviceScope.h"
#include "support/ErrorCapture.h"

namespace {

// Every test starts with an empty texture table and a 640 x 480 back buffer view, which is what
// popping the last target is expected to bring back.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Texture_ResetTable();
        GR_State_Init();
        GR_SetViewport(0, 0, 640, 480);
        GR_D3D_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    }
    void TearDown() override
    {
        // Surfaces go first because each refers to an entry in the texture table.
        Surface_FreeAll();
        GR_Texture_FreeAll();
        g_ApplicationSurface = kNoSurface;
    }
    GRTexture DeviceTextureOf(int32_t surface) { return GR_Texture_Get(Surface_GetTexture(surface))->texture; }

    NullDeviceScope device;
};

// Two stacks are at work. Each set of target 0 pushes a surface frame, but a device level is
// pushed only when the device target really changes. Resets must match the sets one for one, and
// the device level is released when the outer frame is popped.
TEST_F(SurfaceTest, TheSameSurfaceSetTwicePushesTwoFramesButOneDeviceLevel)
{
    const int32_t a = Surface_Create(16, 8, -1);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    int viewport[4];
    GR_GetViewport(viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(GR_RenderTargetDepth(), 1);

    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(GR_RenderTargetDepth(), 1) << "the inner set changed no device target";
    EXPECT_EQ(Surface_GetTarget(0), a);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(GR_RenderTargetDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(0), -1);
    GR_GetViewport(viewport);
    EXPECT_EQ(viewport[2], 640) << "the back buffer's viewport comes back";
    EXPECT_EQ(viewport[3], 480);
    EXPECT_NE(device->LogText().find("SetRenderTarget(0, 0)"), std::string::npos) << "back to the back buffer";

    // Popping an empty stack is a reported failure and changes nothing, so a surplus reset is
    // harmless to the depths.
    EXPECT_FALSE(Surface_ResetTarget()) << "nothing left to pop";
}

// Setting target 0 saves the other targets in its frame. Target 1 was empty at that moment, so one
// reset clears both, even though target 1 was set afterwards without a frame of its own.
TEST_F(SurfaceTest, ASecondTargetIsRestoredToWhatTheLastFirstTargetSetSaved)
{
    const int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(1, b));
    EXPECT_EQ(Surface_StackDepth(), 1) << "targets 1 to 3 push no frame";
    EXPECT_EQ(Surface_GetTarget(1), b);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(1), -1);
    EXPECT_EQ(Surface_GetTarget(0), -1);
    // Valid target numbers are 0 to 3. A refused set must push no frame, or later resets would be
    // out of step.
    EXPECT_FALSE(Surface_SetTarget(4, a));
    EXPECT_FALSE(Surface_SetTarget(0, 12345)) << "unknown surface";
    EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceTest, TheNinthNestedSurfaceIsRefusedWithTheStackMessage)
{
    ErrorCapture errors;
    // One more surface than the device stack has levels, so that the last set is the one refused.
    int32_t ids[kRenderTargetStackMax + 1];
    for (int32_t& id : ids) id = Surface_Create(4, 4, -1);
    for (int i = 0; i < kRenderTargetStackMax; ++i) ASSERT_TRUE(Surface_SetTarget(0, ids[i])) << i;
    EXPECT_FALSE(Surface_SetTarget(0, ids[kRenderTargetStackMax]));
    EXPECT_NE(errors.Take().find("surface stack is full"), std::string::npos);
    // A refused set leaves the previous surface as the target and both depths as they were.
    EXPECT_EQ(Surface_GetTarget(0), ids[kRenderTargetStackMax - 1]) << "the target stays";
    EXPECT_EQ(GR_RenderTargetDepth(), kRenderTargetStackMax);

    // Re-setting the current surface needs no device level, up to the frame limit.
    while (Surface_StackDepth() < kSurfaceStackMax)
        ASSERT_TRUE(Surface_SetTarget(0, ids[kRenderTargetStackMax - 1]));
    // The frame stack has its own limit, which applies even when no device level would be needed.
    EXPECT_FALSE(Surface_SetTarget(0, ids[kRenderTargetStackMax - 1]));
    EXPECT_EQ(Surface_StackDepth(), kSurfaceStackMax);
}

// Covers three ways a saved target can disappear: freeing one surface that is still on the stack,
// dropping all targets at once, and freeing every surface while one is set.
TEST_F(SurfaceTest, DroppingTheStacksReleasesEveryLevelAndFreedTexturesLeaveNothingSaved)
{
    const int32_t a = Surface_Create(4, 4, -1), b = Surface_Create(4, 4, -1), c = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    ASSERT_TRUE(Surface_SetTarget(0, c));
    // a is saved on the device stack below b: freeing it must not leave a
    // pointer that the pop would set as a target.
    Surface_Free(a, false);
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_TRUE(Surface_ResetTarget());
    // The second pop arrives where a was the target. As a has been freed, the target reads as none
    // instead of a dead id.
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(0), -1);

    ASSERT_TRUE(Surface_SetTarget(0, b));
    ASSERT_TRUE(Surface_SetTarget(0, c));
    // Empties both stacks in one call however deep they are, for callers that cannot pair their
    // resets.
    Surface_ResetAllTargets();
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(GR_RenderTargetDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(0), -1);

    // A device reset frees every surface while one is set.
    ASSERT_TRUE(Surface_SetTarget(0, b));
    // Surfaces are freed with the target still set, so this call has to unwind both stacks as well
    // as the map. It also forgets the application surface.
    Surface_FreeAll();
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(GR_RenderTargetDepth(), 0);
    EXPECT_EQ(g_ApplicationSurface, kNoSurface);
}

// Game code holds on to the application surface's id, so creating over it and resizing it must
// replace the texture under the same id. An ordinary free is ignored for it.
TEST_F(SurfaceTest, TheApplicationSurfaceKeepsItsIdAndItsKeptSize)
{
    g_ApplicationSurface = Surface_Create(64, 32, -1);
    ASSERT_GE(g_ApplicationSurface, 0);
    const int32_t id = g_ApplicationSurface;
    // Passing an id that is already in the map rebuilds that surface in place; -1 asks for a new
    // id.
    Surface_Create(64, 32, id);
    EXPECT_EQ(Surface_GetWidth(id), 64);
    Surface_Free(id, false);
    EXPECT_TRUE(Surface_Exists(id)) << "only a forced free takes the application surface";
    ASSERT_TRUE(Surface_Resize(id, 20, 10));
    EXPECT_EQ(g_ApplicationSurface, id);
    EXPECT_EQ(Surface_GetWidth(id), 20);
    EXPECT_EQ(Surface_GetHeight(id), 10);
    // A failed resize is destructive: the old surface is gone afterwards, even though its size
    // before the call was valid. Size queries on a missing surface give -1.
    EXPECT_FALSE(Surface_Resize(id, 0, 10));
    EXPECT_FALSE(Surface_Exists(id));
    EXPECT_EQ(Surface_GetWidth(id), -1);
    EXPECT_EQ(g_ApplicationSurfaceWidth, 1) << "without a texture it reads 1 x 1";

    // Sizes no texture can have are refused before anything is made.
    for (const int size : {0, -5, Texture_MaxSize() + 1})
        EXPECT_EQ(Surface_Create(size, 4, -1), -1) << size;
    EXPECT_EQ(Surface_Create(2, 2, 999), -1) << "an id that is not in the map";
}

// Clipping one side has to move the other by the same amount. A source x of -10 loses 10 of 16
// columns, so 6 are copied and they land 10 further right. A destination x of -4 starts the source
// at 4 with 12 columns left. At 30 in a 32-wide target only 2 fit, and a source start of 20 lies
// beyond 16, so nothing is copied.
TEST_F(SurfaceTest, CopiesAndGrabsAreClippedToBothSurfaces)
{
    const int32_t dst = Surface_Create(32, 32, -1), src = Surface_Create(16, 16, -1);
    TextureRecord* d = GR_Texture_Get(Surface_GetTexture(dst));
    TextureRecord* s = GR_Texture_Get(Surface_GetTexture(src));
    struct Case {
        int dx, dy, sx, sy, w, h;
        const char* expected;  // empty: nothing copied
    } cases[] = {
        {0, 0, -10, 0, 16, 16, "0, 0, 6, 16"},    // from 0, 10 further right
        {-4, 0, 0, 0, 16, 16, "4, 0, 12, 16"},
        {30, 30, 0, 0, 16, 16, "0, 0, 2, 2"},
        {0, 0, 20, 0, 4, 4, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a match cannot come from an earlier copy.
        device->log.clear();
        const bool copied = GR_CopyTextureRect(d, c.dx, c.dy, s, c.sx, c.sy, c.w, c.h);
        EXPECT_EQ(copied, *c.expected != '\0') << c.sx << "," << c.dx;
        if (*c.expected != '\0') {
            EXPECT_NE(device->LogText().find(std::string("CopyRect(") + std::to_string(s->texture) + ", " + c.expected),
                      std::string::npos)
                << device->LogText();
        }
    }
    {
        device->log.clear();
        GR_CopyTextureRect(d, 0, 0, s, -10, 0, 16, 16);
        // Checks the destination half of the call, which the table above leaves out: x has moved
        // from 0 to 10.
        EXPECT_NE(device->LogText().find(", " + std::to_string(d->texture) + ", 10, 0)"), std::string::npos)
            << device->LogText();
    }

    // The result has width times height pixels, 10 * 10 = 100, though only 6 x 6 of them overlap
    // the surface. Callers can index it by the size they asked for. A grab wholly outside still
    // has its full size; a zero width or an unknown surface gives an empty result.
    EXPECT_EQ(Surface_GrabPixels(src, -4, -4, 10, 10).size(), 100u) << "the full requested size";
    EXPECT_EQ(Surface_GrabPixels(src, 100, 100, 3, 2).size(), 6u);
    EXPECT_TRUE(Surface_GrabPixels(src, 0, 0, 0, 2).empty());
    EXPECT_TRUE(Surface_GrabPixels(777, 0, 0, 2, 2).empty());
}

TEST_F(SurfaceTest, EachFrameStartsAndEndsOnTheBackBuffer)
{
    // A target left set by game code: the scene's start and its end both
    // take the device's target stack down to the back buffer.
    const int32_t a = Surface_Create(8, 8, -1);
    // The first pass sets the target before the scene begins, the second while a scene is open.
    for (bool atStart : {true, false}) {
        if (!atStart) {
            // The scene must be open before the target is set here, since starting a scene would
            // itself take the target down.
            ASSERT_TRUE(GR_D3D_StartFrame());
        }
        ASSERT_TRUE(Surface_SetTarget(0, a));
        ASSERT_EQ(GR_RenderTargetDepth(), 1);
        device->log.clear();
        if (atStart) {
            ASSERT_TRUE(GR_D3D_StartFrame());
        }
        GR_D3D_EndFrame(false);
        EXPECT_EQ(GR_RenderTargetDepth(), 0) << (atStart ? "start" : "end");
        EXPECT_NE(device->LogText().find("SetRenderTarget(0, 0)"), std::string::npos) << device->LogText();
        // Drops any surface frame this pass pushed, so the next pass starts with both stacks
        // empty.
        Surface_ResetAllTargets();
    }
}

}  // namespace
