// The events of obj_laserwall_right, compiled.
#include "game/Game_Code.h"

// Draw 0: not written yet (walls and textured solids).
void fsl_Object_obj_laserwall_right_Draw_0(CInstance* self, CInstance* other)
{
}
