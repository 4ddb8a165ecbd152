// Calls the builtin sweep found faulty (support/BuiltinSweep.h): each is
// made in the sweep's small game with the argument that reached the fault,
// the others at their ordinary values, and the game then plays a frame,
// changes room, saves and takes that save back. A conversion past the
// integer range or a sum past it ends the sanitizer build's program with its
// report; here every call plays on. (The array builtins' rows stand in their
// own tests, with the arrays they take.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinSweep.h"
#include "support/SaveGamePlay.h"
#include "support/TempFolder.h"

namespace {

SweepValue Far(double value)
{
    SweepValue v;
    v.real = value;
    v.label = std::to_string(value);
    return v;
}

TEST(BuiltinSweep, FarArgumentsThatReachedAConversionPlayOn)
{
    TempFolder folder{"builtin_sweep"};
    BuiltinSweepGame game(folder.path);
    ASSERT_TRUE(game.Open());
    struct Case {
        const char* name;
        int position;
        double value;
    } cases[] = {
        // A depth past the range: the layer the instance goes to.
        {"instance_create_depth", 2, 3e9},
        {"part_system_depth", 1, -1e20},
        // Rectangles whose far corner is nudged when whole.
        {"draw_rectangle_colour", 2, 3e9},
        {"draw_roundrect", 3, 2147483648.0},
        {"draw_healthbar", 2, 1e20},
        // A pixel read at a far place, through the views' room-to-window mapping.
        {"draw_getpixel", 0, -2147483648.0},
        {"draw_getpixel", 1, 3e9},
        {"window_get_visible_rects", 0, 2147483648.0},
        {"window_get_visible_rects", 3, -1e20},
        // A sprite origin at the least integer: the ships' boxes take the
        // difference of its box and origin.
        {"sprite_set_offset", 1, -2147483648.0},
        {"sprite_set_offset", 2, 2147483648.0},
        // Numbers read as integers for a search's attributes and a tile's blend.
        {"file_find_first", 1, 3e9},
        {"layer_tile_blend", 1, -1e20},
        // A sprite font's separation, summed with the frames' widths.
        {"font_replace_sprite_ext", 4, 2147483648.0},
        // A grab at a far corner of a surface, summed with its size.
        {"background_create_from_surface", 1, 3e9},
        {"sprite_create_from_surface", 2, 2147483648.0},
        // An alpha that is not a number, made the colour's top byte.
        {"room_tile_add_ext", 11, NAN},
        // The handle one past which is the slot, at the least integer.
        {"virtual_key_delete", 0, -2147483648.0},
        // A gesture's time in seconds, made microseconds.
        {"gesture_drag_time", 0, 1e20},
        {"gesture_double_tap_time", 0, NAN},
        // A particle's colour ends to the unsigned range's top, its life past
        // the integer range, and a step count at the least integer negated.
        {"part_type_colour_rgb", 1, 3e9},
        {"part_type_life", 1, 2147483648.0},
        {"part_type_step", 1, -2147483648.0},
        {"part_emitter_burst", 3, -2147483648.0},
        // A user event's number summed with the first one's.
        {"event_user", 0, 2147483647.0},
        // A frame of 1e20 microseconds, the rate it makes and the whole rate
        // the frame, the sounds and a physics world take from it.
        {"game_set_speed", 0, 1e20},
        // A product or purchase named by a far number, and a product list
        // (the game's list 1) whose entries name no map.
        {"iap_acquire", 0, 3e9},
        {"iap_product_details", 0, NAN},
        {"iap_purchase_details", 0, -2147483649.0},
        {"iap_activate", 0, 1},
    };
    for (const Case& c : cases) {
        int index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        std::vector<SweepValue> args;
        for (int position = 0; position < game.BuiltinArguments(index); ++position)
            args.push_back(position == c.position ? Far(c.value) : game.Ordinary(index, position));
        const SweepOutcome outcome = game.Cycle(index, args);
        const std::string what = std::string(c.name) + " with argument " + std::to_string(c.position) + " at " +
                                 std::to_string(c.value);
        EXPECT_TRUE(outcome.called) << what;
        EXPECT_FALSE(outcome.ended) << what;
        EXPECT_TRUE(outcome.saved && outcome.loadTaken) << what;
    }
}

// A variable name new to the game (here "1") gives the instances made after
// it a slot that those made before lack; a save holding both kinds is taken
// back.
TEST(BuiltinSweep, InstancesMadeBeforeAndAfterANewVariableNameAreSavedAndTakenBack)
{
    TempFolder folder{"builtin_sweep"};
    BuiltinSweepGame game(folder.path);
    ASSERT_TRUE(game.Open());
    int index = -1;
    ASSERT_TRUE(Function_Find("variable_instance_set", &index));
    const auto held = std::find_if(game.Table().begin(), game.Table().end(),
                                   [](const SweepValue& v) { return v.label.find("held instance") == 0; });
    ASSERT_NE(held, game.Table().end());
    const SweepOutcome outcome = game.Cycle(index, {*held, game.Ordinary(index, 1), game.Ordinary(index, 2)});
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.ended);
    EXPECT_TRUE(outcome.saved && outcome.loadTaken);
}

