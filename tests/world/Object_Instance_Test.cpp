/*
 * Checks how instances are tied to their objects: the per-object lists, the table of live objects,
 * the id map and the pending lists. The fixture builds four objects before each test; most tests
 * then put instances into Run_Room through AddToRoom and compare list contents with the ListOf
 * overloads. The room, tables and lists are globals shared between tests, so a test that frees or
 * takes them down sets them up again before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/VVObjectBase.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "support/WorldBuilder.h"

namespace {

// Copies the pointers in list order, so a comparison checks the order as well as the membership;
// an empty list gives an empty vector.
std::vector<CInstance*> ListOf(const SLinkedList<CInstance>& list)
{
    std::vector<CInstance*> items;
    for (SLinkedListNode<CInstance>* node = list.GetFirst(); node != nullptr; node = node->m_pNext)
        items.push_back(node->m_pValue);
    return items;
}

std::vector<CInstance*> ListOf(const InstanceList* list)
{
    std::vector<CInstance*> items;
    for (int i = 0; i < list->GetCount(); ++i) items.push_back(list->Get(i));
    return items;
}

// obj_base <- obj_ship <- obj_player, and obj_rock on its own.
class World : public testing::Test {
protected:
    void SetUp() override
    {
        // The number is the parent's index, counted by position in this list: the 1 of obj_player
        // names obj_ship. The value -100 names no object and leaves the parent pointer null.
        World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_player", 1}, {"obj_rock", -100}});
    }
    void TearDown() override
    {
        // The room goes before the objects here; FreedObjectsAreForgottenByTheirInstances covers
        // the opposite order.
        Room_Destroy(Run_Room);
        Object_Free();
    }

    static CInstance* AddToRoom(int32_t id, int32_t objectIndex)
    {
        return World_AddToRoom(id, objectIndex);
    }
};

} // namespace

TEST_F(World, ObjectLookupsAndNames)
{
    EXPECT_EQ(ObjectCount, 4);
    EXPECT_EQ(Object_Get(1)->parent, Object_Get(0));
    EXPECT_EQ(Object_Get(3)->parent, nullptr);
    // Four objects fill indices 0 to 3, so 4 is the first one past the end. A bad index on either
    // side gives a null object and the fixed name, not a failure.
    struct Case { int32_t index; const char* name; } cases[] = {
        {2, "obj_player"}, {-1, "<undefined>"}, {4, "<undefined>"}, {100000, "<undefined>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Object_Get(c.index) != nullptr, c.index == 2) << c.index;
        EXPECT_STREQ(Object_GetName(c.index), c.name) << c.index;
    }
    // The new object takes the next index, and its default name is made from that index.
    int32_t added = Object_Add();
    EXPECT_EQ(added, 4);
    EXPECT_STREQ(Object_GetName(added), "__newobject4");
    CObject_SetName(Object_Get(added), "");
    EXPECT_STREQ(Object_GetName(added), "<undefined>") << "an empty text leaves no name";
}

TEST_F(World, DescendantsFollowParentIndices)
{
    // Index 7 has no object, yet it counts as its own descendant: equal indices match without a
    // definition.
    struct Case { int32_t object, ancestor; bool expected; } cases[] = {
        {2, 2, true}, {2, 1, true}, {2, 0, true}, {1, 2, false}, {3, 0, false}, {7, 7, true}, {7, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Object_IsDescendantOf(c.object, c.ancestor), c.expected) << c.object << " of " << c.ancestor;

    // A cycle ends the walk instead of running for ever.
    Object_Get(0)->parent_index = 2;
    // The parents now run 2, 1, 0 and back to 2. Index 3 is not on that ring, so only the cycle
    // check can end the search, while 0 still reaches 1 by way of 2.
    EXPECT_FALSE(Object_IsDescendantOf(2, 3));
    EXPECT_TRUE(Object_IsDescendantOf(0, 1));
}

TEST_F(World, InstancesJoinTheirObjectsListsAndTheObjectTable)
{
    CInstance* ship = AddToRoom(100001, 1);
    CInstance* player = AddToRoom(100002, 2);
    CInstance* rock = AddToRoom(100003, 3);
    CInstance* stray = AddToRoom(100004, -1);  // kept as object 0

    EXPECT_EQ(player->object, Object_Get(2));
    EXPECT_EQ(stray->object_index, 0);
    // The instances list holds direct instances only; descendant_instances adds those of the
    // objects below. For obj_base that is ship and player from its descendants plus its own stray,
    // in the order they were added.
    EXPECT_EQ(ListOf(Object_Get(1)->instances), (std::vector<CInstance*>{ship}));
    EXPECT_EQ(ListOf(Object_Get(0)->instances), (std::vector<CInstance*>{stray}));
    EXPECT_EQ(ListOf(Object_Get(0)->descendant_instances), (std::vector<CInstance*>{ship, player, stray}));
    EXPECT_EQ(ListOf(Object_Get(1)->descendant_instances), (std::vector<CInstance*>{ship, player}));
    EXPECT_EQ(ListOf(Object_Get(3)->descendant_instances), (std::vector<CInstance*>{rock}));

    EXPECT_EQ(player->m_objectKind, OBJECT_KIND_INSTANCE);
    ASSERT_GE(player->m_tableIndex, 0);
    // Kept in a local because the player is deleted below and its slot must still be checked.
    int32_t tableIndex = player->m_tableIndex;
    EXPECT_EQ(g_ObjectTable.entries[tableIndex], player);
    EXPECT_EQ(Instance_FindById(100002), player);

    int32_t liveObjects = g_ObjectTable.count;
    // The id entry is taken out in a step of its own. The delete after it must empty the table
    // slot and take the player out of the lists of obj_player, obj_ship and obj_base.
    InstanceMap_Remove(player);
    Run_Room->m_Active.Delete(player, kDisposeDelete);
    EXPECT_EQ(g_ObjectTable.entries[tableIndex], nullptr);
    EXPECT_EQ(g_ObjectTable.count, liveObjects - 1);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(ListOf(Object_Get(0)->descendant_instances), (std::vector<CInstance*>{ship, stray}));
    EXPECT_EQ(ListOf(Object_Get(1)->descendant_instances), (std::vector<CInstance*>{ship}));
    EXPECT_TRUE(ListOf(Object_Get(2)->instances).empty());
}

TEST_F(World, DestroyedInstancesLeaveThePendingLists)
{
    CInstance* a = AddToRoom(100001, 1);
    CInstance* b = AddToRoom(100002, 2);
    CInstance* c = AddToRoom(100003, 3);
    for (InstanceList* list : {ObjectChangeList, DepthChangeList, ActivationChangeList}) {
        list->Add(a);
        list->Add(b);
        list->Add(c);
    }

    // The middle entry is removed, so a and c must close up in their old order in each list.
    Instance_RemoveFromPendingLists(b);
    for (InstanceList* list : {ObjectChangeList, DepthChangeList})
        EXPECT_EQ(ListOf(list), (std::vector<CInstance*>{a, c}));
    EXPECT_EQ(ListOf(ActivationChangeList), (std::vector<CInstance*>{a, c}));
    // A pending activation also takes it out of the room.
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 2);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), a);
    EXPECT_EQ(a->room_list_next, c);
    // The room no longer holds b, so clearing it would not reach b; the test removes its id and
    // deletes it here.
    InstanceMap_Remove(b);
    delete b;

    // Clearing the room deletes the rest, and each leaves the lists as it goes.
    Room_ClearActiveInstances(Run_Room);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 0);
    EXPECT_EQ(InstanceMap->GetCount(), 0);
    for (InstanceList* list : {ObjectChangeList, DepthChangeList, ActivationChangeList})
        EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(Object_Get(0)->descendant_instances.GetCount(), 0);
}

TEST_F(World, FreedObjectsAreForgottenByTheirInstances)
{
    CInstance* ship = AddToRoom(100001, 1);
    CInstance* player = AddToRoom(100002, 2);
    // The instances are still in the room at this point, so their object pointers must be nulled
    // now, before the room deletes them.
    Object_Free();
    EXPECT_EQ(ship->object, nullptr);
    EXPECT_EQ(player->object, nullptr);
    // Deleting them after their objects are gone touches nothing freed.
    Room_ClearActiveInstances(Run_Room);
    Object_Init();
}

// The process ends by running the exits newest first: the pending lists,
// then the ObjectTable, and last the instance table, which deletes the
// instances still in it. Each must find the earlier ones gone and cope.
TEST_F(World, ExitRoutinesTakeTheTablesDownInReverseOrder)
{
    CInstance* ship = AddToRoom(100001, 1);
    AddToRoom(100002, 2);
    ObjectChangeList->Add(ship);
    ActivationChangeList->Add(ship);
    // The room is gone by then; the instances are only in the table.
    while (CInstance* instance = Run_Room->m_Active.GetFirst()) Run_Room->m_Active.Delete(instance, kDisposeKeep);

    int32_t liveObjects = g_ObjectTable.count;
    // ObjectTable_Exit takes down the whole table, including entries this test did not create.
    // Those that are not instances are remembered here and entered again once the table is back.
    std::vector<VVObjectBase*> others;
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i)
        if (g_ObjectTable.entries[i] != nullptr && g_ObjectTable.entries[i]->m_objectKind != OBJECT_KIND_INSTANCE)
            others.push_back(g_ObjectTable.entries[i]);
    // The two instances made above must be the only ones in the table; a third would be missing
    // from the rebuilt one.
    ASSERT_EQ(int32_t(others.size()), liveObjects - 2) << "other objects are entered again below";

    PendingList_Exit(ActivationChangeList);
    PendingList_Exit(DepthChangeList);
    PendingList_Exit(ObjectChangeList);
    ObjectTable_Exit();
    InstanceMap_Exit();
    EXPECT_EQ(InstanceMap, nullptr);
    EXPECT_EQ(ObjectChangeList, nullptr);

    // Set up in exactly the opposite order to the exits: the map, the table, then the three lists.
    InstanceMap_Init();
    ObjectTable_Init();
    for (VVObjectBase* object : others) ObjectTable_Add(object);
    PendingList_Init(ObjectChangeList);
    PendingList_Init(DepthChangeList);
    PendingList_Init(ActivationChangeList);
    EXPECT_EQ(InstanceMap->GetBucketCount(), 512);
    EXPECT_EQ(ObjectChangeList->GetCapacity(), 32);
}
