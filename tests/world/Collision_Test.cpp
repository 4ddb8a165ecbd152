#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "world/Collision_Main.h"
#include "world/Collision_Search.h"
#include "world/Event_Lists.h"
#include "world/Instance_Commands.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"

namespace {

enum : int32_t { kObjA, kObjB, kObjC };
enum : int32_t { kSpriteBox, kSpriteRotated, kSpriteDiagonal, kSpriteAntiDiagonal, kSpriteFrameless, kSpriteSolidCentre };

struct Fired {
    int32_t self, other, type, subtype;
    bool operator==(const Fired&) const = default;
};
std::vector<Fired> s_Fired;

// What a collision event does besides being recorded (the solid tests).
void (*s_OnEvent)(CInstance* self) = nullptr;
std::vector<float> s_SelfXAtEvent;

void Record(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    s_Fired.push_back({self->id, other->id, type, subtype});
    s_SelfXAtEvent.push_back(self->x);
    if (s_OnEvent != nullptr) s_OnEvent(self);
}

class Collision : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_a", -100}, {"obj_b", -100}, {"obj_c", -100}});
        sprites.Add(kSpriteBox, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        SpriteFacts rotated = SpriteDouble::Box(10, 10, 5, 5, 0, 0, 9, 9);
        rotated.collision_kind = kSpriteCollisionRotatedRect;
        sprites.Add(kSpriteRotated, rotated);
        sprites.Add(kSpriteDiagonal, SpriteDouble::Precise(0, 0, {{"#.", ".#"}}));
        sprites.Add(kSpriteAntiDiagonal, SpriteDouble::Precise(0, 0, {{".#", "#."}}));
        sprites.Add(kSpriteFrameless, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9, 0));
        s_Fired.clear();
        s_SelfXAtEvent.clear();
        s_OnEvent = nullptr;
        World_SetEventPerformer(Record);
    }
    void TearDown() override
    {
        World_SetEventPerformer(nullptr);
        World_SetMovedHook(nullptr);
        World_SetBoxHook(nullptr);
        World_SetGoneHook(nullptr);
        Object_FreeEventLists();
        Collision_Free();
        g_CollisionTreeInUse = false;
        g_CollisionRounding = false;
        Room_Destroy(Run_Room);
        Object_Free();
    }

    // An instance with the given sprite and inclusive box, the box up to date.
    CInstance* Place(int32_t object, int32_t sprite, float x, float y, int32_t left, int32_t top, int32_t right,
                     int32_t bottom)
    {
        CInstance* instance = World_AddToRoom(m_NextId++, object);
        instance->sprite_index = sprite;
        instance->mask_index = -1;
        instance->x = instance->xprevious = x;
        instance->y = instance->yprevious = y;
        instance->bbox_left = left;
        instance->bbox_top = top;
        instance->bbox_right = right;
        instance->bbox_bottom = bottom;
        instance->bbox_precise = WorldSprite_IsPrecise(sprite) ? 1 : 0;
        instance->bbox_dirty = 0;
        return instance;
    }

    // The tree switched on and made anew, holding the instances as new
    // instances enter it; from here on moves reach it through the setters.
    static void StartTree(std::initializer_list<CInstance*> instances)
    {
        g_CollisionTreeInUse = true;
        Collision_Init();
        Collision_ResetTree();
        for (CInstance* instance : instances) Collision_AddInstance(instance);
    }

    static void AddCollisionHandler(int32_t object, int32_t other)
    {
        CEvent** slot = CObject_EventSlot(Object_Get(object), EVENT_COLLISION, other);
        delete *slot;  // a handler set before is replaced, not leaked
        *slot = new CEvent;
        (*slot)->SetCode(0);
    }

    // A box ship in the tree, its box computed from where it stands.
    CInstance* Stand(int32_t object, float x, float y, bool solid = false)
    {
        CInstance* instance = Place(object, kSpriteBox, x, y, 0, 0, 0, 0);
        instance->solid = solid;
        instance->bbox_dirty = 1;
        Collision_AddInstance(instance);
        return instance;
    }

    // Twenty ships of obj_b in a slope across the room, and one at each
    // value of FarValues on either axis, all in the tree.
    void StandNearAndFar()
    {
        StartTree({});
        for (int32_t i = 0; i < 20; ++i) m_Crowd.push_back(Stand(kObjB, float(i * 20), float(i * 10)));
        for (const float value : FarValues()) {
            m_Far.push_back({value, true, Stand(kObjB, value, 0)});
            m_Far.push_back({value, false, Stand(kObjB, 0, value)});
        }
    }

    // What a list scan of obj_b finds under the same test.
    static InstanceMatches Scanned(const CollisionQuery& query, const std::function<bool(CInstance*)>& test)
    {
        InstanceMatches found;
        Collision_ScanTarget(
            query, [](CInstance* candidate, void* context) {
                return (*static_cast<const std::function<bool(CInstance*)>*>(context))(candidate);
            },
            const_cast<std::function<bool(CInstance*)>*>(&test), &found);
        return found;
    }

    static std::vector<int32_t> Ids(const InstanceMatches& found)
    {
        std::vector<int32_t> ids;
        for (const CInstance* instance : found) ids.push_back(instance->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The values game code may give a position or a query's corner: the
    // ordinary ones, the ends of the integer range and one past them, and
    // far past every range, as they reach the world in single precision.
    static std::vector<float> FarValues()
    {
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<float> values;
        for (const double value : {0.0, 1.0, -1.0, 2147483648.0, -2147483648.0, 2147483649.0, -2147483649.0, 3e9,
                                   -3e9, 1e20, -1e20, inf, -inf, std::numeric_limits<double>::quiet_NaN()})
            values.push_back(float(value));
        return values;
    }
    static bool PastTheRange(float value) { return std::fabs(value) >= 2147483648.0f; }

    struct FarShip {
        float value;
        bool onX;
        CInstance* ship;
    };
    SpriteDouble sprites;
    int32_t m_NextId = 100001;
    std::vector<CInstance*> m_Crowd;
    std::vector<FarShip> m_Far;
};

TEST_F(Collision, BoxesTouchingOnlyAtAnEdgeDoNotCollide)
{
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    struct Case {
        const char* name;
        int32_t sprite, left, top, right, bottom;
        bool expected;
    } cases[] = {
        {"edge to the right", kSpriteBox, 10, 0, 19, 9, false},
        {"edge below", kSpriteBox, 0, 10, 9, 19, false},
        {"corner", kSpriteBox, 10, 10, 19, 19, false},
        {"one column shared", kSpriteBox, 9, 0, 18, 9, true},
        {"inside", kSpriteBox, 2, 2, 3, 3, true},
        {"no mask sprite", -1, 0, 0, 9, 9, false},
        {"frameless mask sprite", kSpriteFrameless, 0, 0, 9, 9, false},
    };
    for (const Case& c : cases) {
        CInstance* b = Place(kObjB, c.sprite, float(c.left), float(c.top), c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Instance_CollidesWith(a, b, false), c.expected) << c.name;
        EXPECT_EQ(Instance_CollidesWith(b, a, true), c.expected) << c.name;
        b->marked = 1;  // out of the way of the next case
    }
    EXPECT_FALSE(Instance_CollidesWith(a, a, false));
    CInstance* dead = Place(kObjB, kSpriteBox, 0, 0, 0, 0, 9, 9);
    dead->marked = 1;
    EXPECT_FALSE(Instance_CollidesWith(a, dead, false));
}

TEST_F(Collision, PointAndRectangleAgainstTheBox)
{
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    struct Case {
        float x1, y1, x2, y2;
        bool expected;
    } points[] = {
        {9.99f, 9.99f, 0, 0, true}, {10, 5, 0, 0, false}, {5, 10, 0, 0, false}, {-0.01f, 5, 0, 0, false},
    }, rects[] = {
        {10, 0, 20, 9, false},   // starts where the box ends
        {9.5f, 0, 20, 9, true},
        {20, 20, 9, 9, true},    // corners in any order
        {-5, -5, -0.5f, 3, false},
    };
    for (const Case& c : points)
        EXPECT_EQ(Instance_CollisionPoint(a, c.x1, c.y1, true), c.expected) << c.x1 << "," << c.y1;
    for (const Case& c : rects)
        EXPECT_EQ(Instance_CollisionRectangle(a, c.x1, c.y1, c.x2, c.y2, true), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    a->marked = 1;
    EXPECT_FALSE(Instance_CollisionPoint(a, 5, 5, false));
}

TEST_F(Collision, EllipseAndLineAgainstTheShape)
{
    CInstance* box = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    CInstance* diamond = Place(kObjA, kSpriteRotated, 100, 0, 93, -7, 107, 7);
    diamond->image_angle = 45.0f;
    CInstance* diagonal = Place(kObjA, kSpriteDiagonal, 200, 0, 200, 0, 201, 1);
    enum Shape { kEllipse, kLine };
    struct Case {
        const char* name;
        CInstance* instance;
        Shape shape;
        float x1, y1, x2, y2;
        bool precise, expected;
    } cases[] = {
        {"ellipse beyond the box edge", box, kEllipse, 10, 0, 30, 9, false, false},
        {"ellipse holding a box corner", box, kEllipse, 5, 5, 25, 25, false, true},
        {"ellipse past the box corner", box, kEllipse, 8, 8, 30, 30, false, false},
        {"ellipse centre above the box", box, kEllipse, -5, 3, 5, 50, false, true},
        {"flat ellipse decided as a rectangle", box, kEllipse, 5, 5, 5, 20, false, true},
        {"precise ellipse on a set pixel", diagonal, kEllipse, 200, 0, 201, 1, true, true},
        {"precise ellipse on a clear pixel", diagonal, kEllipse, 201, 0, 202, 1, true, false},
        {"line across", box, kLine, -10, -10, 20, 20, false, true},
        {"line from the box's edge line", box, kLine, 10, 0, 20, 9, false, false},
        {"line above within the columns", box, kLine, -10, -30, 30, 12, false, false},
        {"line beside the diamond's tip", diamond, kLine, 105, 5, 120, 5, false, false},
        {"line through the diamond", diamond, kLine, 80, 5, 120, 5, false, true},
        {"precise line over a set pixel", diagonal, kLine, 200, 1, 201, 1, true, true},
        {"precise line over clear pixels", diagonal, kLine, 201, 0, 200, 1, true, false},
        {"imprecise line over clear pixels", diagonal, kLine, 201, 0, 200, 1, false, true},
        {"line touching the rotated rectangle", diagonal, kLine, 200, 1, 200, 1, false, false},
    };
    for (const Case& c : cases) {
        bool hit = c.shape == kEllipse ? Instance_CollisionEllipse(c.instance, c.x1, c.y1, c.x2, c.y2, c.precise)
                                       : Instance_CollisionLine(c.instance, c.x1, c.y1, c.x2, c.y2, c.precise);
        EXPECT_EQ(hit, c.expected) << c.name;
    }
}

TEST_F(Collision, RotatedRectangles)
{
    // A 10 x 10 square around its centre, turned 45 degrees: a diamond
    // reaching 7 pixels along each axis; its box reaches the corners too.
    CInstance* diamond = Place(kObjA, kSpriteRotated, 0, 0, -7, -7, 7, 7);
    diamond->image_angle = 45.0f;
    struct Case {
        const char* name;
        float x, y;
        bool expected;
    } cases[] = {
        {"beside the tip", 11, 0, true},
        {"in the box's corner only", 11, 11, false},
        {"clear of the box", 30, 0, false},
    };
    for (const Case& c : cases) {
        CInstance* square = Place(kObjB, kSpriteRotated, c.x, c.y, int32_t(c.x) - 5, int32_t(c.y) - 5,
                                  int32_t(c.x) + 4, int32_t(c.y) + 4);
        EXPECT_EQ(Instance_CollidesWith(diamond, square, false), c.expected) << c.name;
        square->marked = 1;
    }

    // Unturned squares meeting along an edge: their inclusive boxes share a
    // column, but rectangles that only touch are separated.
    CInstance* left = Place(kObjC, kSpriteRotated, 100, 0, 95, -5, 105, 4);
    CInstance* right = Place(kObjC, kSpriteRotated, 110, 0, 105, -5, 114, 4);
    EXPECT_FALSE(Instance_CollidesWith(left, right, false));
    right->x = 109.0f;
    EXPECT_TRUE(Instance_CollidesWith(left, right, false));
}

TEST_F(Collision, PreciseMasksAndTheRoundingOption)
{
    // "#." / ".#" against ".#" / "#.": the boxes overlap wholly, the pixels never.
    CInstance* a = Place(kObjA, kSpriteDiagonal, 0, 0, 0, 0, 1, 1);
    CInstance* b = Place(kObjB, kSpriteAntiDiagonal, 0, 0, 0, 0, 2, 1);
    EXPECT_TRUE(Instance_CollidesWith(a, b, false));
    EXPECT_FALSE(Instance_CollidesWith(a, b, true));

    // At x 0.6, b's set pixels are at (1,0) and (0,1) when truncated and at
    // (2,0) and (1,1) when rounded; only the latter meets a's (1,1).
    b->x = 0.6f;
    struct Case {
        bool tree, rounding, expected;
    } cases[] = {
        {false, false, true},  // without the tree positions are always rounded
        {true, false, false},
        {true, true, true},
    };
    for (const Case& c : cases) {
        g_CollisionTreeInUse = c.tree;
        g_CollisionRounding = c.rounding;
        EXPECT_EQ(Instance_CollidesWith(a, b, true), c.expected) << "tree " << c.tree << " rounding " << c.rounding;
        EXPECT_EQ(Instance_CollidesWith(b, a, true), c.expected) << "tree " << c.tree << " rounding " << c.rounding;
    }
}

// A precise mask meets a sprite without masks wherever that sprite's box
// lies: rectangles and rotated rectangles are solid all over it.
TEST_F(Collision, PreciseMasksMeetEveryMaskKind)
{
    sprites.Add(kSpriteSolidCentre, SpriteDouble::Precise(0, 0, {{"....", ".##.", ".##.", "...."}}));
    const struct Kind {
        const char* name;
        int32_t sprite;
    } kinds[] = {{"rectangle", kSpriteBox}, {"rotated rectangle", kSpriteRotated}, {"precise", kSpriteSolidCentre}};
    for (const Kind& first : kinds)
        for (const Kind& second : kinds) {
            CInstance* a = Place(kObjA, first.sprite, 20, 20, 0, 0, 0, 0);
            CInstance* b = Place(kObjB, second.sprite, 21, 21, 0, 0, 0, 0);
            a->bbox_dirty = b->bbox_dirty = 1;
            EXPECT_TRUE(Instance_CollidesWith(a, b, true)) << first.name << " against " << second.name;
            EXPECT_TRUE(Instance_CollidesWith(b, a, true)) << second.name << " against " << first.name;
            a->marked = b->marked = 1;
        }
}

// With the tree: a's object has a handler for b's object. Each colliding pair
// fires once per pass, from both sides, even when both of them query.
TEST_F(Collision, PassWithTheTreeFiresEachPairOnce)
{
    g_CollisionTreeInUse = true;
    AddCollisionHandler(kObjA, kObjB);
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    CInstance* b = Place(kObjB, kSpriteBox, 5, 5, 5, 5, 14, 14);
    CInstance* farB = Place(kObjB, kSpriteBox, 100, 0, 100, 0, 109, 9);
    CInstance* c = Place(kObjC, kSpriteBox, 2, 2, 2, 2, 11, 11);  // overlaps both, no handler
    CInstance* touching = Place(kObjB, kSpriteBox, 10, 0, 10, 0, 19, 9);  // shares a's edge line
    Collision_RebuildTree();
    for (CInstance* instance : {a, b, farB, c, touching}) Collision_MarkForCheck(instance);

    const std::vector<Fired> pair = {{a->id, b->id, EVENT_COLLISION, kObjB}, {b->id, a->id, EVENT_COLLISION, kObjA}};
    const std::vector<Fired> swapped = {pair[1], pair[0]};
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired == pair || s_Fired == swapped) << s_Fired.size() << " events";

    // Nothing moved, but the found instance was queued again: resting
    // overlaps keep firing every step.
    s_Fired.clear();
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired == pair || s_Fired == swapped) << s_Fired.size() << " events";

    // A destroyed instance leaves the tree and fires nothing.
    s_Fired.clear();
    Collision_RemoveInstance(b);
    b->marked = 1;
    Collision_MarkForCheck(a);
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired.empty());
}

