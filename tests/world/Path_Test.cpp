// Paths: the polyline of straight and smooth paths, positions along it, the
// list of paths with its PATH chunk, and an instance following a path.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ByteReader.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/WorldBuilder.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"
#include "world/World_Services.h"

namespace {

CPath MakePath(std::vector<PathPoint> points, int32_t kind, bool closed, int32_t precision = 4)
{
    CPath path;
    path.kind = kind;
    path.closed = closed;
    path.precision = precision;
    path.points = std::move(points);
    CPath_Recompute(&path);
    return path;
}

struct Where {
    float x, y;
};

std::vector<Where> Polyline(const CPath& path)
{
    std::vector<Where> out;
    for (const PathInternalPoint& p : path.internal) out.push_back({p.x, p.y});
    return out;
}

TEST(Path, StraightPolylineLengthAndPositions)
{
    const CPath closed = MakePath({{0, 0, 100}, {30, 40, 100}}, kPathKindStraight, true);
    ASSERT_EQ(closed.internal.size(), 3u);
    EXPECT_EQ(closed.internal[2].x, 0.0f);
    EXPECT_EQ(closed.internal[2].y, 0.0f);
    EXPECT_FLOAT_EQ(closed.length, 100.0f);
    EXPECT_FLOAT_EQ(closed.time, 100.0f);

    struct Case {
        float t, x, y;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.25f, 15, 20}, {0.5f, 30, 40}, {0.75f, 15, 20}, {1, 0, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        float x, y, speed;
        CPath_GetPosition(&closed, c.t, x, y, speed);
        EXPECT_NEAR(x, c.x, 1e-4) << c.t;
        EXPECT_NEAR(y, c.y, 1e-4) << c.t;
        EXPECT_FLOAT_EQ(speed, 100.0f) << c.t;
    }

    // A slow middle point: the time grows beyond the length, and the speed
    // factor is interpolated along the way.
    const CPath slow = MakePath({{0, 0, 100}, {10, 0, 50}, {20, 0, 100}}, kPathKindStraight, false);
    EXPECT_FLOAT_EQ(slow.length, 20.0f);
    EXPECT_GT(slow.time, slow.length);
    float x, y, speed;
    CPath_GetPosition(&slow, 0.25f, x, y, speed);
    EXPECT_FLOAT_EQ(speed, 75.0f);

    const CPath empty = MakePath({}, kPathKindStraight, true);
    CPath_GetPosition(&empty, 0.5f, x, y, speed);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(speed, 100.0f);
}

TEST(Path, SmoothPolylineSubdividesBetweenMidpoints)
{
    // Open, precision 0: only the ends.
    const CPath flat = MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, kPathKindSmooth, false, 0);
    const std::vector<Where> ends = Polyline(flat);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].x, 100.0f);

    // Open, precision 1: the curve's midpoint between the joins.
    const CPath one = MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, kPathKindSmooth, false, 1);
    const std::vector<Where> mid = Polyline(one);
    ASSERT_EQ(mid.size(), 3u);
    EXPECT_FLOAT_EQ(mid[1].x, 50.0f);
    EXPECT_FLOAT_EQ(mid[1].y, 75.0f);  // (25 + 2·50 + 75) / 4, (50 + 2·100 + 50) / 4

    // A two-point open smooth path is its two points.
    EXPECT_EQ(Polyline(MakePath({{0, 0, 100}, {9, 9, 100}}, kPathKindSmooth, false)).size(), 2u);

    // Deeper precision gives more points, every one on the curve's side, and
    // a closed smooth path ends where it starts.
    const CPath fine = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}},
                                kPathKindSmooth, true, 4);
    ASSERT_GT(fine.internal.size(), 8u);
    EXPECT_EQ(fine.internal.front().x, fine.internal.back().x);
    EXPECT_EQ(fine.internal.front().y, fine.internal.back().y);
    const CPath none = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, kPathKindSmooth, true, 0);
    EXPECT_EQ(none.internal.size(), 2u);
}

TEST(Path, EditsRebuildThePolyline)
{
    CPath path = MakePath({{0, 0, 100}, {10, 0, 100}}, kPathKindStraight, false);
    CPath_InsertPoint(&path, 1, 5, 5, 100);
    CPath_InsertPoint(&path, 9, 1, 1, 100);  // beyond the end: nothing
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.points[1].y, 5.0f);
    CPath_DeletePoint(&path, 1);
    EXPECT_FLOAT_EQ(path.length, 10.0f);
    EXPECT_EQ(CPath_GetPoint(&path, 7).speed, 1.0f);

    CPath_Rotate(&path, 90.0f);  // about (5, 0): the ends go to (5, 5) and (5, -5)
    EXPECT_NEAR(path.points[0].x, 5.0f, 1e-4);
    EXPECT_NEAR(path.points[0].y, 5.0f, 1e-4);
    CPath_Mirror(&path);
    CPath_Rescale(&path, 1.0f, 2.0f);
    EXPECT_NEAR(path.points[1].y, -10.0f, 1e-4);
    CPath_Reverse(&path);
    EXPECT_NEAR(path.points[0].y, -10.0f, 1e-4);
    CPath_Append(&path, &path);
    EXPECT_EQ(path.points.size(), 4u);
    CPath_SetKind(&path, 7);
    EXPECT_EQ(path.kind, kPathKindStraight);
    CPath_SetPrecision(&path, 12);
    EXPECT_EQ(path.precision, 8);
}

class PathList : public testing::Test {
protected:
    void SetUp() override { Path_Init(); }
    void TearDown() override { Path_FreeAll(); }
};

