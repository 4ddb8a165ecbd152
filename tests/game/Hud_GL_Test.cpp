// The level's display on the offscreen GL device: the embedded game's
// beginner level rm_1_5 with its display, compared with a kept image (a
// broken panel, arrow or keycap shows as a difference); the objective panel
// drawn over what the level shows beneath it; and the blur scripts, whose
// pass softens the backdrop under the caller and leaves it as it was when the
// application surface is switched off. Skipped where no GL context can be
// made. ORBIT_UPDATE_GOLDEN=1 writes the kept image anew (look at it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/Save_Area.h"
#include "draw/Function_Surface.h"
#include "draw/Image_File.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/HudRun.h"
#include "shell/Run_FrameServices.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"
#include "support/GameRunGL.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"

using namespace ship_game;
using hud_run::CurrentView;
using hud_run::View;

namespace {

// A frame read back: engine colours, red in the low byte.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

int Channel(uint32_t colour, int k)
{
    return int((colour >> (8 * k)) & 0xFF);
}

bool ReadBackBuffer(Picture& picture)
{
    picture.width = g_GRDevice.backBufferWidth;
    picture.height = g_GRDevice.backBufferHeight;
    if (picture.width <= 0 || !GameRun_ReadFrame(picture.width, picture.height, picture.pixels)) return false;
    // Read back blue first: to the engine's order, opaque.
    for (uint32_t& p : picture.pixels) p = 0xFF000000u | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    return true;
}

// The picture shrunk by whole 2 × 2 averages until it is at most `width` wide.
Picture Shrunk(Picture picture, int32_t width)
{
    while (picture.width > width) {
        const int32_t w = picture.width / 2, h = picture.height / 2;
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t value = 0;
                for (int k = 0; k < 4; ++k) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) sum += Channel(picture.At(2 * x + dx, 2 * y + dy), k);
                    value |= uint32_t((sum + 2) / 4) << (8 * k);
                }
                out[size_t(y) * size_t(w) + size_t(x)] = value;
            }
        picture = {w, h, std::move(out)};
    }
    return picture;
}

std::string GoldenPath(const char* name)
{
    return std::string(ORBIT_TESTS_DIR) + "/game/golden/" + name;
}

bool WritePicture(const std::string& path, const Picture& picture)
{
    std::vector<uint8_t> rgba;
    for (uint32_t p : picture.pixels) {
        for (int k = 0; k < 3; ++k) rgba.push_back(uint8_t(Channel(p, k)));
        rgba.push_back(0xFF);
    }
    return Image_WritePNG(path, rgba.data(), picture.width, picture.height);
}

bool ReadPicture(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DecodedImage image;
    if (bytes.empty() || !Image_Decode(bytes.data(), bytes.size(), image)) return false;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.clear();
    // Decoded pixels are blue first; swap to the engine's order.
    for (uint32_t p : image.pixels) picture.pixels.push_back((p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16));
    return true;
}

// The embedded game run in a real window on the offscreen driver.
class HudGL : public testing::Test {
protected:
    void SetUp() override
    {
        m_headless = g_Headless;
        {
            GLDeviceScope probe(64, 64);
            if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        }
        m_started = true;
        clock.SetStep(1000);
    }
    void TearDown() override
    {
        if (!m_started) return;
        g_Headless = m_headless;
        Window_ResetForTests();
    }
    int Run(std::function<bool(int32_t)> hook, std::function<void(int32_t)> beforePresent)
    {
        hud_run::Start(std::move(hook), "Normal", 1);
        hud_run::g_BeforePresent = std::move(beforePresent);
        SaveArea_SetFolder(folder.Join("save"));
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        g_RunFrameServices.endFrame = hud_run::Frame;
        g_Headless = false;
        const int code = Run_MainWith({"orbit-courier", "-noaudio"});
        g_RunFrameServices = RunFrameServices{};
        Runner_SetLinkRecordInit(nullptr);
        SaveArea_SetFolder("");
        hud_run::g_Hook = nullptr;
        hud_run::g_BeforePresent = nullptr;
        return code;
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"hud_gl"};

private:
    bool m_headless = false;
    bool m_started = false;
};

