/*
 * Keeps emitters in their system's list and turns them into particles. A burst picks points in a
 * unit square, drops those outside the shape, stretches the rest over the region and appends a
 * particle at each. A stream merely stores a type and a number; ParticleSystem_Update then calls
 * the burst with them at the end of every update.
 */
#include "world/Particle_Emitter.h"

#include <cmath>
#include <cstdint>

#include "code/Function_Math.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/Console.h"
#include "foundation/Random.h"

namespace {

// Also returns inactive emitters; ActiveEmitter filters those out. The pointer holds until the
// system's emitter list grows or is cleared.
CParticleEmitter* Emitter(int32_t system, int32_t emitter)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || size_t(emitter) >= s->emitters.size()) return nullptr;
    return &s->emitters[size_t(emitter)];
}

CParticleEmitter* ActiveEmitter(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = Emitter(system, emitter);
    return e != nullptr && e->active ? e : nullptr;
}

// A point of the region as fractions of its width and height. Draws that
// fall outside an ellipse or diamond are drawn again.
void RegionPoint(const CParticleEmitter& e, float& fx, float& fy)
{
    for (;;) {
        fx = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        fy = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        // The inverse gaussian crowds the corners: one axis is made even.
        if (e.distribution == kParticleInvGaussian && e.shape != kParticleLine) {
            if (Random_Real(1.0) < 0.5)
                fx = float(Random_Real(1.0));
            else
                fy = float(Random_Real(1.0));
        }
        const float cx = fx - 0.5f, cy = fy - 0.5f;
        // Measured from the centre in fractions, so a circle of radius 0.5 becomes the ellipse
        // once stretched. The point (0.1, 0.1) gives 0.16 + 0.16 = 0.32 and is drawn again.
        if (e.shape == kParticleEllipse && cx * cx + cy * cy > 0.25f) continue;
        if (e.shape == kParticleDiamond && std::fabs(cx) + std::fabs(cy) > 0.5f) continue;
        // Equal fractions put the point on the diagonal from (xmin, ymin) to (xmax, ymax).
        if (e.shape == kParticleLine) fy = fx;
        return;
    }
}

} // namespace

int32_t ParticleEmitter_Create(int32_t system)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    // Because slots are reused, the index of a destroyed emitter can later name a different one.
    size_t slot = 0;
    while (slot < s->emitters.size() && s->emitters[slot].active) ++slot;
    if (slot == s->emitters.size()) s->emitters.emplace_back();
    // Clears the region and stream left by the slot's former emitter.
    s->emitters[slot] = CParticleEmitter();
    return int32_t(slot);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    // Erasing the entry would shift the indices of later emitters. The stream settings stay, but
    // updates skip inactive emitters.
    if (CParticleEmitter* e = Emitter(system, emitter)) e->active = false;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    if (CPartSystem* s = ParticleSystem_Get(system)) s->emitters.clear();
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter)
{
    return ActiveEmitter(system, emitter) != nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = ActiveEmitter(system, emitter)) *e = CParticleEmitter();
}

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution)
{
    CParticleEmitter* e = ActiveEmitter(system, emitter);
    if (e == nullptr) return;
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    CParticleEmitter* e = ActiveEmitter(system, emitter);
    if (e == nullptr) return;
    if (number < 0) {
        // One in -number; at the least integer, whose negation is past the
        // range, one in its greatest.
        if (Math_IRandom(number == INT32_MIN ? INT32_MAX : -number) != 0) return;
        number = 1;
    }
    CPartSystem* s = ParticleSystem_Get(system);
    // Checked before anything is added: a burst that does not fit is refused whole. A missing type
    // ends it silently.
    if (!ParticleType_Exists(type) || !ParticleSystem_HasRoom(*s, number, "part_emitter_burst")) return;
    s->particles.reserve(s->particles.size() + size_t(number));
    // The region is copied: appending never moves the emitters, but a copy
    // keeps the loop independent of that.
    const CParticleEmitter region = *e;
    for (int32_t i = 0; i < number; ++i) {
        float fx = 0.0f, fy = 0.0f;
        RegionPoint(region, fx, fy);
        // With xmin 100, xmax 300 and fx 0.25 the particle lands at x = 150.
        ParticleSystem_Append(*s, region.xmin + (region.xmax - region.xmin) * fx,
                              region.ymin + (region.ymax - region.ymin) * fy, type);
    }
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    CPartSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsoleOutput("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    CParticleEmitter* e = Emitter(system, emitter);
    if (e == nullptr) {
        DebugConsoleOutput("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    // Nothing is spawned here and the type is not checked. A number of 0 stops the stream; a
    // negative one is passed on and becomes a chance per update.
    e->streamType = type;
    e->streamNumber = number;
}
