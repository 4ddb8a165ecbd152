// The instance creation code of rm_start_windows, compiled: the laser mounts
// and movers of the level scene that runs behind the menus.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Laser_Common.h"

void fsl_RoomCC_rm_start_windows_626_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_626_Create");
    Laser_SetMount(self, 270, 200, 200, 1);
}

void fsl_RoomCC_rm_start_windows_627_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_627_Create");
    Laser_SetMount(self, 0, 240, 240, 1);
}

void fsl_RoomCC_rm_start_windows_628_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_628_Create");
    Laser_SetMount(self, 180, 240, 240, 0);
}

void fsl_RoomCC_rm_start_windows_629_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_629_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 0.5);
}

void fsl_RoomCC_rm_start_windows_630_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_630_Create");
    Access_SetBuiltin(self, bv::phy_speed_x, 1);
}
