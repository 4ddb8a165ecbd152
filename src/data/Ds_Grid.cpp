/*
 * Carries out whole-area work on one flat array of RValue cells: resizing, combining, totals,
 * extremes, searches, sorting and shuffling. A rectangle or disk is first clipped to a CellBox;
 * ForEachInBox then hands its cells to a small visitor, which gathers an answer or changes the
 * cell. Combining writes meet in CDS_Grid_CombineValue, which decides what an operation means for
 * texts and numbers. The cell array and the two sizes belong together: CDS_Grid_Reset sets all
 * three, and CDS_Grid_Resize detaches the old array before calling it.
 */
#include "data/Ds_Grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/Ds_Containers.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Random.h"
#include "foundation/VVObjectBase.h"

// Read by Extreme alone here: false skips the test for mixed kinds and so the warning, while the
// greatest or least value found stays the same.
bool g_DsGridChecks = true;

namespace {

// The cells an area covers, clipped to the grid: columns x0 to x1 and rows y0
// to y1, both ends included; empty when x0 > x1 or y0 > y1.
struct CellBox {
    int32_t x0, y0, x1, y1;
};

// Corners may come in any order and lie outside the grid: on a 10 x 10 grid (12, 3) and (-2, 5)
// give columns 0 to 9 and rows 3 to 5. A rectangle wholly outside comes out reversed, which is the
// empty box: columns 12 to 15 give x0 = 12 and x1 = 9.
CellBox RectangleBox(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {std::max(0, std::min(x1, x2)), std::max(0, std::min(y1, y2)),
            std::min(grid->m_Width - 1, std::max(x1, x2)), std::min(grid->m_Height - 1, std::max(y1, y2))};
}

// The box of a disk, worked out in doubles so that no centre or radius can
// overflow an integer; a NaN bound leaves the box to the grid's edge and the
// disk test then takes no cell.
CellBox DiskBox(const CDS_Grid* grid, double cx, double cy, double r)
{
    // The argument order matters here and below: std::max and std::min answer their first argument
    // when the second is NaN, so the grid's edge has to stand first. For cx = 3.5 and r = 1.2 the
    // columns are 2 to 5, a little wider than the disk; InDisk then drops 2 and 5.
    const double x0 = std::max(0.0, std::floor(cx - r));
    const double y0 = std::max(0.0, std::floor(cy - r));
    const double x1 = std::min(double(grid->m_Width - 1), std::ceil(cx + r));
    const double y1 = std::min(double(grid->m_Height - 1), std::ceil(cy + r));
    // This has to come before the casts: a disk far off the grid can have a bound no int32_t
    // holds. Once x0 <= x1 and y0 <= y1, all four lie between 0 and the grid's last column or row.
    if (!(x0 <= x1) || !(y0 <= y1)) return {0, 0, -1, -1};
    return {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
}

// Compares squares, which spares the square root; a cell exactly on the radius belongs to the
// disk. A NaN in the centre or radius makes the comparison false.
bool InDisk(int32_t x, int32_t y, double cx, double cy, double r)
{
    const double dx = double(x) - cx;
    const double dy = double(y) - cy;
    return dx * dx + dy * dy <= r * r;
}

// Visits the box's cells column by column; visit answers false to stop. A box
// empty on either side has no cells, so not even its columns are walked: a
// grid may be 2^31 - 1 wide and 0 high.
template <typename Visit> void ForEachInBox(const CDS_Grid* grid, const CellBox& box, Visit visit)
{
    if (box.x0 > box.x1 || box.y0 > box.y1) return;
    // Clipping keeps x1 and y1 at most one below the grid's size, so stepping past the last cell
    // cannot overflow the counter.
    for (int32_t x = box.x0; x <= box.x1; ++x)
        for (int32_t y = box.y0; y <= box.y1; ++y)
            if (!visit(x, y, CDS_Grid_Cell(grid, x, y))) return;
}

template <typename Visit> void ForEachInRect(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             Visit visit)
{
    ForEachInBox(grid, RectangleBox(grid, x1, y1, x2, y2), visit);
}

template <typename Visit> void ForEachInDisk(const CDS_Grid* grid, double cx, double cy, double r, Visit visit)
{
    // A cell of the box outside the disk answers true, so the walk goes on without it; for a cell
    // inside, the visitor's own answer decides whether to stop.
    ForEachInBox(grid, DiskBox(grid, cx, cy, r), [&](int32_t x, int32_t y, RValue* cell) {
        return !InDisk(x, y, cx, cy, r) || visit(x, y, cell);
    });
}

RValue* AllocCells(int64_t count)
{
    // The cells are numbered with 32-bit integers; no more can be addressed.
    if (count > INT32_MAX) MemoryManager_OutOfMemory(sizeof(RValue) * size_t(count));
    // The last argument asks for zeroed memory, which CDS_Grid_Reset relies on to get cells of
    // real 0.
    return static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
}

int64_t CellCount(const CDS_Grid* grid)
{
    // Widened before the multiplication: 50000 x 50000 is 2500000000, more than an int32_t holds.
    return int64_t(grid->m_Width) * grid->m_Height;
}

// Lets go of what the cells hold but not of the array itself, which the caller frees afterwards. A
// null array is fine with a count of 0.
void ReleaseCells(RValue* cells, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) DsValue_Release(&cells[i]);
}

// Sums and means over the plain reals of an area (kind word exactly 0).
struct RealTotal {
    double sum = 0.0;
    int32_t count = 0;
    // The visitors below collect their answer in their own members and the walk takes its visitor
    // by value, so callers pass std::ref; a plain copy would collect the answer and then be thrown
    // away.
    bool operator()(int32_t, int32_t, const RValue* cell)
    {
        if (cell->kind == VALUE_REAL) {
            sum += cell->val;
            ++count;
        }
        return true;
    }
    // An area without plain reals gives 0 instead of a division by zero.
    double Mean() const { return count == 0 ? 0.0 : sum / count; }
};

// The best of an area by the sign of the comparison: 1 for the greatest, -1
// for the least; the first of equal values stays.
struct Extreme {
    int sign;
    const RValue* best = nullptr;
    bool mixed = false;
    bool operator()(int32_t, int32_t, const RValue* cell)
    {
        if (best == nullptr) {
            best = cell;
            return true;
        }
        // Comparing with the best so far is enough to notice every mix: until the first cell of
        // the other sort turns up, the best is of the same sort as all cells before it.
        if (g_DsGridChecks && ((best->kind == VALUE_STRING) != (cell->kind == VALUE_STRING))) mixed = true;
        // With sign 1, a best of 3 against a cell of 5 compares below 0 and the cell takes over;
        // with sign -1 the product is above 0 and 3 stays. Equal values give 0, hence the first
        // one stays.
        if (DsValue_Compare(best, cell) * sign < 0) best = cell;
        return true;
    }
    // Runs once after the walk, so a mixed area gives one warning and not one for each cell.
    void Give(RValue* result, const char* operation) const
    {
        if (best == nullptr) return;
        if (mixed)
            g_pOutputConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n",
                                     operation);
        DsValue_Assign(result, best);
    }
};

