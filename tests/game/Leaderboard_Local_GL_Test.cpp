// The time-trial leaderboard of a game that plays offline: the board is the
// player's own stored best time of the level, loaded into the board grid the
// panel draws, and it follows the level chosen while it is shown.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/Function_Data_Structures.h"
#include "data/Ini_Main.h"
#include "game/Game_Code.h"
#include "game/MenuDrive.h"

using namespace menu_drive;

namespace {

class LeaderboardLocal : public MenuFlow {};

double BoardRows()
{
    return Access_Call(nullptr, nullptr, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
}

// A real of the board's cell or of an instance; -1 when it holds none.
double RealOr(const RValue* value)
{
    return RValue_Kind(value) == VALUE_REAL ? value->val : -1;
}

std::string BoardName(int32_t row)
{
    if (BoardRows() <= row) return "none";
    const char* text = Game_ToText(DsGrid_GetCellPtr(Game_ToInt32(Access_Global(gv::board)), 0, row));
    return text != nullptr ? text : "?";
}

double BoardTime(int32_t row)
{
    return BoardRows() > row ? RealOr(DsGrid_GetCellPtr(Game_ToInt32(Access_Global(gv::board)), 1, row)) : -1;
}

// The share of pixels of the shot's room rectangle that stand out from the
// panel: text drawn there.
double Inked(const Shot& shot, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const double scale = double(shot.width) / 2560;  // the shot shows the whole view
    size_t inked = 0, all = 0;
    for (int32_t y = int32_t(top * scale); y < int32_t(bottom * scale); ++y)
        for (int32_t x = int32_t(left * scale); x < int32_t(right * scale); ++x) {
            const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
            ++all;
            if (p[0] > 150 || p[0] < 45) ++inked;  // white text, or the player's dark blue
        }
    return all != 0 ? double(inked) / double(all) : 0;
}

} // namespace

// Level 1 of the Beginner zone has a best time of 42.5 seconds, level 2 none.
// On the time-trial screen Shift turns the picture into the leaderboard: it
// shows one row, the player's own time, first of one; the player's row is
// where the table's first row is drawn. Choosing level 2 while the board is
// shown loads that level's board: no rows. The board is held against its
// golden picture.
TEST_F(LeaderboardLocal, AStoredBestTimeIsTheBoardsRow)
{
    std::map<std::string, double> seen;
    std::string name;
    Shot shot;
    s_beforeStart = [] {
        WriteRecord("alpha_stars3", "1", "1", 3);
        WriteRecord("alpha_stars3", "1", "2", 3);
        WriteRecord("alpha_times3", "1", "1", 42.5);
    };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] {
             ClickToTimeTrial();
         }},
        {"time trial", [] { return Idle() && First(Obj::obj_time_trial_times) != nullptr; },
         [] {
             ShowBoard();
             s_input.push_back([] {});
         }},
        {"board", Idle, [&] {
             seen["level 1 loaded"] = Access_GlobalReal(gv::board_loaded);
             seen["level 1 rows"] = BoardRows();
             seen["level 1 time"] = BoardTime(0);
             name = BoardName(0);
             CInstance* panel = First(Obj::obj_leaderboard);
             seen["rows drawn"] = panel != nullptr ? RealOr(Access_Var(panel, iv::r)) : -2;
             seen["place"] = panel != nullptr ? RealOr(Access_Var(panel, iv::pos)) : -2;
             s_capture = [&shot] { shot = TakeShot(); };
         }},
        {"level 2", [&] { return !shot.rgba.empty(); }, [] { Click(2048 + 256, 96 + 48); }},
        {"its board", [] { return Idle() && Access_GlobalReal(gv::level) == 2; }, [] { s_input.push_back([] {}); }},
        {"level 2 board", Idle, [&] {
             seen["level 2 loaded"] = Access_GlobalReal(gv::board_loaded);
             seen["level 2 rows"] = BoardRows();
         }},
    };
    ASSERT_TRUE(Run());
    const std::map<std::string, double> expected = {
        {"level 1 loaded", 1}, {"level 1 rows", 1}, {"level 1 time", 42.5}, {"rows drawn", 1},
        {"place", 0},          {"level 2 loaded", 1}, {"level 2 rows", 0},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(name, "You");
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    // The panel stands at (64, 144): the first row's place, name and time
    // run from x 150 to 850 at y 289, the title above the table.
    ASSERT_FALSE(shot.rgba.empty());
    EXPECT_GT(Inked(shot, 150, 289, 850, 330), 0.02);
    EXPECT_LT(Inked(shot, 150, 330 + 41, 850, 330 + 82), 0.005);  // no second row
    ExpectLikeGolden(shot, "menu_leaderboard_local", folder);
}
