// The variable builtins over the runtime's own builtin-variable table, a
// global object and a room of three instances, one of them deactivated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/WorldBuilder.h"

namespace {

// The numbers follow the order of the list given to World_Build. They also serve as targets: in
// variable_instance_exists a target of 1 means the instances of obj_rock, while 100002 means one
// instance.
constexpr int32_t kShip = 0, kRock = 1;

class VariableBuiltins : public testing::Test {
protected:
    // The order matters. The name tables must exist before names are registered, and World_Build
    // must run before the room's speed is set and instances are added by object index.
    void SetUp() override
    {
        Variable_Init();
        Variable_InitNameTables(2, 2);
        // Slots count separately in each scope, so "level" and "hp" can both take slot 0. The two
        // globals and two instance names match the sizes given to Variable_InitNameTables.
        Variable_RegisterName("level", kVariableScopeGlobal, 0);
        Variable_RegisterName("lives_left", kVariableScopeGlobal, 1);
        Variable_RegisterName("hp", kVariableScopeInstance, 0);
        Variable_RegisterName("ammo", kVariableScopeInstance, 1);
        // Two slots, one for each registered global, both starting unset. "level" therefore has a
        // name and a slot but no value, and the tests expect it to look just like a name nobody
        // registered.
        g_pGlobalObject = new VVObjectBase(2, VALUE_UNSET);
        World_Build({{"obj_ship", -100}, {"obj_rock", -100}});
        Run_Room->m_Speed = 30;
        ship = World_AddToRoom(100001, kShip);
        rock = World_AddToRoom(100002, kRock);
        sleeper = World_AddToRoom(100003, kRock);
        // The flag is set after the instance has joined the room, so it can still be reached by
        // its id while walks over instances pass it by.
        sleeper->deactivated = true;
    }
    // The room goes first, while the objects its instances were made from still exist. Both global
    // pointers are cleared so that the next test cannot pick up a freed room or global object.
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        delete g_pGlobalObject;
        g_pGlobalObject = nullptr;
        Variable_BuiltInFree();
        Variable_FreeNameStorage();
    }

    // Results are compared as text in which a string keeps its quotes, so the number 4 gives 4 and
    // the text gives '4'. An undefined result gives the word undefined.
    static std::string Call(const char* name, std::vector<RValue> args)
    {
        return CallAndDescribe(name, std::move(args));
    }

    BuiltinRegistryScope m_registry;
    CInstance* ship = nullptr;
    CInstance* rock = nullptr;
    CInstance* sleeper = nullptr;
};

} // namespace

// Builtin names always exist; a global builtin reads and writes through its
// getter and setter while an instance builtin's name does nothing globally;
// other names are globals, made by the first write.
TEST_F(VariableBuiltins, GlobalsByName)
{
    struct Case {
        const char* what;
        const char* name;
        std::vector<RValue> args;
        std::string expected;
    };
    // Runs one table from top to bottom. The arguments are moved out of each case, so a case can
    // be run once; the later tables rely on the writes made by the earlier ones.
    const auto run = [](std::vector<Case> cases) {
        for (Case& c : cases) EXPECT_EQ(Call(c.name, std::move(c.args)), c.expected) << c.what;
    };
    // These reads must come before the writes below. "level" is registered without a value and
    // "nowhere" is not registered at all, and both must give false and undefined.
    run({
        {"a global builtin exists", "variable_global_exists", {MakeText("room_speed")}, "true"},
        {"an instance builtin's name exists", "variable_global_exists", {MakeText("x")}, "true"},
        {"an unset global does not", "variable_global_exists", {MakeText("level")}, "false"},
        {"nor an unknown name", "variable_global_exists", {MakeText("nowhere")}, "false"},
        {"a global builtin's value", "variable_global_get", {MakeText("room_speed")}, "30"},
        {"an instance builtin globally", "variable_global_get", {MakeText("x")}, "undefined"},
        {"an unset global", "variable_global_get", {MakeText("level")}, "undefined"},
        {"an unknown name", "variable_global_get", {MakeText("nowhere")}, "undefined"},
    });
    // The expected column is what the setter returns, which is undefined even when the write takes
    // effect. The next table reads the values back.
    run({
        {"set a global", "variable_global_set", {MakeText("level"), MakeReal(4)}, "undefined"},
        {"make a new global", "variable_global_set", {MakeText("fresh"), MakeText("new")}, "undefined"},
        {"set a global builtin", "variable_global_set", {MakeText("room_speed"), MakeReal(60)}, "undefined"},
        {"an instance builtin globally", "variable_global_set", {MakeText("x"), MakeReal(9)}, "undefined"},
    });
    run({
        {"the global set", "variable_global_get", {MakeText("level")}, "4"},
        {"the new global", "variable_global_get", {MakeText("fresh")}, "'new'"},
        {"the new global exists", "variable_global_exists", {MakeText("fresh")}, "true"},
        {"the builtin set", "variable_global_get", {MakeText("room_speed")}, "60"},
        {"no global x was made", "variable_global_exists", {MakeText("x")}, "true"},
    });
    EXPECT_EQ(Run_Room->m_Speed, 60);
    // variable_global_exists says true for "x" with or without a global of that name, so the
    // global object itself is searched. A negative result means that it has no such variable.
    EXPECT_LT(Variable_Find(g_pGlobalObject, "x"), 0) << "x stays a builtin only";
}