// The first cell equal to the value: its position, or none.
struct Search {
    const RValue* value;
    int32_t x = -1, y = -1;
    bool operator()(int32_t cx, int32_t cy, const RValue* cell)
    {
        // Equality is that of DsValue_Equal; answering false at the first match ends the walk,
        // which is what makes the position the first in column order.
        if (!DsValue_Equal(cell, value)) return true;
        x = cx;
        y = cy;
        return false;
    }
};

enum class Answer { kExists, kX, kY };

// Clipped columns start at 0, so an x of -1 can stand for "not found". The old result is released
// first because RValue_SetReal is used here as a plain overwrite.
void Give(RValue* result, const Search& search, Answer answer)
{
    DsValue_Release(result);
    switch (answer) {
    case Answer::kExists:
        RValue_SetReal(result, search.x >= 0 ? 1.0 : 0.0);
        break;
    case Answer::kX:
        RValue_SetReal(result, double(search.x));
        break;
    case Answer::kY:
        RValue_SetReal(result, double(search.y));
        break;
    }
}

void SearchRect(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                const RValue* value, Answer answer)
{
    Search search{value};
    ForEachInRect(grid, x1, y1, x2, y2, std::ref(search));
    Give(result, search, answer);
}

void SearchDisk(const CDS_Grid* grid, RValue* result, double cx, double cy, double r, const RValue* value,
                Answer answer)
{
    Search search{value};
    ForEachInDisk(grid, cx, cy, r, std::ref(search));
    Give(result, search, answer);
}