// Moving through the instance setters reaches the tree before the next pass.
TEST_F(Collision, MovedInstancesAreFoundWhereTheyAreNow)
{
    AddCollisionHandler(kObjA, kObjB);
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 0, 0);
    CInstance* b = Place(kObjB, kSpriteBox, 100, 0, 0, 0, 0, 0);
    StartTree({a, b});
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired.empty());

    Instance_SetPosition(b, 5, 5);
    Collision_ProcessEvents();
    EXPECT_EQ(s_Fired.size(), 2u);

    s_Fired.clear();
    Instance_SetPosition(b, 10, 0);  // now only touching a's edge
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired.empty());
    EXPECT_EQ(MovedList.first, nullptr);
}

// A solid pair is moved back before the events, then moved on by its speed
// only when that leaves the two apart.
TEST_F(Collision, SolidPairMovesBackBeforeTheEvents)
{
    struct Case {
        const char* name;
        void (*onEvent)(CInstance* self);
        float finalX;
    } cases[] = {
        {"the other stays in the way", nullptr, 0.0f},
        {"the other leaves in its event",
         [](CInstance* self) {
             if (self->object_index == kObjB) Instance_SetPosition(self, 100, 0);
         },
         5.0f},
    };
    g_CollisionTreeInUse = true;
    Collision_Init();
    AddCollisionHandler(kObjA, kObjB);
    for (const Case& c : cases) {
        s_Fired.clear();
        s_SelfXAtEvent.clear();
        s_OnEvent = c.onEvent;
        Collision_ResetTree();
        CInstance* a = Place(kObjA, kSpriteBox, 5, 0, 5, 0, 14, 9);
        a->xprevious = 0;
        a->hspeed = 5;
        a->solid = 1;
        CInstance* b = Place(kObjB, kSpriteBox, 12, 0, 12, 0, 21, 9);
        Collision_AddInstance(a);
        Collision_AddInstance(b);
        Collision_ProcessEvents();
        ASSERT_EQ(s_Fired.size(), 2u) << c.name;
        size_t aEvent = s_Fired[0].self == a->id ? 0 : 1;
        EXPECT_EQ(s_SelfXAtEvent[aEvent], 0.0f) << c.name << ": back at its previous position";
        EXPECT_EQ(a->x, c.finalX) << c.name;
        a->marked = b->marked = 1;
        Collision_RemoveInstance(a);
        Collision_RemoveInstance(b);
    }
}

