// The events of obj_win, compiled: the end of a won level. Its create event
// takes the controls away and stores the result in the current game mode's
// save file when it beats the stored one; a click returns to the main menu
// and, in the standard mode, moves on to the zone's next level.
#include <string>

#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_End.h"
#include "game/Level_Table.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kIronmanZone = 4;
// What a missing entry reads as: no stars, and a time no run is slower than.
constexpr double kNoStars = 0, kNoTime = 9999;

bool ModeIs(const char* mode)
{
    GameTemp text;
    RValue_SetString(&text, mode);
    return Access_SameText(Access_Global(gv::game_mode), &text);
}

// The stars the ship still has; false when no ship is left to ask.
bool ShipStars(double* stars)
{
    RValue value;
    RValue_SetUndefined(&value);
    const bool read = Variable_GetSlotFromTarget(Obj::obj_ship, iv::stars, ARRAY_INDEX_NONE, &value) &&
                      RValue_Kind(&value) != VALUE_UNDEFINED;
    if (read) *stars = Game_ToReal(&value);
    RValue_Release(&value);
    return read;
}

// The stored star count under section/key of the open file raised to the
// ship's stars when they beat it.
void KeepBetterStars(const std::string& section, const std::string& key)
{
    double stars = 0;
    if (!ShipStars(&stars)) return;
    if (Game_RealLess(Ini_ReadReal(section.c_str(), key.c_str(), kNoStars), stars))
        Ini_WriteReal(section.c_str(), key.c_str(), stars);
}

} // namespace

void fsl_Object_obj_win_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_win_Create_0");
    Level_RemoveControls(self, other);
    frame.SetLine(8);
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_level_win);
    frame.SetLine(9);
    if (Access_Equals(Access_Global(gv::zone), kIronmanZone)) return;
    const std::string zone = Access_String(self, other, Access_Global(gv::zone));
    const std::string level = Access_String(self, other, Access_Global(gv::level));

    frame.SetLine(10);
    if (ModeIs("Normal")) {
        frame.SetLine(11);
        Ini_Open(Game_ToText(Access_Global(gv::normal_stars_file)));
        frame.SetLine(12);
        KeepBetterStars(zone, level);
        frame.SetLine(13);
        Ini_Close();
    }
    frame.SetLine(14);
    if (ModeIs("Time Trial")) {
        frame.SetLine(15);
        Ini_Open(Game_ToText(Access_Global(gv::normal_times_file)));
        frame.SetLine(16);
        const double timer = Access_GlobalReal(gv::timer);
        if (Game_RealGreater(Ini_ReadReal(zone.c_str(), level.c_str(), kNoTime), timer)) {
            frame.SetLine(17);
            Ini_WriteReal(zone.c_str(), level.c_str(), timer);
            frame.SetLine(18);
            if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_send_record);
        }
        frame.SetLine(19);
        Ini_Close();
    }
    frame.SetLine(20);
    if (ModeIs("Sandbox")) {
        frame.SetLine(21);
        Ini_Open((Game_ToText(Access_Global(gv::sandbox_file)) + zone).c_str());
        frame.SetLine(22);
        KeepBetterStars(level, Access_String(self, other, Access_Global(gv::ship)));
        frame.SetLine(23);
        Ini_Close();
    }
}

void fsl_Object_obj_win_Mouse_56(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_win_Mouse_56");
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_start_windows)});
    frame.SetLine(1);
    if (!ModeIs("Normal") || Access_Equals(Access_Global(gv::zone), kIronmanZone)) return;
    RValue* count = Level_Count("obj_win", Access_Global(gv::zone));
    if (count != nullptr && Game_RealLess(Access_GlobalReal(gv::level), Game_ToReal(count)))
        Game_AddInPlace(Access_Global(gv::level), 1);
}

void fsl_Object_obj_win_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_win_Draw_0");
    Level_DrawEndText(self, other, "YOU WON!#Tap Screen to Return to the Menu");
}