// Exchanges the bare structures: each value still has exactly one cell holding it, so no reference
// is taken or dropped.
void SwapRaw(RValue* a, RValue* b)
{
    const RValue held = *a;
    *a = *b;
    *b = held;
}

} // namespace

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
{
    // The members' initial values (no cells, 0 x 0) are set before this runs, so Reset finds
    // nothing to release.
    CDS_Grid_Reset(this, width, height);
}

CDS_Grid::~CDS_Grid()
{
    CDS_Grid_Free(this);
}

void CDS_Grid_Reset(CDS_Grid* grid, int32_t w, int32_t h)
{
    // The old sizes still have to be in place here, since they tell how many cells there are to
    // release.
    ReleaseCells(grid->m_pCells, CellCount(grid));
    if (grid->m_pCells != nullptr) MemoryManager_Free(grid->m_pCells);
    grid->m_pCells = nullptr;
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Zero-filled slots read as real 0.
    if (w != 0 && h != 0) grid->m_pCells = AllocCells(int64_t(w) * h);
    // A grid with one side 0 keeps the other: 5 x 0 has width 5 and a null array. No cell of it is
    // in bounds, so the null array is not indexed.
    grid->m_Width = w;
    grid->m_Height = h;
}

void CDS_Grid_Free(CDS_Grid* grid)
{
    // Leaves a valid 0 x 0 grid, which may be reset to a new size or freed once more.
    CDS_Grid_Reset(grid, 0, 0);
}

void CDS_Grid_Resize(CDS_Grid* grid, int32_t w, int32_t h)
{
    RValue* oldCells = grid->m_pCells;
    const int32_t oldWidth = grid->m_Width;
    const int32_t oldHeight = grid->m_Height;
    // Detaches the old array and zeroes the sizes, so that Reset makes the new cells without
    // releasing the old ones, which are still needed below.
    grid->m_pCells = nullptr;
    grid->m_Width = 0;
    grid->m_Height = 0;
    CDS_Grid_Reset(grid, w, h);
    // The kept cells move whole; the rest of the old cells are let go of.
    const int32_t keptWidth = std::min(oldWidth, grid->m_Width);
    const int32_t keptHeight = std::min(oldHeight, grid->m_Height);
    for (int32_t y = 0; y < keptHeight; ++y) {
        for (int32_t x = 0; x < keptWidth; ++x) {
            // A cell's slot depends on the width, so the array cannot be copied as one block:
            // going from 3 to 4 columns, cell (1, 1) moves from slot 4 to slot 5.
            RValue* old = &oldCells[size_t(x) + size_t(y) * size_t(oldWidth)];
            *CDS_Grid_Cell(grid, x, y) = *old;
            // The new cell now holds the value's reference. Marking the old slot undefined keeps
            // ReleaseCells from dropping that same reference below.
            RValue_SetUndefined(old);
        }
    }
    ReleaseCells(oldCells, int64_t(oldWidth) * oldHeight);
    if (oldCells != nullptr) MemoryManager_Free(oldCells);
}

void CDS_Grid_Copy(CDS_Grid* grid, const CDS_Grid* source)
{
    // Without this test Reset would release the cells about to be copied.
    if (source == grid) return;
    CDS_Grid_Reset(grid, source->m_Width, source->m_Height);
    const int64_t count = CellCount(grid);
    // Unlike the raw moves in Resize, this leaves both grids holding their values, so each cell
    // goes through DsValue_Assign.
    for (int64_t i = 0; i < count; ++i) DsValue_Assign(&grid->m_pCells[i], &source->m_pCells[i]);
}

void CDS_Grid_Clear(CDS_Grid* grid, const RValue* value)
{
    // The value may be a cell of this very grid and would be overwritten during the walk, so a
    // pinned local copy is what gets stored.
    RValue held;
    RValue_Pin(&held, value);
    ForEachInRect(grid, 0, 0, grid->m_Width - 1, grid->m_Height - 1, [&](int32_t, int32_t, RValue* cell) {
        DsValue_Assign(cell, &held);
        return true;
    });
    RValue_Unpin(&held);
}

