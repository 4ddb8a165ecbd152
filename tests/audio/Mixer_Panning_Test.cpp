/*
 * Checks how directions become speaker gains: the table Mixer_SetupPanning fills for a device's
 * format, the row a direction picks from it, and the layout option that moves speakers. The
 * option's text reaches the mixer through a lookup hook, which LayoutScope installs for one block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MixerFixture.h"
#include "support/CaptureConsole.h"

namespace {

// The hook is a plain function pointer and can carry no state, so the text to answer with lives
// here.
std::string s_layout;
bool LayoutLookup(const char* name, std::string& value)
{
    if (std::string(name) != "layout") return false;
    value = s_layout;
    return true;
}

struct LayoutScope {
    explicit LayoutScope(const char* text)
    {
        s_layout = text;
        Mixer_SetConfigLookup(LayoutLookup);
    }
    // The hook is global; left in place it would feed this layout to later tests.
    ~LayoutScope() { Mixer_SetConfigLookup(nullptr); }
};

} // namespace

TEST(MixerPanning, StereoRows)
{
    FakeDevice device;
    Mixer_SetupPanning(&device);
    const float half = std::cos(3.14159265f / 4);
    struct Case {
        // Rows go clockwise from straight ahead, 128 to a quarter turn. Two speakers can't tell
        // front from back, so rows 0 and 256 have equal gains.
        int row;
        float left, right;
    } cases[] = {{0, half, half}, {128, 0, 1}, {384, 1, 0}, {256, half, half}};
    for (const Case& c : cases) {
        EXPECT_NEAR(device.panning[c.row][kChannelFrontLeft], c.left, 1e-4f) << c.row;
        EXPECT_NEAR(device.panning[c.row][kChannelFrontRight], c.right, 1e-4f) << c.row;
    }
    EXPECT_EQ(device.speakerCount, 2);
}

TEST(MixerPanning, MonoAndSevenOneLayouts)
{
    FakeDevice mono;
    mono.format = AL_FORMAT_MONO16;
    Mixer_SetupPanning(&mono);
    for (int row = 0; row < kPanRows; ++row) ASSERT_EQ(mono.panning[row][kChannelFrontCenter], 1.0f) << row;

    FakeDevice surround;
    surround.format = AL_FORMAT_71CHN16;
    Mixer_SetupPanning(&surround);
    EXPECT_EQ(surround.speakerCount, 8);
    for (int row = 0; row < kPanRows; ++row) ASSERT_EQ(surround.panning[row][kChannelLowFrequency], 0.0f) << row;
}

TEST(MixerPanning, DirectionToRow)
{
    struct Case {
        float x, z;
        // A diagonal gives 64. The direction a hair left of ahead must round to row 0, not to one
        // past the last row.
        int row;
    } cases[] = {{0, -1, 0}, {1, 0, 128}, {0, 1, 256}, {-1, 0, 384}, {0, 0, 0}, {1, -1, 64}, {-1e-9f, -1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Mixer_DirectionToPanRow(c.x, c.z), c.row) << c.x << "," << c.z;
}

TEST(MixerPanning, LayoutOptionMovesAndSortsSpeakers)
{
    ScopedConsoleCapture capture(g_pDebugConsole);
    float angles[2] = {-1.5707964f, 1.5707964f};
    int channels[2] = {kChannelFrontLeft, kChannelFrontRight};
    {
        // The refused 200 leaves the earlier -60 in force. "fc" is a known speaker that this
        // layout lacks, so it is passed over without a message.
        LayoutScope layout("fl=-60, fr = 60,fl=200,xx=5,fc=0");
        Mixer_ApplySpeakerLayout(angles, channels, "layout", 2);
    }
    EXPECT_NEAR(angles[0], -60 * 3.14159265f / 180, 1e-6f);
    EXPECT_NEAR(angles[1], 60 * 3.14159265f / 180, 1e-6f);
    EXPECT_NE(capture.Text().find("Invalid angle for speaker \"fl\": 200\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("Unknown speaker for layout: \"xx\"\n"), std::string::npos);
    EXPECT_EQ(capture.Text().find("fc"), std::string::npos);

    {
        // Starts from the angles set above and swaps the sides. Sorting by angle must carry the
        // channels along, or each angle would belong to the wrong speaker.
        LayoutScope layout("front-left=90,front-right=-90");
        Mixer_ApplySpeakerLayout(angles, channels, "layout", 2);
    }
    EXPECT_EQ(channels[0], kChannelFrontRight);
    EXPECT_EQ(channels[1], kChannelFrontLeft);
    EXPECT_LT(angles[0], angles[1]);
}
