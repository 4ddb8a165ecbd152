/*
 * Moves an instance towards a goal one step at a time, plans whole routes into a path, and
 * searches grids of cells for a way round the blocked ones. The route planners run the ordinary
 * step functions on the real instance, note where it lands and put it back when they return. The
 * potential step and its planner read one shared set of settings, so changing those alters both.
 * Grids sit in a table indexed by id. A search writes its distance numbers into the grid's own
 * cells, the route is read back from them, and they are wiped before the call ends.
 */
#include "world/MotionPlanning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

#include "code/Code_Error.h"
#include "draw/Draw_State.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Path_Class.h"

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr float kPlannedSpeed = 100.0f;
// Steps in a row that may add no length before potential planning gives up; the 101st ends it.
constexpr int32_t kStallLimit = 100;

PotentialSettings s_settings;

// The index is the grid's id. Destroying a grid leaves a null slot instead of erasing it, so the
// ids of the others stay valid.
std::vector<std::unique_ptr<CGrid>> s_grids;

float DistanceTo(const CInstance* instance, float x, float y)
{
    const float dx = x - instance->x, dy = y - instance->y;
    return std::sqrt(dx * dx + dy * dy);
}

void MoveTowards(CInstance* instance, float x, float y)
{
    // The direction is worked out before the move; afterwards the instance would already stand at
    // (x, y) and the angle would come out as 0.
    Instance_SetDirection(instance, MP_PointDirection(instance->x, instance->y, x, y));
    Instance_SetPosition(instance, x, y);
}

// Turning to t must stay within the largest turn, and both the look-ahead
// place and the step place must be free.
bool TryDirection(CInstance* instance, float t, float stepSize, int32_t target, bool checkAll)
{
    // fmod keeps the sign of its argument, so a candidate of -20 stays -20 and is lifted to 340 by
    // the next line. The instance's direction gets the same treatment, which makes the two
    // comparable.
    float reduced = std::fmod(t, 360.0f);
    if (reduced < 0.0f) reduced += 360.0f;
    float current = std::fmod(instance->direction, 360.0f);
    if (current < 0.0f) current += 360.0f;
    float turn = std::fabs(reduced - current);
    // Takes the shorter way round: from 350 to 10 the plain difference is 340, the real turn 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > s_settings.maxRotation) return false;
    const double radians = reduced * kDegreesToRadians;
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    const float ahead = s_settings.ahead * stepSize;
    // Sine is subtracted because y grows downwards, so 90 degrees moves up. With the default ahead
    // of 3 and a step of 4, the place tested here is 12 away.
    if (!MP_IsFree(instance, instance->x + c * ahead, instance->y - s * ahead, target, checkAll)) return false;
    const float x = instance->x + c * stepSize, y = instance->y - s * stepSize;
    if (!MP_IsFree(instance, x, y, target, checkAll)) return false;
    // Nothing is written until both places have passed, so a refused direction leaves the instance
    // as it was and the caller can try the next one.
    Instance_SetDirection(instance, t);
    Instance_SetPosition(instance, x, y);
    return true;
}

