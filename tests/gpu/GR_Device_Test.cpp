// Device creation, reset and restore on the null device: the fallbacks of
// creation and reset, the failure path, and the hooks a reset calls.
#include "gpu/GR_D3D.h"
#include "gpu/null/GR_NullDevice.h"

#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Not an owner: the factory sets it to the device it hands over, and SetUp nulls it. Since a
// failed creation drops its device, tests that expect failure look at s_attempts and the context,
// never through this pointer.
CNullDevice* s_device = nullptr;
// Copied into the device when the factory runs, so a test must set it before GR_D3D_CreateDevice;
// changing it later does not touch a device already made.
int s_failCreates = 0;
// Every configuration creation tried, kept past the device that a failed
// creation drops.
std::vector<GRDeviceConfig> s_attempts;

// Notes the configuration before passing it on, so refused attempts are recorded as well as the
// one that succeeds.
class CRecordingNullDevice : public CNullDevice {
public:
    bool Create(const GRDeviceConfig& config) override
    {
        s_attempts.push_back(config);
        return CNullDevice::Create(config);
    }
};
std::vector<std::string> s_messages;
// Filled by the exit hook instead of the process ending, so a test can prove that a failure did
// not try to exit.
std::vector<int> s_exits;

std::unique_ptr<IGRDevice> MakeScriptedNullDevice()
{
    auto device = std::make_unique<CRecordingNullDevice>();
    device->failCreates = s_failCreates;
    // Gives 6, which the capability test expects to find in the context. It makes level 4 usable
    // and level 16 unsupported in the antialiasing tests.
    device->caps.multisampleMask = 2 | 4;
    // Taken before ownership leaves through the return value; moving the unique_ptr does not
    // change the object's address.
    s_device = device.get();
    return device;
}

void CaptureMessage(const char*, const char* text)
{
    s_messages.emplace_back(text);
}

void CaptureExit(int code)
{
    s_exits.push_back(code);
}

// Hooks that write into the device's log, so the order of calls shows.
void LogFreeSurfaces()
{
    s_device->log.emplace_back("FreeAllSurfaces");
}
void LogApplyStates()
{
    s_device->log.emplace_back("ApplyStates");
}
bool SceneIsOpen()
{
    return true;
}

// Swaps the global context, factory and process hooks for test ones around each test. Table tests
// also call SetUp and TearDown by hand for every row, inside the pair the framework runs, so both
// must stand being called twice in a row.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_GRDevice = GR_DeviceContext();
        s_device = nullptr;
        s_failCreates = 0;
        s_attempts.clear();
        s_messages.clear();
        s_exits.clear();
        m_headless = g_Headless;
        g_Headless = false;
        GR_D3D_SetDeviceFactory(MakeScriptedNullDevice);
        Platform_SetMessageBoxHook(CaptureMessage);
        Platform_SetExitHook(CaptureExit);
    }
    void TearDown() override
    {
        // Runs before the hooks and context are replaced, so the release still sees what the
        // test's calls recorded there.
        GR_D3D_ReleaseResources();
        GR_D3D_SetDeviceFactory(nullptr);
        GR_D3D_SetHooks(GR_DeviceHooks());
        Platform_SetMessageBoxHook(nullptr);
        Platform_SetExitHook(nullptr);
        g_Headless = m_headless;
        g_GRDevice = GR_DeviceContext();
    }

    bool m_headless = false;
};

