// Grids: how areas clip and which cells a disk takes, how set, add and
// multiply combine values of either kind, the statistics and searches over
// mixed cells, copies of regions within one grid, resizing and sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/Ds_Grid.h"
#include "DsValues.h"
#include "foundation/Console.h"
#include "support/CaptureConsole.h"

namespace {

// The cells as text, row by row: numbers, texts, "." for real 0.
std::string Picture(const CDS_Grid& grid)
{
    std::string picture;
    for (int32_t y = 0; y < grid.m_Height; ++y) {
        for (int32_t x = 0; x < grid.m_Width; ++x) {
            const RValue* cell = CDS_Grid_Cell(&grid, x, y);
            char number[32];
            // The number is formatted for cells of every kind but used only for reals other than
            // 0.
            std::snprintf(number, sizeof number, "%g", cell->val);
            if (cell->kind == VALUE_REAL) picture += cell->val == 0.0 ? "." : number;
            else if (cell->kind == VALUE_STRING) picture += RValue_GetStringPtr(cell);
            else picture += Describe(cell);
            // Blanks stand only between columns, so an expected row has none before its line
            // break.
            picture += x + 1 < grid.m_Width ? " " : "";
        }
        picture += "\n";
    }
    return picture;
}

// Releases the value after storing it, so the grid has to keep its own hold on a text. Callers
// pass temporaries and release nothing.
void Set(CDS_Grid& grid, int32_t x, int32_t y, RValue value)
{
    CDS_Grid_SetCell(&grid, x, y, &value);
    RValue_Release(&value);
}

// A row of texts in row 0.
CDS_Grid* Row(std::vector<const char*> texts)
{
    // The grid is as wide as the list of texts, and the caller must delete it.
    auto* grid = new CDS_Grid(int32_t(texts.size()), 1);
    for (size_t i = 0; i < texts.size(); ++i) Set(*grid, int32_t(i), 0, Text(texts[i]));
    return grid;
}

} // namespace

TEST(DsGrid, RectanglesClipAndDisksTakeTheCellsWithinTheRadius)
{
    struct Case {
        const char* name;
        bool disk;
        // A disk reads a and b as its centre and c as its radius; d is ignored.
        double a, b, c, d;  // corners, or centre and radius
        const char* picture;
    } cases[] = {
        {"corners reversed", false, 3, 2, 1, 1, ". . . .\n. 1 1 1\n. 1 1 1\n. . . .\n"},
        {"partly outside", false, -3, -3, 1, 1, "1 1 . .\n1 1 . .\n. . . .\n. . . .\n"},
        {"wholly outside", false, 5, 5, 9, 9, ". . . .\n. . . .\n. . . .\n. . . .\n"},
        {"radius 1", true, 0, 0, 1, 0, "1 1 . .\n1 . . .\n. . . .\n. . . .\n"},
        {"radius 1.5", true, 0, 0, 1.5, 0, "1 1 . .\n1 1 . .\n. . . .\n. . . .\n"},
        {"off-centre", true, 1.5, 1.5, 0.75, 0, ". . . .\n. 1 1 .\n. 1 1 .\n. . . .\n"},
        {"negative radius", true, 2, 2, -1, 0, ". . . .\n. . . .\n. . . .\n. . . .\n"},
        {"far away", true, 1e300, -1e300, 1e10, 0, ". . . .\n. . . .\n. . . .\n. . . .\n"},
    };
    RValue one = Real(1);
    for (const Case& c : cases) {
        // A fresh grid for each case, so each picture shows the cells of that one call over zeros.
        CDS_Grid grid(4, 4);
        // A cell at exactly the radius is taken. From (0,0), cell (1,0) lies at 1 and (1,1) at
        // about 1.41, so radius 1 takes the first only and 1.5 takes both. Disks keep their
        // doubles because 1e300 would not fit an int32_t.
        if (c.disk) CDS_Grid_CombineDisk(&grid, kGridOpSet, c.a, c.b, c.c, &one);
        else CDS_Grid_CombineRegion(&grid, kGridOpSet, int32_t(c.a), int32_t(c.b), int32_t(c.c), int32_t(c.d), &one);
        EXPECT_EQ(Picture(grid), c.picture) << c.name;
    }
}

