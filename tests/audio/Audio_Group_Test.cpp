/*
 * Drives audio groups through loading, playing and unloading, using group files built in memory
 * and written to a scratch game folder. A load is started by one call, finishes on a loader thread
 * and becomes visible as Audio_Tick runs, so the tests tick until the group reports itself loaded.
 * Posted events are caught in a shared list that is emptied each time a GroupGame is made.
 * Malformed files and game data without groups cover the refusals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "support/CaptureConsole.h"
#include "support/DsMapRead.h"
#include "support/FileRulesScope.h"
#include "support/HangBound.h"

namespace {

// A posted event after its map has been read, so it can be checked once the map is gone.
struct GroupEvent {
    int32_t subtype;
    std::string type;
    double group;
};
std::vector<GroupEvent> s_events;

void CatchEvents()
{
    s_events.clear();
    // The type and group id are copied out before the map is destroyed, since the handler is the
    // one that has to free it.
    g_AudioServices.postEvent = [](int32_t map, int32_t subtype, int32_t) {
        s_events.push_back({subtype, MapText(map, "type"), MapReal(map, "group_id")});
        DsMap_DestroyIndex(map);
    };
}

// Copies the value in the host's byte order, which matches the file layout on little-endian
// machines.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

// An audio-group file: "FORM", its size, then one AUDO chunk whose block
// offsets count from the file's first byte.
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& blocks)
{
    std::vector<uint8_t> body;
    PutU32(body, uint32_t(blocks.size()));
    // The first block starts after two 8-byte headers, the count and the offset table. With four
    // blocks that is 16 + 4 + 16 = 36.
    size_t at = 16 + 4 + 4 * blocks.size();
    for (const std::vector<uint8_t>& block : blocks) {
        PutU32(body, uint32_t(at));
        // Each block is stored as a 4-byte length and then its bytes, so the next offset has to
        // skip both.
        at += 4 + block.size();
    }
    for (const std::vector<uint8_t>& block : blocks) {
        PutU32(body, uint32_t(block.size()));
        body.insert(body.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    // The outer size covers the AUDO tag and its size field as well as the body, hence the extra
    // 8.
    PutU32(file, uint32_t(8 + body.size()));
    for (char c : {'A', 'U', 'D', 'O'}) file.push_back(uint8_t(c));
    PutU32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before a load can open it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Game data whose sound 0 is in the game data and sounds 1 to 4 in group 1.
struct GroupGame {
    GroupGame() : files("audio-groups")
    {
        CatchEvents();
        std::vector<FormSound> sounds;
        for (int i = 0; i < 5; ++i) {
            FormSound sound;
            sound.name = "snd_" + std::to_string(i);
            sound.group = i == 0 ? 0 : 1;
            // Block numbers start again in each file: sound 0 uses block 0 of the game data, while
            // sounds 1 to 4 use blocks 0 to 3 of the group file.
            sound.block = i == 0 ? 0 : i - 1;
            sounds.push_back(sound);
        }
        loaded = audio.Load(sounds, {AudioScope::ConstantWav(1000)}, {"audiogroup_default", "music"});
    }
    // Removes the handler before the members are torn down, so nothing posted during their
    // shutdown reaches this test's list.
    ~GroupGame() { g_AudioServices.postEvent = nullptr; }
    void WriteGroup(const std::vector<uint8_t>& bytes) { WriteFile(files.game + "/audiogroup1.dat", bytes); }
    // Frames until the group's loader thread is done and the group loaded.
    static bool TickUntilLoaded(int32_t group)
    {
        // Each attempt runs a frame first, because the loader's result is taken up on the ticking
        // thread.
        return WaitUntil([group] {
            Audio_Tick();
            return AudioGroup_IsLoaded(group);
        });
    }

    // Declared before the audio scope, so it is destroyed after it and the folder outlives the
    // engine that reads from it.
    FileRulesScope files;
    AudioScope audio;
    bool loaded = false;
};

// Each block has its own sample value, so the mixed level tells which block a sound really plays.
std::vector<std::vector<uint8_t>> FourBlocks()
{
    return {AudioScope::ConstantWav(2000), AudioScope::ConstantWav(3000), AudioScope::ConstantWav(4000),
            AudioScope::ConstantWav(5000)};
}

} // namespace

TEST(AudioGroup, LoadsOnItsThreadPostsOnceAndPlays)
{
    GroupGame game;
    ASSERT_TRUE(game.loaded);
    ScopedConsoleCapture console(g_pDebugConsole);
    game.WriteGroup(GroupFile(FourBlocks()));
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(2), "<undefined>");
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    // A sound whose group is not loaded refuses to play and names itself in the console, while
    // sound 0 plays because its data came with the game.
    EXPECT_EQ(Audio_PlaySound(3, 1.0f, 0), -1);
    EXPECT_NE(console.Text().find("snd_3: Audio Group 1 is not loaded\n"), std::string::npos);
    EXPECT_GE(Audio_PlaySound(0, 1.0f, 0), kAudioVoiceBase);

    EXPECT_FALSE(AudioGroup_LoadFile(0));
    EXPECT_TRUE(AudioGroup_LoadFile(1));
    EXPECT_FALSE(AudioGroup_LoadFile(1));  // loading or loaded: refused
    ASSERT_TRUE(game.TickUntilLoaded(1));
    EXPECT_EQ(AudioGroups_GetLoadProgress(1), 100.0f);
    // These extra frames would show a second post if the finished load were reported on each tick.
    for (int i = 0; i < 3; ++i) Audio_Tick();
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].subtype, 72);
    EXPECT_EQ(s_events[0].type, "audiogroup_load");
    EXPECT_EQ(s_events[0].group, 1.0);
    EXPECT_NE(console.Text().find("Audio group 1 -> Loading...\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Audio group 1 -> Loaded\n"), std::string::npos);
    for (int32_t sound = 1; sound <= 4; ++sound) EXPECT_NEAR(Audio_GetSoundLength(sound), 1.0f, 1e-6f) << sound;

    // The group's sound plays its block from the group file.
    Audio_StopAll(true);
    const int32_t voice = Audio_PlaySound(4, 1.0f, 0);
    ASSERT_GE(voice, kAudioVoiceBase);
    // The source is kept because its gain is checked after the unload.
    MixerSource* source = game.audio.SourceOf(voice);
    ASSERT_NE(source, nullptr);
    // Sound 4 uses the last block, so the level is 5000 / 32768 / 1.414, about 0.108. Another
    // block would give a clearly different value.
    EXPECT_NEAR(game.audio.mixer.MixFloat(4)[0], 5000.0f / 32768 / std::sqrt(2.0f), 1e-4f);

    // Unloading silences the group at once and frees its data once idle.
    EXPECT_TRUE(AudioGroup_Unload(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(source->gain, 0.0f);
    // Right after the unload the buffer is still there, because it may not be freed while a source
    // is using it. The ticks below give the group time to go idle.
    EXPECT_GT(Audio_SoundAt(4)->mixerBuffer, 0);
    for (int i = 0; i < 4; ++i) Audio_Tick();
    EXPECT_EQ(Audio_SoundAt(4)->mixerBuffer, -1);
    EXPECT_EQ(Audio_SoundAt(4)->dataBlock, nullptr);
    EXPECT_NE(console.Text().find("Audio group 1 -> Unloaded\n"), std::string::npos);

    // And loads again on the same thread record.
    EXPECT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(game.TickUntilLoaded(1));
    Audio_Tick();
    // The list was not cleared, so the second load brings the total to two.
    EXPECT_EQ(s_events.size(), 2u);
    EXPECT_GE(Audio_PlaySound(2, 1.0f, 0), kAudioVoiceBase);
}

TEST(AudioGroup, MissingOrMalformedFilesLeaveItUnloaded)
{
    GroupGame game;
    ASSERT_TRUE(game.loaded);
    ScopedConsoleCapture console(g_pDebugConsole);
    EXPECT_FALSE(AudioGroup_LoadFile(1));
    EXPECT_NE(console.Text().find("Failed to load audiogroup1.dat\n"), std::string::npos);

    std::vector<uint8_t> wrongTag = GroupFile(FourBlocks());
    // Byte 8 is where the chunk tag starts, after FORM and its size. Byte 12, cleared below, is
    // the chunk's size.
    std::memcpy(wrongTag.data() + 8, "SOND", 4);
    std::vector<uint8_t> emptyChunk = GroupFile(FourBlocks());
    std::memset(emptyChunk.data() + 12, 0, 4);
    // The third file is ten bytes long, too short for the 16 bytes of headers. All three are
    // refused by the load call itself, so no ticking is needed, and progress stays at 0.
    for (const std::vector<uint8_t>& bytes : {wrongTag, emptyChunk, std::vector<uint8_t>(10, 'F')}) {
        game.WriteGroup(bytes);
        EXPECT_FALSE(AudioGroup_LoadFile(1));
        EXPECT_NE(console.Text().find("Format error loading audiogroup1.dat\n"), std::string::npos);
        EXPECT_EQ(AudioGroups_GetLoadProgress(1), 0.0f);
    }
    // Block offsets that run past the file leave those sounds without data;
    // the group still loads.
    std::vector<uint8_t> cut = GroupFile(FourBlocks());
    // The four blocks are equally long, so half the file holds the first one whole and ends before
    // the fourth begins. Sound 1 therefore gets a buffer and sound 4 does not.
    cut.resize(cut.size() / 2);
    game.WriteGroup(cut);
    EXPECT_TRUE(AudioGroup_LoadFile(1));
    ASSERT_TRUE(game.TickUntilLoaded(1));
    EXPECT_GT(Audio_SoundAt(1)->mixerBuffer, 0);
    EXPECT_LE(Audio_SoundAt(4)->mixerBuffer, 0);
    // Group 0 holds the game's own sounds and cannot be unloaded; 5 is past the group list.
    EXPECT_FALSE(AudioGroup_Unload(0));
    EXPECT_FALSE(AudioGroup_Unload(5));
}

TEST(AudioGroup, WithoutGroupsEverythingIsInGroupZero)
{
    AudioScope audio;
    FormSound sound;
    sound.name = "snd_a";
    sound.group = 3;  // no AGRP entries: the group is ignored
    sound.block = 0;
    ASSERT_TRUE(audio.Load({sound}, {AudioScope::ConstantWav(100)}));
    // The play succeeds without any load, which shows the sound was put in group 0, since group 3
    // was never loaded.
    EXPECT_GE(Audio_PlaySound(0, 1.0f, 0), kAudioVoiceBase);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_LoadFile(0));
    EXPECT_FALSE(AudioGroup_LoadFile(1));
    // Group 0 counts as fully loaded from the start, yet a request to load it is still refused.
    EXPECT_EQ(AudioGroups_GetLoadProgress(0), 100.0f);
    EXPECT_STREQ(AudioGroup_GetName(1), "<undefined>");
}