// Past 250 removals the room builds the tree anew; the instances waiting to
// be checked stay queued, so a resting overlap goes on firing.
TEST_F(Collision, RestingPairKeepsFiringAfterTheTreeIsRebuilt)
{
    AddCollisionHandler(kObjA, kObjB);
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 0, 0);
    CInstance* b = Place(kObjB, kSpriteBox, 5, 5, 0, 0, 0, 0);
    StartTree({a, b});
    for (int i = 0; i < 251; ++i) {
        CInstance* dead = Place(kObjC, kSpriteBox, 100, 100, 0, 0, 0, 0);
        Collision_AddInstance(dead);
        Instance_DestroyOnce(dead);
    }
    s_Fired.clear();  // the destroy events
    Collision_ProcessEvents();
    ASSERT_EQ(s_Fired.size(), 2u);

    s_Fired.clear();
    Room_RemoveDeadInstances(Run_Room);
    Collision_ProcessEvents();
    EXPECT_EQ(s_Fired.size(), 2u);
}

TEST_F(Collision, ObjectWithCollisionsOffHasNoTreeEntries)
{
    g_CollisionTreeInUse = true;
    AddCollisionHandler(kObjA, kObjB);
    Object_Get(kObjB)->flags &= ~uint32_t(OBJECT_COLLISIONS_ON);
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    Place(kObjB, kSpriteBox, 5, 5, 5, 5, 14, 14);
    Collision_RebuildTree();
    Collision_MarkForCheck(a);
    Collision_ProcessEvents();
    EXPECT_TRUE(s_Fired.empty());
}

