/*
 * Checks how rooms are read from a ROOM chunk, turned into running copies, kept or destroyed on
 * leaving, and how their instances and tiles move between lists and id tables. The fixture builds
 * the chunk bytes in memory, so a test either loads the usual rooms, edits them first, or spoils
 * the finished bytes. Tests that only need lists skip the chunk and construct an empty room. The
 * code under test works on process-wide state such as Run_Room, KeptRooms, the object table and
 * the id counters, so the fixture saves what it changes and takes the rest down after each test.
 * Loading comes before taking a running copy, since the copy is made from the stored template.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/VM_Mode.h"
#include "code/Variable_Target.h"
#include "foundation/ByteReader.h"
#include "foundation/GC_Main.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "shell/GameData_Header.h"
#include "support/FormWriter.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

namespace {

// Two objects and a ROOM chunk read through the chunk reader.
class RoomTest : public testing::Test {
protected:
    // Adds objects 0 and 1, the two indexes the fixture rooms and Room_CreateInstance calls use.
    // Parents are linked once both exist; a test that changes parent_index has to link them again.
    void SetUp() override
    {
        m_savedVersion = g_GameDataHeader.version;
        m_savedOrder = g_GameDataHeader.roomOrder;
        m_savedCompiled = g_CompiledCode;
        m_savedLastId = Instance_GetLastId();
        g_CompiledCode = true;
        Object_Init();
        Object_Add();
        Object_Add();
        Object_LinkParents();
    }
    void TearDown() override
    {
        // The running room goes before the templates, and both before the objects, so that an
        // object's instance lists still exist while rooms give up their instances. Only then are
        // the saved globals put back.
        if (Run_Room != nullptr) Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
        Code_ResetTable();
        g_GameDataHeader.version = m_savedVersion;
        g_GameDataHeader.roomOrder = m_savedOrder;
        g_CompiledCode = m_savedCompiled;
        Instance_SetLastId(m_savedLastId);
    }

    // Builds the chunk, lets `spoil` change the finished bytes, reads it.
    template <typename Spoil>
    bool Load(const std::vector<FormRoom>& rooms, Spoil spoil)
    {
        FormWriter form;
        FormChunk& chunk = form.AddROOM(rooms);
        // The offset of the chunk body is taken as a position in the whole finished data, because
        // the offsets stored inside the chunk count from there and not from the start of the body.
        const uint32_t body = form.DataOffset(chunk.At(0));
        const size_t size = chunk.data.size();
        // The bytes live in a member, so they outlast this call along with the rooms read from
        // them.
        m_data = form.Finish();
        spoil(body, m_data);
        g_GameDataHeader.version = 16;
        // The reader still spans all the data but is narrowed to the chunk body, so an offset that
        // leads outside it can be refused with the chunk's name in the message.
        ByteReader reader = ByteReader(m_data.data(), m_data.size(), "ROOM").Window(body, size, "ROOM");
        const bool loaded = Room_Load(reader);
        // The reader is local, so its message is copied out for the assertions that print or
        // search it.
        m_error = reader.error();
        return loaded;
    }
    bool Load(const std::vector<FormRoom>& rooms)
    {
        return Load(rooms, [](uint32_t, std::vector<uint8_t>&) {});
    }

    int32_t m_savedVersion = 0;
    std::vector<int32_t> m_savedOrder;
    bool m_savedCompiled = true;
    int32_t m_savedLastId = 0;
    std::vector<uint8_t> m_data;
    std::string m_error;
};

// rm_title (plain), an empty slot, rm_orbit (persistent, with instances and a tile).
std::vector<FormRoom> Fixture()
{
    FormRoom title;
    title.name = "rm_title";
    title.caption = "Orbit";
    title.width = 1024;
    title.height = 768;
    // The load test reads these flags back as views enabled and no clearing of the display buffer.
    title.flags = 1 | 4;
    title.physics = true;
    // Both gravity values have a fraction so that the load test can tell truncation from rounding:
    // -2.5 must become -2 and 9.8 must become 9.
    title.gravityX = -2.5f;
    title.gravityY = 9.8f;
    // Values are given by position. The load test reads the first back as visible, the third as
    // index 3, the sixth as tileH off and the eighth as a horizontal speed of 2.
    title.backgrounds[0] = {1, 0, 3, 10, 20, 0, 1, 2, 0, 0};
    title.views[0] = {1, 5, 6, 320, 240, 0, 0, 640, 480, 16, 24, 2, 3, 1};

    FormRoom orbit;
    orbit.name = "rm_orbit";
    orbit.persistent = true;
    orbit.creationCode = 7;
    FormRoomInstance a;
    a.x = 10;
    a.id = 100005;
    a.object = 1;
    a.creationCode = 3;
    // The top byte is the alpha and the rest the colour with its outer bytes exchanged: 0x80 gives
    // 128/255, and 0x112233 is expected as a blend of 0x332211.
    a.colour = 0x80112233;
    FormRoomInstance skipped = a;
    skipped.id = 100006;
    // A record without an object stays in the template's record list, which therefore counts
    // three, but a running copy makes no instance from it.
    skipped.object = -1;
    FormRoomInstance b = a;
    // The id is lower than that of the record before it, so a list sorted by id would differ from
    // one in record order.
    b.id = 100002;
    b.object = 0;
    b.creationCode = -1;
    b.xscale = 2.0f;
    orbit.instances = {a, skipped, b};
    // The two words 0x3F800000 are the bit pattern of the float 1.0.
    orbit.tiles = {{0, 0, 1, 0, 0, 16, 16, 100, 10000001, 0x3F800000, 0x3F800000, 0xFFFFFFFF}};

    FormRoom empty;
    empty.empty = true;
    return {title, empty, orbit};
}

TEST_F(RoomTest, LoadsTemplatesWithTheirSettings)
{
    // The order differs from the slot order and leaves out the empty slot 1, so first and last
    // must come from it: room 2 is first and room 0 last.
    g_GameDataHeader.roomOrder = {2, 0};
    ASSERT_TRUE(Load(Fixture())) << m_error;
    ASSERT_EQ(Room_Count(), 3);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_GetName(0), "rm_title");
    // An empty slot and an index past the end give the same placeholder name, never a null
    // pointer.
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(3), "<undefined>");
    EXPECT_EQ(Room_Find("rm_orbit"), 2);
    // The lookup by name is case-sensitive.
    EXPECT_EQ(Room_Find("RM_ORBIT"), -1);

    const CRoom* title = Room_Get(0);
    EXPECT_EQ(title->m_Caption, "Orbit");
    EXPECT_EQ(title->m_Width, 1024);
    EXPECT_TRUE(title->m_ViewsEnabled);
    EXPECT_FALSE(title->m_ClearDisplayBuffer);
    EXPECT_TRUE(title->m_PhysicsWorld);
    EXPECT_EQ(title->m_PhysicsGravityX, -2);  // toward zero
    EXPECT_EQ(title->m_PhysicsGravityY, 9);
    EXPECT_EQ(title->m_pCode, nullptr);
    EXPECT_TRUE(title->m_Backgrounds[0].visible);
    EXPECT_EQ(title->m_Backgrounds[0].index, 3);
    EXPECT_FALSE(title->m_Backgrounds[0].tileH);
    EXPECT_FLOAT_EQ(title->m_Backgrounds[0].speedH, 2.0f);
    EXPECT_FLOAT_EQ(title->m_Views[0].viewW, 320.0f);
    EXPECT_EQ(title->m_Views[0].borderV, 24);
    EXPECT_EQ(title->m_Views[0].objectFollowing, 1);

    const CRoom* orbit = Room_Get(2);
    ASSERT_NE(orbit->m_pCode, nullptr);
    EXPECT_EQ(orbit->m_pCode->m_codeIndex, 7);
    EXPECT_EQ(orbit->m_InstanceRecords.size(), 3u);
    EXPECT_EQ(orbit->m_TileRecords.size(), 1u);
    EXPECT_EQ(orbit->m_Active.GetFirst(), nullptr);  // a template holds no instances

    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_Last(), 0);
}

TEST_F(RoomTest, RunningCopyBuildsInstancesInRecordOrder)
{
    ASSERT_TRUE(Load(Fixture())) << m_error;
    // Stored in Run_Room so that TearDown destroys the copy, even when an assertion ends the test
    // early.
    Run_Room = Room_TakeRunningCopy(2);
    ASSERT_NE(Run_Room, nullptr);
    // Three records give two ids, since the one with object -1 is passed over.
    EXPECT_EQ(Run_Room->m_CreatedIds, (std::vector<int32_t>{100005, 100002}));

    CInstance* a = Instance_FindById(100005);
    CInstance* b = Instance_FindById(100002);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Instance_FindById(100006), nullptr);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), a);  // equal depths keep record order
    EXPECT_EQ(a->room_list_next, b);
    EXPECT_EQ(a->object_index, 1);
    ASSERT_NE(a->creation_code, nullptr);
    EXPECT_EQ(a->creation_code->m_codeIndex, 3);
    EXPECT_EQ(b->creation_code, nullptr);
    EXPECT_EQ(a->image_blend, 0x332211);
    EXPECT_NEAR(a->image_alpha, 128.0 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(b->image_xscale, 2.0f);
    // The copy points at the template's own creation code instead of making a second one.
    EXPECT_EQ(Run_Room->m_pCode, Room_Get(2)->m_pCode);
    ASSERT_EQ(Run_Room->m_Tiles.count, 1);
    EXPECT_EQ(Run_Room->m_Tiles.tiles[0].id, 10000001);
}

TEST_F(RoomTest, PersistentRoomIsKeptAndReturnedTo)
{
    ASSERT_TRUE(Load(Fixture())) << m_error;
    CRoom* orbit = Room_TakeRunningCopy(2);
    // A changed position marks this copy: a room rebuilt from its template would have the instance
    // back at x 10.
    Instance_FindById(100005)->x = 300.0f;
    Room_LeaveRunningCopy(orbit, 2);
    ASSERT_EQ(KeptRooms.size(), 3u);
    EXPECT_EQ(KeptRooms[2], orbit);
    // The very same room comes back, and its slot in KeptRooms is emptied, so the room has one
    // holder at a time.
    EXPECT_EQ(Room_TakeRunningCopy(2), orbit);
    EXPECT_FLOAT_EQ(Instance_FindById(100005)->x, 300.0f);
    EXPECT_EQ(KeptRooms[2], nullptr);
    // Given back because this test doesn't put the room in Run_Room, where TearDown would look for
    // it.
    Room_LeaveRunningCopy(orbit, 2);

    // A plain room is destroyed at its end: its instances leave the id table.
    CRoom* title = Room_TakeRunningCopy(0);
    CInstance* made = Room_CreateInstance(title, 1.0f, 2.0f, 0);
    const int32_t id = made->id;
    Room_LeaveRunningCopy(title, 0);
    EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(KeptRooms[0], nullptr);
}

// A kept room waits for a return: the objects its instances hold, active or
// deactivated, outlive collections made while another room runs.
TEST_F(RoomTest, KeptRoomInstancesKeepTheirObjects)
{
    ASSERT_TRUE(Load(Fixture())) << m_error;
    const bool savedFlag = g_ObjectModelFlag;
    g_ObjectModelFlag = true;
    CRoom* orbit = Room_TakeRunningCopy(2);
    CInstance* active = Instance_FindById(100005);
    CInstance* resting = Instance_FindById(100002);
    // Deactivation is done by hand: the instance leaves the active list, joins the other one and
    // gets its flag, so the kept room holds one instance of each kind.
    Room_UnlinkInstance(orbit, resting);
    orbit->m_Deactivated.Append(resting);
    resting->deactivated = 1;
    VVObjectBase* held[2] = {};
    for (int i = 0; i < 2; ++i) {
        held[i] = VVObjectBase_Alloc(0, VALUE_UNSET, false);
        RValue* cell = VVObjectBase_GetMapSlot(i == 0 ? active : resting, 0);
        // The cell is filled in directly, leaving the instance's variable as the only thing the
        // test sets up to hold the object. The held array is a plain local that the collector
        // knows nothing about.
        cell->pObj = held[i];
        cell->flags = 0;
        cell->kind = VALUE_OBJECT;
    }
    Room_LeaveRunningCopy(orbit, 2);
    Run_Room = Room_TakeRunningCopy(0);

    GC_Collect();
    // An object still in the collector's table has an index of 0 or more.
    EXPECT_GE(held[0]->m_tableIndex, 0) << "held by an active instance of the kept room";
    EXPECT_GE(held[1]->m_tableIndex, 0) << "held by a deactivated instance of the kept room";

    Room_Destroy(KeptRooms[2]);
    // The slot is cleared along with the destroy, so neither the next collection nor TearDown
    // meets a freed room through it.
    KeptRooms[2] = nullptr;
    // The return value counts the objects collected. Exactly 2 shows that the room was what kept
    // them alive, and that they weren't simply overlooked.
    EXPECT_EQ(GC_Collect(), 2) << "the room is gone, and its objects with it";
    VVObjectBase_FreePool();
    g_ObjectModelFlag = savedFlag;
}

TEST_F(RoomTest, DeadInstancesAreRemoved)
{
    Run_Room = Room_Construct();
    std::vector<CInstance*> made;
    for (int i = 0; i < 4; ++i) made.push_back(Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0));
    made[0]->marked = 1;
    made[2]->marked = 1;
    // The ids are copied first, because the removal frees these instances and they can't be read
    // afterwards.
    const int32_t first = made[0]->id, third = made[2]->id;
    // Marking by hand doesn't touch this counter, so it is set to the number marked. The removal
    // must bring it back to 0.
    g_DestroyedInstanceCount = 2;
    Room_RemoveDeadInstances(Run_Room);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 2);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), made[1]);
    EXPECT_EQ(made[1]->room_list_next, made[3]);
    EXPECT_EQ(Instance_FindById(first), nullptr);
    EXPECT_EQ(Instance_FindById(third), nullptr);
    EXPECT_EQ(g_DestroyedInstanceCount, 0);
}

// Dead instances leave the lists of their objects, of the objects' ancestors
// and of an object a pending change leaves; the survivors keep their order.
TEST_F(RoomTest, DeadInstancesLeaveTheirObjectsLists)
{
    Object_Get(1)->parent_index = 0;
    Object_LinkParents();
    Run_Room = Room_Construct();
    std::vector<int32_t> ids;
    std::vector<CInstance*> made;
    for (int i = 0; i < 6; ++i) {
        // Even turns use object 0 and odd turns object 1, so instances 0, 2 and 4 belong to the
        // parent and 1, 3 and 5 to the child.
        made.push_back(Room_CreateInstance(Run_Room, 0.0f, 0.0f, i % 2));
        ids.push_back(made.back()->id);
    }
    Instance_ChangeObjectIndex(made[4], 1);  // still in object 0's lists
    // One of each case dies: 1 from the child, 2 from the parent and 4 with its change of object
    // pending. That leaves 0, 3 and 5, so object 0 directly holds only 0 but has all three as
    // descendants.
    for (int i : {1, 2, 4}) made[i]->marked = 1;
    g_DestroyedInstanceCount = 3;
    Room_RemoveDeadInstances(Run_Room);

    auto idsOf = [](const SLinkedList<CInstance>& list) {
        std::vector<int32_t> held;
        for (auto* node = list.GetFirst(); node != nullptr; node = node->m_pNext) held.push_back(node->m_pValue->id);
        return held;
    };
    EXPECT_EQ(idsOf(Object_Get(0)->instances), (std::vector<int32_t>{ids[0]}));
    EXPECT_EQ(idsOf(Object_Get(0)->descendant_instances), (std::vector<int32_t>{ids[0], ids[3], ids[5]}));
    EXPECT_EQ(idsOf(Object_Get(1)->instances), (std::vector<int32_t>{ids[3], ids[5]}));
    EXPECT_EQ(idsOf(Object_Get(1)->descendant_instances), (std::vector<int32_t>{ids[3], ids[5]}));
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 3);
}

// The order the removal walk records names only instances the room holds:
// one deactivated since stays in it until it is freed with the deactivated
// list, and no instance is freed while the order lists it, whichever list
// is emptied first.
static std::vector<int32_t> s_freedWhileListed;

TEST_F(RoomTest, EmptyingTheListsLeavesNoFreedInstanceInTheWalkOrder)
{
    struct HookScope {
        // A destructor takes the hook off, so it also goes when a failed ASSERT returns from the
        // middle of the test.
        ~HookScope() { World_SetGoneHook(nullptr); }
    } hookScope;
    World_SetGoneHook([](CInstance* gone) {
        // The hook runs as an instance goes. Finding the instance still in the walk order at that
        // moment means the order would be left with a dangling pointer.
        if (std::find(Run_Room->m_ActiveOrder.begin(), Run_Room->m_ActiveOrder.end(), gone) !=
            Run_Room->m_ActiveOrder.end())
            s_freedWhileListed.push_back(gone->id);
    });
    for (const bool activeFirst : {true, false}) {
        s_freedWhileListed.clear();
        Run_Room = Room_Construct();
        std::vector<CInstance*> made;
        for (int i = 0; i < 4; ++i) made.push_back(Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0));
        // Nothing is marked here; the call is made for its walk, which records the four instances
        // in m_ActiveOrder.
        Room_RemoveDeadInstances(Run_Room);
        ASSERT_EQ(Run_Room->m_ActiveOrder, made);
        made[1]->deactivated = 1;
        Room_ApplyActivationChanges(Run_Room);
        // On the first pass the active list is emptied before the deactivated one, and the later
        // call finds it empty already. On the second pass only the later call empties it.
        if (activeFirst) Room_ClearActiveInstances(Run_Room);
        Room_ClearDeactivatedInstances(Run_Room);
        Room_ClearActiveInstances(Run_Room);
        EXPECT_TRUE(s_freedWhileListed.empty()) << (activeFirst ? "active first" : "deactivated first");
        Room_Destroy(Run_Room);
        // Cleared because the room is already destroyed, and TearDown would otherwise destroy it
        // again.
        Run_Room = nullptr;
    }
}

TEST_F(RoomTest, ActivationChangesMoveInstancesBetweenLists)
{
    Run_Room = Room_Construct();
    CInstance* a = Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0);
    CInstance* b = Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0);
    b->deactivated = 1;
    Room_ApplyActivationChanges(Run_Room);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 1);
    EXPECT_EQ(Run_Room->m_Deactivated.GetFirst(), b);
    // A deactivated instance also leaves its object's list, so only the active one is counted.
    EXPECT_EQ(Object_Get(0)->instances.GetCount(), 1);

    // Both directions are asked for before one call: b has to return and a has to leave without
    // either being handled twice or lost.
    b->deactivated = 0;
    a->deactivated = 1;
    Room_ApplyActivationChanges(Run_Room);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), b);
    EXPECT_EQ(Run_Room->m_Deactivated.GetFirst(), a);
    EXPECT_EQ(Run_Room->m_Deactivated.GetCount(), 1);
}

TEST_F(RoomTest, CopyKeepsActiveAndDeactivatedInstances)
{
    CRoom* source = Room_Construct();
    for (int i = 0; i < 3; ++i) Room_CreateInstance(source, float(i), 0.0f, 0);
    CInstance* off = Room_CreateInstance(source, 9.0f, 0.0f, 1);
    Room_UnlinkInstance(source, off);
    source->m_Deactivated.Append(off);
    std::vector<int32_t> ids;
    for (CInstance* n = source->m_Active.GetFirst(); n != nullptr; n = n->room_list_next) ids.push_back(n->id);
    // The copy's instances take the same ids: the source must leave the id table first.
    for (CInstance* n = source->m_Active.GetFirst(); n != nullptr; n = n->room_list_next) InstanceMap_Remove(n);
    InstanceMap_Remove(off);

    CRoom* copy = Room_Construct();
    Room_CopyFrom(copy, source, false, false);
    std::vector<int32_t> copied;
    for (CInstance* n = copy->m_Active.GetFirst(); n != nullptr; n = n->room_list_next) copied.push_back(n->id);
    EXPECT_EQ(copied, ids);
    ASSERT_EQ(copy->m_Deactivated.GetCount(), 1);
    EXPECT_EQ(copy->m_Deactivated.GetFirst()->id, off->id);
    // The id now leads to the copy's instance and not to the source's, which still exists with the
    // same id.
    EXPECT_EQ(Instance_FindById(off->id), copy->m_Deactivated.GetFirst());
    Room_Destroy(copy);
    Room_Destroy(source);
}

TEST_F(RoomTest, OrderAddDuplicateAndAssign)
{
    // Slot 1 is empty and absent from the order, so the neighbours of rooms 0 and 2 are each
    // other.
    g_GameDataHeader.roomOrder = {0, 2};
    ASSERT_TRUE(Load(Fixture())) << m_error;
    EXPECT_EQ(Room_NextInOrder(0), 2);
    EXPECT_EQ(Room_PreviousInOrder(2), 0);

    EXPECT_EQ(Room_Add(), 3);
    EXPECT_EQ(Room_Add(), 4);
    EXPECT_STREQ(Room_GetName(4), "__newroom4");
    // An empty slot can't be duplicated and uses up no index, so the next duplicate gets 5, right
    // after the two added rooms.
    EXPECT_EQ(Room_Duplicate(1), -1);
    EXPECT_EQ(Room_Duplicate(2), 5);
    EXPECT_EQ(Room_Get(5)->m_InstanceRecords.size(), 3u);
    EXPECT_EQ(Room_Last(), 2);  // the order is unchanged

    // The replaced template is destroyed (the sanitizer reports a leak otherwise).
    EXPECT_FALSE(Room_Assign(1, 0));
    // Neither an empty source nor one past the end can be assigned; the valid call after it
    // replaces the contents but keeps the target's own name.
    EXPECT_FALSE(Room_Assign(3, 9));
    ASSERT_TRUE(Room_Assign(3, 0));
    EXPECT_STREQ(Room_GetName(3), "__newroom3");
    EXPECT_EQ(Room_Get(3)->m_Width, 1024);
    EXPECT_EQ(Room_Get(3)->m_Active.GetFirst(), nullptr);

    // An added record takes the next instance id, the first of them (100000)
    // while the counter is still below it, as in a fresh process.
    Instance_SetLastId(100041);
    EXPECT_EQ(Room_AddInstanceRecord(Room_Get(0), 4.7f, -2.5f, 1), 100042);
    const RoomInstanceRecord& added = Room_Get(0)->m_InstanceRecords.back();
    // Positions are cut toward zero to whole numbers: 4.7 becomes 4 and -2.5 becomes -2.
    EXPECT_EQ(added.x, 4);
    EXPECT_EQ(added.y, -2);
    Instance_SetLastId(0);
    EXPECT_EQ(Room_AddInstanceRecord(Room_Get(0), 0, 0, 1), 100000);
}

// Each spoils one word of the finished data; the loader must refuse it by name.
TEST_F(RoomTest, RefusesBadData)
{
    struct Case {
        const char* what;
        size_t at;      // byte offset in the chunk body, or in the first record when fromRecord
        bool fromRecord;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"room count", 0, false, 0x10000000, "rooms do not fit"},
        {"entry offset", 4, false, 0x7FFFFFF0, "room 0"},
        {"name offset", 0, true, 0x7FFFFFF0, "name"},
        {"background list", 40, true, 0x7FFFFFF0, "background list"},
        {"view count", 44, true, 0, "view"},
        {"instance list", 48, true, 0xFFFFFFF0, "instance list"},
        {"tile list", 52, true, 3, "tile"},
    };
    for (const Case& c : cases) {
        const bool loaded = Load(Fixture(), [&](uint32_t body, std::vector<uint8_t>& data) {
            uint32_t at = body + uint32_t(c.at);
            // The word after the room count holds the first record's position in the whole data.
            // For the background list, that position is read and 40 added to it. The comma keeps
            // both steps under the one condition.
            if (c.fromRecord) std::memcpy(&at, &data[body + 4], 4), at += uint32_t(c.at);
            // Here the word at 44 is left intact and followed to the view list, whose count is
            // overwritten instead. The value in the table isn't used for this case.
            if (std::strcmp(c.what, "view count") == 0) {
                // The view list's count word grows past the data.
                uint32_t list = 0;
                std::memcpy(&list, &data[at], 4);
                const uint32_t huge = 0x40000000;
                std::memcpy(&data[list], &huge, 4);
                return;
            }
            std::memcpy(&data[at], &c.value, 4);
        });
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(m_error.find("ROOM"), std::string::npos) << c.what << ": " << m_error;
        EXPECT_NE(m_error.find(c.message), std::string::npos) << c.what << ": " << m_error;
        // A refused chunk must leave no rooms behind, even when the bad word is found partway
        // through a record. This also lets the next case start from nothing.
        EXPECT_EQ(Room_Count(), 0) << c.what;
    }
}

// Records the worlds the loader asks for; each is a numbered token it frees.
class LoadedWorlds : public IWorldPhysics {
public:
    bool RoomHasWorld(CRoom*) override { return false; }
    void CreateBody(CRoom*, CInstance*) override {}
    void DestroyBody(CInstance*) override {}
    CPhysicsWorld* CreateWorld(float pixelsToMetres, int32_t updateSpeed) override
    {
        scale = pixelsToMetres;
        speed = updateSpeed;
        ++live;
        // The token is a heap int passed off as a world pointer. It must never be used as a world,
        // and DestroyWorld casts it back to int before deleting it.
        return reinterpret_cast<CPhysicsWorld*>(new int(++made));
    }
    void SetGravity(CPhysicsWorld*, float x, float y) override
    {
        gravityX = x;
        gravityY = y;
    }
    void DestroyWorld(CPhysicsWorld* world) override
    {
        delete reinterpret_cast<int*>(world);
        --live;
    }

    // One counter only rises and the other falls with each destroy, so a test can check both how
    // many worlds were made and that none is left.
    int made = 0, live = 0, speed = 0;
    float scale = 0.0f, gravityX = 0.0f, gravityY = 0.0f;
};

TEST_F(RoomTest, PhysicsRoomGetsItsWorldAtLoad)
{
    LoadedWorlds physics;
    // Installed before the load, because the loader itself asks for the world.
    World_SetPhysics(&physics);
    std::vector<FormRoom> rooms = Fixture();
    rooms[0].speed = 45;
    rooms[0].pixToMeters = 0.25f;
    ASSERT_TRUE(Load(rooms)) << m_error;
    EXPECT_EQ(physics.made, 1);  // only the room with the flag
    EXPECT_NE(Room_Get(0)->m_pPhysicsWorld, nullptr);
    EXPECT_EQ(Room_Get(2)->m_pPhysicsWorld, nullptr);
    EXPECT_FLOAT_EQ(physics.scale, 0.25f);
    EXPECT_EQ(physics.speed, 45);
    EXPECT_FLOAT_EQ(physics.gravityX, -2.0f);  // the whole numbers of the room
    EXPECT_FLOAT_EQ(physics.gravityY, 9.0f);
    // The rooms are freed while the recorder is still installed and alive, so that their worlds
    // come back to its DestroyWorld and can be counted.
    Room_FreeAll();
    EXPECT_EQ(physics.live, 0);
    World_SetPhysics(nullptr);
}

TEST_F(RoomTest, BuiltinsAreRegistered)
{
    InitFSLFunctions();
    int id = -1;
    for (const char* name : {"room_exists", "room_get_name", "room_next", "room_previous", "room_assign",
                             "room_set_background", "room_set_background_color", "room_set_view_enabled",
                             "room_tile_add", "room_tile_add_ext", "room_tile_clear"})
        EXPECT_TRUE(Function_Find(name, &id)) << name;
}

} // namespace

namespace {

// Past the end of the range, an instance or tile id goes to none that a room
// holds: not the running room's, not a kept room's, and not a stored
// record's, whose instance or tile a room start makes under the record's id.
TEST_F(RoomTest, PastTheEndOfTheRangeNoHeldIdIsTaken)
{
    // SetUp saves the instance counter but not the tile counter, so this test restores that one
    // itself.
    const int32_t savedTileId = Tile_GetLastId();
    CRoom* stored = Room_Construct();
    RoomInstanceRecord record;
    // The stored record, the kept room's deactivated instance and the running room's active one
    // take the first three ids of the range, one each. The three tiles do the same with 0, 1 and
    // 2.
    record.id = kInstanceIdBase;
    stored->m_InstanceRecords.push_back(record);
    RoomTileRecord tileRecord{};  // tile id 0, at its place in the record
    stored->m_TileRecords.push_back(tileRecord);
    Room_SetSlot(0, stored, "rm_stored");
    CRoom* kept = Room_Construct();
    kept->m_Deactivated.Append(new CInstance(0.0f, 0.0f, kInstanceIdBase + 1, 0, false));
    RoomTile tile{};
    tile.id = 1;
    Room_AppendTile(&kept->m_Tiles, tile);
    KeptRooms = {nullptr, kept};
    Run_Room = Room_Construct();
    Run_Room->m_Active.Append(new CInstance(0.0f, 0.0f, kInstanceIdBase + 2, 0, false));
    tile.id = 2;
    Room_AppendTile(&Run_Room->m_Tiles, tile);

    // With both counters at the largest int32_t, the next id can't be found by adding one. The
    // search has to go back to the start of the range and step over the held ids, which gives
    // kInstanceIdBase + 3 and tile 3.
    Instance_SetLastId(INT32_MAX);
    Tile_SetLastId(INT32_MAX);
    int32_t instanceId = -1, tileId = -1;
    EXPECT_TRUE(Instance_TakeNextId(instanceId));
    EXPECT_EQ(instanceId, kInstanceIdBase + 3);
    EXPECT_TRUE(Tile_TakeNextId(tileId));
    EXPECT_EQ(tileId, 3);
    Tile_SetLastId(savedTileId);
}

} // namespace
