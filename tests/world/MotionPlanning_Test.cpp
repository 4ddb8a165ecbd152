// Motion planning: straight and potential-field steps and routes around
// ten-pixel boxes, and the breadth-first search of motion grids, through the
// mp_* builtins where a caller sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/Ds_Grid.h"
#include "data/Ds_Tables.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/MotionPlanning.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

Points PointsOf(int32_t path)
{
    Points out;
    for (const PathPoint& p : Path_Data(path)->points) out.push_back({p.x, p.y});
    return out;
}

// obj_ship and obj_wall, ten-pixel boxes with the origin at the top left.
class Planning : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_ship", -100}, {"obj_wall", -100}});
        WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        Run_Room->m_Width = 1000;
        Run_Room->m_Height = 1000;
        Path_Init();
        m_path = Path_Add();
    }
    void TearDown() override
    {
        MP_PotentialSettings(30, 10, 3, true);
        MPGrid_DestroyAll();
        Path_FreeAll();
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
    }
    CInstance* Add(int32_t id, int32_t objectIndex, float x, float y, bool solid = false)
    {
        return World_AddAt(id, objectIndex, x, y, solid);
    }
    RValue Call(const char* name, std::vector<double> numbers, CInstance* self = nullptr)
    {
        std::vector<RValue> args;
        for (double d : numbers) args.push_back(MakeReal(d));
        return CallBuiltin(name, std::move(args), self);
    }
    double CallReal(const char* name, std::vector<double> numbers, CInstance* self = nullptr)
    {
        return CallForReal(name, std::move(numbers), self);
    }
    BuiltinRegistryScope m_registry;
    SpriteDouble m_sprites;
    int32_t m_path = -1;
};

TEST_F(Planning, GridPathGoesAroundBlockedCells)
{
    // 5 x 5 cells of 10 pixels; column 2 blocked from row 0 to row 3.
    const double grid = CallReal("mp_grid_create", {0, 0, 5, 5, 10, 10});
    EXPECT_EQ(grid, 0.0);
    CallReal("mp_grid_add_rectangle", {grid, 25, 38, 20, 0});  // corners swapped
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(CallReal("mp_grid_get_cell", {grid, 2, double(row)}), row < 4 ? -1.0 : 0.0) << row;

    EXPECT_EQ(CallReal("mp_grid_path", {grid, double(m_path), 5, 5, 45, 5, 0}), 1.0);
    const Points around = {{5, 5},   {5, 15},  {5, 25},  {5, 35},  {5, 45},  {15, 45}, {25, 45},
                           {35, 45}, {35, 35}, {35, 25}, {35, 15}, {35, 5},  {45, 5}};
    EXPECT_EQ(PointsOf(m_path), around);
    EXPECT_FALSE(Path_Data(m_path)->closed);
    EXPECT_EQ(Path_Data(m_path)->points[3].speed, 100.0f);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            ASSERT_EQ(CallReal("mp_grid_get_cell", {grid, double(i), double(j)}), i == 2 && j < 4 ? -1.0 : 0.0);

    // Blocking row 4 of column 2 as well leaves no route; cells are reset.
    CallReal("mp_grid_add_cell", {grid, 2, 4});
    EXPECT_EQ(CallReal("mp_grid_path", {grid, double(m_path), 5, 5, 45, 5, 1}), 0.0);
    EXPECT_EQ(PointsOf(m_path), around);
    EXPECT_EQ(CallReal("mp_grid_get_cell", {grid, 0, 0}), 0.0);
    EXPECT_EQ(CallReal("mp_grid_get_cell", {grid, 1, 1}), 0.0);
}

