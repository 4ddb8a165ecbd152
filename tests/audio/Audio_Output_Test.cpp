// The sound hardware over real output drivers: SDL's disk driver, which
// writes what it plays to a file, a driver that does not exist, and
// "-noaudio". Each waits for the mixing thread in a bounded loop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "audio/Sound_Hardware.h"
#include "audio/mixer/Mixer_Device.h"
#include "platform/Platform_Audio.h"
#include "support/CaptureConsole.h"
#include "support/DiskAudio.h"
#include "support/HangBound.h"
#include "support/TempFolder.h"

namespace {

// The engine with its sounds read from game data, started on whatever
// output driver the environment names.
class HardwareScope {
public:
    HardwareScope(const char* driver, const std::string& diskFile = "")
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        Audio_SetNoAudio(false);
        Audio_SetNewSystem(true);
    }
    ~HardwareScope()
    {
        Sound_QuitHardware();
        Audio_FreeEmitters();
        Audio_SetNewSystem(false);
        Audio_SetNoAudio(false);
        g_AudioSettings = AudioSettings{};
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    HardwareScope(const HardwareScope&) = delete;
    HardwareScope& operator=(const HardwareScope&) = delete;

    void Load(const std::vector<uint8_t>& wav)
    {
        FormSound sound;
        sound.name = "snd_tone";
        sound.fileName = "tone.wav";
        sound.block = 0;
        FormWriter form;
        const size_t sond = form.AddSOND({sound}).Index();
        const size_t audo = form.AddAUDO({wav}).Index();
        form.AddSTRG();
        data = form.Finish();
        ByteReader whole(data.data(), data.size(), "FORM");
        ByteReader sondBody = Body(whole, form.ChunkStart(sond));
        ByteReader audoBody = Body(whole, form.ChunkStart(audo));
        ASSERT_TRUE(Audio_Load(sondBody));
        ASSERT_TRUE(Audio_WAVs(audoBody, data.data(), data.size(), 0));
        ASSERT_TRUE(Sound_Prepare());
    }
    ByteReader Body(const ByteReader& whole, size_t start)
    {
        uint32_t size = 0;
        std::memcpy(&size, data.data() + start + 4, 4);
        return whole.Window(start + 8, size, "chunk");
    }

    std::vector<uint8_t> data;
};

// An output that lists two devices and records which one the mixer opens;
// the open fails, so the null device takes over.
std::vector<std::string> g_OpenedNames;
const PlatformAudioBackend kTwoDevices = {
    [](std::vector<std::string>& names) {
        names = {"Speakers", "USB Headset"};
        return true;
    },
    [](const std::string& name, int, int, int, int, std::string& error) -> PlatformAudioOut* {
        g_OpenedNames.push_back(name);
        error = "scripted";
        return nullptr;
    },
    [](PlatformAudioOut*) { return 0u; },
    [](PlatformAudioOut*, const void*, uint32_t) { return false; },
    [](PlatformAudioOut*) {},
};


} // namespace

TEST(AudioOutput, ToneComesOutAtItsFrequency)
{
    TempFolder folder;
    const std::string raw = folder.Join("out.raw");
    HardwareScope hardware("disk", raw);
    hardware.Load(Wav_Image(Wav_SineSamples(440.0, 44100, 44100), 1, 16, 44100));
    ASSERT_NE(Audio_PlaySound(0, 1.0f, 0), -1);
    // 0.6 s of stereo 16-bit output at 48000 Hz past what was written before.
    const long wanted = DiskAudio_FileSize(raw) + 48000 * 4 * 6 / 10 + 4 * 1600 * 4;
    WaitUntil([&] { return DiskAudio_FileSize(raw) >= wanted; }, std::chrono::milliseconds(10));
    Sound_QuitHardware();

    const std::vector<int16_t> left = DiskAudio_Left(raw);
    size_t start = 0;
    while (start < left.size() && std::abs(left[start]) < 2000) ++start;
    ASSERT_LT(start + 24000, left.size()) << "too little sound was written";
    // Rising zero crossings over half a second.
    int crossings = 0;
    for (size_t i = start + 1; i < start + 24000; ++i)
        if (left[i - 1] < 0 && left[i] >= 0) ++crossings;
    EXPECT_NEAR(crossings * 2.0, 440.0, 4.0);
}

TEST(AudioOutput, OpensTheSystemDefaultNotTheFirstListedDevice)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    g_OpenedNames.clear();
    Platform_AudioSetBackend(&kTwoDevices);
    {
        HardwareScope hardware("dummy");
        hardware.Load(AudioScope::ConstantWav(8000, 2400));
    }
    Platform_AudioSetBackend(nullptr);
    // An empty name asks the platform for the device its user chose.
    EXPECT_EQ(g_OpenedNames, std::vector<std::string>{""});
    EXPECT_NE(debug.Text().find("Unable to find output device \"null\" defaulting to \"default\"\n"),
              std::string::npos)
        << debug.Text();
}

TEST(AudioOutput, MissingDeviceFallsBackToTheNullDevice)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    ScopedConsoleCapture output(g_pOutputConsole);
    HardwareScope hardware("no-such-driver");
    hardware.Load(AudioScope::ConstantWav(8000, 2400));  // 50 ms
    EXPECT_NE(debug.Text().find("No audio output devices found.  Will fallback to use dummy output.\n"),
              std::string::npos);
    EXPECT_NE(output.Text().find("Could not initialize audio output device.  Falling back to use dummy output.\n"),
              std::string::npos);
    const int32_t voice = Audio_PlaySound(0, 1.0f, 0);
    ASSERT_NE(voice, -1);
    // The null device keeps the sound moving in real time until it ends.
    WaitUntil(
        [&] {
            Sound_Tick();
            return !Audio_IsPlaying(voice);
        },
        std::chrono::milliseconds(10));
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

// A machine without a sound card: the player's terminal gets one line that
// says so, however often the output is opened, and none of the sound
// library's own lines.
TEST(AudioOutput, NoSoundCardIsToldOnceWithoutTheLibrarysLines)
{
    ScopedConsoleCapture output(g_pOutputConsole);
    Mixer_ResetSilenceNoticeForTests();
    testing::internal::CaptureStderr();
    for (int open = 0; open < 2; ++open) {
        HardwareScope hardware("alsa");
        hardware.Load(AudioScope::ConstantWav(8000, 2400));
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (output.Text().find("Could not initialize audio output device") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound card";
    const std::string told = "No sound device was found: the game plays silent.\n";
    const size_t first = stderrText.find(told);
    EXPECT_NE(first, std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find(told, first + 1), std::string::npos) << "said more than once:\n" << stderrText;
    EXPECT_EQ(stderrText.find("ALSA lib"), std::string::npos) << stderrText;
}

TEST(AudioOutput, NoAudioLeavesEverythingSilentAndNeutral)
{
    HardwareScope hardware("dummy");
    Audio_SetNoAudio(true);
    hardware.Load(AudioScope::ConstantWav(8000, 2400));
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(Audio_PlaySound(0, 1.0f, 0), -1);
    EXPECT_FALSE(Audio_Exists(0));
    EXPECT_EQ(Audio_CreateEmitter(), -1);
    Sound_Tick();
}

TEST(AudioOutput, CloseJoinsTheThreadBeforeFreeing)
{
    // Under the address checker a mix after the context or device is freed
    // is a use after free; closing while a sound plays must not give one.
    HardwareScope hardware("dummy");
    hardware.Load(AudioScope::ConstantWav(8000));
    ASSERT_NE(Audio_PlaySound(0, 1.0f, 1), -1);
    Sound_QuitHardware();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}
