// The events of obj_control, compiled: the level's controller keeps the
// objectives' table that checkpoints fill and a crash restart reads back.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

constexpr int32_t kObjectiveRows = 15;

} // namespace

void fsl_Object_obj_control_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_control_Create_0");
    if (Access_Equals(Access_Global(gv::online), 1)) Ship_RunScript(self, other, fsl_Script_level_start);
    frame.SetLine(1);
    Access_SetReal(self, iv::objectivesComplete, 0);
    frame.SetLine(2);
    Access_SetReal(self, iv::i, 0);
    // Every row free (-1 in both columns): the restart walk ends at the first.
    RValue* table = Access_Var(self, iv::objectiveState);
    for (int32_t row = 0; row < kObjectiveRows; ++row) {
        frame.SetLine(4);
        Access_SetCellReal(table, row, 0, -1);
        frame.SetLine(5);
        Access_SetCellReal(table, row, 1, -1);
    }
    frame.SetLine(7);
    Ship_Create(0, 0, Obj::obj_laser_control);
}

// Destroy 0: not written yet (level controller and pause room).
void fsl_Object_obj_control_Destroy_0(CInstance* self, CInstance* other)
{
}

// KeyPress 80: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyPress_80(CInstance* self, CInstance* other)
{
}

// KeyPress 85: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyPress_85(CInstance* self, CInstance* other)
{
}

// KeyRelease 8: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyRelease_8(CInstance* self, CInstance* other)
{
}

// KeyRelease 27: not written yet (level controller and pause room).
void fsl_Object_obj_control_KeyRelease_27(CInstance* self, CInstance* other)
{
}
