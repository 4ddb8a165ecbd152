// The events of obj_shader_control, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_shader_control_Create_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (tutorial signs, gravity fields and the laser and shader controllers).
void fsl_Object_obj_shader_control_Draw_0(CInstance* self, CInstance* other)
{
}
