// The drag-and-drop actions called by name as event code calls them, on the
// instances of a small room: their relative and absolute forms, the
// conditions, and the interpreter skipping the block after a false condition.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/Game_State.h"
#include "foundation/Random.h"
#include "foundation/RefString.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/SpriteDouble.h"
#include "support/VMRun.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Main.h"
#include "world/Room_Main.h"

namespace {

// Object indexes follow the order in which SetUp hands the objects to World_Build.
constexpr int32_t kShip = 0, kRock = 1;

// obj_ship and obj_rock, sprite 0 a ten-pixel box with its origin at the top
// left; the ship stands at (100, 50).
class Actions : public testing::Test {
protected:
    // Puts up a fresh world and resets the globals the actions change, since those outlive a
    // single test. The world must be built first, because the lines after it write to Run_Room.
    void SetUp() override
    {
        World_Build({{"obj_ship", -100}, {"obj_rock", -100}});
        WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        Run_Room->m_Width = 640;
        Run_Room->m_Height = 480;
        // A fixed seed makes the dice and the random choices come out the same on every run.
        Random_SetSeed(99);
        m_ship = World_AddAt(100001, kShip, 100, 50);
        g_ArgumentRelative = false;
        g_Score = 0;
        g_Lives = 3;
        g_Health = 100;
    }
    // Clears the relative flag, then takes down the running room before the room and object
    // tables. The fixture's members are still alive here, as their destructors run later.
    void TearDown() override
    {
        g_ArgumentRelative = false;
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
    }
    // Calls an action with the ship as the calling instance, which is what relative positions are
    // measured from. It takes numbers only; actions with text arguments go through CallBuiltin.
    double Call(const char* name, std::vector<double> numbers)
    {
        return CallForReal(name, std::move(numbers), m_ship);
    }
    BuiltinRegistryScope m_registry;
    SpriteDouble m_sprites;
    ErrorCapture m_errors;
    CInstance* m_ship = nullptr;
};

// Each action sets a field, or moves it by its argument while the relative
// flag is set (the flag as action_set_relative leaves it).
TEST_F(Actions, RelativeAndAbsoluteForms)
{
    // One action with the field it should change. The before step gives the field a starting
    // value, and is null where the ship's position is enough. For example, action_move_to with x
    // 16 ends at 16, or at 100 + 16 = 116 when relative. A path position of 0.5 moved by 0.75
    // would be 1.25 and is held at 1.
    struct Case {
        const char* action;
        std::vector<double> args;
        std::function<void(CInstance*)> before;
        std::function<double(CInstance*)> field;
        double absolute, relative;
    } cases[] = {
        {"action_move_to", {16, 0}, nullptr, [](CInstance* s) { return s->x; }, 16, 116},
        {"action_move_to", {16, -10}, nullptr, [](CInstance* s) { return s->y; }, -10, 40},
        {"action_set_hspeed", {2}, [](CInstance* s) { Instance_SetHSpeed(s, 3); },
         [](CInstance* s) { return s->hspeed; }, 2, 5},
        {"action_set_vspeed", {-1}, [](CInstance* s) { Instance_SetVSpeed(s, 4); },
         [](CInstance* s) { return s->vspeed; }, -1, 3},
        {"action_set_friction", {0.5}, [](CInstance* s) { s->friction = 0.25f; },
         [](CInstance* s) { return s->friction; }, 0.5, 0.75},
        {"action_set_gravity", {90, 1}, [](CInstance* s) { s->gravity = 0.5f; },
         [](CInstance* s) { return s->gravity; }, 1, 1.5},
        {"action_path_position", {0.75}, [](CInstance* s) { Instance_SetPathPosition(s, 0.5f); },
         [](CInstance* s) { return s->path_position; }, 0.75, 1},  // clamped
        {"action_set_timeline_position", {5}, [](CInstance* s) { s->timeline_position = 2; },
         [](CInstance* s) { return s->timeline_position; }, 5, 7},
        {"action_set_alarm", {5, 0}, [](CInstance* s) { Instance_SetAlarm(s, 0, 3); },
         [](CInstance* s) { return Instance_GetAlarm(s, 0); }, 5, 8},
        // A stopped alarm is not added to.
        {"action_set_alarm", {5, 0}, [](CInstance* s) { Instance_SetAlarm(s, 0, -1); },
         [](CInstance* s) { return Instance_GetAlarm(s, 0); }, 5, 5},
        {"action_set_motion", {0, 2}, [](CInstance* s) { Instance_SetHSpeed(s, 3); },
         [](CInstance* s) { return s->hspeed; }, 2, 5},
        {"action_set_score", {10}, [](CInstance*) { g_Score = 5; }, [](CInstance*) { return g_Score; }, 10, 15},
        {"action_set_health", {-30}, [](CInstance*) { g_Health = 50; }, [](CInstance*) { return g_Health; }, -30,
         20},
        {"action_set_life", {2}, [](CInstance*) { g_Lives = 3; }, [](CInstance*) { return g_Lives; }, 2, 5},
    };
    for (const Case& c : cases) {
        for (bool relative : {false, true}) {
            // Position and starting value are set again for both forms, because the absolute round
            // has already changed them.
            Instance_SetPosition(m_ship, 100, 50);
            if (c.before) c.before(m_ship);
            // The flag is switched through its own action here, so that path is tested along with
            // the others.
            Call("action_set_relative", {relative ? 1.0 : 0.0});
            Call(c.action, c.args);
            // Cleared at once, so the flag cannot leak into the next round's setup.
            g_ArgumentRelative = false;
            // Both sides are narrowed to float because the fields read are of different types.
            EXPECT_FLOAT_EQ(float(c.field(m_ship)), float(relative ? c.relative : c.absolute))
                << c.action << (relative ? " relative" : " absolute");
        }
    }
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
}

TEST_F(Actions, CreatingInstancesHonoursTheRelativeFlag)
{
    g_ArgumentRelative = true;
    // Relative to the ship at (100, 50), the offset (10, 20) should give (110, 70), with direction
    // 90 and speed 3.
    Call("action_create_object_motion", {kRock, 10, 20, 3, 90});
    g_ArgumentRelative = false;
    Call("action_create_object", {kRock, 10, 20});
    // The ship and two rocks.
    ASSERT_EQ(Run_Room->m_Active.GetCount(), 3);
    std::vector<CInstance*> rocks;
    // The rocks are gathered by walking the active list, and told apart by speed below, so the
    // test does not depend on the order they are listed in.
    for (CInstance* i = Run_Room->m_Active.GetFirst(); i != nullptr; i = i->room_list_next)
        if (i->object_index == kRock) rocks.push_back(i);
    ASSERT_EQ(rocks.size(), 2u);
    // The moving one: at the caller's offset, heading up at speed 3.
    CInstance* moving = rocks[0]->speed != 0 ? rocks[0] : rocks[1];
    CInstance* still = moving == rocks[0] ? rocks[1] : rocks[0];
    EXPECT_FLOAT_EQ(moving->x, 110);
    EXPECT_FLOAT_EQ(moving->y, 70);
    EXPECT_FLOAT_EQ(moving->direction, 90);
    // Up is negative y, so direction 90 at speed 3 gives a vertical speed of -3. The small
    // tolerance allows for the rounding of the sine.
    EXPECT_NEAR(moving->vspeed, -3, 1e-5);
    EXPECT_FLOAT_EQ(still->x, 10);
    EXPECT_EQ(still->create_done, 1);

    // None of four objects exists: nothing, and nothing reported.
    Call("action_create_object_random", {-1, -1, -1, -1, 0, 0});
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 3);
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
    // Only one of them exists: that one is made.
    Call("action_create_object_random", {-1, 7, kRock, -1, 0, 0});
    // Index 7 has no object, so it is passed over like the -1 entries and the random choice has
    // one possible outcome.
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 4);

    Call("action_create_object", {7, 0, 0});
    // Unlike the random form, naming a missing object directly is an error.
    EXPECT_NE(m_errors.Take().find("Creating instance for non-existing object: 7"), std::string::npos);
}

