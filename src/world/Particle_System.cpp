/*
 * Owns the particle systems and advances their particles. Systems are addressed by their index in
 * one table, and other code reaches them through ParticleSystem_Get. An update ages particles and
 * spawns their successors, then moves them, then sets size, colour and alpha, and lastly runs the
 * streaming emitters. In the newer model a system also has a layer element in the running room;
 * that element goes at room end and is made again at room start, while a persistent system itself
 * lives on.
 */
#include "world/Particle_System.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "world/Particle_Effect.h"
#include "world/Particle_Emitter.h"
#include "world/Particle_Type.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/Random.h"
#include "foundation/Shell_Services.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"

namespace {

// The position is the public index, so a destroyed system leaves a null entry that a later one may
// take. Holding pointers keeps a system's address fixed when the table grows.
std::vector<std::unique_ptr<CPartSystem>> s_systems;

constexpr float kDegreesToRadians = 3.1415927410125732f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.1415927410125732f;

// A fresh element for the system in the room: into the layer when one is
// given, else at the depth (a layer made there when needed). The element id,
// or -1 with the element handed back.
int32_t AddElement(CRoom* room, CLayer* layer, int32_t depth, int32_t system)
{
    if (room == nullptr) return -1;
    CLayerParticleElement* element = LayerElementPool_AllocParticleSystem();
    if (element == nullptr) return -1;
    element->systemId = system;
    // With a layer the depth argument is not used. The element must already carry its system index
    // here.
    const int32_t id = layer != nullptr ? Layer_AddElement(room, layer, element, true)
                                        : Layer_AddElementAtDepth(room, depth, element, true, true);
    // The room did not take the element, so it goes back to the pool instead of being lost.
    if (id < 0) LayerPool_Give(element);
    return id;
}

void RemoveElement(CPartSystem& system)
{
    // Without a running room there is nothing to remove from, and the id is simply forgotten.
    // Afterwards it is -1 either way, which RoomStart takes as the sign to make a new element.
    if (system.elementId >= 0 && Run_Room != nullptr) Layer_RemoveElement(Run_Room, system.elementId, false, false);
    system.elementId = -1;
}

bool HasRoomFor(const CPartSystem& system, int64_t number)
{
    // Computed in 64 bits so that no request can overflow. A negative number always fits, and the
    // spawning loops then do nothing.
    return number <= int64_t(kParticleSystemMaxParticles) - int64_t(system.particles.size());
}

void ReportNoRoom(const char* what)
{
    const std::string text = std::string(what) + " :: too many particles, a system holds at most " +
                             std::to_string(kParticleSystemMaxParticles);
    Error_ReportRuntime(text.c_str(), false);
}

// Spawns `number` particles of `type` at the point (nothing for a type that
// is gone). False, with nothing spawned, when the system has no room for them.
bool Spawn(CPartSystem& system, float x, float y, int32_t type, int32_t number)
{
    if (!ParticleType_Exists(type)) return true;
    if (!HasRoomFor(system, number)) return false;
    for (int32_t i = 0; i < number; ++i) ParticleSystem_Append(system, x, y, type);
    return true;
}

void UpdateLife(CPartSystem& system)
{
    // Particles spawned here are appended and visited in the same pass, so
    // a type that dies or steps into itself could spawn without end: the
    // system's bound ends it, reported once.
    bool refused = false;
    // Walks by index and reads the size anew each time, because Spawn appends to this same vector
    // and may move it.
    for (size_t i = 0; i < system.particles.size(); ++i) {
        CParticle& p = system.particles[i];
        ++p.age;
        const CParticleType* type = ParticleType_Get(p.type);
        // Copied before any spawning: an append can move the storage and leave p dangling, so p
        // must not be touched after Spawn.
        const int32_t own = p.type;
        const float x = p.x, y = p.y;
        if (p.age >= p.lifetime) {
            // Dead particles are only marked here. Removing them inside the loop would shift the
            // indices being walked.
            p.alive = false;
            if (type == nullptr) continue;
            int32_t n = type->deathNumber;
            if (n < 0) n = Random_Real(1.0) * -double(n) == 0.0 ? 1 : 0;
            if (!Spawn(system, x, y, type->deathType, n)) refused = true;
            continue;
        }
        if (type == nullptr) continue;
        int32_t n = type->stepNumber;
        // A negative number is a chance: with -4 the draw is scaled to 0 up to 4 and truncated, so
        // it gives 0, and one particle, a quarter of the time.
        if (n < 0) n = int32_t(Random_Real(1.0) * -double(n)) == 0 ? 1 : 0;
        if (n < 1) continue;
        // Stops the direct case only. Two types that step into each other pass this test, and then
        // the particle limit ends the pass.
        if (type->stepType == own) {
            Error_ReportRuntime("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        if (!Spawn(system, x, y, type->stepType, n)) refused = true;
    }
    if (refused) ReportNoRoom("part_system_update");
    // The survivors keep their order, which runs from oldest to newest and which the draw order
    // setting relies on.
    std::erase_if(system.particles, [](const CParticle& p) { return !p.alive; });
}

// The direction and speed of a motion vector (y down).
void VectorToMotion(CParticle& p, float dx, float dy)
{
    // Screen y points down while angles run anticlockwise, so the angle is mirrored: dx = 1, dy =
    // 1 gives 45 from atan2 and a direction of 315. With no movement at all the old direction is
    // kept and the speed becomes 0.
    if (dx != 0.0f) {
        const float t = std::atan2(dy, dx) * kRadiansToDegrees;
        p.direction = t <= 0.0f ? -t : 360.0f - t;
    } else if (dy > 0.0f) {
        p.direction = 270.0f;
    } else if (dy < 0.0f) {
        p.direction = 90.0f;
    }
    // Brings the direction into 0 to 360, which matters for a kept one that has drifted: -30 / 360
    // rounds down to -1, giving 330.
    p.direction -= std::floor(p.direction / 360.0f) * 360.0f;
    p.speed = std::sqrt(dx * dx + dy * dy);
}

// Speed and direction first take their steady changes, then gravity is added as a vector, and the
// position moves last. Particles whose type is gone are skipped and stay where they are.
void UpdateMotion(CPartSystem& system)
{
    for (CParticle& p : system.particles) {
        const CParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed += t->speedIncrease;
        if (p.speed < 0.0f) p.speed = 0.0f;
        p.direction += t->directionIncrease;
        p.angle += t->angleIncrease;
        if (t->gravityAmount != 0.0f) {
            const float d = p.direction * kDegreesToRadians;
            const float a = t->gravityDirection * kDegreesToRadians;
            // Moving right at speed 3 with gravity 4 at 270 degrees gives the vector (3, 4), so
            // the new speed is 5 and the direction about 307.
            const float dx = p.speed * std::cos(d) + t->gravityAmount * std::cos(a);
            const float dy = -p.speed * std::sin(d) - t->gravityAmount * std::sin(a);
            VectorToMotion(p, dx, dy);
        }
        // Wiggle goes into local values and never into p, otherwise it would build up from step to
        // step. The phase sets particles of equal age apart, so they do not sway in unison.
        const float direction =
            (p.direction + t->directionWiggle * Particle_Wiggle(p.age + 3 * p.phase, 24)) * kDegreesToRadians;
        const float speed = p.speed + t->speedWiggle * Particle_Wiggle(p.age + 4 * p.phase, 20);
        p.x += std::cos(direction) * speed;
        p.y -= std::sin(direction) * speed;
    }
}

void UpdateAppearance(CPartSystem& system)
{
    for (CParticle& p : system.particles) {
        const CParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.size += t->sizeIncrease;
        if (p.size < 0.0f) p.size = 0.0f;
        Particle_UpdateColour(p, *t);
        if (p.lifetime > 0) {
            // c runs from 0 to 2 over the life, blending alpha1 into alpha2 in the first half and
            // alpha2 into alpha3 in the second. With a life of 20, age 5 gives c = 0.5, halfway
            // between the first two; age 15 gives 1.5, halfway between the last two.
            const float c = float(p.age) * 2.0f / float(p.lifetime);
            p.alpha = c < 1.0f ? (1.0f - c) * t->alpha1 + c * t->alpha2 : (2.0f - c) * t->alpha2 + (c - 1.0f) * t->alpha3;
        } else {
            p.alpha = t->alpha2;
        }
    }
}

// Checks a creation's system and type, with the console message for the missing one.
CPartSystem* CreationTarget(int32_t system, int32_t type)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsoleOutput("part_particles_create :: particle system does not exist!\n");
        return nullptr;
    }
    if (!ParticleType_Exists(type)) {
        DebugConsoleOutput("part_particles_create :: particle type does not exist!\n");
        return nullptr;
    }
    return s;
}

} // namespace

