/*
 * Keeps the table of reusable fixture descriptions and turns them into library fixtures on
 * instances' bodies. A description is created, given a shape by one of the setters and, for
 * polygons and chains, filled point by point; the library shape is completed from those points at
 * binding. PhysicsFixture_Bind checks the shape first, then copies the definition, adds the
 * object's category data and creates the fixture, making a body when the instance has none. The
 * description itself owns its shape and can be bound again, since the library clones the shape
 * into each fixture.
 */
#include "physics/PhysicsFixture_Class.h"

#include <cmath>
#include <cstdio>

#include "code/Code_Error.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

Hash<CPhysicsFixture>* g_PhysicsFixtures = nullptr;

namespace {

// Room reserved up front to avoid regrowth; a chain may go past it, while a polygon is stopped by
// kPolygonPointLimit.
constexpr int32_t kPointRoom = 8;
// The convexity check's tolerance, in single precision as it is computed.
constexpr float kConvexTolerance = -0.00001f;

// Raised before use, so the first id is 1. Freeing the table leaves it alone, so ids keep rising
// in a table made later.
int32_t s_LastFixtureId = 0;

// Frees the shape and clears the definition's raw pointer with it, so the definition does not keep
// the address of a deleted shape. Clearing pointShape is what lets the circle and box setters
// leave that flag alone.
void DropShape(CPhysicsFixture* fixture)
{
    fixture->shape.reset();
    fixture->definition.shape = nullptr;
    fixture->points.clear();
    fixture->points.shrink_to_fit();
    fixture->pointShape = false;
}

// The fixture owns the shape while the definition borrows the same pointer, so the two are set
// together here and cleared together in DropShape.
void TakeShape(CPhysicsFixture* fixture, b2Shape* shape)
{
    fixture->shape.reset(shape);
    fixture->definition.shape = shape;
}

// Clockwise on the screen (y down) with collinear points allowed: no point
// lies to the outer side of any edge.
bool CheckConvex(const std::vector<b2Vec2>& points)
{
    const size_t n = points.size();
    // One or two points have no inside yet, so the first points of an outline pass whatever their
    // order.
    if (n <= 2) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& from = points[i];
        const b2Vec2 edge = points[(i + 1) % n] - from;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2 d = points[j] - from;
            // The cross product of the edge and the point. With edge (1, 0), a point at (1, 1)
            // gives 1 and passes, while one at (1, -1) gives -1 and fails. Collinear or repeated
            // points give 0, which lies above the small negative tolerance.
            if (d.y * edge.x - d.x * edge.y <= kConvexTolerance) return false;
        }
    }
    return true;
}

void ReportBindRefusal(const CPhysicsFixture* fixture, const CInstance* instance,
                       const char* reason)
{
    char what[256];
    std::snprintf(what, sizeof(what), "Cannot bind physics fixture %d to an instance of %s",
                  fixture->id, Object_GetName(instance->object_index));
    Physics_ReportRefusal(what, reason);
}

// A chain of the points: a loop, or an open chain whose ends carry on in
// the direction of their edges, so that nothing past an end bends the
// contacts near it.
void MakeChain(b2ChainShape* chain, const b2Vec2* points, int32_t count, bool loop)
{
    // A second binding comes here with a chain that already holds vertices, and the library
    // expects an empty one when it creates a chain.
    chain->Clear();
    if (loop) {
        chain->CreateLoop(points, count);
        return;
    }
    // The ghost points mirror each end's neighbour: for (0, 0) and (1, 0) they are (-1, 0) and (2,
    // 0). This reads two points at least, so the points must have been checked before.
    const b2Vec2 before = 2.0f * points[0] - points[1];
    const b2Vec2 after = 2.0f * points[count - 1] - points[count - 2];
    chain->CreateChain(points, count, before, after);
}

