// The events of obj_laser_control, compiled: the channel that the fixed
// laser mounts take turns on, moved on every step (0, 1, 2, 0, ...).
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Piece_Common.h"

void fsl_Object_obj_laser_control_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_laser_control_Create_0");
    Access_SetReal(self, iv::channel, 0);
}

void fsl_Object_obj_laser_control_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_laser_control_Step_0");
    double next = 0;
    if (Piece_NextChannel(Access_Var(self, iv::channel), &next)) Access_SetReal(self, iv::channel, next);
}
