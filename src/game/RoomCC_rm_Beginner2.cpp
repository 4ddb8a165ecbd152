// The instance creation code of rm_Beginner2, compiled: what sets its guns, movers and gravity
// fields apart from their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (4224, 4480), instance 103323: aims at the mouse.
void fsl_RoomCC_rm_Beginner2_700_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_700_Create");
    Access_SetReal(self, iv::fixed, 0);
}

// The small block at (1600, 6464), instance 103377: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_701_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_701_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The small block at (1216, 6016), instance 103378: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_702_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_702_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The small block at (2304, 2560), instance 103550: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_703_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_703_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The small block at (2240, 2176), instance 103551: x speed 4.5 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_704_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_704_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4.5);
}

// The small block at (4544, 2304), instance 103552: x speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_705_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_705_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 3);
}

// The small block at (4480, 1920), instance 103553: x speed 4.5 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_706_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_706_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 4.5);
}

// The small block at (2624, 1856), instance 103554: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_707_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_707_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The small block at (3072, 1856), instance 103555: y speed 4.5 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_708_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_708_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4.5);
}

// The small block at (3584, 1664), instance 103556: y speed 4.5 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_709_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_709_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 4.5);
}

// The small block at (4032, 1664), instance 103557: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Beginner2_710_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_710_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The gravity field at (1856, 5312), instance 103558: pull 0 toward 0 degrees.
void fsl_RoomCC_rm_Beginner2_711_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_711_Create");
    Access_SetReal(self, iv::mag, 0);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 0);
}

// The gravity field at (1728, 5312), instance 103559: pull 1 toward 270 degrees.
void fsl_RoomCC_rm_Beginner2_712_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_712_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 270);
}

// The gravity field at (2112, 6080), instance 103560: pull 0 toward 0 degrees.
void fsl_RoomCC_rm_Beginner2_713_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_713_Create");
    Access_SetReal(self, iv::mag, 0);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 0);
}

// The gravity field at (2112, 6208), instance 103561: pull 1 toward 270 degrees.
void fsl_RoomCC_rm_Beginner2_714_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Beginner2_714_Create");
    Access_SetReal(self, iv::mag, 1);
    Game_SetLine(1);
    Access_SetReal(self, iv::dir, 270);
}
