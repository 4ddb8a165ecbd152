// The first levels a player meets give room to learn: started as the menus
// start them, a two-second burst of any one key the controls sign names,
// from the start, reaches no wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LevelReplay.h"
#include "support/ErrorCapture.h"

namespace {

using level_replay::KeyChange;

// The key the controls sign shows at `slot` (the player's key map).
char SignKey(int32_t slot)
{
    RValue* cell = Access_Cell(Access_Global(gv::keymap), 0, slot);
    if (cell == nullptr || RValue_Kind(cell) != VALUE_STRING) return 0;
    const std::string text = Game_ToText(cell);
    return text.size() == 1 ? text[0] : 0;
}

TEST(FirstLevels, ATwoSecondBurstOfAnySignedKeyFromTheStartMeetsNoWall)
{
    ErrorCapture errors;
    // Beginner level 1, and the room that opens the ironman run and the
    // tutorial with ship 1.
    const struct {
        const char* room;
        int32_t zone, level;
    } levels[] = {{"rm_Beginner1", 1, 1}, {"rm_1_1", 4, 1}};
    std::vector<std::string> crashes;
    for (const auto& first : levels)
        for (int32_t slot = 0; slot < 6; ++slot) {
            TempFolder folder("first_levels");
            char key = 0;
            int32_t burst = -1, crashedAt = -1;
            const level_replay::Flight flight =
                level_replay::Fly(folder, first.room, first.zone, first.level, 4 * 60, [&](int32_t frame) {
                    std::vector<KeyChange> changes;
                    if (frame == 0) {
                        key = SignKey(slot);
                        burst = 2 * int32_t(Access_Builtin(nullptr, bv::room_speed));
                        if (key != 0) changes.push_back({key, true});
                    }
                    if (crashedAt < 0 && frame <= burst && ship_game::First(Obj::obj_ship_crashed) != nullptr)
                        crashedAt = frame;
                    return changes;
                });
            ASSERT_TRUE(flight.inItsRoom) << first.room << ": " << errors.Take();
            ASSERT_NE(key, 0) << "slot " << slot << " of the key map holds no key";
            if (crashedAt >= 0)
                crashes.push_back(std::string(first.room) + ": " + key + " crashes in frame " + std::to_string(crashedAt));
        }
    for (const std::string& crash : crashes) ADD_FAILURE() << crash;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
