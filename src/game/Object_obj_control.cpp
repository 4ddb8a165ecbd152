// The events of obj_control, compiled: the level's controller. At the level's
// start it fixes the random seed of some levels, creates the laser and shader
// controllers and clears the objectives' table that checkpoints fill and a
// crash restart reads back; while the level runs, U shows or hides the
// display, P saves a screenshot and Escape or Backspace leaves for the menu.
#include <string>

#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Start_Common.h"

namespace {

constexpr int32_t kObjectiveRows = 15;
constexpr double kDsTypeList = 2;

// Levels whose random events repeat from run to run; rm_1_18 is listed twice
// and its seed is 1 either way.
const struct {
    int32_t room;
    double seed;
} kSeeds[] = {
    {Rm::rm_1_13, 2}, {Rm::rm_1_18, 1}, {Rm::rm_1_15, 4}, {Rm::rm_2_13t, 1},
    {Rm::rm_Advanced3, 3}, {Rm::rm_1_18, 1}, {Rm::rm_Intermediate3, 2},
};

void LeaveLevel(CInstance* self, CInstance* other)
{
    GameFrame frame("obj_control_leave", 7);
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_level_quit);
    frame.SetLine(8);
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_start_windows)});
}

} // namespace

void fsl_Object_obj_control_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_control_Create_0", 1);
    const double room = Access_Builtin(self, bv::room);
    for (const auto& row : kSeeds)
        if (!Game_RealLess(room, row.room) && !Game_RealGreater(room, row.room))
            Access_Call(self, other, bf::random_set_seed, {row.seed});
    frame.SetLine(2);
    Ship_Create(0, 0, Obj::obj_laser_control);
    Ship_Create(0, 0, Obj::obj_shader_control);
    frame.SetLine(3);
    Access_SetReal(self, iv::objectivesComplete, 0);
    Access_SetReal(self, iv::i, 0);
    // Every row free (-1 in both columns): the restart walk ends at the first.
    RValue* table = Access_Var(self, iv::objectiveState);
    for (int32_t row = 0; row < kObjectiveRows; ++row) {
        Access_SetCellReal(table, row, 0, -1);
        Access_SetCellReal(table, row, 1, -1);
        Access_SetReal(self, iv::i, row + 1);
    }
    frame.SetLine(4);
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_level_start);
}

// No game code keeps a list in checkpointList; one is freed when it is there.
void fsl_Object_obj_control_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_control_Destroy_0");
    RValue* held = Access_Global(gv::checkpointList);
    const uint32_t kind = RValue_Kind(held);
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) return;
    const double list = Game_ToReal(held);
    if (Access_Call(self, other, bf::ds_exists, {list, kDsTypeList}) > 0.5)
        Access_Call(self, other, bf::ds_list_destroy, {list});
}

void fsl_Object_obj_control_KeyPress_80(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_control_KeyPress_80", 6);
    Access_SetReal(self, iv::date, Access_Call(self, other, bf::date_current_datetime, {}));
    Access_SetReal(self, iv::year, Access_Call(self, other, bf::date_get_year, {Access_Real(self, iv::date)}));
    Access_SetReal(self, iv::second,
                   Access_Call(self, other, bf::date_get_second_of_year, {Access_Real(self, iv::date)}));
    const std::string name = Access_String(self, other, Access_Var(self, iv::year)) + "_" +
                             Access_String(self, other, Access_Var(self, iv::second)) + ".png";
    RValue_SetString(Access_Var(self, iv::screenName), name.c_str());
    GameStringArg path(("screens/" + name).c_str());
    GameTemp ignored;
    Start_CallNamed(self, other, &ignored, "screen_save", {path.Value()});
}

void fsl_Object_obj_control_KeyPress_85(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_control_KeyPress_85", 5);
    RValue* toggle = Access_Global(gv::UIToggle);
    switch (Game_ToInt32(toggle)) {
    case 1: Access_SetGlobalReal(gv::UIToggle, 0); break;
    case 0: Access_SetGlobalReal(gv::UIToggle, 1); break;
    default: break;
    }
}

void fsl_Object_obj_control_KeyRelease_8(CInstance* self, CInstance* other)
{
    LeaveLevel(self, other);
}

void fsl_Object_obj_control_KeyRelease_27(CInstance* self, CInstance* other)
{
    LeaveLevel(self, other);
}
