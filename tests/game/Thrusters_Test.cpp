// The thruster controls of every ship model in the embedded game's training
// room: which thruster commands each key of the key map starts and stops in
// either key layout, and the on-screen key grid that marks the keys a ship
// flies with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "shell/IO_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

using namespace pieces_room;
using namespace ship_game;

namespace {

constexpr const char* kKeyMap = "QWEASD";

// A model's thruster keys, thruster 0 first, in the default and in the
// alternate layout (a model without alternate keys flies with its own).
struct ModelKeys {
    int32_t object;
    const char* keys;
    const char* alternate;
};

const ModelKeys kModels[] = {
    {Obj::obj_ship1, "AD", "DA"},     {Obj::obj_ship2, "W", "S"},       {Obj::obj_ship3, "WSAD", "SWDA"},
    {Obj::obj_ship4, "AWD", "DSA"},   {Obj::obj_ship5, "WDA", "SQE"},   {Obj::obj_ship6, "AWDS", "ESAW"},
    {Obj::obj_ship7, "DWAS", "ASDW"}, {Obj::obj_ship8, "SDEQ", "WASD"}, {Obj::obj_ship9, "EAQD", "EAQD"},
    {Obj::obj_ship12, "DAQE", "DAQE"}, {Obj::obj_ship13, "WA", "AD"},   {Obj::obj_ship15, "AWSD", "ASWD"},
    {Obj::obj_ship16, "DWA", "DWA"},  {Obj::obj_ship21, "DAW", "DAW"},
};

// The thrusters whose command is 1, as a string of their indices.
std::string Firing()
{
    std::string on;
    for (int32_t t = 0; t < 6; ++t)
        if (Access_ItemReal(Access_Global(gv::thrust), t) == 1) on += char('0' + t);
    return on;
}

// The thrusters a key drives, by the table.
std::string Driven(const char* keys, char key)
{
    std::string on;
    for (int32_t t = 0; keys[t] != '\0'; ++t)
        if (keys[t] == key) on += char('0' + t);
    return on;
}

// The ship in the room replaced by a new one of the model. A ship made after
// the room started brings a display that never had its room start: it goes,
// and the room's own display stays.
CInstance* ReplaceShip(int32_t model)
{
    for (CInstance* ship : All(Obj::obj_ship)) Ship_Destroy(ship, ship, ship->id);
    for (CInstance* cell : All(Obj::obj_key_grid)) Ship_Destroy(cell, cell, cell->id);
    const std::vector<CInstance*> displays = All(Obj::obj_gui);
    CInstance* ship = Ship_Create(1100, 480, model);
    for (CInstance* display : All(Obj::obj_gui))
        if (std::find(displays.begin(), displays.end(), display) == displays.end())
            Ship_Destroy(display, display, display->id);
    return ship;
}

class Thrusters : public TrainingRoom {};

} // namespace

