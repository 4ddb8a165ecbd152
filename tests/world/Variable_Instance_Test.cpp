/*
 * Checks the built-in instance variables by reading and writing them by name on one obj_crate
 * instance. The fixture builds a small world for each test. Read, ReadReal and Write turn a name
 * into an id and go through Variable_GetValue and Variable_SetValue, so getters, setters and
 * access flags are tested along the path used by name. Layers, physics and game-wide values come
 * through global hooks that a test fills in and TearDown clears, so no test sees the hooks of
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "support/ErrorCapture.h"
#include "support/PhysicsDouble.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Main.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

namespace {

// One object, obj_crate, and one instance of it in the running room, with
// the builtin table registered as the runtime registers it.
class InstanceVariables : public testing::Test {
protected:
    void SetUp() override
    {
        // The object definitions must exist before the instance is added, because World_AddToRoom
        // takes its object by index: 0 is obj_crate, the first and only entry in this list.
        World_Build({{"obj_crate", -100}});
        Variable_Init();
        inst = World_AddToRoom(100001, 0);
    }
    void TearDown() override
    {
        // By now this pointer may refer to a FakePhysics that was local to the test body and is
        // gone, so it is cleared before the room and objects are torn down.
        g_pInstancePhysics = nullptr;
        // The hooks are globals that outlive the fixture. Left in place, the lambdas of one test
        // would answer for the next, and tests that rely on having no layer or no map would fail.
        g_InstanceVariableLayers = {};
        g_InstanceVariableGameState = {};
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Variable_BuiltInFree();
    }

    // An unknown name is recorded as a failure, but the negative id is still returned, because the
    // fatal ASSERT macros cannot be used in a function that returns a value.
    static int32_t Id(const char* name)
    {
        const int32_t id = Variable_BuiltInFind(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The result starts as undefined, so a getter that succeeds without writing anything can be
    // told from one that gave a number. The physics tests depend on this.
    RValue Read(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_TRUE(Variable_GetValue(inst, Id(name), index, &result)) << name;
        return result;
    }
    double ReadReal(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        // The kind is checked before val is used, since val only means something for a real. The
        // check is not fatal, so a wrong kind is reported with the variable's name and the test
        // goes on.
        RValue result = Read(name, index);
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << name;
        return result.val;
    }
    // The setter's answer is passed back unchecked, because some tests expect the write to be
    // refused.
    bool Write(const char* name, double value, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v;
        RValue_SetReal(&v, value);
        return Variable_SetValue(inst, Id(name), index, &v);
    }

    CInstance* inst = nullptr;
};

// The registration order is the variable ids of the compiled game code.
TEST_F(InstanceVariables, RegisteredInOrderWithTheirAccess)
{
    // The row number is the expected id: x is 0 and layer is 85. A variable inserted in the middle
    // moves the ids of all rows after it, so the table fails from that row on.
    struct Case { const char* name; bool writable; } cases[] = {
        {"x", true}, {"y", true}, {"xprevious", true}, {"yprevious", true}, {"xstart", true},
        {"ystart", true}, {"hspeed", true}, {"vspeed", true}, {"direction", true}, {"speed", true},
        {"friction", true}, {"gravity", true}, {"gravity_direction", true}, {"object_index", false},
        {"id", false}, {"alarm", true}, {"solid", true}, {"visible", true}, {"persistent", true},
        {"depth", true}, {"bbox_left", false}, {"bbox_right", false}, {"bbox_top", false},
        {"bbox_bottom", false}, {"sprite_index", true}, {"image_index", true}, {"image_single", true},
        {"image_number", false}, {"sprite_width", false}, {"sprite_height", false},
        {"sprite_xoffset", false}, {"sprite_yoffset", false}, {"image_xscale", true},
        {"image_yscale", true}, {"image_angle", true}, {"image_alpha", true}, {"image_blend", true},
        {"image_speed", true}, {"mask_index", true}, {"path_index", false}, {"path_position", true},
        {"path_positionprevious", true}, {"path_speed", true}, {"path_scale", true},
        {"path_orientation", true}, {"path_endaction", true}, {"timeline_index", true},
        {"timeline_position", true}, {"timeline_speed", true}, {"timeline_running", true},
        {"timeline_loop", true}, {"async_load", false}, {"event_data", false}, {"iap_data", false},
        {"phy_rotation", true}, {"phy_position_x", true}, {"phy_position_y", true},
        {"phy_angular_velocity", true}, {"phy_linear_velocity_x", true}, {"phy_linear_velocity_y", true},
        {"phy_speed_x", true}, {"phy_speed_y", true}, {"phy_angular_damping", true},
        {"phy_linear_damping", true}, {"phy_bullet", true}, {"phy_fixed_rotation", true},
        {"phy_active", true}, {"phy_mass", false}, {"phy_inertia", false}, {"phy_com_x", false},
        {"phy_com_y", false}, {"phy_speed", false}, {"phy_dynamic", false}, {"phy_kinematic", false},
        {"phy_sleeping", false}, {"phy_position_xprevious", false}, {"phy_position_yprevious", false},
        {"phy_collision_points", false}, {"phy_collision_x", false}, {"phy_collision_y", false},
        {"phy_col_normal_x", false}, {"phy_col_normal_y", false}, {"display_aa", false},
        {"delta_time", false}, {"webgl_enabled", false}, {"layer", true},
    };
    // This check is fatal on purpose: the loop below runs to a fixed 86 and would read past the
    // array if a row were missing.
    ASSERT_EQ(std::size(cases), 86u);
    EXPECT_EQ(Variable_BuiltInInstanceCount(), 86);
    for (int i = 0; i < 86; ++i) {
        EXPECT_EQ(Variable_BuiltInFind(cases[i].name), i) << cases[i].name;
        EXPECT_EQ(Variable_BuiltInEntry(i).writable, cases[i].writable ? 1 : 0) << cases[i].name;
    }
}

TEST_F(InstanceVariables, ReadOnlyWritesAreRefusedAndChangeNothing)
{
    // path_index cannot be set through the table, so the field is given a known value directly.
    // Its read then compares 4 with 4 instead of a default.
    inst->path_index = 4;
    for (const char* name : {"id", "object_index", "path_index", "bbox_left", "image_number", "webgl_enabled"}) {
        RValue before = Read(name);
        EXPECT_FALSE(Write(name, 77)) << name;
        // Compares with the value read before the attempt, so a setter that reports refusal but
        // still stores 77 is caught.
        EXPECT_EQ(ReadReal(name), before.val) << name;
    }
    EXPECT_EQ(inst->id, 100001);
}

// Written value → value read back: single precision, integers rounded to
// nearest with halves to even, flags, clamps.
TEST_F(InstanceVariables, WrittenValuesReadBack)
{
    // The rows run in order on the same instance. 1e40 is too large for single precision and
    // becomes infinity on both sides. Directions wrap into one turn, so -90 reads 270 and 720
    // reads 0. Flags differ on negatives: solid takes -1 as on, while timeline_loop takes -3 as
    // off. visible is rounded first, so 0.4 is off and -0.6, which rounds to -1, is on.
    struct Case { const char* name; double written, read; } cases[] = {
        {"x", 12.5, 12.5},
        {"y", 0.1, double(0.1f)},
        {"xprevious", -3.25, -3.25},
        {"ystart", 1e40, double(float(1e40))},
        {"friction", 0.5, 0.5},
        {"gravity_direction", 90, 90},
        {"direction", -90, 270},
        {"direction", 720, 0},
        {"solid", -1, 1},
        {"visible", 0.4, 0},
        {"visible", -0.6, 1},
        {"persistent", 2, 1},
        {"depth", -12.75, -12.75},
        {"image_index", 2.5, 2.5},
        {"image_xscale", -1, -1},
        {"image_angle", 45, 45},
        {"image_alpha", 0.5, 0.5},
        {"image_speed", 0.25, 0.25},
        {"image_blend", 255, 255},
        {"image_blend", 0x123456, 0x123456},
        {"mask_index", 2.5, 2},
        {"mask_index", 3.5, 4},
        {"mask_index", -1.4, -1},
        {"path_position", 1.5, 1},
        {"path_positionprevious", -0.5, 0},
        {"path_speed", 4, 4},
        {"path_scale", 2, 2},
        {"path_orientation", 90, 90},
        {"path_endaction", 1.5, 2},
        {"timeline_index", 99.4, 99},
        {"timeline_position", 3.5, 3.5},
        {"timeline_speed", 2, 2},
        {"timeline_running", 0.5, 0},
        {"timeline_running", 1.5, 1},
        {"timeline_loop", 0.6, 1},
        {"timeline_loop", -3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Write(c.name, c.written)) << c.name << " = " << c.written;
        // Exact comparison works because the expected values are already what single precision can
        // hold, such as double(0.1f) for y.
        EXPECT_EQ(ReadReal(c.name), c.read) << c.name << " = " << c.written;
    }
}

TEST_F(InstanceVariables, AnyValueKindIsTakenAsAReal)
{
    // These writes call Variable_SetValue directly, because the Write helper makes a real out of
    // everything. An int32, a bool and an int64 must each reach the field as the number they stand
    // for.
    RValue v;
    RValue_SetInt32(&v, -1);
    EXPECT_TRUE(Variable_SetValue(inst, Id("solid"), ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(inst->solid, 1);
    RValue_SetBool(&v, true);
    EXPECT_TRUE(Variable_SetValue(inst, Id("image_alpha"), ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(inst->image_alpha, 1.0f);
    RValue_SetInt64(&v, 7);
    EXPECT_TRUE(Variable_SetValue(inst, Id("path_endaction"), ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(inst->path_endaction, 7);
}

TEST_F(InstanceVariables, MotionVariablesKeepSpeedAndDirectionCoupled)
{
    // The y axis points down, so a vspeed of -4 is upward. With hspeed 3 the speed is 5, and the
    // direction is the angle whose tangent is 4/3, about 53.13 degrees counted anticlockwise.
    EXPECT_TRUE(Write("hspeed", 3));
    EXPECT_TRUE(Write("vspeed", -4));
    EXPECT_EQ(ReadReal("speed"), 5.0);
    EXPECT_NEAR(ReadReal("direction"), 53.13, 0.01);

    // Turning to 90 keeps the speed of 5, and setting the speed to 2 keeps the direction, which
    // leaves 2 upward.
    EXPECT_TRUE(Write("direction", 90));
    EXPECT_TRUE(Write("speed", 2));
    // The zero is compared exactly. A cosine of 90 degrees in floating point leaves a tiny
    // remainder, and that must not show up in hspeed.
    EXPECT_EQ(ReadReal("hspeed"), 0.0);
    EXPECT_EQ(ReadReal("vspeed"), -2.0);
}

TEST_F(InstanceVariables, AlarmsTakeTheirNumberFromTheIndex)
{
    // Alarms 0 to 11 are taken by their index. Any other index in the table, including no index at
    // all, lands on alarm 0: a write to 12 or 32000 changes alarm[0].
    struct Case { int32_t index; double written; int alarm; } cases[] = {
        {3, 5, 3}, {11, 2.5, 11}, {12, 6, 0}, {-1, 7, 0}, {ARRAY_INDEX_NONE, 8, 0}, {32000, 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Write("alarm", c.written, c.index)) << c.index;
        // nearbyint rounds halves to even in the default mode, so 2.5 written to alarm 11 is
        // stored as 2.
        EXPECT_EQ(inst->alarm[c.alarm], std::nearbyint(c.written)) << c.index;
        EXPECT_EQ(ReadReal("alarm", c.index), inst->alarm[c.alarm]) << c.index;
    }
    EXPECT_EQ(inst->alarm[1], -1) << "untouched alarms stay off";
}

TEST_F(InstanceVariables, ImageBlendIsStoredWithRedAndBlueExchanged)
{
    // 255 is red in the script's order and is stored as 0xFF0000. The getter exchanges the bytes
    // again, which is why the table in WrittenValuesReadBack sees 255 come back unchanged.
    EXPECT_TRUE(Write("image_blend", 255));
    EXPECT_EQ(inst->image_blend, 0xFF0000);
    // Truncated toward zero to 64 bits, low 32 bits kept.
    EXPECT_TRUE(Write("image_blend", 4294967296.0 + 0x0000FF + 0.9));
    EXPECT_EQ(inst->image_blend, 0xFF0000);
    // -1 becomes 32 set bits, which exchanging red and blue leaves as they are. Read as unsigned
    // that is 4294967295, not -1.
    EXPECT_TRUE(Write("image_blend", -1));
    EXPECT_EQ(ReadReal("image_blend"), 4294967295.0) << "read back as unsigned";
}

TEST_F(InstanceVariables, ImageSingleSwitchesTheAnimation)
{
    // The field is set directly so that the read of -1 below can only come from the animation
    // still running, not from the frame number.
    inst->image_index = 2;
    EXPECT_EQ(ReadReal("image_single"), -1.0) << "animating";
    // Writing -1 starts the animation at speed 1 and keeps the frame. Writing a frame number, 3
    // below, stops the animation and shows that frame.
    EXPECT_TRUE(Write("image_single", -1));
    EXPECT_EQ(inst->image_speed, 1.0f);
    EXPECT_EQ(inst->image_index, 2.0f);
    EXPECT_TRUE(Write("image_single", 3));
    EXPECT_EQ(inst->image_speed, 0.0f);
    EXPECT_EQ(ReadReal("image_single"), 3.0);
    // A NaN speed is not equal to zero, so it does not count as stopped.
    inst->image_speed = NAN;
    EXPECT_EQ(ReadReal("image_single"), -1.0) << "not a number counts as animating";
}

TEST_F(InstanceVariables, DepthChangeQueuesTheInstanceOnce)
{
    // Setting the field directly bypasses the setter, so the queue is still empty when the same
    // depth is written.
    inst->depth = 10;
    EXPECT_TRUE(Write("depth", 10));
    EXPECT_EQ(DepthChangeList->GetCount(), 0) << "an unchanged depth is not queued";
    EXPECT_TRUE(Write("depth", -5));
    // This second change finds the instance already queued and must not add it again. The field
    // itself follows each write at once, so it ends at -6.
    EXPECT_TRUE(Write("depth", -6));
    EXPECT_EQ(DepthChangeList->GetCount(), 1);
    EXPECT_EQ(DepthChangeList->Get(0), inst);
    EXPECT_EQ(inst->depth, -6.0f);
}

TEST_F(InstanceVariables, SpriteMeasuresAndBoundingBoxComeFromTheSprite)
{
    EXPECT_EQ(ReadReal("sprite_width"), 0.0) << "no sprite";
    EXPECT_EQ(ReadReal("sprite_yoffset"), 0.0) << "no sprite";

    SpriteDouble sprites;
    // A 32 by 32 sprite with its origin at 16,16 and a box from 0 to 31 on both axes.
    WorldSprite_Set(0, SpriteDouble::Box(32, 32, 16, 16, 0, 0, 31, 31));
    EXPECT_TRUE(Write("sprite_index", 0));
    EXPECT_TRUE(Write("image_xscale", 2));
    EXPECT_TRUE(Write("image_yscale", -0.5));
    // Measures are scaled and keep the sign: 32 * 2 is 64, 32 * -0.5 is -16, and the origin offset
    // is 16 * 2 = 32.
    EXPECT_EQ(ReadReal("sprite_width"), 64.0);
    EXPECT_EQ(ReadReal("sprite_height"), -16.0);
    EXPECT_EQ(ReadReal("sprite_xoffset"), 32.0);
    EXPECT_EQ(ReadReal("image_number"), 1.0);

    // Back to scale 1, so the box is position minus origin plus the sprite's box: left is 100 - 16
    // + 0 = 84 and right is 100 - 16 + 31 = 115. The right and bottom edges are inclusive.
    EXPECT_TRUE(Write("image_xscale", 1));
    EXPECT_TRUE(Write("image_yscale", 1));
    EXPECT_TRUE(Write("x", 100));
    EXPECT_TRUE(Write("y", 100));
    EXPECT_EQ(ReadReal("bbox_left"), 84.0) << "stale box recomputed on read";
    EXPECT_EQ(ReadReal("bbox_top"), 84.0);
    EXPECT_EQ(ReadReal("bbox_right"), 115.0);
    EXPECT_EQ(ReadReal("bbox_bottom"), 115.0);
}

TEST_F(InstanceVariables, GameWideValuesIgnoreTheInstance)
{
    // No hook is set yet, so the three map variables give -1, meaning no map.
    for (const char* name : {"async_load", "event_data", "iap_data"}) EXPECT_EQ(ReadReal(name), -1.0) << name;
    EXPECT_EQ(ReadReal("webgl_enabled"), 1.0);
    g_InstanceVariableGameState.asyncLoadMap = [] { return int32_t(4); };
    g_InstanceVariableGameState.supportedAALevels = [] { return int32_t(2 + 4 + 8); };
    g_InstanceVariableGameState.deltaTime = [] { return int64_t(16667); };
    RValue result;
    // A null instance is passed, so the getter must take its value from the hook and not touch the
    // instance. The check is fatal because result is not initialised and would be read next.
    ASSERT_TRUE(Variable_GetValue(nullptr, Id("async_load"), ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 4.0);
    EXPECT_EQ(ReadReal("display_aa"), 14.0);
    EXPECT_EQ(ReadReal("delta_time"), 16667.0);
}

TEST_F(InstanceVariables, LayerWithoutAMatchingLayerStoresTheId)
{
    // Layer ids are truncated, so 7.9 becomes 7, unlike mask_index, which rounds. No layer hooks
    // are set here, so no layer is found: the id is kept in the field, but reading gives -1.
    EXPECT_TRUE(Write("layer", 7.9));
    EXPECT_EQ(inst->layer, 7);
    EXPECT_EQ(ReadReal("layer"), -1.0) << "no such layer in the room";
}

// Two layers: id 3 placed by the room data, id 9 made by the system for a depth.
char s_namedLayer, s_dynamicLayer;
// Only the addresses matter. They are compared by the hooks below and must never be dereferenced,
// as there is no CLayer behind them.
CLayer* const kNamedLayer = reinterpret_cast<CLayer*>(&s_namedLayer);
CLayer* const kDynamicLayer = reinterpret_cast<CLayer*>(&s_dynamicLayer);
// Kept at namespace scope so the hooks can append to it without capturing anything.
std::string s_layerCalls;

TEST_F(InstanceVariables, LayerMovesTheInstanceBetweenLayers)
{
    // The log is a global and would keep the calls of an earlier run of this test in the same
    // process.
    s_layerCalls.clear();
    g_InstanceVariableLayers.findLayerById = [](CRoom*, int32_t id) {
        return id == 3 ? kNamedLayer : id == 9 ? kDynamicLayer : nullptr;
    };
    g_InstanceVariableLayers.isDynamic = [](CLayer* layer) { return layer == kDynamicLayer; };
    // The add and remove hooks set on_layer themselves, so the field matches the log when the next
    // write arrives.
    g_InstanceVariableLayers.removeInstance = [](CRoom*, CInstance* instance) {
        s_layerCalls += "remove;";
        instance->on_layer = 0;
    };
    g_InstanceVariableLayers.addInstanceToLayer = [](CRoom*, CLayer* layer, CInstance* instance) {
        s_layerCalls += layer == kNamedLayer ? "add 3;" : "add 9;";
        instance->on_layer = 1;
    };
    g_InstanceVariableLayers.updateInstanceDepth = [](CRoom*, CInstance*) { s_layerCalls += "depth;"; };

    EXPECT_TRUE(Write("layer", 3));
    EXPECT_EQ(ReadReal("layer"), 3.0);
    EXPECT_TRUE(Write("layer", 9));
    EXPECT_EQ(ReadReal("layer"), -1.0) << "a dynamic layer reads as none";
    // No layer has id 5. The instance still leaves layer 9, and the id is stored, but nothing is
    // added.
    EXPECT_TRUE(Write("layer", 5));
    EXPECT_EQ(inst->layer, 5);
    EXPECT_TRUE(Write("depth", 40));
    // In order: layer 3 removes and adds, layer 9 removes and adds, unknown layer 5 only removes,
    // and the depth write calls the depth hook alone.
    EXPECT_EQ(s_layerCalls, "remove;add 3;remove;add 9;remove;depth;");
}

TEST_F(InstanceVariables, PhysicsWithoutABodyOrWorld)
{
    ErrorCapture errors;
    // Reading physics without a body succeeds, leaves the result undefined and reports no error.
    // Only writes complain.
    for (const char* name : {"phy_rotation", "phy_mass", "phy_speed", "phy_collision_points", "phy_collision_x"}) {
        RValue result = Read(name, 0);
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << name;
    }
    EXPECT_TRUE(errors.Empty());

    // The two writes fail on different checks. The rotation needs only a body and names the object
    // that lacks one; phy_speed_x is scaled by the world, so the missing world is reported
    // instead.
    EXPECT_FALSE(Write("phy_rotation", 45));
    EXPECT_NE(errors.Take().find("Can not set the physics property for object \"obj_crate\", as physics have "
                                 "not been enabled for this object."),
              std::string::npos);
    EXPECT_FALSE(Write("phy_speed_x", 1));
    EXPECT_NE(errors.Take().find("Can not set any physics properties as physics has not been in this room."),
              std::string::npos);
}

TEST_F(InstanceVariables, PhysicsBodyInPixelsDegreesAndSteps)
{
    FakePhysics physics;
    // The expected values imply 10 pixels per physics unit and 30 steps per second: x of 5 reads
    // as 50, and a velocity of 3 per second is 3 * 10 / 30 = 1 pixel per step.
    physics.body.type = PhysicsBodyState::kDynamic;
    physics.body.angle = 3.1415927f / 2;
    physics.body.x = 5.0f;
    physics.body.y = 2.0f;
    physics.body.velocityX = 3.0f;
    physics.body.velocityY = 4.0f;
    physics.body.mass = 2.0f;
    physics.body.inertia = 1.0f;
    physics.body.localCentreX = 1.0f;
    physics.body.localCentreY = 2.0f;
    g_pInstancePhysics = &physics;

    EXPECT_FLOAT_EQ(ReadReal("phy_rotation"), 90.0f);
    EXPECT_FLOAT_EQ(ReadReal("phy_position_x"), 50.0f);
    EXPECT_FLOAT_EQ(ReadReal("phy_linear_velocity_y"), 40.0f);
    EXPECT_FLOAT_EQ(ReadReal("phy_speed_x"), 1.0f);
    EXPECT_FLOAT_EQ(ReadReal("phy_speed"), 50.0f / 30.0f);
    // The inertia about the centre is moved to the origin: 1 + mass 2 * (1 * 1 + 2 * 2) = 11.
    EXPECT_FLOAT_EQ(ReadReal("phy_inertia"), 11.0f) << "about the origin";
    EXPECT_EQ(ReadReal("phy_dynamic"), 1.0);
    EXPECT_EQ(ReadReal("phy_kinematic"), 0.0);
    EXPECT_EQ(ReadReal("phy_sleeping"), 1.0);
    EXPECT_EQ(ReadReal("phy_collision_points"), 2.0);
    EXPECT_EQ(ReadReal("phy_collision_y", 1), 20.0);
    EXPECT_EQ(ReadReal("phy_col_normal_y", 1), -1.0);

    // Read would start from undefined, so the call is made directly with a known value. Index 5 is
    // beyond the two contact points, and the 123 must survive.
    RValue untouched;
    RValue_SetReal(&untouched, 123);
    ASSERT_TRUE(Variable_GetValue(inst, Id("phy_collision_x"), 5, &untouched));
    EXPECT_EQ(untouched.val, 123.0) << "no such contact point leaves the result";

    // Each write sets one axis and passes on the other as it is: x 100 becomes 10 beside the old y
    // of 2, and phy_speed_y 2 becomes 2 * 30 / 10 = 6 beside the old x velocity of 3. Flags are
    // rounded, so 0.5 is off and 0.6 is on.
    EXPECT_TRUE(Write("phy_position_x", 100));
    EXPECT_TRUE(Write("phy_speed_y", 2));
    EXPECT_TRUE(Write("phy_rotation", 45));
    EXPECT_TRUE(Write("phy_linear_damping", 0.25));
    EXPECT_TRUE(Write("phy_bullet", 0.5));
    EXPECT_TRUE(Write("phy_active", 0.6));
    EXPECT_EQ(physics.calls,
              "position 10 2;velocity 3 6;rotation 45 0;damping 0.25 0;bullet 0 0;active 1 0;");

    physics.hasWorld = false;
    RValue result = Read("phy_position_x");
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << "scaled values need the world";
    // Still 90 after 45 was written, because the fake records the calls and leaves its body state
    // alone.
    EXPECT_FLOAT_EQ(ReadReal("phy_rotation"), 90.0f) << "the angle does not";
}

}  // namespace
