// Sandbox stars and ships: compiled scripts of the game.
// Not written yet; each keeps its place in the code table and gives 0.
#include "game/Game_Code.h"

RValue* fsl_Script_scr_sandbox_stars_level(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_sandbox_stars_zone(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_sandbox_ships(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
