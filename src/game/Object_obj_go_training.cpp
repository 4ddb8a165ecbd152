// The events of obj_go_training, compiled: the Start button of the training
// and testing rooms. It puts up the sandbox ship choice; a press shows the
// loading picture and enters the selected level five steps later.
#include "draw/Draw_State.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

void fsl_Object_obj_go_training_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_training_Create_0");
    Ship_RunScript(self, other, fsl_Script_sandbox_ships);
}

void fsl_Object_obj_go_training_Mouse_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_go_training_Mouse_4");
    Menu_Create(0, 0, Obj::obj_loading);
    frame.SetLine(1);
    Ship_SetAlarm(self, 0, 5);
}

void fsl_Object_obj_go_training_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_training_Alarm_0");
    if (RValue* room = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 0)) {
        GameTemp ignored;
        Game_Call(self, other, &ignored, bf::room_goto, {room});
    }
}

void fsl_Object_obj_go_training_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_go_training_Draw_0");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    // Font and alignment only: the caption takes the draw colour in force.
    Ship_FontSet(self, other, Fnt::font48, 1, 1, Draw_GetColour());
    Menu_Text(self, other, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), "Start");
}
