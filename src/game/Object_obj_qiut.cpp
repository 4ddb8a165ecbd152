// The events of obj_qiut, compiled: Quit ends the game at the end of the frame.
#include "builtins/Function_Game.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_qiut_Mouse_7(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_qiut_Mouse_7");
    Game_End();
}

void fsl_Object_obj_qiut_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_qiut_Draw_0");
    Switch_Caption(self, other, Fnt::font80, {{0, 0, "Quit"}});
}
