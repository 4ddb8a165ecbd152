// The instance builtins of the game-control category and the instance entry
// points of compiled code, over one small room: obj_base and its child
// obj_ship, with four instances of which one is destroyed and one deactivated.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builtins/Function_Game.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Commands.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kBase = 0;
constexpr int32_t kShip = 1;

struct Performed {
    int32_t id;
    int32_t type;
    bool operator==(const Performed&) const = default;
};
std::vector<Performed> g_performed;
// Runs inside each performed event, after it is noted.
std::function<void(CInstance*, int32_t)> g_onEvent;

void RecordEvent(CInstance* self, CInstance*, int32_t type, int32_t)
{
    g_performed.push_back({self->id, type});
    if (g_onEvent) g_onEvent(self, type);
}

RValue R(double d)
{
    return MakeReal(d);
}

// In the active list in this order: 100001 obj_base (destroyed), 100003
// obj_ship, 100004 obj_base; 100002 obj_ship sits deactivated in the room's
// other list, out of its objects' lists.
class InstanceBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_base", -100}, {"obj_ship", kBase}});
        World_SetEventPerformer(RecordEvent);
        Instance_SetLastId(100100);
        dead = Add(100001, kBase, 0, 0);
        dead->marked = 1;
        asleep = Add(100002, kShip, 1, 0);
        Instance_SetDeactivated(asleep, true);
        Room_ApplyActivationChanges(Run_Room);
        ship = Add(100003, kShip, 30, 0);
        base = Add(100004, kBase, 10, 0);
        Builtins_RegisterAll();
    }
    void TearDown() override
    {
        Function_Free();
        g_onEvent = nullptr;
        g_performed.clear();
        g_ObjectModelFlag = false;
        World_SetEventPerformer(nullptr);
        ObjectChangeList->Clear();
        DepthChangeList->Clear();
        ActivationChangeList->Clear();
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
    }

    static CInstance* Add(int32_t id, int32_t object, float x, float y)
    {
        CInstance* instance = World_AddToRoom(id, object);
        Instance_SetPosition(instance, x, y);
        return instance;
    }

    // What the pass end does with the activation changes.
    static void ApplyActivations()
    {
        Room_ApplyActivationChanges(Run_Room);
        ActivationChangeList->Clear();
    }

    static std::string Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
    {
        RValue result = CallBuiltin(name, std::move(args), self);
        std::string text = DescribeValue(result);
        RValue_Release(&result);
        return text;
    }

    static std::vector<int32_t> Deactivated()
    {
        std::vector<int32_t> ids;
        for (CInstance* instance : {dead, asleep, ship, base})
            if (instance->deactivated) ids.push_back(instance->id);
        return ids;
    }

    inline static CInstance* dead = nullptr;
    inline static CInstance* asleep = nullptr;
    inline static CInstance* ship = nullptr;
    inline static CInstance* base = nullptr;
};