// Returns the new index, or -1 when the named layer does not exist or no element can be made for
// it. The table is changed only after those checks, so a failure leaves it as it was. The older
// model ignores the layer.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent)
{
    CLayer* layer = nullptr;
    CRoom* room = Run_Room;
    if (g_NewerRuntimeModel && layerId != -1) {
        CRoom* target = Layer_GetTargetRoom();
        layer = Room_FindLayerById(target, layerId);
        if (layer == nullptr) return -1;
        // A layer of another room holds no element of the running one.
        if (target != Run_Room) layer = nullptr;
    }
    // Chosen before the system is stored because the element needs the index.
    size_t slot = 0;
    while (slot < s_systems.size() && s_systems[slot] != nullptr) ++slot;
    auto system = std::make_unique<CPartSystem>();
    if (g_NewerRuntimeModel) {
        system->elementId = AddElement(room, layer, 0, int32_t(slot));
        // Without a layer, a system made while no room runs gets its element at the next room start.
        if (system->elementId < 0 && layerId != -1) return -1;
        system->destroyAtRoomEnd = !persistent;
        if (layerId != -1) {
            // Looked up again because layer was set to null above when it belongs to another room.
            // The depth is still taken from it.
            CLayer* named = Room_FindLayerById(Layer_GetTargetRoom(), layerId);
            system->layerId = layerId;
            system->depth = float(named->depth);
        }
    }
    if (slot == s_systems.size()) s_systems.emplace_back();
    s_systems[slot] = std::move(system);
    return int32_t(slot);
}

