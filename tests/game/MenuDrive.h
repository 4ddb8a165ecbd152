// A run of the whole embedded game in an offscreen window, driven by a script
// of moves: each waits for its moment and then clicks, presses keys or looks
// at the game. The menus' tests run the program through it, restart it over
// the same save area, and hold screenshots against golden pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "draw/Image_File.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Access.h"
#include "game/ShipLevel.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Frame.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Room_Main.h"

namespace menu_drive {

using namespace ship_game;

constexpr int32_t kFrameLimit = 900;

// The globals some menu rooms read that the game start leaves unset; every
// global it sets keeps the game start's value (a player's game speed, volumes
// and files).
inline void StartGlobals()
{
    for (int32_t slot : {gv::grav, gv::grav_dir}) Access_SetGlobalReal(slot, 0);
    Access_SetGlobalReal(gv::zoom, 1);
}

// A number written into an ini file of the save area, before a run.
inline void WriteRecord(const char* file, const char* section, const char* key, double value)
{
    Ini_Open(file);
    Ini_WriteReal(section, key, value);
    Ini_Close();
}

// One step of the player's script: it waits until `ready` holds, then does
// `act` (a click, a key) and is done.
struct Move {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
};

inline std::vector<Move> s_moves;
inline std::function<void()> s_beforeStart;
inline size_t s_next = 0;
inline int32_t s_frame = 0;
inline bool InRoom(int32_t room)
{
    return Run_Room != nullptr && g_CurrentRoomIndex == room;
}

inline int32_t Count(int32_t object)
{
    return int32_t(All(object).size());
}

// global uiscroll; 0 before a level screen first sets it.
inline double Scroll()
{
    RValue* scroll = Access_Global(gv::uiscroll);
    return RValue_Kind(scroll) == VALUE_REAL ? scroll->val : 0;
}

// The input the script gives, one entry a frame (a click is three: the
// pointer moves there, the left button goes down, then up).
inline std::deque<std::function<void()>> s_input;

inline bool Idle()
{
    return s_input.empty();
}

// Window coordinates of a room point: the view shows the whole room.
inline int32_t WindowX(int32_t x)
{
    return x * Window_GetClientWidth() / 2560;
}

inline int32_t WindowY(int32_t y)
{
    return y * Window_GetClientHeight() / 1440;
}

inline void PointerAt(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseMove(WindowX(x), WindowY(y)); });
}

inline void Press(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseDown(1, WindowX(x), WindowY(y)); });
}

inline void Release(int32_t x, int32_t y)
{
    s_input.push_back([=] { IO_MouseUp(1, WindowX(x), WindowY(y)); });
}

inline void Click(int32_t x, int32_t y)
{
    PointerAt(x, y);
    Press(x, y);
    Release(x, y);
}

// From the start screen to the first level's time-trial screen: play, the
// first zone, time trial.
inline void ClickToTimeTrial()
{
    Click(100, 300);
    s_input.push_back([] {});
    Click(704, 480);
    s_input.push_back([] {});
    Click(1648 + 120, 1088 + 32);
}

// On the time-trial screen, Shift turns the picture into the leaderboard.
inline void ShowBoard()
{
    PointerAt(1200, 1400);
    s_input.push_back([] { IO_KeyDown(16, 0, false); });
    s_input.push_back([] { IO_KeyUp(16, 0); });
}

// A capture the script asks for, made from the frame just drawn.
inline std::function<void()> s_capture;
// Run after every frame before the script looks: a test whose game waits on
// a thread of the test's (a server's answer) holds the next step there.
inline std::function<void()> s_afterFrame;

