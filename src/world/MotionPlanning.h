// Motion planning: stepping an instance towards a goal in a straight line or
// around obstacles (a potential-field search of directions), planning whole
// routes into paths without moving the instance, and grids of cells searched
// breadth first for a route from cell to cell. Grids live in a table by id
// until destroyed or the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CPath;

// Obstacles: with target -3 solid instances (every instance with checkAll);
// with an object target its instances and its descendants'.
bool MP_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);
// Degrees from (x1, y1) to (x2, y2): 0 right, 90 up, y growing downwards.
float MP_PointDirection(float x1, float y1, float x2, float y2);

// One step towards the goal; true when the goal was within the step, whether
// or not the place there was free.
bool MP_LinearStep(CInstance* instance, float xg, float yg, float stepSize, int32_t target, bool checkAll);
bool MP_PotentialStep(CInstance* instance, float xg, float yg, float stepSize, int32_t target, bool checkAll);
// The shared settings of the potential step; numbers below 1 become 1.
void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
struct PotentialSettings {
    float maxRotation = 30.0f;
    float rotationStep = 10.0f;
    float ahead = 3.0f;
    int32_t onSpot = 1;
};
const PotentialSettings& MP_GetPotentialSettings();
// The most steps a planned route takes: a route of a million pixels at a step
// of one, longer than any room. Planning that would take more stops there
// with a runtime line and finds nothing.
constexpr int32_t kPlanMaxSteps = 1000000;
// The route into the path (straight, open, speeds 100), built once from the
// points gathered; the instance's position and direction are restored. False
// when the goal is not reached, in kPlanMaxSteps steps or at all; a goal at
// inf or nan is never reached and leaves the path as it was.
bool MP_LinearPath(CInstance* instance, CPath* path, float xg, float yg, float stepSize, int32_t target,
                   bool checkAll);
bool MP_PotentialPath(CInstance* instance, CPath* path, float xg, float yg, float stepSize, float factor,
                      int32_t target, bool checkAll);

// The most cells mp_grid_create makes: 1 GiB of them. A larger grid is
// refused before anything is allocated.
constexpr int64_t kMpGridMaxCells = int64_t(1) << 28;

// A grid of cells over the room: -1 blocked, 0 free; positive numbers only
// while a search runs. Cell (i, j) is cells[i * vcells + j].
class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid() = default;

    int32_t left, top, cellWidth, cellHeight, hcells, vcells;
    std::vector<int32_t> cells;

    bool InGrid(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < hcells && j < vcells; }
    int32_t& At(int32_t i, int32_t j) { return cells[size_t(i) * size_t(vcells) + size_t(j)]; }
};

// The first empty slot of the table, or a new one; cells of a size that is
// negative count as none.
int32_t CGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                     int32_t cellHeight);
// Null for an id outside the table or an empty slot.
CGrid* CGrid_Get(int32_t id);
void CGrid_Destroy(int32_t id);
void MPGrid_DestroyAll();
void CGrid_SetCell(int32_t id, int32_t i, int32_t j, int32_t value);
// -1 outside the grid or for a missing grid.
int32_t CGrid_GetCell(int32_t id, int32_t i, int32_t j);
void CGrid_ClearAll(int32_t id);
// The cells under the rectangle of room coordinates, corners in any order.
void CGrid_SetRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
// Blocks the cells under the instance's box; precisely, only those whose
// rectangle meets its shape.
void CGrid_AddInstance(int32_t id, CInstance* instance, bool precise);
// The breadth-first route from start to goal into the path, through the
// centres of the cells between them; false (and the path untouched) when
// either end is outside the grid or blocked, or no route exists.
bool CGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowDiagonals);
void CGrid_Draw(int32_t id);
