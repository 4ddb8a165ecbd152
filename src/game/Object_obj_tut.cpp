// The events of obj_tut, compiled: the corner button between the level menu and the tutorial menu.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

void fsl_Object_obj_tut_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tut_Mouse_4");
    // room keeps its value until the room changes after the event pass,
    // so only one of the two ways is taken.
    if (Switch_InRoom(self, Rm::rm_menu)) {
        Switch_TutorialChoose(1, "1");
        Access_Call(self, other, bf::room_goto, {double(Rm::rm_menu_tut)});
    }
    frame.SetLine(2);
    if (Switch_InRoom(self, Rm::rm_menu_tut)) {
        Switch_TutorialChoose(1, "A");
        Access_Call(self, other, bf::room_goto, {double(Rm::rm_menu)});
    }
}
