/*
 * Draws physics shapes and joints with the game's own drawing calls, converting metres to pixels
 * on the way. There are two separate routes. For a whole world, a renderer is lent to the library,
 * which calls back its Draw methods for the kinds of drawing the translated flags switch on. For a
 * single object, the code walks the body's fixtures and joints itself and draws in whatever colour
 * is already set.
 */
#include "physics/PhysicsDebugRender.h"

#include <algorithm>
#include <cmath>

#include "draw/Colour.h"
#include "draw/Draw_State.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"

namespace {

constexpr float kAxisLength = 0.4f; // metres, of a transform's two axes
// Red sits in the lowest byte and blue in the third.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr float kCrossHalf = 2.0f; // pixels, of a revolute joint's mark

int32_t Component(float value)
{
    // 1.0 is a full byte, not a wrap to 0.
    return std::clamp(int32_t(value * 256.0f), 0, 255);
}

void Line(b2Vec2 a, b2Vec2 b, float k)
{
    Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
}

} // namespace

uint32_t PhysicsDebug_Colour(const b2Color& colour)
{
    return Colour_PackRGB(Component(colour.r), Component(colour.g), Component(colour.b));
}

// The factor is fixed at construction. PhysicsWorld_DrawDebug builds a renderer for each call, so
// a changed scale shows at the next draw.
CPhysicsDebugRender::CPhysicsDebugRender(const CPhysicsWorld* world)
    : m_pixelsPerMetre(1.0f / world->scale)
{
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    // The modulo closes the outline: with four vertices the last edge runs from 3 to 0.
    for (int32 i = 0; i < count; ++i)
        Line(vertices[i], vertices[(i + 1) % count], m_pixelsPerMetre);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count,
                                           const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    const float k = m_pixelsPerMetre;
    // A fan around vertex 0, which covers the shape because the library's polygons are convex.
    // Four vertices give the triangles 0-1-2 and 0-2-3; fewer than three draw nothing.
    for (int32 i = 1; i + 1 < count; ++i)
        Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                      vertices[i + 1].x * k, vertices[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    const float k = m_pixelsPerMetre;
    // The ellipse is given by its bounding box; the last argument asks for an outline, where
    // DrawSolidCircle passes false for a filled disc.
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                 (centre.y + radius) * k, true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&,
                                          const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    const float k = m_pixelsPerMetre;
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k,
                 (centre.y + radius) * k, false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    Line(p1, p2, m_pixelsPerMetre);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform)
{
    const b2Vec2 p = transform.p;
    Draw_SetColour(kRed);
    Line(p, p + kAxisLength * transform.q.GetXAxis(), m_pixelsPerMetre);
    Draw_SetColour(kBlue);
    Line(p, p + kAxisLength * transform.q.GetYAxis(), m_pixelsPerMetre);
}

// The requested size is ignored; the mark is one point at any scale.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float, const b2Color& colour)
{
    Draw_SetColour(PhysicsDebug_Colour(colour));
    Draw_Point(p.x * m_pixelsPerMetre, p.y * m_pixelsPerMetre);
}

uint32_t PhysicsDebug_LibraryFlags(int32_t flags)
{
    // shapes and joints as they are; bounding boxes, pairs and centres of
    // mass from bits of their own; the game's obb and core-shape bits have
    // no library drawing.
    const uint32_t f = uint32_t(flags);
    // Each shift pair moves one game bit to the library's place for it, and the mask removes the
    // neighbours that moved along. For example, 77 (64 + 8 + 4 + 1) becomes 8 + 4 + 16 + 1 = 29.
    return (f & 3u) | (((f >> 3) << 2) & 4u) | (((f >> 6) << 3) & 8u) | (((f >> 2) << 4) & 16u);
}

void PhysicsWorld_DrawDebug(CPhysicsWorld* world, int32_t flags)
{
    CPhysicsDebugRender render(world);
    render.SetFlags(PhysicsDebug_LibraryFlags(flags));
    world->world->SetDebugDraw(&render);
    world->world->DebugDraw();
    // The renderer lives on this function's stack, so the library must let go of it before the
    // return.
    world->world->SetDebugDraw(nullptr);
}

// k is pixels per metre. An object without a body draws nothing, and shapes other than circles and
// polygons are passed over.
void CPhysicsObject_DrawDebug(const CPhysicsObject* object, float k)
{
    const b2Body* body = object->body;
    if (body == nullptr) return;
    const b2Transform& transform = body->GetTransform();
    const b2Vec2 p = transform.p;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
         fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const float r = shape->m_radius;
            Draw_Ellipse((p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 n = polygon->m_count;
            // Vertices are stored relative to the body, so each is rotated and moved into the
            // world before it is scaled.
            for (int32 i = 0; i < n; ++i)
                Line(b2Mul(transform, polygon->m_vertices[i]),
                     b2Mul(transform, polygon->m_vertices[(i + 1) % n]), k);
        }
    }
    // A joint is in the lists of both bodies it connects, so drawing both objects visits it twice,
    // each time from that body's side.
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const b2Vec2 a = joint->GetAnchorA();
        switch (joint->GetType()) {
        case e_revoluteJoint: {
            // The anchor is scaled first and the arms are added in pixels, so the cross keeps its
            // size at any scale.
            const float x = a.x * k, y = a.y * k;
            Draw_Line(x - kCrossHalf, y - kCrossHalf, x + kCrossHalf, y + kCrossHalf);
            Draw_Line(x - kCrossHalf, y + kCrossHalf, x + kCrossHalf, y - kCrossHalf);
            break;
        }
        case e_prismaticJoint: Line(a, p, k); break;
        case e_distanceJoint: Line(a, joint->GetAnchorB(), k); break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            // Each body draws its own rope up to its own ground anchor; the line between the two
            // ground anchors is drawn from either side.
            if (joint->GetBodyA() == body)
                Line(a, pulley->GetGroundAnchorA(), k);
            else
                Line(joint->GetAnchorB(), pulley->GetGroundAnchorB(), k);
            Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), k);
            break;
        }
        default: break;
        }
    }
}
