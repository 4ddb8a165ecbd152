// checkPointRestore: the level's objectives put back as the last checkpoint
// recorded them in the game controller's table.
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Code.h"
#include "game/Ship_Access.h"
#include "game/Ship_Common.h"

RValue* fsl_Script_checkPointRestore(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_checkPointRestore");
    Game_ScriptResultInit(result);
    bool ended = false;
    Game_With(self, other, Obj::obj_control, [&] {
        CInstance* control = self;
        CInstance* by = other;
        if (ended) return;
        const bool targets = Ship_Exists(control, by, Obj::obj_target);
        const bool batteries = Ship_Exists(control, by, Obj::obj_battery);
        if (targets) RValue_Assign(Ship_Global(gv::targets_hit), Ship_Var(control, iv::objectivesComplete));
        if (batteries) RValue_Assign(Ship_Global(gv::batteries_charged), Ship_Var(control, iv::objectivesComplete));
        Ship_SetReal(control, iv::i, 0);
        for (int32_t n = 0; n < 15; ++n) {
            const int32_t row = Game_RealToInt32(Ship_Real(control, iv::i));
            RValue* table = Ship_Var(control, iv::objectiveState);
            if (RValue* id = Ship_Cell(table, row, 0)) RValue_Assign(Ship_Var(control, iv::instance), id);
            if (Ship_Equals(Ship_Var(control, iv::instance), -1)) {
                ended = true;
                return;
            }
            const int32_t target = Game_ToInt32(Ship_Var(control, iv::instance));
            RValue* state = Ship_Cell(Ship_Var(control, iv::objectiveState), row, 1);
            if (targets && state != nullptr) Variable_SetOnTarget(target, Game_BuiltinVariable(bv::image_index)->id, ARRAY_INDEX_NONE, state);
            if (batteries && state != nullptr) Variable_SetSlotOnTarget(target, iv::charge, ARRAY_INDEX_NONE, state);
            Game_AddInPlace(Ship_Var(control, iv::i), 1);
        }
    });
    return result;
}