// The position and direction a planned route puts back.
struct SavedPlace {
    explicit SavedPlace(CInstance* instance)
        : instance(instance), x(instance->x), y(instance->y), direction(instance->direction) {}
    // Runs on every way out of a planner, so an early break cannot leave the instance standing
    // somewhere along the route.
    ~SavedPlace()
    {
        Instance_SetPosition(instance, x, y);
        Instance_SetDirection(instance, direction);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;
    CInstance* instance;
    float x, y, direction;
};

// A route is planned to a finite goal only: no step count reaches infinity,
// and a step towards nan goes nowhere.
bool Plannable(float xg, float yg)
{
    return std::isfinite(xg) && std::isfinite(yg);
}

// The route gathered so far, as a path's points.
class Route {
public:
    // False, with the runtime line, once the route has taken kPlanMaxSteps
    // steps: the caller stops there.
    bool Step()
    {
        // Counts before the step is taken: exactly kPlanMaxSteps calls succeed and the next one
        // reports and returns false.
        if (m_steps < kPlanMaxSteps) {
            ++m_steps;
            return true;
        }
        char message[160];
        std::snprintf(message, sizeof(message), "%s :: the route takes more than %d steps; no path was found",
                      Error_RoutineName(), kPlanMaxSteps);
        Error_ReportRuntime(message, false);
        return false;
    }
    void Add(float x, float y)
    {
        // The first point has no segment before it and adds no length. A point equal to the last
        // one adds 0, which is how the potential planner notices a stall.
        if (!m_points.empty()) {
            const float dx = x - m_points.back().x, dy = y - m_points.back().y;
            // Summed as the path measures itself, segment after segment.
            m_length += std::sqrt(dx * dx + dy * dy);
        }
        m_points.push_back({x, y, kPlannedSpeed});
    }
    float Length() const { return m_length; }
    // Into the path (straight, open), rebuilt once; reversed for a route
    // gathered from its goal.
    void Into(CPath* path, bool reversed = false)
    {
        if (reversed) std::reverse(m_points.begin(), m_points.end());
        path->kind = kPathKindStraight;
        path->closed = false;
        // The points are moved out, so a Route is finished after this call and must not be used to
        // fill a second path.
        CPath_SetPoints(path, std::move(m_points));
    }

private:
    std::vector<PathPoint> m_points;
    float m_length = 0.0f;
    int32_t m_steps = 0;
};

} // namespace

bool MP_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll)
{
    // The two sides answer opposite questions: the tests for everything say whether the place is
    // free, the one for a target says whether it is hit, hence the negation below.
    if (target == kTargetAll)
        return checkAll ? Collision_PlaceEmpty(instance, x, y) : Collision_PlaceFree(instance, x, y);
    return !Collision_PlaceMeeting(instance, x, y, target);
}

float MP_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    // A vertical line is decided by the sign of dy alone, and two equal points give 0.
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : dy < 0.0f ? 90.0f : 0.0f;
    const float a = float(std::atan2(dy, dx) / kDegreesToRadians);
    // With y growing downwards atan2 is negative for upward lines. Going (1, -1) gives -45 and
    // returns 45; going (1, 1) gives 45 and returns 315; straight left gives 180 and returns 180.
    return a <= 0.0f ? -a : 360.0f - a;
}

bool MP_LinearStep(CInstance* instance, float xg, float yg, float stepSize, int32_t target, bool checkAll)
{
    if (instance->x == xg && instance->y == yg) return true;
    const float d = DistanceTo(instance, xg, yg);
    bool reached = false;
    float x = xg, y = yg;
    // A goal within one step is taken exactly instead of being overshot.
    if (stepSize >= d) {
        reached = true;
    } else {
        // Goes the share stepSize / d of each offset: from (0, 0) to (30, 40) with a step of 5, d
        // is 50 and the new place is (3, 4).
        x = instance->x + (xg - instance->x) * stepSize / d;
        y = instance->y + (yg - instance->y) * stepSize / d;
    }
    // A blocked step changes neither position nor direction. MP_LinearPath relies on this to see
    // that the way is shut.
    if (MP_IsFree(instance, x, y, target, checkAll)) MoveTowards(instance, x, y);
    return reached;
}

