// The events of obj_physics_sensor, compiled: the finish area. It is locked
// while the level's objectives are incomplete; once they are, three seconds
// with the ship docked wholly inside it win the level, and the level is
// marked finished with this ship in the "temp" record.
#include <string>

#include "data/Ini_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_Docking.h"
#include "game/Ship_Common.h"

namespace {

// The area's frames.
constexpr double kOpen = 0, kFinished = 1, kLocked = 2;

} // namespace

void fsl_Object_obj_physics_sensor_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_physics_sensor_Create_0");
    Docking_Create(self);
    // The level's objective counters start here; the objectives count
    // themselves up at room start, after every create of the room.
    int32_t line = 4;
    for (int32_t counter : {gv::target_count, gv::targets_hit, gv::battery_count, gv::ball_count,
                            gv::balls_collected, gv::batteries_charged}) {
        frame.SetLine(line++);
        Access_SetGlobalReal(counter, 0);
    }
}

void fsl_Object_obj_physics_sensor_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_physics_sensor_Step_0");
    if (Docking_InEditor(self)) return;
    frame.SetLine(3);
    if (!Level_ObjectivesComplete()) {
        frame.SetLine(4);
        Access_SetBuiltin(self, bv::image_index, kLocked);
        return;
    }
    frame.SetLine(7);
    if (Access_Builtin(self, bv::image_index) == kLocked) Access_SetBuiltin(self, bv::image_index, kOpen);
    frame.SetLine(8);
    Docking_Count(self, other);
    frame.SetLine(12);
    if (!Docking_Done(self)) return;
    frame.SetLine(13);
    Access_SetBuiltin(self, bv::image_index, kFinished);
    frame.SetLine(14);
    Game_AddInPlace(Access_Var(self, iv::count), 1);
    frame.SetLine(15);
    Ship_Create(Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), Obj::obj_win);
    frame.SetLine(16);
    Ini_Open("temp");
    frame.SetLine(17);
    const std::string section = Access_String(self, other, Access_Global(gv::level));
    Ini_WriteReal(section.c_str(), Game_ToText(Access_Global(gv::ship)), 1);
    frame.SetLine(18);
    Ini_Close();
}

void fsl_Object_obj_physics_sensor_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_physics_sensor_Draw_0");
    Docking_Draw(self, Level_ObjectivesComplete());
}
