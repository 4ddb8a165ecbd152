// The instance creation code of rm_Advanced4, compiled: what sets its guns and movers apart from
// their objects' defaults.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

// The gun at (5504, 4032), instance 105432: fixed, aimed at 90 degrees.
void fsl_RoomCC_rm_Advanced4_743_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced4_743_Create");
    Access_SetReal(self, iv::fixed, 1);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::image_angle, 90);
}

// The pole at (4032, 3520), instance 105511: y speed 3 pixels a step at the start.
void fsl_RoomCC_rm_Advanced4_744_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced4_744_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 3);
}

// The pole at (4576, 4736), instance 105512: y speed 2.5 pixels a step at the start.
void fsl_RoomCC_rm_Advanced4_745_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_Advanced4_745_Create");
    Access_SetBuiltin(self, bv::phy_speed_y, 2.5);
}
