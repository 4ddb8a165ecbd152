// The events of obj_physics_sensor, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_physics_sensor_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_physics_sensor_Step_0(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (finish area and checkpoints).
void fsl_Object_obj_physics_sensor_Draw_0(CInstance* self, CInstance* other)
{
}
