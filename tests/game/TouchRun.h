// A headless run of the embedded game's training room with the on-screen
// controls on (androidDebug 1), and synthetic pointer input: device 0 is the
// mouse, fed through the window's mouse handlers; devices 1 to 7 are touches,
// put into the input table when the step samples its input. Points are room
// points, mapped to the window the way the game maps the window to the room.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/LevelReplay.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "shell/IO_Main.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"

namespace touch_run {

// A touch device's state for the next sampling.
struct SyntheticTouch {
    int32_t x = 0, y = 0;  // window point
    bool held = false, press = false, release = false;
};
inline SyntheticTouch s_touches[kIOMouseDevices];

inline void PollTouches()
{
    for (int32_t d = 1; d < kIOMouseDevices; ++d) {
        SyntheticTouch& t = s_touches[d];
        MouseDeviceState& device = g_InputState.mouse[d];
        device.x = t.x;
        device.y = t.y;
        device.held[0] = t.held;
        if (t.press) device.pressed[0] = true;
        if (t.release) device.released[0] = true;
        t.press = t.release = false;
    }
}

// Moves device d's point to the room point, pressing or letting go when asked.
inline void Point(int32_t device, double roomX, double roomY)
{
    int32_t x = 0, y = 0;
    level_replay::RoomToWindow(int32_t(roomX), int32_t(roomY), x, y);
    if (device == 0) {
        IO_MouseMove(x, y);
        return;
    }
    s_touches[device].x = x;
    s_touches[device].y = y;
}

inline void Press(int32_t device, double roomX, double roomY)
{
    Point(device, roomX, roomY);
    if (device == 0) {
        IO_MouseDown(1, IO_GetMouseX(0), IO_GetMouseY(0));
        return;
    }
    s_touches[device].held = s_touches[device].press = true;
}

inline void Release(int32_t device)
{
    if (device == 0) {
        IO_MouseUp(1, IO_GetMouseX(0), IO_GetMouseY(0));
        return;
    }
    s_touches[device].held = false;
    s_touches[device].release = true;
}

// The ship in the room replaced by a new one of the model, with its controls:
// the old ship's controls, markers and the display a late ship brings go.
inline CInstance* ReplaceShip(int32_t model, double x, double y)
{
    using ship_game::All;
    for (int32_t object : {Obj::obj_ship, Obj::obj_key_grid, Obj::obj_android_button, Obj::obj_android_overlay,
                           Obj::obj_digital_button, Obj::obj_slider, Obj::obj_vector_indicator})
        for (CInstance* instance : All(object)) Ship_Destroy(instance, instance, instance->id);
    const std::vector<CInstance*> displays = All(Obj::obj_gui);
    CInstance* ship = Ship_Create(x, y, model);
    for (CInstance* display : All(Obj::obj_gui))
        if (std::find(displays.begin(), displays.end(), display) == displays.end())
            Ship_Destroy(display, display, display->id);
    return ship;
}

// The ship held still at (x, y), unturned: what one step does to it shows in
// its speeds at the step's end.
inline void HoldStill(CInstance* ship, double x, double y)
{
    ship_game::HoldShip(ship, x, y);
    Access_SetBuiltin(ship, bv::phy_angular_velocity, 0);
    Access_SetBuiltin(ship, bv::phy_rotation, 0);
}

class TouchRun : public testing::Test {
protected:
    void SetUp() override
    {
        for (SyntheticTouch& t : s_touches) t = SyntheticTouch{};
        g_IOServices.pollGamepads = PollTouches;
    }
    void TearDown() override { g_IOServices.pollGamepads = nullptr; }

    // The run's exit code: the training room with the controls on, the test's
    // globals set before the room is entered.
    int Run(const std::function<void()>& beforeRoom, const std::function<bool(int32_t frame)>& watch,
            int32_t frameLimit = 1200, const char* room = "rm_testing")
    {
        clock.SetStep(1000);
        return level_run::Run(folder, {"3", room, frameLimit,
                                       [beforeRoom] {
                                           Access_SetGlobalReal(gv::androidDebug, 1);
                                           if (beforeRoom) beforeRoom();
                                       },
                                       watch});
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"touch_run"};
};

} // namespace touch_run
