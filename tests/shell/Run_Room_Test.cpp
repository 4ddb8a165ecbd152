// Room switching: the events and code of a room start and end, persistent
// instances carried into the next room, persistent rooms kept and returned to,
// and the pending room change across the room-end events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Room.h"
#include "support/CompiledCodeScope.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Collision_Main.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/World_Services.h"

namespace {

// "<what> #<id>" for events and code; the room's creation code logs "room code".
std::vector<std::string> s_log;
int32_t s_roomEndRequest = kRoomChangeNone;
// What a crate does in its room-end event besides being logged.
void (*s_roomEndChange)(CInstance* self) = nullptr;

void fsl_event(CInstance* self, CInstance*)
{
    s_log.push_back("ev " + std::to_string(g_CurrentEventType) + "." + std::to_string(g_CurrentEventNumber) +
                    " #" + std::to_string(self->id));
}

void fsl_room_end(CInstance* self, CInstance* other)
{
    fsl_event(self, other);
    if (s_roomEndRequest != kRoomChangeNone) g_PendingRoomChange = s_roomEndRequest;
    if (s_roomEndChange != nullptr) s_roomEndChange(self);
}

void fsl_creation(CInstance* self, CInstance*)
{
    s_log.push_back("code #" + std::to_string(self->id));
}

void fsl_precreation(CInstance* self, CInstance*)
{
    s_log.push_back("precode #" + std::to_string(self->id));
}

void fsl_room_code(CInstance* self, CInstance*)
{
    s_log.push_back("room code #" + std::to_string(self->id));
}

enum Code : int32_t { kEvent, kRoomEnd, kCreation, kPreCreation, kRoomCode, kCodeCount };
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_event", {fsl_event}},         {"fsl_room_end", {fsl_room_end}},
    {"fsl_creation", {fsl_creation}, nullptr, LinkCodeKind::InstanceCreation},
    {"fsl_precreation", {fsl_precreation}, nullptr, LinkCodeKind::InstanceCreation},
    {"fsl_room_code", {fsl_room_code}, nullptr, LinkCodeKind::RoomCreation},
};

constexpr int32_t kShip = 0, kCrate = 1;
constexpr int32_t kDock = 0, kOrbit = 1, kMoon = 2;
// The ship is persistent; it is stored in the dock and, under the same id, in orbit.
constexpr int32_t kShipId = 100001, kCrateId = 100002, kOrbitCrateId = 100003;

// The physics side as a counter: a body is a token on the instance.
class CountingBodies : public IWorldPhysics {
public:
    bool RoomHasWorld(CRoom*) override { return true; }
    void CreateBody(CRoom*, CInstance* instance) override
    {
        if (instance->physics_object != nullptr) ++doubled;
        instance->physics_object = reinterpret_cast<CPhysicsObject*>(instance);
        ++live;
    }
    void DestroyBody(CInstance* instance) override
    {
        instance->physics_object = nullptr;
        --live;
    }

    int live = 0, doubled = 0;
};

struct ExitCalled {
    int code;
};

class RoomSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        // After position 0, which m_code keeps for "no code".
        m_creation = Code_AddToTable(kCreation, 0, LinkCodeKind::InstanceCreation);
        m_preCreation = Code_AddToTable(kPreCreation, 0, LinkCodeKind::InstanceCreation);
        const int32_t roomCode = Code_AddToTable(kRoomCode, 0, LinkCodeKind::RoomCreation);

        World_Build({{"obj_ship", -100}, {"obj_crate", -100}});
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Get(kShip)->flags |= OBJECT_PERSISTENT;
        for (int32_t event : {EVENT_CREATE, EVENT_PRECREATE, EVENT_CLEANUP}) {
            World_GiveEvent(kShip, event, 0, kEvent);
            World_GiveEvent(kCrate, event, 0, kEvent);
        }
        for (int32_t other : {2, 3, 4}) {
            World_GiveEvent(kShip, EVENT_OTHER, other, kEvent);
            World_GiveEvent(kCrate, EVENT_OTHER, other, kEvent);
        }
        World_GiveEvent(kShip, EVENT_OTHER, 5, kEvent);
        World_GiveEvent(kCrate, EVENT_OTHER, 5, kRoomEnd);
        Object_RebuildEventLists();

        CRoom* dock = Room_Construct();
        dock->m_InstanceRecords = {Record(kShipId, kShip, 0, 0), Record(kCrateId, kCrate, m_creation, m_preCreation)};
        dock->m_pCode = Code_GetByIndex(roomCode);
        Room_SetSlot(kDock, dock, "rm_dock");
        CRoom* orbit = Room_Construct();
        orbit->m_InstanceRecords = {Record(kShipId, kShip, m_creation, 0), Record(kOrbitCrateId, kCrate, 0, 0)};
        orbit->m_Persistent = true;
        orbit->m_pCode = Code_GetByIndex(roomCode);
        Room_SetSlot(kOrbit, orbit, "rm_orbit");
        Room_SetSlot(kMoon, Room_Construct(), "rm_moon");
        Room_LoadOrder({kDock, kOrbit, kMoon});

        Event_InstallPerformer();
        g_RunFrameServices.clearInput = [] { s_log.push_back("clear input"); };
        s_log.clear();
        s_roomEndRequest = kRoomChangeNone;
        s_roomEndChange = nullptr;
    }
    void TearDown() override
    {
        World_SetPhysics(nullptr);
        g_PendingRoomChange = kRoomChangeNone;
        Run_EndRoom(false);
        Run_FreeCarriedInstances();
        RunFrameServices_Reset();
        g_CurrentRoomIndex = -1;
        g_Headless = false;
        Platform_SetExitHook(nullptr);
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_FreeAll();
        Object_Free();
        Collision_Free();
        g_CollisionTreeInUse = false;
    }

    static RoomInstanceRecord Record(int32_t id, int32_t object, int32_t creation, int32_t preCreation)
    {
        RoomInstanceRecord record;
        record.x = 16;
        record.y = 32;
        record.id = id;
        record.objectIndex = object;
        record.creationCode = creation;
        record.preCreateCode = preCreation;
        return record;
    }
    // The ids along the list; {-1} where its links do not hold together.
    static std::vector<int32_t> ListIds(const RoomInstanceList& list)
    {
        std::vector<int32_t> ids;
        const CInstance* previous = nullptr;
        for (const CInstance* instance = list.GetFirst(); instance != nullptr;
             previous = instance, instance = instance->room_list_next) {
            if (instance->room_list_prev != previous || int(ids.size()) >= list.GetCount()) return {-1};
            ids.push_back(instance->id);
        }
        if (list.GetLast() != previous || int(ids.size()) != list.GetCount()) return {-1};
        return ids;
    }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(s_log);
        return taken;
    }

    CompiledCodeScope m_code{s_codeTable, 200000};
    int32_t m_creation = 0;
    int32_t m_preCreation = 0;
};

} // namespace

TEST_F(RoomSwitch, GameStartRunsCreationInRecordOrderThenRoomCodeAndStartEvents)
{
    g_PendingRoomChange = kMoon;
    Run_StartRoom(kDock, true);
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeNone);
    EXPECT_EQ(g_CurrentRoomIndex, kDock);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "clear input",
                          "ev 14.0 #100001", "ev 0.0 #100001",
                          "ev 14.0 #100002", "precode #100002", "ev 0.0 #100002", "code #100002",
                          "ev 7.2 #100001", "ev 7.2 #100002",
                          "room code #0",
                          "ev 7.4 #100001", "ev 7.4 #100002",
                      }));
    EXPECT_TRUE(Run_Room->m_CreatedIds.empty());
    EXPECT_TRUE(Instance_FindById(kCrateId)->create_done);
}

TEST_F(RoomSwitch, PersistentInstanceCarriesOverAndTakesThePlaceOfItsStoredTwin)
{
    Run_StartRoom(kDock, true);
    CInstance* ship = Instance_FindById(kShipId);
    ship->x = 123.0f;
    ship->hspeed = 2.0f;
    Take();

    SwitchRoom(kOrbit);
    EXPECT_EQ(Run_CarriedInstanceCount(), 0);
    // The ship replaces the stored ship of orbit: neither its create events nor
    // its creation code run; the crate of the dock is gone.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "ev 7.5 #100001", "ev 7.5 #100002",
                          "ev 14.0 #100003", "ev 0.0 #100003",
                          "room code #0",
                          "ev 7.4 #100001", "ev 7.4 #100003",
                      }));
    ship = Instance_FindById(kShipId);
    ASSERT_NE(ship, nullptr);
    EXPECT_FLOAT_EQ(ship->x, 123.0f);
    EXPECT_FLOAT_EQ(ship->hspeed, 2.0f);
    EXPECT_FALSE(ship->carried_over);  // used up by the creation walk
    EXPECT_EQ(Instance_FindById(kCrateId), nullptr);
    int count = 0;
    for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr; instance = instance->room_list_next)
        ++count;
    EXPECT_EQ(count, 2);

    // Into a room that does not store it: a new member of the room.
    SwitchRoom(kMoon);
    ship = Instance_FindById(kShipId);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), ship);
    EXPECT_EQ(Object_Get(kShip)->instances.GetFirst()->m_pValue, ship);
    EXPECT_FLOAT_EQ(ship->x, 123.0f);
}

