// The collision-line probes against the walls of the embedded game's training
// room rm_testing: a border of 128-pixel walls around 1792 x 1008, a 128-pixel
// block at (832, 384), two 32-pixel walls under it at (864, 512) and
// (896, 512), and laser walls at (1344, 128) and (1344, 624), 64 x 256. The
// probes run as the level controller, which is no solid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "support/BuiltinCall.h"
#include "world/Instance_Class.h"

using namespace pieces_room;
using namespace ship_game;

namespace {

std::vector<RValue> Reals(const std::vector<double>& reals)
{
    std::vector<RValue> values;
    for (double d : reals) values.push_back(MakeReal(d));
    return values;
}

class Probes : public TrainingRoom {};

} // namespace

// Each line finds the first wall along it: checkLine whether the segment
// meets a wall, checkEndPoint whether its end lies in one, findCollisionPoint
// how far the line runs before it meets one (within a pixel), or the whole
// length when it meets none.
TEST_F(Probes, ALineFindsTheFirstWallAlongIt)
{
    struct Case {
        const char* what;
        double x, y, dir, len;
        bool onLine, atEnd;
        double distance;
    };
    const Case cases[] = {
        {"right into the block", 500, 450, 0, 1000, true, false, 332},
        {"right, short of the block", 500, 450, 0, 300, false, false, 300},
        {"left into the block's far side", 1200, 500, 180, 600, true, false, 240},
        {"right, ending in the border", 1100, 480, 0, 600, true, true, 564},
        {"up, short of the border", 1100, 480, 90, 300, false, false, 300},
        {"up into the border", 1100, 480, 90, 400, true, true, 352},
        {"up past a 32-pixel wall into the block", 880, 600, 90, 150, true, true, 56},
        {"diagonal into the laser wall", 1100, 480, 45, 400, true, true, 244 * std::sqrt(2.0)},
        {"no length, in a wall", 900, 450, 0, 0, true, true, 0},
        {"no length, in the open", 1100, 480, 0, 0, false, false, 0},
        {"a length below a pixel, in a wall", 900, 450, 0, 1, true, true, 1},
        {"a negative length, in a wall", 900, 450, 0, -1, true, true, -1},
    };
    InRoom([&] {
        CInstance* control = First(Obj::obj_control);
        ASSERT_NE(control, nullptr);
        for (const Case& c : cases) {
            const std::vector<double> args = {c.x, c.y, c.dir, c.len};
            EXPECT_EQ(RunScript(fsl_Script_checkLine, control, Reals(args)) != 0, c.onLine) << c.what;
            EXPECT_EQ(RunScript(fsl_Script_checkEndPoint, control, Reals(args)) != 0, c.atEnd) << c.what;
            const double distance = RunScript(fsl_Script_findCollisionPoint, control, Reals(args));
            if (std::fabs(c.len) <= 1 || !c.onLine)
                EXPECT_EQ(distance, c.len) << c.what << ": the length, unchanged";
            else
                EXPECT_NEAR(distance, c.distance, 1) << c.what;
        }
    });
}

// A solid that probes from inside itself does not find itself.
TEST_F(Probes, ASolidDoesNotFindItself)
{
    InRoom([&] {
        CInstance* block = PlacedAt(Obj::obj_wall128, 832, 384);
        ASSERT_NE(block, nullptr);
        CInstance* control = First(Obj::obj_control);
        const std::vector<double> inside = {850, 450, 0, 40};
        EXPECT_NE(RunScript(fsl_Script_checkLine, control, Reals(inside)), 0);
        EXPECT_EQ(RunScript(fsl_Script_checkLine, block, Reals(inside)), 0);
        EXPECT_EQ(RunScript(fsl_Script_checkEndPoint, block, Reals(inside)), 0);
    });
}

// A battery faces the energizer with its first open side (no wall 67 pixels
// that way), looked for left, right, up, down in turn; positions alike count
// as neither side. Boxed in by walls, or with no energizer, it faces none.
TEST_F(Probes, ABatteryFacesTheEnergizerWithItsFirstOpenSide)
{
    struct Case {
        const char* what;
        double batteryX, batteryY;
        std::vector<const char*> walls;  // of "left", "right", "up", "down", put in 67 pixels away
        double energizerX, energizerY;
        double faces;
    };
    const Case cases[] = {
        {"border on the left, energizer right", 200, 480, {}, 600, 480, 1},
        {"border on the left, energizer left", 200, 480, {}, 100, 480, 0},
        {"open left, energizer left and below", 1100, 480, {}, 1000, 900, 1},
        {"open left, energizer straight above", 1100, 480, {}, 1100, 100, 0},
        {"walls left and right, energizer above", 1150, 700, {"left", "right"}, 1000, 600, 1},
        {"walls left and right, energizer left and below", 1150, 700, {"left", "right"}, 900, 800, 0},
        {"boxed in", 1150, 700, {"left", "right", "up", "down"}, 1000, 600, 0},
    };
    std::vector<std::string> failures;
    InRoom([&] {
        CInstance* lone = Ship_Create(1100, 480, Obj::obj_battery);
        ASSERT_NE(lone, nullptr);
        EXPECT_EQ(RunScript(fsl_Script_battery_direction, lone, {}), 0) << "no energizer";
        Ship_Destroy(lone, lone, lone->id);
        CInstance* energizer = Ship_Create(0, 0, Obj::obj_energizer);
        ASSERT_NE(energizer, nullptr);
        for (const Case& c : cases) {
            CInstance* battery = Ship_Create(c.batteryX, c.batteryY, Obj::obj_battery);
            ASSERT_NE(battery, nullptr);
            std::vector<CInstance*> walls;
            for (const char* side : c.walls) {
                const std::string s = side;
                const double dx = s == "left" ? -67 : s == "right" ? 67 : 0;
                const double dy = s == "up" ? -67 : s == "down" ? 67 : 0;
                walls.push_back(Ship_Create(c.batteryX + dx - 32, c.batteryY + dy - 32, Obj::obj_wall64));
            }
            Access_SetBuiltin(energizer, bv::x, c.energizerX);
            Access_SetBuiltin(energizer, bv::y, c.energizerY);
            EXPECT_EQ(RunScript(fsl_Script_battery_direction, battery, {}), c.faces) << c.what;
            for (CInstance* wall : walls)
                if (wall != nullptr) Ship_Destroy(wall, wall, wall->id);
            Ship_Destroy(battery, battery, battery->id);
        }
    });
}
