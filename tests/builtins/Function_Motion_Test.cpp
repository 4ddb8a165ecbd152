// The motion builtins of the calling instance, called by name as compiled
// code calls them, in a small room of ten-pixel boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "builtins/Function_Motion.h"
#include "foundation/Random.h"
#include "support/BuiltinCall.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Main.h"
#include "world/Room_Main.h"

namespace {

// obj_ship and obj_wall; sprite 0 a ten-pixel box with its origin at the top
// left corner, sprite 1 the same box drawn five pixels right of its origin.
class Motion : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_ship", -100}, {"obj_wall", -100}});
        WorldSprite_Set(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
        WorldSprite_Set(1, SpriteDouble::Box(15, 10, 0, 0, 5, 0, 14, 9));
        Run_Room->m_Width = 640;
        Run_Room->m_Height = 480;
        Random_SetSeed(1234);
    }
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Room_FreeAll();
        Object_Free();
    }
    CInstance* Add(int32_t id, int32_t objectIndex, float x, float y, bool solid = false, int32_t sprite = 0)
    {
        return World_AddAt(id, objectIndex, x, y, solid, sprite);
    }
    double Call(const char* name, std::vector<double> numbers, CInstance* self)
    {
        return CallForReal(name, std::move(numbers), self);
    }
    BuiltinRegistryScope m_registry;
    SpriteDouble m_sprites;
};

TEST_F(Motion, MoveRandomKeepsTheBoxInTheRoomOnTheGridAndOffSolids)
{
    Run_Room->m_Width = 40;
    Run_Room->m_Height = 20;
    CInstance* bare = Add(100001, 0, 0, 0);
    bare->sprite_index = -1;
    for (int i = 0; i < 200; ++i) {
        Call("move_random", {0, 0}, bare);
        ASSERT_GE(bare->x, 0.0f);
        ASSERT_LE(bare->x, 39.0f);
        ASSERT_GE(bare->y, 0.0f);
        ASSERT_LE(bare->y, 19.0f);
    }

    // The box lies five pixels right of the origin, so the origin may go to -5.
    CInstance* offset = Add(100002, 0, 0, 0, false, 1);
    float lowest = 1000.0f;
    for (int i = 0; i < 400; ++i) {
        Call("move_random", {0, 5}, offset);
        lowest = std::min(lowest, offset->x);
        ASSERT_GE(offset->bbox_left, 0);
        ASSERT_LE(offset->bbox_right, 40);
        ASSERT_EQ(int(offset->y) % 5, 0);
    }
    EXPECT_LT(lowest, 0.0f);

    // A solid wall over everything but the bottom right corner.
    CInstance* wall = Add(100003, 1, 0, 0, true);
    wall->image_xscale = 3.0f;
    wall->image_yscale = 1.0f;
    Instance_SetPosition(wall, 0, 0);
    CInstance* ship = Add(100004, 0, 0, 10);
    for (int i = 0; i < 20; ++i) {
        Call("move_random", {10, 10}, ship);
        ASSERT_FALSE(ship->x == 0.0f && ship->y == 0.0f);
        ASSERT_TRUE(ship->x >= 30.0f || ship->y >= 10.0f) << ship->x << "," << ship->y;
    }
}

TEST_F(Motion, MoveRandomWithAnEmptyRangeStaysOnItsOnlyPlace)
{
    // The box is exactly as wide and as high as the room: one place is left.
    Run_Room->m_Width = 10;
    Run_Room->m_Height = 10;
    CInstance* ship = Add(100001, 0, 3, 3);
    Call("move_random", {0, 0}, ship);
    EXPECT_EQ(ship->x, 0.0f);
    EXPECT_EQ(ship->y, 0.0f);

    Run_Room->m_Width = 0;
    Run_Room->m_Height = 0;
    ship->sprite_index = -1;
    Call("move_random", {4, 4}, ship);
    EXPECT_EQ(ship->x, 0.0f);
    EXPECT_EQ(ship->y, 0.0f);
}

TEST_F(Motion, WrapSnapAndMotionVectors)
{
    CInstance* ship = Add(100001, 0, 0, 0);
    struct Wrap {
        float x, y;
        bool hor, vert;
        float margin, endX, endY;
    } wraps[] = {
        {-1, 5, true, false, 0, 639, 5},
        {-1, -1, false, true, 0, -1, 479},
        {-5, 5, true, true, 10, -5, 5},       // within the margin
        {-11, 5, true, true, 10, 649, 5},
        {641, 490, true, true, 0, 1, 10},
        {640, 480, true, true, 0, 640, 480},  // strict comparisons
    };
    for (const Wrap& w : wraps) {
        Instance_SetPosition(ship, w.x, w.y);
        Call("move_wrap", {double(w.hor), double(w.vert), w.margin}, ship);
        EXPECT_FLOAT_EQ(ship->x, w.endX) << w.x << "," << w.y;
        EXPECT_FLOAT_EQ(ship->y, w.endY) << w.x << "," << w.y;
    }

    struct Snapped {
        float x, y;
        double hsnap, vsnap, expected;
    } snaps[] = {
        {32, 48, 16, 16, 1}, {33, 48, 16, 16, 0}, {33, 48, 0, 16, 1}, {33, 47, 0, 16, 0},
        {32.0005f, 48, 16, 16, 1}, {33, 47, -4, 0, 1},
    };
    for (const Snapped& s : snaps) {
        Instance_SetPosition(ship, s.x, s.y);
        EXPECT_EQ(Call("place_snapped", {s.hsnap, s.vsnap}, ship), s.expected) << s.x << "," << s.y;
    }

    Call("motion_set", {90, 4}, ship);
    EXPECT_NEAR(ship->vspeed, -4.0f, 1e-4);
    EXPECT_NEAR(ship->hspeed, 0.0f, 1e-4);
    Call("motion_add", {0, 3}, ship);
    EXPECT_NEAR(ship->hspeed, 3.0f, 1e-4);
    EXPECT_NEAR(ship->speed, 5.0f, 1e-4);
    EXPECT_NEAR(ship->direction, 53.130f, 1e-2);
}

