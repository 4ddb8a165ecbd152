// The instance creation code of rm_pieces, the room that shows every level
// piece at work: the laser mounts' parameters and a moving block's own start
// speed.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

// The fixed mount over the asteroid field: right, 60 steps on, 60 off.
void fsl_RoomCC_rm_pieces_846_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_pieces_846_Create");
    Laser_SetMount(self, 0, 60, 60, 0);
}

// The fixed mount in the middle: down, 120 steps on, 60 off.
void fsl_RoomCC_rm_pieces_847_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_pieces_847_Create");
    Laser_SetMount(self, 270, 120, 60, 1);
}

// The spinning mount: always on, one degree a step.
void fsl_RoomCC_rm_pieces_848_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_pieces_848_Create");
    Laser_SetMount(self, 0, -1, 1, 1);
    Game_SetLine(4);
    Access_SetReal(self, iv::rotate_speed, 360);
}

// A small horizontal block that starts right at 2 pixels a step.
void fsl_RoomCC_rm_pieces_849_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_pieces_849_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 2);
}
