// ds_grids: rectangles of value cells addressed by column x and row y, with the
// whole-area operations game code uses for level data (set, add and multiply
// over rectangles, disks and regions of other grids; sums, means, extremes and
// searches; sorting rows by a column, shuffling, resizing). The grid owns its
// cells; cells never own nested structures. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

// How a set, add or multiply combines a value into a cell.
enum : int32_t {
    kGridOpSet = 1,
    kGridOpAdd = 2,       // texts join, numbers add, a text and a number: the value
    kGridOpMultiply = 3,  // numbers multiply; a text on either side changes nothing
};

class CDS_Grid {
public:
    // A grid of real 0 cells; a negative size counts as 0.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    RValue* m_pCells = nullptr;  // cell (x, y) is slot x + y * width: row 0 first
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The most cells ds_grid_create and ds_grid_resize make: 1 GiB of values,
// as many as array_create. A larger grid is refused before anything is
// allocated.
constexpr int64_t kDsGridMaxCells = int64_t(1) << 26;

// Whether ds_grid_get_max and its kin warn about areas that mix texts and
// numbers; on until release mode turns the runtime checks off.
extern bool g_DsGridChecks;

// Releases every cell and makes w x h cells of real 0 (none when either is 0).
// A negative size counts as 0; a size no array can hold ends as a failed
// allocation does.
void CDS_Grid_Reset(CDS_Grid* grid, int32_t w, int32_t h);
void CDS_Grid_Free(CDS_Grid* grid);
// Keeps the cells inside both sizes; new cells are real 0.
void CDS_Grid_Resize(CDS_Grid* grid, int32_t w, int32_t h);
// The source's size and cells; a grid copied onto itself keeps its cells.
void CDS_Grid_Copy(CDS_Grid* grid, const CDS_Grid* source);
void CDS_Grid_Clear(CDS_Grid* grid, const RValue* value);

bool CDS_Grid_InBounds(const CDS_Grid* grid, int32_t x, int32_t y);
RValue* CDS_Grid_Cell(const CDS_Grid* grid, int32_t x, int32_t y);
// Stores a copy in a cell the caller knows to be inside the grid.
void CDS_Grid_SetCell(CDS_Grid* grid, int32_t x, int32_t y, const RValue* value);
void CDS_Grid_CombineValue(int32_t op, RValue* cell, const RValue* value);
// Combines into one cell; outside the grid the "writing" bounds line of the
// grid at gridIndex goes to the output console and nothing changes.
void CDS_Grid_CombineCell(CDS_Grid* grid, int32_t gridIndex, int32_t op, int32_t x, int32_t y,
                          const RValue* value);
// The bounds lines of the output console.
void CDS_Grid_ReportOutOfBounds(const CDS_Grid* grid, int32_t gridIndex, int32_t x, int32_t y, bool writing);

// Areas: a rectangle by two corners in any order, clipped to the grid; a disk
// by centre and radius, whose cells lie within the radius of the centre. Both
// are visited column by column, so the first match is the one with the least
// x and then the least y.
void CDS_Grid_CombineRegion(CDS_Grid* grid, int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            const RValue* value);
void CDS_Grid_CombineDisk(CDS_Grid* grid, int32_t op, double cx, double cy, double r, const RValue* value);
// The rectangle of the source (which may be this grid) combined into this one
// with its first corner on (xpos, ypos); cells landing outside are dropped.
void CDS_Grid_CombineGridRegion(CDS_Grid* grid, int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1,
                                int32_t x2, int32_t y2, int32_t xpos, int32_t ypos);

// The sum reads every cell as a number argument (a cell of no numeric reading
// is the getter's fatal error); the other sums and means take only plain
// reals, and a mean of no such cell is 0.
double CDS_Grid_GetSum(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double CDS_Grid_GetMean(const CDS_Grid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double CDS_Grid_GetDiskSum(const CDS_Grid* grid, double cx, double cy, double r);
double CDS_Grid_GetDiskMean(const CDS_Grid* grid, double cx, double cy, double r);
// result takes a copy of the greatest (least) value of any kind; an area with
// no cells leaves it untouched.
void CDS_Grid_GetMax(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void CDS_Grid_GetMin(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void CDS_Grid_GetDiskMax(const CDS_Grid* grid, RValue* result, double cx, double cy, double r);
void CDS_Grid_GetDiskMin(const CDS_Grid* grid, RValue* result, double cx, double cy, double r);

// result: real 1 or 0 (exists), else the column or row of the first equal
// cell, -1 when none.
void CDS_Grid_ValueExists(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const RValue* value);
void CDS_Grid_ValueX(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue* value);
void CDS_Grid_ValueY(const CDS_Grid* grid, RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const RValue* value);
void CDS_Grid_ValueDiskExists(const CDS_Grid* grid, RValue* result, double cx, double cy, double r,
                              const RValue* value);
void CDS_Grid_ValueDiskX(const CDS_Grid* grid, RValue* result, double cx, double cy, double r, const RValue* value);
void CDS_Grid_ValueDiskY(const CDS_Grid* grid, RValue* result, double cx, double cy, double r, const RValue* value);

// Reorders whole rows by the values of one column (direction 1 ascending, -1
// descending); equal rows keep no particular order. Nothing for a column
// outside the grid.
void CDS_Grid_Sort(CDS_Grid* grid, int32_t column, int32_t direction);
// 8 x width x height exchanges of cells drawn from the runtime's generator.
void CDS_Grid_Shuffle(CDS_Grid* grid);
// Every cell, row by row, for the collector.
void CDS_Grid_GCMark(const CDS_Grid* grid, uint32_t* markSet, int bitCount);
