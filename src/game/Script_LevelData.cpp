// The level tables: setLevelData fills the global levelData with the table of
// the current zone, one row per level (numbered from 1) and one column per
// property. The six tables are data here; the levelData scripts write them
// cell by cell, rows in ascending order and columns in ascending order.
#include "foundation/RefArray.h"
#include "game/Game_Code.h"

namespace {

// A cell the row leaves alone.
constexpr int8_t kNotWritten = -1;

// One level: its room index (column 0), ship number as text (1, null when not
// written), reference time in seconds (2), gravity strength (4) and direction
// in degrees (5); then column 6 (always 0), ship damage (7), hardpoint (8) and
// target count (9), each kNotWritten where the table leaves it.
struct LevelRow {
    int32_t room;
    const char* ship;
    double time;
    double gravity;
    double direction;
    int8_t column6 = kNotWritten;
    int8_t damage = kNotWritten;
    int8_t hardpoint = kNotWritten;
    int8_t targets = kNotWritten;
};

struct LevelTable {
    const LevelRow* rows;
    size_t count;
};

template <size_t N> constexpr LevelTable Table(const LevelRow (&rows)[N])
{
    return {rows, N};
}

// Zone 0, the training zone: rooms and times only.
constexpr LevelRow kTraining[] = {
    {16, nullptr, 5.74, 0, -1},
    {14, nullptr, 5.74, 0, -1},
    {15, nullptr, 5.74, 0, -1},
    {16, nullptr, 5.74, 0, -1},
};

// Zone 1, Beginner; also the ironman run through the Beginner levels.
constexpr LevelRow kBeginner[] = {
    {17, "3", 75, 0, -1, 0, 0, 0, 0},
    {18, "5", 85, 0, -1, 0, 0, 2, 4},
    {19, "7", 200, 0, 0, 0, 0, 3, 7},
    {20, "5", 40, 0, -1, 0, 0, 3, 6},
    {38, "3", 13.619, 0, -1, 0, 0, 0, 0},
    {40, "3", 21.009, 0, -1, 0, 0, 1, 4},
    {39, "4", 8.249, 9, 270, 0, 0, 0, 0},
    {40, "4", 14.259, 9, 270, 0, 0, 0, 0},
    {41, "4", 25.969, 9, 270, 0, 0, 1, 5},
    {42, "5", 12.039, 0, -1, 0, 0, 0, 0},
    {43, "5", 29.359, 0, -1, 0, 0, 3, 5},
    {44, "5", 19.85, 0, -1, 0, 0, 1, 6},
    {45, "6", 9.029, 0, -1, 0, 0, 0, 0},
    {45, "6", 53.099, 0, -1, 0, 0, 0, 0},
    {47, "5", 25.84, 13.5, 270, 0, 0, 3, 7},
    {51, "7", 8.039, 0, -1},
    {52, "7", 34.029, 0, -1},
    {53, "3", 11.049, 0, -1},
    {53, "5", 11.049, 0, -1},
    {53, "7", 17.049, 0, -1},
};

// Zone 2, Intermediate: columns 6 and 7 are not written.
constexpr LevelRow kIntermediate[] = {
    {21, "3", 50, 0, 0, kNotWritten, kNotWritten, 3, 4},
    {22, "5", 70, 0, -1, kNotWritten, kNotWritten, 3, 7},
    {23, "7", 50, 0, -1, kNotWritten, kNotWritten, 1, 7},
    {24, "6", 95, 0, -1, kNotWritten, kNotWritten, 3, 6},
    {53, "3", 15.66, 0, -1},
    {64, "9", 12, 0, -1},
    {65, "9", 45, 0, -1},
    {61, "3", 9.28, 0, -1},
    {71, "12", 23.11, 8, 270},
    {72, "3", 15.88, 0, -1},
    {72, "6", 15.88, 9, 45},
    {72, "6", 15.88, 9, 45},
    {73, "3", 15.88, 0, -1},
};

// Levels 6 to 15 of the Advanced zone, which the long ironman table repeats.
#define GAME_ADVANCED_LATER_LEVELS                 \
    {75, "5", 24.16, 0, 0, 0, 0, 0, 0},            \
    {72, "6", 15.149, 9, 45, 0, 0, 0, 0},          \
    {73, "3", 64.929, 0, -1, 0, 0, 2, 6},          \
    {53, "7", 38.259, 0, -1, 0, 0, 1, 7},          \
    {76, "15", 11.999, 0, -1, 0, 0, 0, 0},         \
    {76, "16", 12.779, 0, -1, 0, 0, 0, 0},         \
    {76, "15", 36.309, 0, -1, 0, 0, 2, 4},         \
    {76, "16", 36.309, 0, -1, 0, 0, 0, 0},         \
    {74, "6", 83.669, 0, -1, 0, 0, 3, 6},          \
    {76, "21", 15.809, 0, -1, 0, 0, 0, 0},

// Zone 3, Advanced.
constexpr LevelRow kAdvanced[] = {
    {25, "15", 14, 0, -1, 0, 0, 0, 0},
    {26, "16", 18, 0, -1, 0, 0, 0, 0},
    {27, "15", 55, 0, -1, 0, 0, 2, 4},
    {28, "16", 45, 0, -1, 0, 1, 1, 4},
    {29, "21", 18, 0, -1, 0, 0, 0, 0},
    GAME_ADVANCED_LATER_LEVELS
};

// Zone 4 with ironman_zone 0: the ironman choice table, one entry per run
// with its first room and ship; 99999 stands for no reference time.
constexpr LevelRow kIronmanChoice[] = {
    {35, "1", 99999, 0, -1},
    {53, "5", 99999, 0, -1},
    {35, "1", 99999, 0, -1},
};

// Zone 100, and zone 4 with ironman_zone 100: the long ironman table.
constexpr LevelRow kIronmanLong[] = {
    {53, "5", 34.049, 0, -1, 0, 0, 2, 6},
    {58, "7", 16.579, 0, -1, 0, 0, 0, 0},
    {61, "3", 48.069, 0, -1, 0, 0, 3, 4},
    {53, "3", 31.979, 0, -1, 0, 1, 0, 0},
    {74, "3", 19.209, 13.5, 180, 0, 0, 0, 0},
    GAME_ADVANCED_LATER_LEVELS
};
#undef GAME_ADVANCED_LATER_LEVELS

void WriteCell(int32_t row, int32_t column, const RValue* value)
{
    RValue* levelData = Game_GlobalSlot(gv::levelData);
    RValue* cell = Array_ElementForWrite(levelData, Game_ArrayIndex(row, column));
    if (cell != nullptr) RValue_Assign(cell, value);
}

void WriteReal(int32_t row, int32_t column, double real)
{
    GameTemp value;
    RValue_SetReal(&value, real);
    WriteCell(row, column, &value);
}

void WriteOptional(int32_t row, int32_t column, int8_t value)
{
    if (value != kNotWritten) WriteReal(row, column, value);
}

// Writes the table's cells into levelData, from row 1.
RValue* WriteTable(LevelTable table, const char* name, RValue* result)
{
    GameFrame frame(name);
    Game_ScriptResultInit(result);
    for (size_t i = 0; i < table.count; ++i) {
        const LevelRow& level = table.rows[i];
        const int32_t row = int32_t(i) + 1;
        frame.SetLine(int32_t(i));
        WriteReal(row, 0, level.room);
        if (level.ship != nullptr) {
            GameStringArg ship(level.ship);
            WriteCell(row, 1, ship.Value());
        }
        WriteReal(row, 2, level.time);
        WriteReal(row, 4, level.gravity);
        WriteReal(row, 5, level.direction);
        WriteOptional(row, 6, level.column6);
        WriteOptional(row, 7, level.damage);
        WriteOptional(row, 8, level.hardpoint);
        WriteOptional(row, 9, level.targets);
    }
    return result;
}

// A zone's table replaces the whole of levelData: cells an earlier, longer
// zone wrote would otherwise show through in this one.
void FillZone(CInstance* self, CInstance* other, CompiledScriptFn table)
{
    RValue_Release(Game_GlobalSlot(gv::levelData));
    GameTemp result;
    Game_CallScript(table, self, other, &result);
}

} // namespace

