// The events of obj_ui_editor_id, compiled.
#include "game/Game_Code.h"

// Mouse 4: not written yet (on-screen control layout editor).
void fsl_Object_obj_ui_editor_id_Mouse_4(CInstance* self, CInstance* other)
{
}