// Every query counts, finds and tests live instances only.
TEST_F(InstanceBuiltins, QueriesSeeOnlyLiveInstances)
{
    struct Case {
        const char* name;
        std::vector<double> args;
        CInstance* self;
        std::string expected;
    } cases[] = {
        {"instance_exists", {kBase}, nullptr, "1"},
        {"instance_exists", {kShip}, nullptr, "1"},
        {"instance_exists", {100002}, nullptr, "0"},
        {"instance_exists", {100001}, nullptr, "0"},
        {"instance_exists", {100003}, nullptr, "1"},
        {"instance_exists", {-3}, nullptr, "1"},
        {"instance_exists", {-4}, nullptr, "0"},
        {"instance_exists", {7}, nullptr, "0"},
        {"instance_exists", {-1}, ship, "1"},
        {"instance_exists", {-1}, dead, "0"},
        {"instance_number", {kBase}, nullptr, "2"},
        {"instance_number", {kShip}, nullptr, "1"},
        {"instance_number", {-3}, nullptr, "2"},
        {"instance_number", {100002}, nullptr, "0"},
        {"instance_number", {-1}, ship, "1"},
        {"instance_number", {-1}, dead, "0"},
        {"instance_number", {-2}, ship, "0"},
        // The walk of an object goes in the order its instances were added.
        {"instance_find", {kBase, 0}, nullptr, "100003"},
        {"instance_find", {kBase, 1}, nullptr, "100004"},
        {"instance_find", {kBase, 2}, nullptr, "-4"},
        {"instance_find", {kBase, -1}, nullptr, "-4"},
        {"instance_find", {kShip, 0}, nullptr, "100003"},
        {"instance_find", {-3, 1}, nullptr, "100004"},
        {"instance_find", {100004, 0}, nullptr, "100004"},
        {"instance_find", {100002, 0}, nullptr, "-4"},
        {"instance_find", {-1, 0}, base, "100004"},
        {"instance_nearest", {0, 0, kBase}, nullptr, "100004"},
        {"instance_nearest", {0, 0, 100004}, nullptr, "-4"},
        {"instance_nearest", {0, 0, -1}, base, "-4"},
        // A tie goes to the instance met first.
        {"instance_nearest", {20, 0, kBase}, nullptr, "100003"},
        {"instance_furthest", {0, 0, -3}, nullptr, "100003"},
        {"instance_furthest", {40, 0, kBase}, nullptr, "100004"},
        // instance_id_get counts the active list whole, the destroyed included.
        {"instance_id_get", {0}, nullptr, "100001"},
        {"instance_id_get", {1}, nullptr, "100003"},
        {"instance_id_get", {3}, nullptr, "-4"},
        {"instance_id_get", {-1}, nullptr, "-4"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(Call(c.name, args, c.self), c.expected)
            << c.name << testing::PrintToString(c.args) << " self " << (c.self ? c.self->id : 0);
    }
}

// Under the game data's object model the instance itself is the answer.
TEST_F(InstanceBuiltins, FindAnswersTheInstanceUnderTheObjectModel)
{
    g_ObjectModelFlag = true;
    RValue found = CallBuiltin("instance_find", {R(kShip), R(0)});
    EXPECT_EQ(RValue_Kind(&found), VALUE_OBJECT);
    EXPECT_EQ(found.pObj, ship);
    RValue none = CallBuiltin("instance_find", {R(kShip), R(5)});
    EXPECT_EQ(RValue_Kind(&none), VALUE_OBJECT);
    EXPECT_EQ(none.pObj, nullptr);
    RValue made = CallBuiltin("instance_create", {R(1), R(2), R(kShip)});
    ASSERT_EQ(RValue_Kind(&made), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CInstance*>(made.pObj)->id, 100101);
}

// The flag changes at once, so the rest of the pass sees it; the room's lists
// change only when the pass is over.
TEST_F(InstanceBuiltins, DeactivatingAnObjectShowsAtOnceAndMovesListsAfterThePass)
{
    Call("instance_deactivate_object", {R(kShip)});
    EXPECT_EQ(Deactivated(), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(Call("instance_exists", {R(kShip)}), "0");
    EXPECT_EQ(Call("instance_number", {R(kBase)}), "1");
    ASSERT_EQ(ActivationChangeList->GetCount(), 1);
    EXPECT_EQ(ActivationChangeList->Get(0), ship);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 3);
    ApplyActivations();
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 2);
    EXPECT_EQ(Run_Room->m_Deactivated.GetCount(), 2);

    // An ancestor's index reactivates its children's instances too.
    Call("instance_activate_object", {R(kBase)});
    EXPECT_EQ(Deactivated(), std::vector<int32_t>{});
    EXPECT_EQ(Call("instance_exists", {R(100002)}), "1");
    ApplyActivations();
    EXPECT_EQ(Call("instance_number", {R(kShip)}), "2");
    EXPECT_EQ(Run_Room->m_Deactivated.GetCount(), 0);
}

TEST_F(InstanceBuiltins, ActivatingByTarget)
{
    struct Case {
        double target;
        CInstance* self;
        std::vector<int32_t> stillDeactivated;
    } cases[] = {
        {100002, nullptr, {100003}},
        {100003, nullptr, {100002}},
        {-3, nullptr, {}},
        {kShip, nullptr, {}},
        {-1, ship, {100002}},
        {-4, nullptr, {100002, 100003}},
        {7, nullptr, {100002, 100003}},
    };
    for (const Case& c : cases) {
        Instance_SetDeactivated(ship, true);
        Instance_SetDeactivated(asleep, true);
        Call("instance_activate_object", {R(c.target)}, c.self);
        EXPECT_EQ(Deactivated(), c.stillDeactivated) << c.target;
        ActivationChangeList->Clear();
    }
    // The destroyed instance stays as it is.
    Instance_SetDeactivated(ship, true);
    Call("instance_activate_all", {});
    EXPECT_EQ(Deactivated(), std::vector<int32_t>{});
    EXPECT_TRUE(dead->marked);
}

