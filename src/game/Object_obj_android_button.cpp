// The events of obj_android_button, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (touch thrust buttons and control overlay).
void fsl_Object_obj_android_button_Create_0(CInstance* self, CInstance* other)
{
}
