// The events of obj_craftA, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_craftA_Mouse_4(CInstance* self, CInstance* other)
{
}

// Other 2: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_craftA_Other_2(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_craftA_Draw_0(CInstance* self, CInstance* other)
{
}
