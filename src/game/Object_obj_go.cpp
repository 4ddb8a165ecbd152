// The events of obj_go, compiled.
#include "game/Game_Code.h"

// Draw 0: not written yet (level buttons).
void fsl_Object_obj_go_Draw_0(CInstance* self, CInstance* other)
{
}