// Without the tree the pass walks the object pairs; a self-collision handler
// visits each pair of instances in both orders.
TEST_F(Collision, PassWithoutTheTree)
{
    AddCollisionHandler(kObjA, kObjB);
    AddCollisionHandler(kObjC, kObjC);
    Object_RebuildCollisionPairs();
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    CInstance* b = Place(kObjB, kSpriteBox, 5, 5, 5, 5, 14, 14);
    Place(kObjB, kSpriteBox, 10, 0, 10, 0, 19, 9);  // touching a only
    CInstance* c1 = Place(kObjC, kSpriteBox, 200, 0, 200, 0, 209, 9);
    CInstance* c2 = Place(kObjC, kSpriteBox, 205, 0, 205, 0, 214, 9);
    Collision_ProcessEvents();
    const std::vector<Fired> expected = {
        {a->id, b->id, EVENT_COLLISION, kObjB}, {b->id, a->id, EVENT_COLLISION, kObjA},
        {c1->id, c2->id, EVENT_COLLISION, kObjC}, {c2->id, c1->id, EVENT_COLLISION, kObjC},
        {c2->id, c1->id, EVENT_COLLISION, kObjC}, {c1->id, c2->id, EVENT_COLLISION, kObjC},
    };
    EXPECT_EQ(s_Fired, expected);
}