// The library's chains collide on one side only, the one their points have
// on their right; a chain has no side in the game, so a second chain of the
// same points taken backwards holds the other side. Null for other shapes.
std::unique_ptr<b2ChainShape> BackOfChain(const CPhysicsFixture* fixture)
{
    if (fixture->shape == nullptr || fixture->shape->GetType() != b2Shape::e_chain) return nullptr;
    // Built from the description's points rather than the front shape, so BuildShape must already
    // have accepted those points.
    const std::vector<b2Vec2> reversed(fixture->points.rbegin(), fixture->points.rend());
    auto back = std::make_unique<b2ChainShape>();
    MakeChain(back.get(), reversed.data(), int32_t(reversed.size()), fixture->chainLoop);
    return back;
}

// Builds the shape from the points held. False, with the reason reported,
// when the library would not take the points: nothing is bound then.
bool BuildShape(CPhysicsFixture* fixture, const CInstance* instance)
{
    // Not a failure here: the caller reports the missing shape with its own message.
    if (fixture->shape == nullptr) return true;
    const b2Vec2* points = fixture->points.data();
    const int32_t count = int32_t(fixture->points.size());
    switch (fixture->shape->GetType()) {
    case b2Shape::e_polygon: {
        // SetBoxShape leaves pointShape false, which tells a finished box from a polygon still to
        // be built from its points.
        if (!fixture->pointShape) {
            const b2PolygonShape* box = static_cast<const b2PolygonShape*>(fixture->shape.get());
            // A box's corners are its half extents.
            const char* reason = PhysicsCheck_Box(box->m_vertices[2].x, box->m_vertices[2].y);
            if (reason != nullptr) ReportBindRefusal(fixture, instance, reason);
            return reason == nullptr;
        }
        if (count <= 2) {
            char text[1024];
            std::snprintf(text, sizeof(text), "Too few vertices in polygon shape fixture for %s",
                          Object_GetName(instance->object_index));
            Error_ReportRuntime(text, true);
            return false;
        }
        if (const char* reason = PhysicsCheck_Polygon(points, count)) {
            ReportBindRefusal(fixture, instance, reason);
            return false;
        }
        static_cast<b2PolygonShape*>(fixture->shape.get())->Set(points, count);
        return true;
    }
    case b2Shape::e_chain: {
        if (const char* reason = PhysicsCheck_Chain(points, count, fixture->chainLoop)) {
            ReportBindRefusal(fixture, instance, reason);
            return false;
        }
        MakeChain(static_cast<b2ChainShape*>(fixture->shape.get()), points, count,
                  fixture->chainLoop);
        return true;
    }
    case b2Shape::e_circle: {
        const char* reason = PhysicsCheck_Circle(fixture->shape->m_radius);
        if (reason != nullptr) ReportBindRefusal(fixture, instance, reason);
        return reason == nullptr;
    }
    // An edge was completed by its setter, so nothing is left to build.
    default:
        return true;
    }
}

// Density wins over the kinematic flag: a density of 0.5 makes a dynamic body even when kinematic
// is set.
b2BodyType BodyTypeOf(const CPhysicsFixture* fixture)
{
    if (fixture->definition.density > 0.0f) return b2_dynamicBody;
    return fixture->kinematic ? b2_kinematicBody : b2_staticBody;
}

} // namespace

CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId)
{
    definition.friction = 0.2f;
    definition.restitution = 0.0f;
    definition.density = 0.0f;
    definition.isSensor = false;
    // With category 1 and a full mask, the library's own bit test passes between any two fixtures
    // with these defaults. The object's category and mask travel in the user data set at binding
    // instead.
    definition.filter.categoryBits = 1;
    definition.filter.maskBits = 0xFFFF;
    definition.filter.groupIndex = 0;
}

void PhysicsFixture_InitTable()
{
    // Starting again drops the old table and the fixtures in it, so pointers found earlier become
    // invalid.
    PhysicsFixture_FreeTable();
    g_PhysicsFixtures = new Hash<CPhysicsFixture>(kFixtureTableBuckets);
}