TEST_F(Motion, DistancesAreMeasuredFromTheBoundingBox)
{
    CInstance* ship = Add(100001, 0, 100, 100); // box 100 … 109
    struct Case {
        double x, y, expected;
    } cases[] = {{105, 105, 0}, {100, 100, 0}, {90, 105, 10}, {112, 113, 5}, {97, 96, 5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call("distance_to_point", {c.x, c.y}, ship), c.expected) << c.x << "," << c.y;

    EXPECT_EQ(Call("distance_to_object", {1}, ship), 1000000.0);
    EXPECT_EQ(Call("distance_to_object", {0}, ship), 1000000.0);  // never the caller itself
    Add(100002, 1, 130, 100);                                      // gap 30 - 9 = 21
    Add(100003, 1, 100, 115);                                      // gap 6
    Add(100004, 1, 100, 110)->marked = 1;
    EXPECT_FLOAT_EQ(float(Call("distance_to_object", {1}, ship)), 6.0f);
    EXPECT_FLOAT_EQ(float(Call("distance_to_object", {100002}, ship)), 21.0f);
    EXPECT_FLOAT_EQ(float(Call("distance_to_object", {-3}, ship)), 6.0f);
}

// Boxes stop at the ends of the integer range: two ships past either end
// lie more than an integer apart (not a sum that wrapped), and a far ship moved at random comes into
// the room, its box measured where the room's origin is.
TEST_F(Motion, FarShipsMeasureTheirGapAndMoveIntoTheRoom)
{
    CInstance* west = Add(100001, 0, -1e20f, 0);
    Add(100002, 1, 1e20f, 0);
    // Further than the builtin measures: its answer for nothing near.
    EXPECT_EQ(Call("distance_to_object", {1}, west), 1000000.0);
    EXPECT_EQ(Call("distance_to_object", {0}, Instance_FindById(100002)), 1000000.0);

    int32_t id = 100010;
    for (const float far : {3e9f, -3e9f, 1e10f, -1e20f, 2147483648.0f}) {
        CInstance* ship = Add(id++, 0, far, far);
        Call("move_random", {0, 0}, ship);
        Instance_RefreshBBox(ship);
        EXPECT_GE(ship->bbox_left, 0) << far;
        EXPECT_LE(ship->bbox_right, 640) << far;
        EXPECT_GE(ship->bbox_top, 0) << far;
        EXPECT_LE(ship->bbox_bottom, 480) << far;
        ship->marked = 1;
    }
    // A box reaching from its origin left past the range: its origin comes
    // no further left than the room's, and the sums past the range stay
    // defined.
    CInstance* wide = Add(id, 0, 0, 0);
    wide->image_xscale = -1e20f;
    Instance_SetPosition(wide, 1, 0);
    Call("move_random", {7, 0}, wide);
    EXPECT_GE(wide->x, 0.0f);
    EXPECT_TRUE(std::isfinite(wide->x));

    // Boxes over the whole range from the room's origin, and all past its
    // end: the span of places, the sums and a large grid's step stop at the
    // range's ends.
    WorldSprite_Set(2, SpriteDouble::Box(10, 10, 5, 5, 0, 0, 9, 9));
    WorldSprite_Set(3, SpriteDouble::Box(10, 10, -1, 0, 0, 0, 9, 9));
    for (const auto& [sprite, snap] : {std::pair{2, 7}, std::pair{3, 1073741825}}) {
        CInstance* huge = Add(++id, 0, 0, 0, false, sprite);
        huge->image_xscale = 1e20f;
        Instance_SetPosition(huge, 1, 0);
        Call("move_random", {double(snap), 0}, huge);
        EXPECT_TRUE(std::isfinite(huge->x)) << sprite;
        huge->marked = 1;
    }
}

TEST_F(Motion, MoveContactComesOutOfASolidAlongTheDirection)
{
    Add(100002, 1, 50, 0, true);
    CInstance* ship = Add(100001, 0, 0, 0);
    Call("move_contact", {0}, ship);
    EXPECT_FLOAT_EQ(ship->x, 40.0f);
    Instance_SetPosition(ship, 45, 0);
    Call("move_contact", {0}, ship);  // inside: moves out forwards
    EXPECT_FLOAT_EQ(ship->x, 60.0f);

    // move_bounce is move_bounce_solid: a wall on the right turns hspeed only.
    Instance_SetPosition(ship, 38, 0);
    Instance_SetHSpeed(ship, 4);
    Instance_SetVSpeed(ship, 2);
    Call("move_bounce", {0}, ship);
    EXPECT_FLOAT_EQ(ship->hspeed, -4.0f);
    EXPECT_FLOAT_EQ(ship->vspeed, 2.0f);
}

TEST_F(Motion, TransitionsAreGone)
{
    EXPECT_EQ(Call("transition_define", {1, 2}, nullptr), -1.0);
    EXPECT_EQ(Call("transition_exists", {1}, nullptr), -1.0);
}

} // namespace
