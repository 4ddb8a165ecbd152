// The events of obj_craftD, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_craftD_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_craftD_Draw_0(CInstance* self, CInstance* other)
{
}