TEST_F(Collision, DeletedInstanceLeavesTheTreeAndTheLists)
{
    AddCollisionHandler(kObjA, kObjB);
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    CInstance* b = Place(kObjB, kSpriteBox, 0, 0, 0, 0, 9, 9);
    StartTree({a, b});
    Collision_MarkMoved(b);

    InstanceMap_Remove(b);
    Room_UnlinkInstance(Run_Room, b);
    delete b;
    EXPECT_EQ(MovedList.first, nullptr);
    EXPECT_EQ(CollisionCheckList.first, a);
    Collision_UpdateMoved();
    Collision_ProcessEvents();  // would reach the deleted instance through the tree
    EXPECT_TRUE(s_Fired.empty());
}

TEST_F(Collision, ListsHoldAnInstanceOnce)
{
    g_CollisionTreeInUse = true;
    CInstance* a = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    CInstance* b = Place(kObjA, kSpriteBox, 0, 0, 0, 0, 9, 9);
    Collision_MarkMoved(a);
    Collision_MarkMoved(b);
    Collision_MarkMoved(a);  // back to the front, not twice
    std::vector<CInstance*> order;
    for (CInstance* i = CollisionCheckList.first; i != nullptr; i = i->collision_link.next) order.push_back(i);
    EXPECT_EQ(order, (std::vector<CInstance*>{a, b}));
    EXPECT_EQ(MovedList.first, a);
    Collision_RemoveInstance(a);
    EXPECT_EQ(CollisionCheckList.first, b);
    EXPECT_EQ(MovedList.first, b);
    EXPECT_EQ(b->collision_link.prev, nullptr);
}

