// The events of obj_training_select_scroll, compiled: the training ship
// row's horizontal drag, 2048 pixels at most, from the row's start.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_training_select_scroll_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_training_select_scroll_Create_0");
    Access_SetGlobalReal(gv::uiscroll, 0);
    frame.SetLine(1);
    Menu_ScrollCreate(self, 2048);
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void fsl_Object_obj_training_select_scroll_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_training_select_scroll_Step_0");
    Menu_ScrollStep(self, other, false);
}