// The carried ship takes the place of orbit's stored ship: its entry in the
// collision tree moves with it then, not once it next moves.
TEST_F(RoomSwitch, CarriedInstanceTakesItsTwinsPlaceInTheTree)
{
    g_CollisionTreeInUse = true;
    Collision_Init();
    Run_StartRoom(kDock, true);
    Instance_SetPosition(Instance_FindById(kShipId), 300.0f, 200.0f);
    Collision_UpdateMoved();  // as the step's collision pass does

    SwitchRoom(kOrbit);
    auto entriesAt = [](int x, int y) {
        std::vector<int32_t> ids;
        RTree_Search(
            CollisionTree, x, y, x, y,
            [](CInstance* instance, void* found) {
                static_cast<std::vector<int32_t>*>(found)->push_back(instance->id);
                return true;
            },
            &ids);
        return ids;
    };
    EXPECT_EQ(entriesAt(300, 200), std::vector<int32_t>{kShipId});
    EXPECT_EQ(entriesAt(16, 32), std::vector<int32_t>{kOrbitCrateId});  // where the twin was stored
}

// Every instance of a physics object gets its body: placed from the room's
// records, created, and carried in (onto a stored twin or not).
TEST_F(RoomSwitch, PlacedCreatedAndCarriedInstancesGetPhysicsBodies)
{
    CountingBodies physics;
    World_SetPhysics(&physics);
    SpriteDouble sprites;
    sprites.Add(0, SpriteDouble::Box(8, 8, 0, 0, 0, 0, 7, 7));
    for (int32_t object : {kShip, kCrate}) {
        Object_Get(object)->physics_enabled = 1;
        Object_Get(object)->sprite_index = 0;
    }
    struct Step {
        const char* name;
        int32_t room;
        int live;  // the running room's instances, and a kept room's
    } steps[] = {{"placed and created", kDock, 3}, {"carried onto its twin", kOrbit, 2}, {"carried in", kMoon, 2}};
    for (const Step& step : steps) {
        if (step.room == kDock) {
            Run_StartRoom(kDock, true);
            Room_CreateInstance(Run_Room, 0.0f, 0.0f, kCrate);
        } else {
            SwitchRoom(step.room);
        }
        for (CInstance* i = Run_Room->m_Active.GetFirst(); i != nullptr; i = i->room_list_next)
            EXPECT_NE(i->physics_object, nullptr) << step.name << ": #" << i->id;
        EXPECT_EQ(physics.live, step.live) << step.name;
    }
    EXPECT_EQ(physics.doubled, 0);
}

TEST_F(RoomSwitch, PersistentRoomIsKeptAndResumedWithoutCreation)
{
    Run_StartRoom(kOrbit, true);
    CInstance* crate = Instance_FindById(kOrbitCrateId);
    crate->y = 77.0f;
    Take();

    SwitchRoom(kMoon);
    // The kept room's instances are out of reach while it does not run.
    EXPECT_EQ(Instance_FindById(kOrbitCrateId), nullptr);
    EXPECT_EQ(Object_Get(kCrate)->instances.GetFirst(), nullptr);
    ASSERT_GT(KeptRooms.size(), size_t(kOrbit));
    EXPECT_NE(KeptRooms[kOrbit], nullptr);
    Take();

    SwitchRoom(kOrbit);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ev 7.5 #100001", "ev 7.4 #100003", "ev 7.4 #100001"}));
    crate = Instance_FindById(kOrbitCrateId);
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(crate->y, 77.0f);
    EXPECT_EQ(Object_Get(kCrate)->instances.GetFirst()->m_pValue, crate);
}

// The walks over a room read ahead in its recorded order, 16 instances on:
// a persistent ship that leaves a room of more than that for the next one is
// freed with its copy carried on, and neither the room's last walk nor the
// kept room may find it in the order then. Every instance freed is checked
// against the running room's order as it goes.
static std::vector<int32_t> s_freedWhileListed;

