// The events of obj_grav_dir_down, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (testing room settings).
void fsl_Object_obj_grav_dir_down_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (testing room settings).
void fsl_Object_obj_grav_dir_down_Draw_0(CInstance* self, CInstance* other)
{
}
