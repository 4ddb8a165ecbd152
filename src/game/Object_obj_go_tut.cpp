// The events of obj_go_tut, compiled.
#include "game/Game_Code.h"

// Draw 0: not written yet (tutorial level buttons).
void fsl_Object_obj_go_tut_Draw_0(CInstance* self, CInstance* other)
{
}
