// The blurred backdrop of the menu screens in a long session: a player goes
// to the options screen and back, and through the zone, level and mode
// screens and back, again and again, all in the one menu room. Each screen
// makes its own backdrop and takes it away with it; the backdrop's surface
// must go with it, so the surfaces there are stay as many as at the start.
#include <gtest/gtest.h>

#include <vector>

#include "game/MenuDrive.h"
#include "gpu/GR_Surface.h"

using namespace menu_drive;

namespace {

constexpr int32_t kLaps = 20;

// The start screen's buttons (512 × 96 from their corner), the back button
// every later screen has in its corner, the zone screen's Beginner card and
// the mode button of the level screens (Time Trial there, Standard on the
// time-trial screen).
constexpr int32_t kPlayY = 256 + 48, kOptionsY = 448 + 48, kButtonX = 32 + 256;
constexpr int32_t kBackX = 96, kBackY = 48;
constexpr int32_t kBeginnerX = 704, kBeginnerY = 352 + 128;
constexpr int32_t kModeX = 1648 + 120, kModeY = 1088 + 32;

bool Shown(int32_t screen)
{
    return Idle() && First(screen) != nullptr;
}

bool OnStartScreen()
{
    return Idle() && InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr;
}

int32_t LiveSurfaces()
{
    return int32_t(Surface_Ids().size());
}

} // namespace

// Twenty laps: Options and Back; Play, the Beginner card, Time Trial (open
// with the three stars of level 1), Standard, Back and Back. Every lap shows
// six backdrops; the surfaces counted on the start screen before each lap
// and after the last stay where they were before the first.
TEST_F(MenuFlow, MenuScreensComingAndGoingKeepNoSurfaces)
{
    std::vector<int32_t> surfaces;
    int32_t backdropsSeen = 0;
    const auto screen = [&](const char* name, int32_t object, int32_t x, int32_t y) {
        s_moves.push_back({name, [object] { return Shown(object); }, [&backdropsSeen, x, y] {
                               backdropsSeen += Count(Obj::obj_main_menu_blur);
                               Click(x, y);
                           }});
    };
    s_beforeStart = [] { WriteRecord("alpha_stars3", "1", "1", 3); };
    for (int32_t lap = 0; lap < kLaps; ++lap) {
        s_moves.push_back({"start screen", OnStartScreen, [&surfaces] {
                               surfaces.push_back(LiveSurfaces());
                               Click(kButtonX, kOptionsY);
                           }});
        screen("options", Obj::obj_menu_options, kBackX, kBackY);
        s_moves.push_back({"back from options", OnStartScreen, [] { Click(kButtonX, kPlayY); }});
        screen("zone screen", Obj::obj_menu_stage2, kBeginnerX, kBeginnerY);
        screen("level screen", Obj::obj_menu_stage3, kModeX, kModeY);
        screen("time trial", Obj::obj_menu_stage4_time_trial, kModeX, kModeY);
        screen("standard again", Obj::obj_menu_stage3, kBackX, kBackY);
        screen("zone screen again", Obj::obj_menu_stage2, kBackX, kBackY);
    }
    s_moves.push_back({"last", OnStartScreen, [&surfaces] { surfaces.push_back(LiveSurfaces()); }});
    ASSERT_TRUE(Run()) << "frame " << s_frame;
    EXPECT_EQ(backdropsSeen, 6 * kLaps) << "one backdrop on each screen shown";
    ASSERT_EQ(surfaces.size(), size_t(kLaps + 1));
    EXPECT_EQ(surfaces, std::vector<int32_t>(surfaces.size(), surfaces.front()))
        << "live surfaces on the start screen, before each lap and after the last";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
