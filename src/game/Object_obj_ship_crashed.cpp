// The events of obj_ship_crashed, compiled: the crash waits for any key or the
// left mouse button, then puts the ship back at the restart point.
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Class.h"

void fsl_Object_obj_ship_crashed_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_crashed_Create_0");
    Ship_Call(self, other, bf::io_clear, {});
}

void fsl_Object_obj_ship_crashed_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_crashed_Step_0");
    if (!Keyboard_Check(1) && !(Ship_Call(self, other, bf::mouse_check_button, {1}) > 0.5)) return;
    Game_With(self, other, Obj::obj_ship, [&] {
        CInstance* ship = self;
        Ship_SetBuiltin(ship, bv::phy_position_x, Ship_GlobalReal(gv::checkpointX));
        Ship_SetBuiltin(ship, bv::phy_position_y, Ship_GlobalReal(gv::checkpointY));
        Ship_SetBuiltin(ship, bv::phy_speed_x, 0);
        Ship_SetBuiltin(ship, bv::phy_speed_y, 0);
        Ship_SetBuiltin(ship, bv::phy_angular_velocity, 0);
        Ship_SetBuiltin(ship, bv::phy_fixed_rotation, Ship_Real(ship, iv::fixed_rot));
        Ship_SetBuiltin(ship, bv::phy_rotation, 0);
    });
    Ship_RunScript(self, other, fsl_Script_checkPointRestore);
    Ship_Call(self, other, bf::io_clear, {});
    Ship_Destroy(self, other, kSelf);
}