TEST_F(RoomSwitch, ARoomsWalkOrderListsOnlyTheInstancesItStillHolds)
{
    s_freedWhileListed.clear();
    struct HookScope {
        ~HookScope() { World_SetGoneHook(nullptr); }
    } hookScope;
    World_SetGoneHook([](CInstance* gone) {
        if (Run_Room != nullptr && std::find(Run_Room->m_ActiveOrder.begin(), Run_Room->m_ActiveOrder.end(), gone) !=
                                       Run_Room->m_ActiveOrder.end())
            s_freedWhileListed.push_back(gone->id);
    });
    Run_StartRoom(kOrbit, true);
    for (int i = 0; i < 20; ++i) Room_CreateInstance(Run_Room, float(i), 0.0f, kCrate);
    // Last in the order, where a walk reading ahead reaches it.
    const int32_t lateShip = Room_CreateInstance(Run_Room, 0.0f, 0.0f, kShip)->id;
    Room_RemoveDeadInstances(Run_Room);
    ASSERT_EQ(Run_Room->m_ActiveOrder.size(), size_t(23));

    SwitchRoom(kMoon);
    ASSERT_GT(KeptRooms.size(), size_t(kOrbit));
    const CRoom* kept = KeptRooms[kOrbit];
    ASSERT_NE(kept, nullptr);
    std::vector<const CInstance*> held;
    for (const CInstance* instance = kept->m_Active.GetFirst(); instance != nullptr;
         instance = instance->room_list_next)
        held.push_back(instance);
    EXPECT_EQ(held.size(), size_t(21));
    for (const CInstance* listed : kept->m_ActiveOrder)
        EXPECT_NE(std::find(held.begin(), held.end(), listed), held.end()) << "a freed instance is in the order";
    // Both ships went on to the moon.
    EXPECT_NE(Instance_FindById(kShipId), nullptr);
    EXPECT_NE(Instance_FindById(lateShip), nullptr);
    EXPECT_TRUE(s_freedWhileListed.empty()) << "instance " << s_freedWhileListed.front() << " was freed while listed";
}

// A depth change and an object change queued in a persistent room's room-end
// event belong to that room: the kept room and the next one keep their lists.
TEST_F(RoomSwitch, ChangesQueuedAtAKeptRoomsEndStayWithIt)
{
    constexpr int32_t kSecondCrateId = 100004;
    const int32_t beacon = Object_Add();
    Room_Get(kOrbit)->m_InstanceRecords.push_back(Record(kSecondCrateId, kCrate, 0, 0));
    Run_StartRoom(kOrbit, true);
    s_roomEndChange = [](CInstance* self) {
        if (self->id == kOrbitCrateId) {
            self->depth = -10.0f;
            DepthChangeList->Add(self);
        } else {
            Instance_ChangeObjectIndex(self, ObjectCount - 1);
        }
    };
    SwitchRoom(kMoon);
    s_roomEndChange = nullptr;
    Run_ApplyPendingChanges();  // as the next frame does
    EXPECT_EQ(ListIds(Run_Room->m_Active), (std::vector<int32_t>{kShipId}));
    ASSERT_NE(KeptRooms[kOrbit], nullptr);
    EXPECT_EQ(ListIds(KeptRooms[kOrbit]->m_Active), (std::vector<int32_t>{kOrbitCrateId, kSecondCrateId}));

    SwitchRoom(kOrbit);
    EXPECT_EQ(ListIds(Run_Room->m_Active), (std::vector<int32_t>{kOrbitCrateId, kSecondCrateId, kShipId}));
    EXPECT_EQ(Instance_FindById(kSecondCrateId)->object_index, beacon);
}

TEST_F(RoomSwitch, RoomEndEventsRunDespiteThePendingChangeWhichTheyCannotOverride)
{
    Run_StartRoom(kDock, false);
    Take();
    s_roomEndRequest = kMoon;
    g_PendingRoomChange = kOrbit;
    Run_EndRoom(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ev 7.5 #100001", "ev 7.5 #100002"}));
    EXPECT_EQ(g_PendingRoomChange, kOrbit);
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_EQ(Run_CarriedInstanceCount(), 1);
    EXPECT_EQ(Run_CarriedInstance(0)->id, kShipId);
    EXPECT_EQ(Instance_FindById(kShipId), nullptr);  // waiting outside every list
}

TEST_F(RoomSwitch, GameEndCleansUpPersistentInstancesThenEndsTheGameForAll)
{
    Run_StartRoom(kDock, false);
    Take();
    Run_EndRoom(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ev 7.5 #100001", "ev 7.5 #100002", "ev 12.0 #100001",
                                               "ev 7.3 #100001", "ev 7.3 #100002"}));
}

TEST_F(RoomSwitch, HeadlessRunEndsAfterTheFirstRoomCreationCode)
{
    g_Headless = true;
    Platform_SetExitHook([](int code) { throw ExitCalled{code}; });
    try {
        Run_StartRoom(kDock, false);
        ADD_FAILURE() << "the run went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(s_log.back(), "room code #0");
}

TEST_F(RoomSwitch, RoomWithoutTemplateRunsEmpty)
{
    Run_StartRoom(7, false);
    EXPECT_EQ(g_CurrentRoomIndex, 7);
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), nullptr);
    SwitchRoom(kMoon);
    EXPECT_EQ(g_CurrentRoomIndex, kMoon);
}
