// The events of obj_ship_crashed, compiled: the crash waits for any key or the
// left mouse button, then puts the ship back at the restart point.
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"
#include "shell/Function_Input.h"
#include "world/Instance_Class.h"

// Clears the input as the crash begins, so that a press made before it does not end the wait, then
// polls on each step. The first press puts the ship back, runs the restore script and destroys
// this object, after which the ship can crash again.
void fsl_Object_obj_ship_crashed_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_crashed_Create_0");
    Access_Call(self, other, bf::io_clear, {});
}

void fsl_Object_obj_ship_crashed_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_crashed_Step_0");
    if (!Keyboard_Check(1) && !(Access_Call(self, other, bf::mouse_check_button, {1}) > 0.5)) return;
    frame.SetLine(1);
    Game_With(self, other, Obj::obj_ship, [&] {
        CInstance* ship = self;
        frame.SetLine(2);
        Access_SetBuiltin(ship, bv::phy_position_x, Access_GlobalReal(gv::checkpointX));
        frame.SetLine(3);
        Access_SetBuiltin(ship, bv::phy_position_y, Access_GlobalReal(gv::checkpointY));
        frame.SetLine(4);
        Access_SetBuiltin(ship, bv::phy_speed_x, 0);
        frame.SetLine(5);
        Access_SetBuiltin(ship, bv::phy_speed_y, 0);
        frame.SetLine(6);
        Access_SetBuiltin(ship, bv::phy_angular_velocity, 0);
        frame.SetLine(7);
        // The crash took the rotation lock off; this brings back the model's own setting.
        Access_SetBuiltin(ship, bv::phy_fixed_rotation, Access_Real(ship, iv::fixed_rot));
        frame.SetLine(8);
        Access_SetBuiltin(ship, bv::phy_rotation, 0);
    });
    frame.SetLine(10);
    Ship_RunScript(self, other, fsl_Script_checkPointRestore);
    frame.SetLine(11);
    // Clears the press that ended the wait, so that it does not also steer the ship or, with the
    // space key, work the brake.
    Access_Call(self, other, bf::io_clear, {});
    frame.SetLine(12);
    Ship_Destroy(self, other, kSelf);
}