void PhysicsFixture_FreeTable()
{
    if (g_PhysicsFixtures == nullptr) return;
    // The table owns its fixtures, so they are deleted before the table itself goes.
    g_PhysicsFixtures->Clear(kDisposeDelete);
    delete g_PhysicsFixtures;
    g_PhysicsFixtures = nullptr;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    // Makes the table on first need, so creation does not depend on an earlier
    // PhysicsFixture_InitTable.
    if (g_PhysicsFixtures == nullptr) PhysicsFixture_InitTable();
    auto* fixture = new CPhysicsFixture(++s_LastFixtureId);
    g_PhysicsFixtures->Insert(fixture->id, fixture);
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    return g_PhysicsFixtures != nullptr ? g_PhysicsFixtures->Find(id) : nullptr;
}

bool PhysicsFixture_Delete(int32_t id)
{
    return g_PhysicsFixtures != nullptr && g_PhysicsFixtures->Delete(id, kDisposeDelete);
}

void PhysicsFixture_SetCircleShape(CPhysicsFixture* fixture, float radius)
{
    DropShape(fixture);
    auto* circle = new b2CircleShape();
    // The radius is stored as given; BuildShape checks it at binding.
    circle->m_radius = radius;
    TakeShape(fixture, circle);
}

void PhysicsFixture_SetBoxShape(CPhysicsFixture* fixture, float halfWidth, float halfHeight)
{
    DropShape(fixture);
    auto* box = new b2PolygonShape();
    box->SetAsBox(halfWidth, halfHeight);
    TakeShape(fixture, box);
}

void PhysicsFixture_SetEdgeShape(CPhysicsFixture* fixture, float x1, float y1, float x2, float y2)
{
    DropShape(fixture);
    fixture->points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    fixture->pointShape = true;
    auto* edge = new b2EdgeShape();
    edge->SetTwoSided(fixture->points[0], fixture->points[1]);
    TakeShape(fixture, edge);
}

void PhysicsFixture_SetPolygonShape(CPhysicsFixture* fixture)
{
    DropShape(fixture);
    fixture->points.reserve(kPointRoom);
    fixture->pointShape = true;
    TakeShape(fixture, new b2PolygonShape());
}

void PhysicsFixture_SetChainShape(CPhysicsFixture* fixture, bool loop)
{
    DropShape(fixture);
    // Set after DropShape, which leaves this flag as it was; it is read when the chain is built.
    fixture->chainLoop = loop;
    fixture->points.reserve(kPointRoom);
    fixture->pointShape = true;
    TakeShape(fixture, new b2ChainShape());
}

