/*
 * Keeps the shared counters of countable objectives and enters each one in the controller's table.
 * The counters must be reset before the first registration, because the running count hands out
 * the row numbers.
 */
#include "game/Objective_Common.h"

#include "code/Game_LinkRecord.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void Objective_ResetCounts(int32_t countSlot, int32_t doneSlot)
{
    Access_SetGlobalReal(countSlot, 0);
    Access_SetGlobalReal(doneSlot, 0);
}

// The count is copied before it rises, so rows start at 0: with a count of 2 the objective gets
// oid 2 and the count becomes 3.
void Objective_Register(CInstance* self, CInstance* other, int32_t countSlot, const RValue* state)
{
    Access_Assign(Access_Var(self, iv::oid), Access_Global(countSlot));
    Game_AddInPlace(Access_Global(countSlot), 1);
    Game_SetLine(1);
    CInstance* objective = self;
    // Row and id are read before the with-block, inside which self stands for the controller.
    const int32_t row = Game_RealToInt32(Access_Real(objective, iv::oid));
    const double id = Access_Builtin(objective, bv::id);
    Game_With(self, other, Obj::obj_control, [&] {
        Game_SetLine(3);
        Access_SetReal(self, iv::objectivesComplete, 0);
        Game_SetLine(4);
        RValue* table = Access_Var(self, iv::objectiveState);
        Access_SetCellReal(table, row, 0, id);
        Game_SetLine(5);
        if (RValue* cell = Array_ElementForWrite(table, Array_PackIndex(row, 1))) RValue_Assign(cell, state);
    });
}

void Objective_DrawSprite(int32_t sprite, int32_t frame, double x, double y)
{
    if (CSprite* data = Sprite_Data(sprite)) CSprite_DrawSimple(data, frame, float(x), float(y));
}
