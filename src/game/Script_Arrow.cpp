// The edge arrow and the energizer beams: compiled scripts of the game.
// Arrow(sprite) runs with the instance it points at as self and the display
// as other. The beams are not written yet; each keeps its place in the code
// table and gives 0.
#include "game/Game_Code.h"
#include "game/Hud_Draw.h"

RValue* fsl_Script_Arrow(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_Arrow");
    Game_ScriptResultInit(result);
    Hud_CopyArrowSize(self, other);
    frame.SetLine(2);
    Hud_PlaceArrow(self, Game_ToInt32(Game_Arg(argc, args, 0)));
    return result;
}

RValue* fsl_Script_line_energizer_random(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_line_energizer_draw(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
