// The events of obj_level3, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (level buttons).
void fsl_Object_obj_level3_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (level buttons).
void fsl_Object_obj_level3_Draw_0(CInstance* self, CInstance* other)
{
}
