// Contacts of a frame: records merged by fixture pair, their delivery as
// collision events last record first, the contact as the instances in it see
// it, and bodies that go while the events are delivered.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "physics/PhysicsScene.h"
#include "support/CaptureConsole.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr int32_t kCrate = 0, kFloor = 1, kBarrel = 2;

class Contacts : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        Build({{"obj_crate", -100}, {"obj_floor", -100}, {"obj_barrel", -100}});
    }

    // A crate, a floor and a barrel apart from each other, each with a
    // static box; the crate has collision events with all three objects.
    std::tuple<CInstance*, CInstance*, CInstance*> CrateFloorAndBarrel()
    {
        for (int32_t object : {kCrate, kFloor, kBarrel}) {
            World_GiveEvent(object, EVENT_COLLISION, kCrate, kNoteCode);
            World_GiveEvent(kCrate, EVENT_COLLISION, object, kNoteCode);
        }
        return ThreeBoxes();
    }
    std::tuple<CInstance*, CInstance*, CInstance*> ThreeBoxes()
    {
        CInstance* crate = Add(kCrate, 0.0f, 0.0f);
        CInstance* floor = Add(kFloor, 100.0f, 0.0f);
        CInstance* barrel = Add(kBarrel, 200.0f, 0.0f);
        for (CInstance* instance : {crate, floor, barrel})
            BindBox(instance, 8.0f, 8.0f, 0.0f);
        return {crate, floor, barrel};
    }

    // A record of the two instances' first fixtures, pushed by hand, with one
    // manifold of the given number of points.
    static void PushRecord(const CInstance* a, const CInstance* b, int32_t points = 1)
    {
        PhysicsContactStack& stack = World()->contacts;
        ASSERT_LT(stack.count, stack.capacity);
        PhysicsContactRecord& record = stack.records[stack.count++];
        record = PhysicsContactRecord{};
        record.fixtureA = Body(a)->GetFixtureList();
        record.fixtureB = Body(b)->GetFixtureList();
        record.manifoldCount = 1;
        record.manifolds[0].pointCount = points;
        record.worldManifolds[0] = {0.0f, -1.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    }
};

} // namespace

TEST_F(Contacts, StackedBoxesMakeOneRecordWithAManifoldPerStepAndOneEventEach)
{
    Meet({{kCrate, kFloor}});
    World()->updateSpeed = 120; // two steps a frame at 60
    CInstance* floor = Add(kFloor, 100.0f, 100.0f);
    CInstance* crate = Add(kCrate, 100.0f, 84.0f); // resting on the floor's top
    BindBox(floor, 32.0f, 8.0f, 0.0f);
    BindBox(crate, 8.0f, 8.0f, 1.0f);

    Frame(60);
    // A box on a face touches at two points; two steps give two manifolds.
    // The floor's fixture, made first, is the contact's fixture A.
    EXPECT_EQ(g_Collisions, (std::vector<CollisionSeen>{{floor->id, crate->id, kCrate, 4},
                                                        {crate->id, floor->id, kFloor, 4}}));
    EXPECT_EQ(World()->contacts.count, 0);
    EXPECT_EQ(World()->currentContact, nullptr);

    // A solid contact gives its events again every frame it is solved.
    g_Collisions.clear();
    Frame(60);
    EXPECT_EQ(g_Collisions.size(), 2u);
}

TEST_F(Contacts, ASensorFiresOnceWhenTheOverlapBegins)
{
    Meet({{kCrate, kBarrel}});
    PhysicsWorld_SetGravity(World(), 0.0f, 0.0f);
    CInstance* sensor = Add(kBarrel, 100.0f, 100.0f);
    CInstance* crate = Add(kCrate, 100.0f, 100.0f);
    BindBox(sensor, 32.0f, 32.0f, 0.0f, true);
    BindBox(crate, 8.0f, 8.0f, 1.0f);

    for (int frame = 0; frame < 3; ++frame)
        Frame(60);
    EXPECT_EQ(g_Collisions, (std::vector<CollisionSeen>{{sensor->id, crate->id, kCrate, 0},
                                                        {crate->id, sensor->id, kBarrel, 0}}));
}

TEST_F(Contacts, ObjectsWithoutCollisionEventsPassThroughEverythingSensorsIncluded)
{
    Meet({{kCrate, kFloor}}); // the barrel meets nothing
    CInstance* floor = Add(kFloor, 100.0f, 100.0f);
    CInstance* sensor = Add(kCrate, 100.0f, 84.0f);
    CInstance* barrel = Add(kBarrel, 100.0f, 84.0f); // on the floor's top
    BindBox(floor, 32.0f, 8.0f, 0.0f);
    BindBox(sensor, 32.0f, 32.0f, 0.0f, true);
    BindBox(barrel, 8.0f, 8.0f, 1.0f);
    EXPECT_EQ(barrel->physics_object->categorySlot, -1);

    for (int frame = 0; frame < 30; ++frame)
        Frame(60);
    EXPECT_GT(barrel->y, 90.0f) << "fell into the floor";
    EXPECT_TRUE(g_Collisions.empty());
}

TEST_F(Contacts, RecordsAreDeliveredLastFirst)
{
    for (int32_t object : {kCrate, kFloor, kBarrel})
        for (int32_t other : {kCrate, kFloor, kBarrel})
            World_GiveEvent(object, EVENT_COLLISION, other, kNoteCode);
    const auto [crate, floor, barrel] = ThreeBoxes();

    PushRecord(floor, crate);  // r1
    PushRecord(barrel, crate); // r2
    PushRecord(crate, floor);  // r3
    PhysicsWorld_DispatchCollisions(World());
    const std::vector<int32_t> selves = [] {
        std::vector<int32_t> ids;
        for (const CollisionSeen& seen : g_Collisions)
            ids.push_back(seen.self);
        return ids;
    }();
    EXPECT_EQ(selves, (std::vector<int32_t>{crate->id, floor->id, barrel->id, crate->id, floor->id,
                                            crate->id}));
}