TEST_F(InstanceBuiltins, DeactivateAllCanSpareTheCaller)
{
    Call("instance_deactivate_all", {R(1)}, base);
    EXPECT_EQ(Deactivated(), (std::vector<int32_t>{100002, 100003}));
    // The caller went on the list and came off the flag again.
    ASSERT_EQ(ActivationChangeList->GetCount(), 3);
    EXPECT_EQ(ActivationChangeList->Get(2), base);
    ActivationChangeList->Clear();
    Call("instance_deactivate_all", {R(0)}, base);
    EXPECT_EQ(Deactivated(), (std::vector<int32_t>{100002, 100003, 100004}));
}

// Boxes of 10 by 10 from the origin: obj_base at 10 covers 10 to 19, obj_ship
// at 30 covers 30 to 39. A box touching the region's edge is inside.
TEST_F(InstanceBuiltins, RegionsTestBoxesOrPositions)
{
    SpriteDouble sprites;
    WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
    Instance_SetSpriteIndex(ship, 0);
    Instance_SetSpriteIndex(base, 0);
    struct Case {
        const char* name;
        std::vector<double> region;  // left, top, width, height, inside, notme
        CInstance* self;
        std::vector<int32_t> deactivated;
    } cases[] = {
        {"touching the edge", {0, 0, 30, 5, 1, 0}, nullptr, {100002, 100003, 100004}},
        {"inside, sparing the caller", {0, 0, 30, 5, 1, 1}, base, {100002, 100003}},
        {"outside", {0, 0, 25, 5, 0, 0}, nullptr, {100002, 100003}},
        {"nothing there", {100, 100, 5, 5, 1, 0}, nullptr, {100002}},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.region) args.push_back(R(a));
        Call("instance_deactivate_region", args, c.self);
        EXPECT_EQ(Deactivated(), c.deactivated) << c.name;
        for (CInstance* instance : {ship, base}) Instance_SetDeactivated(instance, false);
        ActivationChangeList->Clear();
    }

    // Reactivation tests asleep, which has neither sprite nor mask, as the
    // point at its position (1, 0); the ship by its box.
    Instance_SetDeactivated(ship, true);
    Call("instance_activate_region", {R(0), R(0), R(5), R(5), R(1)});
    EXPECT_EQ(Deactivated(), std::vector<int32_t>{100003});
    Call("instance_activate_region", {R(39), R(9), R(5), R(5), R(1)});
    EXPECT_EQ(Deactivated(), std::vector<int32_t>{});
    Instance_SetDeactivated(asleep, true);
    Call("instance_activate_region", {R(0), R(0), R(5), R(5), R(0)});
    EXPECT_EQ(Deactivated(), std::vector<int32_t>{100002});
}

// The remove list wins over the keep list, and a list names an instance by
// its id, its object or an ancestor of its object.
TEST_F(InstanceBuiltins, SpecialRegionKeepsAndRemovesByList)
{
    SpriteDouble sprites;
    WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
    Instance_SetSpriteIndex(ship, 0);
    Instance_SetSpriteIndex(base, 0);
    auto list = [](std::vector<double> values) {
        RValue array = MakeUndefined();
        for (size_t i = 0; i < values.size(); ++i) {
            RValue value = MakeReal(values[i]);
            RValue_SetIndexed(&array, &value, int32_t(i));
        }
        return array;
    };
    struct Case {
        const char* name;
        std::vector<double> keep, remove;
        double inside;
        std::vector<int32_t> deactivated;
    } cases[] = {
        {"kept by ancestor", {kBase}, {}, 1, {100002}},
        {"removed by id though kept", {kBase}, {100003}, 1, {100002, 100003}},
        {"removed outside the region", {}, {kShip}, 0, {100002, 100003}},
        {"no lists", {}, {}, 1, {100002, 100003, 100004}},
    };
    for (const Case& c : cases) {
        Call("instance_deactivate_region_special",
             {R(0), R(0), R(50), R(50), R(c.inside), R(0), list(c.keep), list(c.remove)});
        EXPECT_EQ(Deactivated(), c.deactivated) << c.name;
        for (CInstance* instance : {ship, base}) Instance_SetDeactivated(instance, false);
        ActivationChangeList->Clear();
    }
    // Registered with five arguments: called with five, notme is false and
    // the lists are empty.
    Call("instance_deactivate_region_special", {R(0), R(0), R(50), R(50), R(1)}, base);
    EXPECT_EQ(Deactivated(), (std::vector<int32_t>{100002, 100003, 100004}));
}

