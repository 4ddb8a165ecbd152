// Level data: compiled scripts of the game.
// Not written yet; each keeps its place in the code table and gives 0.
#include "game/Game_Code.h"

RValue* fsl_Script_setLevelData(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData0(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData1(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData2(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData3(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData4(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_levelData100(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