bool PhysicsFixture_AddPoint(CPhysicsFixture* fixture, float x, float y)
{
    if (fixture->shape == nullptr || !fixture->pointShape) return false;
    switch (fixture->shape->GetType()) {
    case b2Shape::e_polygon:
        if (int32_t(fixture->points.size()) >= kPolygonPointLimit) return false;
        fixture->points.emplace_back(x, y);
        // The closing edge is tested too, so the outline must be convex after each point. Points
        // given in clockwise order pass at every step, because the first few points of a convex
        // outline are convex themselves.
        if (CheckConvex(fixture->points)) return true;
        Error_Fatal("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                    fixture->id);
        return false;
    case b2Shape::e_chain:
        fixture->points.emplace_back(x, y);
        return true;
    default:
        return false;
    }
}

void PhysicsFixture_SetCollisionGroup(CPhysicsFixture* fixture, int32_t group)
{
    // Going through uint16_t keeps the bits: 65535 becomes -1 and 65539 becomes 3. In the library,
    // fixtures sharing a negative group do not collide, and those sharing a positive one do.
    fixture->definition.filter.groupIndex = int16(uint16_t(uint32_t(group)));
}

int32_t PhysicsFixture_Bind(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance,
                            float offsetX, float offsetY)
{
    // Done before anything is created, so a refused shape leaves the instance without a new body
    // or physics object.
    if (!BuildShape(fixture, instance)) return -1;
    if (fixture->shape == nullptr) {
        char text[1024];
        std::snprintf(text, sizeof(text), "No fixture shape data present for %s\n",
                      Object_GetName(instance->object_index));
        Error_Show(text, true);
        return -1;
    }

    const int32_t slot = PhysicsWorld_GetObjectCategory(world, instance->object_index);
    // A copy, so the category data of this instance's object does not end up in the reusable
    // description.
    b2FixtureDef definition = fixture->definition;
    definition.userData.pointer = slot >= 0 ? PhysicsFilter_Pack(world->categories[slot].category,
                                                                 world->categories[slot].mask)
                                            : PhysicsFilter_Pack(0, 0);
    const b2BodyType type = BodyTypeOf(fixture);
    // Needs to live only until createOn returns, because CreateFixture clones the shape it is
    // given.
    const std::unique_ptr<b2ChainShape> back = BackOfChain(fixture);
    // The library fixture of the definition, and the back of a chain beside it.
    auto createOn = [&](CPhysicsObject* object) {
        b2Fixture* front = object->body->CreateFixture(&definition);
        b2Fixture* behind = nullptr;
        if (back != nullptr) {
            b2FixtureDef backDefinition = definition;
            backDefinition.shape = back.get();
            behind = object->body->CreateFixture(&backDefinition);
        }
        return CPhysicsObject_AddFixture(object, front, behind);
    };

    if (CPhysicsObject* object = instance->physics_object) {
        // The first fixture on an empty body decides its type; later ones leave it as it is. The
        // offset, damping and awake settings are not applied to an existing body.
        if (object->body->GetFixtureList() == nullptr) object->body->SetType(type);
        return createOn(object);
    }

    b2BodyDef bodyDefinition;
    bodyDefinition.type = type;
    // Image angles are in degrees and turn the other way from the body's radians in a y-down room:
    // 90 becomes about -1.57.
    const float angle = -instance->image_angle * kPhysicsPi / 180.0f;
    float ox = offsetX, oy = offsetY;
    // Turns the offset with the instance so the body lands in the right place. At image angle 90
    // an offset of (10, 0) becomes (0, -10), and the body is placed 10 pixels below the instance.
    if (ox != 0.0f || oy != 0.0f) {
        const float c = std::cos(angle), s = std::sin(angle);
        ox = offsetX * c - offsetY * s;
        oy = offsetX * s + offsetY * c;
    }
    bodyDefinition.angle = angle;
    bodyDefinition.position.Set((instance->x - ox) * world->scale,
                                (instance->y - oy) * world->scale);
    bodyDefinition.linearVelocity.SetZero();
    bodyDefinition.angularVelocity = 0.0f;
    bodyDefinition.linearDamping = fixture->linearDamping;
    bodyDefinition.angularDamping = fixture->angularDamping;
    bodyDefinition.allowSleep = true;
    bodyDefinition.awake = fixture->awake;
    bodyDefinition.fixedRotation = false;
    bodyDefinition.bullet = false;
    bodyDefinition.enabled = true;
    // Leads from the library body back to its instance.
    bodyDefinition.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    bodyDefinition.gravityScale = 1.0f;
    if (const char* reason = PhysicsCheck_BodyDef(bodyDefinition)) {
        ReportBindRefusal(fixture, instance, reason);
        return -1;
    }

    b2Body* body = world->world->CreateBody(&bodyDefinition);
    auto* object = new CPhysicsObject(world, body, slot, offsetX, offsetY);
    instance->physics_object = object;
    const int32_t bindingId = createOn(object);
    PhysicsWorld_ApplyCategories(world);
    return bindingId;
}