// The attempts form a chain: flip with two buffers (only with alternateSync), copy with one
// buffer, then 16-bit depth with discard and software vertex processing. With sync on and two
// failures, flip and copy are refused and the third attempt succeeds; with sync off, one failure
// already leads to the last step.
TEST_F(DeviceTest, CreationFallsBackThenFailsWithoutEndingTheProcess)
{
    struct Case {
        bool alternateSync;
        int failures;
        bool created;
        int attempts;
        bool flip;
        int depthBits;
        bool discard;
        bool software;
    } cases[] = {
        {false, 0, true, 1, false, 24, false, false},
        {true, 0, true, 1, true, 24, false, false},
        {true, 1, true, 2, false, 24, false, false},  // flipped presentation refused: copy, one buffer
        {false, 1, true, 2, false, 16, true, true},   // straight to the last fallback
        {true, 2, true, 3, false, 16, true, true},
        {true, 3, false, 3, false, 16, true, true},
    };
    for (const Case& c : cases) {
        // Gives each row a fresh context and empty records. It must come before the next two
        // assignments, because it resets both values.
        SetUp();
        g_GRDevice.alternateSync = c.alternateSync;
        s_failCreates = c.failures;
        bool created = GR_D3D_CreateDevice(nullptr, 320, 240, kGR_FlagVSync);
        std::string name = "sync " + std::to_string(c.alternateSync) + ", failures " + std::to_string(c.failures);
        ASSERT_EQ(created, c.created) << name;
        // Has to be an ASSERT: every row expects at least one attempt, so passing it also
        // guarantees that back() below has an element.
        ASSERT_EQ(int(s_attempts.size()), c.attempts) << name;
        const GRDeviceConfig& last = s_attempts.back();
        EXPECT_EQ(last.flipPresentation, c.flip) << name;
        EXPECT_EQ(last.backBufferCount, c.flip ? 2 : 1) << name;
        EXPECT_EQ(last.depthBits, c.depthBits) << name;
        EXPECT_EQ(last.discard, c.discard) << name;
        EXPECT_EQ(last.softwareVertexProcessing, c.software) << name;
        EXPECT_EQ(last.width, 320) << name;
        EXPECT_TRUE(last.vsync) << name;
        // A refused flip is expected to switch the setting off in the context too, whether or not
        // a later attempt succeeds.
        if (c.alternateSync && c.failures > 0) {
            EXPECT_FALSE(g_GRDevice.alternateSync) << name;
        }
        EXPECT_EQ(GR_Device() != nullptr, c.created) << name;
        // One message for the whole failed creation, not one per attempt: the last row has three
        // refusals and still expects a single box.
        EXPECT_EQ(s_messages.size(), c.created ? 0u : 1u) << name;
        EXPECT_TRUE(s_exits.empty()) << name;
        TearDown();
    }
}

TEST_F(DeviceTest, FailedCreationTellsThePlayerWhy)
{
    // Three refusals use up even the longest chain, so creation fails whether or not flipping is
    // tried first.
    s_failCreates = 3;
    EXPECT_FALSE(GR_D3D_CreateDevice(nullptr, 64, 64, 0));
    ASSERT_EQ(s_messages.size(), 1u);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the text free.
    EXPECT_EQ(s_messages[0].rfind("Failed to create Direct3D Device. Please check that your drivers", 0), 0u);
    // Later calls see no device rather than a half-made one.
    EXPECT_EQ(GR_Device(), nullptr);
    EXPECT_FALSE(GR_D3D_Reset());
    EXPECT_FALSE(GR_D3D_CheckDevice());
}

TEST_F(DeviceTest, CreationRecordsSettingsAndCapabilities)
{
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 640, 480, kGR_FlagLinearFilter | kGR_FlagKeepAspect));
    EXPECT_EQ(g_GRDevice.usedWidth, 640);
    EXPECT_EQ(g_GRDevice.usedHeight, 480);
    // The size given at creation is also kept as the windowed size, which the dialog test later
    // returns to.
    EXPECT_EQ(g_GRDevice.windowedWidth, 640);
    EXPECT_TRUE(g_GRDevice.defaultInterpolation);
    EXPECT_TRUE(g_GRDevice.keepAspect);
    EXPECT_FALSE(g_GRDevice.vsync);
    EXPECT_FALSE(s_device->config.vsync);
    EXPECT_EQ(g_GRDevice.multisampleMask, 6u);
    EXPECT_EQ(g_GRDevice.renderTargetCount, 4);
    EXPECT_TRUE(GR_ShadersSupported());
}

TEST_F(DeviceTest, HeadlessUsesTheNullDevice)
{
    // Without the scripted factory s_device stays null, so the device is reached through GR_Device
    // and a cast.
    GR_D3D_SetDeviceFactory(nullptr);
    g_Headless = true;
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 32, 32, 0));
    auto* device = dynamic_cast<CNullDevice*>(GR_Device());
    ASSERT_NE(device, nullptr);
    // It shows nothing, so it keeps no pixels to clear: calls still answer as
    // for a device of that size, and reads give zeros.
    EXPECT_FALSE(device->keepPixels);
    device->SetViewport(0, 0, 32, 32, 0, 1);
    device->Clear(kGR_ClearColour, 0xFF123456u, 1, 0);
    const uint32_t pixels[4] = {1, 2, 3, 4};
    const GRTexture texture = device->CreateTexture(2, 2, false, pixels);
    // Filled with nines so that the zeros checked below must have been written by the reads.
    uint32_t read[4] = {9, 9, 9, 9};
    EXPECT_TRUE(device->ReadTexture(texture, 0, 0, 2, 2, read, 8));
    EXPECT_TRUE(device->textures[texture].pixels.empty());
    // 30 + 2 = 32 just fits the 32-pixel back buffer, while 31 + 2 = 33 in the last check does
    // not.
    EXPECT_TRUE(device->ReadRenderTarget(30, 30, 2, 2, read, 8));
    for (uint32_t pixel : read) EXPECT_EQ(pixel, 0u);
    EXPECT_FALSE(device->ReadRenderTarget(31, 31, 2, 2, read, 8)) << "outside the back buffer";
}