// Game code may put an instance anywhere a float reaches. Its box then stops
// at the ends of the integer range in order, and the tree holding it among a
// dozen others (splits measure boxes spanning the whole range) and every
// query against it stay defined: the sanitizer build halts on any overflow
// or out-of-range conversion on the way.
TEST_F(Collision, FarPositionsKeepOrderedBoxesAndDefinedQueries)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, angle;
    } cases[] = {
        {-3e9f, 0, 0}, {3e9f, 0, 0},     {0, 3e9f, 0}, {0, -1e20f, 30}, {1e20f, 3e9f, 30},
        {inf, -inf, 0}, {-inf, inf, 30}, {nan, 0, 0}, {0, nan, 30},
    };
    AddCollisionHandler(kObjA, kObjB);
    for (const Case& c : cases) {
        const std::string name = "x " + std::to_string(c.x) + " y " + std::to_string(c.y) + " angle " +
                                 std::to_string(c.angle);
        g_CollisionTreeInUse = true;
        Collision_Init();
        Collision_ResetTree();
        std::vector<CInstance*> placed;
        for (int32_t i = 0; i < 12; ++i) placed.push_back(Place(kObjB, kSpriteBox, float(i * 20), 0, 0, 0, 0, 0));
        // Three at the far place: masks that never share a pixel (so the
        // precise test walks every pixel of the overlap) and a turned box.
        CInstance* far = Place(kObjA, kSpriteDiagonal, 0, 0, 0, 0, 0, 0);
        CInstance* twin = Place(kObjB, kSpriteAntiDiagonal, 0, 0, 0, 0, 0, 0);
        CInstance* turned = Place(kObjB, kSpriteRotated, 0, 0, 0, 0, 0, 0);
        const std::initializer_list<CInstance*> farOnes = {far, twin, turned};
        placed.insert(placed.end(), farOnes);
        for (CInstance* instance : placed) Collision_AddInstance(instance);
        for (CInstance* instance : farOnes) {
            Instance_SetImageAngle(instance, c.angle);
            Instance_SetPosition(instance, c.x, c.y);
        }
        Collision_ProcessEvents();

        for (CInstance* instance : farOnes) {
            Instance_RefreshBBox(instance);
            EXPECT_LE(instance->bbox_left, instance->bbox_right) << name;
            EXPECT_LE(instance->bbox_top, instance->bbox_bottom) << name;
        }
        if (!std::isnan(c.x) && !std::isnan(c.y)) {
            EXPECT_FALSE(Instance_CollidesWith(far, placed[0], false)) << name << ": the box reached the origin";
        }
        // Standing on one place, the two masks never share a pixel and the
        // turned box covers the set one.
        EXPECT_FALSE(Instance_CollidesWith(far, twin, true)) << name;
        EXPECT_TRUE(Instance_CollidesWith(far, turned, true)) << name;
        // The set pixel at the origin; a rectangle from halfway out to past
        // the place, which takes in the box at the range's end; an ellipse
        // about the place as wide again; a line from halfway out into the
        // middle of the turned box.
        EXPECT_TRUE(Instance_CollisionPoint(far, c.x, c.y, true)) << name;
        EXPECT_TRUE(Instance_CollisionRectangle(far, c.x / 2 - 5, c.y / 2 - 5, c.x + 5, c.y + 5, true)) << name;
        EXPECT_TRUE(Instance_CollisionEllipse(far, c.x / 2 - 5, c.y / 2 - 5, c.x * 1.5f + 5, c.y * 1.5f + 5, true))
            << name;
        EXPECT_TRUE(Instance_CollisionLine(turned, c.x / 2, c.y / 2, c.x, c.y, true)) << name;
        EXPECT_TRUE(Instance_CollisionEllipse(far, -inf, -inf, inf, inf, true)) << name << ": an ellipse over all";
        // A place near the origin is no part of a far one.
        if (std::isinf(c.x) || std::fabs(c.x) > 2147483648.0f || std::isinf(c.y) || std::fabs(c.y) > 2147483648.0f) {
            EXPECT_FALSE(Instance_CollisionRectangle(far, -100, -100, 100, 100, false)) << name;
            EXPECT_FALSE(Instance_CollisionPoint(far, 0, 0, false)) << name;
        }
        for (CInstance* instance : placed) instance->marked = 1;  // out of the way of the next case
        Collision_Free();
    }
}

