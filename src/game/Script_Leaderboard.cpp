// The leaderboard panel, a compiled script of the game: draw_board draws the
// board grid (column 0 the name, column 1 the time, fastest first) beside the
// calling panel: the title, the player's place and the time to beat, and up
// to 24 rows from global board_scroll, the player's own rows in dark blue.
// Whatever fills the grid (the records server's answer, or the player's own
// times while offline) is drawn the same way.
#include <string>

#include "data/Function_Data_Structures.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Text.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kLeft = 0, kCentre = 1, kRight = 2, kTop = 0;
constexpr double kTableDy = 145, kRowHeight = 41, kNameDx = 65, kScoreDx = 605, kRowsShown = 24;
// The player's place and the time to beat, right of the table.
constexpr double kSideDx = 1000;
// The player's own rows: make_colour_rgb(0, 0, 115).
constexpr uint32_t kPlayerColour = 115u << 16;

RValue* Cell(int32_t column, int32_t row)
{
    // The grid read hands back a readable value for any cell.
    return const_cast<RValue*>(DsGrid_GetCellPtr(Game_ToInt32(Access_Global(gv::board)), column, row));
}

bool IsPlayer(int32_t row)
{
    return Access_SameText(Cell(0, row), Access_Global(gv::uname));
}

void Line(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width)
{
    Access_Call(self, other, bf::draw_line_width, {x1, y1, x2, y2, width});
}

} // namespace

RValue* fsl_Script_draw_board(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_draw_board");
    Game_ScriptResultInit(result);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double startX = x, startY = y + kTableDy, nameX = x + kNameDx, scoreX = x + kScoreDx;
    Access_SetReal(self, iv::StartY, startY);
    Access_SetReal(self, iv::EntryY, kRowHeight);
    Access_SetReal(self, iv::StartX, startX);
    Access_SetReal(self, iv::NameX, nameX);
    Access_SetReal(self, iv::ScoreX, scoreX);
    Access_SetReal(self, iv::list_size, kRowsShown);
    const double middle = x + Access_Builtin(self, bv::sprite_width) / 2;
    frame.SetLine(6);
    if (!Access_Equals(Access_Global(gv::board_loaded), 1)) {
        Ship_FontSet(self, other, Fnt::font24, kCentre, kTop, kColourWhite);
        Menu_Text(self, other, middle, startY, "Loading...");
        return result;
    }
    frame.SetLine(8);
    Ship_FontSet(self, other, Fnt::font54, kCentre, kTop, kColourWhite);
    Menu_Text(self, other, middle, startY - 125, "LEADERBOARD");

    // The player's place: the last row that carries the player's name.
    frame.SetLine(10);
    const double height = Access_Call(self, other, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
    const int32_t rows = Game_RealToInt32(height);
    Access_SetReal(self, iv::pos, -1);
    for (int32_t i = 0; i < rows; ++i) {
        Access_SetReal(self, iv::i, i);
        if (IsPlayer(i)) Access_SetReal(self, iv::pos, i);
    }
    Access_SetReal(self, iv::i, rows);
    const int32_t pos = Game_RealToInt32(Access_Real(self, iv::pos));
    frame.SetLine(16);
    Ship_FontSet(self, other, Fnt::font28, kCentre, kTop, kColourWhite);
    Menu_Text(self, other, x + kSideDx, y + 425, "You are:");
    if (pos == -1)
        Menu_Text(self, other, x + kSideDx, y + 480, "N/A");
    else
        Menu_Text(self, other, x + kSideDx, y + 480, Menu_CountText(self, other, pos + 1, height).c_str());
    Menu_Text(self, other, x + kSideDx, y + 745, "Time to Beat:");
    if (pos > 0)
        Menu_TimeText(self, other, x + kSideDx, y + 800, Game_ToReal(Cell(1, pos - 1)));
    else
        Menu_Text(self, other, x + kSideDx, y + 800, "N/A");

    // The table: rows board_scroll onwards, at most list_size of them.
    frame.SetLine(24);
    Ship_FontSet(self, other, Fnt::font24, kLeft, kTop, kColourWhite);
    const int32_t scroll = Game_ToInt32(Access_Global(gv::board_scroll));
    const int32_t shown = rows > kRowsShown ? int32_t(kRowsShown) : rows;
    Access_SetReal(self, iv::i, scroll);
    Access_SetReal(self, iv::r, shown);
    if (shown <= 0) {
        Ship_FontSet(self, other, Fnt::font24, kCentre, kTop, kColourWhite);
        Menu_Text(self, other, middle, startY, "No results");
        return result;
    }
    // The columns are at StartX + NameX and StartX + ScoreX: both carry x.
    const double names = startX + nameX, times = startX + scoreX;
    frame.SetLine(29);
    Line(self, other, names - 6, startY - 3, names - 6, startY + shown * kRowHeight - 4, 3);
    Line(self, other, names - 6, startY - 3, times + 180, startY - 3, 3);
    Access_SetReal(self, iv::drawY, startY - kRowHeight - 3);
    Menu_Text(self, other, names, startY - kRowHeight - 3, "Name");
    Menu_Text(self, other, times, startY - kRowHeight - 3, "Time");
    for (int32_t i = scroll; i < scroll + shown; ++i) {
        frame.SetLine(35);
        const double drawY = startY + kRowHeight * (i - scroll);
        Access_SetReal(self, iv::drawY, drawY);
        // The thin rule above an even row takes the colour the row above left.
        if (i > 0 && i - scroll < shown && i % 2 == 0) {
            const double ruleY = Access_Call(self, other, bf::round, {drawY}) - 3;
            Line(self, other, names - 6, ruleY, times + 180, ruleY, 1);
        }
        Draw_SetColour(IsPlayer(i) ? kPlayerColour : kColourWhite);
        Draw_SetHAlign(int32_t(kRight));
        GameTemp place;
        RValue_SetReal(&place, i + 1);
        Menu_Text(self, other, names - 6, drawY, (Access_String(self, other, &place) + " ").c_str());
        Draw_SetHAlign(int32_t(kLeft));
        Menu_TextValue(self, other, names, drawY, Cell(0, i));
        Menu_TimeText(self, other, times, drawY, Game_ToReal(Cell(1, i)));
        Access_SetReal(self, iv::i, i + 1);
    }
    return result;
}
