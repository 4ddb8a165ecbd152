// The events of obj_gamemode_timetrial, compiled: the level-select room's
// Time Trial label, which says how many gold medals are still missing. The
// threshold's factor is a little under a third, as the game has it.
#include <cmath>
#include <string>

#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Switches.h"

namespace {

constexpr double kGoldShare = 0.333333333333333;

} // namespace

void fsl_Object_obj_gamemode_timetrial_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gamemode_timetrial_Draw_0");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(Access_Global(gv::zone)));
    const double need = std::floor((count != nullptr ? Game_ToReal(count) : 0) * kGoldShare);
    const double gold = Menu_Script(self, other, fsl_Script_scr_gold_stars);
    frame.SetLine(2);
    if (!Game_RealLess(gold, need)) {
        Switch_Label(self, other, Fnt::font48, "Time Trial");
        return;
    }
    GameTemp missing;
    RValue_SetReal(&missing, need - gold);
    const std::string text = "Earn " + Access_String(self, other, &missing) + " more#gold medals to unlock";
    Switch_Label(self, other, Fnt::font28, text.c_str());
}