bool CDS_Grid_InBounds(const CDS_Grid* grid, int32_t x, int32_t y)
{
    return x >= 0 && x < grid->m_Width && y >= 0 && y < grid->m_Height;
}

// Does no bounds check; the caller makes sure of x and y, with CDS_Grid_InBounds or by clipping.
// With width 10, cell (2, 3) is slot 32.
RValue* CDS_Grid_Cell(const CDS_Grid* grid, int32_t x, int32_t y)
{
    return &grid->m_pCells[size_t(x) + size_t(y) * size_t(grid->m_Width)];
}

void CDS_Grid_SetCell(CDS_Grid* grid, int32_t x, int32_t y, const RValue* value)
{
    DsValue_Assign(CDS_Grid_Cell(grid, x, y), value);
}

// The cell's and the value's kinds are read before anything is written, as the two may be the same
// cell when a grid is combined with itself. An unknown op changes nothing.
void CDS_Grid_CombineValue(int32_t op, RValue* cell, const RValue* value)
{
    const bool cellText = cell->kind == VALUE_STRING;
    const bool valueText = value->kind == VALUE_STRING;
    switch (op) {
    case kGridOpSet:
        DsValue_Assign(cell, value);
        break;
    case kGridOpAdd:
        if (cellText && valueText) {
            const char* left = RValue_GetStringPtr(cell);
            const char* right = RValue_GetStringPtr(value);
            // Joined in full, however long: the text is built before the cell
            // lets go of its own.
            std::string joined = left != nullptr ? left : "";
            joined += right != nullptr ? right : "";
            RValue_SetString(cell, joined.c_str());
        } else if (cellText || valueText) {
            DsValue_Assign(cell, value);
        } else {
            // Both numbers are read before the cell is released, for the value may be that same
            // cell. The result is a real whatever numeric kinds went in: int32 2 and int64 3 leave
            // real 5.
            const double sum = DsValue_ToReal(cell) + DsValue_ToReal(value);
            DsValue_Release(cell);
            RValue_SetReal(cell, sum);
        }
        break;
    case kGridOpMultiply:
        if (!cellText && !valueText) {
            // Worked out ahead of the release for the same reason as the sum.
            const double product = DsValue_ToReal(cell) * DsValue_ToReal(value);
            DsValue_Release(cell);
            RValue_SetReal(cell, product);
        }
        break;
    default:
        break;
    }
}

void CDS_Grid_ReportOutOfBounds(const CDS_Grid* grid, int32_t gridIndex, int32_t x, int32_t y, bool writing)
{
    g_pOutputConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", gridIndex,
                             writing ? "writing" : "reading", x, y, grid->m_Width, grid->m_Height);
}

void CDS_Grid_CombineCell(CDS_Grid* grid, int32_t gridIndex, int32_t op, int32_t x, int32_t y,
                          const RValue* value)
{
    // The index serves the message only; the grid itself has already been looked up by the caller.
    if (!CDS_Grid_InBounds(grid, x, y)) {
        CDS_Grid_ReportOutOfBounds(grid, gridIndex, x, y, true);
        return;
    }
    CDS_Grid_CombineValue(op, CDS_Grid_Cell(grid, x, y), value);
}

void CDS_Grid_CombineRegion(CDS_Grid* grid, int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            const RValue* value)
{
    ForEachInRect(grid, x1, y1, x2, y2, [&](int32_t, int32_t, RValue* cell) {
        CDS_Grid_CombineValue(op, cell, value);
        return true;
    });
}

void CDS_Grid_CombineDisk(CDS_Grid* grid, int32_t op, double cx, double cy, double r, const RValue* value)
{
    ForEachInDisk(grid, cx, cy, r, [&](int32_t, int32_t, RValue* cell) {
        CDS_Grid_CombineValue(op, cell, value);
        return true;
    });
}