RValue* fsl_Script_setLevelData(CInstance* self, CInstance* other, RValue* result, int argc,
                                RValue** args)
{
    GameFrame frame("fsl_Script_setLevelData");
    Game_ScriptResultInit(result);
    const RValue* zone = Game_GlobalSlot(gv::zone);
    if (Game_EqualsNumber(zone, 0)) FillZone(self, other, fsl_Script_levelData0);
    frame.SetLine(1);
    if (Game_EqualsNumber(zone, 1)) FillZone(self, other, fsl_Script_levelData1);
    frame.SetLine(2);
    if (Game_EqualsNumber(zone, 2)) FillZone(self, other, fsl_Script_levelData2);
    frame.SetLine(3);
    if (Game_EqualsNumber(zone, 3)) FillZone(self, other, fsl_Script_levelData3);
    frame.SetLine(4);
    if (Game_EqualsNumber(zone, 4)) {
        const RValue* ironmanZone = Game_GlobalSlot(gv::ironman_zone);
        frame.SetLine(5);
        if (Game_EqualsNumber(ironmanZone, 0)) FillZone(self, other, fsl_Script_levelData4);
        frame.SetLine(6);
        if (Game_EqualsNumber(ironmanZone, 1)) FillZone(self, other, fsl_Script_levelData1);
        frame.SetLine(7);
        if (Game_EqualsNumber(ironmanZone, 100)) FillZone(self, other, fsl_Script_levelData100);
    }
    frame.SetLine(9);
    if (Game_EqualsNumber(zone, 100)) FillZone(self, other, fsl_Script_levelData100);
    return result;
}

RValue* fsl_Script_levelData0(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kTraining), "fsl_Script_levelData0", result);
}

RValue* fsl_Script_levelData1(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kBeginner), "fsl_Script_levelData1", result);
}

RValue* fsl_Script_levelData2(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kIntermediate), "fsl_Script_levelData2", result);
}

RValue* fsl_Script_levelData3(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kAdvanced), "fsl_Script_levelData3", result);
}

RValue* fsl_Script_levelData4(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kIronmanChoice), "fsl_Script_levelData4", result);
}

RValue* fsl_Script_levelData100(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    return WriteTable(Table(kIronmanLong), "fsl_Script_levelData100", result);
}
