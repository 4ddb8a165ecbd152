// The events of obj_quit_windows, compiled: Quit ends the game at the end of the frame.
#include "builtins/Function_Game.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_quit_windows_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_quit_windows_Mouse_7");
    if (Access_Equals(Access_Var(self, iv::clicked), 1)) Game_End();
}
