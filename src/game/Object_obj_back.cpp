// The events of obj_back, compiled: the back button, to the room its placement gives in rm; on a click, and on the release of Escape or Backspace.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

void GoBack(CInstance* self, CInstance* other)
{
    GameTemp ignored;
    Game_Call(self, other, &ignored, bf::room_goto, {Access_Var(self, iv::rm)});
}

} // namespace

void fsl_Object_obj_back_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_Mouse_7");
    GoBack(self, other);
}

void fsl_Object_obj_back_KeyRelease_27(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_KeyRelease_27");
    GoBack(self, other);
}

void fsl_Object_obj_back_KeyRelease_8(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_KeyRelease_8");
    GoBack(self, other);
}

void fsl_Object_obj_back_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_back_Draw_0");
    Switch_Caption(self, other, Fnt::font48, {{0, 0, "Back"}});
}
