// The events of obj_energizer, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (energizer).
void fsl_Object_obj_energizer_Create_0(CInstance* self, CInstance* other)
{
}

// Alarm 0: not written yet (energizer).
void fsl_Object_obj_energizer_Alarm_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (energizer).
void fsl_Object_obj_energizer_Step_0(CInstance* self, CInstance* other)
{
}

// Mouse 53: not written yet (energizer).
void fsl_Object_obj_energizer_Mouse_53(CInstance* self, CInstance* other)
{
}

// Mouse 56: not written yet (energizer).
void fsl_Object_obj_energizer_Mouse_56(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (energizer).
void fsl_Object_obj_energizer_Draw_0(CInstance* self, CInstance* other)
{
}
