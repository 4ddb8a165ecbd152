/*
 * Drives the layer, tile map and tile builtins by name, as a script would, and checks what they
 * return, what they report and what they leave in the room's structures. A shared fixture builds a
 * running room and a small tile set before each test and puts the globals back afterwards.
 * Arguments go in as doubles, and results come back as a number, as an array in text form or as a
 * described value, while console and error captures collect the messages. Several tests also look
 * directly at the layers, elements and instances behind the ids, so that a getter and setter
 * agreeing with each other is not the only evidence. Within a test the steps build on each other,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "builtins/Builtin_Names.h"
#include "code/Function_Table.h"
#include "data/IBuffer.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/IdRangeEnd.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Main.h"
#include "world/Layer_Class.h"
#include "world/Layer_Main.h"
#include "world/Layer_Save.h"
#include "world/Room_Main.h"
#include "world/Save_Stream.h"

namespace {

// A running room of the newer model, the builtins registered, and background
// 0 as a tile set of four 16 x 16 tiles.
class LayerBuiltins : public testing::Test {
protected:
    // The model flag is saved before it is overwritten, so TearDown can put back whatever value
    // the run had. The tile set's id is kept in m_tileset because the tile map tests pass it to
    // layer_tilemap_create.
    void SetUp() override
    {
        m_savedModel = g_NewerRuntimeModel;
        g_NewerRuntimeModel = true;
        World_Build({{"obj_ship", -100}});
        Background_DeleteAll();
        m_tileset = Background_AddEmpty();
        CBackground* set = Background_Get(m_tileset);
        set->tileWidth = set->tileHeight = 16;
        set->tileColumns = 4;
        set->tileCount = 4;
    }
    // The target room and the tile map mask are globals that outlast a test, so they go back to
    // fixed values here. Run_Room is cleared right after its room is destroyed, which leaves no
    // dangling pointer for the next SetUp.
    void TearDown() override
    {
        g_LayerTargetRoom = -1;
        g_TilemapGlobalMask = 0x7FFFFFFF;
        Background_DeleteAll();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Instance_DeleteAll();
        Object_Free();
        g_NewerRuntimeModel = m_savedModel;
    }
    static double Real(const char* name, std::vector<double> numbers)
    {
        return CallForReal(name, numbers);
    }
    // An array result as "[a, b, ...]".
    static std::string Array(const char* name, std::vector<double> numbers)
    {
        // The elements are read through row, which belongs to the array in v, so the release has
        // to come after the loop. A result without a first row gives "[]".
        RValue v = CallBuiltinReals(name, nullptr, numbers);
        std::string out = "[";
        const RefArrayRow* row = Array_FirstRow(&v);
        for (int32_t i = 0; row != nullptr && i < row->length; ++i)
            out += (i > 0 ? ", " : "") + DescribeValue(row->elements[i]);
        RValue_Release(&v);
        return out + "]";
    }
    // Gives the result as text, which keeps its kind visible: a boolean reads "true" and an empty
    // string reads "''", where Real would only show a number.
    static std::string Describe(const char* name, std::vector<double> numbers)
    {
        std::vector<RValue> args;
        for (double n : numbers) args.push_back(MakeReal(n));
        return CallAndDescribe(name, args);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the builtins can
    // be called by name for the whole of a test.
    BuiltinRegistryScope m_registry;
    bool m_savedModel = false;
    int32_t m_tileset = -1;
};

// Guards against a name being registered without a routine, or with another name's routine by
// mistake.
TEST_F(LayerBuiltins, EveryNameOfTheRegistrarHasARoutineOfItsOwn)
{
    std::vector<const char*> names;
    bool inLayers = false;
    for (const BuiltinName& entry : BuiltinNames_Tavi()) {
        // The flag stays set once the first layer name is met, so every entry from there to the
        // end of the list is taken. The count below therefore depends on the order of the list: an
        // entry added anywhere after layer_set_target_room changes it.
        inLayers = inLayers || std::string(entry.name) == "layer_set_target_room";
        if (inLayers) names.push_back(entry.name);
    }
    ASSERT_EQ(names.size(), 153u);
    // A set keeps each routine once, so 153 names with one shared pair must leave 152. A second
    // accidental sharing would leave 151.
    std::set<TRoutine> routines;
    for (const char* name : names) {
        int id = -1;
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        EXPECT_FALSE(Function_IsNotImplemented(id)) << name;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        routines.insert(routine);
    }
    EXPECT_EQ(routines.size(), 152u);  // layer_background_change is layer_background_sprite
}

// Covers the two ways a missing layer is answered: getters return a default and write to the debug
// console, while layer_add_instance raises an error.
TEST_F(LayerBuiltins, LayersAreListedFoundAndReportedWhenMissing)
{
    const double front = Real("layer_create", {100});
    const double back = Real("layer_create", {200});
    // A dynamic layer is in the room but hidden from these builtins: layer_get_all lists only the
    // two created layers, and asking for depth 300 gives -1.
    Room_CreateDynamicLayer(Run_Room, 300);
    EXPECT_EQ(Array("layer_get_all", {}), "[" + std::to_string(int(front)) + ", " + std::to_string(int(back)) + "]");
    EXPECT_EQ(Array("layer_get_id_at_depth", {300}), "[-1]");
    EXPECT_EQ(Describe("layer_get_name", {front}), "''");
    EXPECT_EQ(Real("layer_exists", {back}), 1);
    EXPECT_EQ(Real("layer_exists", {999999}), 0);
    Real("layer_x", {front, 12.5});
    EXPECT_EQ(Real("layer_get_x", {front}), 12.5);
    // The room keeps its layers in order of depth, lowest first. Moving front from 100 to 250 puts
    // it behind back at 200, so back must become the first in the list.
    Real("layer_depth", {front, 250});
    EXPECT_EQ(Real("layer_get_depth", {front}), 250);
    EXPECT_EQ(Run_Room->m_Layers.first->id, int32_t(back));

    {
        // The text is compared whole, so only the calls whose reports are expected belong in this
        // scope.
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Real("layer_get_depth", {999999}), -1);
        EXPECT_EQ(Real("layer_get_visible", {999999}), 0);
        EXPECT_EQ(debug.Text(), "layer_get_depth() - layer not found in current room\n"
                                "layer_get_visible() - could not find specified layer in current room\n");
    }
    ErrorCapture errors;
    EXPECT_EQ(Real("layer_add_instance", {999999, 100001}), -1);
    EXPECT_NE(errors.Take().find("layer_add_instance() - could not find specified layer in current room"),
              std::string::npos);
    EXPECT_EQ(Real("layer_get_x", {1, 2}), 0);  // its starting result
    EXPECT_NE(errors.Take().find("layer_get_x() - wrong number of arguments"), std::string::npos);
}

// Follows one instance through joining a layer, moving with its element, being deactivated and
// being destroyed.
TEST_F(LayerBuiltins, InstancesJoinLayersAndMoveBetweenThem)
{
    const double layer = Real("layer_create", {10, 0});
    CInstance* ship = World_AddToRoom(100001, 0);
    EXPECT_EQ(Real("layer_has_instance", {layer, 100001}), -1);  // not 0
    // Joining writes the layer's id and its depth into the instance, which is why the ship's depth
    // reads 10 afterwards.
    Real("layer_add_instance", {layer, 100001});
    EXPECT_EQ(ship->layer, int32_t(layer));
    EXPECT_FLOAT_EQ(ship->depth, 10.0f);
    EXPECT_EQ(Real("layer_has_instance", {layer, 100001}), 1);
    EXPECT_EQ(Real("layer_has_instance", {layer, 0}), 1);  // by object
    // The layer holds an element that refers to the instance, with an id of its own. The element
    // builtins take that id, not 100001.
    const double element = Room_FindLayerById(Run_Room, int32_t(layer))->first->id;
    EXPECT_EQ(Real("layer_instance_get_instance", {element}), 100001);
    EXPECT_EQ(Real("layer_get_element_type", {element}), kLayerInstance);

    const double other = Real("layer_create", {20});
    // Moving the element must also update the instance's own layer field, or the two would
    // disagree about where the ship is.
    Real("layer_element_move", {element, other});
    EXPECT_EQ(ship->layer, int32_t(other));
    EXPECT_EQ(Real("layer_get_element_layer", {element}), other);

    Real("instance_deactivate_layer", {other});
    EXPECT_TRUE(ship->deactivated);
    Real("instance_activate_layer", {other});
    EXPECT_FALSE(ship->deactivated);
    // Destroying only marks the instance, so ship can still be read on the next line. The layer
    // itself stays.
    Real("layer_destroy_instances", {other});
    EXPECT_TRUE(ship->marked);
    EXPECT_EQ(Real("layer_exists", {other}), 1);
}

// An id that names nothing, or an element of another kind, gives the getter's default: 1 for
// visibility and scale, -1 for an index or a sprite.
TEST_F(LayerBuiltins, ElementFieldsRoundTripAndMissingOnesGiveTheirDefaults)
{
    const double layer = Real("layer_create", {0, 0});
    const double sprite = Real("layer_sprite_create", {layer, 5, 6, 2});
    const double tile = Real("layer_tile_create", {layer, 1, 2, 0, 16, 0, 16, 16});
    const double background = Real("layer_background_create", {layer, 3});
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"layer_background_get_visible", {999999}, 1},
        {"layer_background_get_index", {999999}, -1},
        {"layer_sprite_get_index", {999999}, -1},
        {"layer_sprite_get_xscale", {999999}, 1},
        {"layer_tile_get_yscale", {999999}, 1},
        {"layer_background_get_sprite", {background}, 3},
        {"layer_sprite_get_x", {sprite}, 5},
        {"layer_sprite_get_sprite", {tile}, -1},  // a tile is no sprite
        {"layer_tile_get_x", {tile}, 1},
        {"layer_tile_get_visible", {tile}, 1},
        {"layer_sprite_exists", {layer, sprite}, 1},
        {"layer_sprite_exists", {layer, tile}, 0},
        {"layer_tile_exists", {tile}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.name;

    // The element stores the colour with its outer bytes swapped: 255 is 0x0000FF going in and
    // 0xFF0000 in the field, and the getter swaps it back to 255. The mask leaves the top byte out
    // of the comparison.
    Real("layer_tile_blend", {tile, 255});
    const auto* t = static_cast<const CLayerTileElement*>(Room_FindElementById(Run_Room, int32_t(tile)));
    EXPECT_EQ(t->blend & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Real("layer_tile_get_blend", {tile}), 255);
    Real("layer_sprite_angle", {sprite, 45});
    EXPECT_EQ(Real("layer_sprite_get_angle", {sprite}), 45);
    // The region is the last four arguments of layer_tile_create above: 16, 0, 16, 16.
    EXPECT_EQ(Array("layer_tile_get_region", {tile}), "[16, 0, 16, 16]");

    Real("layer_background_destroy", {sprite});  // whatever kind the id names
    EXPECT_EQ(Room_FindElementById(Run_Room, int32_t(sprite)), nullptr);
    ErrorCapture errors;
    // This message has the builtin's name in quotes, unlike the one layer_get_x gives for the same
    // mistake.
    Real("layer_tile_x", {tile});
    EXPECT_NE(errors.Take().find("\"layer_tile_x\"() - wrong number of arguments"), std::string::npos);
}

// A tile's blend is read as the builtins read unsigned integers: the colours
// past the signed range (any with the top bit of alpha) come back whole, and
// a far number or not a number is held at an end.
TEST_F(LayerBuiltins, ATileBlendAnywhereInTheUnsignedRangeOrPastItComesBackWithinIt)
{
    const double layer = Real("layer_create", {0, 0});
    const double tile = Real("layer_tile_create", {layer, 1, 2, 0, 16, 0, 16, 16});
    // A small negative number wraps instead of being held: -1 comes back as 4294967295, while
    // -1e20 is held at 0. All the expected values are whole numbers a double holds exactly, so
    // they can be compared for equality.
    const struct {
        double blend;
        double expected;
    } cases[] = {
        {4294967295.0, 4294967295.0},
        {3e9, 3e9},
        {-1, 4294967295.0},
        {1e20, 4294967295.0},
        {-1e20, 0},
        {NAN, 0},
    };
    for (const auto& c : cases) {
        Real("layer_tile_blend", {tile, c.blend});
        EXPECT_EQ(Real("layer_tile_get_blend", {tile}), c.expected) << c.blend;
    }
}

// Works on a map of 3 x 2 cells of 16 x 16 pixels, with a tile set whose valid indexes are 0 to 3.
TEST_F(LayerBuiltins, TileMapCellsAreCheckedAgainstTheMapAndItsTileSet)
{
    const double layer = Real("layer_create", {0, 0});
    Real("layer_x", {layer, 100});
    const double map = Real("layer_tilemap_create", {layer, 8, 0, double(m_tileset), 3, 2});
    EXPECT_EQ(Real("tilemap_get_width", {map}), 3);
    EXPECT_EQ(Real("tilemap_get_tile_width", {map}), 16);

    // The arguments after the map are the tile, then the column and the row, so this puts tile 2
    // in cell (1, 1).
    EXPECT_EQ(Describe("tilemap_set", {map, 2, 1, 1}), "true");
    EXPECT_EQ(Real("tilemap_get", {map, 1, 1}), 2);
    EXPECT_EQ(Real("tilemap_get", {map, 3, 0}), -1);
    {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Describe("tilemap_set", {map, 2, 5, 0}), "false");  // outside: no report
        EXPECT_EQ(debug.Text(), "");
        EXPECT_EQ(Describe("tilemap_set", {map, 4, 0, 0}), "false");  // past the tile set
        // The high bit is not part of the index, so this is tile 4 again and is refused like the
        // plain 4 above.
        EXPECT_EQ(Describe("tilemap_set", {map, double(0x10000004), 0, 0}), "false");
        EXPECT_EQ(Real("draw_tile", {double(m_tileset), 9, 0, 0, 0}), -1);
        EXPECT_EQ(debug.Text(), "tilemap_set() - tile index outside tile set size\n"
                                "tilemap_set() - tile index outside tile set size\n"
                                "draw_tile() - tile index outside tile set count\n");
    }
    // Pixels: the map sits at 8 + the layer's 100.
    EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", {map, 108 + 20, 20}), 1);
    // Column: (128 - 108) / 16 is 1.25, so 1. Row: 20 / 16 is also 1.25, so 1. That is the cell
    // set to tile 2 earlier, which the next line reads back.
    EXPECT_EQ(Real("tilemap_get_cell_y_at_pixel", {map, 108 + 20, 20}), 1);
    EXPECT_EQ(Real("tilemap_get_at_pixel", {map, 108 + 20, 20}), 2);
    EXPECT_EQ(Real("tilemap_get_at_pixel", {map, 100, 20}), -1);
    // Pixel 108 is the map's left edge and belongs to column 0, whereas pixel 100 above lies to
    // the left of the map and gives -1.
    EXPECT_EQ(Describe("tilemap_set_at_pixel", {map, 3, 108, 0}), "true");
    EXPECT_EQ(Real("tilemap_get", {map, 0, 0}), 3);

    // A resize keeps the cells that still fit, so cell (0, 0) holds its 3. A height of 0 is then
    // raised to 1.
    Real("tilemap_set_width", {map, 1});
    EXPECT_EQ(Real("tilemap_get_width", {map}), 1);
    EXPECT_EQ(Real("tilemap_get", {map, 0, 0}), 3);
    Real("tilemap_set_height", {map, 0});
    EXPECT_EQ(Real("tilemap_get_height", {map}), 1);

    // A tile value carries its index in the low bits and its orientation in high ones. Replacing
    // index 5 by 2 keeps 0x10000000, 0x20000000 reads as flip, and rotating sets 0x40000000. A
    // value with index 0 counts as empty even with an orientation bit set.
    const double mirrored = double(0x10000000u | 5u);
    EXPECT_EQ(Real("tile_set_index", {mirrored, 2}), double(0x10000002u));
    EXPECT_EQ(Real("tile_get_index", {double(0x20000007u)}), 7);
    EXPECT_EQ(Real("tile_get_flip", {double(0x20000007u)}), 1);
    EXPECT_EQ(Real("tile_set_rotate", {1, 1}), double(0x40000001u));
    EXPECT_EQ(Real("tile_get_empty", {double(0x10000000u)}), 1);
}

// A tile map's cells are bounded before they are allocated: at the bound the
// map is made or resized; one past it the call is refused with the line, no
// element is made and a resized map stays as it was.
TEST_F(LayerBuiltins, TileMapSizesPastTheBoundAreRefusedWithALine)
{
    ErrorCapture errors;
    const double layer = Real("layer_create", {0, 0});
    const int32_t side = 8192;  // side * side == kTilemapMaxCells
    ASSERT_EQ(int64_t(side) * side, kTilemapMaxCells);
    // 8192 x 8193 is 67117056, one row past the bound. 3e9 is first held at 2147483647, as the
    // message shows, and the product of two such sides needs 64 bits: in 32 it would overflow and
    // could pass for a small size.
    struct Case {
        double width, height;
        const char* line;  // null: made
    } const cases[] = {
        {side, side, nullptr},
        {side, side + 1, "layer_tilemap_create :: Illegal size 8192 x 8193 cells (at most 67108864)"},
        {1e6, 1e6, "layer_tilemap_create :: Illegal size 1000000 x 1000000 cells"},
        {3e9, 3e9, "layer_tilemap_create :: Illegal size 2147483647 x 2147483647 cells"},
        {-5, 3e9, nullptr},  // a side below 1 makes no cells
    };
    for (const Case& c : cases) {
        // The element list is taken before the call, so a refused size can be shown to have left
        // the layer as it was.
        const std::string before = Array("layer_get_all_elements", {layer});
        const double map = Real("layer_tilemap_create", {layer, 0, 0, double(m_tileset), c.width, c.height});
        const bool fatal = g_ErrorExitCode != 0;
        const std::string text = errors.Take();
        if (c.line == nullptr) {
            EXPECT_GE(map, 0) << c.width << " x " << c.height << ": " << text;
            EXPECT_FALSE(fatal) << text;
            // A map at the bound has 67108864 cells, so it is let go before the next size is
            // tried.
            Real("layer_tilemap_destroy", {map});
            continue;
        }
        // Stopped at the first size let through, before a larger one is
        // allocated.
        ASSERT_EQ(map, -1) << c.line;
        EXPECT_TRUE(fatal) << c.line;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(Array("layer_get_all_elements", {layer}), before) << c.line;
    }

    // Tile 2 in cell (1, 1) is a marker: it must still be there after each refused resize, and
    // also after the one that succeeds.
    const double map = Real("layer_tilemap_create", {layer, 0, 0, double(m_tileset), 3, 2});
    Real("tilemap_set", {map, 2, 1, 1});
    // The order counts, as each row starts from the size the previous one left. 33554433 x 2 is
    // 67108866, two past the bound; 33554432 x 2 is exactly on it and is made. Only because of
    // that width is a height of 3 refused in the last row, at 100663296 cells.
    struct Resize {
        const char* builtin;
        double size;
        const char* line;  // null: resized
    } const resizes[] = {
        {"tilemap_set_width", double(kTilemapMaxCells / 2 + 1), "tilemap_set_width :: Illegal size 33554433 x 2 cells"},
        {"tilemap_set_height", 3e9, "tilemap_set_height :: Illegal size 3 x 2147483647 cells"},
        {"tilemap_set_width", double(kTilemapMaxCells / 2), nullptr},
        {"tilemap_set_height", 3, "tilemap_set_height :: Illegal size 33554432 x 3 cells (at most 67108864)"},
    };
    for (const Resize& r : resizes) {
        // Read before the call, since the expected size after a refusal is the current one, not
        // always 3 x 2.
        const double width = Real("tilemap_get_width", {map}), height = Real("tilemap_get_height", {map});
        Real(r.builtin, {map, r.size});
        const std::string text = errors.Take();
        if (r.line == nullptr) {
            EXPECT_EQ(text, "") << r.builtin;
            continue;
        }
        ASSERT_EQ(Real("tilemap_get_width", {map}), width) << r.line;
        EXPECT_NE(text.find(r.line), std::string::npos) << text;
        EXPECT_EQ(Real("tilemap_get_height", {map}), height) << r.line;
        EXPECT_EQ(Real("tilemap_get", {map, 1, 1}), 2) << r.line;
    }
}

// A side below 0 makes a map with no cells, kept as a side of 0: a negative
// side would go into the room's saved layers, whose reader refuses it, so the
// game could not take back its own save.
TEST_F(LayerBuiltins, ATileMapSideBelowZeroIsKeptAsNoneAndItsLayersLoadBack)
{
    // Saves the running room's layers and reads them into a separate room, so Run_Room is not
    // altered by the check. The buffer has to go back to its start first, or the reader would
    // begin at the end of what was written.
    auto layersLoadBack = [] {
        Buffer_Standard buffer(64, eBuffer_Grow, 1);
        Room_WriteLayers(&buffer, Run_Room);
        buffer.Seek(eBuffer_SeekStart, 0);
        CRoom* loaded = Room_Construct();
        SaveReader reader(&buffer);
        const bool taken = Room_ReadLayers(reader, loaded);
        Room_Destroy(loaded);
        return taken;
    };
    const double layer = Real("layer_create", {0, 0});
    struct Case {
        double width, height;
    } const cases[] = {{-1, 4}, {4, -1}, {-1, -1}, {-2147483648.0, 3e9}};
    for (const Case& c : cases) {
        const double map = Real("layer_tilemap_create", {layer, 0, 0, double(m_tileset), c.width, c.height});
        ASSERT_GE(map, 0) << c.width << " x " << c.height;
        EXPECT_EQ(Real("tilemap_get_width", {map}), std::max(c.width, 0.0)) << c.width << " x " << c.height;
        // The height 3e9 is held at 2147483647 and kept, since a width of 0 makes the cell count
        // 0, which is within the bound.
        EXPECT_EQ(Real("tilemap_get_height", {map}), std::min(std::max(c.height, 0.0), 2147483647.0))
            << c.width << " x " << c.height;
        EXPECT_TRUE(layersLoadBack()) << c.width << " x " << c.height;
        Real("layer_tilemap_destroy", {map});
    }

    // A map resized to a side below 0 keeps one cell on that side.
    const double map = Real("layer_tilemap_create", {layer, 0, 0, double(m_tileset), 3, 3});
    for (const double side : {-1.0, -2147483648.0, -1e20}) {
        Real("tilemap_set_width", {map, side});
        Real("tilemap_set_height", {map, side});
        EXPECT_EQ(Real("tilemap_get_width", {map}), 1) << side;
        EXPECT_EQ(Real("tilemap_get_height", {map}), 1) << side;
        EXPECT_TRUE(layersLoadBack()) << side;
        // Back to 3 x 3, so the next side is again tested as a real shrink.
        Real("tilemap_set_width", {map, 3});
        Real("tilemap_set_height", {map, 3});
    }
}

// A target room that is not running receives an element for the instance,
// which the room attaches when it starts.
TEST_F(LayerBuiltins, AddingAnInstanceInAnotherRoomWaitsForThatRoom)
{
    // Room_SetSlot takes over this room, so the test must not destroy it itself. The slot number 0
    // is what layer_set_target_room is given.
    CRoom* other = Room_Construct();
    Room_SetSlot(0, other, "rm_other");
    Real("layer_set_target_room", {0});
    const double layer = Real("layer_create", {5, 0});
    // The answer is -1 although the element is made, so the test looks into the target layer
    // instead. No instance 100007 has been created; the element only records its id.
    EXPECT_EQ(Real("layer_add_instance", {layer, 100007}), -1);
    CLayer* target = Room_FindLayerById(other, int32_t(layer));
    ASSERT_EQ(target->count, 1);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(target->first)->instanceId, 100007);
    EXPECT_EQ(Room_FindLayerById(Run_Room, int32_t(layer)), nullptr);
    // The target is reset before slot 0 is emptied, so it does not go on naming a room that has
    // been destroyed.
    Real("layer_reset_target_room", {});
    Room_SetSlot(0, nullptr, nullptr);  // destroys the room it held
}

} // namespace

namespace {

// Past the end of the range a layer element takes the lowest id no element
// holds, never a negative one; only with every id held is none made, and the
// builtin answers -1. An id let go is taken again.
TEST_F(LayerBuiltins, ElementIdsPastTheEndOfTheRangeAreTheFreeOnes)
{
    const double layer = Real("layer_create", {0});
    const IdRangeEndScope end(3);
    std::set<double> made;
    double id = 0;
    // With the range ending at 3, four sprites are made and the fifth call gives -1, which ends
    // the loop before it is inserted. The limit of 8 stops the loop if ids keep coming.
    for (int i = 0; i < 8 && (id = Real("layer_sprite_create", {layer, 0, 0, 0})) >= 0; ++i) made.insert(id);
    EXPECT_EQ(id, -1.0);
    EXPECT_EQ(made, (std::set<double>{0, 1, 2, 3}));
    for (double sprite : made) EXPECT_EQ(Real("layer_sprite_exists", {layer, sprite}), 1.0) << sprite;
    // With 0, 2 and 3 still held, 1 is the only free id, so the next sprite must get it.
    Real("layer_sprite_destroy", {1});
    EXPECT_EQ(Real("layer_sprite_create", {layer, 0, 0, 0}), 1.0);
}

} // namespace
