// The on-screen controls drawn over a level on the offscreen GL device: the
// game's beginner level rm_1_5 flown by obj_ship3 with its touch layout (the strips'
// artwork, the zones' separators, a held zone's fill and the direction
// markers), and obj_ship8 with its two-way sliders, one of them dragged;
// each held against a kept picture (ORBIT_UPDATE_GOLDEN=1 writes it anew:
// look at it). Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/MenuDrive.h"
#include "game/TouchRun.h"
#include "support/GLDeviceScope.h"

using namespace touch_run;

namespace {

inline std::function<void()> s_capture;

// The level run's frame end, with the frame read before it is presented.
void EndFrame(bool present)
{
    if (s_capture) {
        s_capture();
        s_capture = nullptr;
    }
    level_run::EndFrame(present);
}

class TouchControlsGL : public TouchRun {
protected:
    void SetUp() override
    {
        {
            GLDeviceScope probe(64, 64);
            if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        }
        TouchRun::SetUp();
    }

    // The shot of frame 8, the ship held still where it stood in frame 2 and
    // `act` given each frame for the controls' input.
    menu_drive::Shot Fly(const char* ship, const std::function<void()>& beforeRoom,
                         const std::function<void(int32_t)>& act)
    {
        CInstance* held = nullptr;
        double x0 = 0, y0 = 0;
        const auto watch = [&, act](int32_t frame) {
            if (frame == 2 && (held = ship_game::First(Obj::obj_ship)) != nullptr) {
                x0 = Access_Builtin(held, bv::phy_position_x);
                y0 = Access_Builtin(held, bv::phy_position_y);
            }
            act(frame);
            if (frame == 8) s_capture = [this] { shot = menu_drive::TakeShot(); };
            if (held != nullptr) HoldStill(held, x0, y0);
            return frame < 9;
        };
        clock.SetStep(1000);
        level_run::g_Plan = {ship, "rm_1_5", 200,
                             [beforeRoom] {
                                 Window_SetFullscreen(false);
                                 Access_SetGlobalReal(gv::androidDebug, 1);
                                 beforeRoom();
                             },
                             watch, true};
        level_run::g_Frame = 0;
        EXPECT_EQ(RunEmbeddedInWindow(EndFrame, folder), 0) << errors.Take();
        level_run::g_Plan = level_run::Plan{};
        EXPECT_TRUE(errors.Empty()) << errors.Take();
        return shot;
    }

    menu_drive::Shot shot;
};

} // namespace

TEST_F(TouchControlsGL, TheTouchLayoutShowsOverTheLevel)
{
    const menu_drive::Shot taken = Fly("3", [] {}, [&](int32_t frame) {
        if (frame == 5)
            for (CInstance* zone : ship_game::All(Obj::obj_android_button))
                if (Access_Real(zone, iv::tid) == 3) {
                    const double z = Access_GlobalReal(gv::zoom);
                    Press(2, Access_Builtin(zone, bv::view_xview) + 1200 * z,
                          Access_Builtin(zone, bv::view_yview) + 1300 * z);
                }
    });
    menu_drive::ExpectLikeGolden(taken, "touch_zones", folder);
}

TEST_F(TouchControlsGL, TheSlidersShowOverTheLevel)
{
    const menu_drive::Shot taken = Fly("8", [] { Access_SetGlobalReal(gv::controls_type, 1); }, [&](int32_t frame) {
        CInstance* slider = ship_game::First(Obj::obj_slider_combined_hor);
        if (frame == 5 && slider != nullptr)
            Press(3, Access_Builtin(slider, bv::x) + 20, Access_Builtin(slider, bv::y) - 40);
        if (frame == 6 && slider != nullptr)
            Point(3, Access_Builtin(slider, bv::x) + 300, Access_Builtin(slider, bv::y) - 40);
    });
    menu_drive::ExpectLikeGolden(taken, "touch_sliders", folder);
}
