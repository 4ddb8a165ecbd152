/*
 * Puts the game's pixel-based particle calls onto the world's particle system, which works in
 * metres: lengths and speeds are multiplied by world->scale on the way in and by its inverse on
 * the way out. A group takes several calls: GroupBegin fills the pending definition, a shape call
 * picks circle, box or polygon, and GroupEnd checks the result, creates the group and stores it in
 * a slot. Later group calls find it by slot number through PhysicsWorld_Group; joining and
 * deleting free slots. Both draw calls run through DrawQuads and differ in scale, angle and colour
 * callback.
 */
#include "physics/PhysicsWorld_Particles.h"

#include <algorithm>
#include <cmath>

#include "data/IBuffer.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "foundation/RValue.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"

namespace {

// Red sits in the lowest byte of the colour, then green, then blue; the top byte is ignored. Alpha
// is cut off, not rounded, so 0.5 becomes 127. Colour 0x0080FF with alpha 1 gives r 255, g 128, b
// 0, a 255.
ParticleColour ColourOf(int32_t colour, float alpha)
{
    ParticleColour c;
    c.r = uint8_t(colour & 255);
    c.g = uint8_t((colour >> 8) & 255);
    c.b = uint8_t((colour >> 16) & 255);
    c.a = uint8_t(int32_t(alpha * 255.0f));
    return c;
}

float Radians(float degrees)
{
    return degrees * kPhysicsPi / 180.0f;
}

// Exported fields pass through a double, which holds 32-bit integers and floats exactly; the type
// then decides how the buffer stores the value.
void Write(IBuffer* buffer, int32_t type, double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    buffer->Write(type, &v);
}

// The sprite frame of a subimage: null when the sprite or its texture is missing.
TPE* FrameOf(int32_t sprite, int32_t subimage)
{
    const CSprite* data = Sprite_Data(sprite);
    if (data == nullptr || data->frameCount <= 0 || data->entries.empty()) return nullptr;
    // Subimages wrap in both directions. The remainder keeps the sign of the subimage, so with 4
    // frames 5 gives 1, while -1 gives -1 and needs the frame count added to become 3.
    int32_t frame = subimage % data->frameCount;
    if (frame < 0) frame += data->frameCount;
    if (size_t(frame) >= data->entries.size()) return nullptr;
    return data->entries[size_t(frame)];
}

// One quad of the frame at each matching particle; corners turned by the
// angle's sine and cosine (none when c is 1 and s 0).
template <typename ColourFn>
void DrawQuads(const CPhysicsWorld* world, uint32_t typeMask, int32_t category, int32_t sprite,
               int32_t subimage, float xscale, float yscale, float angle, ColourFn&& colourOf)
{
    TPE* entry = FrameOf(sprite, subimage);
    const CSprite* data = Sprite_Data(sprite);
    // A frame is found only when the sprite data exists, so this one test also covers the uses of
    // data below.
    if (entry == nullptr) return;
    const float width = float(entry->CropWidth != 0 ? entry->CropWidth : 1);
    const float height = float(entry->CropHeight != 0 ? entry->CropHeight : 1);
    // The quad's corner relative to the particle: the crop's offset inside the sprite less the
    // sprite's origin. Scaling after the subtraction keeps the origin on the particle at any
    // scale, and a negative scale mirrors the quad around it.
    const float left = (float(entry->XOffset) - float(data->xorigin)) * xscale;
    const float top = (float(entry->YOffset) - float(data->yorigin)) * yscale;
    const float right = left + width * xscale, bottom = top + height * yscale;
    // Angles under a thousandth of a radian leave the corners exactly unturned instead of adding
    // rounding from the sine and cosine.
    const bool turn = std::fabs(angle) >= 0.001f;
    const float c = turn ? std::cos(angle) : 1.0f, s = turn ? std::sin(angle) : 0.0f;
    const float k = 1.0f / world->scale;
    const CParticleSystem& system = *world->particles;
    for (int32_t i = 0; i < system.Count(); ++i) {
        // The system's arrays run in parallel: one index names the same particle in flags, user
        // data, positions and colours.
        if (!PhysicsParticle_Matches(system.flags[size_t(i)], system.userData[size_t(i)], typeMask,
                                     category))
            continue;
        const float px = system.positions[size_t(i)].x * k;
        const float py = system.positions[size_t(i)].y * k;
        // Turns a corner around the particle. With y pointing down, a positive angle turns
        // anticlockwise on screen: at a quarter turn the corner (1, 0) lands at (0, -1), above the
        // particle.
        const auto at = [&](float x, float y, float& ox, float& oy) {
            ox = px + x * c + y * s;
            oy = py - x * s + y * c;
        };
        float x1, y1, x2, y2, x3, y3, x4, y4;
        at(left, top, x1, y1);
        at(right, top, x2, y2);
        at(right, bottom, x3, y3);
        at(left, bottom, x4, y4);
        uint32_t colour;
        float alpha;
        colourOf(i, colour, alpha);
        // The first quad that fails to draw ends the whole pass, since the remaining ones use the
        // same frame.
        if (!GR_TPE_DrawPos(entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) return;
    }
}

} // namespace

// ---- Particles ---------------------------------------------------------------

int32_t PhysicsWorld_CreateParticle(CPhysicsWorld* world, uint32_t flags, float x, float y,
                                    float vx, float vy, int32_t colour, float alpha,
                                    int32_t category)
{
    // Tested before scaling, so a bad position or velocity is reported and no particle is made;
    // the caller gets -1 instead of an index.
    if (!Physics_CheckFinite("physics_particle_create", {x, y, vx, vy})) return -1;
    const float scale = world->scale;
    ParticleDef def;
    def.flags = flags;
    // At a scale of 0.1, x = 100 pixels becomes 10 metres. Velocity takes the same factor because
    // only its length part changes unit.
    def.position.Set(x * scale, y * scale);
    def.velocity.Set(vx * scale, vy * scale);
    def.colour = ColourOf(colour, alpha);
    def.userData = category;
    return world->particles->CreateParticle(def);
}

void PhysicsWorld_DestroyParticle(CPhysicsWorld* world, int32_t index)
{
    world->particles->DestroyParticle(index);
}

void PhysicsWorld_DestroyParticlesInCircle(CPhysicsWorld* world, float x, float y, float radius)
{
    b2CircleShape circle;
    // The shape stays centred on its own origin and the transform carries it to the spot, so the
    // radius and the centre must both be scaled.
    circle.m_radius = radius * world->scale;
    world->particles->DestroyParticlesInShape(
        circle, b2Transform(b2Vec2(x * world->scale, y * world->scale), b2Rot(0.0f)));
}

void PhysicsWorld_DestroyParticlesInBox(CPhysicsWorld* world, float x, float y, float halfWidth,
                                        float halfHeight)
{
    // The check runs on the scaled sizes because its area limit is in the library's units: a box
    // that is fine in pixels can be too small in metres.
    const float hw = halfWidth * world->scale, hh = halfHeight * world->scale;
    if (PhysicsCheck_Box(hw, hh) != nullptr) return; // a box around nothing holds no particle
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    world->particles->DestroyParticlesInShape(
        box, b2Transform(b2Vec2(x * world->scale, y * world->scale), b2Rot(0.0f)));
}

void PhysicsWorld_DestroyParticlesInPolygon(CPhysicsWorld* world, const b2Vec2* points,
                                            int32_t count)
{
    b2Vec2 scaled[kParticleGroupMaxPoints];
    // Points past the array's size are dropped here. A count below 3, even a negative one, skips
    // or shortens the copy and is then turned away by the polygon check before Set sees it.
    const int32_t n = std::min(count, kParticleGroupMaxPoints);
    for (int32_t i = 0; i < n; ++i) scaled[i] = world->scale * points[i];
    if (PhysicsCheck_Polygon(scaled, n) != nullptr) return; // no area, no particle in it
    b2PolygonShape polygon;
    polygon.Set(scaled, n);
    // The points are room positions already, so the transform moves nothing.
    world->particles->DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0, 0), b2Rot(0.0f)));
}

