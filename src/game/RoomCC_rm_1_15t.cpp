// The instance creation code of rm_1_15t, compiled: what sets its movers and laser mounts apart
// from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (3072, 4352), instance 107000: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_1_15t_763_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_763_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The laser mount at (3328, 4608), instance 107001: starts lit, 99999 steps on, 1 off, beam at 90
// degrees.
void fsl_RoomCC_rm_1_15t_764_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_764_Create");
    Laser_SetMount(self, 90, 99999, 1, 1);
}

// The laser mount at (2368, 4096), instance 107036: starts lit, 75 steps on, 75 off, beam at 45
// degrees.
void fsl_RoomCC_rm_1_15t_765_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_765_Create");
    Laser_SetMount(self, 45, 75, 75, 1);
}

// The laser mount at (3136, 3328), instance 107037: starts lit, 75 steps on, 75 off, beam at 225
// degrees.
void fsl_RoomCC_rm_1_15t_766_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_766_Create");
    Laser_SetMount(self, 225, 75, 75, 1);
}

// The laser mount at (2304, 3264), instance 107038: starts lit, 75 steps on, 75 off, beam at 315
// degrees.
void fsl_RoomCC_rm_1_15t_767_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_767_Create");
    Laser_SetMount(self, 315, 75, 75, 1);
}

// The pole at (4736, 5696), instance 107127: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_1_15t_768_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_768_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The laser mount at (5008, 5952), instance 107128: starts lit, 99999 steps on, 1 off, beam at 90
// degrees.
void fsl_RoomCC_rm_1_15t_769_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_769_Create");
    Laser_SetMount(self, 90, 99999, 1, 1);
}

// The laser mount at (5296, 5376), instance 107129: starts lit, 99999 steps on, 1 off, beam at 270
// degrees.
void fsl_RoomCC_rm_1_15t_770_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_770_Create");
    Laser_SetMount(self, 270, 99999, 1, 1);
}

// The laser mount at (4032, 4864), instance 107132: starts lit, 75 steps on, 75 off, beam at 225
// degrees.
void fsl_RoomCC_rm_1_15t_771_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_771_Create");
    Laser_SetMount(self, 225, 75, 75, 1);
}

// The laser mount at (5120, 4928), instance 107133: starts lit, 75 steps on, 75 off, beam at 45
// degrees.
void fsl_RoomCC_rm_1_15t_772_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_772_Create");
    Laser_SetMount(self, 45, 75, 75, 1);
}

// The laser mount at (5888, 4160), instance 107180: starts lit, 75 steps on, 75 off, beam at 225
// degrees.
void fsl_RoomCC_rm_1_15t_773_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_773_Create");
    Laser_SetMount(self, 225, 75, 75, 1);
}

// The laser mount at (4992, 4032), instance 107181: starts lit, 75 steps on, 75 off, beam at 315
// degrees.
void fsl_RoomCC_rm_1_15t_774_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_774_Create");
    Laser_SetMount(self, 315, 75, 75, 1);
}

// The laser mount at (4032, 5376), instance 107182: starts lit, 75 steps on, 75 off, beam at 45
// degrees.
void fsl_RoomCC_rm_1_15t_775_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_1_15t_775_Create");
    Laser_SetMount(self, 45, 75, 75, 1);
}