TEST_F(Planning, GridPathTakesDiagonalsButNeverCutsACorner)
{
    const double grid = CallReal("mp_grid_create", {100, 100, 5, 5, 10, 10});
    const double path = m_path;
    EXPECT_EQ(CallReal("mp_grid_path", {grid, path, 105, 105, 145, 145, 1}), 1.0);
    EXPECT_EQ(PointsOf(m_path), (Points{{105, 105}, {115, 115}, {125, 125}, {135, 135}, {145, 145}}));

    CallReal("mp_grid_add_cell", {grid, 1, 0});
    EXPECT_EQ(CallReal("mp_grid_path", {grid, path, 105, 105, 115, 115, 1}), 1.0);
    EXPECT_EQ(PointsOf(m_path), (Points{{105, 105}, {105, 115}, {115, 115}}));

    struct Case {
        const char* what;
        double xs, ys, xg, yg, expected;
    } cases[] = {
        {"same cell", 101, 102, 108, 109, 1},
        {"start blocked", 112, 102, 145, 145, 0},
        {"goal blocked", 145, 145, 112, 102, 0},
        {"start left of the grid", 99, 105, 145, 145, 0},
        {"goal past the last cell", 105, 105, 150, 105, 0},
    };
    for (const Case& c : cases) {
        CPath_Clear(Path_Data(m_path));
        CPath_AddPoint(Path_Data(m_path), 1, 1, 100);
        EXPECT_EQ(CallReal("mp_grid_path", {grid, path, c.xs, c.ys, c.xg, c.yg, 1}), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(PointsOf(m_path), (Points{{1, 1}})) << c.what;
        }
    }
    EXPECT_EQ(PointsOf(m_path).size(), 1u);
    CallReal("mp_grid_path", {grid, path, 101, 102, 108, 109, 1});
    EXPECT_EQ(PointsOf(m_path), (Points{{101, 102}, {108, 109}}));
}

// A grid may stand anywhere an integer reaches, with cells as large: the
// room places of its cells are taken as reals, never as sums that pass the
// integer range.
TEST_F(Planning, AGridAcrossTheIntegerRangePlacesItsCellsInTheRoom)
{
    // Four cells of 2^30 pixels from the range's low end: cell 2 starts at 0.
    const double wide = CallReal("mp_grid_create", {-2147483648.0, 0, 4, 1, 1073741824.0, 10});
    Add(100001, 1, 10, 0);
    CallReal("mp_grid_add_instances", {wide, 1, 1});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CallReal("mp_grid_get_cell", {wide, double(i), 0}), i == 2 ? -1.0 : 0.0) << i;

    const double open = CallReal("mp_grid_create", {-2147483648.0, 0, 4, 1, 1073741824.0, 10});
    EXPECT_EQ(CallReal("mp_grid_path", {open, double(m_path), -2147483638.0, 5, 1073741834.0, 5, 0}), 1.0);
    EXPECT_EQ(PointsOf(m_path),
              (Points{{-2147483648.0f, 5}, {-536870912.0f, 5}, {536870912.0f, 5}, {1073741824.0f, 5}}));
}