TEST_F(Contacts, TheContactIsSeenOnlyByItsInstancesAndOnlyDuringItsEvent)
{
    CInstance* crate = Add(kCrate, 0.0f, 0.0f);
    CInstance* floor = Add(kFloor, 100.0f, 0.0f);
    CInstance* barrel = Add(kBarrel, 200.0f, 0.0f);
    for (CInstance* instance : {crate, floor, barrel})
        BindBox(instance, 8.0f, 8.0f, 0.0f);
    PushRecord(crate, floor, 2);
    World()->currentContact = PhysicsContactStack_Pop(World()->contacts);

    struct Query {
        const CInstance* instance;
        int32_t n;
        bool found;
        float x, y;
    } queries[] = {
        {crate, 0, true, 10.0f, 20.0f}, // metres to pixels
        {floor, 1, true, 30.0f, 40.0f}, {crate, 2, false, 0, 0},
        {crate, -1, false, 0, 0},       {barrel, 0, false, 0, 0}, // not in this collision
    };
    for (const Query& q : queries) {
        float x = 0, y = 0, nx = 0, ny = 0;
        EXPECT_EQ(PhysicsWorld_GetContactPoint(World(), q.instance, q.n, x, y), q.found)
            << q.instance->id << " " << q.n;
        EXPECT_EQ(PhysicsWorld_GetContactNormal(World(), q.instance, q.n, nx, ny), q.found);
        if (!q.found) continue;
        EXPECT_FLOAT_EQ(x, q.x);
        EXPECT_FLOAT_EQ(y, q.y);
        EXPECT_EQ(ny, -1.0f) << "normals are not scaled";
    }
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(World(), crate), 2);
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(World(), barrel), 0);

    World()->currentContact = nullptr;
    float x, y;
    EXPECT_EQ(PhysicsWorld_GetContactPointCount(World(), crate), 0);
    EXPECT_FALSE(PhysicsWorld_GetContactPoint(World(), crate, 0, x, y));
}

TEST_F(Contacts, ANinthManifoldOfOnePairIsDroppedWithAWarning)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    PhysicsContactRecord record{};
    b2Manifold manifold{};
    manifold.pointCount = 1;
    b2WorldManifold world;
    world.normal.Set(0.0f, 1.0f);
    world.points[0].Set(0.5f, 0.5f);
    world.points[1].SetZero();
    for (int i = 0; i < 9; ++i)
        PhysicsContactStack_AddManifold(record, manifold, world);
    EXPECT_EQ(record.manifoldCount, kContactManifoldLimit);
    EXPECT_EQ(debug.Text(), "WARNING: Too many manifolds in collision\n");
}

TEST_F(Contacts, AnInstanceDestroyedInItsOwnCollisionEventIsSafe)
{
    Meet({{kCrate, kFloor}});
    CInstance* floor = Add(kFloor, 100.0f, 100.0f);
    CInstance* crate = Add(kCrate, 100.0f, 84.0f);
    BindBox(floor, 32.0f, 8.0f, 0.0f);
    BindBox(crate, 8.0f, 8.0f, 1.0f);
    g_OnCollision = [&](CInstance* self, CInstance*) {
        if (self == crate) Instance_DestroyOnce(crate);
    };
    Frame(60);
    EXPECT_EQ(g_Collisions.size(), 2u) << "the floor still hears of the crate";
    Room_RemoveDeadInstances(Run_Room);
    EXPECT_EQ(World()->world->GetBodyCount(), 1);
    g_Collisions.clear();
    Frame(60);
    EXPECT_TRUE(g_Collisions.empty());
}

// Records still to come that name an instance destroyed by an earlier event
// of the frame reach neither side: the instance no longer exists.
TEST_F(Contacts, ARecordOfAnInstanceDestroyedEarlierInTheDispatchIsNotDelivered)
{
    const auto [crate, floor, barrel] = CrateFloorAndBarrel();
    PushRecord(barrel, crate); // delivered second
    PushRecord(crate, floor);  // delivered first; the crate is destroyed in it
    g_OnCollision = [&](CInstance* self, CInstance*) {
        if (self == crate) Instance_DestroyOnce(crate);
    };

    PhysicsWorld_DispatchCollisions(World());
    // Within its own record the floor still hears of the crate.
    EXPECT_EQ(g_Collisions, (std::vector<CollisionSeen>{{crate->id, floor->id, kFloor, 1},
                                                        {floor->id, crate->id, kCrate, 1}}));
}

// A body can go at once inside an event (its instance changing object);
// the records that still name its fixtures must not be read.
TEST_F(Contacts, ABodyDestroyedDuringDeliveryIsForgottenByThePendingRecords)
{
    const auto [crate, floor, barrel] = CrateFloorAndBarrel();
    PushRecord(crate, barrel); // delivered second: dropped
    PushRecord(crate, floor);  // delivered first
    g_OnCollision = [&](CInstance* self, CInstance*) {
        if (self == crate && crate->physics_object != nullptr)
            World_GetPhysics()->DestroyBody(crate);
    };

    PhysicsWorld_DispatchCollisions(World());
    EXPECT_EQ(crate->physics_object, nullptr);
    // The floor still gets its event and sees its own side of the contact.
    EXPECT_EQ(g_Collisions, (std::vector<CollisionSeen>{{crate->id, floor->id, kFloor, 1},
                                                        {floor->id, crate->id, kCrate, 1}}));
}
