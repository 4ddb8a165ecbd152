// checkPointRestore: the level's objectives put back as the last checkpoint
// recorded them in the game controller's table.
#include "code/Game_LinkRecord.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "game/Ship_Common.h"

// Runs once for each obj_control: its objectivesComplete goes into the global counter of whichever
// objective kind exists, then its objectiveState table is walked row by row. Column 0 names the
// instance to restore and column 1 holds its state, written to image_index when targets exist and
// to charge when batteries exist.
RValue* fsl_Script_checkPointRestore(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_checkPointRestore");
    Game_ScriptResultInit(result);
    bool ended = false;
    Game_With(self, other, Obj::obj_control, [&] {
        CInstance* control = self;
        CInstance* by = other;
        if (ended) return;
        frame.SetLine(1);
        const bool targets = Ship_Exists(control, by, Obj::obj_target);
        if (targets) RValue_Assign(Access_Global(gv::targets_hit), Access_Var(control, iv::objectivesComplete));
        frame.SetLine(2);
        const bool batteries = Ship_Exists(control, by, Obj::obj_battery);
        if (batteries) RValue_Assign(Access_Global(gv::batteries_charged), Access_Var(control, iv::objectivesComplete));
        frame.SetLine(3);
        Access_SetReal(control, iv::i, 0);
        // At most 15 rows, 0 to 14, are read; n only bounds the loop, while the row comes from the
        // controller's own i.
        for (int32_t n = 0; n < 15; ++n) {
            frame.SetLine(5);
            const int32_t row = Game_RealToInt32(Access_Real(control, iv::i));
            RValue* table = Access_Var(control, iv::objectiveState);
            if (RValue* id = Access_Cell(table, row, 0)) RValue_Assign(Access_Var(control, iv::instance), id);
            frame.SetLine(6);
            if (Access_Equals(Access_Var(control, iv::instance), -1)) {
                // An id of -1 closes the list: with ids in rows 0 and 1 and -1 in row 2, two
                // objectives are restored and i stays 2. The return leaves only this controller's
                // pass, so the flag is needed to make later controllers skip theirs.
                ended = true;
                return;
            }
            const int32_t target = Game_ToInt32(Access_Var(control, iv::instance));
            frame.SetLine(7);
            if (targets) {
                if (RValue* state = Access_Cell(Access_Var(control, iv::objectiveState), row, 1))
                    Variable_SetOnTarget(target, Game_BuiltinVariable(bv::image_index)->id, ARRAY_INDEX_NONE, state);
            }
            frame.SetLine(8);
            if (batteries) {
                if (RValue* state = Access_Cell(Access_Var(control, iv::objectiveState), row, 1))
                    Variable_SetSlotOnTarget(target, iv::charge, ARRAY_INDEX_NONE, state);
            }
            frame.SetLine(9);
            Game_AddInPlace(Access_Var(control, iv::i), 1);
        }
    });
    return result;
}
