// The events of obj_sandbox_ship, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (training ship selection).
void fsl_Object_obj_sandbox_ship_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (training ship selection).
void fsl_Object_obj_sandbox_ship_Mouse_7(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (training ship selection).
void fsl_Object_obj_sandbox_ship_Draw_0(CInstance* self, CInstance* other)
{
}
