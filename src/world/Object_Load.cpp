// The OBJT reader: object definitions with their physics block (by format
// version) and event table, from a chunk whose every count and offset is
// checked against the game data.
#include <cstdio>
#include <string>

#include "code/GameData_Info.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "world/Object_Main.h"

// Gathers the marker bit found on sprite indices while objects load. The loader only adds to it
// and does not clear it between loads.
uint32_t g_GameDataMarker = 0;

namespace {

// It also bounds memory: an event array grows to subtype + 1 slots, so one wild subtype could
// otherwise ask for a huge table.
constexpr int32_t kSubtypeLimit = 100000;   // object indices (collision subtypes) stay below it
// A sprite of -1 is 0xFFFFFFFF and has these bits set, which tells it apart from a small index
// carrying the marker.
constexpr uint32_t kSpriteMarkerGuard = 0x70000000;
constexpr uint32_t kSpriteMarker = 0x80000000;

// A sequential reader from a data offset to the end of the game data.
std::string Problem(const char* format, uint32_t a, uint32_t b = 0)
{
    // Formats that use one number simply ignore the second. Longer text is cut to fit the buffer.
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

std::string ReadPhysics(ByteReader& r, CObject* d, int32_t version)
{
    // These defaults, with the friction below, stand for data before version 9, whose block lacks
    // the three fields.
    uint32_t enabled = 0, sensor = 0, awake = 1, kinematic = 0;
    int32_t points = 0;
    float friction = 0.2f;
    if (!r.u32(enabled) || !r.u32(sensor) || !r.s32(d->physics_shape) || !r.f32(d->physics_density) ||
        !r.f32(d->physics_restitution) || !r.s32(d->physics_group) || !r.f32(d->physics_linear_damping) ||
        !r.f32(d->physics_angular_damping) || !r.s32(points))
        return "physics block runs past the data";
    // The newer fields sit between the point count and the points, so they must be read before the
    // points are.
    if (version >= 9 && (!r.f32(friction) || !r.u32(awake) || !r.u32(kinematic)))
        return "physics block runs past the data";
    // Checked before allocating, at 8 bytes for the two floats of a point. A count that passes
    // also means the reads in the loop below stay within the data.
    if (points < 0 || !r.require(uint32_t(points), 8)) return Problem("%u physics points do not fit the data", uint32_t(points));
    d->physics_enabled = enabled != 0;
    d->physics_sensor = sensor != 0;
    d->physics_friction = friction;
    d->physics_awake = awake != 0;
    d->physics_kinematic = kinematic != 0;
    d->physics_point_count = points;
    if (points > 0) {
        d->physics_points = static_cast<CObjectPhysicsPoint*>(MEMORY_ALLOC(sizeof(CObjectPhysicsPoint) * size_t(points)));
        for (int32_t p = 0; p < points; ++p) {
            r.f32(d->physics_points[p].x);
            r.f32(d->physics_points[p].y);
        }
    }
    return {};
}

std::string ReadEvents(const ByteReader& data, ByteReader& r, CObject* d)
{
    uint32_t types = 0;
    if (!r.u32(types)) return "no event type count";
    // Tests the count as stored, before it is cut to the table size. Extra offsets need no
    // skipping, since nothing is read from r after the event table.
    if (!r.require(types, 4)) return Problem("%u event types do not fit the data", types);
    if (types > uint32_t(EVENT_TYPE_COUNT)) {
        g_pDebugConsole->Output("OBJT: object %d has %u event types; those from %d on are ignored\n",
                                d->index, types, int(EVENT_TYPE_COUNT));
        types = EVENT_TYPE_COUNT;
    }
    for (uint32_t type = 0; type < types; ++type) {
        uint32_t listOffset = 0;
        r.u32(listOffset);
        // An offset of 0 means the type has no events.
        if (listOffset == 0) continue;
        ByteReader list = data.From(listOffset, "OBJT");
        uint32_t count = 0;
        if (!list.u32(count)) return Problem("event list of type %u lies outside the data", type);
        if (!list.require(count, 4)) return Problem("type %u: %u events do not fit the data", type, count);
        for (uint32_t e = 0; e < count; ++e) {
            uint32_t eventOffset = 0;
            list.u32(eventOffset);
            if (eventOffset == 0) continue;
            ByteReader event = data.From(eventOffset, "OBJT");
            int32_t subtype = 0;
            if (!event.s32(subtype)) return Problem("type %u event %u lies outside the data", type, e);
            if (subtype < 0 || subtype >= kSubtypeLimit)
                return Problem("type %u: bad subtype %u", type, uint32_t(subtype));
            // The slot pointer can be followed without a null test because type and subtype were
            // both held within the table above.
            CEvent*& slot = *CObject_EventSlot(d, int32_t(type), subtype);
            // A subtype listed twice loads into the handler that already exists rather than
            // replacing it and losing the first.
            if (slot == nullptr) slot = new CEvent();
            // The handler's data starts after the 4-byte subtype just read.
            if (const char* problem = slot->LoadFromChunk(data, uint32_t(eventOffset + 4)))
                return Problem("type %u subtype %u: ", type, uint32_t(subtype)) + problem;
        }
    }
    return {};
}

std::string ReadEntry(const ByteReader& data, uint32_t offset, CObject* d, int32_t version)
{
    ByteReader r = data.From(offset, "OBJT");
    uint32_t nameOffset = 0, sprite = 0, visible = 0, solid = 0, persistent = 0;
    if (!r.u32(nameOffset) || !r.u32(sprite) || !r.u32(visible) || !r.u32(solid) || !r.s32(d->depth) ||
        !r.u32(persistent) || !r.s32(d->parent_index) || !r.s32(d->mask_index))
        return "entry runs past the data";
    const char* name = nullptr;
    if (!r.textAt(nameOffset, name)) return "name lies outside the data";
    // Replaces just the three bits the entry stores; the collision flag keeps the value the
    // constructor gave it.
    d->flags = (d->flags & ~uint32_t(OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT)) |
               (solid != 0 ? OBJECT_SOLID : 0) | (visible != 0 ? OBJECT_VISIBLE : 0) |
               (persistent != 0 ? OBJECT_PERSISTENT : 0);
    if ((sprite & kSpriteMarkerGuard) == 0) {
        // For 0x80000005 the marker is collected and sprite 5 remains. A -1 skips this block and
        // stays -1.
        g_GameDataMarker |= sprite & kSpriteMarker;
        sprite &= ~kSpriteMarker;
    }
    d->sprite_index = int32_t(sprite);
    // Up to version 5 the event table follows the mask directly; later versions put the physics
    // block in between.
    if (version > 5) {
        std::string problem = ReadPhysics(r, d, version);
        if (!problem.empty()) return problem;
    }
    std::string problem = ReadEvents(data, r, d);
    if (!problem.empty()) return std::string(name != nullptr ? name : "") + ": " + problem;
    CObject_SetName(d, name);
    return {};
}

} // namespace

bool Object_Load(ByteReader& chunk)
{
    Object_Init();
    uint32_t count = 0;
    if (!chunk.u32(count)) return chunk.fail("no object count");
    if (!chunk.require(count, 4)) return chunk.fail("%u objects do not fit the chunk", count);
    ObjectCount = int32_t(count);

    // Offsets in the chunk count from the start of the whole data block, not from the chunk, so
    // entries are read through a second reader.
    const ByteReader data(chunk.block(), chunk.blockSize(), "OBJT");
    const int32_t version = g_GameDataHeader.version;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.u32(offset);
        // An empty entry leaves a gap: later objects keep their indices, and the count still
        // includes it.
        if (offset == 0) continue;
        auto* definition = new CObject(int32_t(i));
        std::string problem = ReadEntry(data, offset, definition, version);
        if (!problem.empty()) {
            // Not yet in ObjectHash, so it has to be deleted here. Earlier definitions are already
            // in the table, which is why Object_Init runs again.
            delete definition;
            Object_Init();
            return chunk.fail("object %u (entry at %u): %s", i, offset, problem.c_str());
        }
        ObjectHash->Insert(int32_t(i), definition);
    }
    // Done once every definition is in, because a parent may come later in the chunk than its
    // child.
    Object_LinkParents();
    return true;
}
