// The time and font scripts: compiled scripts of the game.
// Not written yet; each keeps its place in the code table and gives 0.
#include "game/Game_Code.h"

RValue* fsl_Script_font_set(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_time_string(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_time_real(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
