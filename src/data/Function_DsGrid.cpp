// The builtins of grids and the grid entry points of the compiled game. The
// set, add and multiply builtins come in threes over one container operation
// with an operation code. While the runtime checks are on, ds_grid_set and
// ds_grid_get report cells outside the grid on the output console; release
// mode puts quiet forms behind those two names, which still refuse such cells.
#include <algorithm>

#include "code/Code_Function.h"
#include "data/Ds_Common.h"
#include "data/Function_Data_Structures.h"
#include "foundation/Error_Report.h"
#include "foundation/Size_Bound.h"

namespace {

// Handed to the compiled game in place of a cell that cannot be had; never
// written, so every reader sees undefined.
constexpr RValue kNoCell = {{.v64 = 0}, 0, VALUE_UNDEFINED};

// The grid named by argument `index`, or null with the report.
CDS_Grid* FindGrid(const BuiltinArgs& args, int index = 0)
{
    return Ds_Find(g_DsGrids, VVGetInt32(args, index));
}

// False, with the report, for a size of more cells than a grid may hold
// (a negative side counts as 0).
bool GridSizeAllowed(const char* builtin, int32_t width, int32_t height)
{
    return Size_AllowedArea(builtin, width, height, kDsGridMaxCells, "cells");
}

// ds_grid_create(width, height)
void F_DsGridCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t width = VVGetInt32(args, 0);
    const int32_t height = VVGetInt32(args, 1);
    if (!GridSizeAllowed("ds_grid_create", width, height)) {
        DsResult_Real(result, -1.0);
        return;
    }
    DsResult_Real(result, double(DsGrid_Create(width, height)));
}

// ds_grid_resize(id, width, height)
void F_DsGridResize(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t width = VVGetInt32(args, 1);
    const int32_t height = VVGetInt32(args, 2);
    CDS_Grid* grid = Ds_Find(g_DsGrids, id);
    if (grid != nullptr && GridSizeAllowed("ds_grid_resize", width, height)) CDS_Grid_Resize(grid, width, height);
}

// ds_grid_width(id), ds_grid_height(id): 0 for an id that names no grid.
template <int32_t CDS_Grid::*Side>
void F_DsGridSide(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CDS_Grid* grid = FindGrid(args);
    DsResult_Real(result, grid != nullptr ? double(grid->*Side) : 0.0);
}

// ds_grid_clear(id, value)
void F_DsGridClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CDS_Grid* grid = FindGrid(args)) CDS_Grid_Clear(grid, &args[1]);
}

// The cell of (id, x, y) read from the arguments, or null: an id that names
// nothing is reported always, a cell outside the grid only when `report`.
struct CellArgs {
    int32_t id, x, y;
    CDS_Grid* grid;
};
CellArgs ReadCell(const BuiltinArgs& args)
{
    CellArgs cell{VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), nullptr};
    cell.grid = Ds_Find(g_DsGrids, cell.id);
    return cell;
}
RValue* CellOf(const CellArgs& cell, bool writing, bool report)
{
    if (cell.grid == nullptr) return nullptr;
    if (CDS_Grid_InBounds(cell.grid, cell.x, cell.y)) return CDS_Grid_Cell(cell.grid, cell.x, cell.y);
    if (report) CDS_Grid_ReportOutOfBounds(cell.grid, cell.id, cell.x, cell.y, writing);
    return nullptr;
}

enum class SetResult { kNone, kPre, kPost };

// ds_grid_set(id, x, y, value) and its forms; the quiet form (Report false)
// is the release-mode ds_grid_set.
template <SetResult Answer, bool Report>
void F_DsGridSet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue* cell = CellOf(ReadCell(args), true, Report);
    if (cell == nullptr) return;
    if (Answer == SetResult::kPost) DsValue_Assign(&result, cell);
    DsValue_Assign(cell, &args[3]);
    if (Answer == SetResult::kPre) DsValue_Assign(&result, &args[3]);
}

// ds_grid_get(id, x, y): undefined outside the grid; the quiet form is the
// release-mode ds_grid_get.
template <bool Report>
void F_DsGridGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CellArgs cell = ReadCell(args);
    if (cell.grid == nullptr) return;
    DsResult_Held(result, CellOf(cell, false, Report));
}

// ds_grid_add(id, x, y, value), ds_grid_multiply(id, x, y, value): always
// checked.
template <int32_t Op>
void F_DsGridCombine(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CellArgs cell = ReadCell(args);
    if (cell.grid != nullptr) CDS_Grid_CombineCell(cell.grid, cell.id, Op, cell.x, cell.y, &args[3]);
}

// The rectangle of arguments first to first + 3.
struct Rect {
    int32_t x1, y1, x2, y2;
};
Rect ReadRect(const BuiltinArgs& args, int first)
{
    return {VVGetInt32(args, first), VVGetInt32(args, first + 1), VVGetInt32(args, first + 2),
            VVGetInt32(args, first + 3)};
}