TEST_F(InstanceBuiltins, CopyMakesANewInstanceOfTheCallersState)
{
    ship->speed = 3.0f;
    ship->depth = -7.0f;
    EXPECT_EQ(Call("instance_copy", {R(1)}, ship), "100101");
    CInstance* copy = Instance_FindById(100101);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ship);
    EXPECT_EQ(copy->object_index, kShip);
    EXPECT_EQ(copy->x, 30.0f);
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->depth, -7.0f);
    EXPECT_TRUE(copy->create_done);
    EXPECT_EQ(g_performed, (std::vector<Performed>{{100101, EVENT_PRECREATE}, {100101, EVENT_CREATE}}));
    ASSERT_EQ(DepthChangeList->GetCount(), 1);
    EXPECT_EQ(DepthChangeList->Get(0), copy);
    EXPECT_EQ(Instance_FindById(100003), ship);
    EXPECT_EQ(Call("instance_number", {R(kShip)}), "2");

    g_performed.clear();
    EXPECT_EQ(Call("instance_copy", {R(0)}, ship), "100102");
    EXPECT_TRUE(g_performed.empty());
}

// Each instance is destroyed once, even when its destroy event destroys it
// again; instances its destroy event makes are not destroyed with it.
TEST_F(InstanceBuiltins, DestroyWalksTheTargetOnce)
{
    g_onEvent = [](CInstance* self, int32_t type) {
        if (type != EVENT_DESTROY) return;
        CallBuiltin("instance_destroy", {}, self);
        if (self->object_index == kBase) Instance_CreateWithEvents(kBase, 0, 0);
    };
    Call("instance_destroy", {R(kBase)});
    const std::vector<Performed> expected = {
        {100003, EVENT_DESTROY}, {100003, EVENT_CLEANUP},
        {100004, EVENT_DESTROY}, {100101, EVENT_PRECREATE}, {100101, EVENT_CREATE}, {100004, EVENT_CLEANUP},
    };
    EXPECT_EQ(g_performed, expected);
    EXPECT_TRUE(ship->marked && base->marked);
    EXPECT_FALSE(asleep->marked);
    EXPECT_EQ(Call("instance_exists", {R(100101)}), "1");
}

TEST_F(InstanceBuiltins, EntryPointsOfCompiledCode)
{
    ErrorCapture errors;
    EXPECT_EQ(Instance_Create(4, 5, kShip), 100101);
    EXPECT_EQ(Instance_Create(4, 5, 9), -1);
    EXPECT_NE(errors.Take().find("Creating instance for non-existing object: 9"), std::string::npos);
    // The builtins' failed creations answer -1 as well.
    EXPECT_EQ(Call("instance_create", {R(4), R(5), R(9)}), "-1");
    EXPECT_EQ(Call("instance_create_depth", {R(4), R(5), R(0), R(9)}), "-1");
    errors.Take();
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, 100101));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, 100002));
    EXPECT_TRUE(Instance_Exists(ship, nullptr, -1));

    g_performed.clear();
    RValue target = MakeReal(kShip), withEvents = MakeReal(0);
    RValue* args[] = {&target, &withEvents};
    Instance_DestroyTarget(base, nullptr, 2, args);
    EXPECT_EQ(g_performed, (std::vector<Performed>{{100003, EVENT_CLEANUP}, {100101, EVENT_CLEANUP}}));
    g_performed.clear();
    Instance_DestroyTarget(base, nullptr, 0, nullptr);
    EXPECT_EQ(g_performed, (std::vector<Performed>{{100004, EVENT_DESTROY}, {100004, EVENT_CLEANUP}}));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, -3));

    Instance_Change(asleep, kBase, false);
    EXPECT_EQ(asleep->object_index, kBase);
    Instance_Change(nullptr, kBase, false);
}

} // namespace
