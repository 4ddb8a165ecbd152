// The events of obj_beam, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_beam_Create_0(CInstance* self, CInstance* other)
{
}

// Alarm 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_beam_Alarm_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (tractor beam and tractorable objects).
void fsl_Object_obj_beam_Step_0(CInstance* self, CInstance* other)
{
}
