// A fixture: the game's reusable description of one shape and its material,
// held by id in a global table from its creation to its deletion (ids start
// at 1 and are never reused during a run). Binding one to an instance makes a
// library fixture on the instance's body, and the body itself the first
// time; what binding made does not depend on the description afterwards.
// Lengths are in metres: the builtins scale room pixels before calling.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "foundation/Hash.h"

struct CPhysicsWorld;
class CInstance;

constexpr int32_t kFixtureTableBuckets = 1024;
constexpr int32_t kPolygonPointLimit = b2_maxPolygonVertices; // 8

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t fixtureId);
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    float linearDamping = 0.0f; // given to the body made at binding
    float angularDamping = 0.0f;
    bool awake = true;
    // A polygon's or chain's points, or an edge's two ends; the shape is
    // built from them at binding when pointShape is set.
    std::vector<b2Vec2> points;
    bool pointShape = false;
    bool kinematic = false; // a body without density is kinematic, not static
    bool chainLoop = false;
    int32_t id;
    b2FixtureDef definition;        // friction 0.2, restitution 0, density 0, no sensor, group 0
    std::unique_ptr<b2Shape> shape; // the definition's shape
};

// The global table: made before the game starts, every fixture in it
// deleted at the end.
extern Hash<CPhysicsFixture>* g_PhysicsFixtures;
void PhysicsFixture_InitTable();
void PhysicsFixture_FreeTable();

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
// False for an unknown id. Bodies made from it keep their fixtures.
bool PhysicsFixture_Delete(int32_t id);

// Each shape setter drops the previous shape and points. Shapes are centred
// on the body origin; points are relative to it.
void PhysicsFixture_SetCircleShape(CPhysicsFixture* fixture, float radius);
void PhysicsFixture_SetBoxShape(CPhysicsFixture* fixture, float halfWidth, float halfHeight);
void PhysicsFixture_SetEdgeShape(CPhysicsFixture* fixture, float x1, float y1, float x2, float y2);
void PhysicsFixture_SetPolygonShape(CPhysicsFixture* fixture);
void PhysicsFixture_SetChainShape(CPhysicsFixture* fixture, bool loop);
// A polygon takes at most 8 points, each one keeping the outline convex and
// clockwise on the screen (a point that does not is a fatal error and stays
// in the list); a chain takes any number; other shapes take none.
bool PhysicsFixture_AddPoint(CPhysicsFixture* fixture, float x, float y);
// The low 16 bits, as the library's signed group index.
void PhysicsFixture_SetCollisionGroup(CPhysicsFixture* fixture, int32_t group);

// Makes a library fixture of the description on the instance's body in the
// world, making the body and the instance's physics object first when it has
// none; the offset, in room pixels, is where the instance lies against the
// new body. The binding id, or -1 when the description cannot be bound (the
// reason is reported).
int32_t PhysicsFixture_Bind(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance,
                            float offsetX, float offsetY);