bool MP_PotentialStep(CInstance* instance, float xg, float yg, float stepSize, int32_t target, bool checkAll)
{
    if (instance->x == xg && instance->y == yg) return true;
    // The last step goes straight to the goal without the turn limit or the look-ahead, and counts
    // as arrival even when the place is taken.
    if (stepSize >= DistanceTo(instance, xg, yg)) {
        if (MP_IsFree(instance, xg, yg, target, checkAll)) MoveTowards(instance, xg, yg);
        return true;
    }
    const float goal = MP_PointDirection(instance->x, instance->y, xg, yg);
    // Fans out from the goal's direction, trying the lower angle first: with the default step of
    // 10 and a goal at 90 the order is 90, 80, 100, 70, 110 and so on, up to 170 degrees either
    // side. The first direction that passes is taken, so swapping the two calls changes which side
    // of an obstacle is chosen.
    for (float m = 0.0f; m < 180.0f; m += s_settings.rotationStep) {
        if (TryDirection(instance, goal - m, stepSize, target, checkAll)) return false;
        if (TryDirection(instance, goal + m, stepSize, target, checkAll)) return false;
    }
    // No direction passed, often because the turn limit ruled out the open ones. Turning on the
    // spot brings other directions within reach of the next step.
    if (s_settings.onSpot != 0) Instance_SetDirection(instance, instance->direction + s_settings.maxRotation);
    return false;
}

void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot)
{
    s_settings.maxRotation = maxRotation < 1.0f ? 1.0f : maxRotation;
    // The lower bound keeps the search in MP_PotentialStep finite: a step of 0 would never raise
    // its angle to 180.
    s_settings.rotationStep = rotationStep < 1.0f ? 1.0f : rotationStep;
    s_settings.ahead = ahead < 1.0f ? 1.0f : ahead;
    s_settings.onSpot = onSpot ? 1 : 0;
}

const PotentialSettings& MP_GetPotentialSettings()
{
    return s_settings;
}

bool MP_LinearPath(CInstance* instance, CPath* path, float xg, float yg, float stepSize, int32_t target,
                   bool checkAll)
{
    // These refusals come before anything is touched, so the path keeps its old points. A step of
    // 0 or less would never get nearer the goal.
    if (path == nullptr || stepSize <= 0.0f || !Plannable(xg, yg)) return false;
    SavedPlace saved(instance);
    Route route;
    bool reached = false;
    while (route.Step()) {
        const float x = instance->x, y = instance->y;
        route.Add(x, y);
        if (MP_LinearStep(instance, xg, yg, stepSize, target, checkAll)) {
            // The goal is added as the last point even when the instance was kept from it by an
            // obstacle, since the step reports distance and not entry.
            route.Add(xg, yg);
            reached = true;
            break;
        }
        // A straight step that did not move would fail the same way every time, so planning stops
        // at once.
        if (instance->x == x && instance->y == y) break;
    }
    // The path is replaced on failure too, by the part of the route gathered so far.
    route.Into(path);
    return reached;
}

bool MP_PotentialPath(CInstance* instance, CPath* path, float xg, float yg, float stepSize, float factor,
                      int32_t target, bool checkAll)
{
    if (path == nullptr || factor < 1.0f || stepSize <= 0.0f || !Plannable(xg, yg)) return false;
    SavedPlace saved(instance);
    Route route;
    route.Add(instance->x, instance->y);
    // The length budget: with a factor of 4 and a goal 100 away, planning ends once the route is
    // longer than 400.
    const float longest = DistanceTo(instance, xg, yg) * factor;
    float lastLength = route.Length();
    int32_t stalled = 0;
    bool reached = false;
    while (route.Step()) {
        if (MP_PotentialStep(instance, xg, yg, stepSize, target, checkAll)) {
            route.Add(xg, yg);
            reached = true;
            break;
        }
        route.Add(instance->x, instance->y);
        if (route.Length() > longest) break;
        // Turning on the spot adds a point in the same place, so the length stays equal. Some of
        // that is normal: at the default 30 degrees a full turn takes 12 steps. Real movement sets
        // the count back to 0.
        if (route.Length() == lastLength) {
            if (++stalled > kStallLimit) break;
        } else {
            stalled = 0;
        }
        lastLength = route.Length();
    }
    route.Into(path);
    return reached;
}

// ---- Grids ------------------------------------------------------------------

CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : left(left), top(top), cellWidth(cellWidth), cellHeight(cellHeight), hcells(hcells < 0 ? 0 : hcells),
      vcells(vcells < 0 ? 0 : vcells), cells(size_t(this->hcells) * size_t(this->vcells), 0)
{
}

