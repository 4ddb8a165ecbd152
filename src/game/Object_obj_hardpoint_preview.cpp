// The events of obj_hardpoint_preview, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level detail panels).
void fsl_Object_obj_hardpoint_preview_Create_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (level detail panels).
void fsl_Object_obj_hardpoint_preview_Draw_73(CInstance* self, CInstance* other)
{
}