TEST_F(Actions, MoveTakesADirectionFromTheMarkedPlaces)
{
    // The ship is set moving first, so that the stop below can be seen.
    Instance_SetHSpeed(m_ship, 4);
    // The fifth of the nine places is the middle one. It means stop, so the speed argument of 5 is
    // not used.
    CallBuiltin("action_move", {MakeText("000010000"), MakeReal(5)}, m_ship);
    EXPECT_EQ(m_ship->speed, 0);
    EXPECT_EQ(m_ship->direction, 0);

    // Only the top right place: 45 degrees.
    CallBuiltin("action_move", {MakeText("000000001"), MakeReal(5)}, m_ship);
    EXPECT_FLOAT_EQ(m_ship->direction, 45);
    EXPECT_FLOAT_EQ(m_ship->speed, 5);

    // No place marked: nothing changes.
    CallBuiltin("action_move", {MakeText("000000000"), MakeReal(1)}, m_ship);
    // The speed argument of 1 must not be taken over either.
    EXPECT_FLOAT_EQ(m_ship->speed, 5);
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();

    // The text must have nine places; three are reported as an error and the motion stays as it
    // was.
    CallBuiltin("action_move", {MakeText("010"), MakeReal(1)}, m_ship);
    EXPECT_NE(m_errors.Take().find("Wrong argument to action_move()."), std::string::npos);
    EXPECT_FLOAT_EQ(m_ship->speed, 5);
}

