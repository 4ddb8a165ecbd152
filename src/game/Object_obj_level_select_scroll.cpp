// The events of obj_level_select_scroll, compiled: the level list's vertical
// drag, as far as the stage allowed when it made the controller.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

void fsl_Object_obj_level_select_scroll_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_select_scroll_Create_0");
    Menu_ScrollCreate(self, Access_GlobalReal(gv::uiscroll_max));
}

void fsl_Object_obj_level_select_scroll_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_level_select_scroll_Step_0");
    Menu_ScrollStep(self, other, true);
}
