// The events of obj_game_over, compiled: the end of a lost level. Nothing in
// the game creates one; its create event takes the controls away, and a click
// restarts the room (in the ironman zone it returns to the main menu).
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_End.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_game_over_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_over_Create_0");
    Level_RemoveControls(self, other);
    frame.SetLine(8);
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_level_loss);
}

void fsl_Object_obj_game_over_Mouse_56(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_over_Mouse_56");
    if (Access_Equals(Access_Global(gv::zone), 4))
        Access_Call(self, other, bf::room_goto, {double(Rm::rm_start_windows)});
    else
        Access_Call(self, other, bf::room_restart, {});
}

void fsl_Object_obj_game_over_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_over_Draw_0");
    Level_DrawEndText(self, other, "YOU CRASHED!#Tap Screen to Restart#or Press Back to Return to Menu");
}
