// The events of obj_time_trial_times, compiled: the selected level's three
// medal times and the player's best time on the time-trial screen, the best
// time in the colour of the medal it earns.
#include "draw/Draw_State.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Leaderboard_Local.h"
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
        Menu_TimeText(self, other, x + kTimeX, y + kFirstRowY + kRowGap * double(k), p * kMedals[k].factor);
    frame.SetLine(12);
    Ship_FontSet(self, other, Fnt::font54, kCentre, kMiddle, kColourWhite);
    Menu_Text(self, other, kBestX, y + kBestLabelDy, "Personal Best:");
    // The best time is read (and a bad one reset) before the medal is judged
    // from the same file.
    frame.SetLine(20);
    const double time = Times_Best(self, other, Access_Global(gv::zone), Access_Global(gv::level));
    frame.SetLine(14);
    for (const Medal& medal : kMedals)
        if (Game_RealGreater(Menu_Script(self, other, fsl_Script_scr_medal, {medal.factor}), 0.5)) {
            Draw_SetColour(medal.colour);
            break;
        }
    Access_SetReal(self, iv::time, time);
    frame.SetLine(24);
    if (Game_RealLess(time, kNoTime))
        Menu_TimeText(self, other, kBestX, y + kBestDy, time);
    else
        Menu_Text(self, other, kBestX, y + kBestDy, "N/A");
}
