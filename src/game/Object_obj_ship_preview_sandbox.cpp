// The events of obj_ship_preview_sandbox, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Mouse_4(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Mouse_7(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Mouse_11(CInstance* self, CInstance* other)
{
}

// Mouse 56: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Mouse_56(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Draw_0(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (sandbox ship choice).
void fsl_Object_obj_ship_preview_sandbox_Draw_73(CInstance* self, CInstance* other)
{
}