void PhysicsWorld_SetParticleFlags(CPhysicsWorld* world, int32_t index, uint32_t flags)
{
    CParticleSystem& system = *world->particles;
    // An index outside the particles is ignored. The new flags replace the old ones; nothing is
    // merged, so a caller who wants to add a flag must pass the full set.
    if (index >= 0 && index < system.Count()) system.flags[size_t(index)] = flags;
}

void PhysicsWorld_SetCategoryFlags(CPhysicsWorld* world, int32_t category, uint32_t flags)
{
    CParticleSystem& system = *world->particles;
    for (int32_t i = 0; i < system.Count(); ++i)
        if (category == 0 || system.userData[size_t(i)] == category) system.flags[size_t(i)] = flags;
}

// ---- Groups -------------------------------------------------------------------

void PhysicsWorld_GroupBegin(CPhysicsWorld* world, uint32_t flags, uint32_t groupFlags, float x,
                             float y, float angle, float vx, float vy, float angularVelocity,
                             int32_t colour, float alpha, float strength, int32_t category)
{
    // Only the definition is overwritten. The shape chosen for an earlier group stays pending, so
    // a group that is begun and ended without a shape call takes that shape again.
    ParticleGroupDef& def = world->groups.pending;
    const float scale = world->scale;
    def.flags = flags;
    def.groupFlags = groupFlags;
    def.position.Set(x * scale, y * scale);
    def.angle = Radians(angle);
    def.linearVelocity.Set(vx * scale, vy * scale);
    def.angularVelocity = Radians(angularVelocity);
    def.colour = ColourOf(colour, alpha);
    def.strength = strength;
    def.userData = category;
}

