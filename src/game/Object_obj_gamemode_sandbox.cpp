// The events of obj_gamemode_sandbox, compiled: the level-select room's
// Sandbox mode, open once the zone's stars reach its level count; choosing it
// takes ship "3" and builds the sandbox ship choices.
#include <cmath>
#include <string>

#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Switches.h"
#include "game/Ship_Common.h"

namespace {

// The stars still missing to open the mode: 0 or less when open.
double StarsMissing(CInstance* self, CInstance* other)
{
    const double s = Menu_Script(self, other, fsl_Script_scr_stars_zone, {Access_GlobalReal(gv::zone)});
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(Access_Global(gv::zone)));
    const double need = std::floor(count != nullptr ? Game_ToReal(count) : 0);
    return Game_RealLess(s, need) ? need - s : 0;
}

} // namespace

void fsl_Object_obj_gamemode_sandbox_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gamemode_sandbox_Create_0");
    if (Menu_ModeIs("Sandbox")) Menu_Script(self, other, fsl_Script_sandbox_ships);
}

void fsl_Object_obj_gamemode_sandbox_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gamemode_sandbox_Mouse_7");
    if (StarsMissing(self, other) > 0) return;
    frame.SetLine(1);
    Menu_SetMode("Sandbox");
    RValue_SetString(Access_Global(gv::ship), "3");
    frame.SetLine(2);
    Menu_Script(self, other, fsl_Script_sandbox_ships);
}

void fsl_Object_obj_gamemode_sandbox_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_gamemode_sandbox_Draw_0");
    Switch_DrawSelected(self, Menu_ModeIs("Sandbox"));
    frame.SetLine(1);
    const double missing = StarsMissing(self, other);
    if (missing <= 0) {
        Switch_Label(self, other, Fnt::font48, "Sandbox");
        return;
    }
    GameTemp count;
    RValue_SetReal(&count, missing);
    const std::string text = "Earn " + Access_String(self, other, &count) + " more#stars to unlock";
    Switch_Label(self, other, Fnt::font28, text.c_str());
}
