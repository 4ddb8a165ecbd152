// lose_star: what a hit costs the ship, a star (or its last one) and the
// star-loss effect.
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"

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

// Not written yet; each keeps its place in the code table and gives 0.
RValue* fsl_Script_star_loss(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_UIEditor(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_UIEditorSlider(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
