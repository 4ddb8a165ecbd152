// The events of obj_vector_indicator, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (thruster direction indicator and keycaps).
void fsl_Object_obj_vector_indicator_Create_0(CInstance* self, CInstance* other)
{
}
