// Walls and textured solids: slope depths, square walls painted only near a
// ship, and the texture cell each wall takes its picture from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/ShipGame.h"

using namespace ship_game;

class Walls : public ShipGame {};

namespace {

// Whether the wall was painted: the texture script leaves its cell behind.
bool Painted(CInstance* wall)
{
    return RValue_Kind(Access_Var(wall, iv::surfx)) == VALUE_REAL;
}

} // namespace

TEST_F(Walls, ASlopeTakesItsDepthFromItsHeight)
{
    std::vector<double> depths;
    g_AtStep = [&](int32_t) {
        for (CInstance* slope : All(kSlope)) depths.push_back(Access_Builtin(slope, bv::depth));
        End();
    };
    ASSERT_EQ(Run({{kSlope, 0, 0}, {kSlope, 512, 100}, {kSlope, 1024, 2048}}), 0) << errors.Take();
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<double>{0, 1948, 2048}));
}

// A square wall is painted while its box is nearer than 1600 pixels to a ship.
TEST_F(Walls, SquareWallsArePaintedNearAShipOnly)
{
    std::vector<Placed> placed = {{kSpawner, 512, 512}};
    for (int32_t x = 2140; x <= 2150; ++x) placed.push_back({kWall64, x, 512});
    placed.push_back({kWall64, 600, 1200});
    int32_t atLimit = 0, checked = 0;
    g_AtStep = [&](int32_t step) {
        if (step < 2) return;
        for (CInstance* wall : All(kWall64)) {
            const double distance = Access_Call(wall, wall, bf::distance_to_object, {double(kShipObject)});
            EXPECT_EQ(Painted(wall), distance < 1600) << "a wall " << distance << " pixels away";
            if (distance == 1600) ++atLimit;
            ++checked;
        }
        End();
    };
    ASSERT_EQ(Run(placed), 0) << errors.Take();
    EXPECT_EQ(checked, 12);
    EXPECT_GE(atLimit, 1) << "no wall stood exactly at the limit";
}

TEST_F(Walls, WithoutAShipNoSquareWallIsPainted)
{
    bool painted = true;
    g_AtStep = [&](int32_t step) {
        if (step < 2) return;
        painted = Painted(All(kWall64).front());
        End();
    };
    ASSERT_EQ(Run({{kWall64, 100, 100}}), 0) << errors.Take();
    EXPECT_FALSE(painted);
}

// The wall's cell of the 512-pixel texture grid, and how far it reaches past
// the cell's right and bottom edges when it crosses them.
TEST_F(Walls, EachWallPaintsFromItsCellOfTheTextureGrid)
{
    struct Case {
        int32_t x, y;
        double surfx, surfy, gapx, gapy;
        bool wrapsX, wrapsY;
        double extrax, extray;
    } cases[] = {
        {100, 200, 0, 0, 100, 200, false, false, 0, 0},
        {448, 200, 0, 0, 448, 200, false, false, 0, 0},  // ends on the edge: one piece
        {480, 200, 0, 0, 480, 200, true, false, 32, 0},
        {600, 1000, 512, 512, 88, 488, false, true, 0, 40},
        {1000, 1010, 512, 512, 488, 498, true, true, 40, 50},
    };
    std::vector<Placed> placed = {{kSpawner, 800, 800}};
    for (const Case& c : cases) placed.push_back({kWall64, c.x, c.y});
    std::vector<CInstance*> walls;
    g_AtStep = [&](int32_t step) {
        if (step < 2) return;
        for (const Case& c : cases)
            for (CInstance* wall : All(kWall64)) {
                if (Access_Builtin(wall, bv::x) != c.x || Access_Builtin(wall, bv::y) != c.y) continue;
                const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
                EXPECT_EQ(Access_Real(wall, iv::surfx), c.surfx) << at;
                EXPECT_EQ(Access_Real(wall, iv::surfy), c.surfy) << at;
                EXPECT_EQ(Access_Real(wall, iv::gapx), c.gapx) << at;
                EXPECT_EQ(Access_Real(wall, iv::gapy), c.gapy) << at;
                EXPECT_EQ(RValue_Kind(Access_Var(wall, iv::extrax)) == VALUE_REAL, c.wrapsX) << at;
                EXPECT_EQ(RValue_Kind(Access_Var(wall, iv::extray)) == VALUE_REAL, c.wrapsY) << at;
                if (c.wrapsX) {
                    EXPECT_EQ(Access_Real(wall, iv::extrax), c.extrax) << at;
                }
                if (c.wrapsY) {
                    EXPECT_EQ(Access_Real(wall, iv::extray), c.extray) << at;
                }
            }
        End();
    };
    ASSERT_EQ(Run(placed), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
