/*
 * Looks up cells of the level tables without raising an array error, and judges a best time
 * against the reference time found there. A null from a lookup can go straight into Level_Within,
 * which answers false for it.
 */
#include "game/Level_Table.h"

#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

// The cell when the value is an array that holds it; no array error otherwise.
RValue* FindCell(RValue* array, int32_t row, int32_t column)
{
    if (RValue_Kind(array) != VALUE_ARRAY) return nullptr;
    return Array_FindElement(array->pRefArray, row, column);
}

} // namespace

RValue* Level_Count(const char* who, RValue* zone)
{
    const int32_t z = Game_ToInt32(zone);
    // The counts lie in row 0, with the zone as the column.
    RValue* count = FindCell(Access_Global(gv::levelcount), 0, z);
    if (count == nullptr) DebugConsoleOutput("%s: no level count for zone %d\n", who, z);
    return count;
}

RValue* Level_ReferenceTime(const char* who, RValue* level)
{
    const int32_t row = Game_ToInt32(level);
    RValue* time = FindCell(Access_Global(gv::levelData), row, 2);
    if (time == nullptr)
        DebugConsoleOutput("%s: the level table of zone %g has no row for level %d\n", who,
                           Access_GlobalReal(gv::zone), row);
    return time;
}

bool Level_Within(double best, RValue* reference, double factor)
{
    // With a reference of 20 and a factor of 1.5, times up to 30 pass.
    return reference != nullptr && Game_RealLessEqual(best, Game_ToReal(reference) * factor);
}