TEST_F(Actions, Conditions)
{
    World_AddAt(100002, kRock, 300, 300);
    // The last argument makes this rock solid. Its box starts at x 105, inside the ten pixels that
    // the ship covers from 100.
    World_AddAt(100003, kRock, 105, 50, true);
    // The flag is part of each case, since the same numbers can mean two places: (300, 300) holds
    // a rock, but taken relative to the ship it is (400, 350), where there is none. In the same
    // way (0, 100) relative is the free spot (100, 150). For the alignment cases, 100 and 50 are
    // both multiples of 10, while 100 leaves 1 when divided by 3.
    struct Case {
        const char* action;
        std::vector<double> args;
        bool relative;
        double expected;
    } cases[] = {
        // Two rocks: smaller than 3, not larger, not equal.
        {"action_if_number", {kRock, 3, 1}, false, 1},
        {"action_if_number", {kRock, 3, 2}, false, 0},
        {"action_if_number", {kRock, 2, 0}, false, 1},
        // The solid rock overlaps the ship where it stands.
        {"action_if_empty", {100, 50, 0}, false, 0},
        {"action_if_empty", {0, 0, 0}, true, 0},
        {"action_if_empty", {0, 100, 0}, true, 1},
        {"action_if_collision", {0, 0, 0}, true, 1},
        {"action_if_object", {kRock, 300, 300}, false, 1},
        {"action_if_object", {kRock, 300, 300}, true, 0},
        {"action_if_dice", {1}, false, 1},
        {"action_if_aligned", {10, 10}, false, 1},
        {"action_if_aligned", {3, 3}, false, 0},
    };
    for (const Case& c : cases) {
        g_ArgumentRelative = c.relative;
        EXPECT_EQ(Call(c.action, c.args), c.expected) << c.action << testing::PrintToString(c.args);
    }
    // The comparisons below are meant to run with the flag off.
    g_ArgumentRelative = false;

    // The cases fix the operator numbers: 0 is equal, 1 smaller, 2 larger, 3 smaller or equal and
    // 4 larger or equal. Equality has a tolerance, so 3 and 3 + 1e-12 count as equal.
    struct Compare {
        double a, b;
        int op;
        double expected;
    } compares[] = {
        {1, 2, 1, 1}, {2, 1, 1, 0}, {2, 1, 2, 1}, {3, 3, 3, 1}, {4, 3, 3, 0},
        {3, 3, 4, 1}, {2, 3, 4, 0}, {3, 3, 0, 1}, {3, 3 + 1e-12, 0, 1}, {3, 4, 0, 0},
    };
    for (const Compare& c : compares)
        EXPECT_EQ(Call("action_if_variable", {c.a, c.b, double(c.op)}), c.expected)
            << c.a << " op " << c.op << " " << c.b;

    g_Score = 42;
    // The argument order is the value and then the operator, with the global on the left side.
    EXPECT_EQ(Call("action_if_score", {42, 0}), 1);
    EXPECT_EQ(Call("action_if_score", {50, 1}), 1);
    // SetUp gives 3 lives, and 3 is not larger than 3. The health of 100 on the next line is
    // larger than 99.
    EXPECT_EQ(Call("action_if_life", {3, 2}), 0);
    EXPECT_EQ(Call("action_if_health", {99, 2}), 1);
}

