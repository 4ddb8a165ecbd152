/*
 * Runs the tile builtins by name against a freshly made room and compares their results with that
 * room's tile array, which the tests also read and sometimes write directly. The fixture puts its
 * room in Run_Room, sets the id counter to 1000 and supplies the background check, then undoes
 * this after each test. One helper finds a builtin and calls it with real arguments, and the
 * helpers that read numbers or add tiles go through it. Sorting and loading from stored records
 * are called as plain functions on the same array.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"

namespace {

// Answers the background check by index alone, so no background has to be loaded: 0 and 3 pass, -1
// and 4 fail.
bool AnyBackground(int32_t background)
{
    return background >= 0 && background < 4;
}

// A running room's tiles with the tile builtins registered; backgrounds 0 to 3 exist.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Builtins_RegisterAll();
        // The first tile a test adds is therefore 1001, whatever ran before.
        Tile_SetLastId(1000);
        m_pSavedRoom = Run_Room;
        Run_Room = m_pRoom;
        Tile_SetBackgroundExists(AnyBackground);
    }
    void TearDown() override
    {
        // The global is put back before the room is destroyed, so Run_Room does not point at a
        // freed room.
        Run_Room = m_pSavedRoom;
        Room_Destroy(m_pRoom);
        Tile_SetBackgroundExists(nullptr);
        Tile_SetLastId(0);
        Function_Free();
    }

    // The builtin's result; the caller releases it.
    RValue Call(const char* name, const std::vector<double>& args)
    {
        int id = -1;
        // ASSERT_TRUE cannot be used in a function that returns a value, so an unknown name is
        // recorded as a failure without ending the call.
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        // With no arguments the vector still holds one value, so data() points at a real element
        // while argc stays 0.
        std::vector<RValue> values(args.size() > 0 ? args.size() : 1);
        int argc = 0;
        for (double arg : args) RValue_SetReal(&values[size_t(argc++)], arg);
        RValue result{};
        // A builtin that writes no result is then seen as VALUE_UNDEFINED.
        RValue_SetUndefined(&result);
        routine(result, nullptr, nullptr, argc, values.data());
        return result;
    }
    double Real(const char* name, const std::vector<double>& args)
    {
        RValue result = Call(name, args);
        // A result of another kind fails here under the builtin's name, apart from any comparison
        // the caller makes with the number.
        EXPECT_EQ(result.kind, VALUE_REAL) << name;
        return result.val;
    }
    // Adds a 32 x 16 tile of background 0 and gives its id.
    double Add(double x, double y, double depth)
    {
        // The arguments run background, left, top, width, height, x, y, depth.
        return (Real("tile_add", {0, 0, 0, 32, 16, x, y, depth}));
    }
    // Ids come in array order, so comparing them shows sorting and deletion as well as which tiles
    // are present.
    std::vector<double> Ids() const
    {
        std::vector<double> ids;
        for (int32_t i = 0; i < m_tiles.count; ++i) ids.push_back(m_tiles.tiles[i].id);
        return ids;
    }

    // Must stay declared above m_tiles: members are initialised in declaration order, and the
    // reference is bound through this pointer.
    CRoom* m_pRoom = Room_Construct();
    CRoom* m_pSavedRoom = nullptr;
    // Being a reference, it follows changes to the count, capacity and tile pointer, and is valid
    // until TearDown destroys the room.
    RoomTileArray& m_tiles = m_pRoom->m_Tiles;
};

// The ids held by an array result, which is released.
std::vector<double> ArrayIds(RValue& value)
{
    std::vector<double> ids;
    EXPECT_EQ(value.kind, VALUE_ARRAY);
    // The failed expectation above does not stop the function, so this return keeps pRefArray from
    // being read out of a value that is no array.
    if (value.kind != VALUE_ARRAY) return ids;
    const RefArray* array = value.pRefArray;
    for (int32_t r = 0; r < array->rowCount; ++r)
        for (int32_t c = 0; c < array->rows[r].length; ++c)
            ids.push_back(array->rows[r].elements[c].val);
    // The ids are already copied, so the array is not needed past this point.
    RValue_Release(&value);
    return ids;
}

TEST_F(TileTest, SortIsByDescendingDepthAndStable)
{
    struct Case {
        std::vector<float> depths;
        std::vector<int> order;  // positions of insertion, front to back after the sort
    };
    // In the fourth case the tile of depth 10, added at position 2, comes first, the two of depth
    // 0 keep their order as 1 and 3, and -10 goes last.
    const Case cases[] = {
        {{100, 200, 100}, {1, 0, 2}},
        {{300, 200, 100}, {0, 1, 2}},
        {{5, 5, 5}, {0, 1, 2}},
        {{-10, 0, 10, 0}, {2, 1, 3, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Room_FreeTiles(&m_tiles);
        std::vector<double> added;
        for (float depth : c.depths) added.push_back(Add(0, 0, depth));
        EXPECT_EQ(Ids(), added) << "insertion does not sort";
        Room_SortTiles(&m_tiles);
        std::vector<double> expected;
        // Expected ids are built from what Add returned, so a case need not know where the id
        // counter stands. Order {1, 0, 2} becomes added[1], added[0], added[2].
        for (int position : c.order) expected.push_back(added[size_t(position)]);
        EXPECT_EQ(Ids(), expected) << c.depths.size() << " tiles";
    }
}

TEST_F(TileTest, NewTilesAreNumberedAfterTheLastTileIdAndGrowInStepsOfTen)
{
    EXPECT_EQ(Add(0, 0, 0), 1001);
    EXPECT_EQ(Add(0, 0, 0), 1002);
    EXPECT_EQ(m_tiles.capacity, 10);
    // Nine more make eleven tiles, one beyond the first capacity of 10, so the array must have
    // grown once to 20.
    for (int i = 0; i < 9; ++i) Add(0, 0, 0);
    EXPECT_EQ(m_tiles.count, 11);
    EXPECT_EQ(m_tiles.capacity, 20);
    EXPECT_EQ(Tile_GetLastId(), 1011);
}

TEST_F(TileTest, StoredRecordsKeepTheirIdsAndConvert)
{
    // x, y, background, left, top, width, height, depth, id, x scale, y scale, colour
    uint8_t record[kTileRecordSize];
    // The nine words fill bytes 0 to 35, which puts the scales at 36 and the colour at 44.
    // Position and depth are stored as integers and must be converted to float, not copied bit for
    // bit.
    const int32_t words[] = {-8, 24, 2, 16, 32, 48, 64, 1000, 77};
    std::memcpy(record, words, sizeof(words));
    const float scales[] = {2.0f, -1.0f};
    std::memcpy(record + 36, scales, sizeof(scales));
    // The top byte 0x80 becomes the alpha, 128 / 255, and the low three bytes become the blend
    // 0x112233.
    const uint32_t colour = 0x80112233;
    std::memcpy(record + 44, &colour, sizeof(colour));
    // The same record given twice makes two tiles that share id 77, since ids are taken over as
    // stored.
    const uint8_t* records[] = {record, record};

    Room_BuildTilesFromRecords(&m_tiles, records, 2);
    ASSERT_EQ(m_tiles.count, 2);
    const RoomTile& tile = m_tiles.tiles[0];
    EXPECT_EQ(tile.x, -8.0f);
    EXPECT_EQ(tile.y, 24.0f);
    EXPECT_EQ(tile.background, 2);
    EXPECT_EQ(tile.left, 16);
    EXPECT_EQ(tile.top, 32);
    EXPECT_EQ(tile.width, 48);
    EXPECT_EQ(tile.height, 64);
    EXPECT_EQ(tile.depth, 1000.0f);
    EXPECT_EQ(tile.id, 77);
    EXPECT_EQ(tile.xscale, 2.0f);
    EXPECT_EQ(tile.yscale, -1.0f);
    EXPECT_EQ(tile.blend, 0x112233);
    EXPECT_FLOAT_EQ(tile.alpha, 128.0f / 255.0f);
    // The record has no visible field, so a loaded tile has to start visible.
    EXPECT_EQ(tile.visible, 1);

    EXPECT_EQ(Add(0, 0, 0), 1001) << "the counter, not the records, numbers new tiles";
    EXPECT_EQ(Real("tile_exists", {77}), 1.0);
}

TEST_F(TileTest, LayerFindHoldsFromTheLeftEdgeToBeforeTheRightEdge)
{
    struct Case {
        float xscale, yscale;
        double x, y;
        bool found;
    };
    // The tile is 32 x 16 at (100, 50).
    const Case cases[] = {
        {1, 1, 100, 50, true},       // top left corner
        {1, 1, 131.5, 65.5, true},   // just inside the far corner
        {1, 1, 132, 50, false},      // right edge
        {1, 1, 100, 66, false},      // bottom edge
        {1, 1, 99.5, 50, false},
        {-1, 1, 68, 50, true},       // a negative scale spans to the left
        {-1, 1, 100, 50, false},
        {2, -2, 163, 19, true},
        {2, -2, 164, 19, false},
    };
    for (const Case& c : cases) {
        Room_FreeTiles(&m_tiles);
        const double id = Add(100, 50, 10);
        // tile_add takes no scale, so it is written straight into the array. At scale -1 the 32
        // wide tile covers x from 68 up to but not including 100; at 2, -2 it covers 100 to 164 by
        // 18 to 50.
        m_tiles.tiles[0].xscale = c.xscale;
        m_tiles.tiles[0].yscale = c.yscale;
        EXPECT_EQ(Real("tile_layer_find", {10, c.x, c.y}), c.found ? id : -1)
            << c.xscale << "," << c.yscale << " at " << c.x << "," << c.y;
        EXPECT_EQ(Real("tile_layer_find", {11, c.x, c.y}), -1) << "another depth";
    }
}

TEST_F(TileTest, LayerFindTakesTheNearestCentreAndTheFirstOfEqualOnes)
{
    const double wide = Real("tile_add", {0, 0, 0, 64, 64, 0, 0, 5});
    const double near = Add(8, 8, 5);   // centre (24, 16)
    const double twin = Add(8, 8, 5);
    Add(20, 10, 6);                       // nearer, but another depth
    // The point is 2 from the centre of near and twin and about 19 from the wide tile's centre
    // (32, 32). The tie goes to the tile added first.
    EXPECT_EQ(Real("tile_layer_find", {5, 22, 16}), near);
    EXPECT_NE(twin, near);
    // Only the wide tile covers (60, 60), as near ends at x 40 and y 24, so a tile must contain
    // the point before its centre counts.
    EXPECT_EQ(Real("tile_layer_find", {5, 60, 60}), wide);
}

TEST_F(TileTest, LayerOperationsTouchOnlyTheirDepth)
{
    const double a = Add(0, 0, 100);
    const double b = Add(10, 10, 200);
    const double c = Add(20, 20, 100);

    Call("tile_layer_shift", {100, 32, 0});
    EXPECT_EQ(Real("tile_get_x", {a}), 32);
    EXPECT_EQ(Real("tile_get_x", {c}), 52);
    EXPECT_EQ(Real("tile_get_y", {c}), 20);
    EXPECT_EQ(Real("tile_get_x", {b}), 10);

    Call("tile_layer_hide", {100});
    EXPECT_EQ(Real("tile_get_visible", {a}), 0);
    EXPECT_EQ(Real("tile_get_visible", {b}), 1);
    Call("tile_layer_show", {100});
    EXPECT_EQ(Real("tile_get_visible", {c}), 1);

    // Both tiles of depth 100 move to 300, so the calls below must name the new depth.
    Call("tile_layer_depth", {100, 300});
    EXPECT_EQ(Real("tile_get_depth", {a}), 300);
    EXPECT_EQ(Real("tile_get_depth", {b}), 200);

    // c now spans 52..84 by 20..36; a spans 32..64 by 0..16.
    Call("tile_layer_delete_at", {300, 60, 25});
    // The x of 60 lies in both spans, so y decides: 25 is within c's 20 to 36 and below a's end at
    // 16. The remaining tiles keep their order.
    EXPECT_EQ(Ids(), (std::vector<double>{a, b}));

    Call("tile_layer_delete", {300});
    EXPECT_EQ(Ids(), (std::vector<double>{b}));
    Call("tile_delete", {b});
    EXPECT_EQ(m_tiles.count, 0);
    EXPECT_EQ(m_tiles.tiles, nullptr) << "the last tile frees the array";
    EXPECT_EQ(m_tiles.capacity, 0);
}

TEST_F(TileTest, SettersAndGettersRoundTrip)
{
    const double id = Add(1, 2, 3);
    // Each value set here differs from what the new tile starts with, and the fractions are exact
    // in binary, so they compare equal even after being held as float.
    Call("tile_set_position", {id, 7.5, -8});
    Call("tile_set_region", {id, 1, 2, 3, 4});
    Call("tile_set_scale", {id, 2, -0.5});
    Call("tile_set_blend", {id, 0x123456});
    Call("tile_set_alpha", {id, 0.25});
    // AnyBackground rejects 99, yet the setter stores it; of the two, only tile_add is expected to
    // refuse an unknown background.
    Call("tile_set_background", {id, 99});
    Call("tile_set_visible", {id, 0});
    Call("tile_set_depth", {id, -40});
    const std::pair<const char*, double> expected[] = {
        {"tile_get_x", 7.5},       {"tile_get_y", -8},          {"tile_get_left", 1},
        {"tile_get_top", 2},       {"tile_get_width", 3},       {"tile_get_height", 4},
        {"tile_get_xscale", 2},    {"tile_get_yscale", -0.5},   {"tile_get_blend", 0x123456},
        {"tile_get_alpha", 0.25},  {"tile_get_background", 99}, {"tile_get_visible", 0},
        {"tile_get_depth", -40},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Real(name, {id}), value) << name;
}

TEST_F(TileTest, BadArgumentsReportAndChangeNothing)
{
    ErrorCapture errors;
    const double id = Add(4, 4, 0);

    const char* getters[] = {"tile_get_x",     "tile_get_y",      "tile_get_left",
                             "tile_get_top",   "tile_get_width",  "tile_get_height",
                             "tile_get_depth", "tile_get_visible", "tile_get_xscale",
                             "tile_get_yscale", "tile_get_blend", "tile_get_alpha",
                             "tile_get_background"};
    for (const char* getter : getters) {
        // The id after the newest tile's belongs to no tile. The getter must still return a real 0
        // along with the error.
        EXPECT_EQ(Real(getter, {id + 1}), 0) << getter;
        EXPECT_NE(errors.Take().find("Tile does not exist."), std::string::npos) << getter;
    }

    // The values sent differ from the existing tile's, so a change that reached it by mistake
    // would show in the checks after the loop.
    const std::pair<const char*, std::vector<double>> changes[] = {
        {"tile_delete", {-1}},
        {"tile_set_position", {-1, 9, 9}},
        {"tile_set_region", {-1, 9, 9, 9, 9}},
        {"tile_set_depth", {-1, 9}},
        {"tile_set_visible", {-1, 0}},
    };
    for (const auto& [name, args] : changes) {
        RValue result = Call(name, args);
        RValue_Release(&result);
        EXPECT_NE(errors.Take().find("Tile does not exist."), std::string::npos) << name;
    }
    EXPECT_EQ(Ids(), std::vector<double>{id});
    EXPECT_EQ(m_tiles.tiles[0].x, 4.0f);
    EXPECT_EQ(m_tiles.tiles[0].depth, 0.0f);
    EXPECT_EQ(m_tiles.tiles[0].visible, 1);

    // 4 is the first index that AnyBackground rejects.
    EXPECT_EQ(Real("tile_add", {4, 0, 0, 8, 8, 0, 0, 0}), -1);
    EXPECT_NE(errors.Take().find("Background does not exist."), std::string::npos);
    EXPECT_EQ(m_tiles.count, 1);
    EXPECT_EQ(Tile_GetLastId(), id) << "a refused tile takes no id";

    EXPECT_EQ(Real("tile_exists", {id + 1}), 0);
    // tile_get_id takes a position in the array, not an id, and answers -1 outside 0 to count - 1.
    EXPECT_EQ(Real("tile_get_id", {0}), id);
    EXPECT_EQ(Real("tile_get_id", {1}), -1) << "the index equal to the count";
    EXPECT_EQ(Real("tile_get_id", {-1}), -1);

    // One argument too many is reported and leaves the result undefined instead of an array.
    RValue ids = Call("tile_get_ids", {1});
    EXPECT_EQ(ids.kind, VALUE_UNDEFINED);
    EXPECT_NE(errors.Take().find("Incorrect argument count"), std::string::npos);
    EXPECT_TRUE(errors.Empty());
}

TEST_F(TileTest, IdArraysFollowTheArrayOrder)
{
    RValue none = Call("tile_get_ids", {});
    EXPECT_EQ(none.kind, VALUE_UNDEFINED) << "no tiles, no array";
    none = Call("tile_get_ids_at_depth", {10});
    EXPECT_EQ(none.kind, VALUE_UNDEFINED);

    const double a = Add(0, 0, 10);
    const double b = Add(0, 0, 20);
    const double c = Add(0, 0, 10);
    RValue all = Call("tile_get_ids", {});
    // Depth plays no part in the order: b, at depth 20, stays between a and c.
    EXPECT_EQ(ArrayIds(all), (std::vector<double>{a, b, c}));
    RValue layer = Call("tile_get_ids_at_depth", {10});
    EXPECT_EQ(ArrayIds(layer), (std::vector<double>{a, c}));
    RValue empty = Call("tile_get_ids_at_depth", {30});
    EXPECT_EQ(ArrayIds(empty), std::vector<double>{}) << "an empty array in a room with tiles";
    EXPECT_EQ(Real("tile_get_count", {}), 3);
}

} // namespace