void PhysicsWorld_GroupCircle(CPhysicsWorld* world, float radius)
{
    world->groups.shape = kPendingCircle;
    // The circle is centred on the group's own origin; the definition's position places it in the
    // room. The sign of the radius is dropped here, but whether it is finite is tested only in
    // GroupEnd.
    world->groups.circle.m_p.SetZero();
    world->groups.circle.m_radius = std::fabs(radius * world->scale);
}

void PhysicsWorld_GroupBox(CPhysicsWorld* world, float halfWidth, float halfHeight)
{
    // A side of 0 counts as 1, so that the box keeps an area.
    const float hw = world->scale * (halfWidth == 0.0f ? 1.0f : halfWidth);
    // The replacement happens before scaling, so a half side of 0 means one pixel, not one metre:
    // at a scale of 0.1 it becomes 0.1.
    const float hh = world->scale * (halfHeight == 0.0f ? 1.0f : halfHeight);
    world->groups.shape = kPendingBox;
    // SetAsBox must not run on sizes the check refuses. The shape falls back to none instead, and
    // GroupEnd then reports that the group has no shape, so an earlier box is not reused by
    // mistake.
    if (PhysicsCheck_Box(std::fabs(hw), std::fabs(hh)) == nullptr)
        world->groups.box.SetAsBox(std::fabs(hw), std::fabs(hh));
    else
        world->groups.shape = kPendingNone;
}

void PhysicsWorld_GroupPolygon(CPhysicsWorld* world)
{
    world->groups.shape = kPendingPolygon;
    // Starts an empty outline. Without this reset, the points of the previous polygon would stay
    // in front of the new ones, since GroupEnd leaves them in place.
    world->groups.pointCount = 0;
}

void PhysicsWorld_GroupAddPoint(CPhysicsWorld* world, float x, float y)
{
    PhysicsParticleGroups& groups = world->groups;
    // Points count only while a polygon is pending, and a ninth point is dropped silently because
    // the array holds eight.
    if (groups.shape != kPendingPolygon || groups.pointCount >= kParticleGroupMaxPoints) return;
    groups.points[groups.pointCount++].Set(x * world->scale, y * world->scale);
}