// Every model, in both layouts: a key of the key map sets the commands of
// exactly the thrusters it drives on its press, and they fall back to 0 on its
// release.
TEST_F(Thrusters, EachKeyStartsAndStopsTheThrustersItDrives)
{
    constexpr int32_t kBlock = 2 + 2 * 6;
    for (int32_t layout : {0, 1}) {
        std::map<std::pair<int32_t, char>, std::string> pressed, released;
        s_watch = [&](int32_t frame) {
            if (frame < 2) return true;
            const int32_t m = (frame - 2) / kBlock, at = (frame - 2) % kBlock;
            if (m >= int32_t(std::size(kModels))) return false;
            const ModelKeys& model = kModels[m];
            if (at == 0) {
                Access_SetGlobalReal(gv::alternate_key, layout);
                if (ReplaceShip(model.object) == nullptr) return false;
            }
            if (CInstance* ship = First(Obj::obj_ship)) HoldShip(ship, 1100, 480);
            // Key k goes down at the end of frame 1 + 2k and up one frame later.
            const int32_t k = (at - 1) / 2;
            if (at >= 1 && at % 2 == 1 && k < 6) {
                if (k > 0) released[{model.object, kKeyMap[k - 1]}] = Firing();
                IO_KeyDown(kKeyMap[k], 0, false);
            }
            if (at >= 2 && at % 2 == 0 && k < 6) {
                pressed[{model.object, kKeyMap[k]}] = Firing();
                IO_KeyUp(kKeyMap[k], 0);
            }
            return true;
        };
        ASSERT_EQ(Run(), 0) << errors.Take();
        for (const ModelKeys& model : kModels)
            for (int32_t k = 0; k < 6; ++k) {
                const char key = kKeyMap[k];
                const std::string at = std::string(Object_GetName(model.object)) + " layout " +
                                       std::to_string(layout) + " key " + key;
                const std::pair<int32_t, char> press(model.object, key);
                EXPECT_EQ(pressed[press], Driven(layout == 0 ? model.keys : model.alternate, key)) << at;
                if (k < 5) {
                    EXPECT_EQ(released[press], "") << at << ": after the release";
                }
            }
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
}

// The key grid: one cell for each key of the key map at its place, marked
// where the ship flies with that key in the current layout and given that
// thruster's angle and turn; the force scaled by the game speed. With the
// touch controls forced on, the force is scaled and no cell is made.
TEST_F(Thrusters, TheKeyGridMarksTheShipsKeysInTheCurrentLayout)
{
    struct Cell {
        const char* letter;
        double x, y;
        double vector, angle;
    };
    // obj_ship5 in the alternate layout: S drives thruster 0 (90), Q
    // thruster 1 (330), E thruster 2 (210).
    const Cell expected[] = {
        {"Q", 80, 192, 1, 330}, {"W", 192, 192, 0, -1}, {"E", 304, 192, 1, 210},
        {"A", 80, 80, 0, -1},   {"S", 192, 80, 1, 90},  {"D", 304, 80, 0, -1},
    };
    struct Seen {
        std::string letter;
        double x, y;
        double vector, angle;
    };
    std::vector<Seen> cells;
    size_t cellsWithDebug = 99;
    double force = -1, forceWithDebug = -1;
    s_watch = [&](int32_t frame) {
        if (frame < 2) return true;
        Access_SetGlobalReal(gv::game_speed, 0.5);
        Access_SetGlobalReal(gv::alternate_key, 1);
        CInstance* ship = ReplaceShip(Obj::obj_ship5);
        if (ship == nullptr) return false;
        force = Access_Real(ship, iv::force);
        for (CInstance* cell : All(Obj::obj_key_grid)) {
            const char* letter = RValue_GetStringPtr(Access_Var(cell, iv::letter));
            const double vector = Access_Real(cell, iv::vector);
            cells.push_back({letter != nullptr ? letter : "?", Access_Real(cell, iv::drawx),
                             Access_Real(cell, iv::drawy), vector,
                             vector == 1 ? Access_Real(cell, iv::angle) : -1});
        }
        Access_SetGlobalReal(gv::androidDebug, 1);
        CInstance* touched = ReplaceShip(Obj::obj_ship5);
        if (touched != nullptr) forceWithDebug = Access_Real(touched, iv::force);
        cellsWithDebug = All(Obj::obj_key_grid).size();
        Access_SetGlobalReal(gv::androidDebug, 0);
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = expected[i];
        EXPECT_EQ(cells[i].letter, c.letter) << "cell " << i;
        EXPECT_EQ(cells[i].x, c.x) << c.letter;
        EXPECT_EQ(cells[i].y, c.y) << c.letter;
        EXPECT_EQ(cells[i].vector, c.vector) << c.letter;
        EXPECT_EQ(cells[i].angle, c.angle) << c.letter;
    }
    EXPECT_EQ(force, 1000);
    EXPECT_EQ(forceWithDebug, 1000);
    EXPECT_EQ(cellsWithDebug, 0u);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Once the game is over the keys start no thruster.
TEST_F(Thrusters, KeysStartNothingOnceTheGameIsOver)
{
    std::vector<std::string> firing;
    s_watch = [&](int32_t frame) {
        if (frame < 2) return true;
        if (CInstance* ship = First(Obj::obj_ship)) HoldShip(ship, 1100, 480);
        if (frame == 2 && Ship_Create(0, 0, Obj::obj_game_over) == nullptr) return false;
        if (frame == 2 || frame == 4) IO_KeyDown('W', 0, false);
        if (frame == 3 || frame == 5) {
            firing.push_back(First(Obj::obj_ship) != nullptr ? Firing() : "no ship");
            IO_KeyUp('W', 0);
        }
        return frame < 5;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_EQ(firing, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
