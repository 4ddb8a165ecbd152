// The instance creation code of rm_Beginner1, compiled: what sets its movers, gravity fields and
// laser mounts apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The small block at (3328, 6464), instance 102626: y speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_682_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_682_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4);
}

// The small block at (2688, 6464), instance 102627: y speed -4 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_683_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_683_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, -4);
}

// The small block at (2112, 6144), instance 102628: x speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_684_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_684_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4);
}

// The small block at (2112, 5760), instance 102629: x speed -4 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_685_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_685_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, -4);
}

// The small block at (2112, 5376), instance 102630: x speed 4 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_686_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_686_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4);
}

// The block at (1728, 4672), instance 102640: y speed 9 pixels a step at the start.
void fsl_RoomCC_rm_Beginner1_687_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_687_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 9);
}

// The gravity field at (4160, 1984), instance 102741: pull 1 toward 270 degrees.
void fsl_RoomCC_rm_Beginner1_688_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_688_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 270);
}

// The gravity field at (4160, 1856), instance 102745: pull 0 toward 0 degrees.
void fsl_RoomCC_rm_Beginner1_689_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_689_Create");
    Access_SetReal(self, iv::mag, 0);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 0);
}

// The gravity field at (5504, 1728), instance 102785: pull 1 toward 90 degrees.
void fsl_RoomCC_rm_Beginner1_690_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_690_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 90);
}

// The gravity field at (5504, 1856), instance 102786: pull 1 toward 270 degrees.
void fsl_RoomCC_rm_Beginner1_691_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_691_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 270);
}

// The laser mount at (2880, 3778), instance 102806: starts lit, 60 steps on, 90 off, beam at 270
// degrees.
void fsl_RoomCC_rm_Beginner1_692_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_692_Create");
    Laser_SetMount(self, 270, 60, 90, 1);
}

// The laser mount at (3648, 2816), instance 102807: starts dark, 60 steps on, 90 off, beam at 90
// degrees.
void fsl_RoomCC_rm_Beginner1_693_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_693_Create");
    Laser_SetMount(self, 90, 60, 90, 0);
}

// The laser mount at (3136, 2176), instance 102808: starts lit, 60 steps on, 90 off, beam at 180
// degrees.
void fsl_RoomCC_rm_Beginner1_694_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_694_Create");
    Laser_SetMount(self, 180, 60, 90, 1);
}

// The laser mount at (5568, 2880), instance 102809: starts lit, 60 steps on, 90 off, beam at 225
// degrees.
void fsl_RoomCC_rm_Beginner1_695_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_695_Create");
    Laser_SetMount(self, 225, 60, 90, 1);
}

// The laser mount at (5728, 2720), instance 102810: starts dark, 60 steps on, 110 off, beam at 45
// degrees.
void fsl_RoomCC_rm_Beginner1_696_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_696_Create");
    Laser_SetMount(self, 45, 60, 110, 0);
}

// The laser mount at (6656, 1728), instance 102811: starts lit, 60 steps on, 90 off, beam at 270
// degrees.
void fsl_RoomCC_rm_Beginner1_697_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_697_Create");
    Laser_SetMount(self, 270, 60, 90, 1);
}

// The gravity field at (8256, 1088), instance 102834: pull 0 toward 0 degrees.
void fsl_RoomCC_rm_Beginner1_698_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_698_Create");
    Access_SetReal(self, iv::mag, 0);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 0);
}

// The gravity field at (8128, 1088), instance 102835: pull 1 toward 90 degrees.
void fsl_RoomCC_rm_Beginner1_699_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner1_699_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 90);
}