int32_t PhysicsWorld_GroupEnd(CPhysicsWorld* world)
{
    PhysicsParticleGroups& groups = world->groups;
    // Works on a copy, so the shape pointer set below never ends up in the pending definition,
    // where it could outlive the local polygon.
    ParticleGroupDef def = groups.pending;
    const char* what = "physics_particle_group_end";
    const b2Vec2& p = def.position;
    if (!Physics_CheckFinite(what, {p.x, p.y, def.angle, def.linearVelocity.x,
                                    def.linearVelocity.y, def.angularVelocity}))
        return -1;
    // Declared outside the switch because def.shape may point to it until CreateGroup has
    // returned.
    b2PolygonShape polygon;
    switch (groups.shape) {
    case kPendingCircle: def.shape = &groups.circle; break;
    case kPendingBox: def.shape = &groups.box; break;
    case kPendingPolygon:
        for (int32_t i = 0; i < groups.pointCount; ++i)
            if (!Physics_CheckFinite(what, {groups.points[i].x, groups.points[i].y})) return -1;
        // The points are tested as a whole only now, when the outline is complete; Set must not be
        // given an outline the check refuses.
        if (const char* reason = PhysicsCheck_Polygon(groups.points, groups.pointCount)) {
            Physics_ReportRefusal(what, reason);
            return -1;
        }
        polygon.Set(groups.points, groups.pointCount);
        def.shape = &polygon;
        break;
    default: Physics_ReportRefusal(what, "the group has no shape"); return -1;
    }
    // Catches a circle whose radius is not finite, before the lattice estimate uses it.
    if (!Physics_CheckFinite(what, {def.shape->m_radius})) return -1;
    // The estimate comes before creation so that a huge shape is refused without making its
    // particles first. It is compared as a double, without first squeezing it into an integer.
    if (world->particles->LatticePoints(*def.shape) > double(kParticleGroupMaxLattice)) {
        Physics_ReportRefusal(what, "the group's shape would hold too many particles");
        return -1;
    }
    CParticleGroup* group = world->particles->CreateGroup(def);
    if (group == nullptr) {
        Physics_ReportRefusal(what, "no particle fits in the group's shape");
        return -1;
    }
    std::vector<CParticleGroup*>& slots = groups.slots;
    auto free = std::find(slots.begin(), slots.end(), nullptr);
    if (free == slots.end()) {
        const size_t used = slots.size();
        // Grows by about half and always by at least one slot: 0 becomes 1, 1 becomes 3, 3 becomes
        // 6. The resize invalidates the iterator, so it is rebuilt from the old size, which is the
        // first new slot. Existing groups keep their index.
        slots.resize((used * 3 + 3) / 2, nullptr);
        free = slots.begin() + ptrdiff_t(used);
    }
    *free = group;
    return int32_t(free - slots.begin());
}

CParticleGroup* PhysicsWorld_Group(const CPhysicsWorld* world, int32_t index)
{
    const std::vector<CParticleGroup*>& slots = world->groups.slots;
    return index >= 0 && size_t(index) < slots.size() ? slots[size_t(index)] : nullptr;
}

void PhysicsWorld_GroupJoin(CPhysicsWorld* world, int32_t a, int32_t b)
{
    CParticleGroup* to = PhysicsWorld_Group(world, a);
    CParticleGroup* from = PhysicsWorld_Group(world, b);
    // Joining a group to itself must stop here: the code below would otherwise empty the slot of a
    // group that still exists.
    if (to == nullptr || from == nullptr || to == from) return;
    world->particles->JoinGroups(to, from);
    // Index a now stands for the joined group; index b becomes free and a later GroupEnd may hand
    // it out again.
    world->groups.slots[size_t(b)] = nullptr;
}

void PhysicsWorld_GroupDelete(CPhysicsWorld* world, int32_t index)
{
    CParticleGroup* group = PhysicsWorld_Group(world, index);
    if (group == nullptr) return;
    world->particles->DestroyGroup(group);
    // Clearing the slot keeps later lookups from returning the destroyed group.
    world->groups.slots[size_t(index)] = nullptr;
}

float PhysicsWorld_GroupValue(const CPhysicsWorld* world, int32_t index, ParticleGroupQuery query)
{
    const CParticleGroup* group = PhysicsWorld_Group(world, index);
    if (group == nullptr) return 0.0f;
    const CParticleSystem& system = *world->particles;
    // Positions and velocities are turned back into pixels and angles into degrees; mass and
    // inertia stay in the library's units.
    const float k = 1.0f / world->scale;
    const float degrees = 180.0f / kPhysicsPi;
    switch (query) {
    case kGroupMass: return group->Mass(system);
    case kGroupInertia: return group->Inertia(system);
    case kGroupCentreX: return group->Centre(system).x * k;
    case kGroupCentreY: return group->Centre(system).y * k;
    case kGroupVelocityX: return group->LinearVelocity(system).x * k;
    case kGroupVelocityY: return group->LinearVelocity(system).y * k;
    case kGroupAngularVelocity: return group->AngularVelocity(system) * degrees;
    case kGroupX: return group->transform.p.x * k;
    case kGroupY: return group->transform.p.y * k;
    case kGroupAngle: return group->transform.q.GetAngle() * degrees;
    case kGroupCount: return float(group->Count());
    case kGroupFlags: return float(group->groupFlags);
    }
    return 0.0f;
}