int32_t CGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                     int32_t cellHeight)
{
    auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellWidth, cellHeight);
    for (size_t i = 0; i < s_grids.size(); ++i) {
        if (s_grids[i] == nullptr) {
            // The lowest empty slot is reused, so the id of a destroyed grid may later name a
            // different one.
            s_grids[i] = std::move(grid);
            return int32_t(i);
        }
    }
    s_grids.push_back(std::move(grid));
    return int32_t(s_grids.size()) - 1;
}

CGrid* CGrid_Get(int32_t id)
{
    return id >= 0 && id < int32_t(s_grids.size()) ? s_grids[size_t(id)].get() : nullptr;
}

void CGrid_Destroy(int32_t id)
{
    if (CGrid_Get(id) != nullptr) s_grids[size_t(id)].reset();
}

void MPGrid_DestroyAll()
{
    // Drops the slots along with the grids, so the next grid created gets id 0 again.
    s_grids.clear();
}

void CGrid_SetCell(int32_t id, int32_t i, int32_t j, int32_t value)
{
    CGrid* grid = CGrid_Get(id);
    if (grid != nullptr && grid->InGrid(i, j)) grid->At(i, j) = value;
}

int32_t CGrid_GetCell(int32_t id, int32_t i, int32_t j)
{
    CGrid* grid = CGrid_Get(id);
    return grid != nullptr && grid->InGrid(i, j) ? grid->At(i, j) : -1;
}

void CGrid_ClearAll(int32_t id)
{
    if (CGrid* grid = CGrid_Get(id)) std::fill(grid->cells.begin(), grid->cells.end(), 0);
}

namespace {

// A cell's corner in the room along one axis, as a real: a grid placed far
// out or with large cells reaches past the integer range.
double CellCorner(int32_t origin, int32_t index, int32_t size)
{
    return double(origin) + double(index) * double(size);
}

// The cell range under [lo, hi] on one axis, clamped to the grid; a cell
// size of 0 or less covers nothing rather than dividing by it.
bool CellRange(int32_t lo, int32_t hi, int32_t origin, int32_t size, int32_t count, int32_t& first,
               int32_t& last)
{
    if (size <= 0) return false;
    // Corners may come in either order.
    if (lo > hi) std::swap(lo, hi);
    // In 64 bits: room coordinates far from the grid must not overflow.
    first = int32_t(std::max<int64_t>((int64_t(lo) - origin) / size, 0));
    // Both ends are inclusive. With origin 0 and size 32, the range 40 to 100 covers cells 1 to 3;
    // in a grid of 3 cells last is held at 2. A grid without cells gets last -1 and so covers
    // nothing.
    last = int32_t(std::min<int64_t>((int64_t(hi) - origin) / size, int64_t(count) - 1));
    return first <= last;
}

template <typename Visit>
void ForCellsUnder(CGrid* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit)
{
    int32_t i0, i1, j0, j1;
    if (!CellRange(x1, x2, grid->left, grid->cellWidth, grid->hcells, i0, i1) ||
        !CellRange(y1, y2, grid->top, grid->cellHeight, grid->vcells, j0, j1))
        return;
    // Indices that reach visit are already inside the grid, so callbacks use At without a check of
    // their own. The inner loop over j follows the storage order of the cells.
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j) visit(i, j);
}

} // namespace

void CGrid_SetRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    CGrid* grid = CGrid_Get(id);
    if (grid == nullptr) return;
    ForCellsUnder(grid, x1, y1, x2, y2, [&](int32_t i, int32_t j) { grid->At(i, j) = value; });
}