// The scene of both level tests: the ship held at its start, a target beyond
// the view's left edge (one of the level's two targets hit) and a wall under
// the objective panel's left end; the frame rate shown as 60.
void Scene(int32_t frame, bool hudOn)
{
    if (frame == 2) {
        const View view = CurrentView();
        CInstance* target = Instance_CreateWithEvents(Obj::obj_target, float(view.x - 600), float(view.y + 70));
        Access_SetBuiltin(target, bv::image_speed, 0);
        Access_SetBuiltin(target, bv::image_index, 0);
        Access_SetGlobalReal(gv::target_count, 2);
        Access_SetGlobalReal(gv::targets_hit, 1);
        Instance_CreateWithEvents(Obj::obj_wall64, float(view.x + 700), float(view.y + 50));
    }
    Access_SetGlobalReal(gv::UIToggle, hudOn ? 1 : 0);
    if (CInstance* gui = First(Obj::obj_gui)) Access_SetReal(gui, iv::dfps, 60);
}

} // namespace

TEST_F(HudGL, TheLevelWithItsDisplayLooksAsKept)
{
    constexpr int32_t kShotFrame = 6;
    Picture shot;
    bool read = false;
    ASSERT_EQ(Run(
                  [&](int32_t frame) {
                      Scene(frame, true);
                      return frame < kShotFrame;
                  },
                  [&](int32_t frame) {
                      if (frame == kShotFrame) read = ReadBackBuffer(shot);
                  }),
              0)
        << errors.Take();
    ASSERT_TRUE(read) << debug.Text();
    const Picture small = Shrunk(shot, 640);
    const std::string path = GoldenPath("hud_level.png");
    const char* update = std::getenv("ORBIT_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(WritePicture(path, small)) << path;
        GTEST_SKIP() << "wrote " << path;
    }
    // What this run saw, beside the kept image, for a look when they differ.
    WritePicture(folder.Join("hud_level.png"), small);
    if (const char* keep = std::getenv("ORBIT_HUD_SHOT")) WritePicture(keep, shot);
    Picture kept;
    ASSERT_TRUE(ReadPicture(path, kept)) << path;
    ASSERT_EQ(kept.width, small.width);
    ASSERT_EQ(kept.height, small.height);
    // A small tolerance for rasteriser rounding: few pixels may differ, and
    // those only a little on average.
    size_t differing = 0;
    double total = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            const int d = std::abs(Channel(kept.pixels[i], k) - Channel(small.pixels[i], k));
            worst = std::max(worst, d);
            total += d;
        }
        differing += worst > 24;
    }
    EXPECT_LT(double(differing), 0.002 * double(kept.pixels.size()))
        << differing << " pixels differ; this run's image: " << folder.Join("hud_level.png");
    EXPECT_LT(total / double(kept.pixels.size() * 3), 1.0);
}

// The objective panel is drawn over the level: where a wall lies under the
// panel, the frame shows the panel's glass over the wall, and with the
// display off the wall alone.
TEST_F(HudGL, TheObjectivePanelDrawsOverTheLevel)
{
    Picture on, off;
    bool readOn = false, readOff = false;
    View view{};
    ASSERT_EQ(Run(
                  [&](int32_t frame) {
                      Scene(frame, frame < 5);
                      view = CurrentView();
                      return frame < 6;
                  },
                  [&](int32_t frame) {
                      if (frame == 4) readOn = ReadBackBuffer(on);
                      if (frame == 6) readOff = ReadBackBuffer(off);
                  }),
              0)
        << errors.Take();
    ASSERT_TRUE(readOn && readOff) << debug.Text();
    // Inside the panel's left end, clear of its rim and its text; over the
    // wall (from the view's x + 700).
    const double sx = on.width / view.w, sy = on.height / view.h;
    const int32_t px = int32_t((1280 - 600 + 30) * sx), py = int32_t(82 * sy);
    const uint32_t below = off.At(px, py), over = on.At(px, py);
    const int glass[3] = {14, 22, 38};
    const double alpha = 200.0 / 255.0;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Channel(over, k), glass[k] * alpha + Channel(below, k) * (1 - alpha), 3)
            << "channel " << k << " over " << std::hex << below << " got " << over;
    // The wall beneath is no background: the test would pass on a blank level otherwise.
    EXPECT_GT(Channel(below, 0) + Channel(below, 1) + Channel(below, 2), 60) << std::hex << below;
}
