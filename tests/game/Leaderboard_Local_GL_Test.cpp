// The time-trial leaderboard of a game that plays offline: the board is the
// player's own stored best time of the level, loaded into the board grid the
// panel draws, and it follows the level chosen while it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "data/Function_Data_Structures.h"
#include "data/Ini_Main.h"
#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Code.h"
#include "game/MenuDrive.h"
#include "platform/Platform_Window.h"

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

// One picture of the board as the window showed it, with the panel's place
// and its art.
struct BoardSeen {
    Shot frame;
    double x = 0, y = 0;
    double tableRight = 0;  // where the table's rules end, as the panel keeps it
    CBitmap32 art;
};

uint32_t ArtAt(const CBitmap32& art, int32_t x, int32_t y)
{
    return art.pixels[size_t(y) * size_t(art.width) + size_t(x)];
}

bool Near(uint32_t a, uint32_t b)
{
    for (int32_t c = 0; c < 4; ++c)
        if (std::abs(int32_t((a >> (8 * c)) & 0xFF) - int32_t((b >> (8 * c)) & 0xFF)) > 10) return false;
    return true;
}

// The commonest colour of the art inside its rim: the panel's own fill.
uint32_t Fill(const CBitmap32& art, int32_t inset)
{
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = inset; y < art.height - inset; ++y)
        for (int32_t x = inset; x < art.width - inset; ++x) ++counts[ArtAt(art, x, y)];
    uint32_t fill = 0;
    int32_t most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            fill = colour;
        }
    return fill;
}

} // namespace

// The board as a player meets it in a window of 1280 x 720 and of 1920 x
// 1080. Right of the table the panel tells the player's place and the time to
// beat: every pixel of that text stands on the panel's plain fill,
// two window pixels clear of the stripes behind the table's rows. Nothing of
// the scene behind shows through the panel: inside its rim the art is as
// opaque as its fill. The picture at each size is held against its golden
// picture.
TEST_F(LeaderboardLocal, ThePlaceAndTheTimeToBeatStandClearOfTheRows)
{
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        BoardSeen seen;
        Shot shot;
        // The offscreen window's own size, which the other runs expect.
        const Size before{1280, 720};
        s_beforeStart = [] {
            WriteRecord("alpha_stars3", "1", "1", 3);
            WriteRecord("alpha_times3", "1", "1", 42.5);
        };
        s_moves = {
            // The player sizes the window on the start screen.
            {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
             [size] {
                 Platform_Window_SetClientSize(Window_Handle(), size.width, size.height);
             }},
            {"sized", [size] { return g_GRDevice.usedWidth == size.width && g_GRDevice.usedHeight == size.height; },
             [] { ClickToTimeTrial(); }},
            {"time trial", [] { return Idle() && First(Obj::obj_time_trial_times) != nullptr; },
             [] {
                 ShowBoard();
                 s_input.push_back([] {});
             }},
            {"board", [] { return Idle() && Access_GlobalReal(gv::board_loaded) == 1; },
             [&] {
                 s_capture = [&seen, &shot] {
                     seen.frame = ReadFrame();
                     shot = TakeShot();
                     if (CInstance* panel = First(Obj::obj_leaderboard)) {
                         seen.x = Access_Builtin(panel, bv::x);
                         seen.y = Access_Builtin(panel, bv::y);
                         seen.tableRight = RealOr(Access_Var(panel, iv::StartX)) +
                                           RealOr(Access_Var(panel, iv::ScoreX)) + 180;
                     }
                     const CSprite* sprite = Sprite_Data(Spr::spr_leaderboard_back);
                     if (sprite != nullptr && !sprite->entries.empty()) GR_TPE_ReadBack(*sprite->entries[0], seen.art);
                 };
             }},
            // The window goes back to its own size, and so does the device's frame.
            {"shot", [&] { return !seen.frame.rgba.empty(); },
             [before] { Platform_Window_SetClientSize(Window_Handle(), before.width, before.height); }},
            {"size as found", [before] { return g_GRDevice.usedWidth == before.width && g_GRDevice.usedHeight == before.height; },
             nullptr},
        };
        ASSERT_TRUE(Run());
        ASSERT_EQ(seen.frame.width, size.width);
        ASSERT_FALSE(seen.art.pixels.empty()) << "the panel's art read back";
        constexpr int32_t kInset = 24;  // within the rounded rim
        const uint32_t fill = Fill(seen.art, kInset);
        int32_t seeThrough = 0;
        for (int32_t y = kInset; y < seen.art.height - kInset; ++y)
            for (int32_t x = kInset; x < seen.art.width - kInset; ++x)
                if ((ArtAt(seen.art, x, y) >> 24) + 4 < (fill >> 24)) ++seeThrough;
        EXPECT_EQ(seeThrough, 0) << "pixels of the panel's art less opaque than its fill";
        const double perRoom = seen.frame.width / 2560.0;
        const int32_t clear = int32_t(std::ceil(2 / perRoom));  // two window pixels, in the art's pixels
        int32_t sideText = 0, onStripes = 0, lowest = seen.art.height, highest = -1;
        for (int32_t wy = int32_t((seen.y + kInset) * perRoom); wy < (seen.y + seen.art.height - kInset) * perRoom; ++wy)
            for (int32_t wx = int32_t(seen.tableRight * perRoom) + 1; wx < (seen.x + seen.art.width - kInset) * perRoom;
                 ++wx) {
                const uint8_t* p = &seen.frame.rgba[(size_t(wy) * size_t(seen.frame.width) + size_t(wx)) * 4];
                if (std::min({p[0], p[1], p[2]}) < 170) continue;
                ++sideText;
                const int32_t ax = int32_t((wx + 0.5) / perRoom - seen.x), ay = int32_t((wy + 0.5) / perRoom - seen.y);
                bool plain = true;
                for (int32_t dy = -clear; dy <= clear && plain; ++dy)
                    for (int32_t dx = -clear; dx <= clear && plain; ++dx) {
                        const int32_t sx = std::clamp(ax + dx, 0, seen.art.width - 1);
                        const int32_t sy = std::clamp(ay + dy, 0, seen.art.height - 1);
                        plain = Near(ArtAt(seen.art, sx, sy), fill);
                    }
                if (plain) continue;
                ++onStripes;
                lowest = std::min(lowest, ay);
                highest = std::max(highest, ay);
            }
        EXPECT_GT(sideText, 200) << "the place and the time to beat were drawn";
        EXPECT_EQ(onStripes, 0) << "pixels of the text right of the table lie on or near a stripe of the art, at its rows "
                                << lowest << " to " << highest;
        ExpectLikeGolden(shot, "menu_leaderboard_place_" + std::to_string(size.width) + "x" +
                                   std::to_string(size.height),
                         folder);
    }
}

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
