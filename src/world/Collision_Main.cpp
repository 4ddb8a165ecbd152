#include "world/Collision_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "draw/Sprite_Collision.h"
#include "draw/Sprite_Main.h"
#include "foundation/Profiler.h"
#include "foundation/RValue.h"
#include "draw/skeleton/Skeleton_Collision.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "world/Event_Lists.h"
#include "world/Instance_Main.h"
#include "world/Instance_Skeleton.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

InstanceRTree* CollisionTree = nullptr;
CollisionInstanceList MovedList{nullptr, &CInstance::moved_link};
CollisionInstanceList CollisionCheckList{nullptr, &CInstance::collision_link};

namespace {

constexpr int kTreePoolBlock = 1024;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

struct CandidatePair {
    CInstance* query;
    CInstance* found;
};
// Reused between passes.
std::vector<CandidatePair> s_Pairs;
std::vector<CInstance*> s_RecheckOrder;
int32_t s_CollisionPass = 0;

// The rectangle with its corners in order.
InstanceRTree::Rect OrderedRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

InstanceRTree::Rect BoxOf(const CInstance* instance)
{
    return OrderedRect(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom);
}

void RefreshBox(CInstance* instance)
{
    if (instance->bbox_dirty) Instance_RefreshBBox(instance);
}

bool CollisionsOn(const CInstance* instance)
{
    return instance->object != nullptr && (instance->object->flags & OBJECT_COLLISIONS_ON) != 0;
}

void EnsureTree()
{
    if (CollisionTree == nullptr) CollisionTree = new InstanceRTree(kTreePoolBlock);
}

void NewTree()
{
    delete CollisionTree;
    CollisionTree = new InstanceRTree(kTreePoolBlock);
}

// Removes under the rectangle, then once more under the whole tree's cover.
void TreeRemove(const InstanceRTree::Rect& rect, CInstance* instance)
{
    if (CollisionTree->Remove(rect, instance)) CollisionTree->Remove(CollisionTree->RootCover(), instance);
}

const SpriteFacts* MaskFacts(const CInstance* instance)
{
    const SpriteFacts* facts = WorldSprite_Get(Instance_MaskSprite(instance));
    return facts != nullptr && facts->frame_count > 0 ? facts : nullptr;
}

// A real rounded to the nearest integer, halves away from zero, at the ends
// of the integer range the end.
int32_t RoundToInt32(double value)
{
    return Real_TruncToInt32(std::round(value));
}

// Precise-test positions: truncated while the tree is on without rounding,
// else rounded to the nearest integer.
int32_t TestPosition(float value)
{
    if (g_CollisionTreeInUse && !g_CollisionRounding) return Real_TruncToInt32(value);
    return RoundToInt32(value);
}

// The precise walks place a mask at its test position, which stops at the
// ends of the integer range, and its box stops there too: past them the
// instance's pixels are walked that far short of where it stands. A query's
// area is moved as far, so that it meets the pixels of the place it names.
struct FrameShift {
    double x = 0, y = 0;
};

FrameShift FrameShiftOf(const CInstance* instance)
{
    auto shift = [](float value) {
        if (!std::isfinite(value)) return 0.0;
        const double whole = g_CollisionTreeInUse && !g_CollisionRounding ? std::trunc(value) : std::round(value);
        return whole - TestPosition(value);
    };
    return {shift(instance->x), shift(instance->y)};
}

// A convex outline for the separating-axis test: a rotated rectangle (four
// integer corners, its axes the normals of edges 0-1 and 1-2) or a segment
// (two points, one axis).
struct Outline {
    int points;
    double x[4], y[4];
};

// Where outlines are measured from: the room's origin, or past the integer
// range the instance's own place, so that far out its few pixels are not
// lost in the size of the coordinates. Far floats are whole numbers.
struct OutlineOrigin {
    double x = 0, y = 0;
};

OutlineOrigin OutlineOriginOf(const CInstance* instance)
{
    auto far = [](float value) {
        return std::isfinite(value) && std::fabs(value) >= 2147483648.0f ? double(value) : 0.0;
    };
    return {far(instance->x), far(instance->y)};
}

Outline InstanceQuad(const CInstance* instance, const SpriteFacts& facts, const OutlineOrigin& origin)
{
    double x0 = (std::min(facts.bbox_left, facts.bbox_right) - facts.xorigin) * double(instance->image_xscale);
    double x1 = (std::max(facts.bbox_left, facts.bbox_right) - facts.xorigin + 1) * double(instance->image_xscale);
    double y0 = (std::min(facts.bbox_top, facts.bbox_bottom) - facts.yorigin) * double(instance->image_yscale);
    double y1 = (std::max(facts.bbox_top, facts.bbox_bottom) - facts.yorigin + 1) * double(instance->image_yscale);
    double a = double(instance->image_angle) * kDegreesToRadians;
    double c = std::cos(a), s = std::sin(a);
    const double px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
    Outline quad{4, {}, {}};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = std::round(instance->x - origin.x + px[i] * c + py[i] * s);
        quad.y[i] = std::round(instance->y - origin.y + py[i] * c - px[i] * s);
    }
    return quad;
}