// Game code may set a frame no sprite has, as far as a float reaches: the
// precise test and a change of sprite read it as a frame at the range's end,
// and the sanitizer build halts on any conversion that does not fit.
TEST_F(Collision, AFrameFarPastTheRangeIsReadDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float index : {1e20f, -1e20f, 3e9f, -3e9f, inf, -inf, nan}) {
        const std::string name = "image_index " + std::to_string(index);
        g_CollisionTreeInUse = true;
        Collision_Init();
        Collision_ResetTree();
        CInstance* one = Place(kObjA, kSpriteDiagonal, 0, 0, 0, 0, 0, 0);
        CInstance* other = Place(kObjB, kSpriteAntiDiagonal, 0, 0, 0, 0, 0, 0);
        for (CInstance* instance : {one, other}) {
            Collision_AddInstance(instance);
            instance->image_index = index;
        }
        Collision_ProcessEvents();
        EXPECT_TRUE(s_Fired.empty()) << name << ": neither has a collision event";
        // Each sprite has one frame, which any frame number names.
        EXPECT_FALSE(Instance_CollidesWith(one, other, true)) << name;
        EXPECT_TRUE(Instance_CollisionPoint(one, 1, 1, true)) << name;
        EXPECT_FALSE(Instance_CollisionPoint(one, 1, 0, true)) << name;
        EXPECT_TRUE(Instance_CollisionPoint(other, 1, 0, true)) << name;
        Instance_SetSpriteIndex(one, kSpriteDiagonal);
        if (index > 0) {
            EXPECT_EQ(one->image_index, 0.0f) << name << ": a frame past the last starts again";
        }
        for (CInstance* instance : {one, other}) instance->marked = 1;
        Collision_Free();
    }
}

// The tree is searched under a query's rectangle: wherever its corners lie,
// past the integer range or NaN, it hands the exact test every instance a
// scan of the object's list finds.
TEST_F(Collision, TheTreeFindsWhatAScanFindsWhereverTheCornersLie)
{
    StandNearAndFar();
    std::vector<CInstance*> everyone = m_Crowd;
    for (const FarShip& far : m_Far) everyone.push_back(far.ship);
    CInstance* mover = Stand(kObjA, 500, 500);
    const std::vector<float> values = FarValues();
    for (const float a : values)
        for (const float b : values) {
            // A place query from (a, b) against the pairs a scan finds; a
            // bounce from there at speeds as far stays defined.
            const bool meets = Collision_PlaceMeeting(mover, a, b, kObjB);
            Instance_SetPosition(mover, a, b);
            Instance_ComputeBBox(mover, false);
            bool scanned = false;
            for (CInstance* other : everyone) scanned = scanned || Instance_CollidesWith(mover, other, true);
            EXPECT_EQ(meets, scanned) << "place " << a << "," << b;
            Instance_SetHSpeed(mover, b);
            Instance_SetVSpeed(mover, a);
            Move_Bounce(mover, false, true);
            Move_Bounce(mover, true, true);
            Instance_SetSpeed(mover, 0);
            Instance_SetPosition(mover, 500, 500);

            struct Corners {
                float x1, y1, x2, y2;
            };
            for (const Corners& q : {Corners{a, a, b, b}, Corners{a, b, b, a}, Corners{a, 5, b, 5}}) {
                const std::string name = std::to_string(q.x1) + "," + std::to_string(q.y1) + " to " +
                                         std::to_string(q.x2) + "," + std::to_string(q.y2);
                const CollisionQuery query{nullptr, kObjB, false, q.x1, q.y1, q.x2, q.y2};
                InstanceMatches byTree;
                Collision_Rectangle(nullptr, q.x1, q.y1, q.x2, q.y2, kObjB, false, false, &byTree);
                EXPECT_EQ(Ids(byTree), Ids(Scanned(query, [&](CInstance* candidate) {
                              return Instance_CollisionRectangle(candidate, q.x1, q.y1, q.x2, q.y2, false);
                          }))) << "rectangle " << name;
                byTree.clear();
                Collision_Line(nullptr, q.x1, q.y1, q.x2, q.y2, kObjB, false, false, &byTree);
                EXPECT_EQ(Ids(byTree), Ids(Scanned(query, [&](CInstance* candidate) {
                              return Instance_CollisionLine(candidate, q.x1, q.y1, q.x2, q.y2, false);
                          }))) << "line " << name;
            }
        }
}

