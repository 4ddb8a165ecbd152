// The events of obj_damaged_ship, compiled.
#include "game/Game_Code.h"

// Alarm 0: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_damaged_ship_Alarm_0(CInstance* self, CInstance* other)
{
}

// Alarm 1: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_damaged_ship_Alarm_1(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_damaged_ship_Step_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (damaged-ship marker and craft buttons).
void fsl_Object_obj_damaged_ship_Other_4(CInstance* self, CInstance* other)
{
}