// A die of n sides comes up about once in n rolls however many sides it has:
// a side count past 32 bits must not wrap round to a sure thing.
TEST_F(Actions, ADieComesUpAboutOnceInItsSides)
{
    // The bounds leave room for chance. Four sides in 4000 rolls should come up about 1000 times,
    // and 850 to 1150 is more than five standard deviations either way. A million sides give 0.004
    // on average, so up to 2 is allowed. Fewer than one side comes up on every roll.
    const struct {
        double sides;
        int rolls, least, most;
    } cases[] = {
        {4, 4000, 850, 1150}, {1e6, 4000, 0, 2},    {3e9, 4000, 0, 0},
        {1e18, 4000, 0, 0},   {1e300, 4000, 0, 0}, {0.5, 10, 10, 10},
    };
    for (const auto& c : cases) {
        int up = 0;
        for (int i = 0; i < c.rolls; ++i) up += Call("action_if_dice", {c.sides}) != 0;
        EXPECT_GE(up, c.least) << c.sides << " sides";
        EXPECT_LE(up, c.most) << c.sides << " sides";
    }
}

// The event code branches on a condition's answer: a false answer skips the
// block that follows the action.
TEST_F(Actions, AFalseConditionSkipsTheNextBlock)
{
    VMScope vm;
    World_AddAt(100002, kRock, 300, 300);
    // Arguments are pushed last to first, so the call reads as action_if_number(1, 3, operator),
    // where 1 is the rock's object index. The answer is turned into a boolean and bf jumps to
    // @skip when it is false, so the program returns 1 if the block ran and 0 if it was skipped.
    const std::string source = R"(
        push.int %OP%
        conv.i.v
        push.int 3
        conv.i.v
        push.int 1
        conv.i.v
        call.i action_if_number 3
        conv.v.b
        bf @skip
        push.int 1
        conv.i.v
        ret.v
    @skip:
        push.int 0
        conv.i.v
        ret.v
    )";
    // One rock: smaller than 3 runs the block, larger than 3 skips it.
    for (auto [op, expected] : {std::pair{1, 1.0}, std::pair{2, 0.0}}) {
        // Each round fills in a copy, so the placeholder is still there in the source for the next
        // operator.
        std::string program = source;
        program.replace(program.find("%OP%"), 4, std::to_string(op));
        RValue result = VM_RunSource(program, m_ship, m_ship);
        EXPECT_EQ(result.val, expected) << "operator " << op;
        RValue_Release(&result);
    }
}

TEST_F(Actions, TimeLinesSpritesAndLosingTheLastLife)
{
    // The last two arguments are both 1, yet the time line ends up not running and looping: the
    // one for starting is stored the other way round.
    Call("action_timeline_set", {2, 0, 1, 1});
    EXPECT_EQ(m_ship->timeline_index, 2);
    EXPECT_EQ(m_ship->timeline_running, 0);
    EXPECT_EQ(m_ship->timeline_loop, 1);
    Call("action_timeline_start", {});
    EXPECT_EQ(m_ship->timeline_running, 1);
    // Moved off 0 first, so that the stop action's return to the start can be seen.
    m_ship->timeline_position = 9;
    Call("action_timeline_stop", {});
    EXPECT_EQ(m_ship->timeline_running, 0);
    EXPECT_EQ(m_ship->timeline_position, 0);

    // The last argument, 3, mirrors both axes, which shows as the scales 2 and 3 turning negative.
    Call("action_sprite_transform", {2, 3, 45, 3});
    EXPECT_EQ(m_ship->image_xscale, -2);
    EXPECT_EQ(m_ship->image_yscale, -3);
    EXPECT_EQ(m_ship->image_angle, 45);
    Call("action_sprite_set", {0, -1, 0.5});
    EXPECT_EQ(m_ship->image_speed, 0.5f);

    // Relative lives go down from where they are (running out is the lives
    // variable's own, which the action shares).
    g_Lives = 1;
    g_ArgumentRelative = true;
    Call("action_set_life", {-1});
    EXPECT_EQ(g_Lives, 0);
    Call("action_set_life", {-1});
    // The count is not held at zero, so a further loss goes on to -1.
    EXPECT_EQ(g_Lives, -1);
    g_ArgumentRelative = false;
    EXPECT_TRUE(m_errors.Empty()) << m_errors.Take();
}

