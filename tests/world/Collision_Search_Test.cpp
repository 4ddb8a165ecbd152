#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Collision_Main.h"
#include "world/Collision_Search.h"
#include "world/Instance_Commands.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kObjBase = 0;
constexpr int32_t kObjShip = 1; // child of obj_base
constexpr int32_t kObjRock = 2;
constexpr int32_t kObjGhost = 3; // collisions off: never in the tree
constexpr int32_t kSpriteBox = 0;
constexpr int32_t kSpriteRotated = 1;

// Sixty instances of boxes, some scaled, turned, solid, destroyed or
// deactivated, spread over a grid that starts left of and above 0, one
// ghost and the mover used for the place tests; the collision tree holds
// every instance it can hold.
class CollisionSearch : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_rock", -100}, {"obj_ghost", -100}});
        Object_Get(kObjGhost)->flags &= ~uint32_t(OBJECT_COLLISIONS_ON);
        Instance_SetLastId(100000);
        sprites.Add(kSpriteBox, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        SpriteFacts rotated = SpriteDouble::Box(12, 6, 6, 3, 0, 0, 11, 5);
        rotated.collision_kind = kSpriteCollisionRotatedRect;
        sprites.Add(kSpriteRotated, rotated);
        Run_Room->m_Width = 400;
        Run_Room->m_Height = 400;

        const int32_t objects[] = {kObjBase, kObjShip, kObjRock};
        for (int32_t i = 0; i < 60; ++i) {
            CInstance* instance = Add(objects[i % 3], -31.5f + float(i % 10) * 23.0f,
                                      -17.25f + float(i / 10) * 19.5f);
            if (i % 7 == 3) {
                instance->sprite_index = kSpriteRotated;
                Instance_SetImageAngle(instance, float(i * 17 % 360));
            }
            if (i % 5 == 1) Instance_SetImageXScale(instance, 2.5f);
            if (i % 4 == 2) instance->solid = 1;
            if (i == 17) instance->marked = 1;
            if (i == 23) instance->deactivated = 1;
        }
        ghost = Add(kObjGhost, 5000.0f, 5000.0f); // away from the compared queries
        mover = Add(kObjShip, 300.0f, 300.0f);

        // Rounded boxes either way, so that switching the tree off between
        // the two searches leaves every box as it was.
        g_CollisionRounding = true;
        g_CollisionTreeInUse = true;
        Collision_Init();
        Collision_RebuildTree();
    }
    void TearDown() override
    {
        World_SetMovedHook(nullptr);
        World_SetBoxHook(nullptr);
        World_SetGoneHook(nullptr);
        Collision_Free();
        g_CollisionTreeInUse = false;
        g_CollisionRounding = false;
        Room_Destroy(Run_Room);
        Object_Free();
    }

    CInstance* Add(int32_t objectIndex, float x, float y)
    {
        CInstance* instance = World_AddToRoom(Instance_GetLastId() + 1, objectIndex);
        Instance_SetLastId(instance->id);
        instance->sprite_index = kSpriteBox;
        instance->mask_index = -1;
        Instance_SetPosition(instance, x, y);
        return instance;
    }

    // The ids a list query finds, sorted, and whether its first-match form
    // agrees (null exactly when the list is empty, else one of the list).
    template <typename Query> std::vector<int32_t> Found(Query query)
    {
        InstanceMatches list;
        EXPECT_EQ(query(&list), nullptr);
        std::vector<int32_t> ids;
        for (const CInstance* instance : list) ids.push_back(instance->id);
        std::sort(ids.begin(), ids.end());
        const CInstance* first = query(nullptr);
        EXPECT_EQ(first == nullptr, ids.empty());
        if (first != nullptr) {
            EXPECT_EQ(std::count(ids.begin(), ids.end(), first->id), 1);
        }
        return ids;
    }

    // The query's answers with the tree in use, then by list scan alone.
    template <typename Query> void ExpectTreeMatchesList(Query query, const std::string& name)
    {
        g_CollisionTreeInUse = true;
        const std::vector<int32_t> byTree = Found(query);
        g_CollisionTreeInUse = false;
        const std::vector<int32_t> byList = Found(query);
        g_CollisionTreeInUse = true;
        EXPECT_EQ(byTree, byList) << name;
    }

    SpriteDouble sprites;
    CInstance* ghost = nullptr;
    CInstance* mover = nullptr;
};