void CGrid_AddInstance(int32_t id, CInstance* instance, bool precise)
{
    CGrid* grid = CGrid_Get(id);
    if (grid == nullptr) return;
    // The range of cells comes from the box fields, so they are brought up to date first.
    Instance_RefreshBBox(instance);
    ForCellsUnder(grid, instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom,
                  [&](int32_t i, int32_t j) {
                      int32_t& cell = grid->At(i, j);
                      if (!precise) {
                          cell = -1;
                          return;
                      }
                      // Blocking is never undone here, so a cell blocked earlier can skip the
                      // costly shape test.
                      if (cell == -1) return;
                      const float x = float(CellCorner(grid->left, i, grid->cellWidth));
                      const float y = float(CellCorner(grid->top, j, grid->cellHeight));
                      // The far edges are one less than the cell size: a cell of 32 at 0 is tested
                      // from 0 to 31, so neighbouring cells do not share an edge.
                      if (Instance_CollisionRectangle(instance, x, y, x + float(grid->cellWidth - 1),
                                                      y + float(grid->cellHeight - 1), true))
                          cell = -1;
                  });
}

namespace {

struct Cell {
    int32_t i, j;
};

// Neighbour offsets: left, right, up, down, then the diagonals in the order
// the search numbers them and, for the walk back, the order it prefers.
constexpr Cell kStraight[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
// Must stay in step with the beside table in Search, which is indexed by the same k.
constexpr Cell kSearchDiagonals[4] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
// The order settles which of several equally numbered diagonal cells the walk back takes, and so
// the shape of the route.
constexpr Cell kWalkDiagonals[4] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

bool CellOf(const CGrid* grid, int32_t x, int32_t y, Cell& cell)
{
    if (grid->cellWidth <= 0 || grid->cellHeight <= 0) return false;
    // Checked before dividing, because division rounds towards 0: an x of -5 with left 0 would
    // otherwise land in cell 0.
    if (x < grid->left || y < grid->top) return false;
    const int64_t i = (int64_t(x) - grid->left) / grid->cellWidth;
    const int64_t j = (int64_t(y) - grid->top) / grid->cellHeight;
    // The far edge is outside: 3 cells of 32 from 0 end at 95, and 96 gives index 3.
    if (i >= grid->hcells || j >= grid->vcells) return false;
    cell = {int32_t(i), int32_t(j)};
    return true;
}

bool FreeAt(CGrid* grid, int32_t i, int32_t j)
{
    // A numbered cell is not 0 and so counts as taken. This is what stops the search from queueing
    // a cell twice.
    return grid->InGrid(i, j) && grid->At(i, j) == 0;
}

// Numbers the cells reached from the start breadth first; true when the
// goal cell was taken from the queue.
bool Search(CGrid* grid, Cell start, Cell goal, bool allowDiagonals)
{
    std::deque<Cell> queue;
    // The start gets 1 rather than 0, since 0 would still read as free. Its neighbours get 2,
    // theirs 3 and so on.
    grid->At(start.i, start.j) = 1;
    queue.push_back(start);
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        if (c.i == goal.i && c.j == goal.j) return true;
        const int32_t w = grid->At(c.i, c.j) + 1;
        bool free[4];
        // Both sets of neighbours are read before any number is written; once the straight ones
        // are numbered they would read as taken and no diagonal could pass.
        for (int k = 0; k < 4; ++k) free[k] = FreeAt(grid, c.i + kStraight[k].i, c.j + kStraight[k].j);
        bool freeDiagonal[4];
        for (int k = 0; k < 4; ++k)
            freeDiagonal[k] = FreeAt(grid, c.i + kSearchDiagonals[k].i, c.j + kSearchDiagonals[k].j);
        for (int k = 0; k < 4; ++k) {
            if (!free[k]) continue;
            grid->At(c.i + kStraight[k].i, c.j + kStraight[k].j) = w;
            queue.push_back({c.i + kStraight[k].i, c.j + kStraight[k].j});
        }
        if (!allowDiagonals) continue;
        // A corner is only cut when both cells beside it are free too:
        // left-down needs left and down, and so on.
        const bool beside[4] = {free[0] && free[3], free[0] && free[2], free[1] && free[3], free[1] && free[2]};
        for (int k = 0; k < 4; ++k) {
            if (!freeDiagonal[k] || !beside[k]) continue;
            grid->At(c.i + kSearchDiagonals[k].i, c.j + kSearchDiagonals[k].j) = w;
            queue.push_back({c.i + kSearchDiagonals[k].i, c.j + kSearchDiagonals[k].j});
        }
    }
    return false;
}

bool NumberedAt(CGrid* grid, int32_t i, int32_t j, int32_t value)
{
    return grid->InGrid(i, j) && grid->At(i, j) == value;
}

void BuildRoute(CGrid* grid, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, Cell start, Cell goal,
                bool allowDiagonals)
{
    Route route;
    route.Add(float(xg), float(yg));
    Cell c = goal;
    while (!(c.i == start.i && c.j == start.j)) {
        // Each step back goes to a neighbour numbered one lower: a goal numbered 4 leads to 3, 2
        // and then the start at 1. Straight neighbours are preferred to diagonal ones.
        const int32_t wanted = grid->At(c.i, c.j) - 1;
        bool moved = false;
        for (const Cell& d : kStraight) {
            if (NumberedAt(grid, c.i + d.i, c.j + d.j, wanted)) {
                c = {c.i + d.i, c.j + d.j};
                moved = true;
                break;
            }
        }
        if (!moved && allowDiagonals) {
            for (const Cell& d : kWalkDiagonals) {
                if (NumberedAt(grid, c.i + d.i, c.j + d.j, wanted)) {
                    c = {c.i + d.i, c.j + d.j};
                    moved = true;
                    break;
                }
            }
        }
        if (!moved) break;  // cannot happen on a numbered route; never loop forever
        // The start cell's centre is left out, as the exact start point is added after the loop.
        if (c.i == start.i && c.j == start.j) break;
        // Cell 2 of width 32 in a grid at 0 has its centre at 64 + 16 = 80; the half is
        // whole-number division, so a width of 33 also adds 16.
        route.Add(float(CellCorner(grid->left, c.i, grid->cellWidth) + grid->cellWidth / 2),
                  float(CellCorner(grid->top, c.j, grid->cellHeight) + grid->cellHeight / 2));
    }
    route.Add(float(xs), float(ys));
    // Gathered from goal to start, hence reversed. With both ends in one cell the path is just the
    // two given points.
    route.Into(path, true);
}

} // namespace

