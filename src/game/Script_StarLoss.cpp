// lose_star: what a hit costs the ship, a star (or its last one) and the
// star-loss effect. UIEditor and UIEditorSlider read the places of the
// on-screen controls that the player arranged.
#include <string>

#include "code/Game_LinkRecord.h"
#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Online_Common.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

RValue* fsl_Script_lose_star(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_lose_star");
    Game_ScriptResultInit(result);
    if (Ship_Exists(self, other, Obj::obj_game_over)) return result;
    frame.SetLine(1);
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_star_loss);
    frame.SetLine(2);
    Ship_Create(0, 0, Obj::obj_star_loss);
    frame.SetLine(3);
    if (Access_Above(Access_Real(self, iv::stars), 1)) {
        frame.SetLine(4);
        Access_SetReal(self, iv::stars, Access_Real(self, iv::stars) - 1);
        frame.SetLine(5);
        RValue_Assign(Access_Var(self, iv::collision_counter), Access_Var(self, iv::collision_count));
    } else {
        frame.SetLine(6);
        if (Access_Equals(Access_Global(gv::die), 0)) {
            frame.SetLine(7);
            Access_SetReal(self, iv::stars, 0);
        }
    }
    return result;
}

// The report of a hit to the online records (self is the ship): where it
// was and the direction of the collision.
RValue* fsl_Script_star_loss(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_star_loss");
    Game_ScriptResultInit(result);
    GameTemp x, y;
    RValue_SetReal(&x, Access_Call(self, other, bf::round, {Access_Builtin(self, bv::phy_position_x)}));
    RValue_SetReal(&y, Access_Call(self, other, bf::round, {Access_Builtin(self, bv::phy_position_y)}));
    Online_Send(self, other, 107,
                {{kRecordsText, Access_Global(gv::uname)}, {kRecordsU8, Access_Global(gv::zone)},
                 {kRecordsU8, Access_Global(gv::level)}, {kRecordsU32, &x.value}, {kRecordsU32, &y.value},
                 {kRecordsU32, Access_Var(self, iv::col_dir)}});
    return result;
}

// UIEditor(section, key): the position stored for a control, 0 when none.
RValue* fsl_Script_UIEditor(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_UIEditor");
    Game_ScriptResultInit(result);
    RValue_SetString(Access_Var(self, iv::n), Access_String(self, other, Game_Arg(argc, args, 0)).c_str());
    frame.SetLine(1);
    RValue_SetString(Access_Var(self, iv::axis), Access_String(self, other, Game_Arg(argc, args, 1)).c_str());
    frame.SetLine(2);
    Ini_Open(kTouchLayoutFile);
    frame.SetLine(3);
    Access_SetReal(self, iv::loc,
                   Ini_ReadReal(Game_ToText(Access_Var(self, iv::n)), Game_ToText(Access_Var(self, iv::axis)), 0));
    frame.SetLine(4);
    Ini_Close();
    frame.SetLine(5);
    RValue_Assign(result, Access_Var(self, iv::loc));
    return result;
}

// UIEditorSlider(): the control's stored place, by its thruster index.
RValue* fsl_Script_UIEditorSlider(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_UIEditorSlider");
    Game_ScriptResultInit(result);
    Ini_Open(kTouchLayoutFile);
    const std::string section = Access_String(self, other, Access_Var(self, iv::tid));
    frame.SetLine(1);
    Access_SetReal(self, iv::drawx, Ini_ReadReal(section.c_str(), "x", 0));
    frame.SetLine(2);
    Access_SetReal(self, iv::drawy, Ini_ReadReal(section.c_str(), "y", 0));
    frame.SetLine(3);
    Ini_Close();
    return result;
}
