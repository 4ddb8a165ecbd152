// The debug overlay drawn on the offscreen GL device: one bar per marker
// across the window (its width spans 1/15 s) over a stepped clock, the
// frame-rate line in the runner's glyph image, and nothing at all while its
// flags are clear. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "debugger/DebugOverlay.h"
#include "draw/GR_TextureData.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Texture.h"
#include "platform/Platform_Clock.h"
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
        // The marker spans are read on the stepped clock, whatever timing an
        // earlier test left behind.
        Timing_Init();
        m_savedFlags = g_DebugOverlayFlags;
    }
    void TearDown() override
    {
        g_DebugOverlayFlags = m_savedFlags;
        Platform_SetClock(nullptr);
        Timing_Init();
    }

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

// The frame-rate line of a 50 ms frame, "20fps\t\t(0)(0)" with no present
// time (nothing was drawn before it), outlined in black at the top left:
// every pixel of its first eight rows (the timeline's ticks start below) is
// what the glyph rectangles of the built-in image put there, with the tabs
// moving the pen to 64.
class DebugOverlayTextGL : public testing::Test {
protected:
    static constexpr int width = 160, height = 32, rows = 8;
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        Texture_SetDecoder(Texture_DecodeImage);
        Timing_Init();  // on the stepped clock
        m_savedFlags = g_DebugOverlayFlags;
    }
    void TearDown() override
    {
        Texture_SetDecoder(nullptr);
        g_DebugOverlayFlags = m_savedFlags;
        Platform_SetClock(nullptr);
        Timing_Init();
    }

    // The line as the glyph image and its metrics make it: each layer's
    // opaque texels over the ones before.
    static std::vector<uint32_t> Expected(const char* text)
    {
        const std::vector<uint8_t> alpha = BuiltinFont_AlphaImage();
        std::vector<uint32_t> out(size_t(width * rows), 0);
        const int layers[5][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 0}};
        for (const auto& layer : layers) {
            // The tab stops are the window's: after one the outline's copies
            // meet the text itself.
            int pen = layer[0];
            for (const char* c = text; *c != '\0'; ++c) {
                if (*c == '\t') {
                    pen = (pen + 63) / 64 * 64;
                    continue;
                }
                const BuiltinFontGlyph g = BuiltinFont_Glyph(*c);
                for (int y = 0; y < g.height && *c != ' '; ++y)
                    for (int x = 0; x < g.width; ++x) {
                        const int sx = pen + x, sy = layer[1] + y;
                        if (sx < 0 || sx >= width || sy < 0 || sy >= rows) continue;
                        if (alpha[size_t((g.y + y) * kBuiltinFontImageWidth + g.x + x)] == 0) continue;
                        out[size_t(sy * width + sx)] = layer[0] == 0 ? 0xFFFFFFFF : 0xFF000000;
                    }
                pen += g.width;
            }
        }
        return out;
    }

    ManualClock clock;
    GLDeviceScope m_gl{width, height};
    int32_t m_savedFlags = 0;
};

TEST_F(DebugOverlayTextGL, FrameRateLineDrawsItsGlyphsWhereTheMetricsSay)
{
    g_DebugOverlayFlags = kDebugOverlayShown;
    DebugOverlay_BeginFrame();
    clock.AdvanceMicroseconds(50000);
    DebugOverlay_Draw(width, height);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(m_gl.ReadScreen(pixels));
    char line[64];
    std::snprintf(line, sizeof line, "%dfps\t\t(0)(0)", int(1000000 / (50000 + GR_GetPresentTime())));
    const std::vector<uint32_t> expected = Expected(line);
    int mismatches = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t want = expected[size_t(y * width + x)], got = pixels[size_t(y * width + x)];
            if (want != got && ++mismatches <= 8) ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << got << " not " << want;
        }
    EXPECT_EQ(mismatches, 0);
    // The glyphs are there at all: "(" after the tabs starts at x 64.
    int whiteAfterTab = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 64; x < 64 + BuiltinFont_Glyph('(').width; ++x) whiteAfterTab += pixels[size_t(y * width + x)] == 0xFFFFFFFF;
    EXPECT_GT(whiteAfterTab, 0);
}

} // namespace
