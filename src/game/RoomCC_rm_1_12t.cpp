// The instance creation code of rm_1_12t, compiled: what sets its laser mounts apart from their
// objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The laser mount at (3008, 3488), instance 107503: starts dark, 120 steps on, 120 off, beam at 0
// degrees.
void fsl_RoomCC_rm_1_12t_779_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_779_Create");
    Laser_SetMount(self, 0, 120, 120, 0);
}

// The laser mount at (3008, 5600), instance 107504: starts dark, 120 steps on, 120 off, beam at 0
// degrees.
void fsl_RoomCC_rm_1_12t_780_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_780_Create");
    Laser_SetMount(self, 0, 120, 120, 0);
}

// The laser mount at (1792, 3904), instance 107505: starts lit, 120 steps on, 120 off, beam at 33.7
// degrees.
void fsl_RoomCC_rm_1_12t_781_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_781_Create");
    Laser_SetMount(self, 33.7, 120, 120, 1);
}

// The laser mount at (1984, 5184), instance 107506: starts lit, 120 steps on, 120 off, beam at 0
// degrees.
void fsl_RoomCC_rm_1_12t_782_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_782_Create");
    Laser_SetMount(self, 0, 120, 120, 1);
}

// The laser mount at (3424, 4352), instance 107507: starts lit, 120 steps on, 120 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_12t_783_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_783_Create");
    Laser_SetMount(self, 270, 120, 120, 1);
}

// The laser mount at (4160, 5760), instance 107508: starts lit, 120 steps on, 120 off, beam at 135
// degrees.
void fsl_RoomCC_rm_1_12t_784_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_12t_784_Create");
    Laser_SetMount(self, 135, 120, 120, 1);
}
