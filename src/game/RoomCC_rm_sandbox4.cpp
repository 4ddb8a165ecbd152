// The instance creation code of rm_sandbox4, compiled: what sets its movers and laser mounts apart
// from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The pole at (6020, 7040), instance 102334: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_663_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_663_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (6468, 6656), instance 102335: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_664_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_664_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (7044, 7040), instance 102336: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_665_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_665_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (7492, 6656), instance 102337: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_666_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_666_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (8068, 7040), instance 102358: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_667_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_667_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The pole at (8516, 6656), instance 102359: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_668_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_668_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The block at (8064, 6272), instance 102360: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_669_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_669_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The block at (7552, 5504), instance 102379: x speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_670_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_670_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 7);
}

// The pole at (5184, 5824), instance 102399: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_671_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_671_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The pole at (5056, 5504), instance 102400: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_672_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_672_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The pole at (5184, 5056), instance 102401: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_673_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_673_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The pole at (5056, 4736), instance 102402: x speed 2 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_674_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_674_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}

// The laser mount at (8960, 6976), instance 102455: starts lit, 999999 steps on, 1 off, beam at 180
// degrees.
void fsl_RoomCC_rm_sandbox4_675_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_675_Create");
    Laser_SetMount(self, 180, 999999, 1, 1);
}

// The pole at (5444, 6656), instance 102488: y speed 7 pixels a step at the start.
void fsl_RoomCC_rm_sandbox4_676_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_676_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 7);
}

// The laser mount at (5184, 6592), instance 102510: starts lit, 120 steps on, 60 off, beam at 45
// degrees.
void fsl_RoomCC_rm_sandbox4_677_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_677_Create");
    Laser_SetMount(self, 45, 120, 60, 1);
}

// The laser mount at (6400, 5488), instance 102512: starts lit, 60 steps on, 60 off, beam at 135
// degrees.
void fsl_RoomCC_rm_sandbox4_678_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_678_Create");
    Laser_SetMount(self, 135, 60, 60, 1);
}

// The laser mount at (6400, 5520), instance 102513: starts dark, 60 steps on, 60 off, beam at 215
// degrees.
void fsl_RoomCC_rm_sandbox4_679_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_679_Create");
    Laser_SetMount(self, 215, 60, 60, 0);
}

// The spinning laser mount at (7040, 3584), instance 102533: starts lit, always on, beam at 0
// degrees, a turn in 360 steps.
void fsl_RoomCC_rm_sandbox4_680_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_sandbox4_680_Create");
    Laser_SetMount(self, 0, -1, 1, 1);
    Game_SetLine(4);
    Access_SetReal(self, iv::rotate_speed, 360);
}