void ParticleSystem_Destroy(int32_t system)
{
    if (!ParticleSystem_Exists(system)) return;
    // Takes the element out of the room first; freeing the system alone would leave an element
    // that names an empty slot.
    ParticleSystem_Reset(system);
    s_systems[size_t(system)].reset();
}

bool ParticleSystem_Exists(int32_t system)
{
    return system >= 0 && size_t(system) < s_systems.size() && s_systems[size_t(system)] != nullptr;
}

CPartSystem* ParticleSystem_Get(int32_t system)
{
    return ParticleSystem_Exists(system) ? s_systems[size_t(system)].get() : nullptr;
}

int32_t ParticleSystem_TableLength()
{
    return int32_t(s_systems.size());
}

void ParticleSystem_Reset(int32_t system)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // Must come before the defaults are written, as they overwrite the element id needed for the
    // removal.
    if (g_NewerRuntimeModel) RemoveElement(*s);
    *s = CPartSystem();
}

void ParticleSystem_DrawOrder(int32_t system, bool oldestFirst)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) s->oldestFirst = oldestFirst;
}

void ParticleSystem_AutomaticUpdate(int32_t system, bool on)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t system, bool on)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) s->automaticDraw = on;
}

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    s->depth = depth;
    if (!g_NewerRuntimeModel) return;
    // The old element goes first so that the system is not in the room twice.
    RemoveElement(*s);
    // Elements sit at whole depths: 12.7 is placed at 12, while the system keeps 12.7.
    s->elementId = AddElement(Run_Room, nullptr, Real_TruncToInt32(depth), system);
    // Depth and layer replace each other: with a layer still noted, the next room start would put
    // the system back there.
    s->layerId = -1;
}

void ParticleSystem_Position(int32_t system, float x, float y)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) {
        s->x = x;
        s->y = y;
    }
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    const CPartSystem* s = ParticleSystem_Get(system);
    return s != nullptr ? s->layerId : -1;
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || !g_NewerRuntimeModel) return;
    RemoveElement(*s);
    s->layerId = layerId;
    CRoom* target = Layer_GetTargetRoom();
    // Elements are made in the running room only, so a layer of another target room is not used
    // now. Its id is stored all the same, and a later room start can find it.
    CLayer* layer = target == Run_Room ? Room_FindLayerById(target, layerId) : nullptr;
    if (layer != nullptr) s->elementId = AddElement(Run_Room, layer, 0, system);
    // With no usable layer the system falls back to its own depth, so that it is still drawn.
    if (s->elementId < 0) s->elementId = AddElement(Run_Room, nullptr, Real_TruncToInt32(s->depth), system);
}

