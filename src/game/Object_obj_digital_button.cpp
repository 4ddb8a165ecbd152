// The events of obj_digital_button, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (touch thrust buttons and control overlay).
void fsl_Object_obj_digital_button_Create_0(CInstance* self, CInstance* other)
{
}