TEST_F(DeviceTest, RestoreFreesSurfacesBeforeTheResetThenClearsAndAppliesStates)
{
    GR_DeviceHooks hooks;
    hooks.freeAllSurfaces = LogFreeSurfaces;
    hooks.applyStates = LogApplyStates;
    hooks.sceneOpen = SceneIsOpen;
    GR_D3D_SetHooks(hooks);
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 64, 48, 0));
    // Creation leaves its own lines in the log; without this the exact comparison below would
    // fail.
    s_device->log.clear();

    ASSERT_TRUE(GR_D3D_RestoreDevice());
    // Surfaces come first because a Direct3D 9 reset fails while default-pool resources are alive.
    // The clear and the state hook are expected twice, and since whole logs are compared, a
    // dropped, extra or moved call fails the test.
    std::vector<std::string> expected = {
        "FreeAllSurfaces",
        "Reset(64x48, fullscreen 0, vsync 0, flip 0, buffers 1, discard 0, msaa 0)",
        "Clear(7, 0x00000000, 1, 0)",
        "ApplyStates",
        "Clear(7, 0x00000000, 1, 0)",
        "ApplyStates",
    };
    EXPECT_EQ(s_device->log, expected);
}

TEST_F(DeviceTest, LostDeviceIsRestoredAtTheFrameStart)
{
    GR_DeviceHooks hooks;
    hooks.freeAllSurfaces = LogFreeSurfaces;
    GR_D3D_SetHooks(hooks);
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 64, 48, 0));
    EXPECT_TRUE(GR_D3D_CheckDevice());
    EXPECT_EQ(s_device->CountCalls("Reset"), 0);

    s_device->status = GRDeviceStatus::NotReset;
    // One reset makes up to three attempts, so the first check uses up all three failures and
    // returns false. The second succeeds at once, giving 3 + 1 = 4 Reset calls. The hooks left
    // unset here must be tolerated.
    s_device->failResets = 3;
    EXPECT_FALSE(GR_D3D_CheckDevice());  // stays lost; the next frame tries again
    EXPECT_TRUE(GR_D3D_CheckDevice());
    // The test never sets this back itself; the successful reset has to.
    EXPECT_EQ(s_device->status, GRDeviceStatus::Ok);
    EXPECT_EQ(s_device->CountCalls("Reset"), 4);
}

// Follows one reset through its fallbacks. With two failures, flip with 4 samples is refused, then
// copy with 4 samples, and the third attempt drops multisampling and succeeds. With three, the
// reset reports failure and the log ends with that same third configuration.
TEST_F(DeviceTest, ResetFallsBackToCopyThenToDiscardWithoutMultisampling)
{
    struct Case {
        int failures;
        bool reset;
        int resets;
        bool flip;
        bool discard;
        int multisample;
    } cases[] = {
        {0, true, 1, true, false, 4},
        {1, true, 2, false, true, 4},  // the preference that antialiasing chose
        {2, true, 3, false, true, 0},
        {3, false, 3, false, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        g_GRDevice.alternateSync = true;
        ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 64, 48, 0));
        // Called before the log is cleared and failures are set, so only the attempts of the
        // explicit reset below are counted.
        Display_SetAntialias(4);
        s_device->log.clear();
        s_device->failResets = c.failures;
        EXPECT_EQ(GR_D3D_Reset(), c.reset) << c.failures;
        EXPECT_EQ(s_device->CountCalls("Reset"), c.resets) << c.failures;
        // Relies on a plain GR_D3D_Reset logging nothing after its last attempt, unlike
        // GR_D3D_RestoreDevice, which goes on to clear.
        const std::string& last = s_device->log.back();
        EXPECT_NE(last.find(c.flip ? "flip 1, buffers 2" : "flip 0, buffers 1"), std::string::npos) << last;
        EXPECT_NE(last.find(c.discard ? "discard 1" : "discard 0"), std::string::npos) << last;
        // The closing bracket pins the whole number, so "msaa 4)" cannot match a longer value such
        // as 48.
        EXPECT_NE(last.find("msaa " + std::to_string(c.multisample) + ")"), std::string::npos) << last;
        TearDown();
    }
}