// Particles born in UpdateLife are moved in this same update. Streams run last, so theirs stay at
// their starting point until the next one.
void ParticleSystem_Update(int32_t system)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    UpdateLife(*s);
    UpdateMotion(*s);
    UpdateAppearance(*s);
    for (size_t e = 0; e < s->emitters.size(); ++e) {
        const CParticleEmitter& emitter = s->emitters[e];
        if (emitter.active && emitter.streamNumber != 0)
            ParticleEmitter_Burst(system, int32_t(e), emitter.streamType, emitter.streamNumber);
    }
}

// Does not check the limit: callers test for room first. The append may move the particles, so
// references into the list do not survive it.
void ParticleSystem_Append(CPartSystem& system, float x, float y, int32_t type)
{
    const CParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    Particle_Init(system.particles.emplace_back(), x, y, type, *t);
}

bool ParticleSystem_HasRoom(const CPartSystem& system, int32_t number, const char* what)
{
    // All or nothing: if only part of the number would fit, an error is reported and the caller
    // spawns none.
    if (HasRoomFor(system, number)) return true;
    ReportNoRoom(what);
    return false;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number)
{
    CPartSystem* s = CreationTarget(system, type);
    if (s == nullptr || !ParticleSystem_HasRoom(*s, number, "part_particles_create")) return;
    for (int32_t i = 0; i < number; ++i) ParticleSystem_Append(*s, x, y, type);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    CPartSystem* s = CreationTarget(system, type);
    if (s == nullptr || !ParticleSystem_HasRoom(*s, number, "part_particles_create_colour")) return;
    for (int32_t i = 0; i < number; ++i) {
        ParticleSystem_Append(*s, x, y, type);
        // The type was found to exist above, so Append has added a particle and the last one is
        // the new one. The colour replaces what the type gave it.
        s->particles.back().colour = int32_t(colour);
    }
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) {
        s->particles.clear();
        // Clearing keeps the memory reserved; this asks for it to be released.
        s->particles.shrink_to_fit();
    }
}

int32_t ParticleSystem_Count(int32_t system)
{
    const CPartSystem* s = ParticleSystem_Get(system);
    return s != nullptr ? int32_t(s->particles.size()) : 0;
}

void Particle_UpdateSystems()
{
    for (size_t i = 0; i < s_systems.size(); ++i)
        if (s_systems[i] != nullptr && s_systems[i]->automaticUpdate) ParticleSystem_Update(int32_t(i));
}

void Particle_ResetAll()
{
    // Destroying one by one takes the elements out of the room, which clearing the table alone
    // would not do. Once it is empty, new systems start at index 0 again, so the effects must
    // forget their old indices.
    for (size_t i = 0; i < s_systems.size(); ++i) ParticleSystem_Destroy(int32_t(i));
    s_systems.clear();
    Effect_ForgetSystems();
    ParticleType_FreeAll();
}

// Persistent systems lose just their element and wait with id -1 for the next room start.
// Destroying inside the loop is possible because it empties the slot without shortening the table.
void ParticleSystem_RoomEnd()
{
    for (size_t i = 0; i < s_systems.size(); ++i) {
        CPartSystem* s = s_systems[i].get();
        if (s == nullptr) continue;
        RemoveElement(*s);
        if (s->destroyAtRoomEnd) ParticleSystem_Destroy(int32_t(i));
    }
}

void ParticleSystem_RoomStart()
{
    for (size_t i = 0; i < s_systems.size(); ++i) {
        CPartSystem* s = s_systems[i].get();
        if (s == nullptr || s->elementId >= 0) continue;
        // A layer id that the new room does not have gives null, and the element is then placed at
        // the system's depth. The id itself is kept for later rooms.
        CLayer* layer = s->layerId >= 0 ? Room_FindLayerById(Run_Room, s->layerId) : nullptr;
        s->elementId = AddElement(Run_Room, layer, Real_TruncToInt32(s->depth), int32_t(i));
    }
}
