// The events of obj_level_select_scroll, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (scroll controllers).
void fsl_Object_obj_level_select_scroll_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (scroll controllers).
void fsl_Object_obj_level_select_scroll_Step_0(CInstance* self, CInstance* other)
{
}
