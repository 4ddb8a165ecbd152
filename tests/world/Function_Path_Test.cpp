// The path builtins on paths made at run time: points edited one by one,
// whole paths turned and copied, and the defaults and reports for paths that
// do not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"

namespace {

// Runs the path builtins by name against a path table that is set up and freed around each test.
// Edits and queries go through the calls a game would make, while point lists are read straight
// from the stored path data, so a wrong edit cannot be hidden by a getter with the same mistake.
// Errors raised on the way are captured, and the tests check both that valid or ignored edits stay
// silent and that failed copies and deletions report.
class PathBuiltins : public testing::Test {
protected:
    // A fresh table for each test makes the first path index 0, which the later reads of
    // Path_Data(0) and the name '__newpath0' depend on.
    void SetUp() override { Path_Init(); }
    void TearDown() override { Path_FreeAll(); }

    static double Real(const char* name, std::vector<double> numbers) { return CallForReal(name, numbers); }
    // The path must exist: the result of Path_Data is dereferenced without a check, so this is not
    // for missing indices.
    static std::vector<std::pair<float, float>> Points(double path)
    {
        std::vector<std::pair<float, float>> points;
        for (const PathPoint& p : Path_Data(int32_t(path))->points) points.push_back({p.x, p.y});
        return points;
    }

    // As members, both are built before SetUp and destroyed after TearDown, so they outlast the
    // path table.
    BuiltinRegistryScope m_registry;
    ErrorCapture m_errors;
};

} // namespace

TEST_F(PathBuiltins, PointsAreAddedInsertedChangedAndDeletedInRange)
{
    const double p = Real("path_add", {});
    EXPECT_EQ(CallAndDescribe("path_get_name", {MakeReal(p)}), "'__newpath0'");
    EXPECT_EQ(Real("path_get_number", {p}), 0);
    for (double x : {10, 20, 30}) Real("path_add_point", {p, x, 0, 100});
    EXPECT_EQ(Real("path_get_number", {p}), 3);
    Real("path_insert_point", {p, 3, 40, 0, 50});  // at the count: appended
    Real("path_insert_point", {p, 5, 99, 99, 99});  // beyond it: nothing
    Real("path_insert_point", {p, 0, 5, 0, 100});
    // The insert at 0 moved the others up, giving x = 5, 10, 20, 30, 40; index 4 is therefore the
    // appended point, and index 5 is one past the end.
    Real("path_change_point", {p, 4, 45, 1, 60});
    Real("path_change_point", {p, 5, 99, 99, 99});
    // Removes x = 10, leaving four points; the index -1 after it is ignored.
    Real("path_delete_point", {p, 1});
    Real("path_delete_point", {p, -1});
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{5, 0}, {20, 0}, {30, 0}, {45, 1}}));
    EXPECT_EQ(Real("path_get_point_speed", {p, 3}), 60);
    for (const char* part : {"path_get_point_x", "path_get_point_y", "path_get_point_speed"})
        EXPECT_EQ(Real(part, {p, 4}), 0) << part << " of a point the path lacks";

    Real("path_set_precision", {p, 12});
    // 12 is brought down to 8.
    EXPECT_EQ(Real("path_get_precision", {p}), 8);
    Real("path_set_closed", {p, 0});
    Real("path_set_kind", {p, 0});
    EXPECT_EQ(Real("path_get_closed", {p}), 0);
    EXPECT_EQ(Real("path_get_length", {p}), Path_Data(0)->length);
    // Open and straight, the segments are 15, 10 and sqrt(15 * 15 + 1 * 1) = sqrt(226).
    EXPECT_NEAR(Real("path_get_length", {p}), 25.0 + std::sqrt(226.0), 1e-4);
    // Positions run from 0 at the first point to 1 at the last.
    EXPECT_EQ(Real("path_get_x", {p, 0}), 5);
    EXPECT_EQ(Real("path_get_y", {p, 1}), 1);
    EXPECT_FLOAT_EQ(float(Real("path_get_time", {p, 0.5})), Path_Data(0)->time * 0.5f);
    Real("path_clear_points", {p});
    EXPECT_EQ(Real("path_get_number", {p}), 0);
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
}