TEST_F(PathList, IndicesNeverMove)
{
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Path_Add(), i);
    EXPECT_TRUE(Path_Delete(2));
    EXPECT_FALSE(Path_Delete(2));
    EXPECT_EQ(Path_Add(), 3);
    EXPECT_STREQ(Path_GetName(3), "__newpath3");
    EXPECT_STREQ(Path_GetName(2), "<undefined>");
    EXPECT_EQ(Path_Find("__newpath1"), 1);
    EXPECT_EQ(Path_Find("__newpath2"), -1);

    CPath_AddPoint(Path_Data(0), 4, 4, 100);
    EXPECT_EQ(Path_Duplicate(2), -1);
    const int32_t copy = Path_Duplicate(0);
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Path_Data(copy)->points.size(), 1u);
    EXPECT_TRUE(Path_Assign(2, 0));  // an empty slot gets a path
    EXPECT_TRUE(Path_Exists(2));
    EXPECT_FALSE(Path_Assign(9, 0));
}

TEST_F(PathList, AssigningAPathToItselfIsReported)
{
    ErrorCapture errors;
    Path_Add();
    EXPECT_FALSE(Path_Assign(0, 0));
    EXPECT_NE(errors.Take().find("ERROR: Can not assign a path to itself!"), std::string::npos);
}

TEST_F(PathList, LoadsThePathChunkAndRefusesACutOne)
{
    FormWriter form;
    form.AddPATH({{"path_loop", false, 0, 1, 4, {{0, 0, 100}, {30, 40, 50}}},
                  {"", true, 0, 0, 0, {}},
                  {"path_curve", false, 1, 0, 2, {{0, 0, 100}, {10, 10, 100}, {20, 0, 100}}}});
    form.AddSTRG();
    std::vector<uint8_t> data = form.Finish();
    const size_t body = form.ChunkStart(0) + 8;
    ByteReader chunk = ByteReader(data.data(), data.size(), "PATH").Window(body, data.size() - body, "PATH");
    ASSERT_TRUE(Path_Load(chunk)) << chunk.error();
    ASSERT_EQ(Path_Count(), 3);
    EXPECT_STREQ(Path_GetName(0), "path_loop");
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Find("path_curve"), 2);
    EXPECT_FLOAT_EQ(Path_Data(0)->length, 100.0f);
    EXPECT_EQ(Path_Data(0)->points[1].speed, 50.0f);
    EXPECT_EQ(Path_Data(2)->kind, kPathKindSmooth);

    // The last path's point count claims more points than the data holds.
    uint32_t third = 0;
    ByteReader table(data.data(), data.size(), "PATH");
    ASSERT_TRUE(table.seek(body + 12) && table.u32(third));
    Form_Patch32(data, third + 16, 1000);
    ByteReader damaged = ByteReader(data.data(), data.size(), "PATH").Window(body, data.size() - body, "PATH");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Path_Load(damaged));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Path_Count(), 0);
}

// An instance follows a 100-pixel path at its speed, scaled by the points'
// speed factors, and acts at the end as asked.
TEST_F(PathList, AnInstanceFollowsAPathAtItsSpeedAndEndAction)
{
    BuiltinRegistryScope registry;
    World_Build({{"obj_ship", -100}});
    CPath* line = Path_Data(Path_Add());
    line->closed = false;
    CPath_AddPoint(line, 100, 50, 100);
    CPath_AddPoint(line, 200, 50, 100);
    CInstance* ship = World_AddToRoom(100001, 0);
    Instance_SetPosition(ship, 7, 7);

    auto start = [&](double speed, double endAction, bool absolute) {
        RValue result = CallBuiltin("path_start", {MakeReal(0), MakeReal(speed), MakeReal(endAction),
                                                   MakeReal(absolute ? 1 : 0)}, ship);
        RValue_Release(&result);
    };
    start(10, 0, true);
    EXPECT_EQ(ship->x, 100.0f);
    EXPECT_EQ(ship->y, 50.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Instance_AdvancePath(ship));
    EXPECT_FLOAT_EQ(ship->x, 130.0f);
    for (int i = 0; i < 6; ++i) Instance_AdvancePath(ship);
    EXPECT_TRUE(Instance_AdvancePath(ship));  // stop at the end
    EXPECT_FLOAT_EQ(ship->x, 200.0f);
    EXPECT_EQ(ship->path_index, -1);

    // Relative, restarting: it runs from where it stands and starts again.
    Instance_SetPosition(ship, 0, 0);
    start(25, 1, false);
    EXPECT_EQ(ship->x, 0.0f);
    for (int i = 0; i < 3; ++i) Instance_AdvancePath(ship);
    EXPECT_FLOAT_EQ(ship->x, 75.0f);
    EXPECT_TRUE(Instance_AdvancePath(ship));
    EXPECT_EQ(ship->path_index, 0);
    EXPECT_FLOAT_EQ(ship->path_position, 0.0f);

    // A slow stretch halves the steps; path_end leaves the instance where it is.
    CPath_ChangePoint(line, 0, 100, 50, 50);
    CPath_ChangePoint(line, 1, 200, 50, 50);
    start(10, 0, true);
    Instance_AdvancePath(ship);
    EXPECT_FLOAT_EQ(ship->x, 105.0f);
    RValue ended = CallBuiltin("path_end", {}, ship);
    RValue_Release(&ended);
    EXPECT_EQ(ship->path_index, -1);
    EXPECT_FLOAT_EQ(ship->x, 105.0f);

    Room_Destroy(Run_Room);
    Room_FreeAll();
    Object_Free();
}

} // namespace