TEST_F(Planning, GridTableCellsAndInstances)
{
    EXPECT_EQ(CallReal("mp_grid_create", {0, 0, 4, 3, 10, 10}), 0.0);
    EXPECT_EQ(CallReal("mp_grid_create", {0, 0, 4, 3, 10, 10}), 1.0);
    CallReal("mp_grid_destroy", {0});
    EXPECT_EQ(CallReal("mp_grid_get_cell", {0, 0, 0}), -1.0);  // empty slot
    EXPECT_EQ(CallReal("mp_grid_create", {0, 0, 4, 3, 10, 10}), 0.0);
    EXPECT_EQ(CallReal("mp_grid_get_cell", {0, 4, 0}), -1.0);
    EXPECT_EQ(CallReal("mp_grid_get_cell", {0, 0, -1}), -1.0);
    EXPECT_EQ(CallReal("mp_grid_get_cell", {7, 0, 0}), -1.0);

    // A wall at (12, 3) covers columns 1 and 2 of rows 0 and 1; a destroyed one nothing.
    Add(100001, 1, 12, 3);
    Add(100002, 1, 35, 25)->marked = 1;
    CallReal("mp_grid_add_instances", {0, 1, 0});
    const int32_t expected[4][3] = {{0, 0, 0}, {-1, -1, 0}, {-1, -1, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(CGrid_GetCell(0, i, j), expected[i][j]) << i << "," << j;
    CallReal("mp_grid_clear_rectangle", {0, 19, 0, 12, 9});
    EXPECT_EQ(CGrid_GetCell(0, 1, 0), 0);
    EXPECT_EQ(CGrid_GetCell(0, 1, 1), -1);

    const int32_t ds = g_DsGrids.Store(new CDS_Grid(4, 3));
    CallReal("mp_grid_to_ds_grid", {0, double(ds)});
    EXPECT_EQ(CDS_Grid_Cell(g_DsGrids.Get(ds), 2, 1)->val, -1.0);
    EXPECT_EQ(CDS_Grid_Cell(g_DsGrids.Get(ds), 1, 0)->val, 0.0);
    ErrorCapture errors;
    const int32_t small = g_DsGrids.Store(new CDS_Grid(3, 3));
    CallReal("mp_grid_to_ds_grid", {0, double(small)});
    EXPECT_NE(errors.Take().find("Error, grid sizes do not match (mp_grid_to_ds_grid) "), std::string::npos);
    CallReal("mp_grid_to_ds_grid", {5, double(ds)});
    EXPECT_NE(errors.Take().find("Invalid source or destination grid"), std::string::npos);
    CallReal("mp_grid_clear_all", {0});
    EXPECT_EQ(CGrid_GetCell(0, 2, 1), 0);
    g_DsGrids.Destroy(ds);
    g_DsGrids.Destroy(small);
}

TEST_F(Planning, PathBuiltinsRefuseAMissingPath)
{
    ErrorCapture errors;
    CInstance* ship = Add(100001, 0, 0, 0);
    for (const char* name : {"mp_linear_path", "mp_potential_path", "mp_grid_path"}) {
        RValue result = Call(name, {9, 9, 0, 0, 0, 0, 0}, ship);  // the grid path names it second
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << name << " " << DescribeValue(result);
        EXPECT_NE(errors.Take().find("Trying to assign to a non-existing path."), std::string::npos) << name;
    }
}

TEST_F(Planning, LinearStepsAndRoutes)
{
    CInstance* ship = Add(100001, 0, 0, 0);
    Add(100002, 1, 50, 0, true);

    EXPECT_EQ(CallReal("mp_linear_step", {20, 0, 4, 0}, ship), 0.0);
    EXPECT_EQ(ship->x, 4.0f);
    EXPECT_EQ(ship->direction, 0.0f);
    // A blocked goal within one step: reached, not moved.
    Instance_SetPosition(ship, 38, 0);
    EXPECT_EQ(CallReal("mp_linear_step", {45, 0, 10, 0}, ship), 1.0);
    EXPECT_EQ(ship->x, 38.0f);
    // Non-solid obstacles count only with checkall, or as the _object target.
    Add(100003, 1, 38, 27);
    Instance_SetPosition(ship, 38, 15);
    EXPECT_EQ(CallReal("mp_linear_step", {38, 25, 5, 1}, ship), 0.0);
    EXPECT_EQ(ship->y, 15.0f);
    EXPECT_EQ(CallReal("mp_linear_step_object", {38, 25, 5, 1}, ship), 0.0);
    EXPECT_EQ(ship->y, 15.0f);
    EXPECT_EQ(CallReal("mp_linear_step", {38, 25, 5, 0}, ship), 0.0);
    EXPECT_EQ(ship->y, 20.0f);
    EXPECT_EQ(ship->direction, 270.0f);

    // Into the wall: no route, the points up to the wall, the ship unmoved.
    Instance_SetPosition(ship, 0, 0);
    Instance_SetDirection(ship, 45);
    EXPECT_EQ(CallReal("mp_linear_path", {double(m_path), 100, 0, 10, 0}, ship), 0.0);
    EXPECT_EQ(PointsOf(m_path), (Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(ship->x, 0.0f);
    EXPECT_EQ(ship->direction, 45.0f);
    EXPECT_EQ(CallReal("mp_linear_path", {double(m_path), 0, 35, 10, 0}, ship), 1.0);
    EXPECT_EQ(PointsOf(m_path), (Points{{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 35}}));
    EXPECT_EQ(ship->y, 0.0f);
    EXPECT_EQ(CallReal("mp_linear_path", {double(m_path), 0, 35, 0, 0}, ship), 0.0);
}

TEST_F(Planning, PotentialStepsTurnAroundObstacles)
{
    CallReal("mp_potential_settings", {0, 0, 0, 0});
    const PotentialSettings& s = MP_GetPotentialSettings();
    EXPECT_EQ(s.maxRotation, 1.0f);
    EXPECT_EQ(s.rotationStep, 1.0f);
    EXPECT_EQ(s.ahead, 1.0f);
    EXPECT_EQ(s.onSpot, 0);
    CallReal("mp_potential_settings", {30, 10, 3, 1});

    // Boxed in on every side: it turns on the spot by the largest turn.
    CInstance* ship = Add(100001, 0, 100, 100);
    for (auto [x, y] : {std::pair{100, 85}, {100, 115}, {85, 100}, {115, 100}, {85, 85}, {115, 85}, {85, 115},
                        {115, 115}})
        Add(100100 + x + y, 1, float(x), float(y), true);
    Instance_SetDirection(ship, 10);
    EXPECT_EQ(CallReal("mp_potential_step", {300, 100, 10, 0}, ship), 0.0);
    EXPECT_EQ(ship->x, 100.0f);
    EXPECT_EQ(ship->direction, 40.0f);

    // In the open it heads straight for the goal and arrives.
    CInstance* free = Add(100002, 0, 500, 500);
    int steps = 0;
    while (CallReal("mp_potential_step", {560, 500, 10, 0}, free) == 0.0 && steps < 20) ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(free->x, 560.0f);

    // A route around a wall reaches the goal and leaves the ship where it was.
    CInstance* runner = Add(100003, 0, 600, 600);
    Add(100004, 1, 640, 600, true);
    EXPECT_EQ(CallReal("mp_potential_path", {double(m_path), 700, 600, 5, 4, 0}, runner), 1.0);
    EXPECT_EQ(runner->x, 600.0f);
    const Points route = PointsOf(m_path);
    EXPECT_EQ(route.front(), (std::pair<float, float>{600, 600}));
    EXPECT_EQ(route.back(), (std::pair<float, float>{700, 600}));
    EXPECT_GT(route.size(), 20u);
    // Too short a factor: the route gives up.
    EXPECT_EQ(CallReal("mp_potential_path", {double(m_path), 700, 600, 5, 1, 0}, runner), 0.0);
    EXPECT_EQ(CallReal("mp_potential_path", {double(m_path), 700, 600, 5, 0.5, 0}, runner), 0.0);
}

TEST_F(Planning, APotentialRouteThatCannotMoveGivesUp)
{
    CInstance* ship = Add(100001, 0, 100, 100);
    for (auto [x, y] : {std::pair{100, 85}, {100, 115}, {85, 100}, {115, 100}, {85, 85}, {115, 85}, {85, 115},
                        {115, 115}})
        Add(100100 + x + y, 1, float(x), float(y), true);
    EXPECT_EQ(CallReal("mp_potential_path", {double(m_path), 300, 100, 10, 100, 0}, ship), 0.0);
    EXPECT_EQ(Path_Data(m_path)->points.size(), 102u);  // the start and 101 stalled steps
}

// Each planner gathers its route and builds the path once, so planning is
// linear in the route's length: one rebuild of the path, however long.
TEST_F(Planning, ARouteIsBuiltIntoItsPathOnce)
{
    CInstance* ship = Add(100001, 0, 0, 0);
    const double path = m_path;
    struct Case {
        const char* builtin;
        std::vector<double> args;
        size_t points;
        std::pair<float, float> last;
    } const cases[] = {
        {"mp_linear_path", {path, 5000, 0, 1, 0}, 5001, {5000, 0}},
        {"mp_potential_path", {path, 5000, 0, 1, 4, 0}, 5001, {5000, 0}},
        {"mp_grid_path", {0, path, 5, 5, 995, 5, 0}, 100, {995, 5}},
    };
    ASSERT_EQ(CallReal("mp_grid_create", {0, 0, 100, 1, 10, 10}), 0.0);
    for (const Case& c : cases) {
        const uint64_t before = CPath_RecomputeCount();
        EXPECT_EQ(CallReal(c.builtin, c.args, ship), 1.0) << c.builtin;
        EXPECT_EQ(CPath_RecomputeCount() - before, 1u) << c.builtin;
        EXPECT_EQ(Path_Data(m_path)->points.size(), c.points) << c.builtin;
        EXPECT_EQ(PointsOf(m_path).back(), c.last) << c.builtin;
        EXPECT_FALSE(Path_Data(m_path)->closed) << c.builtin;
    }
    EXPECT_EQ(ship->x, 0.0f);
}

// A route is bounded in steps: one of kPlanMaxSteps steps is planned, one
// step more stops with a line and finds nothing. A goal at inf or nan is never
// reached, and the path stays as it was.
TEST_F(Planning, ARouteIsBoundedInStepsAndAGoalAtInfinityIsNotReached)
{
    ErrorCapture errors;
    CInstance* ship = Add(100001, 0, 0, 0);
    const double path = m_path;
    // A route rebuilt at every point would take hours at the bound: stop here.
    const std::pair<const char*, std::vector<double>> shortRoutes[] = {
        {"mp_linear_path", {path, 5, 0, 1, 0}}, {"mp_potential_path", {path, 5, 0, 1, 4, 0}}};
    for (const auto& [builtin, args] : shortRoutes) {
        const uint64_t before = CPath_RecomputeCount();
        CallReal(builtin, args, ship);
        ASSERT_EQ(CPath_RecomputeCount() - before, 1u) << builtin;
    }
    EXPECT_EQ(CallReal("mp_linear_path", {path, double(kPlanMaxSteps), 0, 1, 0}, ship), 1.0);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(Path_Data(m_path)->points.size(), size_t(kPlanMaxSteps) + 1);
    EXPECT_EQ(CallReal("mp_linear_path", {path, double(kPlanMaxSteps) + 1, 0, 1, 0}, ship), 0.0);
    EXPECT_NE(errors.Take().find("mp_linear_path :: the route takes more than 1000000 steps; no path was found"),
              std::string::npos);
    EXPECT_EQ(g_ErrorExitCode, 0) << "the game goes on";
    EXPECT_EQ(CallReal("mp_potential_path", {path, double(kPlanMaxSteps) + 1, 0, 1, 4, 0}, ship), 0.0);
    EXPECT_NE(errors.Take().find("mp_potential_path :: the route takes more than 1000000 steps"), std::string::npos);
    EXPECT_EQ(ship->x, 0.0f);

    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // 1e39 is finite, but past the largest float a position holds.
    const std::vector<std::pair<double, double>> goals = {{inf, 0}, {-inf, 0}, {0, inf}, {nan, 0}, {0, nan},
                                                          {1e39, 0}, {0, -1e39}};
    for (const char* builtin : {"mp_linear_path", "mp_potential_path", "mp_linear_path_object"}) {
        for (auto [x, y] : goals) {
            CPath_SetPoints(Path_Data(m_path), {{1, 2, 100}, {3, 4, 100}});
            const uint64_t before = CPath_RecomputeCount();
            std::vector<double> args = {path, x, y, 10, 0};
            if (std::string(builtin) == "mp_potential_path") args.insert(args.begin() + 4, 4);
            EXPECT_EQ(CallReal(builtin, args, ship), 0.0) << builtin << " to " << x << ", " << y;
            EXPECT_EQ(PointsOf(m_path), (Points{{1, 2}, {3, 4}})) << builtin << " to " << x << ", " << y;
            EXPECT_EQ(CPath_RecomputeCount(), before) << builtin;
            EXPECT_EQ(ship->x, 0.0f);
            EXPECT_EQ(ship->y, 0.0f);
        }
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