TEST(DsGrid, AddJoinsTextsAddsNumbersAndMultiplyLeavesTexts)
{
    struct Case {
        RValue cell;
        int32_t op;
        RValue value;
        const char* expected;
    } cases[] = {
        {Text("a"), kGridOpAdd, Text("b"), "string ab"},
        {Text("a"), kGridOpAdd, Real(1), "real 1"},
        {Real(2), kGridOpAdd, Text("b"), "string b"},
        {Int32(5), kGridOpAdd, Real(1), "real 6"},
        {Text("a"), kGridOpMultiply, Real(3), "string a"},
        {Real(2), kGridOpMultiply, Text("3"), "real 2"},
        {Real(2), kGridOpMultiply, Int32(3), "real 6"},
        {Real(2), 7, Real(3), "real 2"},
    };
    for (Case& c : cases) {
        // The result is written into the cell. Adding across kinds replaces it with the value, so
        // "a" plus 1 gives 1; multiplying with a text on either side leaves it, as does the
        // unknown operation 7.
        CDS_Grid_CombineValue(c.op, &c.cell, &c.value);
        EXPECT_EQ(Describe(&c.cell), c.expected) << c.expected;
        RValue_Release(&c.cell);
        RValue_Release(&c.value);
    }

    // Joined texts are not cut at any length.
    RValue cell = Text(std::string(1500, 'x').c_str());
    RValue more = Text(std::string(1500, 'y').c_str());
    CDS_Grid_CombineValue(kGridOpAdd, &cell, &more);
    // Checks all 3000 characters, so a fixed buffer in the join would show up as a shortened text.
    EXPECT_EQ(std::string(RValue_GetStringPtr(&cell)), std::string(1500, 'x') + std::string(1500, 'y'));
    RValue_Release(&cell);
    RValue_Release(&more);
}

TEST(DsGrid, CellsOutsideTheGridAreReportedAndLeftAlone)
{
    ScopedConsoleCapture output(g_pOutputConsole);
    CDS_Grid grid(4, 3);
    RValue one = Real(1);
    // The 7 only names the grid in the message. Column 4 is the first one past a width of 4.
    CDS_Grid_CombineCell(&grid, 7, kGridOpAdd, 4, 0, &one);
    CDS_Grid_CombineCell(&grid, 7, kGridOpAdd, 0, -1, &one);
    EXPECT_EQ(output.Text(), "Grid 7, index out of bounds writing [4,0] - size is [4,3]\n"
                             "Grid 7, index out of bounds writing [0,-1] - size is [4,3]\n");
    EXPECT_EQ(Picture(grid), ". . . .\n. . . .\n. . . .\n");
}

