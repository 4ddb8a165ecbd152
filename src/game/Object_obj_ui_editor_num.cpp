// The events of obj_ui_editor_num, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_num_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_num_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 4: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_num_Mouse_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_num_Draw_0(CInstance* self, CInstance* other)
{
}