// Boxes stop at the ends of the integer range. A query over all of it, from
// wherever past the ends, finds every instance; one far out finds the ships
// standing far out there, and none of the room's.
TEST_F(Collision, AQueryOverEverythingFindsEverythingAndAFarOneWhatStandsFar)
{
    StandNearAndFar();
    const size_t everyone = m_Crowd.size() + m_Far.size();
    for (const float big : {2147483648.0f, 3e9f, 1e20f, std::numeric_limits<float>::infinity()}) {
        InstanceMatches found;
        Collision_Rectangle(nullptr, -big, -big, big, big, kObjB, true, false, &found);
        EXPECT_EQ(found.size(), everyone) << "rectangle to " << big;
        found.clear();
        Collision_Ellipse(nullptr, -big, -big, big, big, kObjB, true, false, &found);
        EXPECT_EQ(found.size(), everyone) << "ellipse to " << big;
    }
    CInstance* mover = Stand(kObjA, 500, 500);
    for (const FarShip& far : m_Far) {
        if (!PastTheRange(far.value)) continue;
        const std::string name = std::string(far.onX ? "x " : "y ") + std::to_string(far.value);
        // Across the ship's ten pixels on the other axis.
        const float x1 = far.onX ? far.value : 0, y1 = far.onX ? 0 : far.value;
        const float x2 = far.onX ? far.value : 9, y2 = far.onX ? 9 : far.value;
        const float px = far.onX ? far.value : 5, py = far.onX ? 5 : far.value;
        // An ellipse about the place, as wide as the place is far, its centre
        // five pixels off the ship across the other axis.
        const float half = std::isinf(far.value) ? 0.0f : std::fabs(far.value) / 2;
        const float ex1 = far.onX ? far.value - half : -15, ey1 = far.onX ? -15 : far.value - half;
        const float ex2 = far.onX ? far.value + half : 5, ey2 = far.onX ? 5 : far.value + half;
        InstanceMatches point, rectangle, ellipse, wide, line, place;
        Collision_Point(nullptr, px, py, kObjB, true, false, &point);
        Collision_Rectangle(nullptr, x1, y1, x2, y2, kObjB, true, false, &rectangle);
        Collision_Ellipse(nullptr, x1, y1, x2, y2, kObjB, true, false, &ellipse);
        Collision_Ellipse(nullptr, ex1, ey1, ex2, ey2, kObjB, true, false, &wide);
        Collision_Line(nullptr, x1, y1, x2, y2, kObjB, true, false, &line);
        Instance_FindAtPlace(mover, x1, y1, kObjB, &place);
        for (const auto& [what, found] : {std::pair{"point", &point}, std::pair{"rectangle", &rectangle},
                                          std::pair{"ellipse", &ellipse}, std::pair{"wide ellipse", &wide},
                                          std::pair{"line", &line},
                                          std::pair{"place", &place}}) {
            EXPECT_NE(std::find(found->begin(), found->end(), far.ship), found->end())
                << what << " at " << name << " misses the ship there";
            for (CInstance* near : m_Crowd)
                EXPECT_EQ(std::find(found->begin(), found->end(), near), found->end())
                    << what << " at " << name << " finds ship " << near->id;
        }
        EXPECT_TRUE(Collision_PlaceMeeting(mover, x1, y1, kObjB)) << name;
    }
}

// A move as long as game code likes ends where it meets something or where
// a step no longer moves the instance; past everything that can block it the
// rest of the way is summed without a test at every step. A far instance
// inside another comes out where a step takes it out, or stays.
TEST_F(Collision, AMoveAsFarAsAFloatReachesEndsAtContactOrWhereStepsStopMoving)
{
    StartTree({});
    for (int32_t i = 0; i < 5; ++i) Stand(kObjB, float(i * 20), 0, true);  // a wall along the top: 0 … 89
    CInstance* ship = Stand(kObjA, 0, 300);
    struct Case {
        const char* name;
        float x, y, direction, distance;
        bool againstAll;
        float endX, endY;
    } cases[] = {
        {"up into the wall", 0, 300, 90, 3e9f, true, 0, 10},
        {"up into the solid wall", 0, 300, 90, 1e20f, false, 0, 10},
        {"right, clear of it", 0, 300, 0, 3e9f, true, 16777216.0f, 300},
        {"left, clear of it", 200, 300, 180, 1e20f, true, -16777216.0f, 300},
        {"down, away from it", 0, 300, 270, 2147483648.0f, false, 0, 16777216.0f},
        {"a distance the integers end at", 0, 300, 0, 2147483647.0f, true, 16777216.0f, 300},
        {"a few steps", 0, 300, 0, 7.4f, true, 7, 300},
    };
    for (const Case& c : cases) {
        Instance_SetPosition(ship, c.x, c.y);
        Move_Contact(ship, c.direction, c.distance, c.againstAll);
        // Along an axis a step's other part is a trace, not nothing.
        EXPECT_NEAR(ship->x, c.endX, 1e-3) << c.name;
        EXPECT_NEAR(ship->y, c.endY, 1e-3) << c.name;
    }

    CInstance* blocker = Stand(kObjB, 3e9f, 0, true);
    // Between two far blockers, clear of both: a step along x does not move it.
    Stand(kObjB, 3e9f, 40, true);
    Instance_SetPosition(ship, 3e9f, 20);
    Move_Contact(ship, 0, 1e20f, true);
    EXPECT_FLOAT_EQ(ship->x, 3e9f);
    EXPECT_FLOAT_EQ(ship->y, 20.0f);
    Instance_SetPosition(ship, 3e9f, 0);
    EXPECT_FALSE(Move_Outside(ship, 0, 1e20f, true)) << "a step along x does not move it";
    EXPECT_FLOAT_EQ(ship->x, 3e9f);
    EXPECT_TRUE(Move_Outside(ship, 90, 1e20f, true)) << "up and out";
    EXPECT_FLOAT_EQ(ship->y, -10.0f);
    EXPECT_FALSE(Instance_CollidesWith(ship, blocker, true));
}

}  // namespace
