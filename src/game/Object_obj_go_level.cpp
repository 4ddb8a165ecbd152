// The events of obj_go_level, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (selected-level panel and Start button).
void fsl_Object_obj_go_level_Create_0(CInstance* self, CInstance* other)
{
}

// Mouse 7: not written yet (selected-level panel and Start button).
void fsl_Object_obj_go_level_Mouse_7(CInstance* self, CInstance* other)
{
}

// Mouse 10: not written yet (selected-level panel and Start button).
void fsl_Object_obj_go_level_Mouse_10(CInstance* self, CInstance* other)
{
}

// Mouse 11: not written yet (selected-level panel and Start button).
void fsl_Object_obj_go_level_Mouse_11(CInstance* self, CInstance* other)
{
}

// Draw 73: not written yet (selected-level panel and Start button).
void fsl_Object_obj_go_level_Draw_73(CInstance* self, CInstance* other)
{
}