void PhysicsWorld_SetGroupFlags(CPhysicsWorld* world, int32_t index, uint32_t flags)
{
    if (CParticleGroup* group = PhysicsWorld_Group(world, index)) group->groupFlags = flags;
}

// ---- Data -----------------------------------------------------------------------

void PhysicsWorld_ParticleDataToBuffer(const CPhysicsWorld* world, IBuffer* buffer, uint32_t flags,
                                       int32_t first, int32_t end)
{
    const CParticleSystem& system = *world->particles;
    // The end may equal the particle count, as it is one past the last index. A bad range leaves
    // the buffer untouched rather than being clipped.
    if (first < 0 || first >= system.Count() || end < first || end > system.Count()) return;
    // A relative seek by 0 moves nothing and yields the current position, kept for the return at
    // the end.
    const int32_t start = buffer->Seek(eBuffer_SeekRelative, 0);
    // Metres to pixels through the single-precision inverse, as floats.
    const float k = 1.0f / world->scale;
    for (int32_t i = first; i < end; ++i) {
        const size_t n = size_t(i);
        // Fields follow one another per particle in this fixed order, and an unset flag leaves no
        // gap. With position and category set, each particle writes x, y and category.
        if (flags & kParticleDataFlags) Write(buffer, eBuffer_U32, system.flags[n]);
        if (flags & kParticleDataPosition) {
            Write(buffer, eBuffer_F32, system.positions[n].x * k);
            Write(buffer, eBuffer_F32, system.positions[n].y * k);
        }
        if (flags & kParticleDataVelocity) {
            Write(buffer, eBuffer_F32, system.velocities[n].x * k);
            Write(buffer, eBuffer_F32, system.velocities[n].y * k);
        }
        if (flags & kParticleDataColour) {
            const ParticleColour& c = system.colours[n];
            // Alpha goes on top and blue at the bottom, unlike the colours passed in, which have
            // red at the bottom. Opaque r 255, g 128, b 0 is written as 0xFFFF8000.
            Write(buffer, eBuffer_U32,
                  double(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b));
        }
        if (flags & kParticleDataCategory) Write(buffer, eBuffer_S32, system.userData[n]);
    }
    buffer->Seek(eBuffer_SeekStart, start);
}

void PhysicsWorld_GroupParticleData(const CPhysicsWorld* world, int32_t group, IBuffer* buffer,
                                    uint32_t flags)
{
    // The group's particles lie next to each other, with lastIndex one past the last, so they pass
    // directly as a range.
    if (const CParticleGroup* held = PhysicsWorld_Group(world, group))
        PhysicsWorld_ParticleDataToBuffer(world, buffer, flags, held->firstIndex, held->lastIndex);
}

// ---- Drawing ----------------------------------------------------------------------

bool PhysicsParticle_Matches(uint32_t flags, int32_t userData, uint32_t typeMask, int32_t category)
{
    // A particle without flags passes whatever the type mask is; otherwise one shared bit is
    // enough. Flags 6 pass mask 2 but not mask 1.
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || userData == category);
}

void PhysicsWorld_DrawParticles(const CPhysicsWorld* world, uint32_t typeMask, int32_t category,
                                int32_t sprite, int32_t subimage)
{
    const CParticleSystem& system = *world->particles;
    DrawQuads(world, typeMask, category, sprite, subimage, 1.0f, 1.0f, 0.0f,
              [&](int32_t i, uint32_t& colour, float& alpha) {
                  const ParticleColour& c = system.colours[size_t(i)];
                  // Packs the colour back with red lowest, the order ColourOf reads. Alpha returns
                  // as a fraction, so a stored 127 draws at about 0.498.
                  colour = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
                  alpha = float(c.a) / 255.0f;
              });
}

void PhysicsWorld_DrawParticlesExt(const CPhysicsWorld* world, uint32_t typeMask, int32_t category,
                                   int32_t sprite, int32_t subimage, float xscale, float yscale,
                                   float angle, int32_t colour, float alpha)
{
    DrawQuads(world, typeMask, category, sprite, subimage, xscale, yscale, angle,
              [&](int32_t, uint32_t& c, float& a) {
                  // Keeps the three colour bytes and drops the top one; transparency comes from
                  // alpha alone.
                  c = uint32_t(colour) & 0xFFFFFFu;
                  a = alpha;
              });
}