void CDS_Grid_CombineGridRegion(CDS_Grid* grid, int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1,
                                int32_t x2, int32_t y2, int32_t xpos, int32_t ypos)
{
    // In 64 bits: corners and targets far outside either grid cannot overflow.
    int64_t xs = std::max<int64_t>(0, std::min(x1, x2));
    // Clips the wanted rectangle to the source here; the target's edges are dealt with next.
    int64_t xe = std::min<int64_t>(source->m_Width - 1, std::max(x1, x2));
    int64_t ys = std::max<int64_t>(0, std::min(y1, y2));
    int64_t ye = std::min<int64_t>(source->m_Height - 1, std::max(y1, y2));
    int64_t toX = xpos;
    int64_t toY = ypos;
    // A target left of the grid skips as many source columns as would land outside: with xpos -2
    // and xs 0, source column 2 becomes the first and lands on column 0. Rows do likewise.
    if (toX < 0) {
        xs -= toX;
        toX = 0;
    }
    if (toY < 0) {
        ys -= toY;
        toY = 0;
    }
    // Cuts the far end to the room left in the target: columns 0 to 9 placed at 3 in a grid 5 wide
    // leave xe = 0 + (5 - 1 - 3) = 1, so columns 0 and 1 land on 3 and 4. A target beyond the last
    // column makes xe less than xs, and nothing is copied.
    xe = std::min(xe, xs + (grid->m_Width - 1 - toX));
    ye = std::min(ye, ys + (grid->m_Height - 1 - toY));
    if (xs > xe || ys > ye) return;
    // Within one grid a copy that moves right or down reads from the far end,
    // so every source cell is read before it is overwritten.
    const bool xDown = xs < toX;
    // Each axis picks its own direction. The row order matters within one grid when the columns
    // stay in place: moving rows 0 to 2 down by one reads row 2, then 1, then 0.
    const bool yDown = ys < toY;
    for (int64_t i = 0; i <= xe - xs; ++i) {
        const int64_t x = xDown ? xe - i : xs + i;
        for (int64_t j = 0; j <= ye - ys; ++j) {
            const int64_t y = yDown ? ye - j : ys + j;
            // Worked out from the source position and not from the loop counter, so it holds in
            // either direction.
            const int64_t dx = x - xs + toX;
            const int64_t dy = y - ys + toY;
            if (dx < 0 || dy < 0 || dx >= grid->m_Width || dy >= grid->m_Height) continue;
            if (x < 0 || y < 0 || x >= source->m_Width || y >= source->m_Height) continue;
            CDS_Grid_CombineValue(op, CDS_Grid_Cell(grid, int32_t(dx), int32_t(dy)),
                                  CDS_Grid_Cell(source, int32_t(x), int32_t(y)));
        }
    }
}

double CDS_Grid_GetSum(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    double sum = 0.0;
    ForEachInRect(grid, x1, y1, x2, y2, [&](int32_t, int32_t, const RValue* cell) {
        // Takes the cell as if it were argument 0 of a builtin, so numeric kinds other than a
        // plain real count too, which they do not in the mean or the disk totals.
        sum += VVGetReal(BuiltinArgs(cell), 0);
        return true;
    });
    return sum;
}

// The sum is divided by the number of plain reals, not of cells: 2, 4 and a text give 3.
double CDS_Grid_GetMean(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    RealTotal total;
    ForEachInRect(grid, x1, y1, x2, y2, std::ref(total));
    return total.Mean();
}

double CDS_Grid_GetDiskSum(const CDS_Grid* grid, double cx, double cy, double r)
{
    RealTotal total;
    ForEachInDisk(grid, cx, cy, r, std::ref(total));
    return total.sum;
}

double CDS_Grid_GetDiskMean(const CDS_Grid* grid, double cx, double cy, double r)
{
    RealTotal total;
    ForEachInDisk(grid, cx, cy, r, std::ref(total));
    return total.Mean();
}

void CDS_Grid_GetMax(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The first member is the sign: 1 looks for the greatest, and CDS_Grid_GetMin passes -1 for
    // the least.
    Extreme extreme{1};
    ForEachInRect(grid, x1, y1, x2, y2, std::ref(extreme));
    extreme.Give(result, "ds_grid_get_max");
}

void CDS_Grid_GetMin(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Extreme extreme{-1};
    ForEachInRect(grid, x1, y1, x2, y2, std::ref(extreme));
    extreme.Give(result, "ds_grid_get_min");
}

void CDS_Grid_GetDiskMax(const CDS_Grid* grid, RValue* result, double cx, double cy, double r)
{
    Extreme extreme{1};
    ForEachInDisk(grid, cx, cy, r, std::ref(extreme));
    extreme.Give(result, "ds_grid_get_max");
}

