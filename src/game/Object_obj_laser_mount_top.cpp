// The events of obj_laser_mount_top, compiled.
#include "game/Game_Code.h"

// Create 0: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_top_Create_0(CInstance* self, CInstance* other)
{
}

// Step 0: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_top_Step_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_top_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_top_Draw_0(CInstance* self, CInstance* other)
{
}
