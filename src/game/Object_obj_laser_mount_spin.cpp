// The events of obj_laser_mount_spin, compiled.
#include "game/Game_Code.h"

// Step 0: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_spin_Step_0(CInstance* self, CInstance* other)
{
}

// Other 4: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_spin_Other_4(CInstance* self, CInstance* other)
{
}

// Draw 0: not written yet (laser mounts).
void fsl_Object_obj_laser_mount_spin_Draw_0(CInstance* self, CInstance* other)
{
}