// The actions that name a resource or a file report a missing one and do
// nothing more.
TEST_F(Actions, MissingSoundsResourcesAndFilesAreReported)
{
    // Arguments are ready-made values because some of these actions take text. Index 40 exists for
    // none of the resource kinds used.
    struct Case {
        const char* action;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"action_sound", {MakeReal(40), MakeReal(0)}, "Trying to play non-existing sound."},
        {"action_end_sound", {MakeReal(40)}, "Trying to stop non-existing sound."},
        {"action_replace_sprite", {MakeReal(40), MakeText("x.png"), MakeReal(1)},
         "Trying to replace non-existing resource."},
        {"action_replace_sound", {MakeReal(40), MakeText("x.wav")}, "Trying to replace non-existing resource."},
        {"action_replace_background", {MakeReal(40), MakeText("x.png")}, "Trying to replace non-existing resource."},
        {"action_draw_sprite", {MakeReal(40), MakeReal(0), MakeReal(0), MakeReal(-1)},
         "Trying to draw a non-existing sprite."},
        {"action_draw_background", {MakeReal(40), MakeReal(0), MakeReal(0), MakeReal(0)},
         "Trying to draw a non-existing background."},
    };
    // The arguments are moved out of the table, so the loop variable is not const and a row serves
    // for one call.
    for (Case& c : cases) {
        RValue result = CallBuiltin(c.action, std::move(c.args), m_ship);
        RValue_Release(&result);
        // Taking the text empties the capture, so a message from one row cannot satisfy the next.
        EXPECT_NE(m_errors.Take().find(c.message), std::string::npos) << c.action;
    }
    // As a condition, a missing sound is simply one that is not playing.
    EXPECT_EQ(Call("action_if_sound", {40}), 0);
}

TEST_F(Actions, CaptionAndBlendSettings)
{
    // The arguments come in pairs of a show flag and a caption, for score, lives and health. The
    // middle flag is 0, but its caption must be stored all the same.
    RValue result = CallBuiltin("action_set_caption", {MakeReal(1), MakeText("Points: "), MakeReal(0),
                                                       MakeText("Ships: "), MakeReal(1), MakeText("Hull: ")});
    RValue_Release(&result);
    EXPECT_TRUE(g_ShowScore);
    EXPECT_FALSE(g_ShowLives);
    EXPECT_TRUE(g_ShowHealth);
    EXPECT_STREQ(g_CaptionLives->text, "Ships: ");
    EXPECT_TRUE(g_CaptionChanged);

    // Held as the image_blend variable holds a colour: red and blue exchanged.
    Call("action_sprite_colour", {0x0000FF, 0.5});
    EXPECT_EQ(m_ship->image_alpha, 0.5f);
    EXPECT_EQ(uint32_t(m_ship->image_blend), 0xFF0000u);
}

TEST_F(Actions, RoomOrderConditions)
{
    // The order differs from the numeric order on purpose: room 2 has a neighbour on both sides
    // because it stands in the middle of the list, not because of its index.
    Room_LoadOrder({4, 2, 7});
    struct Case {
        int32_t current;
        double hasPrevious, hasNext;
    } cases[] = {{4, 0, 1}, {2, 1, 1}, {7, 1, 0}};
    for (const Case& c : cases) {
        g_CurrentRoomIndex = c.current;
        EXPECT_EQ(Call("action_if_previous_room", {}), c.hasPrevious) << c.current;
        EXPECT_EQ(Call("action_if_next_room", {}), c.hasNext) << c.current;
    }
    // TearDown does not touch the current room or the order, so both are reset here.
    g_CurrentRoomIndex = -1;
    Room_LoadOrder({});
}

} // namespace