TEST_F(DeviceTest, UnsupportedMultisampleLevelFallsToNoneWithCopy)
{
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 64, 48, 0));
    // The level is accepted here and the preference moves to discard; only the reset compares it
    // with the device's mask of 6 and drops both choices.
    Display_SetAntialias(16);  // the device offers 2 and 4 only
    EXPECT_EQ(g_GRDevice.swapPreference, kGR_SwapDiscard);
    ASSERT_TRUE(GR_D3D_Reset());
    EXPECT_EQ(g_GRDevice.multisampleLevel, 0);
    EXPECT_EQ(g_GRDevice.swapPreference, kGR_SwapCopy);
    EXPECT_EQ(s_device->config.multisample, 0);

    // Unlike 16, this is turned down at once, with no reset needed to bring the level to 0.
    Display_SetAntialias(3);  // not a level at all
    EXPECT_EQ(g_GRDevice.multisampleLevel, 0);
    EXPECT_EQ(g_GRDevice.swapPreference, kGR_SwapCopy);
}

TEST_F(DeviceTest, DialogLeavesFullScreenAtTheRememberedWindowedSize)
{
    int sceneCalls = 0;
    // A lambda can use a static without capturing it, so the hooks below reach this run's counter
    // with no state of their own.
    static int* s_sceneCalls;
    s_sceneCalls = &sceneCalls;
    GR_DeviceHooks hooks;
    hooks.sceneOpen = SceneIsOpen;
    // Different weights tell the two hooks apart: one call of each adds up to 11, while a missing
    // or repeated call gives another sum.
    hooks.endSceneNoPresent = [] { *s_sceneCalls += 1; };
    hooks.beginScene = [] { *s_sceneCalls += 10; };
    GR_D3D_SetHooks(hooks);
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 320, 200, 0));
    g_GRDevice.adapters.assign(1, GR_AdapterInfo());
    // The full-screen reset takes its size from the adapter's desktop, so the width becomes 1024
    // although the device was created at 320.
    g_GRDevice.adapters[0].desktopWidth = 1024;
    g_GRDevice.adapters[0].desktopHeight = 768;
    g_GRDevice.fullScreen = true;
    ASSERT_TRUE(GR_D3D_Reset());
    EXPECT_TRUE(s_device->config.fullScreen);
    EXPECT_EQ(s_device->config.width, 1024);

    GR_D3D_PrepareForDialog();
    EXPECT_FALSE(g_GRDevice.fullScreen);
    EXPECT_FALSE(s_device->config.fullScreen);
    // The full-screen reset must not have overwritten the windowed size stored at creation, or
    // 1024 would come back here.
    EXPECT_EQ(s_device->config.width, 320);
    EXPECT_EQ(s_device->config.height, 200);
    EXPECT_EQ(g_GRDevice.usedWidth, 320);
    EXPECT_EQ(sceneCalls, 11);  // ended without presenting, then begun again

    int resets = s_device->CountCalls("Reset");
    GR_D3D_PrepareForDialog();  // already windowed: nothing to do
    EXPECT_EQ(s_device->CountCalls("Reset"), resets);
}

// The name is matched anywhere in the description and in either case, and vanillaGfx overrides a
// match. No device is created; the function works from the context alone.
TEST_F(DeviceTest, AdapterNamedIntelSwitchesToManualClears)
{
    struct Case {
        const char* description;
        bool vanilla;
        bool manual;
    } cases[] = {
        {"Intel(R) HD Graphics 620", false, true},
        {"Graphics by INTEL(R) UHD", false, true},
        {"Intel(R) HD Graphics 620", true, false},
        {"Software rasteriser", false, false},
    };
    for (const Case& c : cases) {
        // A fresh context per row keeps a manualClears set by the previous row from passing for
        // this one's result.
        g_GRDevice = GR_DeviceContext();
        g_GRDevice.vanillaGfx = c.vanilla;
        g_GRDevice.adapters.assign(1, GR_AdapterInfo());
        std::strcpy(g_GRDevice.adapters[0].description, c.description);
        GR_DetectManualClears();
        EXPECT_EQ(g_GRDevice.manualClears, c.manual) << c.description << ", vanilla " << c.vanilla;
    }
}

