/*
 * Runs the instance and room commands against a small world that is built afresh for each test,
 * and checks both the state they leave and the events they perform. Events arrive through a
 * recording callback in one shared list, so a test can compare their order and the object each ran
 * for. The fixtures build on each other: the base one makes objects and a room, and others add
 * rooms with a play order, a box sprite, or the table of builtins called by name. Much of the
 * state is global, so set-up and tear-down have to run in matching order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/IdRangeEnd.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

// Holds copies of the values rather than the instance pointer, so an entry still tells which
// object the instance had when the event ran, even after the instance changes object.
struct Performed {
    int32_t id;
    int32_t type;
    int32_t objectIndex;
};
// Shared by all fixtures here. SetUp empties it, and tests that check several actions empty it
// again between them so that sizes count one action only.
std::vector<Performed> g_performed;

// Reads object_index at the moment of the call, which is how the change test sees object 2 for the
// closing events and object 1 for the opening ones. The subtype is dropped.
void RecordEvent(CInstance* self, CInstance*, int32_t type, int32_t)
{
    g_performed.push_back({self->id, type, self->object_index});
}

// obj_base <- obj_ship, and obj_rock on its own.
class Commands : public testing::Test {
protected:
    void SetUp() override
    {
        // The position in this list is the object index used by the tests: obj_base is 0, obj_ship
        // 1 and obj_rock 2. The number beside each name is its parent's index, with -100 for no
        // parent.
        World_Build({{"obj_base", -100}, {"obj_ship", 0}, {"obj_rock", -100}});
        World_SetEventPerformer(RecordEvent);
        g_performed.clear();
        // The next id given out is 100101, clear of the ids from 100001 on that the tests assign
        // by hand.
        Instance_SetLastId(100100);
    }
    void TearDown() override
    {
        World_SetEventPerformer(nullptr);
        // Both lists hold instance pointers, so they are emptied before the room holding those
        // instances goes.
        ObjectChangeList->Clear();
        DepthChangeList->Clear();
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
        // Room request tests leave a change pending in this global, and it would otherwise carry
        // over into the next test.
        g_PendingRoomChange = kRoomChangeNone;
    }
};

TEST_F(Commands, CreatePerformsPreCreateThenCreateAndIsStampedAfterTheRunningPass)
{
    // The pass number is taken before the instance is made, so the instance's stamp is later and a
    // pass already running can tell that it should skip it.
    const int64_t pass = PassCounter_Take();
    CInstance* made = Instance_CreateWithEvents(1, 10.0f, 20.0f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, 100101);
    EXPECT_EQ(Instance_FindById(100101), made);
    EXPECT_EQ(Run_Room->m_Active.GetFirst(), made);
    EXPECT_TRUE(made->create_done);
    EXPECT_TRUE(Instance_MadeAfterPass(made, pass));
    ASSERT_EQ(g_performed.size(), 2u);
    // Type 14 is the pre-create event and type 0 the create event. The order matters because
    // pre-create has to be finished before create runs.
    EXPECT_EQ(g_performed[0].type, 14);
    EXPECT_EQ(g_performed[1].type, 0);
}

TEST_F(Commands, MissingObjectsAreReportedWithoutEndingTheGame)
{
    ErrorCapture errors;
    CInstance* ship = World_AddToRoom(100001, 1);
    EXPECT_EQ(Instance_CreateWithEvents(7, 0.0f, 0.0f), nullptr);
    // Take hands over the collected text and empties the collector, so each check sees only what
    // was reported since the one before.
    EXPECT_NE(errors.Take().find("Creating instance for non-existing object: 7"),
              std::string::npos);
    Instance_ChangeObject(ship, -2, true);
    EXPECT_NE(errors.Take().find("Asking to change into non-existing object: -2"),
              std::string::npos);
    // A refused change leaves the ship as object 1, and the count of 1 below shows that the
    // refused creation added nothing to the room.
    EXPECT_EQ(ship->object_index, 1);
    EXPECT_TRUE(g_performed.empty());
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 1);
}

// Layer 7 at depth 300 and layer "walls" at depth -20; remembers what it was
// given to hold.
class TwoLayers : public IWorldLayers {
public:
    bool FindById(CRoom*, int32_t id, WorldLayer& layer) override
    {
        if (id != 7) return false;
        // The handle is only the address of a member, used as a token that AddInstance can
        // recognise later. The second value is the layer's depth.
        layer = {&m_byId, 300};
        return true;
    }
    bool FindByName(CRoom*, const char* name, WorldLayer& layer) override
    {
        if (std::string(name) != "walls") return false;
        layer = {&m_byName, -20};
        return true;
    }
    void AddInstance(CRoom*, const WorldLayer& layer, CInstance* instance) override
    {
        // Works out the layer from the handle alone: the address of m_byId means layer 7, and
        // anything else is taken as "walls".
        held.push_back({layer.handle == &m_byId ? "7" : "walls", instance});
    }
    std::vector<std::pair<std::string, CInstance*>> held;

private:
    // Their values are never read. They exist to have two distinct addresses to serve as handles.
    int m_byId = 0, m_byName = 0;
};

TEST_F(Commands, CreateAtDepthOrOnALayerTakesThatDepthWithTheCreateEvents)
{
    TwoLayers layers;
    World_SetLayers(&layers);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        CInstance* (*create)();
        float depth;
        const char* layer;
    };
    // The type of the last argument picks the overload: 7 is looked up as an id and "walls" as a
    // name. The expected depth is the given -40 in the first case, and the depth reported by
    // TwoLayers, 300 or -20, in the others.
    const Case cases[] = {
        {"depth", [] { return Instance_CreateAtDepthWithEvents(1, 1, 2, -40); }, -40, nullptr},
        {"layer id", [] { return Instance_CreateOnLayerWithEvents(1, 1, 2, 7); }, 300, "7"},
        {"layer name", [] { return Instance_CreateOnLayerWithEvents(1, 1, 2, "walls"); }, -20,
         "walls"},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each case, so the two events and the single held instance
        // checked below belong to this creation alone.
        g_performed.clear();
        layers.held.clear();
        CInstance* made = c.create();
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_FLOAT_EQ(made->depth, c.depth) << c.name;
        EXPECT_TRUE(made->create_done) << c.name;
        ASSERT_EQ(g_performed.size(), 2u) << c.name;
        EXPECT_EQ(g_performed[0].type, 14) << c.name;
        EXPECT_EQ(g_performed[1].type, 0) << c.name;
        // Creation at a bare depth must not hand the instance to any layer, while creation on a
        // layer must hand it over exactly once.
        if (c.layer == nullptr) {
            EXPECT_TRUE(layers.held.empty()) << c.name;
        } else {
            ASSERT_EQ(layers.held.size(), 1u) << c.name;
            EXPECT_EQ(layers.held[0].first, c.layer);
            EXPECT_EQ(layers.held[0].second, made);
        }
    }
    // Withdraws the pointer to the local layers object, which goes out of scope with this test.
    World_SetLayers(nullptr);
}

TEST_F(Commands, MissingLayersGiveNoInstanceWithTheirOwnMessages)
{
    ErrorCapture errors;
    {
        // Limited to its own block so that the debug console is captured only for the lookup by
        // id. That route writes to the console and reports no error, whereas the lookup by name
        // reports an error.
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Instance_CreateOnLayerWithEvents(1, 0, 0, 7), nullptr);
        EXPECT_EQ(debug.Text(), "Specified layer does not exist\n");
    }
    EXPECT_TRUE(errors.Take().empty());
    EXPECT_EQ(Instance_CreateOnLayerWithEvents(1, 0, 0, "walls"), nullptr);
    EXPECT_NE(errors.Take().find("instance_create_layer :: specified layer \"walls\" does not exist"),
              std::string::npos);
    // The object is checked before the layer.
    EXPECT_EQ(Instance_CreateOnLayerWithEvents(9, 0, 0, "walls"), nullptr);
    const std::string text = errors.Take();
    EXPECT_NE(text.find("Creating instance for non-existing object: 9"), std::string::npos);
    // This can only hold if the object check returns before the layer is looked up, since "walls"
    // is missing here as well. The earlier layer message is out of the way because Take emptied
    // it.
    EXPECT_EQ(text.find("specified layer"), std::string::npos);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 0);
    EXPECT_TRUE(g_performed.empty());
}

TEST_F(Commands, ChangeSpriteRefusesAMissingSprite)
{
    SpriteDouble sprites;
    // Only slot 3 is filled, which leaves 5 as a sprite that does not exist. The box arguments are
    // width, height, origin x and y, then the left, top, right and bottom of the collision box.
    WorldSprite_Set(3, SpriteDouble::Box(8, 8, 0, 0, 0, 0, 7, 7));
    CInstance* ship = World_AddToRoom(100001, 1);
    Instance_ChangeSprite(ship, 3);
    EXPECT_EQ(ship->sprite_index, 3);
    ErrorCapture errors;
    Instance_ChangeSprite(ship, 5);
    EXPECT_NE(errors.Take().find("Setting instance to non-existing sprite: 5"), std::string::npos);
    // The exit code stays 0, so the message is reported as an ordinary error that does not end the
    // game, and the ship keeps sprite 3.
    EXPECT_EQ(g_ErrorExitCode, 0);
    EXPECT_EQ(ship->sprite_index, 3);
}

TEST_F(Commands, DestroyingTwicePerformsTheEventsOnce)
{
    CInstance* ship = World_AddToRoom(100001, 1);
    // The counter is global and runs on across tests, so only its difference is compared.
    const int32_t destroyedBefore = g_DestroyedInstanceCount;
    Instance_DestroyOnce(ship);
    Instance_DestroyOnce(ship);
    // Two calls give two events in all: destroy (1) and then clean-up (12) from the first call,
    // and nothing from the second.
    ASSERT_EQ(g_performed.size(), 2u);
    EXPECT_EQ(g_performed[0].type, 1);
    EXPECT_EQ(g_performed[1].type, 12);
    EXPECT_TRUE(ship->marked);
    EXPECT_EQ(g_DestroyedInstanceCount, destroyedBefore + 1);
    // A marked instance no longer counts, even when it is asked for by its own id.
    EXPECT_EQ(Instance_Number(100001), 0);
}

TEST_F(Commands, ChangeWithEventsRunsTheOldEndThenTheNewStart)
{
    CInstance* rock = World_AddToRoom(100001, 2);
    Instance_ChangeObject(rock, 1, true);
    // Pairs of event type and object index. Destroy and clean-up run while the instance is still
    // object 2, then the index changes, and pre-create and create run as object 1.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 2}, {12, 2}, {14, 1}, {0, 1}};
    ASSERT_EQ(g_performed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_performed[i].type, expected[i].first) << i;
        EXPECT_EQ(g_performed[i].objectIndex, expected[i].second) << i;
    }
    // Into the same object, or without events: no event at all.
    g_performed.clear();
    Instance_ChangeObject(rock, 1, true);
    // The false flag suppresses the events but not the change, as the final check for object 0
    // shows.
    Instance_ChangeObject(rock, 0, false);
    EXPECT_TRUE(g_performed.empty());
    EXPECT_EQ(rock->object_index, 0);
}

TEST_F(Commands, InstanceNumberCountsLiveInstancesAndPendingChanges)
{
    World_AddToRoom(100001, 0);
    World_AddToRoom(100002, 1);
    CInstance* rock = World_AddToRoom(100003, 2);
    // The marked and the deactivated instance must both be left out of every count below.
    World_AddToRoom(100004, 1)->marked = 1;
    World_AddToRoom(100005, 0)->deactivated = 1;
    Instance_ChangeObjectIndex(rock, 1); // applied only after the pass
    struct Case {
        int32_t target;
        int32_t count;
    };
    // Three instances are live: 100001 of object 0, 100002 of object 1 and the rock. Object 0
    // counts 2 because its child object 1 is included. The rock counts for its old object 2, where
    // it is still listed, and for its pending object 1, making that 2 as well, but not for object
    // 0, the parent of the pending one.
    const Case cases[] = {
        {kTargetAll, 3}, {0, 2},      {1, 2},      {2, 1},  {9, 0},
        {100002, 1},     {100004, 0}, {100099, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Instance_Number(c.target), c.count) << c.target;
}

TEST_F(Commands, NearestAndFurthestKeepTheFirstOnTies)
{
    CInstance* a = World_AddToRoom(100001, 0);
    CInstance* b = World_AddToRoom(100002, 1);
    CInstance* c = World_AddToRoom(100003, 2);
    CInstance* gone = World_AddToRoom(100004, 0);
    Instance_SetPosition(a, 10.0f, 0.0f);
    Instance_SetPosition(b, -10.0f, 0.0f);
    Instance_SetPosition(c, 0.0f, 50.0f);
    // At distance 1 this would be the nearest of all, so the checks below fail if a marked
    // instance is not skipped.
    Instance_SetPosition(gone, 1.0f, 0.0f);
    gone->marked = 1;
    // Both a and b are 10 away. The first one in the list is kept, so a later instance has to be
    // strictly nearer to replace it.
    EXPECT_EQ(Instance_NearestTo(0.0f, 0.0f, kTargetAll), a);
    EXPECT_EQ(Instance_NearestTo(0.0f, 0.0f, 1), b);
    EXPECT_EQ(Instance_FurthestFrom(0.0f, 0.0f, kTargetAll), c);
    // Asking for object 0 includes b through its parent, which gives another tie at 10 that a wins
    // by coming first.
    EXPECT_EQ(Instance_FurthestFrom(0.0f, 0.0f, 0), a);
    // Unlike Instance_Number, this search takes an object or the all target but does not accept an
    // instance id.
    EXPECT_EQ(Instance_NearestTo(0.0f, 0.0f, 100001), nullptr);
    EXPECT_EQ(Instance_NearestTo(0.0f, 0.0f, 9), nullptr);
}

// Three rooms played in the order 2, 0, 1.
class RoomRequests : public Commands {
protected:
    void SetUp() override
    {
        Commands::SetUp();
        for (int32_t index = 0; index < 3; ++index)
            Room_SetSlot(index, Room_Construct(), ("room" + std::to_string(index)).c_str());
        // The play order differs from the numeric order on purpose, so that stepping by index plus
        // or minus one would give wrong answers.
        Room_LoadOrder({2, 0, 1});
    }
};

TEST_F(RoomRequests, RequestsOnlySetThePendingChange)
{
    CRoom* running = Run_Room;
    struct Case {
        void (*request)();
        int pending;
    };
    // With the order 2, 0, 1, the room after 2 is 0 and the room before 1 is also 0. Each request
    // only writes the pending value, and the running room is left for later.
    const Case cases[] = {
        {[] { Room_RequestGoto(1); }, 1},
        {[] { Room_RequestNext(2); }, 0},
        {[] { Room_RequestPrevious(1); }, 0},
        {[] { Room_RequestRestart(0); }, 0},
        {[] { Game_RequestEnd(); }, kRoomChangeEndGame},
        {[] { Game_RequestRestart(); }, kRoomChangeRestart},
    };
    for (const Case& c : cases) {
        // Three cases in a row expect 0, so without this reset a request that did nothing would
        // pass on the value left by the one before.
        g_PendingRoomChange = kRoomChangeNone;
        c.request();
        EXPECT_EQ(g_PendingRoomChange, c.pending);
        EXPECT_EQ(Run_Room, running);
    }
}

TEST_F(RoomRequests, BadRequestsAreFatalAndEndWithTheErrorStatus)
{
    struct Case {
        void (*request)();
        const char* message;
    };
    // Room 1 is last and room 2 is first in the play order, although 2 is the highest index. Those
    // two therefore have no next and no previous room.
    const Case cases[] = {
        {[] { Room_RequestGoto(5); }, "Unexisting room number: 5"},
        {[] { Room_RequestRestart(-1); }, "Unexisting room number: -1"},
        {[] { Room_RequestNext(1); }, "Moving to next room after the last room."},
        {[] { Room_RequestPrevious(2); }, "Moving to previous room before the first room."},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        c.request();
        EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd) << c.message;
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(Commands, SnapAndMoveTowardsPoint)
{
    CInstance* ship = World_AddToRoom(100001, 1);
    Instance_SetPosition(ship, 37.0f, -13.0f);
    // 37 / 16 is 2.3, which rounds to 2 and gives 32. The grid of 0 leaves y alone.
    Move_Snap(ship, 16.0f, 0.0f);
    EXPECT_FLOAT_EQ(ship->x, 32.0f);
    EXPECT_FLOAT_EQ(ship->y, -13.0f);
    // A negative grid is treated like 0, so x stays. For y, -13 / 10 is -1.3, which rounds to -1
    // and gives -10.
    Move_Snap(ship, -4.0f, 10.0f);
    EXPECT_FLOAT_EQ(ship->x, 32.0f);
    EXPECT_FLOAT_EQ(ship->y, -10.0f);

    // The ship is at (32, -10) and y grows downwards, so moving towards y 0 means direction 270
    // and a positive vspeed.
    Move_TowardsPoint(ship, 32.0f, 0.0f, 5.0f); // straight down the screen
    EXPECT_FLOAT_EQ(ship->speed, 5.0f);
    EXPECT_FLOAT_EQ(ship->direction, 270.0f);
    EXPECT_NEAR(ship->vspeed, 5.0f, 1e-4);
    EXPECT_NEAR(ship->hspeed, 0.0f, 1e-4);
}

TEST_F(Commands, WrapReentersAtTheOppositeSideInTheDirectionOfMotion)
{
    SpriteDouble sprites;
    WorldSprite_Set(0, SpriteDouble::Box(16, 8, 0, 0, 0, 0, 15, 7));
    Run_Room->m_Width = 100;
    Run_Room->m_Height = 50;
    CInstance* ship = World_AddToRoom(100001, 1);
    ship->sprite_index = 0;
    ship->image_xscale = 2.0f; // width margin 32, height margin 8
    struct Case {
        float x, y, hspeed, vspeed;
        bool horizontal, vertical;
        float wrappedX, wrappedY;
    };
    // Wrapping shifts by the room size plus the margin: -5 + 100 + 32 is 127, 100 - 100 - 32 is
    // -32, -3 + 50 + 8 is 55, and 60 - 50 - 8 is 2. An axis whose flag is false keeps its
    // position, as does one where the motion already leads back inside.
    const Case cases[] = {
        {-5.0f, 10.0f, -1.0f, 0.0f, true, true, 127.0f, 10.0f},
        {100.0f, 10.0f, 1.0f, 0.0f, true, true, -32.0f, 10.0f},
        {-5.0f, 10.0f, 1.0f, 0.0f, true, true, -5.0f, 10.0f}, // moving back in already
        {-5.0f, -3.0f, -1.0f, -1.0f, false, true, -5.0f, 55.0f},
        {10.0f, 60.0f, 0.0f, 2.0f, true, true, 10.0f, 2.0f},
        {10.0f, 60.0f, 0.0f, 2.0f, true, false, 10.0f, 60.0f},
    };
    for (const Case& c : cases) {
        // The previous case may have moved the ship, so position and both speed components are set
        // anew.
        Instance_SetPosition(ship, c.x, c.y);
        ship->hspeed = c.hspeed;
        ship->vspeed = c.vspeed;
        Move_Wrap(ship, c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(ship->x, c.wrappedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(ship->y, c.wrappedY) << c.x << "," << c.y;
    }
}

// Ten-pixel boxes with the origin at the top left corner.
class Queries : public Commands {
protected:
    void SetUp() override
    {
        Commands::SetUp();
        WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        Run_Room->m_Width = 2000;
        Run_Room->m_Height = 2000;
    }
    CInstance* Add(int32_t id, int32_t objectIndex, float x, float y, bool solid = false)
    {
        return World_AddAt(id, objectIndex, x, y, solid);
    }
    // Sorted by id, so the comparison does not depend on the order in which the query found the
    // instances.
    static std::vector<int32_t> Ids(const InstanceMatches& matches)
    {
        std::vector<int32_t> ids;
        for (const CInstance* instance : matches)
            ids.push_back(instance->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    SpriteDouble sprites;
};

TEST_F(Queries, ShapeQueriesFindFirstOrEveryMatchOfTheTarget)
{
    CInstance* base = Add(100001, 0, 0.0f, 0.0f);
    Add(100002, 1, 5.0f, 0.0f);
    Add(100003, 2, 100.0f, 100.0f);
    Add(100004, 1, 2.0f, 2.0f)->marked = 1;
    // This and the marked instance above both cover the test point (6, 5), so they would appear in
    // the results if dead or deactivated instances were not skipped.
    Add(100005, 0, 2.0f, 2.0f)->deactivated = 1;
    using Query = std::function<CInstance*(InstanceMatches*)>;
    struct Case {
        const char* name;
        Query query;
        std::vector<int32_t> matches;
    };
    // The live boxes cover x 0 to 9 for the caller, 5 to 14 for 100002, and 100 to 109 for 100003,
    // so (6, 5) lies in the first two. The last flag before the list leaves out the caller, and -3
    // stands for all objects. A target that is neither an object nor an instance finds nothing.
    const Case cases[] = {
        {"point all",
         [&](InstanceMatches* l) {
             return Collision_Point(base, 6, 5, kTargetAll, false, false, l);
         },
         {100001, 100002}},
        {"point not me",
         [&](InstanceMatches* l) {
             return Collision_Point(base, 6, 5, kTargetAll, false, true, l);
         },
         {100002}},
        {"point parent object",
         [&](InstanceMatches* l) { return Collision_Point(base, 6, 5, 0, false, false, l); },
         {100001, 100002}},
        {"point child object",
         [&](InstanceMatches* l) { return Collision_Point(base, 6, 5, 1, false, false, l); },
         {100002}},
        {"point id",
         [&](InstanceMatches* l) { return Collision_Point(base, 6, 5, 100002, false, false, l); },
         {100002}},
        {"point other negative",
         [&](InstanceMatches* l) { return Collision_Point(base, 6, 5, -1, false, false, l); },
         {}},
        {"point missing object",
         [&](InstanceMatches* l) { return Collision_Point(base, 6, 5, 9, false, false, l); },
         {}},
        {"rectangle",
         [&](InstanceMatches* l) {
             return Collision_Rectangle(base, 50, 50, 105, 105, -3, false, false, l);
         },
         {100003}},
        {"ellipse misses the corner",
         [&](InstanceMatches* l) {
             // The ellipse has its centre at 95.5 and a radius of 5.5. The box corner at (100,
             // 100) is 4.5 away on both axes, and 2 * (4.5 / 5.5)^2 is about 1.34, which is more
             // than 1 and therefore outside, although the bounding rectangles overlap.
             return Collision_Ellipse(base, 90, 90, 101, 101, -3, false, false, l);
         },
         {}},
        {"line",
         [&](InstanceMatches* l) {
             return Collision_Line(base, -5, 5, 200, 5, -3, false, false, l);
         },
         {100001, 100002}},
        {"position",
         [&](InstanceMatches* l) { return Instance_FindAtPoint(105, 105, -3, l); },
         {100003}},
        {"place",
         [&](InstanceMatches* l) { return Instance_FindAtPlace(base, 95, 95, -3, l); },
         {100003}},
        {"place all without the caller",
         [&](InstanceMatches* l) { return Instance_FindAtPlace(base, 1, 0, -3, l); },
         {100002}},
    };
    for (const Case& c : cases) {
        // Without a list the query returns one match. Which one is not fixed here, so any expected
        // id is accepted.
        CInstance* first = c.query(nullptr);
        if (c.matches.empty())
            EXPECT_EQ(first, nullptr) << c.name;
        else
            EXPECT_TRUE(first != nullptr &&
                        std::count(c.matches.begin(), c.matches.end(), first->id) == 1)
                << c.name;
        InstanceMatches list;
        // With a list the matches go into the list and the return value is nullptr even when
        // something was found.
        EXPECT_EQ(c.query(&list), nullptr) << c.name;
        EXPECT_EQ(Ids(list), c.matches) << c.name;
    }
    // The place queries test the caller as if it stood elsewhere, so it has to be back where it
    // was afterwards.
    EXPECT_FLOAT_EQ(base->x, 0.0f);
    EXPECT_FLOAT_EQ(base->y, 0.0f);
}

TEST_F(Queries, PositionDestroyAndChangeActOnEveryInstanceAtThePoint)
{
    Add(100001, 0, 0.0f, 0.0f);
    Add(100002, 1, 5.0f, 0.0f);
    CInstance* far = Add(100003, 2, 100.0f, 100.0f);
    Instance_DestroyAtPoint(6, 5);
    // Everything at the point is already destroyed, so this second call must add no events.
    Instance_DestroyAtPoint(6, 5);
    std::vector<std::pair<int32_t, int32_t>> events;
    for (const Performed& p : g_performed) events.push_back({p.id, p.type});
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {100001, 1}, {100001, 12}, {100002, 1}, {100002, 12}};
    // Compared unsorted: each instance gets destroy and then clean-up before the next instance is
    // handled.
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(far->marked);

    g_performed.clear();
    ErrorCapture errors;
    // The missing object is reported although there is an instance at the point that could have
    // changed.
    Instance_ChangeAtPoint(105, 105, 8, true);
    EXPECT_NE(errors.Take().find("Asking to change into non-existing object: 8"), std::string::npos);
    Instance_ChangeAtPoint(6, 5, 2, true); // only destroyed instances there
    EXPECT_TRUE(g_performed.empty());
    Instance_ChangeAtPoint(105, 105, 1, false);
    EXPECT_EQ(far->object_index, 1);
    EXPECT_TRUE(g_performed.empty());
}

TEST_F(Queries, PlaceTestsCountSolidsForFreeAndEveryoneForEmptyAndPutTheCallerBack)
{
    CInstance* ship = Add(100001, 1, 0.0f, 0.0f);
    Add(100002, 2, 20.0f, 0.0f, true);
    Add(100003, 2, 0.0f, 20.0f);
    struct Case {
        float x, y;
        bool free, empty, meetsRock;
    };
    // At (15, 0) the ship covers x 15 to 24 and meets the solid rock at 20. At (0, 15) it meets
    // only the rock that is not solid, so the place is free but not empty.
    const Case cases[] = {
        {0, 0, true, true, false},
        {15, 0, false, false, true},
        {0, 15, true, false, true},
        {50, 50, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Collision_PlaceFree(ship, c.x, c.y), c.free) << c.x << "," << c.y;
        EXPECT_EQ(Collision_PlaceEmpty(ship, c.x, c.y), c.empty) << c.x << "," << c.y;
        EXPECT_EQ(Collision_PlaceMeeting(ship, c.x, c.y, 2), c.meetsRock) << c.x << "," << c.y;
        // The tests try out the other position and must leave the ship at its own, or the next
        // case would start from the wrong place.
        EXPECT_FLOAT_EQ(ship->x, 0.0f);
        EXPECT_FLOAT_EQ(ship->y, 0.0f);
    }
}

TEST_F(Queries, ContactStopsNextToTheObstacleAndOutsideStepsClear)
{
    CInstance* ship = Add(100001, 1, 0.0f, 0.0f);
    Add(100002, 2, 50.0f, 0.0f, true);
    Add(100003, 2, 0.0f, 200.0f); // not solid
    struct Case {
        float x, y, direction, maxdist;
        bool againstAll;
        float endX, endY;
    };
    // The ship is 10 wide, so it stops at 40 covering 40 to 49, right beside the solid at 50. A
    // maxdist of 0 sets no short limit: with nothing solid below, the ship travels 1000 pixels and
    // stops there. Against all instances it halts at 190, above the one at 200.
    const Case cases[] = {
        {0, 0, 0, 0, false, 40, 0},     {0, 0, 0, 5, false, 5, 0},
        {0, 0, 270, 0, false, 0, 1000},                                // passes the non-solid one
        {0, 0, 270, 0, true, 0, 190},   {45, 0, 180, 0, false, 45, 0}, // starts inside: stays
    };
    for (const Case& c : cases) {
        Instance_SetPosition(ship, c.x, c.y);
        Move_Contact(ship, c.direction, c.maxdist, c.againstAll);
        EXPECT_NEAR(ship->x, c.endX, 1e-3) << c.direction << " " << c.maxdist;
        EXPECT_NEAR(ship->y, c.endY, 1e-3) << c.direction << " " << c.maxdist;
    }

    Instance_SetPosition(ship, 45.0f, 0.0f);
    // Three steps lead from 45 to 42, where the ship still covers 42 to 51 and touches the
    // obstacle. The result is false, but the distance moved is kept.
    EXPECT_FALSE(Move_Outside(ship, 180.0f, 3.0f, false));
    EXPECT_NEAR(ship->x, 42.0f, 1e-3);
    // Carries on from 42 with no short limit and is clear after two more steps, at 40.
    EXPECT_TRUE(Move_Outside(ship, 180.0f, 0.0f, false));
    EXPECT_NEAR(ship->x, 40.0f, 1e-3);
}

TEST_F(Queries, BounceReversesTheBlockedComponents)
{
    CInstance* ship = Add(100001, 1, 0.0f, 0.0f);
    Add(100002, 2, 14.0f, 0.0f, true);    // to the right
    Add(100003, 2, -30.0f, 30.0f, true);  // below, off to the left
    Add(100004, 2, 110.0f, 110.0f, true); // only diagonally from (100, 100)
    struct Case {
        float x, y, hspeed, vspeed, bouncedH, bouncedV;
    };
    // From (0, 0) a step of 5 to the right covers 5 to 14 and touches the obstacle at 14, so only
    // hspeed turns. From (100, 100) either axis alone is free but both together overlap the box at
    // 110, so both turn. In the last case nothing is in the way and the motion stays as it is.
    const Case cases[] = {
        {0, 0, 5, 0, -5, 0},    {0, 0, 5, 5, -5, 5},
        {-30, 15, 0, 6, 0, -6}, {100, 100, 5, 5, -5, -5}, // only the diagonal is blocked
        {0, 0, -5, -5, -5, -5},
    };
    for (const Case& c : cases) {
        Instance_SetPosition(ship, c.x, c.y);
        Instance_SetHSpeed(ship, c.hspeed);
        Instance_SetVSpeed(ship, c.vspeed);
        Move_Bounce(ship, false, false);
        EXPECT_NEAR(ship->hspeed, c.bouncedH, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(ship->vspeed, c.bouncedV, 1e-4) << c.x << "," << c.y;
    }
}

TEST_F(Queries, AdvancedBounceTurnsBackFromAWallAndLeavesAFreeMotionAlone)
{
    CInstance* ship = Add(100001, 1, 0.0f, 0.0f);
    CInstance* wall = Add(100002, 2, 14.0f, -500.0f, true);
    // Stretches the wall to 1000 pixels, from y -500 to 499, so that near the ship it acts as an
    // endless vertical face.
    Instance_SetImageYScale(wall, 100.0f);
    Instance_SetSpeed(ship, 5.0f);
    Instance_SetDirection(ship, 0.0f);
    Move_Bounce(ship, true, false);
    EXPECT_NEAR(ship->direction, 180.0f, 1e-3);

    // Moving straight up, the ship covers x 0 to 9 and never reaches the wall at 14, so the
    // direction must not change.
    Instance_SetDirection(ship, 90.0f);
    Move_Bounce(ship, true, false);
    EXPECT_NEAR(ship->direction, 90.0f, 1e-3);
}

// The instance and room builtins, called as compiled code calls them.
class Builtins : public RoomRequests {
protected:
    void SetUp() override
    {
        RoomRequests::SetUp();
        // Tests overwrite this global, so its earlier value is kept here and put back in TearDown.
        m_savedRoom = g_CurrentRoomIndex;
        Builtins_RegisterAll();
    }
    void TearDown() override
    {
        Function_Free();
        g_CurrentRoomIndex = m_savedRoom;
        RoomRequests::TearDown();
    }
    // Arguments are numbers, or texts when given as strings.
    double Call(const char* name, CInstance* self, const std::vector<std::string>& args)
    {
        int id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        // -999 means that there is no number to return, either because the function is unknown or
        // because its result is not a real. It differs from the -4 that the create functions
        // return for no instance.
        if (id < 0) return -999.0;
        TRoutine routine = nullptr;
        Function_GetInfo(id, nullptr, &routine, nullptr, nullptr);
        // One element more than needed, so that data() points at a real element even when there
        // are no arguments.
        std::vector<RValue> values(args.size() + 1);
        for (size_t i = 0; i < args.size(); ++i) {
            char* end = nullptr;
            const double number = std::strtod(args[i].c_str(), &end);
            // Counts as a number only if strtod used up the whole text: "7" becomes a real, while
            // "walls" stops at the first letter and is passed as a string. Empty text is ruled out
            // first, since there the end is reached without reading a digit.
            if (!args[i].empty() && *end == '\0')
                RValue_SetReal(&values[i], number);
            else
                RValue_SetString(&values[i], args[i].c_str());
        }
        RValue result{};
        // A routine that sets no result leaves this in place, and the kind check below then turns
        // it into -999.
        RValue_SetUndefined(&result);
        routine(result, self, nullptr, int(args.size()), values.data());
        // The arguments are released only after the routine has returned, because it reads them in
        // place.
        for (RValue& value : values) RValue_Release(&value);
        VVGetString_FreeTemporaries();
        return result.kind == VALUE_REAL ? result.val : -999.0;
    }
    int32_t m_savedRoom = -1;
};

TEST_F(Builtins, RoomStepsStartFromTheRoomBeingPlayed)
{
    struct Case {
        const char* name;
        int32_t current;
        int pending;
    };
    const Case cases[] = {
        {"room_goto_next", 2, 0},     {"room_goto_previous", 1, 0},
        {"room_restart", 0, 0},       {"room_goto_next", 1, kRoomChangeErrorEnd},
        {"room_goto_previous", 2, kRoomChangeErrorEnd},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        g_CurrentRoomIndex = c.current;
        // Several cases expect 0, so the value of the case before must not be left standing.
        g_PendingRoomChange = kRoomChangeNone;
        Call(c.name, nullptr, {});
        EXPECT_EQ(g_PendingRoomChange, c.pending) << c.name << " from " << c.current;
        errors.Take();
    }
}

TEST_F(Builtins, InstanceDestroyTakesSelfOrATargetWithOrWithoutTheDestroyEvent)
{
    CInstance* ship = World_AddToRoom(100001, 1);
    CInstance* rock = World_AddToRoom(100002, 2);
    CInstance* other = World_AddToRoom(100003, 2);
    Call("instance_destroy", ship, {});
    // Targets every instance of object 2, with 0 switching off the destroy event. Clean-up still
    // runs, so both rocks have event 12 but not 1.
    Call("instance_destroy", ship, {"2", "0"});
    std::vector<std::pair<int32_t, int32_t>> events;
    for (const Performed& p : g_performed) events.push_back({p.id, p.type});
    // Sorted because the order in which the two rocks are destroyed does not matter here.
    std::sort(events.begin(), events.end());
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {100001, 1}, {100001, 12}, {100002, 12}, {100003, 12}};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(ship->marked && rock->marked && other->marked);
}

// Past the end of the id range, an instance destroyed and taken out of the
// room leaves its id free; the next instance made takes a free id past the
// last one given, not that one, so the destroyed instance's id still names
// no instance.
TEST_F(Builtins, PastTheEndADestroyedInstancesIdIsNotTheNextOnes)
{
    const IdRangeEndScope end(100010);
    World_AddToRoom(100002, 1);
    World_AddToRoom(100004, 1);
    Instance_SetLastId(100010);  // at the end: free ids from the first on
    // The arguments are x, y, depth and object, and the builtin returns the new instance's id as a
    // number.
    auto make = [&] { return int32_t(Call("instance_create_depth", nullptr, {"0", "0", "0", "1"})); };
    EXPECT_EQ(make(), 100000);
    const int32_t destroyed = make();
    ASSERT_EQ(destroyed, 100001);
    Call("instance_destroy", Instance_FindById(destroyed), {});
    // Marking alone does not free the id. The instance has to be taken out before a lookup by id
    // stops finding it.
    Room_RemoveDeadInstances(Run_Room);  // as the frame's end does
    ASSERT_EQ(Instance_FindById(destroyed), nullptr);
    // The search goes on from the last id given, 100001. 100002 is taken, so the next is 100003,
    // although 100001 is free again and lower.
    EXPECT_EQ(make(), 100003);
    EXPECT_EQ(Instance_FindById(destroyed), nullptr);
    Instance_SetLastId(100100);
}

TEST_F(Builtins, CreateLayerTakesATextAsTheLayerName)
{
    ErrorCapture errors;
    ScopedConsoleCapture debug(g_pDebugConsole);
    // "7" reaches the builtin as a real and is looked up as a layer id, while "walls" further down
    // arrives as a string and is looked up as a name. The two different messages show which route
    // was taken, and -4 says that no instance was made.
    EXPECT_EQ(Call("instance_create_layer", nullptr, {"1", "2", "7", "1"}), -4.0);
    EXPECT_EQ(debug.Text(), "Specified layer does not exist\n");
    EXPECT_EQ(Call("instance_create_layer", nullptr, {"1", "2", "walls", "1"}), -4.0);
    EXPECT_NE(errors.Take().find("specified layer \"walls\" does not exist"), std::string::npos);
    const double made = Call("instance_create_depth", nullptr, {"1", "2", "-15", "1"});
    CInstance* instance = Instance_FindById(int32_t(made));
    ASSERT_NE(instance, nullptr);
    EXPECT_FLOAT_EQ(instance->depth, -15.0f);
    EXPECT_FLOAT_EQ(instance->x, 1.0f);
}

TEST_F(Builtins, ActionWrapModesPickTheAxes)
{
    Run_Room->m_Width = 100;
    Run_Room->m_Height = 50;
    CInstance* ship = World_AddToRoom(100001, 1);
    struct Case {
        const char* mode;
        float x, y;
    };
    // Mode 0 wraps horizontally, 1 vertically and 2 both. No sprite margin applies here, so -5 +
    // 100 gives 95 and -5 + 50 gives 45.
    const Case cases[] = {{"0", 95, -5}, {"1", -5, 45}, {"2", 95, 45}};
    for (const Case& c : cases) {
        Instance_SetPosition(ship, -5.0f, -5.0f);
        ship->hspeed = -1.0f;
        ship->vspeed = -1.0f;
        Call("action_wrap", ship, {c.mode});
        EXPECT_FLOAT_EQ(ship->x, c.x) << c.mode;
        EXPECT_FLOAT_EQ(ship->y, c.y) << c.mode;
    }
}

} // namespace