bool CGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowDiagonals)
{
    CGrid* grid = CGrid_Get(id);
    if (grid == nullptr || path == nullptr) return false;
    Cell start, goal;
    // Both ends are checked before the search writes its first number, so these returns leave
    // nothing to wipe.
    if (!CellOf(grid, xs, ys, start) || grid->At(start.i, start.j) == -1) return false;
    if (!CellOf(grid, xg, yg, goal) || grid->At(goal.i, goal.j) == -1) return false;
    const bool found = Search(grid, start, goal, allowDiagonals);
    if (found) BuildRoute(grid, path, xs, ys, xg, yg, start, goal, allowDiagonals);
    // Wipes the numbers whether or not a route was found, or the next search would take those
    // cells for occupied. It must follow BuildRoute, which reads them; blocked cells keep their
    // -1.
    for (int32_t& cell : grid->cells)
        if (cell > 0) cell = 0;
    return found;
}

void CGrid_Draw(int32_t id)
{
    CGrid* grid = CGrid_Get(id);
    if (grid == nullptr) return;
    for (int32_t i = 0; i < grid->hcells; ++i) {
        for (int32_t j = 0; j < grid->vcells; ++j) {
            const uint32_t colour = grid->At(i, j) == -1 ? 0x0000FFu : 0x008000u;
            const float x = float(CellCorner(grid->left, i, grid->cellWidth));
            const float y = float(CellCorner(grid->top, j, grid->cellHeight));
            // Drawn at the full cell size, so neighbouring rectangles meet without a gap.
            Draw_RectangleColour(x, y, x + float(grid->cellWidth), y + float(grid->cellHeight), colour, colour,
                                 colour, colour, false);
        }
    }
}