struct Disk {
    double cx, cy, r;
};
Disk ReadDisk(const BuiltinArgs& args)
{
    return {VVGetReal(args, 1), VVGetReal(args, 2), VVGetReal(args, 3)};
}

// ds_grid_set_region(id, x1, y1, x2, y2, value) and its add and multiply.
template <int32_t Op>
void F_DsGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Rect rect = ReadRect(args, 1);
    if (CDS_Grid* grid = Ds_Find(g_DsGrids, id))
        CDS_Grid_CombineRegion(grid, Op, rect.x1, rect.y1, rect.x2, rect.y2, &args[5]);
}

// ds_grid_set_disk(id, xm, ym, r, value) and its add and multiply.
template <int32_t Op>
void F_DsGridDisk(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Disk disk = ReadDisk(args);
    if (CDS_Grid* grid = Ds_Find(g_DsGrids, id)) CDS_Grid_CombineDisk(grid, Op, disk.cx, disk.cy, disk.r, &args[4]);
}

// ds_grid_set_grid_region(id, source, x1, y1, x2, y2, xpos, ypos) and its add
// and multiply; the source may be the grid itself.
template <int32_t Op>
void F_DsGridGridRegion(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t sourceId = VVGetInt32(args, 1);
    const Rect rect = ReadRect(args, 2);
    const int32_t xpos = VVGetInt32(args, 6);
    const int32_t ypos = VVGetInt32(args, 7);
    CDS_Grid* grid = Ds_Find(g_DsGrids, id);
    if (grid == nullptr) return;
    const CDS_Grid* source = Ds_Find(g_DsGrids, sourceId);
    if (source != nullptr) CDS_Grid_CombineGridRegion(grid, Op, source, rect.x1, rect.y1, rect.x2, rect.y2, xpos, ypos);
}

// ds_grid_get_sum(id, x1, y1, x2, y2), ds_grid_get_mean(...)
template <double (*Statistic)(const CDS_Grid*, int32_t, int32_t, int32_t, int32_t)>
void F_DsGridRectNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Rect rect = ReadRect(args, 1);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id))
        DsResult_Real(result, Statistic(grid, rect.x1, rect.y1, rect.x2, rect.y2));
}

// ds_grid_get_max(id, x1, y1, x2, y2), ds_grid_get_min(...): the result stays
// as it was for an area without cells.
template <void (*Statistic)(const CDS_Grid*, RValue*, int32_t, int32_t, int32_t, int32_t)>
void F_DsGridRectValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Rect rect = ReadRect(args, 1);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id)) Statistic(grid, &result, rect.x1, rect.y1, rect.x2, rect.y2);
}

// ds_grid_get_disk_sum(id, xm, ym, r), ds_grid_get_disk_mean(...)
template <double (*Statistic)(const CDS_Grid*, double, double, double)>
void F_DsGridDiskNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Disk disk = ReadDisk(args);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id)) DsResult_Real(result, Statistic(grid, disk.cx, disk.cy, disk.r));
}

// ds_grid_get_disk_max(id, xm, ym, r), ds_grid_get_disk_min(...)
template <void (*Statistic)(const CDS_Grid*, RValue*, double, double, double)>
void F_DsGridDiskValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Disk disk = ReadDisk(args);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id)) Statistic(grid, &result, disk.cx, disk.cy, disk.r);
}

// ds_grid_value_exists(id, x1, y1, x2, y2, value), ds_grid_value_x(...), ds_grid_value_y(...)
template <void (*Search)(const CDS_Grid*, RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*)>
void F_DsGridRectSearch(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Rect rect = ReadRect(args, 1);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id))
        Search(grid, &result, rect.x1, rect.y1, rect.x2, rect.y2, &args[5]);
}

// ds_grid_value_disk_exists(id, xm, ym, r, value), ds_grid_value_disk_x(...), ds_grid_value_disk_y(...)
template <void (*Search)(const CDS_Grid*, RValue*, double, double, double, const RValue*)>
void F_DsGridDiskSearch(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const Disk disk = ReadDisk(args);
    if (const CDS_Grid* grid = Ds_Find(g_DsGrids, id)) Search(grid, &result, disk.cx, disk.cy, disk.r, &args[4]);
}

// ds_grid_shuffle(id)
void F_DsGridShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (CDS_Grid* grid = FindGrid(args)) CDS_Grid_Shuffle(grid);
}

// ds_grid_sort(id, column, ascending)
void F_DsGridSort(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t id = VVGetInt32(args, 0);
    const int32_t column = VVGetInt32(args, 1);
    const bool ascending = VVGetBool(args, 2);
    if (CDS_Grid* grid = Ds_Find(g_DsGrids, id)) CDS_Grid_Sort(grid, column, ascending ? 1 : -1);
}

} // namespace

int32_t DsGrid_Create(int32_t width, int32_t height)
{
    return g_DsGrids.Store(new CDS_Grid(width, height));
}