void CDS_Grid_GetDiskMin(const CDS_Grid* grid, RValue* result, double cx, double cy, double r)
{
    Extreme extreme{-1};
    ForEachInDisk(grid, cx, cy, r, std::ref(extreme));
    extreme.Give(result, "ds_grid_get_disk_min");
}

void CDS_Grid_ValueExists(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const RValue* value)
{
    SearchRect(grid, result, x1, y1, x2, y2, value, Answer::kExists);
}

void CDS_Grid_ValueX(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue* value)
{
    SearchRect(grid, result, x1, y1, x2, y2, value, Answer::kX);
}

void CDS_Grid_ValueY(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue* value)
{
    SearchRect(grid, result, x1, y1, x2, y2, value, Answer::kY);
}

void CDS_Grid_ValueDiskExists(const CDS_Grid* grid, RValue* result, double cx, double cy, double r,
                              const RValue* value)
{
    SearchDisk(grid, result, cx, cy, r, value, Answer::kExists);
}

void CDS_Grid_ValueDiskX(const CDS_Grid* grid, RValue* result, double cx, double cy, double r, const RValue* value)
{
    SearchDisk(grid, result, cx, cy, r, value, Answer::kX);
}

void CDS_Grid_ValueDiskY(const CDS_Grid* grid, RValue* result, double cx, double cy, double r, const RValue* value)
{
    SearchDisk(grid, result, cx, cy, r, value, Answer::kY);
}

void CDS_Grid_Sort(CDS_Grid* grid, int32_t column, int32_t direction)
{
    if (column < 0 || column >= grid->m_Width) return;
    const int32_t height = grid->m_Height;
    // After the sort, order[i] is the old row that belongs at row i: a column of 3, 1, 2 sorted
    // ascending gives 1, 2, 0. Sorting these numbers leaves the cells in place while they are
    // being compared.
    std::vector<int32_t> order(static_cast<size_t>(height));
    for (int32_t i = 0; i < height; ++i) order[size_t(i)] = i;
    // A merge sort: it stays inside the list whatever the comparison answers
    // (equal within the precision is not transitive, and NaN is unordered).
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        // A direction of -1 turns the sign of the comparison round.
        return DsValue_Compare(CDS_Grid_Cell(grid, column, a), CDS_Grid_Cell(grid, column, b)) * direction < 0;
    });
    // Whole rows move raw, so no reference count changes.
    const size_t rowBytes = sizeof(RValue) * size_t(grid->m_Width);
    // A snapshot of all cells: writing row i destroys its old contents, which a later row may
    // still need. With the order 1, 2, 0, row 2 takes old row 0 after row 0 was overwritten.
    std::vector<RValue> scratch(grid->m_pCells, grid->m_pCells + CellCount(grid));
    for (int32_t i = 0; i < height; ++i) {
        const int32_t from = order[size_t(i)];
        // Rows already in place need no copy.
        if (from != i)
            std::memcpy(static_cast<void*>(CDS_Grid_Cell(grid, 0, i)), &scratch[size_t(from) * size_t(grid->m_Width)],
                        rowBytes);
    }
}

void CDS_Grid_Shuffle(CDS_Grid* grid)
{
    const int32_t width = grid->m_Width;
    const int32_t height = grid->m_Height;
    // The count is 64-bit, as eight times the cells may pass an int32_t. An empty grid gives 0, so
    // no number is drawn and no cell touched; a 3 x 2 grid makes 48 draws of two positions.
    for (int64_t n = CellCount(grid) * 8; n > 0; --n) {
        const int32_t x1 = Random_IRandom(width);
        const int32_t x2 = Random_IRandom(width);
        const int32_t y1 = Random_IRandom(height);
        const int32_t y2 = Random_IRandom(height);
        // Drawing the same cell twice uses up a turn without an exchange.
        if (x1 != x2 || y1 != y2) SwapRaw(CDS_Grid_Cell(grid, x1, y1), CDS_Grid_Cell(grid, x2, y2));
    }
}

void CDS_Grid_GCMark(const CDS_Grid* grid, uint32_t* markSet, int bitCount)
{
    // The count fits the cast because AllocCells refuses more than INT32_MAX cells.
    DsValues_Mark(grid->m_pCells, int32_t(CellCount(grid)), markSet, bitCount);
}