// Instance variables by instance id, the builtins through their accessors;
// an unknown id reads undefined and takes no write.
TEST_F(VariableBuiltins, InstancesByIdAndTarget)
{
    const double shipId = ship->id, rockId = rock->id;
    // Four kinds of write: a registered variable, a builtin that must reach the field of the
    // instance, a name not registered in SetUp, and an id that belongs to no instance.
    EXPECT_EQ(Call("variable_instance_set", {MakeReal(shipId), MakeText("hp"), MakeReal(7)}), "undefined");
    Call("variable_instance_set", {MakeReal(shipId), MakeText("x"), MakeReal(12)});
    Call("variable_instance_set", {MakeReal(rockId), MakeText("shield"), MakeText("up")});
    Call("variable_instance_set", {MakeReal(99), MakeText("hp"), MakeReal(1)});
    EXPECT_EQ(ship->x, 12.0f);

    // The target column mixes three meanings: an instance id, an object index such as kRock, and
    // -3 for any active instance. The value 99 matches neither an instance nor an object here.
    struct Case {
        const char* what;
        const char* name;
        double target;
        const char* variable;
        std::string expected;
    } cases[] = {
        {"a set variable", "variable_instance_get", shipId, "hp", "7"},
        {"a builtin", "variable_instance_get", shipId, "x", "12"},
        {"a variable made by the write", "variable_instance_get", rockId, "shield", "'up'"},
        {"unset on this instance", "variable_instance_get", rockId, "hp", "undefined"},
        {"no such instance", "variable_instance_get", 99, "hp", "undefined"},
        {"the instance has it", "variable_instance_exists", shipId, "hp", "true"},
        {"the other lacks it", "variable_instance_exists", rockId, "hp", "false"},
        {"any active instance has it", "variable_instance_exists", -3, "hp", "true"},
        {"a builtin on any instance", "variable_instance_exists", rockId, "speed", "true"},
        {"an object's instances", "variable_instance_exists", kRock, "shield", "true"},
        {"an object whose instances lack it", "variable_instance_exists", kShip, "shield", "false"},
        {"no instance", "variable_instance_exists", 99, "x", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {MakeReal(c.target), MakeText(c.variable)}), c.expected) << c.what;

    // Only the deactivated instance holds "ammo": no walk finds it.
    Call("variable_instance_set", {MakeReal(sleeper->id), MakeText("ammo"), MakeReal(3)});
    // The id still finds the deactivated instance, so the value 3 is known to be stored. The two
    // false results below then come from the walks skipping it and not from a lost write.
    EXPECT_EQ(Call("variable_instance_get", {MakeReal(sleeper->id), MakeText("ammo")}), "3");
    EXPECT_EQ(Call("variable_instance_exists", {MakeReal(-3), MakeText("ammo")}), "false");
    EXPECT_EQ(Call("variable_instance_exists", {MakeReal(kRock), MakeText("ammo")}), "false");
}

// The names of an instance's set variables, builtins left out; an unknown id
// gives an empty array.
TEST_F(VariableBuiltins, InstanceVariableNames)
{
    // The texts are copied into std::string before the array is released, since the pointers read
    // from its elements may not outlive it. A missing first row counts as an empty list. The kind
    // check uses EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto names = [](double id) {
        RValue result = CallBuiltin("variable_instance_get_names", {MakeReal(id)});
        std::vector<std::string> listed;
        EXPECT_EQ(RValue_Kind(&result), VALUE_ARRAY);
        if (const RefArrayRow* row = Array_FirstRow(&result))
            for (int32_t i = 0; i < row->length; ++i) listed.push_back(RValue_GetStringPtr(&row->elements[i]));
        RValue_Release(&result);
        return listed;
    };
    // "ammo" and "hp" are registered, "badge" is made by its write and "speed" is a builtin. Four
    // writes must therefore list three names.
    for (const char* variable : {"ammo", "hp", "speed", "badge"})
        Call("variable_instance_set", {MakeReal(ship->id), MakeText(variable), MakeReal(1)});
    std::vector<std::string> listed = names(ship->id);
    std::sort(listed.begin(), listed.end());  // the map keeps its own order
    EXPECT_EQ(listed, (std::vector<std::string>{"ammo", "badge", "hp"}));
    // Names belong to the instance and not to its tables: "hp" is registered for all instances,
    // but nothing was set on the rock in this test, so its list is empty.
    EXPECT_TRUE(names(rock->id).empty());
    EXPECT_TRUE(names(99).empty());
}