// Script-object builtins called as compiled code calls them, with their
// ordinary values: a constructor and a test that throw with no handler to take
// it end the game; an array made of no values plays on. The fields of the
// error objects and the array's length are variable names new to the game,
// made after its instances. A game the throw ended starts again and nothing
// of the exception is left to it: it plays on with the array call. The save
// the game then writes is taken back in its own run and in a new one, which
// plays on from it. The game has no object model, and the objects the calls
// made end with its runs all the same.
TEST(BuiltinSweep, ScriptObjectBuiltinsEndTheGameOrLeaveASaveThatLoadsInThisRunAndTheNext)
{
    TempFolder folder{"builtin_sweep"};
    const int objectsBefore = g_ObjectTable.count;
    auto game = std::make_unique<BuiltinSweepGame>(folder.path);
    const struct {
        const char* name;
        bool throws;
    } rows[] = {{"@@new@@", true}, {"@@instanceof@@", true}, {"@@NewArray@@", false}};
    for (const auto& row : rows) {
        ASSERT_TRUE(game->Open()) << row.name;
        int index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
        int newArray = -1;
        ASSERT_TRUE(Function_Find("@@NewArray@@", &newArray));
        std::vector<SweepValue> args;
        for (int position = 0; position < game->BuiltinArguments(index); ++position)
            args.push_back(game->Ordinary(index, position));
        const SweepOutcome outcome = game->Cycle(index, args);
        EXPECT_TRUE(outcome.called) << row.name;
        EXPECT_EQ(outcome.ended, row.throws) << row.name;
        const SweepOutcome played = row.throws ? game->Cycle(newArray, {}) : outcome;
        EXPECT_FALSE(played.ended) << row.name;
        EXPECT_TRUE(played.saved && played.loadTaken) << row.name;
        const std::vector<uint8_t> save = SaveOfGame();
        ASSERT_TRUE(game->Open()) << row.name;
        EXPECT_TRUE(LoadDirectly(save)) << row.name << ": in a new run";
        const SweepOutcome after = game->Cycle(newArray, {});
        EXPECT_FALSE(after.ended) << row.name << ": in a new run";
        EXPECT_TRUE(after.saved && after.loadTaken) << row.name << ": in a new run";
    }
    game.reset();
    EXPECT_LE(g_ObjectTable.count, objectsBefore) << "the runs' script objects are freed with them";
}

// A room with a physics world cannot be saved: the game writes no save, so
// none is there to be refused, and the sweep's own attempt does not end it.
TEST(BuiltinSweep, AGameThatCannotBeSavedWritesNoSaveAndPlaysOn)
{
    TempFolder folder{"builtin_sweep"};
    BuiltinSweepGame game(folder.path);
    ASSERT_TRUE(game.Open());
    // The world takes the game's rate, here set past the whole range.
    int speed = -1;
    ASSERT_TRUE(Function_Find("game_set_speed", &speed));
    EXPECT_TRUE(game.Cycle(speed, {Far(1e20), Far(0)}).saved);
    int index = -1;
    ASSERT_TRUE(Function_Find("physics_world_create", &index));
    for (const std::vector<SweepValue>& args : {std::vector<SweepValue>{game.Ordinary(index, 0)}, {Far(1e20)}}) {
        const SweepOutcome outcome = game.Cycle(index, args);
        EXPECT_TRUE(outcome.called) << args[0].label;
        EXPECT_FALSE(outcome.ended) << args[0].label;
        EXPECT_FALSE(outcome.saved) << args[0].label;
    }
}

} // namespace
