// The object-definition builtins, called by name on a small set of objects.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Console.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"

namespace {

// obj_base <- obj_ship <- obj_cargo, and obj_rock on its own.
class ObjectBuiltins : public testing::Test {
protected:
    // The second number of each pair is the parent's index, and indices follow the order of the
    // list: obj_ship names 0, obj_cargo names 1. The value -100 stands for no parent.
    void SetUp() override { World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_cargo", 1}, {"obj_rock", -100}}); }
    void TearDown() override
    {
        // The room, with the instances the test put in it, goes before the object definitions
        // those instances refer to. Clearing Run_Room afterwards keeps the global from pointing at
        // a destroyed room when the next test starts.
        Object_FreeEventLists();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    BuiltinRegistryScope m_registry;
};

TEST_F(ObjectBuiltins, GettersAndSettersOfADefinition)
{
    // Set directly on the definition, so the getter has a value to read that no setter builtin has
    // touched.
    Object_Get(1)->sprite_index = 4;
    // Index 9 does not exist: the sprite, mask and depth getters answer -1 for it, while the
    // yes-or-no getters answer 0.
    struct Case {
        const char* name;
        double index, expected;
    } cases[] = {
        {"object_exists", 1, 1},      {"object_exists", 9, 0},         {"object_get_sprite", 1, 4},
        {"object_get_sprite", 9, -1}, {"object_get_mask", 9, -1},      {"object_get_parent", 2, 1},
        {"object_get_depth", 9, -1},  {"object_get_visible", 1, 1},    {"object_get_solid", 1, 0},
        {"object_get_solid", 9, 0},   {"object_get_physics", 1, 0},    {"object_get_persistent", 9, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CallForReal(c.name, {c.index}), c.expected) << c.name << " " << c.index;
    EXPECT_EQ(CallAndDescribe("object_get_name", {MakeReal(2)}), "'obj_cargo'");

    CallForReal("object_set_solid", {1, 1});
    CallForReal("object_set_visible", {1, 0});
    CallForReal("object_set_collisions", {1, 0});
    CallForReal("object_set_depth", {1, -20});
    CallForReal("object_set_mask", {1, 3});
    CallForReal("object_set_sprite", {9, 3});  // missing: nothing
    const CObject* ship = Object_Get(1);
    // One comparison covers three setters: solid was switched on, visible and collisions off, so
    // of the three masked bits just OBJECT_SOLID may remain.
    EXPECT_EQ(ship->flags & (OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_COLLISIONS_ON), OBJECT_SOLID);
    EXPECT_EQ(ship->depth, -20);
    EXPECT_EQ(CallForReal("object_get_mask", {1}), 3.0);

    // SetUp filled indices 0 to 3, so new objects get 4 and then 5, and the default name ends in
    // that index.
    EXPECT_EQ(CallForReal("object_add", {}), 4.0);
    EXPECT_EQ(CallForReal("object_add", {}), 5.0);
    EXPECT_EQ(CallAndDescribe("object_get_name", {MakeReal(5)}), "'__newobject5'");
    EXPECT_EQ(CallForReal("object_delete", {5}), 1.0);
    ErrorCapture errors;
    EXPECT_EQ(CallForReal("object_delete", {5}), 0.0);
    EXPECT_NE(errors.Take().find("Trying to delete non-existing object."), std::string::npos);
    // An object whose instance is not destroyed stays, with a line.
    World_AddToRoom(100001, 3);
    EXPECT_EQ(CallForReal("object_delete", {3}), 0.0);
    EXPECT_NE(errors.Take().find("Trying to delete an object that still has instances."), std::string::npos);
    EXPECT_EQ(CallForReal("object_exists", {3}), 1.0);

    // The notice goes to the debug console rather than through the error path, so it needs its own
    // capture. The whole text is compared, so a second line would fail the test.
    ScopedConsoleCapture debug(g_pDebugConsole);
    CallForReal("object_event_add", {1, 0, 0, 0});
    EXPECT_EQ(debug.Text(), "object_event_add :: deprecated function\n");
}

TEST_F(ObjectBuiltins, ParentsNeverFormACycle)
{
    // Ancestry follows the whole chain, 2 to 1 to 0, runs upwards, and does not count an object as
    // its own ancestor.
    EXPECT_EQ(CallForReal("object_is_ancestor", {2, 0}), 1.0);
    EXPECT_EQ(CallForReal("object_is_ancestor", {2, 2}), 0.0);
    EXPECT_EQ(CallForReal("object_is_ancestor", {0, 2}), 0.0);

    ErrorCapture errors;
    // Accepting this would close the loop 0 to 2 to 1 to 0. The refused call must leave the old
    // parent, -100, in place.
    CallForReal("object_set_parent", {0, 2});
    EXPECT_NE(errors.Take().find("Creating a cycle in the parent relation."), std::string::npos);
    EXPECT_EQ(CallForReal("object_get_parent", {0}), -100.0);
    CallForReal("object_set_parent", {3, 9});
    EXPECT_NE(errors.Take().find("Setting a non-existing parent."), std::string::npos);

    CallForReal("object_set_parent", {3, 1});
    EXPECT_EQ(CallForReal("object_is_ancestor", {3, 0}), 1.0);
    // A definition also holds a pointer to its parent, which has to change along with the index.
    EXPECT_EQ(Object_Get(3)->parent, Object_Get(1));
    // A negative index detaches the object without naming a parent. The getter then answers -1,
    // not the -100 of an object built without one.
    CallForReal("object_set_parent", {3, -5});
    EXPECT_EQ(CallForReal("object_get_parent", {3}), -1.0);
    EXPECT_EQ(CallForReal("object_is_ancestor", {3, 0}), 0.0);
}

TEST_F(ObjectBuiltins, ClearingAnEventOutsideTheTableIsFatal)
{
    ErrorCapture errors;
    CallForReal("object_event_clear", {1, 15, 0});
    EXPECT_NE(errors.Take().find("Invalid event argument"), std::string::npos);
}

} // namespace
