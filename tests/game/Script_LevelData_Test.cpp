/*
 * Runs the script that fills the global levelData table, once for each choice of zone and
 * ironman_zone, and checks the cells it leaves. Each test sets the two globals and calls the
 * script through Run, then reads the table through helpers that tell a missing cell from one that
 * holds zero. The table outlives a call, so some tests run two zones in a row to see what the
 * second keeps or clears. Rows are levels counted from 1; column 0 holds the room, column 1 the
 * ship as text and column 2 the time.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/RefArray.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"
#include "world/Instance_Class.h"

namespace {

class LevelData : public EmbeddedGame {
protected:
    void TearDown() override
    {
        // The instance belongs to the fixture and goes while the embedded game is still up.
        delete self;
        EmbeddedGame::TearDown();
    }

    void Run(double zone, double ironmanZone = 0)
    {
        // Whatever the slot held is released before the number goes in, since a test may have left
        // a string there.
        RValue_Release(Game_GlobalSlot(gv::zone));
        RValue_SetReal(Game_GlobalSlot(gv::zone), zone);
        RValue_Release(Game_GlobalSlot(gv::ironman_zone));
        RValue_SetReal(Game_GlobalSlot(gv::ironman_zone), ironmanZone);
        GameTemp result;
        Game_CallScript(fsl_Script_setLevelData, self, self, &result);
        EXPECT_EQ(Game_ToReal(&result), 0.0);
    }

    // Valid only while the global holds an array; Rows checks that first, and the other helpers go
    // through Rows.
    const RefArray* Table() { return Game_GlobalSlot(gv::levelData)->pRefArray; }
    int32_t Rows()
    {
        return RValue_Kind(Game_GlobalSlot(gv::levelData)) == VALUE_ARRAY ? Table()->rowCount : 0;
    }
    int32_t RowLength(int32_t row) { return row < Rows() ? Table()->rows[row].length : 0; }
    // A cell inside the table; null outside it.
    const RValue* Cell(int32_t row, int32_t column)
    {
        // Only the upper ends are checked, so row and column must not be negative. A row past the
        // table has length 0 and gives null too.
        if (column >= RowLength(row)) return nullptr;
        return &Table()->rows[row].elements[column];
    }
    double Real(int32_t row, int32_t column)
    {
        const RValue* cell = Cell(row, column);
        // A missing or non-real cell gives -12345, so it cannot pass for a zero-filled one.
        return cell != nullptr && RValue_Kind(cell) == VALUE_REAL ? cell->val : -12345.0;
    }
    std::string Text(int32_t row, int32_t column)
    {
        const RValue* cell = Cell(row, column);
        const char* text = cell != nullptr ? RValue_GetStringPtr(cell) : nullptr;
        return text != nullptr ? text : "<not a string>";
    }

    CInstance* self = new CInstance(100001, 0);
};

} // namespace

TEST_F(LevelData, EveryZoneFillsItsLevelsWithRoomsOfTheGame)
{
    // Zone 4 picks its table by ironmanZone: with 1 it ends like zone 1, with 100 like zones 3 and
    // 100, and with 0 it has three levels of its own. A null lastShip skips the ship check.
    const struct {
        double zone, ironmanZone;
        int32_t levels;
        int32_t lastRoom;
        const char* lastShip;
        double lastTime;
    } cases[] = {
        {0, 0, 4, 16, nullptr, 5.74},  {1, 0, 20, 53, "7", 17.049}, {2, 0, 13, 73, "3", 15.88},
        {3, 0, 15, 76, "21", 15.809},  {4, 0, 3, 35, "1", 99999},   {4, 1, 20, 53, "7", 17.049},
        {4, 100, 15, 76, "21", 15.809}, {100, 0, 15, 76, "21", 15.809},
    };
    for (const auto& c : cases) {
        Run(c.zone, c.ironmanZone);
        const std::string label = "zone " + std::to_string(c.zone) + "/" + std::to_string(c.ironmanZone);
        // The unused row 0 counts as well, so zone 1 with 20 levels has 21 rows.
        ASSERT_EQ(Rows(), c.levels + 1) << label;
        EXPECT_EQ(RowLength(0), 0) << label << ": row 0 is never written";
        for (int32_t level = 1; level <= c.levels; ++level) {
            const int32_t room = int32_t(Real(level, 0));
            const char* name = Room_GetName(room);
            ASSERT_NE(name, nullptr) << label << " level " << level;
            EXPECT_EQ(std::string(name).find("placeholder"), std::string::npos)
                << label << " level " << level << " plays " << name;
        }
        EXPECT_EQ(Real(c.levels, 0), c.lastRoom) << label;
        if (c.lastShip != nullptr) {
            EXPECT_EQ(Text(c.levels, 1), c.lastShip) << label;
        }
        EXPECT_EQ(Real(c.levels, 2), c.lastTime) << label;
    }
    // The rooms the tables name, by index.
    EXPECT_STREQ(Room_GetName(16), "rm_sandbox4");
    EXPECT_STREQ(Room_GetName(17), "rm_Beginner1");
    EXPECT_STREQ(Room_GetName(53), "rm_1_18");
    EXPECT_STREQ(Room_GetName(72), "rm_2_11t");
    EXPECT_STREQ(Room_GetName(76), "rm_3_4");
}

TEST_F(LevelData, CellsOfARowAndWhatEachTableLeavesOut)
{
    Run(3);
    // Advanced level 4: room 28, ship "16", 45 s, no gravity, moderate damage,
    // a fixed cannon and four targets.
    EXPECT_EQ(Real(4, 0), 28);
    EXPECT_EQ(Text(4, 1), "16");
    EXPECT_EQ(Real(4, 2), 45);
    EXPECT_EQ(Real(4, 3), 0) << "never written, zero-filled";
    EXPECT_EQ(Real(4, 4), 0);
    EXPECT_EQ(Real(4, 5), -1);
    EXPECT_EQ(Real(4, 6), 0);
    EXPECT_EQ(Real(4, 7), 1);
    EXPECT_EQ(Real(4, 8), 1);
    EXPECT_EQ(Real(4, 9), 4);

    Run(1);
    EXPECT_EQ(RowLength(15), 10);
    EXPECT_EQ(Real(15, 4), 13.5);
    EXPECT_EQ(RowLength(16), 6) << "rows 16 to 20 end at the gravity direction";
    // Six cells are columns 0 to 5, so column 8 is absent here, not zero.
    EXPECT_EQ(Cell(16, 8), nullptr);
}

TEST_F(LevelData, AZoneStartsFromAnEmptyTable)
{
    // Intermediate does not write columns 6 and 7: Advanced's moderate damage
    // of level 4 must not show through.
    Run(3);
    Run(2);
    EXPECT_EQ(Real(4, 7), 0);
    EXPECT_EQ(Rows(), 14) << "Advanced's 15th level is gone";

    // Training writes no ships.
    Run(1);
    Run(0);
    // A ship left over from zone 1 would be text, which Real reports as -12345.
    EXPECT_EQ(Real(1, 1), 0);
    EXPECT_EQ(Rows(), 5);
}

TEST_F(LevelData, ZonesWithoutATableLeaveItAlone)
{
    Run(1);
    const RefArray* before = Table();
    // Neither global is rounded to a zone that has a table: 1.5 does not count as 1, nor 0.5 as 0.
    const struct {
        double zone, ironmanZone;
    } cases[] = {{5, 0}, {-1, 0}, {4, 2}, {4, 0.5}, {1.5, 0}};
    for (const auto& c : cases) {
        Run(c.zone, c.ironmanZone);
        // The same array pointer shows that the table was not replaced by a new one.
        EXPECT_EQ(Table(), before) << c.zone << "/" << c.ironmanZone;
        EXPECT_EQ(Rows(), 21) << c.zone << "/" << c.ironmanZone;
    }
    // A zone that is not a number runs no table.
    GameStringArg text("1");
    // Run stores only numbers, so the text is assigned and the script called directly.
    RValue_Assign(Game_GlobalSlot(gv::zone), text.Value());
    GameTemp result;
    Game_CallScript(fsl_Script_setLevelData, self, self, &result);
    EXPECT_EQ(Table(), before);
}
