// The events of obj_time_trial_times, compiled: the selected level's three
// medal times and the player's best time on the time-trial screen, the best
// time in the colour of the medal it earns.
#include <cmath>
#include <string>

#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "draw/Draw_State.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

// The medals: the share of the par time each allows, its colour and the row
// it is shown in.
struct Medal {
    const char* label;
    double factor;
    uint32_t colour;
};
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}
constexpr Medal kMedals[] = {{"Gold:", 1.05, Rgb(185, 172, 11)},
                             {"Silver:", 1.25, Rgb(139, 139, 139)},
                             {"Bronze:", 1.5, Rgb(133, 113, 69)}};
constexpr double kLabelX = 1560, kTimeX = 1570, kFirstRowY = 140, kRowGap = 100;
// The best time's label and value sit at this x whatever the panel's x.
constexpr double kBestX = 1632, kBestLabelDy = 605, kBestDy = 695;
// A best time of this or more is no time at all.
constexpr double kNoTime = 99999;
constexpr double kLeft = 0, kCentre = 1, kRight = 2, kMiddle = 1;

void DrawTime(CInstance* self, CInstance* other, double x, double y, double seconds)
{
    GameTemp t, text;
    RValue_SetReal(&t, seconds);
    Game_CallScript(fsl_Script_time_string, self, other, &text, {&t});
    Menu_TextValue(self, other, x, y, &text);
}

// The best time of the selected level from the times file. A time that no
// run can give (below 0, not a number) is taken out of the file, so that the
// next run's time is kept, and said on the debug console.
double BestTime(CInstance* self, CInstance* other)
{
    const char* file = Game_ToText(Access_Global(gv::normal_times_file));
    Ini_Open(file != nullptr ? file : "");
    const std::string zone = Access_String(self, other, Access_Global(gv::zone));
    const std::string level = Access_String(self, other, Access_Global(gv::level));
    double time = Ini_ReadReal(zone.c_str(), level.c_str(), kNoTime);
    if (!std::isfinite(time) || time < 0) {
        if (IniFile* ini = Ini_Current()) ini->DeleteKey(zone.c_str(), level.c_str());
        DebugConsoleOutput("Best time of zone %s level %s is out of range (%g): reset to no time\n", zone.c_str(),
                           level.c_str(), time);
        time = kNoTime;
    }
    Ini_Close();
    return time;
}

} // namespace

void fsl_Object_obj_time_trial_times_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_time_trial_times_Draw_73");
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    RValue* par = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 2);
    const double p = par != nullptr ? Game_ToReal(par) : 0;
    Ship_FontSet(self, other, Fnt::font36, kRight, kMiddle, kColourWhite);
    frame.SetLine(2);
    for (size_t k = 0; k < 3; ++k) {
        Draw_SetColour(kMedals[k].colour);
        Menu_Text(self, other, x + kLabelX, y + kFirstRowY + kRowGap * double(k), kMedals[k].label);
    }
    frame.SetLine(8);
    Ship_FontSet(self, other, Fnt::font36, kLeft, kMiddle, kColourWhite);
    Draw_SetColour(kColourWhite);
    for (size_t k = 0; k < 3; ++k)
        DrawTime(self, other, x + kTimeX, y + kFirstRowY + kRowGap * double(k), p * kMedals[k].factor);
    frame.SetLine(12);
    Ship_FontSet(self, other, Fnt::font54, kCentre, kMiddle, kColourWhite);
    Menu_Text(self, other, kBestX, y + kBestLabelDy, "Personal Best:");
    // The best time is read (and a bad one reset) before the medal is judged
    // from the same file.
    frame.SetLine(20);
    const double time = BestTime(self, other);
    frame.SetLine(14);
    for (const Medal& medal : kMedals)
        if (Game_RealGreater(Menu_Script(self, other, fsl_Script_scr_medal, {medal.factor}), 0.5)) {
            Draw_SetColour(medal.colour);
            break;
        }
    Access_SetReal(self, iv::time, time);
    frame.SetLine(24);
    if (Game_RealLess(time, kNoTime))
        DrawTime(self, other, kBestX, y + kBestDy, time);
    else
        Menu_Text(self, other, kBestX, y + kBestDy, "N/A");
}
