// A replay's click, flown in a window where the mouse pass runs, is the
// global left press the level's gun fires on: a bullet leaves after the
// click and none before it.
#include <gtest/gtest.h>

#include "game/LevelReplay.h"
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

} // namespace
