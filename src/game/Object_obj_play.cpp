// The events of obj_play, compiled.
#include "game/Game_Code.h"

// Mouse 7: not written yet (first start screen and back button).
void fsl_Object_obj_play_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (first start screen and back button).
void fsl_Object_obj_play_Draw_0(CInstance* self, CInstance* other)
{
}
