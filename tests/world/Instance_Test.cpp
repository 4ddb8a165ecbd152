/*
 * Checks the instance type itself and the functions that keep its fields in step: defaults, speed
 * and direction, bounding boxes, sprites, alarms, copying, paths, physics bodies and the lists
 * that hold instances. A fixture sets up three objects and two sprites, and recording hooks append
 * to global lists what the world code reports. Several tests depend on order: changes are queued
 * first and applied later, and an instance leaves the id table before it is deleted. Tear-down
 * removes the hooks before the room, since deleting an instance can call them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/VVObjectBase.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"
#include "support/PathDouble.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"

namespace {

std::vector<int32_t> g_events;
std::vector<CInstance*> g_moved;

// Packs both numbers into one, so an event list can be compared as plain integers. An event with
// subtype 0 appears as its type times 1000.
void RecordEvent(CInstance*, CInstance*, int32_t type, int32_t subtype)
{
    g_events.push_back(type * 1000 + subtype);
}

// Serves both as the moved hook and, in the collision test, as the hook for deleted instances, so
// what g_moved means depends on the test.
void RecordMoved(CInstance* instance)
{
    g_moved.push_back(instance);
}

std::vector<int32_t> g_oldBoxes;

// Each call adds four numbers, the box before the change, so a size of 8 means two calls.
void RecordBox(CInstance*, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    g_oldBoxes.insert(g_oldBoxes.end(), {left, top, right, bottom});
}

class RecordingPhysics : public IWorldPhysics {
public:
    bool RoomHasWorld(CRoom* room) override { return room != nullptr; }
    void CreateBody(CRoom*, CInstance* instance) override
    {
        // Not a real body: the instance's own address serves as a non-null mark and is never
        // followed as a body here.
        instance->physics_object = reinterpret_cast<CPhysicsObject*>(instance);
        ++created;
    }
    void DestroyBody(CInstance* instance) override
    {
        instance->physics_object = nullptr;
        ++destroyed;
    }
    int created = 0;
    int destroyed = 0;
};

// obj_wall (solid, persistent, invisible, sprite 0, mask 1, depth -5),
// obj_ship (sprite 0, depth 10) and obj_plain (no sprite).
class Instances : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_wall", -100}, {"obj_ship", -100}, {"obj_plain", -100}});
        CObject* wall = Object_Get(0);
        // Assigns the whole flag set, so anything not named here, such as visible, is off.
        wall->flags = OBJECT_SOLID | OBJECT_PERSISTENT;
        wall->sprite_index = 0;
        wall->mask_index = 1;
        wall->depth = -5;
        Object_Get(1)->sprite_index = 0;
        Object_Get(1)->depth = 10;
        // Sprite 0 is 32 by 32 with its origin in the middle and two frames. Sprite 1 is 8 by 8
        // with its origin at the corner and one frame. The box and image tests rely on these
        // numbers.
        sprites.Add(0, SpriteDouble::Box(32, 32, 16, 16, 0, 0, 31, 31, 2));
        sprites.Add(1, SpriteDouble::Box(8, 8, 0, 0, 0, 0, 7, 7));
        g_events.clear();
        g_moved.clear();
        g_oldBoxes.clear();
    }
    void TearDown() override
    {
        // The hooks are removed before the room is destroyed. The path and physics doubles are
        // locals of the test bodies and are gone by now, and deleting an instance could still call
        // them.
        World_SetEventPerformer(nullptr);
        World_SetMovedHook(nullptr);
        World_SetBoxHook(nullptr);
        World_SetGoneHook(nullptr);
        World_SetPaths(nullptr);
        World_SetPhysics(nullptr);
        g_CollisionTreeInUse = false;
        g_CollisionRounding = false;
        ObjectChangeList->Clear();
        DepthChangeList->Clear();
        Room_Destroy(Run_Room);
        Object_Free();
    }

    // Puts the instance at the end of the room list without sorting by depth, and into the id
    // table. Tests that need depth order take it out and insert it again.
    static CInstance* Make(float x, float y, int32_t objectIndex)
    {
        auto* instance = new CInstance(x, y, ++s_lastId, objectIndex, true);
        Run_Room->m_Active.Append(instance);
        InstanceMap_Insert(instance);
        return instance;
    }

    SpriteDouble sprites;
    // Static, so ids keep rising across tests and two instances from Make never share one.
    static inline int32_t s_lastId = 100000;
};

} // namespace

TEST_F(Instances, TakeTheirDefaultsFromTheObject)
{
    PassCounter_Take();
    int64_t stamp = PassCounter;
    CInstance* wall = Make(12.5f, -3.0f, 0);
    // The instance takes the counter's present value as its stamp, which pass checks later compare
    // with a pass number.
    EXPECT_EQ(wall->create_counter, stamp);
    EXPECT_EQ(wall->object, Object_Get(0));
    EXPECT_EQ(wall->solid, 1);
    EXPECT_EQ(wall->persistent, 1);
    EXPECT_EQ(wall->visible, 0);
    EXPECT_EQ(wall->sprite_index, 0);
    EXPECT_EQ(wall->mask_index, 1);
    EXPECT_EQ(wall->depth, -5.0f);
    for (float value : {wall->x, wall->xstart, wall->xprevious}) EXPECT_EQ(value, 12.5f);
    for (float value : {wall->y, wall->ystart, wall->yprevious}) EXPECT_EQ(value, -3.0f);
    EXPECT_EQ(wall->m_objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_GE(wall->m_tableIndex, 0);

    // An index without a definition keeps the table's defaults.
    CInstance* stray = Make(0, 0, 42);
    // Index 42 has no definition, so there is no object to copy from and the values below are the
    // instance's own defaults.
    EXPECT_EQ(stray->object, nullptr);
    EXPECT_EQ(stray->sprite_index, -1);
    EXPECT_EQ(stray->visible, 1);
    EXPECT_EQ(stray->gravity_direction, 270.0f);
    EXPECT_EQ(stray->image_speed, 1.0f);
    EXPECT_EQ(stray->image_blend, 0xFFFFFF);
    EXPECT_EQ(stray->path_index, -1);
    EXPECT_EQ(stray->path_scale, 1.0f);
    EXPECT_EQ(stray->timeline_index, -1);
    EXPECT_EQ(stray->timeline_speed, 1.0f);
    EXPECT_EQ(stray->mouse_state, 2);
    EXPECT_EQ(stray->layer, -1);
    EXPECT_EQ(stray->collision_stamp, -1);
    for (int n = 0; n < kInstanceAlarmCount; ++n) EXPECT_EQ(stray->alarm[n], -1) << n;
    EXPECT_EQ(Make(0, 0, -1)->object_index, 0) << "-1 is kept as object 0";
}

// Two instances of one id in the id table (whichever came first): the one
// that leaves takes only its own entry, and its id goes on finding the other.
TEST_F(Instances, TheIdTableLetsGoOfTheLeavingInstanceNotAnotherOfItsId)
{
    // Make has already put this one into the table, so the twin becomes a second entry under the
    // same id.
    CInstance* first = Make(0, 0, 1);
    CInstance twin(0, 0, first->id, 1, true);
    InstanceMap_Insert(&twin);
    // A removal that went by id alone could take the entry of first here. The second half repeats
    // the check with the other one leaving.
    InstanceMap_Remove(&twin);
    EXPECT_EQ(Instance_FindById(first->id), first);
    InstanceMap_Insert(&twin);
    InstanceMap_Remove(first);
    EXPECT_EQ(Instance_FindById(first->id), &twin);
    InstanceMap_Remove(&twin);
    EXPECT_EQ(Instance_FindById(first->id), nullptr);
    // The room still holds first, so it goes back into the table as an ordinary instance before
    // tear-down. The twin is a local and has already been taken out.
    InstanceMap_Insert(first);
}

TEST_F(Instances, PassStampsSkipInstancesMadeDuringThePass)
{
    CInstance* before = Make(0, 0, 2);
    // The instance made earlier has a stamp that this pass includes, and the one made next has a
    // later stamp. Taking another pass number afterwards brings the second one in as well.
    int64_t pass = PassCounter_Take();
    CInstance* during = Make(0, 0, 2);
    EXPECT_FALSE(Instance_MadeAfterPass(before, pass));
    EXPECT_TRUE(Instance_MadeAfterPass(during, pass));
    EXPECT_FALSE(Instance_MadeAfterPass(during, PassCounter_Take())) << "the next pass sees it";
}

TEST_F(Instances, SpeedVectorAndDirectionStayInStep)
{
    CInstance* ship = Make(0, 0, 2);
    // y grows downwards, so the direction is the angle of (hspeed, -vspeed): (3, -4) points up to
    // the right at 53.13 degrees, (0, 2) gives 270 and (1, 1) gives 315. With no motion the
    // direction is 0.
    struct Case { float hspeed, vspeed, direction, speed; } fromComponents[] = {
        {3, -4, 53.130102f, 5}, {0, 2, 270, 2}, {0, -2, 90, 2}, {-1, 0, 180, 1}, {0, 0, 0, 0}, {1, 1, 315, 1.4142135f},
    };
    for (const Case& c : fromComponents) {
        ship->hspeed = c.hspeed;
        ship->vspeed = c.vspeed;
        Instance_UpdateFromComponents(ship);
        EXPECT_NEAR(ship->direction, c.direction, 1e-4) << c.hspeed << ", " << c.vspeed;
        EXPECT_FLOAT_EQ(ship->speed, c.speed) << c.hspeed << ", " << c.vspeed;
    }
    ship->hspeed = 3;
    ship->vspeed = -4;
    Instance_UpdateFromComponents(ship);
    EXPECT_EQ(ship->speed, 5.0f) << "snapped to exactly 5";

    // Snapping makes the axis directions exact.
    struct Polar { float direction, speed, hspeed, vspeed; } fromPolar[] = {
        {90, 2, 0, -2}, {180, 3, -3, 0}, {270, 1, 0, 1}, {0, 4, 4, 0},
    };
    for (const Polar& c : fromPolar) {
        Instance_SetSpeed(ship, c.speed);
        Instance_SetDirection(ship, c.direction);
        EXPECT_EQ(ship->hspeed, c.hspeed) << c.direction;
        EXPECT_EQ(ship->vspeed, c.vspeed) << c.direction;
    }
}

TEST_F(Instances, DirectionIsReducedIntoOneTurn)
{
    CInstance* ship = Make(0, 0, 2);
    Instance_SetSpeed(ship, 1);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // -90 becomes 270 and 450 becomes 90. Adding 360 to -1e-9 rounds to exactly 360 in float,
    // which lies outside the range, so the result has to be 0. At 1e30 subtracting 360 changes
    // nothing, so a subtracting loop would never end. Infinities and NaN give 0.
    struct Case { float set, expected; } cases[] = {
        {-90, 270}, {720, 0}, {360, 0}, {-720, 0}, {450, 90}, {1e30f, std::fmod(1e30f, 360.0f)},
        {-1e-9f, 0}, {kInf, 0}, {-kInf, 0}, {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        // Starts each case from 0 so that no direction is left over from the one before.
        Instance_SetDirection(ship, 0);
        Instance_SetDirection(ship, c.set);
        EXPECT_NEAR(ship->direction, c.expected, 1e-3) << c.set;
        EXPECT_GE(ship->direction, 0.0f) << c.set;
        EXPECT_LT(ship->direction, 360.0f) << c.set;
        // A direction that was not finite would spread into both components and from there into
        // the position.
        EXPECT_TRUE(std::isfinite(ship->hspeed) && std::isfinite(ship->vspeed)) << c.set;
    }
}

TEST_F(Instances, FrictionStopsAndGravityPulls)
{
    // Friction takes the speed towards 0 and stops there, so 0.3 with friction 0.5 gives 0 and not
    // -0.2. Gravity is added after that: in the last case 2 - 0.5 leaves 1.5 sideways, gravity 1
    // at 90 degrees adds -1 vertically, and the speed is the root of 3.25, about 1.803.
    struct Case { float speed, friction, gravity, gravityDirection, expectSpeed, expectH, expectV; } cases[] = {
        {0.3f, 0.5f, 0, 270, 0, 0, 0},      // stops, never reverses
        {-0.3f, 0.5f, 0, 270, 0, 0, 0},
        {2, 0.5f, 0, 270, 1.5f, 1.5f, 0},
        {2, -0.5f, 0, 270, 2.5f, 2.5f, 0},  // negative friction speeds up
        {0, 0, 0.5f, 270, 0.5f, 0, 0.5f},
        {2, 0.5f, 1, 90, 1.8027756f, 1.5f, -1},
    };
    for (const Case& c : cases) {
        CInstance* ship = Make(0, 0, 2);
        Instance_SetSpeed(ship, c.speed);
        ship->friction = c.friction;
        ship->gravity = c.gravity;
        ship->gravity_direction = c.gravityDirection;
        Instance_ApplyFrictionGravity(ship);
        EXPECT_NEAR(ship->speed, c.expectSpeed, 1e-5) << c.speed << " friction " << c.friction;
        EXPECT_NEAR(ship->hspeed, c.expectH, 1e-5) << c.speed << " friction " << c.friction;
        EXPECT_NEAR(ship->vspeed, c.expectV, 1e-5) << c.speed << " friction " << c.friction;
    }
}

TEST_F(Instances, BoundingBoxFromSpriteScaleAngleAndOrigin)
{
    sprites.Add(2, SpriteDouble::Box(32, 32, 0, 0, 0, 0, 31, 31));
    // A three by three frame with its origin at (1, 1) and an empty top row. The box leaves that
    // row out, so at (5, 5) it spans 4 to 6 across but only 5 to 6 down.
    SpriteFacts precise = SpriteDouble::Precise(1, 1, {{"...", ".#.", "###"}});
    sprites.Add(3, precise);
    // Edges follow from the position, origin and scale: 100 - 16 is 84 and 84 + 31 is 115, while
    // an xscale of 2 gives 100 - 32, or 68. Turned by 45 degrees the half width grows to about
    // 22.6, so the left edge is at 77. A left edge of 84.5 rounds to the even 84. The instance
    // without a sprite truncates towards zero, so -3.7 gives -3.
    struct Case {
        int32_t sprite, mask;
        float x, y, xscale, yscale, angle;
        bool tree;
        int32_t left, top, right, bottom;
        uint8_t precise;
    } cases[] = {
        {0, -1, 100, 100, 1, 1, 0, false, 84, 84, 115, 115, 0},
        {0, -1, 100, 100, 2, 0.5f, 0, false, 68, 92, 131, 107, 0},
        {0, -1, 100, 100, -1, 1, 0, false, 84, 84, 115, 115, 0},    // mirrored
        {2, -1, 10, 20, 1, 1, 0, false, 10, 20, 41, 51, 0},         // origin at the corner
        {0, -1, 100, 100, 1, 1, 90, false, 84, 84, 115, 115, 0},
        {0, -1, 100, 100, 1, 1, 45, false, 77, 77, 122, 122, 0},
        {0, -1, 100.5f, 100, 1, 1, 0, false, 84, 84, 115, 115, 0},  // halves to even
        {0, -1, 100.7f, 100, 1, 1, 0, false, 85, 84, 116, 115, 0},
        {0, -1, 100.7f, 100, 1, 1, 0, true, 84, 84, 115, 115, 0},   // tree without rounding truncates
        {0, 1, 100, 100, 1, 1, 0, false, 100, 100, 107, 107, 0},    // the mask wins
        {3, -1, 5, 5, 1, 1, 0, false, 4, 5, 6, 6, 1},
        {-1, -1, 10.7f, -3.7f, 1, 1, 0, false, 10, -3, 10, -3, 0},  // no sprite: a point
    };
    for (const Case& c : cases) {
        CInstance* ship = Make(c.x, c.y, 2);
        ship->sprite_index = c.sprite;
        ship->mask_index = c.mask;
        ship->image_xscale = c.xscale;
        ship->image_yscale = c.yscale;
        ship->image_angle = c.angle;
        g_CollisionTreeInUse = c.tree;
        // The fields above are written directly and not through the setters that mark the box as
        // stale, and a box that is not stale would not be recomputed.
        ship->bbox_dirty = 1;
        Instance_RefreshBBox(ship);
        EXPECT_EQ(ship->bbox_left, c.left) << "sprite " << c.sprite << " x " << c.x << " angle " << c.angle;
        EXPECT_EQ(ship->bbox_top, c.top) << "sprite " << c.sprite << " x " << c.x << " angle " << c.angle;
        EXPECT_EQ(ship->bbox_right, c.right) << "sprite " << c.sprite << " x " << c.x << " angle " << c.angle;
        EXPECT_EQ(ship->bbox_bottom, c.bottom) << "sprite " << c.sprite << " x " << c.x << " angle " << c.angle;
        EXPECT_EQ(ship->bbox_precise, c.precise) << "sprite " << c.sprite;
        EXPECT_EQ(ship->bbox_dirty, 0);
    }
    // The arguments are sprite, frame, x and y. The sprite has a single frame, so frame 1 reads
    // frame 0 again, and x 3 lies beyond its three columns.
    EXPECT_TRUE(WorldSprite_MaskBit(3, 0, 1, 1));
    EXPECT_FALSE(WorldSprite_MaskBit(3, 0, 0, 1));
    EXPECT_TRUE(WorldSprite_MaskBit(3, 1, 0, 2)) << "frames wrap";
    EXPECT_FALSE(WorldSprite_MaskBit(3, 0, 3, 2)) << "outside the sprite";
}

TEST_F(Instances, SettersMarkMovedOnlyOnChange)
{
    World_SetMovedHook(RecordMoved);
    CInstance* ship = Make(5, 5, 2);
    ship->bbox_dirty = 0;
    // Drops whatever making the instance may have reported, so the checks below see only what the
    // setters do.
    g_moved.clear();
    Instance_SetPosition(ship, 5, 5);
    Instance_SetImageAngle(ship, 0);
    Instance_SetImageXScale(ship, 1);
    Instance_SetMaskIndex(ship, -1);
    EXPECT_TRUE(g_moved.empty());
    EXPECT_EQ(ship->bbox_dirty, 0);
    Instance_SetPosition(ship, 6, 5);
    EXPECT_EQ(g_moved, std::vector<CInstance*>{ship});
    EXPECT_EQ(ship->bbox_dirty, 1);

    // Under the collision tree a reactivated instance counts as moved.
    g_CollisionTreeInUse = true;
    Instance_SetDeactivated(ship, true);
    // Neither deactivating nor repeating it reports a move, so the list still holds only the entry
    // from SetPosition.
    Instance_SetDeactivated(ship, true);
    EXPECT_EQ(g_moved.size(), 1u);
    Instance_SetDeactivated(ship, false);
    EXPECT_EQ(g_moved.size(), 2u);
}

TEST_F(Instances, CollisionSideHearsOfNewBoxesAndDeletions)
{
    World_SetBoxHook(RecordBox);
    World_SetGoneHook(RecordMoved);
    CInstance* ship = Make(100, 100, 1);
    Instance_RefreshBBox(ship);
    Instance_SetPosition(ship, 110, 100);
    Instance_RefreshBBox(ship);
    Instance_RefreshBBox(ship);
    // The first refresh reports an empty old box and the second the box from before the move, 84
    // to 115. The third finds nothing stale and reports nothing.
    EXPECT_EQ(g_oldBoxes, (std::vector<int32_t>{0, 0, 0, 0, 84, 84, 115, 115})) << "only stale boxes are recomputed";
    Instance_ComputeBBox(ship, false);
    EXPECT_EQ(g_oldBoxes.size(), 8u) << "not asked to update the tree";

    // The id table holds a plain pointer, so the instance leaves it before Delete frees the
    // instance.
    InstanceMap_Remove(ship);
    Run_Room->m_Active.Delete(ship, kDisposeDelete);
    EXPECT_EQ(g_moved, std::vector<CInstance*>{ship});
}

TEST_F(Instances, SpriteChangesKeepTheImageWithinTheFrames)
{
    CInstance* ship = Make(0, 0, 1);
    // Sprite 0 has two frames and sprite 1 has one. An image index at or past the frame count goes
    // back to 0, so 2.0 on sprite 0 and 1.0 on sprite 1 reset while 1.9 and 0.5 stay. The check
    // runs even when the sprite is set to the one already there.
    struct Case { float image, expected; int32_t sprite; } cases[] = {
        {1.9f, 1.9f, 0}, {2.0f, 0, 0}, {0.5f, 0.5f, 1}, {1.0f, 0, 1}, {0.0f, 0, 7},
    };
    for (const Case& c : cases) {
        ship->image_index = c.image;
        Instance_SetSpriteIndex(ship, c.sprite);
        EXPECT_EQ(ship->image_index, c.expected) << c.image << " on sprite " << c.sprite;
    }
    EXPECT_EQ(Instance_GetImageNumber(ship), 0) << "sprite 7 is missing";
    Instance_SetSpriteIndex(ship, 0);
    EXPECT_EQ(Instance_GetImageNumber(ship), 2);

    EXPECT_EQ(Instance_GetAlarm(ship, 12), -1);
    // Index 11 is the last alarm. Writes to 12 and -1 are ignored, and reads there give -1, the
    // same value as an alarm that is not set.
    Instance_SetAlarm(ship, 12, 5);
    Instance_SetAlarm(ship, -1, 5);
    Instance_SetAlarm(ship, 11, 5);
    EXPECT_EQ(Instance_GetAlarm(ship, 11), 5);
    EXPECT_EQ(Instance_GetAlarm(ship, -1), -1);
}

TEST_F(Instances, CopyTakesStateButNotThePathOrigin)
{
    CInstance* source = Make(30, 40, 1);
    source->alarm[3] = 7;
    source->path_xstart = 99;
    source->hspeed = 2;
    source->marked = 1;
    // A string held in the variable map, to show that instance variables are copied along with the
    // built-in fields.
    RValue_SetString(VVObjectBase_GetMapSlot(source, 5), "cargo");
    CInstance* copy = Make(0, 0, 0);
    copy->path_xstart = 11;
    int64_t stamp = copy->create_counter;
    int32_t copyId = copy->id;

    Instance_CopyFrom(copy, source, true);
    EXPECT_EQ(copy->x, 30);
    EXPECT_EQ(copy->hspeed, 2);
    EXPECT_EQ(copy->alarm[3], 7);
    EXPECT_EQ(copy->object_index, 1);
    EXPECT_EQ(copy->marked, 1);
    EXPECT_EQ(copy->id, source->id);
    EXPECT_EQ(copy->path_xstart, 11) << "the path origin stays";
    // The stamp stays the copy's own, so whether a running pass skips it depends on when the copy
    // was made and not the source.
    EXPECT_EQ(copy->create_counter, stamp);
    EXPECT_STREQ(RValue_GetStringPtr(VVObjectBase_GetMapSlot(copy, 5)), "cargo");
    // Taking over the object index also has to move the copy between the objects' instance lists.
    // Object 1 then lists both the source and the copy.
    EXPECT_EQ(Object_Get(0)->instances.GetCount(), 0) << "left the old object";
    EXPECT_EQ(Object_Get(1)->instances.GetCount(), 2);
    // The copy took the source's id; give it back its own so the map can remove both.
    copy->id = copyId;
}

TEST_F(Instances, DestroyPerformsItsEventsOnce)
{
    World_SetEventPerformer(RecordEvent);
    CInstance* ship = Make(0, 0, 1);
    int32_t destroyed = g_DestroyedInstanceCount;
    Instance_DestroyOnce(ship);
    Instance_DestroyOnce(ship);
    EXPECT_EQ(g_events, (std::vector<int32_t>{EVENT_DESTROY * 1000, EVENT_CLEANUP * 1000}));
    EXPECT_EQ(ship->marked, 1);
    EXPECT_EQ(ship->destroy_done, 1);
    EXPECT_EQ(g_DestroyedInstanceCount, destroyed + 1);
}

TEST_F(Instances, RoomListKeepsDepthOrder)
{
    std::vector<CInstance*> made;
    for (float depth : {0.0f, 10.0f, -5.0f, 10.0f, 0.0f}) {
        // Made without Make, which would append it to the room list and so bypass the depth
        // insertion tested here.
        auto* instance = new CInstance(0, 0, ++s_lastId, 2, true);
        instance->depth = depth;
        InstanceList_InsertByDepth(Run_Room->m_Active, instance);
        made.push_back(instance);
    }
    std::vector<CInstance*> order;
    for (CInstance* i = Run_Room->m_Active.GetFirst(); i != nullptr; i = i->room_list_next) order.push_back(i);
    // Depths rise along the list, and an instance goes behind those of equal depth already there:
    // -5, then the two at 0 in the order made, then the two at 10.
    EXPECT_EQ(order, (std::vector<CInstance*>{made[2], made[0], made[4], made[1], made[3]}));
    EXPECT_EQ(Run_Room->m_Active.GetLast(), made[3]);
    EXPECT_EQ(made[4]->sort_depth, 0.0f);
    InstanceList_Remove(Run_Room->m_Active, made[0]);
    // Removing an instance that is no longer in the list has to do nothing. If it did not, the
    // count would drop to 3 or the neighbours' links would be damaged.
    InstanceList_Remove(Run_Room->m_Active, made[0]);
    EXPECT_EQ(Run_Room->m_Active.GetCount(), 4);
    EXPECT_EQ(made[2]->room_list_next, made[4]);
    // Once out of the list it belongs to no room, so the test has to free it.
    delete made[0];
}

TEST_F(Instances, ObjectChangesAreQueuedAndAppliedAfterThePass)
{
    CInstance* low = Make(0, 0, 2);
    // Make only appends, so the instance is taken out and inserted again by depth, as applying a
    // later object change expects.
    InstanceList_Remove(Run_Room->m_Active, low);
    InstanceList_InsertByDepth(Run_Room->m_Active, low);
    CInstance* ship = Make(0, 0, 2);
    InstanceList_Remove(Run_Room->m_Active, ship);
    InstanceList_InsertByDepth(Run_Room->m_Active, ship);

    Instance_ChangeObjectIndex(ship, 0);
    // The second change meets one already pending: the instance stays queued once, and object 2,
    // whose list still holds it, is kept as the old object rather than the intermediate 0.
    Instance_ChangeObjectIndex(ship, 1);
    EXPECT_EQ(ObjectChangeList->Get(0), ship);
    EXPECT_EQ(ObjectChangeList->GetCount(), 1);
    EXPECT_EQ(DepthChangeList->Get(0), ship);
    EXPECT_EQ(ship->pending_old_object, Object_Get(2)) << "the first definition is remembered";
    // Fields such as depth and sprite change at once, while the object lists and the place in the
    // room wait until the change is applied.
    EXPECT_EQ(ship->depth, 10.0f);
    EXPECT_EQ(ship->sprite_index, 0);
    EXPECT_EQ(Object_Get(2)->instances.GetCount(), 2) << "lists change only after the pass";

    Instance_ApplyObjectChange(ship);
    ObjectChangeList->Clear();  // as the pass's applying loop does
    EXPECT_EQ(ship->pending_old_object, nullptr);
    EXPECT_EQ(Object_Get(2)->instances.GetCount(), 1);
    EXPECT_EQ(Object_Get(1)->instances.GetCount(), 1);
    EXPECT_EQ(Run_Room->m_Active.GetLast(), ship);
    EXPECT_EQ(ship->sort_depth, 10.0f);

    // A change still waiting when the instance is deleted leaves no list entry behind.
    Instance_ChangeObjectIndex(low, 0);
    InstanceMap_Remove(low);
    Run_Room->m_Active.Delete(low, kDisposeDelete);
    // The deleted instance was still listed under its old object 2 and not yet under 0, so that is
    // the list it has to leave.
    EXPECT_EQ(Object_Get(2)->instances.GetCount(), 0);
    EXPECT_EQ(ObjectChangeList->GetCount(), 0);
}

TEST_F(Instances, PathsFollowedThroughTheInstalledPaths)
{
    LinePaths paths;
    World_SetPaths(&paths);
    CInstance* ship = Make(50, 50, 2);
    Instance_StartPath(ship, 3, 10, 1, 0, true, 0);
    EXPECT_EQ(ship->path_index, -1) << "a missing path";

    Instance_StartPath(ship, 0, 0, 1, 0, true, 0);
    // The return value is true only on the step that reaches an end of the path, and at speed 0
    // the position never gets there.
    for (int step = 0; step < 3; ++step) EXPECT_FALSE(Instance_AdvancePath(ship)) << "speed 0 never ends";

    Instance_StartPath(ship, 0, 25, 1, 0, true, 0);
    // Counting starts at 1 because the call that returns true ends the loop without being counted.
    // The path is 100 long, so at 25 a step it takes four calls.
    int steps = 1;
    while (!Instance_AdvancePath(ship)) ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(ship->path_index, -1);
    // A relative path is shifted to begin where the ship stood, so its end lies at 50 + 100.
    EXPECT_EQ(ship->x, 150);
    EXPECT_EQ(ship->y, 50);
    EXPECT_EQ(ship->speed, 0);
    EXPECT_EQ(ship->direction, 0) << "points along the path";

    Instance_StartPath(ship, 0, -25, 1, 0, false, 0);
    // A negative speed begins at the far end of the path, which is x 100 here.
    EXPECT_EQ(ship->x, 100) << "absolute: placed at the start position";
    EXPECT_EQ(ship->path_xstart, 0);

    // Reaching exactly 0 going backwards is the start end.
    struct Case { int32_t action; float position, speed, xstart; } cases[] = {
        {1, 1, -50, 0}, {2, 1, -50, -100}, {3, 0, 50, 0},
    };
    for (const Case& c : cases) {
        Instance_StartPath(ship, 0, -50, 1, 0, false, c.action);
        EXPECT_FALSE(Instance_AdvancePath(ship));
        EXPECT_TRUE(Instance_AdvancePath(ship)) << "action " << c.action;
        // A speed of -50 leads from position 1 to 0.5 and then to 0. Action 1 starts again at 1
        // with the same origin. Action 2 also returns to 1 but moves the origin by the distance
        // covered, to -100, so the motion goes on from there. Action 3 stays at 0 and turns the
        // speed to 50.
        EXPECT_EQ(ship->path_position, c.position) << "action " << c.action;
        EXPECT_EQ(ship->path_speed, c.speed) << "action " << c.action;
        EXPECT_EQ(ship->path_xstart, c.xstart) << "action " << c.action;
    }
}

TEST_F(Instances, PhysicsBodiesComeAndGoWithTheInstance)
{
    RecordingPhysics physics;
    World_SetPhysics(&physics);
    // Only object 1 asks for physics, so the plain instance gets no body even in a room that has a
    // world.
    Object_Get(1)->physics_enabled = 1;
    CInstance* plain = Make(0, 0, 2);
    CInstance* ship = Make(0, 0, 1);
    Instance_CreatePhysicsBody(plain, Run_Room);
    Instance_CreatePhysicsBody(ship, nullptr);
    EXPECT_EQ(physics.created, 0) << "no physics object, or no world";
    Instance_CreatePhysicsBody(ship, Run_Room);
    EXPECT_EQ(physics.created, 1);
    Instance_RecreatePhysicsBody(ship, Run_Room);
    // Recreating destroys the old body before making the new one, so neither call goes missing
    // from the counts.
    EXPECT_EQ(physics.destroyed, 1);
    EXPECT_EQ(physics.created, 2);
    InstanceMap_Remove(ship);
    Run_Room->m_Active.Delete(ship, kDisposeDelete);
    // Deleting the instance releases its body, which brings the count from 1 to 2.
    EXPECT_EQ(physics.destroyed, 2);
}

TEST_F(Instances, PendingArraysKeepUniqueOrRepeatedEntriesAndLoseDeletedInstances)
{
    CInstance* a = Make(0, 0, 1);
    CInstance* b = Make(0, 0, 1);
    InstanceArray_AddUnique(DepthChangeList, a);
    InstanceArray_AddUnique(DepthChangeList, a);
    InstanceArray_Add(ActivationChangeList, a);
    InstanceArray_Add(ActivationChangeList, b);
    InstanceArray_Add(ActivationChangeList, a);
    EXPECT_EQ(DepthChangeList->GetCount(), 1);
    EXPECT_EQ(ActivationChangeList->GetCount(), 3);
    EXPECT_EQ(InstanceArray_Get(ActivationChangeList, 2), a);
    // Reading past the end gives nullptr instead of failing.
    EXPECT_EQ(InstanceArray_Get(ActivationChangeList, 3), nullptr);

    // Neither the room nor the id table may still point to the instance when it is freed by hand.
    Room_UnlinkInstance(Run_Room, a);
    InstanceMap_Remove(a);
    delete a;  // leaves every pending array, each occurrence
    EXPECT_EQ(DepthChangeList->GetCount(), 0);
    // Of the three entries a, b, a only b is left, so removal must not stop at the first match or
    // skip the entry that moves up.
    ASSERT_EQ(ActivationChangeList->GetCount(), 1);
    EXPECT_EQ(InstanceArray_Get(ActivationChangeList, 0), b);
    // Tear-down empties the object and depth lists but not this one, so it is cleared here before
    // b goes.
    ActivationChangeList->Clear();
}

TEST_F(Instances, DeleteAllEmptiesTheIdTableAndKeepsIt)
{
    CInstance* a = Make(0, 0, 1);
    CInstance* b = Make(0, 0, 2);
    // The ids are noted first because the instances can no longer be read once they are deleted.
    const int32_t ids[] = {a->id, b->id};
    // Only the id table holds them now, as at shutdown after the rooms went.
    Room_UnlinkInstance(Run_Room, a);
    Room_UnlinkInstance(Run_Room, b);
    Instance_DeleteAll();
    // Only the entries go. The table itself has to stay, since the next instance is inserted into
    // it straight away.
    ASSERT_NE(InstanceMap, nullptr);
    for (int32_t id : ids) EXPECT_EQ(Instance_FindById(id), nullptr) << id;
    CInstance* c = Make(0, 0, 1);
    EXPECT_EQ(Instance_FindById(c->id), c) << "the table takes new instances again";
}
