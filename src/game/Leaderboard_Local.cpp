// The player's own best times, for the time-trial panel and the offline
// leaderboard.
#include "game/Leaderboard_Local.h"

#include <cmath>
#include <string>

#include "data/Ds_Tables.h"
#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Start_Common.h"

namespace {

// A best time of this or more is no time at all.
constexpr double kNoTime = 99999;
constexpr double kColumns = 2;   // name, time

// A real as a call's argument.
struct Real {
    GameTemp value;
    explicit Real(double x) { RValue_SetReal(&value, x); }
    // Lets a Real stand in a call's argument list the way a GameTemp does: &seconds yields the
    // RValue inside, not the address of the wrapper.
    RValue* operator&() { return &value; }
};

double AsReal(RValue* value)
{
    // Any kind but a real reads as 0, so a grid call that gives back no real leaves 0 in global
    // board.
    return RValue_Kind(value) == VALUE_REAL ? value->val : 0;
}

} // namespace

double Times_Best(CInstance* self, CInstance* other, RValue* zone, RValue* level)
{
    const char* file = Game_ToText(Access_Global(gv::normal_times_file));
    Ini_Open(file != nullptr ? file : "");
    const std::string section = Access_String(self, other, zone);
    const std::string key = Access_String(self, other, level);
    // A level without an entry comes back as kNoTime, which is finite and not negative, so it
    // passes the range check below and deletes nothing.
    double time = Ini_ReadReal(section.c_str(), key.c_str(), kNoTime);
    // Infinity is caught here along with not-a-number: a stored -5 is deleted and read as 99999. A
    // time above 99999 is returned as it stands.
    if (!std::isfinite(time) || time < 0) {
        // The key has to go while the file is still open, so this comes before Ini_Close.
        if (IniFile* ini = Ini_Current()) ini->DeleteKey(section.c_str(), key.c_str());
        DebugConsoleOutput("Best time of zone %s level %s is out of range (%g): reset to no time\n", section.c_str(),
                           key.c_str(), time);
        time = kNoTime;
    }
    Ini_Close();
    return time;
}

void Leaderboard_LoadLocal(CInstance* self, CInstance* other)
{
    RValue* name = Access_Global(gv::uname);
    if (RValue_Kind(name) != VALUE_STRING) RValue_SetString(name, "You");
    const double time =
        Times_Best(self, other, Access_Global(gv::board_last_zone), Access_Global(gv::board_last_level));
    // A time of 42.5 gives one row; 99999 or more gives none.
    const double rows = time < kNoTime ? 1 : 0;
    RValue* board = Access_Global(gv::board);
    Real columns(kColumns), height(rows), first(0), second(1), seconds(time);
    GameTemp result;
    // The kind is tested first because board->val holds a number only when the value is a real.
    const bool grid = RValue_Kind(board) == VALUE_REAL &&
                      Access_Call(self, other, bf::ds_exists, {board->val, double(kDsTypeGrid)}) != 0;
    // Resizing keeps the grid's id, so whoever holds that id still reaches the board.
    if (grid)
        Start_CallNamed(self, other, &result, "ds_grid_resize", {board, &columns, &height});
    else
        RValue_SetReal(board, AsReal(Start_CallNamed(self, other, &result, "ds_grid_create", {&columns, &height})));
    // Cells are addressed column first, then row: the name goes to (0, 0) and the time to (1, 0).
    // Without rows there is no cell to write.
    if (rows > 0) {
        Start_CallNamed(self, other, &result, "ds_grid_set", {board, &first, &first, name});
        Start_CallNamed(self, other, &result, "ds_grid_set", {board, &second, &first, &seconds});
    }
    Access_SetGlobalReal(gv::board_loaded, 1);
}
