#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixture.h"
#include "audio/Audio_DebugOverlay.h"
#include "data/Buffer_Manager.h"

namespace {

struct Drawn {
    float x, y;
    uint32_t colour;
    std::string text;  // empty for a box
};
std::vector<Drawn> s_drawn;

AudioOverlayDraw Recorder()
{
    AudioOverlayDraw draw;
    draw.text = [](float x, float y, uint32_t, uint32_t colour, const char* text) {
        s_drawn.push_back({x, y, colour, text});
    };
    draw.rect = [](float x1, float y1, float, float, uint32_t colour) { s_drawn.push_back({x1, y1, colour, ""}); };
    draw.textWidth = [](const char* text) { return 8.0f * float(std::string(text).size()); };
    return draw;
}

} // namespace

TEST(AudioDebugOverlay, ListsEachSourceInItsStateColour)
{
    s_drawn.clear();
    Audio_DrawDebugOverlay(Recorder());  // no mixer context: nothing
    EXPECT_TRUE(s_drawn.empty());

    AudioScope audio;
    FormSound a;
    a.name = "snd_a";
    a.fileName = "thrust.wav";
    a.block = 0;
    ASSERT_TRUE(audio.Load({a}, {AudioScope::ConstantWav(100)}));
    const int32_t playing = Audio_PlaySound(0, 1.0f, 0);
    const int32_t paused = Audio_PlaySound(0, 1.0f, 0);
    Audio_PauseSound(paused);
    audio.mixer.MixFloat(480);
    Audio_DrawDebugOverlay(Recorder());

    ASSERT_GE(s_drawn.size(), 2u);
    EXPECT_EQ(s_drawn[0].text, "Audio Debug!");
    EXPECT_EQ(s_drawn[1].text, "Active Sources");
    // Two lines (the other sources never played): the playing one in white,
    // the paused one in its own colour, each with the buffer's label and one
    // box with a position marker.
    std::vector<Drawn> labels, boxes;
    for (const Drawn& d : s_drawn) {
        if (d.text.rfind("thrust.wav", 0) == 0) labels.push_back(d);
        if (d.text.empty()) boxes.push_back(d);
    }
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(labels[1].colour, 0xFF00FFFFu);
    EXPECT_EQ(labels[0].y, 128.0f);
    EXPECT_EQ(labels[1].y, 142.0f);
    EXPECT_TRUE(boxes.empty());  // a sound's own buffer is not a queue

    // A play queue's buffers get a box each, the one playing a marker at
    // its play position: half of 960 frames, 50 pixels in.
    const int32_t buffer = Buffer_Create(1920, 0, 1);
    const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
    Audio_QueueSound(queue, buffer, 0, 0);
    Audio_QueueSound(queue, buffer, 0, 0);
    Audio_PlaySound(queue, 1.0f, 0);
    audio.mixer.MixFloat(480);
    s_drawn.clear();
    Audio_DrawDebugOverlay(Recorder());
    boxes.clear();
    for (const Drawn& d : s_drawn)
        if (d.text.empty()) boxes.push_back(d);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[1].x - boxes[0].x, 50.0f, 1e-3f);
    EXPECT_NEAR(boxes[2].x - boxes[0].x, 105.0f, 1e-3f);
    EXPECT_EQ(boxes[1].colour, 0xFFFF0000u);
    Audio_FreePlayQueue(queue);
    Buffer_FreeIndex(buffer);
    EXPECT_NE(playing, paused);
}

TEST(AudioDebugOverlay, SyncGroupViewNamesTheChosenGroup)
{
    AudioScope audio;
    ASSERT_TRUE(audio.Load({}, {}));
    s_drawn.clear();
    Audio_DrawSyncGroupDebug(Recorder());
    ASSERT_EQ(s_drawn.size(), 1u);
    EXPECT_EQ(s_drawn[0].text, "Audio Sync Count 0");

    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    Audio_SetSyncGroupDebug(group);
    s_drawn.clear();
    Audio_DrawSyncGroupDebug(Recorder());
    ASSERT_EQ(s_drawn.size(), 2u);
    EXPECT_EQ(s_drawn[0].text, "Audio Sync Count 1 Debug " + std::to_string(group) + ", 0 channels, 0 fails");
    EXPECT_EQ(s_drawn[1].text, "0 buffers queued");
    EXPECT_EQ(s_drawn[1].y, 128.0f);  // below the row of buffer bars
    Audio_SetSyncGroupDebug(-1);
    Audio_DestroySyncGroup(group);
}
