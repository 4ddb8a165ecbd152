// The events of obj_simple, compiled: the Simple control scheme (digital buttons); Escape or Backspace ends the game where it stands.
#include "builtins/Function_Game.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_simple_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_simple_Mouse_4");
    Switch_Scheme(self, other, 0, 0);
}

void fsl_Object_obj_simple_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_simple_Draw_0");
    Switch_SchemeDraw(self, other, Switch_SchemeIs(0), "Simple",
                     "- Digital Buttons");
}

void fsl_Object_obj_simple_KeyPress_27(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_simple_KeyPress_27");
    Game_End();
}

void fsl_Object_obj_simple_KeyPress_8(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_simple_KeyPress_8");
    Game_End();
}
