// The events of obj_ship, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Create_0(CInstance* self, CInstance* other)
{
}

// Destroy 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Destroy_0(CInstance* self, CInstance* other)
{
}

// Alarm 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Alarm_0(CInstance* self, CInstance* other)
{
}

// Alarm 1: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Alarm_1(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Step_0(CInstance* self, CInstance* other)
{
}

// Collision 18: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Collision_18(CInstance* self, CInstance* other)
{
}

// Collision 57: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Collision_57(CInstance* self, CInstance* other)
{
}

// Other 5: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Other_5(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_Draw_0(CInstance* self, CInstance* other)
{
}

// KeyPress 32: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_KeyPress_32(CInstance* self, CInstance* other)
{
}

// KeyRelease 32: not written yet (ship spawning and the common ship).
void fsl_Object_obj_ship_KeyRelease_32(CInstance* self, CInstance* other)
{
}
