// The events of obj_ui_editor_control, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_control_Create_0(CInstance* self, CInstance* other)
{
}

// KeyPress 27: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_control_KeyPress_27(CInstance* self, CInstance* other)
{
}
