// The events of obj_star_loss, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (star-loss and inside-field overlays).
void fsl_Object_obj_star_loss_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (star-loss and inside-field overlays).
void fsl_Object_obj_star_loss_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (star-loss and inside-field overlays).
void fsl_Object_obj_star_loss_Draw_0(CInstance* self, CInstance* other)
{
}
