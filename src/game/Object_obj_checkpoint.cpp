// The events of obj_checkpoint, compiled: three seconds with the ship docked
// wholly inside a checkpoint make it the ship's restart point, and the level
// controller takes a snapshot of the objectives for the restart to restore.
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_Docking.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kWaiting = 0, kReached = 1;
constexpr int32_t kObjectiveRows = 15;

// Column 1 of the row = the objective's state read from its instance, as the
// restart puts it back; a state that cannot be read leaves the cell.
void TakeState(RValue* table, int32_t row, int32_t instance, bool slot, int32_t variable)
{
    RValue state;
    RValue_SetUndefined(&state);
    const bool read = slot ? Variable_GetSlotFromTarget(instance, variable, ARRAY_INDEX_NONE, &state)
                           : Variable_GetFromTarget(instance, variable, ARRAY_INDEX_NONE, &state);
    if (read)
        if (RValue* cell = Array_ElementForWrite(table, Array_PackIndex(row, 1))) RValue_Assign(cell, &state);
    RValue_Release(&state);
}

// The controller's snapshot: the count of completed objectives and each
// objective's state, row by row up to the first free row.
void Snapshot(CInstance* self, CInstance* other, GameFrame& frame)
{
    Game_With(self, other, Obj::obj_control, [&] {
        CInstance* control = self;
        frame.SetLine(8);
        const bool targets = Ship_Exists(control, other, Obj::obj_target);
        if (targets) RValue_Assign(Access_Var(control, iv::objectivesComplete), Access_Global(gv::targets_hit));
        frame.SetLine(9);
        const bool batteries = Ship_Exists(control, other, Obj::obj_battery);
        if (batteries)
            RValue_Assign(Access_Var(control, iv::objectivesComplete), Access_Global(gv::batteries_charged));
        frame.SetLine(10);
        Access_SetReal(control, iv::i, 0);
        for (int32_t n = 0; n < kObjectiveRows; ++n) {
            frame.SetLine(12);
            const int32_t row = Game_RealToInt32(Access_Real(control, iv::i));
            RValue* table = Access_Var(control, iv::objectiveState);
            RValue* id = Access_Cell(table, row, 0);
            if (id == nullptr || Access_Equals(id, -1)) return;
            const int32_t instance = Game_ToInt32(id);
            frame.SetLine(13);
            if (targets) TakeState(table, row, instance, false, Game_BuiltinVariable(bv::image_index)->id);
            frame.SetLine(14);
            if (batteries) TakeState(table, row, instance, true, iv::charge);
            frame.SetLine(15);
            Game_AddInPlace(Access_Var(control, iv::i), 1);
        }
    });
}

} // namespace

void fsl_Object_obj_checkpoint_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_checkpoint_Create_0");
    Docking_Create(self);
}

void fsl_Object_obj_checkpoint_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_checkpoint_Step_0");
    if (Docking_InEditor(self)) return;
    frame.SetLine(3);
    Docking_Count(self, other);
    frame.SetLine(4);
    if (!Docking_Done(self) || Access_Builtin(self, bv::image_index) != kWaiting) return;
    frame.SetLine(5);
    Access_SetBuiltin(self, bv::image_index, kReached);
    Game_AddInPlace(Access_Var(self, iv::count), 1);
    frame.SetLine(6);
    Access_SetGlobalReal(gv::checkpointX, Access_Builtin(self, bv::x));
    frame.SetLine(7);
    Access_SetGlobalReal(gv::checkpointY, Access_Builtin(self, bv::y));
    Snapshot(self, other, frame);
}

void fsl_Object_obj_checkpoint_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_checkpoint_Draw_0");
    Docking_Draw(self, true);
}