void Project(const Outline& shape, double ax, double ay, double& lo, double& hi)
{
    lo = hi = shape.x[0] * ax + shape.y[0] * ay;
    for (int i = 1; i < shape.points; ++i) {
        double p = shape.x[i] * ax + shape.y[i] * ay;
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// Touching counts as separated. A collapsed edge gives no axis.
bool OutlinesOverlap(const Outline& a, const Outline& b)
{
    for (const Outline* shape : {&a, &b})
        for (int e = 0; e < std::min(shape->points - 1, 2); ++e) {
            double dx = shape->x[e + 1] - shape->x[e], dy = shape->y[e + 1] - shape->y[e];
            double length = std::sqrt(dx * dx + dy * dy);
            if (length == 0.0) continue;
            double ax = -dy / length, ay = dx / length;
            double aLo, aHi, bLo, bHi;
            Project(a, ax, ay, aLo, aHi);
            Project(b, ax, ay, bLo, bHi);
            if (aLo >= bHi || bLo >= aHi) return false;
        }
    return true;
}

bool UsesRotatedRectangle(const SpriteFacts& facts)
{
    return facts.collision_kind == kSpriteCollisionPrecise || facts.collision_kind == kSpriteCollisionRotatedRect;
}

// Whether a pixel of the room lands on a set bit of the instance's mask,
// undoing its position, angle and scale.
struct MaskPlacement {
    int32_t sprite, frame;
    double x, y, c, s, xscale, yscale;
    const SpriteFacts* facts;
};

MaskPlacement PlaceMask(const CInstance* instance, const SpriteFacts& facts)
{
    double a = double(instance->image_angle) * kDegreesToRadians;
    return {Instance_MaskSprite(instance), Real_TruncToInt32(instance->image_index),
            double(TestPosition(instance->x)), double(TestPosition(instance->y)),
            std::cos(a), std::sin(a), double(instance->image_xscale), double(instance->image_yscale),
            &facts};
}

bool MaskHit(const MaskPlacement& m, int32_t px, int32_t py)
{
    if (m.xscale == 0.0 || m.yscale == 0.0) return false;
    double dx = px + 0.5 - m.x, dy = py + 0.5 - m.y;
    int32_t lx = Real_TruncToInt32(std::floor((dx * m.c - dy * m.s) / m.xscale + m.facts->xorigin));
    int32_t ly = Real_TruncToInt32(std::floor((dx * m.s + dy * m.c) / m.yscale + m.facts->yorigin));
    // A sprite without masks (a rectangle or rotated rectangle sprite met by
    // a precise one) is solid all over its box.
    if (!SpriteFacts_HasMasks(*m.facts))
        return lx >= m.facts->bbox_left && lx <= m.facts->bbox_right && ly >= m.facts->bbox_top &&
               ly <= m.facts->bbox_bottom;
    return WorldSprite_MaskBit(m.sprite, m.frame, lx, ly);
}

// The sprite of the sprite list behind an instance's mask, when there is one:
// its own precise tests then answer. Sprites the world only knows by their
// facts keep the world's mask walk.
CSprite* ListSprite(const CInstance* instance)
{
    return Sprite_Data(Instance_MaskSprite(instance));
}

SpritePlacement PlacementOf(const CInstance* instance)
{
    SpritePlacement p;
    p.frame = Real_TruncToInt32(std::floor(instance->image_index));
    p.box = {instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
    p.x = TestPosition(instance->x);
    p.y = TestPosition(instance->y);
    p.xscale = instance->image_xscale;
    p.yscale = instance->image_yscale;
    p.angle = instance->image_angle;
    return p;
}

// Both masks set on one pixel of the boxes' overlap.
bool MasksMeet(const CInstance* a, const SpriteFacts& fa, const CInstance* b, const SpriteFacts& fb)
{
    CSprite* sa = ListSprite(a);
    CSprite* sb = ListSprite(b);
    if (sa != nullptr && sb != nullptr) return CSprite_CollideSprite(sa, PlacementOf(a), sb, PlacementOf(b));
    MaskPlacement ma = PlaceMask(a, fa), mb = PlaceMask(b, fb);
    int32_t left = std::max(a->bbox_left, b->bbox_left), right = std::min(a->bbox_right, b->bbox_right);
    int32_t top = std::max(a->bbox_top, b->bbox_top), bottom = std::min(a->bbox_bottom, b->bbox_bottom);
    // Counted wide: a box may end at the end of the integer range.
    for (int64_t py = top; py <= bottom; ++py)
        for (int64_t px = left; px <= right; ++px)
            if (MaskHit(ma, int32_t(px), int32_t(py)) && MaskHit(mb, int32_t(px), int32_t(py))) return true;
    return false;
}

// Whole-number centre and half-axes, each division truncating. The corners
// are whole numbers taken as reals: they may lie past the integer range.
bool PointInEllipse(double l, double t, double r, double b, double px, double py)
{
    double cx = std::trunc((l + r) / 2), cy = std::trunc((t + b) / 2);
    double ax = std::trunc((r - l) / 2), ay = std::trunc((b - t) / 2);
    double dx = px - cx, dy = py - cy;
    double nx = ax != 0.0 ? dx / ax : (dx == 0.0 ? 0.0 : 2.0);
    double ny = ay != 0.0 ? dy / ay : (dy == 0.0 ? 0.0 : 2.0);
    return nx * nx + ny * ny <= 1.0;
}

// A set mask pixel inside the rectangle, or inside the ellipse inscribed in it.
// The area's corners are whole numbers in order, taken as reals: an ellipse
// keeps its shape past the integer range.
bool MaskMeetsArea(const CInstance* instance, const SpriteFacts& facts, double l, double t, double r, double b,
                   bool ellipse)
{
    const int32_t x1 = Real_TruncToInt32(l), y1 = Real_TruncToInt32(t);
    const int32_t x2 = Real_TruncToInt32(r), y2 = Real_TruncToInt32(b);
    if (CSprite* sprite = ListSprite(instance))
        return ellipse ? CSprite_CollideEllipse(sprite, PlacementOf(instance), {l, t, r, b})
                       : CSprite_CollideRectangle(sprite, PlacementOf(instance), {x1, y1, x2, y2});
    MaskPlacement m = PlaceMask(instance, facts);
    int32_t left = std::max(instance->bbox_left, x1), right = std::min(instance->bbox_right, x2);
    int32_t top = std::max(instance->bbox_top, y1), bottom = std::min(instance->bbox_bottom, y2);
    for (int64_t py = top; py <= bottom; ++py)
        for (int64_t px = left; px <= right; ++px)
            if ((!ellipse || PointInEllipse(l, t, r, b, double(px), double(py))) &&
                MaskHit(m, int32_t(px), int32_t(py)))
                return true;
    return false;
}

// The pixels along the segment, sampled at most one pixel apart.
bool MaskMeetsSegment(const CInstance* instance, const SpriteFacts& facts, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2)
{
    if (CSprite* sprite = ListSprite(instance)) return CSprite_CollideLine(sprite, PlacementOf(instance), x1, y1, x2, y2);
    MaskPlacement m = PlaceMask(instance, facts);
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    for (int64_t i = 0; i <= steps; ++i) {
        double t = steps == 0 ? 0.0 : double(i) / double(steps);
        int32_t px = RoundToInt32(x1 + double(dx) * t), py = RoundToInt32(y1 + double(dy) * t);
        if (px >= instance->bbox_left && px <= instance->bbox_right && py >= instance->bbox_top &&
            py <= instance->bbox_bottom && MaskHit(m, px, py))
            return true;
    }
    return false;
}

// The skeleton state of an instance whose sprite is a skeleton sprite (made
// on first use), with the instance's box taken from its pose; other
// instances refresh a stale box and have none.
CSkeletonInstance* RefreshShape(CInstance* instance)
{
    if (Skeleton_InstanceState(instance) == nullptr) {
        RefreshBox(instance);
        return nullptr;
    }
    Instance_ComputeBBox(instance, true);
    // Game code run by the pose's events may have changed the sprite.
    return instance->skeleton;
}

bool BoxesOverlap(const CInstance* a, const CInstance* b)
{
    return b->bbox_left <= a->bbox_right && a->bbox_left <= b->bbox_right && b->bbox_top <= a->bbox_bottom &&
           a->bbox_top <= b->bbox_bottom;
}

// A skeleton instance against any other: their boxes, then, when precise is
// asked and either sprite is precise, the skeleton's polygons against the
// other's skeleton or mask.
bool SkeletonCollidesWith(CInstance* a, CSkeletonInstance* sa, CInstance* b, CSkeletonInstance* sb, bool precise)
{
    if (!BoxesOverlap(a, b)) return false;
    const SpriteFacts* fb = MaskFacts(b);
    if (fb == nullptr) return false;
    const SpriteFacts* fa = WorldSprite_Get(a->sprite_index);
    const bool anyPrecise = fb->collision_kind == kSpriteCollisionPrecise ||
                            (fa != nullptr && fa->collision_kind == kSpriteCollisionPrecise);
    if (!precise || !anyPrecise) return true;
    SkeletonCurrentScope current(a);
    if (sb != nullptr) return CSkeletonInstance_CollideSkeleton(sa, Skeleton_InstancePlacement(a), sb, Skeleton_InstancePlacement(b));
    CSprite* sprite = ListSprite(b);
    return sprite != nullptr && CSkeletonInstance_CollideSprite(sa, Skeleton_InstancePlacement(a), sprite, PlacementOf(b));
}

// Where a real coordinate lies against the box's edges. A box stops at the
// ends of the integer range, so an edge there stands for everything past it:
// a query far past the range still finds what stands far out.
bool BeforeLeft(const CInstance* instance, double x)
{
    return instance->bbox_left != std::numeric_limits<int32_t>::min() && x < instance->bbox_left;
}
bool PastRight(const CInstance* instance, double x)
{
    return instance->bbox_right != std::numeric_limits<int32_t>::max() && x >= double(instance->bbox_right) + 1;
}
bool AboveTop(const CInstance* instance, double y)
{
    return instance->bbox_top != std::numeric_limits<int32_t>::min() && y < instance->bbox_top;
}
bool PastBottom(const CInstance* instance, double y)
{
    return instance->bbox_bottom != std::numeric_limits<int32_t>::max() && y >= double(instance->bbox_bottom) + 1;
}

// Past the last column or row itself (not only its far side).
bool AfterRight(const CInstance* instance, double x)
{
    return instance->bbox_right != std::numeric_limits<int32_t>::max() && x > instance->bbox_right;
}
bool BelowBottom(const CInstance* instance, double y)
{
    return instance->bbox_bottom != std::numeric_limits<int32_t>::max() && y > instance->bbox_bottom;
}

// A query corner rounded to the nearest whole number, halves away from zero;
// an infinite one at the farthest finite place, NaN at 0 as the integer
// corners always took it.
double RoundedCorner(float value)
{
    if (std::isnan(value)) return 0.0;
    return std::round(std::clamp(double(value), -double(std::numeric_limits<float>::max()),
                                 double(std::numeric_limits<float>::max())));
}

bool BoxMissesRectangle(const CInstance* instance, double minX, double minY, double maxX, double maxY)
{
    return PastRight(instance, minX) || BeforeLeft(instance, maxX) || PastBottom(instance, minY) ||
           AboveTop(instance, maxY);
}

bool HasCollisionHandler(const CInstance* instance, const CInstance* other)
{
    return instance->object != nullptr && CObject_FindEvent(instance->object, EVENT_COLLISION, other->object_index);
}

bool PairCallback(CInstance* found, void* context)
{
    auto* query = static_cast<CInstance*>(context);
    if (found != query && (HasCollisionHandler(query, found) || HasCollisionHandler(found, query)) &&
        found->collision_stamp != s_CollisionPass)
        s_Pairs.push_back({query, found});
    return true;
}

void MoveBack(CInstance* instance)
{
    Instance_SetPosition(instance, instance->xprevious, instance->yprevious);
    instance->path_position = instance->path_positionprevious;
}

// The events of one colliding pair and the solid response around them.
void CollisionResponse(CInstance* q, CInstance* p)
{
    bool solid = q->solid || p->solid;
    if (solid) {
        MoveBack(q);
        MoveBack(p);
    }
    World_PerformEvent(q, p, EVENT_COLLISION, p->object_index);
    World_PerformEvent(p, q, EVENT_COLLISION, q->object_index);
    if (solid) {
        Instance_AdvancePath(q);
        Instance_AdvancePath(p);
        Instance_SetPosition(q, q->x + q->hspeed, q->y + q->vspeed);
        Instance_SetPosition(p, p->x + p->hspeed, p->y + p->vspeed);
        if (Instance_CollidesWith(q, p, true)) {
            MoveBack(q);
            MoveBack(p);
        }
    }
}

void ProcessPair(CInstance* q, CInstance* p)
{
    if (q->deactivated || p->deactivated || !Instance_CollidesWith(q, p, true)) return;
    CollisionList_Push(CollisionCheckList, p);
    CollisionResponse(q, p);
}

void ProcessWithTree()
{
    Collision_UpdateMoved();
    std::vector<CInstance*>& recheckOrder = s_RecheckOrder;
    recheckOrder.clear();
    while (CInstance* instance = CollisionCheckList.first) {
        CollisionList_Remove(CollisionCheckList, instance);
        if (!Instance_IsLive(instance)) continue;
        InstanceRTree::Rect box = BoxOf(instance);
        RTree_Search(CollisionTree, box.min_x, box.min_y, box.max_x, box.max_y, PairCallback, instance);
        // Animated precise masks change shape without moving.
        if (instance->bbox_precise && WorldSprite_FrameCount(Instance_MaskSprite(instance)) > 1)
            recheckOrder.push_back(instance);
        instance->collision_stamp = s_CollisionPass;
    }
    ++s_CollisionPass;
    // Pushed last first, so the re-check list keeps the order of the walk.
    for (auto it = recheckOrder.rbegin(); it != recheckOrder.rend(); ++it) CollisionList_Push(CollisionCheckList, *it);
    for (size_t i = 0; i < s_Pairs.size(); ++i) ProcessPair(s_Pairs[i].query, s_Pairs[i].found);
}

// Each object pair in order: a new pass number when the first object has
// instances, then every live instance of it against every one of the
// second, skipping instances made during this pass.
void ProcessWithoutTree()
{
    for (int32_t i = 0; i < CollisionEventPairCount; ++i) {
        const CollisionEventPair& pair = CollisionEventPairs[i];
        if (pair.objectA == nullptr || pair.objectB == nullptr) continue;
        if (pair.objectA->instances.GetFirst() == nullptr) continue;
        int64_t pass = PassCounter_Take();
        for (SLinkedListNode<CInstance>* s = pair.objectA->instances.GetFirst(); s != nullptr; s = s->m_pNext) {
            for (SLinkedListNode<CInstance>* t = pair.objectB->instances.GetFirst(); t != nullptr; t = t->m_pNext) {
                CInstance* si = s->m_pValue;
                CInstance* ti = t->m_pValue;
                if (!Instance_IsLive(si) || !Instance_IsLive(ti) || Instance_MadeAfterPass(si, pass) ||
                    Instance_MadeAfterPass(ti, pass))
                    continue;
                if (Instance_CollidesWith(si, ti, true)) CollisionResponse(si, ti);
            }
        }
    }
}

}  // namespace

void CollisionList_Remove(CollisionInstanceList& list, CInstance* instance)
{
    CInstanceLink& link = instance->*list.link;
    if (link.list != &list) return;
    if (link.prev != nullptr) (link.prev->*list.link).next = link.next;
    else list.first = link.next;
    if (link.next != nullptr) (link.next->*list.link).prev = link.prev;
    link = CInstanceLink{};
}

void CollisionList_Push(CollisionInstanceList& list, CInstance* instance)
{
    CInstanceLink& link = instance->*list.link;
    if (link.list != nullptr) CollisionList_Remove(*static_cast<CollisionInstanceList*>(link.list), instance);
    link.prev = nullptr;
    link.next = list.first;
    link.list = &list;
    if (list.first != nullptr) (list.first->*list.link).prev = instance;
    list.first = instance;
}

void CollisionList_Clear(CollisionInstanceList& list)
{
    while (list.first != nullptr) CollisionList_Remove(list, list.first);
}

void Instance_RefreshShapeBox(CInstance* instance)
{
    RefreshShape(instance);
}

int32_t Instance_MaskSprite(const CInstance* instance)
{
    return instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index;
}

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise)
{
    if (instance->marked) return false;
    CSkeletonInstance* skeleton = RefreshShape(instance);
    if (BoxMissesRectangle(instance, x, y, x, y)) return false;
    const SpriteFacts* facts = MaskFacts(instance);
    if (facts == nullptr) return false;
    if (!precise || facts->collision_kind != kSpriteCollisionPrecise) return true;
    if (skeleton != nullptr) {
        SkeletonCurrentScope current(instance);
        return CSkeletonInstance_CollidePoint(skeleton, Skeleton_InstancePlacement(instance), x, y);
    }
    const FrameShift shift = FrameShiftOf(instance);
    const int32_t px = RoundToInt32(x - shift.x), py = RoundToInt32(y - shift.y);
    if (CSprite* sprite = ListSprite(instance)) return CSprite_CollidePoint(sprite, PlacementOf(instance), px, py);
    return MaskHit(PlaceMask(instance, *facts), px, py);
}

bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    if (instance->marked) return false;
    CSkeletonInstance* skeleton = RefreshShape(instance);
    float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (BoxMissesRectangle(instance, minX, minY, maxX, maxY)) return false;
    if (!precise || !instance->bbox_precise) return true;
    const SpriteFacts* facts = MaskFacts(instance);
    if (facts == nullptr) return false;
    if (skeleton != nullptr) {
        SkeletonCurrentScope current(instance);
        return CSkeletonInstance_CollideRectangle(skeleton, Skeleton_InstancePlacement(instance), std::round(minX),
                                                  std::round(minY), std::round(maxX), std::round(maxY));
    }
    const FrameShift shift = FrameShiftOf(instance);
    return MaskMeetsArea(instance, *facts, RoundedCorner(minX) - shift.x, RoundedCorner(minY) - shift.y,
                         RoundedCorner(maxX) - shift.x, RoundedCorner(maxY) - shift.y, false);
}

bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    if (instance->marked) return false;
    CSkeletonInstance* skeleton = RefreshShape(instance);
    float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (BoxMissesRectangle(instance, minX, minY, maxX, maxY)) return false;
    // Past the integer range the ellipse keeps its shape, so that one far
    // wider than the range takes in the boxes stopped at its ends.
    const double l = RoundedCorner(minX), t = RoundedCorner(minY), r = RoundedCorner(maxX), b = RoundedCorner(maxY);
    if (l == r || t == b) return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    bool meets = (!BeforeLeft(instance, cx) && !AfterRight(instance, cx)) ||
                 (!AboveTop(instance, cy) && !BelowBottom(instance, cy)) ||
                 PointInEllipse(l, t, r, b, instance->bbox_left, instance->bbox_top) ||
                 PointInEllipse(l, t, r, b, instance->bbox_left, instance->bbox_bottom) ||
                 PointInEllipse(l, t, r, b, instance->bbox_right, instance->bbox_top) ||
                 PointInEllipse(l, t, r, b, instance->bbox_right, instance->bbox_bottom);
    if (!meets) return false;
    if (!precise || !instance->bbox_precise) return true;
    const SpriteFacts* facts = MaskFacts(instance);
    if (facts == nullptr) return false;
    if (skeleton != nullptr) {
        SkeletonCurrentScope current(instance);
        return CSkeletonInstance_CollideEllipse(skeleton, Skeleton_InstancePlacement(instance),
                                                {RoundToInt32(l), RoundToInt32(t), RoundToInt32(r), RoundToInt32(b)});
    }
    const FrameShift shift = FrameShiftOf(instance);
    return MaskMeetsArea(instance, *facts, l - shift.x, t - shift.y, r - shift.x, b - shift.y, true);
}

bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise)
{
    if (instance->marked) return false;
    CSkeletonInstance* skeleton = RefreshShape(instance);
    if (BoxMissesRectangle(instance, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
        return false;
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // Clip to the box's columns; an open edge clips nothing.
    if (BeforeLeft(instance, ax)) {
        ay = (by - ay + 1) / (bx - ax + 1) * (instance->bbox_left - ax) + ay;
        ax = instance->bbox_left;
    }
    const double pastRight = double(instance->bbox_right) + 1;
    if (PastRight(instance, bx)) {
        by = (by - ay + 1) / (bx - ax + 1) * (pastRight - bx) + by;
        bx = pastRight;
    }
    if ((AboveTop(instance, ay) && AboveTop(instance, by)) || (PastBottom(instance, ay) && PastBottom(instance, by)))
        return false;
    const SpriteFacts* facts = MaskFacts(instance);
    if (facts == nullptr) return false;
    const OutlineOrigin origin = OutlineOriginOf(instance);
    if (UsesRotatedRectangle(*facts) &&
        !OutlinesOverlap(InstanceQuad(instance, *facts, origin),
                         Outline{2, {ax - origin.x, bx - origin.x}, {ay - origin.y, by - origin.y}}))
        return false;
    if (!precise || !instance->bbox_precise) return true;
    if (skeleton != nullptr) {
        SkeletonCurrentScope current(instance);
        return CSkeletonInstance_CollideLine(skeleton, Skeleton_InstancePlacement(instance), float(std::round(ax)),
                                             float(std::round(ay)), float(std::round(bx)), float(std::round(by)));
    }
    const FrameShift shift = FrameShiftOf(instance);
    return MaskMeetsSegment(instance, *facts, RoundToInt32(ax - shift.x), RoundToInt32(ay - shift.y),
                            RoundToInt32(bx - shift.x), RoundToInt32(by - shift.y));
}

bool Instance_CollidesWith(CInstance* a, CInstance* b, bool precise)
{
    ProfilerScope measured(kSectionCollisionInstance);
    if (a == b || a->marked || b->marked) return false;
    CSkeletonInstance* sa = RefreshShape(a);
    CSkeletonInstance* sb = RefreshShape(b);
    if (sa != nullptr) return SkeletonCollidesWith(a, sa, b, sb, precise);
    if (sb != nullptr) return SkeletonCollidesWith(b, sb, a, nullptr, precise);
    if (!BoxesOverlap(a, b)) return false;
    const SpriteFacts* fa = MaskFacts(a);
    const SpriteFacts* fb = MaskFacts(b);
    if (fa == nullptr || fb == nullptr) return false;
    const OutlineOrigin origin = OutlineOriginOf(a);
    if ((UsesRotatedRectangle(*fa) || UsesRotatedRectangle(*fb)) &&
        !OutlinesOverlap(InstanceQuad(a, *fa, origin), InstanceQuad(b, *fb, origin)))
        return false;
    if (!precise || (fa->collision_kind != kSpriteCollisionPrecise && fb->collision_kind != kSpriteCollisionPrecise))
        return true;
    ProfilerScope precisely(kSectionPreciseCollision);
    return MasksMeet(a, *fa, b, *fb);
}

void Collision_Init()
{
    World_SetMovedHook(Collision_MarkMoved);
    World_SetBoxHook(Collision_UpdateTreeEntry);
    // An instance deleted while the tree or the lists hold it must leave them.
    World_SetGoneHook(Collision_RemoveInstance);
}

void Collision_ResetTree()
{
    NewTree();
    CollisionList_Clear(MovedList);
    CollisionList_Clear(CollisionCheckList);
}

void Collision_DeleteTree()
{
    delete CollisionTree;
    CollisionTree = nullptr;
}

void Collision_Free()
{
    Collision_DeleteTree();
    CollisionList_Clear(MovedList);
    CollisionList_Clear(CollisionCheckList);
}

void Collision_RebuildTree()
{
    NewTree();
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr; instance = instance->room_list_next) {
        if (!Instance_IsLive(instance) || !CollisionsOn(instance)) continue;
        if (instance->bbox_dirty) Instance_ComputeBBox(instance, false);
        CollisionTree->Insert(BoxOf(instance), instance);
    }
}

void Collision_AddInstance(CInstance* instance)
{
    if (!g_CollisionTreeInUse) return;
    EnsureTree();
    Instance_ComputeBBox(instance, false);
    if (Instance_IsLive(instance) && CollisionsOn(instance)) CollisionTree->Insert(BoxOf(instance), instance);
    CollisionList_Push(CollisionCheckList, instance);
}

void Collision_MarkMoved(CInstance* instance)
{
    if (!g_CollisionTreeInUse) return;
    CollisionList_Push(MovedList, instance);
    CollisionList_Push(CollisionCheckList, instance);
}

void Collision_MarkForCheck(CInstance* instance)
{
    if (!g_CollisionTreeInUse) return;
    CollisionList_Push(CollisionCheckList, instance);
}

void Collision_UpdateTreeEntry(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                               int32_t oldBottom)
{
    if (!g_CollisionTreeInUse || !Instance_IsLive(instance) || !CollisionsOn(instance)) return;
    EnsureTree();
    TreeRemove(OrderedRect(oldLeft, oldTop, oldRight, oldBottom), instance);
    CollisionTree->Insert(BoxOf(instance), instance);
}

void Collision_UpdateMoved()
{
    if (!g_CollisionTreeInUse) return;
    while (CInstance* instance = MovedList.first) {
        CollisionList_Remove(MovedList, instance);
        if (!Instance_IsLive(instance)) continue;
        // The box fields may have been refreshed by a reader since the entry
        // went in; the removal then finds it under the tree's cover.
        InstanceRTree::Rect old = BoxOf(instance);
        Instance_ComputeBBox(instance, false);
        Collision_UpdateTreeEntry(instance, old.min_x, old.min_y, old.max_x, old.max_y);
    }
}

void Collision_RemoveInstance(CInstance* instance)
{
    if (!g_CollisionTreeInUse) return;
    if (CollisionTree != nullptr) TreeRemove(BoxOf(instance), instance);
    CollisionList_Remove(MovedList, instance);
    CollisionList_Remove(CollisionCheckList, instance);
}

void Collision_ProcessEvents()
{
    ProfilerScope measured(kSectionHandleCollision);
    s_Pairs.clear();
    if (g_CollisionTreeInUse) {
        if (CollisionTree != nullptr) ProcessWithTree();
        return;
    }
    ProcessWithoutTree();
}
