// The events of obj_level_select, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level list).
void fsl_Object_obj_level_select_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (level list).
void fsl_Object_obj_level_select_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (level list).
void fsl_Object_obj_level_select_Mouse_4(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (level list).
void fsl_Object_obj_level_select_Mouse_7(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (level list).
void fsl_Object_obj_level_select_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (level list).
void fsl_Object_obj_level_select_Mouse_11(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (level list).
void fsl_Object_obj_level_select_Draw_73(CInstance* self, CInstance* other)
{
}
