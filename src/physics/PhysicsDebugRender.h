// What the game sees of its physics: the library world's debug drawing, and
// one body's fixtures and joints, drawn at once in room pixels with the
// runtime's lines, triangles and ellipses in the current draw colour.
#pragma once

#include <cstdint>

#include <box2d/box2d.h>

struct CPhysicsWorld;
class CPhysicsObject;

// The world's side of the library's debug drawing: the world's scale turns
// metres into pixels; library colours become the current draw colour.
class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(const CPhysicsWorld* world);

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis,
                         const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float m_pixelsPerMetre;
};

// An engine colour of a library colour: each component × 256, kept within a byte.
uint32_t PhysicsDebug_Colour(const b2Color& colour);

// The game's debug flags (phy_debug_render_*) turned into the library's, and
// the world drawn with them; the flags are cleared again afterwards.
void PhysicsWorld_DrawDebug(CPhysicsWorld* world, int32_t flags);
uint32_t PhysicsDebug_LibraryFlags(int32_t flags);

// The body's circles and polygons, then a mark for each of its joints;
// nothing for a body-less object.
void CPhysicsObject_DrawDebug(const CPhysicsObject* object, float pixelsPerMetre);
