// A replay's click, flown in a window where the mouse pass runs, is the
// global left press the level's gun fires on: a bullet leaves after the
// click and none before it.
#include <gtest/gtest.h>

#include <cmath>

#include "game/LevelReplay.h"
#include "shell/IO_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "support/ErrorCapture.h"

namespace {

TEST(LevelReplayMouseInWindow, TheClickFiresTheGun)
{
    ErrorCapture errors;
    TempFolder folder("level_replay_click");
    bool gun = false, bulletBefore = false, bulletAfter = false;
    constexpr int32_t kClick = 20;
    level_replay::Fly(
        folder, "rm_1_9", 1, 9, 40,
        [&](int32_t frame) {
            std::vector<level_replay::KeyChange> changes;
            gun |= ship_game::First(Obj::obj_gun) != nullptr;
            (frame <= kClick ? bulletBefore : bulletAfter) |= ship_game::First(Obj::obj_bullet) != nullptr;
            if (frame == kClick) changes = {{level_replay::kPointer, false, 2000, 5376}, {level_replay::kLeftClick, true}};
            if (frame == kClick + 1) changes = {{level_replay::kLeftClick, false}};
            return changes;
        },
        true);
    EXPECT_TRUE(gun);
    EXPECT_FALSE(bulletBefore);
    EXPECT_TRUE(bulletAfter);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The pointer is read through the view as the frame drew it: in
// rm_Advanced3, whose ship starts near the room's right side, the view stops
// at that side rather than centring on the ship, and the gimballed gun turns
// to the room point drawn under the pointer at the window's corner, the
// view's corner.
TEST(LevelReplayMouseInWindow, TheGunAimsAtThePointThePointerIsOverInAViewStoppedAtTheSide)
{
    ErrorCapture errors;
    TempFolder folder("level_replay_aim");
    double viewX = -1, viewY = -1, viewW = 0, roomW = 0, shipX = 0, gunX = 0, gunY = 0, angle = -1;
    constexpr int32_t kPoint = 20;
    level_replay::Fly(
        folder, "rm_Advanced3", 3, 3, kPoint + 3,
        [&](int32_t frame) {
            CInstance* gun = ship_game::First(Obj::obj_gun);
            CInstance* ship = ship_game::First(Obj::obj_ship);
            if (frame == kPoint) IO_MouseMove(0, 0);
            if (frame == kPoint + 1 && ship != nullptr) {
                viewX = Access_Builtin(ship, bv::view_xview);
                viewY = Access_Builtin(ship, bv::view_yview);
                viewW = Access_Builtin(ship, bv::view_wview);
                shipX = Access_Builtin(ship, bv::x);
                roomW = Run_Room->m_Width;
            }
            if (frame == kPoint + 2 && gun != nullptr) {
                angle = Access_Builtin(gun, bv::image_angle);
                gunX = Access_Builtin(gun, bv::xprevious);
                gunY = Access_Builtin(gun, bv::yprevious);
            }
            return std::vector<level_replay::KeyChange>{};
        },
        true);
    EXPECT_EQ(viewX + viewW, roomW) << "the view stops at the room's right side";
    EXPECT_GT(shipX + viewW / 2, roomW) << "where a centred view would show beyond it";
    const double toCorner = std::atan2(-(viewY - gunY), viewX - gunX) * 180 / M_PI;
    EXPECT_NEAR(std::remainder(angle - toCorner, 360), 0, 2) << angle << " " << gunX << "," << gunY << " view " << viewX << "," << viewY << " ship " << shipX;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
