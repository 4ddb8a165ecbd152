// The events of obj_auto_gun, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (assist-mode switches).
void fsl_Object_obj_auto_gun_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (assist-mode switches).
void fsl_Object_obj_auto_gun_Draw_0(CInstance* self, CInstance* other)
{
}
