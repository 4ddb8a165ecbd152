// The list forms of the collision queries, called as compiled code calls
// them: every match appended to a ds_list of the game's, in the order found
// or nearest first, and nothing at all when the list does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Ds_Containers.h"
#include "data/Ds_Tables.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Collision_Main.h"

namespace {

constexpr int32_t kObjRock = 0;
constexpr int32_t kObjShip = 1;
constexpr int32_t kSpriteBox = 0;

// Four 10 x 10 rocks along a row at x = 0, 20, 40 and 60 (ids 100001 to
// 100004, added far one first so that found order is not nearest order) and
// one ship away from them.
class CollisionLists : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_rock", -100}, {"obj_ship", -100}});
        sprites.Add(kSpriteBox, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        Run_Room->m_Width = 400;
        Run_Room->m_Height = 400;
        for (int32_t i = 0; i < 4; ++i) Add(100001 + i, kObjRock, float(60 - 20 * i), 0.0f);
        ship = Add(100010, kObjShip, 200.0f, 200.0f);
        Builtins_RegisterAll();
        list = DsList_AllocIndex();
        DsList_Put(list, new CDS_List());
    }
    void TearDown() override
    {
        Ds_DestroyAll();
        Function_Free();
        Collision_Free();
        Room_Destroy(Run_Room);
        Object_Free();
    }

    CInstance* Add(int32_t id, int32_t objectIndex, float x, float y)
    {
        CInstance* instance = World_AddToRoom(id, objectIndex);
        instance->sprite_index = kSpriteBox;
        instance->mask_index = -1;
        Instance_SetPosition(instance, x, y);
        return instance;
    }

    // Calls the builtin with real arguments; "unset" when it left the result.
    std::string Call(const char* name, CInstance* self, const std::vector<double>& args)
    {
        int id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) RValue_SetReal(&values[i], args[i]);
        RValue result;
        RValue_SetUndefined(&result);
        result.kind = VALUE_UNSET;
        routine(result, self, nullptr, int(values.size()), values.data());
        if (result.kind == VALUE_UNSET) return "unset";
        return std::to_string(int(result.val));
    }

    // The ids in the list, in order.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        const CDS_List* contents = g_DsLists.Get(list);
        for (int32_t i = 0; i < contents->m_Count; ++i) ids.push_back(int(contents->m_pValues[i].val));
        return ids;
    }

    SpriteDouble sprites;
    CInstance* ship = nullptr;
    int32_t list = -1;
};

} // namespace

TEST_F(CollisionLists, OrderedListsRunNearestFirstAndEachCallAppends)
{
    struct Case {
        const char* name;
        std::vector<double> query;  // before the list and the ordered flag
        std::vector<int> ids;
    } cases[] = {
        // Nearest the rectangle's centre (12.5, 4.5): the rock at x = 20 first.
        {"collision_rectangle_list", {0, 0, 25, 9, kObjRock, 0, 0}, {100003, 100004}},
        {"collision_rectangle_list", {0, 0, 70, 9, -3, 0, 0}, {100002, 100003, 100001, 100004}},
        // The line's first end is at the right: the rock at x = 60 first.
        {"collision_line_list", {65, 5, 5, 5, kObjRock, 0, 0}, {100001, 100002, 100003, 100004}},
        {"collision_circle_list", {52, 5, 12, kObjRock, 0, 0}, {100001, 100002}},
        {"collision_ellipse_list", {15, 0, 55, 10, kObjRock, 0, 0}, {100002, 100003}},
        {"collision_point_list", {45, 5, kObjRock, 0, 0}, {100002}},
        {"instance_position_list", {65, 5, kObjRock}, {100001}},
    };
    for (const Case& c : cases) {
        CDS_List_Clear(g_DsLists.Get(list));
        std::vector<double> args = c.query;
        args.push_back(list);
        args.push_back(1);
        EXPECT_EQ(Call(c.name, nullptr, args), std::to_string(c.ids.size())) << c.name;
        EXPECT_EQ(Ids(), c.ids) << c.name;
    }

    // Unordered: found order; a second call appends after the first.
    CDS_List_Clear(g_DsLists.Get(list));
    EXPECT_EQ(Call("collision_rectangle_list", nullptr, {0, 0, 70, 9, kObjRock, 0, 0, double(list), 0}), "4");
    EXPECT_EQ(Call("collision_rectangle_list", ship, {0, 0, 25, 9, kObjRock, 0, 0, double(list), 1}), "2");
    std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::vector<int>(ids.begin() + 4, ids.end()), (std::vector<int>{100003, 100004}));
    std::sort(ids.begin(), ids.begin() + 4);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{100001, 100002, 100003, 100004}));

    // instance_position_list called with its registered four arguments.
    CDS_List_Clear(g_DsLists.Get(list));
    EXPECT_EQ(Call("instance_position_list", nullptr, {25, 5, kObjRock, double(list)}), "1");
    EXPECT_EQ(Ids(), (std::vector<int>{100003}));
}

TEST_F(CollisionLists, APlaceListIsWhatTheCallerWouldMeetThere)
{
    Instance_SetImageXScale(ship, 2.5f);  // 25 wide: at x = 5 it covers the rocks at 0 and 20
    EXPECT_EQ(Call("instance_place_list", ship, {5, 0, kObjRock, double(list), 1}), "2");
    EXPECT_EQ(Ids(), (std::vector<int>{100004, 100003}));
    EXPECT_EQ(ship->x, 200.0f) << "the caller goes back where it was";
}

TEST_F(CollisionLists, AListThatDoesNotExistIsReportedAndNothingIsCounted)
{
    ErrorCapture errors;
    struct Case {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"instance_place_list", {5, 0, kObjRock, 42, 1}},
        {"collision_point_list", {5, 5, kObjRock, 0, 0, 42, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, ship, c.args), "unset") << c.name;
        EXPECT_NE(errors.Take().find("Data structure with index does not exist."), std::string::npos) << c.name;
    }
    EXPECT_TRUE(Ids().empty());
}