TEST(NullDevice, KeepsPixelsOfTexturesAndTargets)
{
    CNullDevice device;
    GRDeviceConfig config;
    config.width = 8;
    config.height = 8;
    ASSERT_TRUE(device.Create(config));
    GRTexture target = device.CreateTexture(4, 4, true);
    GRTexture plain = device.CreateTexture(4, 4, false);
    ASSERT_NE(target, 0u);
    EXPECT_FALSE(device.SetRenderTarget(0, plain));  // not made as a target
    ASSERT_TRUE(device.SetRenderTarget(0, target));
    // Limits the clear to columns and rows 1 and 2 of the 4x4 target.
    device.SetViewport(1, 1, 2, 2, 0.0f, 1.0f);
    device.Clear(kGR_ClearColour, 0xFF112233, 1.0f, 0);

    uint32_t pixels[16] = {};
    ASSERT_TRUE(device.ReadRenderTarget(0, 0, 4, 4, pixels, 16));
    for (int i = 0; i < 16; ++i) {
        // Index 5 is column 1, row 1, so it has the clear colour; index 3 is column 3, row 0, so
        // it is still zero.
        bool inside = i % 4 >= 1 && i % 4 <= 2 && i / 4 >= 1 && i / 4 <= 2;
        EXPECT_EQ(pixels[i], inside ? 0xFF112233u : 0u) << i;
    }
    // Copies the coloured 2x2 block to the corner of the plain texture, so copied[3] below is the
    // pixel that was at (2, 2) in the target.
    EXPECT_TRUE(device.CopyRect(target, 1, 1, 2, 2, plain, 0, 0));
    uint32_t copied[4] = {};
    ASSERT_TRUE(device.ReadTexture(plain, 0, 0, 2, 2, copied, 8));
    EXPECT_EQ(copied[3], 0xFF112233u);
    EXPECT_FALSE(device.ReadTexture(plain, 3, 3, 2, 2, copied, 8));  // runs past the edge
    EXPECT_FALSE(device.UpdateTexture(99, 0, 0, 1, 1, copied, 4));
    EXPECT_EQ(device.CountCalls("Clear"), 1);
}

// A long headless run keeps drawing into the null device: its log and draws
// keep the newest records and stay within their bounds.
TEST(NullDevice, ALongRunKeepsTheNewestRecordsWithinBounds)
{
    CNullDevice device;
    const GRVertexElement position = {0, kGR_Float4, kGR_Position, 0};
    const GRVertexLayout layout = device.CreateVertexLayout(&position, 1, 16);
    std::vector<float> vertices(4 * 4096, 1.0f);  // 64 KB a draw
    // Three times as many draws as fit in the bound, so old records have to be dropped along the
    // way.
    const int drawCount = int(CNullDevice::kMaxDrawBytes / (vertices.size() * sizeof(float))) * 3;
    for (int i = 0; i < drawCount; ++i) {
        // Marks each draw with its index. The same buffer is reused, so the record must hold its
        // own copy of the vertices for the last one to be recognised.
        vertices[0] = float(i);
        ASSERT_TRUE(device.Draw(kGR_TriangleList, layout, vertices.data(), 4096));
    }
    size_t held = 0;
    for (const CNullDevice::DrawRecord& draw : device.draws) held += draw.vertices.size();
    EXPECT_LE(held, CNullDevice::kMaxDrawBytes);
    float last = 0.0f;
    std::memcpy(&last, device.draws.back().vertices.data(), sizeof last);
    EXPECT_EQ(last, float(drawCount - 1));

    // Draws cleared by a reader are not counted against the bound.
    device.draws.clear();
    device.Draw(kGR_TriangleList, layout, vertices.data(), 4096);
    device.Draw(kGR_TriangleList, layout, vertices.data(), 4096);
    EXPECT_EQ(device.draws.size(), 2u);

    // Twice the limit forces old lines out; the bound is checked as a maximum, so the device may
    // keep fewer, but the newest must be there.
    for (size_t i = 0; i < CNullDevice::kMaxLogLines * 2; ++i) device.Clear(1, 0, 1.0f, 0);
    EXPECT_LE(device.log.size(), CNullDevice::kMaxLogLines);
    EXPECT_EQ(device.log.back(), "Clear(1, 0x00000000, 1, 0)");
}

} // namespace
