// The events of obj_assist_mode, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (tutorial level buttons).
void fsl_Object_obj_assist_mode_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (tutorial level buttons).
void fsl_Object_obj_assist_mode_Draw_0(CInstance* self, CInstance* other)
{
}