TEST(DsGrid, StatisticsOverMixedCells)
{
    ScopedConsoleCapture output(g_pOutputConsole);
    CDS_Grid grid(3, 1);
    Set(grid, 0, 0, Real(3));
    Set(grid, 1, 0, Text("x"));
    Set(grid, 2, 0, Real(7));
    RValue result = Undefined();
    CDS_Grid_GetMax(&grid, &result, 0, 0, 2, 0);
    EXPECT_EQ(Describe(&result), "string x") << "a text orders after every number";
    EXPECT_EQ(output.Text(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    // The same result variable is used throughout, so each call must replace what the last one
    // left, here a text.
    CDS_Grid_GetMin(&grid, &result, 0, 0, 2, 0);
    EXPECT_EQ(Describe(&result), "real 3");
    CDS_Grid_GetDiskMin(&grid, &result, 1, 0, 1);
    EXPECT_EQ(Describe(&result), "real 3");
    // An area without cells writes nothing, so a caller has to give the result a value beforehand.
    CDS_Grid_GetMax(&grid, &result, 5, 5, 9, 9);
    EXPECT_EQ(Describe(&result), "real 3") << "no cells: the result stays";

    // Drops the warnings captured so far; otherwise the check for silence would see them.
    output.console.text.clear();
    g_DsGridChecks = false;
    CDS_Grid_GetMax(&grid, &result, 0, 0, 2, 0);
    // The switch is global, so it must go back on or later tests would run without the warnings.
    g_DsGridChecks = true;
    EXPECT_EQ(output.Text(), "") << "release mode does not warn";

    Set(grid, 0, 0, Real(2));
    Set(grid, 2, 0, Real(4));
    // The divisor is the number of reals, not of cells: (2 + 4) / 2 = 3, with the text in the
    // middle left out.
    EXPECT_EQ(CDS_Grid_GetMean(&grid, 0, 0, 2, 0), 3.0) << "only the reals count";
    EXPECT_EQ(CDS_Grid_GetDiskSum(&grid, 1, 0, 1), 6.0);
    // Radius 0.5 reaches only the text in column 1, so there is nothing to divide by and the mean
    // is 0.
    EXPECT_EQ(CDS_Grid_GetDiskMean(&grid, 1, 0, 0.5), 0.0) << "no real in the disk";
    Set(grid, 1, 0, Text("10"));
    // 2 + 10 + 4. The earlier text "x" added nothing to the disk sum, but "10" counts here.
    EXPECT_EQ(CDS_Grid_GetSum(&grid, 0, 0, 2, 0), 16.0) << "the sum reads the text as a number";
    RValue_Release(&result);
}

TEST(DsGrid, SearchesFindTheLeastColumnThenTheLeastRow)
{
    CDS_Grid grid(6, 6);
    Set(grid, 3, 0, Text("v"));
    Set(grid, 1, 5, Text("v"));
    RValue v = Text("v"), result = Undefined();
    CDS_Grid_ValueX(&grid, &result, 0, 0, 5, 5, &v);
    EXPECT_EQ(Describe(&result), "real 1");
    // The row belongs to the same match that gives the column, (1,5). The other match, in row 0,
    // loses because its column is 3.
    CDS_Grid_ValueY(&grid, &result, 0, 0, 5, 5, &v);
    EXPECT_EQ(Describe(&result), "real 5");
    CDS_Grid_ValueExists(&grid, &result, 4, 0, 5, 5, &v);
    EXPECT_EQ(Describe(&result), "real 0");
    CDS_Grid_ValueDiskX(&grid, &result, 3, 1, 1, &v);
    EXPECT_EQ(Describe(&result), "real 3");
    // A position search that finds nothing answers -1, whereas the exists searches answer 0.
    CDS_Grid_ValueDiskY(&grid, &result, 0, 0, 1, &v);
    EXPECT_EQ(Describe(&result), "real -1");
    CDS_Grid_ValueDiskExists(&grid, &result, 1, 4, 1, &v);
    EXPECT_EQ(Describe(&result), "real 1");
    RValue_Release(&v);
}

TEST(DsGrid, RegionsOfGridsLandWithTheirFirstCornerAndOverlapWithinOneGrid)
{
    CDS_Grid* row = Row({"a", "b", "c", "d"});
    // Source and target overlap, so the copy must run from the right. From the left, "a" would be
    // written over "b" before "b" was read, and the row would end as "a a a a".
    CDS_Grid_CombineGridRegion(row, kGridOpSet, row, 0, 0, 2, 0, 1, 0);
    EXPECT_EQ(Picture(*row), "a a b c\n");
    // Reversed corners are put in order first: columns 1 to 3 land on 0 to 2, and column 3 keeps
    // its "c".
    CDS_Grid_CombineGridRegion(row, kGridOpSet, row, 3, 0, 1, 0, 0, 0);
    EXPECT_EQ(Picture(*row), "a b c c\n") << "moving left reads upwards";
    // Columns 2 and 3 land on 0 and 1, giving "a" + "c" and "b" + "c"; columns 0 and 1 would land
    // on -2 and -1.
    CDS_Grid_CombineGridRegion(row, kGridOpAdd, row, 0, 0, 3, 0, -2, 0);
    EXPECT_EQ(Picture(*row), "ac bc c c\n") << "columns landing left of the grid are dropped";
    delete row;

    CDS_Grid source(4, 5), target(20, 5);
    RValue one = Real(1);
    CDS_Grid_Clear(&source, &one);
    CDS_Grid_CombineGridRegion(&target, kGridOpSet, &source, 0, 0, 3, 0, 10, 0);
    EXPECT_EQ(CDS_Grid_GetSum(&target, 0, 0, 19, 4), 4.0);
    // Summing just columns 10 to 13 of row 0 shows that the four ones landed there and nowhere
    // else.
    EXPECT_EQ(CDS_Grid_GetSum(&target, 10, 0, 13, 0), 4.0);
    CDS_Grid_CombineGridRegion(&target, kGridOpAdd, &source, 0, 0, 3, 4, 18, 3);
    EXPECT_EQ(CDS_Grid_GetSum(&target, 0, 0, 19, 4), 8.0) << "only the 2 x 2 cells inside the target";
    // Extreme offsets: adding even one column to INT32_MAX overflows 32 bits, so clipping must not
    // wrap round into the grid.
    CDS_Grid_CombineGridRegion(&target, kGridOpAdd, &source, 0, 0, 3, 4, INT32_MAX, INT32_MIN);
    EXPECT_EQ(CDS_Grid_GetSum(&target, 0, 0, 19, 4), 8.0);
}

TEST(DsGrid, ResizeKeepsTheSharedCellsAndCopyOntoItselfKeepsAll)
{
    CDS_Grid grid(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) Set(grid, x, y, Text(std::string(1, char('a' + x + 3 * y)).c_str()));
    // Cells keep their column and row, not their place in a sequence: "c" and "f" go with column
    // 2, and the new row is filled with real 0.
    CDS_Grid_Resize(&grid, 2, 3);
    EXPECT_EQ(Picture(grid), "a b\nd e\n. .\n");
    // Source and target are one grid here, so freeing the target's cells before reading the source
    // would lose them.
    CDS_Grid_Copy(&grid, &grid);
    EXPECT_EQ(Picture(grid), "a b\nd e\n. .\n");

    CDS_Grid copy(1, 1);
    // The copy takes on the source's size as well, growing from 1 x 1 to 2 x 3.
    CDS_Grid_Copy(&copy, &grid);
    EXPECT_EQ(Picture(copy), "a b\nd e\n. .\n");

    // A negative size counts as 0 and leaves no cell array, so the region call below must clip to
    // nothing before it touches a cell.
    CDS_Grid negative(-4, 3);
    EXPECT_EQ(negative.m_Width, 0);
    EXPECT_EQ(negative.m_pCells, nullptr);
    RValue one = Real(1);
    CDS_Grid_CombineRegion(&negative, kGridOpSet, 0, 0, 5, 5, &one);
    CDS_Grid_Resize(&negative, 2, -1);
    EXPECT_EQ(negative.m_Height, 0);
}

TEST(DsGrid, SortMovesWholeRowsByOneColumn)
{
    CDS_Grid grid(2, 4);
    const double keys[] = {3, 1, 4, 2};
    for (int32_t y = 0; y < 4; ++y) {
        Set(grid, 0, y, Real(keys[y]));
        // The letter records the row's original place, so the pictures show whether whole rows
        // moved with their keys.
        Set(grid, 1, y, Text(std::string(1, char('a' + y)).c_str()));
    }
    // A direction of 1 sorts upwards and -1 downwards.
    CDS_Grid_Sort(&grid, 0, 1);
    EXPECT_EQ(Picture(grid), "1 b\n2 d\n3 a\n4 c\n");
    CDS_Grid_Sort(&grid, 0, -1);
    EXPECT_EQ(Picture(grid), "4 c\n3 a\n2 d\n1 b\n");
    // Column 2 is just past the width and -1 just before it; either leaves the rows as they are.
    for (int32_t column : {2, -1}) {
        CDS_Grid_Sort(&grid, column, 1);
        EXPECT_EQ(Picture(grid), "4 c\n3 a\n2 d\n1 b\n") << column;
    }
    // Texts after numbers ascending; NaN keys do not throw the sort off.
    Set(grid, 0, 0, Text("z"));
    Set(grid, 0, 1, Real(NAN));
    CDS_Grid_Sort(&grid, 0, 1);
    // Only the text's place, the last row, is checked; where the NaN row ends up is left open.
    EXPECT_EQ(Describe(CDS_Grid_Cell(&grid, 0, 3)), "string z");
    // A shuffle exchanges cells: every value is still there once.
    CDS_Grid_Shuffle(&grid);
    RValue z = Text("z"), found = Undefined();
    // The search covers both columns because a shuffle can move "z" out of the key column.
    CDS_Grid_ValueExists(&grid, &found, 0, 0, 1, 3, &z);
    EXPECT_EQ(Describe(&found), "real 1");
    RValue_Release(&z);
}