inline void EndFrame(bool present)
{
    if (s_capture) {
        s_capture();
        s_capture = nullptr;
    }
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    if (s_afterFrame) s_afterFrame();
    if (frame == 0) {
        // The game start asks a desktop for the full screen; the pictures and
        // the pointer's places are in the test's own window size.
        Window_SetFullscreen(false);
        StartGlobals();
        if (s_beforeStart) s_beforeStart();
        Room_RequestGoto(Rm::rm_start_windows);
        return;
    }
    if (!s_input.empty()) {
        s_input.front()();
        s_input.pop_front();
        return;
    }
    if (frame > kFrameLimit || s_next >= s_moves.size()) {
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
    Move& move = s_moves[s_next];
    if (!move.ready()) return;
    ++s_next;
    if (move.act) move.act();
}

class MenuFlow : public testing::Test {
protected:
    void TearDown() override
    {
        s_moves.clear();
        s_beforeStart = nullptr;
        s_capture = nullptr;
        s_afterFrame = nullptr;
    }
    // One run of the program over the test's save area; true when every move was made.
    bool Run()
    {
        s_next = 0;
        s_frame = 0;
        s_input.clear();
        clock.SetStep(1000);
        // A window of its own (offscreen): the mouse pass runs only where a window is.
        const int code = RunEmbeddedInWindow(EndFrame, folder);
        EXPECT_EQ(code, 0) << errors.Take();
        const bool done = s_next == s_moves.size();
        EXPECT_TRUE(done) << "stopped before move " << (done ? "" : s_moves[s_next].name);
        return done;
    }

    // A value of an ini file of the test's save area; -1 when missing.
    double Stored(const char* file, const char* section, const char* key)
    {
        return StoredReal(folder, file, section, key);
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"menu_flow"};
};

// A picture of the frame, RGBA bytes row by row; screenshots are kept at half
// the window's size.
struct Shot {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The back buffer's frame at the window's size, as RGBA bytes; empty when it
// cannot be read.
inline Shot ReadFrame()
{
    Shot shot;
    const int32_t w = g_GRDevice.usedWidth, h = g_GRDevice.usedHeight;
    std::vector<uint32_t> frame(size_t(w) * size_t(h), 0);
    IGRDevice* device = GR_Device();
    if (device == nullptr || !device->ReadRenderTarget(0, 0, w, h, frame.data(), w * 4)) return shot;
    shot.width = w;
    shot.height = h;
    shot.rgba.resize(frame.size() * 4);
    for (size_t i = 0; i < frame.size(); ++i) {
        for (size_t c = 0; c < 3; ++c)
            shot.rgba[i * 4 + c] = uint8_t((frame[i] >> (16 - 8 * c)) & 0xff);  // blue first in memory: red is bits 16..23
        shot.rgba[i * 4 + 3] = 255;
    }
    return shot;
}

// The back buffer's frame, halved, as RGBA bytes; empty when it cannot be read.
inline Shot TakeShot()
{
    const Shot frame = ReadFrame();
    Shot shot;
    if (frame.rgba.empty()) return shot;
    shot.width = frame.width / 2;
    shot.height = frame.height / 2;
    shot.rgba.resize(size_t(shot.width) * size_t(shot.height) * 4);
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x)
            for (size_t c = 0; c < 3; ++c) {
                int32_t sum = 0;
                for (int32_t k = 0; k < 4; ++k)
                    sum += frame.rgba[(size_t(2 * y + k / 2) * size_t(frame.width) + size_t(2 * x + k % 2)) * 4 + c];
                shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4 + c] = uint8_t(sum / 4);
            }
    for (size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
    return shot;
}

// The share of pixels of the shot that differ from the golden picture by more
// than 48 in a channel; 1 when the sizes differ or there is no golden picture.
inline double DifferFromGolden(const Shot& shot, const std::string& golden)
{
    std::ifstream in(golden, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    if (bytes.empty() || !Image_Decode(bytes.data(), bytes.size(), image) || image.width != shot.width ||
        image.height != shot.height)
        return 1;
    size_t differing = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];  // blue in the low byte
        for (int32_t c = 0; c < 3; ++c)
            if (std::abs(int32_t((p >> (16 - 8 * c)) & 0xff) - int32_t(shot.rgba[i * 4 + size_t(c)])) > 48) {
                ++differing;
                break;
            }
    }
    return double(differing) / double(image.pixels.size());
}

// The shot, written into the folder, against the golden picture of
// that name (written anew with ORBIT_UPDATE_GOLDEN=1): at most 2% of its
// pixels may differ.
inline void ExpectLikeGolden(const Shot& shot, const std::string& name, const TempFolder& folder)
{
    ASSERT_FALSE(shot.rgba.empty()) << name;
    const std::string golden = std::string(ORBIT_GAME_GOLDEN) + "/" + name + ".png";
    const std::string written = folder.Join(name + ".png");
    Image_WritePNG(written, shot.rgba.data(), shot.width, shot.height);
    if (std::getenv("ORBIT_UPDATE_GOLDEN") != nullptr) Image_WritePNG(golden, shot.rgba.data(), shot.width, shot.height);
    EXPECT_LT(DifferFromGolden(shot, golden), 0.02) << name << ": see " << written;
}

} // namespace menu_drive
