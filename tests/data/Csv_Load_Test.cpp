// load_csv: lines and fields into a new grid of strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Csv_Load.h"
#include "data/Ds_Grid.h"
#include "data/FileBuiltinsFixture.h"

namespace {

using Csv = FileBuiltinsTest;

// The grid's cells row by row, "|" between cells and "/" between rows.
std::string Cells(int32_t index)
{
    const CDS_Grid* grid = g_DsGrids.Get(index);
    if (grid == nullptr) return "<no grid>";
    std::string text;
    for (int32_t y = 0; y < grid->m_Height; ++y) {
        if (y > 0) text += "/";
        for (int32_t x = 0; x < grid->m_Width; ++x) {
            if (x > 0) text += "|";
            text += DescribeValue(*CDS_Grid_Cell(grid, x, y));
        }
    }
    return text;
}

TEST_F(Csv, LinesAndFieldsFillAGridOfStrings)
{
    struct Case {
        std::string bytes;
        std::string cells;
    } cases[] = {
        {"a,b\n1,2\n", "'a'|'b'/'1'|'2'"},
        {"a,b\r\n1,2", "'a'|'b'/'1'|'2'"},  // the last line needs no line end
        {"a,b\r1,2\r", "'a'|'b'/'1'|'2'"},
        {"1,\"x,y\",3\n", "'1'|'x,y'|'3'"},
        {"\"a\"\"b\"\n", "'a\"b'"},
        {"a,b,c\n1\n\n1,2,3,4\n", "'a'|'b'|'c'/'1'|0|0/''|0|0/'1'|'2'|'3'"},
        {"single", "'single'"},
    };
    for (const Case& c : cases) {
        files.Write("game/table.csv", c.bytes);
        EXPECT_EQ(Cells(int32_t(Real("load_csv", {MakeText("table.csv")}))), c.cells) << c.bytes;
    }
}

TEST_F(Csv, NothingToReadGivesNoGrid)
{
    files.Write("game/empty.csv", "");
    EXPECT_EQ(Real("load_csv", {MakeText("empty.csv")}), -1.0);
    EXPECT_EQ(Real("load_csv", {MakeText("missing.csv")}), -1.0);
    EXPECT_EQ(Real("load_csv", {MakeReal(4)}), -1.0);
    EXPECT_NE(errors.Take().find("load_csv - parameter should be a filename"), std::string::npos);
    // A grid no memory could hold is refused, not attempted.
    const std::string wide = std::string(20000, ',') + "\n" + std::string(20000, '\n');
    EXPECT_EQ(CSV_LoadTextToGrid(wide.data(), wide.size()), -1);
}

} // namespace
