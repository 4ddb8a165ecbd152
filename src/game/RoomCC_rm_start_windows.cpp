// The instance creation code of rm_start_windows, compiled: the laser mounts
// and movers of the level scene that runs behind the menus.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

void SetMount(CInstance* self, double fire, double countOn, double countOff, double angle)
{
    Access_SetReal(self, iv::fire, fire);
    Game_SetLine(1);
    Access_SetReal(self, iv::count_on, countOn);
    Game_SetLine(2);
    Access_SetReal(self, iv::count_off, countOff);
    Game_SetLine(3);
    Access_SetReal(self, iv::angle, angle);
}

} // namespace

void fsl_RoomCC_rm_start_windows_626_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_626_Create");
    SetMount(self, 1, 200, 200, 270);
}

void fsl_RoomCC_rm_start_windows_627_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_627_Create");
    SetMount(self, 1, 240, 240, 0);
}

void fsl_RoomCC_rm_start_windows_628_Create(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_RoomCC_rm_start_windows_628_Create");
    SetMount(self, 0, 240, 240, 180);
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
