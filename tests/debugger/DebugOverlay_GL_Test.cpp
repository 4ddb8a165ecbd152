// The debug overlay's timeline drawn on the offscreen GL device: one bar per
// marker across the window (its width spans 1/15 s) over a stepped clock, and
// nothing at all while its flags are clear. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/DebugOverlay.h"
#include "foundation/Shell_Services.h"
#include "support/GLDeviceScope.h"
#include "support/ManualClock.h"

namespace {

constexpr int kWidth = 64, kHeight = 32;
// Engine colours with alpha on top, as the screen is read back.
constexpr uint32_t kGreen = 0xFF00FF00, kTotal = 0xFF000080;
// The back buffer as the device made it: nothing drawn there.
constexpr uint32_t kUntouched = 0;

class DebugOverlayGL : public testing::Test {
protected:
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        m_savedFlags = g_DebugOverlayFlags;
    }
    void TearDown() override { g_DebugOverlayFlags = m_savedFlags; }

    // A frame of 48 ms whose "Update" runs from about 1/4 to 1/2 of the
    // timeline (the clock counts whole milliseconds).
    static constexpr int64_t quarter = 16000;
    std::vector<uint32_t> DrawFrame()
    {
        DebugOverlay_BeginFrame();
        clock.AdvanceMicroseconds(quarter);
        DebugOverlay_BeginMarker(kGreen, "Update");
        clock.AdvanceMicroseconds(quarter);
        DebugOverlay_EndMarker();
        clock.AdvanceMicroseconds(quarter);
        DebugOverlay_Draw(kWidth, kHeight);
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * kWidth + x)]; }

    ManualClock clock;
    GLDeviceScope m_gl{kWidth, kHeight};
    int32_t m_savedFlags = 0;
};

TEST_F(DebugOverlayGL, DrawsAFrameTimeBarPerMarkerWhenShown)
{
    g_DebugOverlayFlags = kDebugOverlayShown;
    const std::vector<uint32_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(At(pixels, 24, 15), kGreen);   // "Update", x 15.4 to 30.7
    EXPECT_EQ(At(pixels, 8, 15), kTotal);    // "Total" below it, x 0 to 46.1
    EXPECT_EQ(At(pixels, 40, 15), kTotal);
    EXPECT_EQ(At(pixels, 56, 15), kUntouched);   // past the frame's end
    EXPECT_EQ(At(pixels, 24, 25), kUntouched);   // below the bars
    EXPECT_EQ(DebugOverlay_MarkerCount(), 2);
}

TEST_F(DebugOverlayGL, DrawsNothingWithItsFlagsClearButStillMeasures)
{
    g_DebugOverlayFlags = 0;
    const std::vector<uint32_t> pixels = DrawFrame();
    for (uint32_t p : pixels) ASSERT_EQ(p, kUntouched);
    int64_t start = 0, end = 0;
    DebugOverlay_MarkerSpan(1, &start, &end);
    EXPECT_EQ(end - start, quarter);
    EXPECT_NEAR(DebugOverlay_AchievableRate(), 1000000.0f / float(3 * quarter), 0.01f);
}

} // namespace