TEST_F(CollisionSearch, RectangleAndPlaceQueriesFindTheSameThroughTreeAndList)
{
    ASSERT_GE(CollisionTree->Root()->level, 2);
    struct Rect {
        float x1, y1, x2, y2;
    };
    const Rect rects[] = {
        {-40, -30, 300, 200}, {-0.5f, -0.5f, -0.2f, 3}, {12.5f, 8.25f, 60.75f, 33}, {90, 90, 60, 40},
        {-31.5f, -17.25f, -31.5f, -17.25f}, {500, 500, 600, 600}, {150, -20, 151, 200},
        {-35, -7.5f, -30, -7.2f}, // just inside the bottom row of a box above 0
    };
    for (const Rect& r : rects)
        for (int32_t target : {kTargetAll, kObjBase, kObjShip, kObjRock}) {
            for (bool notMe : {false, true})
                ExpectTreeMatchesList(
                    [&](InstanceMatches* l) {
                        return Collision_Rectangle(mover, r.x1, r.y1, r.x2, r.y2, target, false,
                                                   notMe, l);
                    },
                    "rectangle " + std::to_string(r.x1) + "," + std::to_string(r.y1) + " target " +
                        std::to_string(target));
        }

    for (float y = -25.0f; y < 110.0f; y += 13.5f)
        for (float x = -40.0f; x < 200.0f; x += 11.25f) {
            const std::string at = std::to_string(x) + "," + std::to_string(y);
            for (int32_t target : {kTargetAll, kObjBase, kObjRock})
                ExpectTreeMatchesList(
                    [&](InstanceMatches* l) { return Instance_FindAtPlace(mover, x, y, target, l); },
                    "place " + at);
            g_CollisionTreeInUse = true;
            const bool freeByTree = Collision_PlaceFree(mover, x, y);
            const bool emptyByTree = Collision_PlaceEmpty(mover, x, y);
            g_CollisionTreeInUse = false;
            EXPECT_EQ(Collision_PlaceFree(mover, x, y), freeByTree) << at;
            EXPECT_EQ(Collision_PlaceEmpty(mover, x, y), emptyByTree) << at;
            g_CollisionTreeInUse = true;
            EXPECT_FLOAT_EQ(mover->x, 300.0f);
            EXPECT_FLOAT_EQ(mover->y, 300.0f);
        }
}

TEST_F(CollisionSearch, LineQueriesFindTheSameThroughTreeAndList)
{
    const float fixed[][4] = {
        {-50, 5, 260, 5},    {260, 5, -50, 5},     {3, -40, 3, 200},      {-40, -30, 250, 120},
        {250, -30, -40, 120}, {10.5f, 7.25f, 10.5f, 7.25f}, {-35, 80, 210, 79}, {0, 0, 1, 100},
    };
    for (const auto& s : fixed)
        ExpectTreeMatchesList(
            [&](InstanceMatches* l) {
                return Collision_Line(nullptr, s[0], s[1], s[2], s[3], kTargetAll, false, false, l);
            },
            "line " + std::to_string(s[0]) + "," + std::to_string(s[1]) + " to " +
                std::to_string(s[2]) + "," + std::to_string(s[3]));

    // Many short and long segments in every direction over the grid.
    uint32_t seed = 12345;
    auto next = [&seed](float low, float high) {
        seed = seed * 1103515245u + 12345u;
        return low + (high - low) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 400; ++i) {
        const float x1 = next(-60, 260), y1 = next(-40, 140);
        const float reach = i % 2 == 0 ? 30.0f : 300.0f;
        const float x2 = x1 + next(-reach, reach), y2 = y1 + next(-reach, reach);
        for (int32_t target : {kTargetAll, kObjShip})
            ExpectTreeMatchesList(
                [&](InstanceMatches* l) {
                    return Collision_Line(nullptr, x1, y1, x2, y2, target, false, false, l);
                },
                "line " + std::to_string(i));
    }
}

TEST_F(CollisionSearch, TheTreeSeesMovedInstancesAndOnlyInstancesWithCollisionsOn)
{
    CInstance* rock = Instance_FindById(100003);
    ASSERT_NE(rock, nullptr);
    Instance_SetPosition(rock, 1000.0f, 1000.0f);
    EXPECT_EQ(Collision_Rectangle(nullptr, 1001, 1001, 1002, 1002, kTargetAll, false, false), rock);

    // The ghost is not in the tree: a search of everything misses it, while
    // its object (fewer instances than the tree has levels) and its id are
    // scanned and find it.
    const float gx = ghost->x + 1.0f, gy = ghost->y + 1.0f;
    InstanceMatches all;
    Collision_Rectangle(nullptr, gx, gy, gx, gy, kTargetAll, false, false, &all);
    EXPECT_EQ(std::count(all.begin(), all.end(), ghost), 0);
    EXPECT_EQ(Collision_Rectangle(nullptr, gx, gy, gx, gy, kObjGhost, false, false), ghost);
    EXPECT_EQ(Collision_Rectangle(nullptr, gx, gy, gx, gy, ghost->id, false, false), ghost);
    EXPECT_EQ(Collision_Rectangle(nullptr, gx, gy, gx, gy, 9, false, false), nullptr);
    EXPECT_EQ(Collision_Rectangle(nullptr, gx, gy, gx, gy, -1, false, false), nullptr);

    g_CollisionTreeInUse = false;
    all.clear();
    Collision_Rectangle(nullptr, gx, gy, gx, gy, kTargetAll, false, false, &all);
    EXPECT_EQ(std::count(all.begin(), all.end(), ghost), 1);
}

} // namespace
