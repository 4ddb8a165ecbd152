// Star loss and the UI editor settings: compiled scripts of the game.
// Not written yet; each keeps its place in the code table and gives 0.
#include "game/Game_Code.h"

RValue* fsl_Script_lose_star(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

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