// Whole-path changes about the middle of the points' box; a positive angle
// turns counter-clockwise on the screen.
TEST_F(PathBuiltins, WholePathsAreTurnedAboutTheirMiddle)
{
    const double p = Real("path_add", {});
    for (double x : {-1, 0, 1}) Real("path_add_point", {p, x, 0, 100});
    Real("path_change_point", {p, 1, 0, 2, 100});
    Real("path_reverse", {p});
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{1, 0}, {0, 2}, {-1, 0}}));
    // The box spans y from 0 to 2, so each y becomes 2 - y.
    Real("path_flip", {p});  // centre (0, 1)
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{1, 2}, {0, 0}, {-1, 2}}));
    // Moves the box's middle to (0, 0), so the scaling, mirroring and turning that follow reduce
    // to plain sign and factor changes.
    Real("path_shift", {p, 0, -1});
    Real("path_rescale", {p, 2, 1});
    // Scaling made the points (2, 1), (0, -1), (-2, 1); mirroring negates x.
    Real("path_mirror", {p});
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{-2, 1}, {0, -1}, {2, 1}}));
    // With y pointing down, a quarter turn counter-clockwise takes (x, y) to (y, -x): (-2, 1)
    // becomes (1, 2).
    Real("path_rotate", {p, 90});
    const std::vector<std::pair<float, float>> turned = Points(p);
    const std::pair<float, float> expected[] = {{1, 2}, {-1, 0}, {1, -2}};
    // Compared within a tolerance because the turn's results may carry rounding; the copies below
    // must match exactly.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(turned[i].first, expected[i].first, 1e-5) << i;
        EXPECT_NEAR(turned[i].second, expected[i].second, 1e-5) << i;
    }

    const double copy = Real("path_duplicate", {p});
    EXPECT_EQ(Points(copy), turned);
    Real("path_append", {copy, p});
    EXPECT_EQ(Real("path_get_number", {copy}), 6);
    const double other = Real("path_add", {});
    Real("path_assign", {other, p});
    EXPECT_EQ(Points(other), turned);
    EXPECT_EQ(Real("path_delete", {copy}), 1);
    EXPECT_EQ(Real("path_exists", {copy}), 0);
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
}

// Missing paths: getters give their defaults, editors do nothing, and the
// copying builtins report.
TEST_F(PathBuiltins, MissingPathsGiveDefaultsAndReports)
{
    const double p = Real("path_add", {});
    struct Default {
        const char* name;
        double expected;
    } defaults[] = {
        {"path_exists", 0},          {"path_get_length", -1},  {"path_get_kind", -1},
        {"path_get_closed", 0},      {"path_get_precision", -1}, {"path_get_number", -1},
        {"path_get_point_x", -1},    {"path_get_x", -1},       {"path_get_speed", -1},
        {"path_get_time", -1},
    };
    // Path 7 was never made. The extra 0 serves as the point index or position for getters that
    // take one. A missing path gives -1 for path_get_point_x, unlike the 0 for a missing point in
    // an existing path.
    for (const Default& d : defaults) EXPECT_EQ(Real(d.name, {7, 0}), d.expected) << d.name;
    EXPECT_EQ(CallAndDescribe("path_get_name", {MakeReal(7)}), "'<undefined>'");
    Real("path_add_point", {7, 1, 1, 100});
    EXPECT_EQ(Path_Count(), 1) << "nothing made for the missing path";
    EXPECT_TRUE(m_errors.Empty());

    struct Report {
        const char* name;
        std::vector<double> args;
        double expected;  // -2: no result checked
        std::string message;
    } reports[] = {
        {"path_duplicate", {7}, 0, "Trying to duplicate non-existing path."},
        {"path_delete", {7}, 0, "Trying to delete non-existing path."},
        {"path_append", {7, p}, -2, "Appending to non-existing path."},
        {"path_append", {p, 7}, -2, "Appending a non-existing path."},
        {"path_assign", {p, p}, -2, "ERROR: Can not assign a path to itself!"},
        {"path_assign", {p, 7}, -2, "Error assigning a path."},
    };
    for (const Report& r : reports) {
        const double result = Real(r.name, r.args);
        if (r.expected != -2) {
            EXPECT_EQ(result, r.expected) << r.name;
        }
        // The messages are taken on every round, so each case is matched against its own report.
        EXPECT_NE(m_errors.Take().find(r.message), std::string::npos) << r.name << " " << r.message;
    }
    // Assigning a path to itself gives two messages: the table checked the specific one, this
    // checks the general one that comes with it.
    Real("path_assign", {p, p});
    const std::string both = m_errors.Take();
    EXPECT_NE(both.find("Error assigning a path."), std::string::npos) << both;
}
