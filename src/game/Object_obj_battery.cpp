// The events of obj_battery, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (targets, batteries and crates).
void fsl_Object_obj_battery_Create_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (targets, batteries and crates).
void fsl_Object_obj_battery_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (targets, batteries and crates).
void fsl_Object_obj_battery_Draw_0(CInstance* self, CInstance* other)
{
}
