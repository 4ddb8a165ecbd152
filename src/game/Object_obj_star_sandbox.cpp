// The events of obj_star_sandbox, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (sandbox ship choice).
void fsl_Object_obj_star_sandbox_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (sandbox ship choice).
void fsl_Object_obj_star_sandbox_Draw_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (sandbox ship choice).
void fsl_Object_obj_star_sandbox_Draw_73(CInstance* self, CInstance* other)
{
}