const RValue* DsGrid_GetCellPtr(int32_t id, int32_t x, int32_t y)
{
    const CDS_Grid* grid = Ds_Find(g_DsGrids, id);
    if (grid == nullptr) return &kNoCell;
    if (CDS_Grid_InBounds(grid, x, y)) return CDS_Grid_Cell(grid, x, y);
    if (g_DsGridChecks) CDS_Grid_ReportOutOfBounds(grid, id, x, y, false);
    return grid->m_pCells != nullptr ? grid->m_pCells : &kNoCell;
}

void DsGrid_SelectAccessors(bool checked)
{
    g_DsGridChecks = checked;
    Function_Replace("ds_grid_set", checked ? F_DsGridSet<SetResult::kNone, true> : F_DsGridSet<SetResult::kNone, false>);
    Function_Replace("ds_grid_get", checked ? F_DsGridGet<true> : F_DsGridGet<false>);
}

void Function_DsGrid_Register()
{
    Function_Bind("ds_grid_create", F_DsGridCreate);
    Function_Bind("ds_grid_destroy", F_DsDestroy<CDS_Grid>);
    Function_Bind("ds_grid_copy", F_DsCopy<CDS_Grid>);
    Function_Bind("ds_grid_resize", F_DsGridResize);
    Function_Bind("ds_grid_width", F_DsGridSide<&CDS_Grid::m_Width>);
    Function_Bind("ds_grid_height", F_DsGridSide<&CDS_Grid::m_Height>);
    Function_Bind("ds_grid_clear", F_DsGridClear);
    Function_Bind("ds_grid_set", F_DsGridSet<SetResult::kNone, true>);
    Function_Bind("ds_grid_set_pre", F_DsGridSet<SetResult::kPre, true>);
    Function_Bind("ds_grid_set_post", F_DsGridSet<SetResult::kPost, true>);
    Function_Bind("ds_grid_add", F_DsGridCombine<kGridOpAdd>);
    Function_Bind("ds_grid_multiply", F_DsGridCombine<kGridOpMultiply>);
    Function_Bind("ds_grid_set_region", F_DsGridRegion<kGridOpSet>);
    Function_Bind("ds_grid_add_region", F_DsGridRegion<kGridOpAdd>);
    Function_Bind("ds_grid_multiply_region", F_DsGridRegion<kGridOpMultiply>);
    Function_Bind("ds_grid_set_disk", F_DsGridDisk<kGridOpSet>);
    Function_Bind("ds_grid_add_disk", F_DsGridDisk<kGridOpAdd>);
    Function_Bind("ds_grid_multiply_disk", F_DsGridDisk<kGridOpMultiply>);
    Function_Bind("ds_grid_set_grid_region", F_DsGridGridRegion<kGridOpSet>);
    Function_Bind("ds_grid_add_grid_region", F_DsGridGridRegion<kGridOpAdd>);
    Function_Bind("ds_grid_multiply_grid_region", F_DsGridGridRegion<kGridOpMultiply>);
    Function_Bind("ds_grid_get", F_DsGridGet<true>);
    Function_Bind("ds_grid_get_sum", F_DsGridRectNumber<CDS_Grid_GetSum>);
    Function_Bind("ds_grid_get_max", F_DsGridRectValue<CDS_Grid_GetMax>);
    Function_Bind("ds_grid_get_min", F_DsGridRectValue<CDS_Grid_GetMin>);
    Function_Bind("ds_grid_get_mean", F_DsGridRectNumber<CDS_Grid_GetMean>);
    Function_Bind("ds_grid_get_disk_sum", F_DsGridDiskNumber<CDS_Grid_GetDiskSum>);
    Function_Bind("ds_grid_get_disk_max", F_DsGridDiskValue<CDS_Grid_GetDiskMax>);
    Function_Bind("ds_grid_get_disk_min", F_DsGridDiskValue<CDS_Grid_GetDiskMin>);
    Function_Bind("ds_grid_get_disk_mean", F_DsGridDiskNumber<CDS_Grid_GetDiskMean>);
    Function_Bind("ds_grid_value_exists", F_DsGridRectSearch<CDS_Grid_ValueExists>);
    Function_Bind("ds_grid_value_x", F_DsGridRectSearch<CDS_Grid_ValueX>);
    Function_Bind("ds_grid_value_y", F_DsGridRectSearch<CDS_Grid_ValueY>);
    Function_Bind("ds_grid_value_disk_exists", F_DsGridDiskSearch<CDS_Grid_ValueDiskExists>);
    Function_Bind("ds_grid_value_disk_x", F_DsGridDiskSearch<CDS_Grid_ValueDiskX>);
    Function_Bind("ds_grid_value_disk_y", F_DsGridDiskSearch<CDS_Grid_ValueDiskY>);
    Function_Bind("ds_grid_shuffle", F_DsGridShuffle);
    Function_Bind("ds_grid_sort", F_DsGridSort);
    // The registry starts with the checked forms and the checks on.
    g_DsGridChecks = true;
}
