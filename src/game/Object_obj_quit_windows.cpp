// The events of obj_quit_windows, compiled.
#include "game/Game_Code.h"

// Mouse 7: not written yet (menu buttons, start screen and blurred backdrop).
void fsl_Object_obj_quit_windows_Mouse_7(CInstance* self, CInstance* other)
{
}
