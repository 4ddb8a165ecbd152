// The events of obj_control, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (level controller and pause room).
void fsl_Object_obj_control_Create_0(CInstance* self, CInstance* other)
{
}

// Destroy 0: not written yet (level controller and pause room).
void fsl_Object_obj_control_Destroy_0(CInstance* self, CInstance* other)
{
}

// KeyPress 80: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyPress_80(CInstance* self, CInstance* other)
{
}

// KeyPress 85: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyPress_85(CInstance* self, CInstance* other)
{
}

// KeyRelease 8: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyRelease_8(CInstance* self, CInstance* other)
{
}

// KeyRelease 27: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyRelease_27(CInstance* self, CInstance* other)
{
}
