/*
 * Keeps the table of particle types, stores what the setters give them, and makes new particles
 * from them. A type is named by its slot number, and the setters find it through ParticleType_Get,
 * so an index without a type changes nothing. Ranges are stored as given and are drawn from in
 * Particle_Init, which picks a particle's speed, direction, angle, lifetime, colour and size. The
 * colour comes from Particle_UpdateColour, which picks a birth colour at age 0 and blends by age
 * afterwards. The draws share one random generator, so their order and number affect every later
 * draw.
 */
#include "world/Particle_Type.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "code/Function_Math.h"
#include "draw/Colour.h"
#include "world/Particle_Effect.h"
#include "foundation/RValue.h"
#include "foundation/Random.h"

namespace {

// The index is the type's number. Each type is allocated on its own, so a pointer from
// ParticleType_Get survives growth of the table, but not the type's destruction.
std::vector<std::unique_ptr<CParticleType>> s_types;

// One sixth: scales the 0 to 6 span of the gaussian draw down to 0 to 1.
constexpr float kSixth = 0.1666666716337204f;

float Random1()
{
    return float(Random_Real(1.0));
}

// The range's ends as the random colour modes read them: truncated, low 8 bits.
int32_t RandomByte(uint32_t min, uint32_t max)
{
    // Wide: the ends run to the unsigned range's top, past int32_t's.
    return int32_t(int64_t(Particle_RandomInRange(float(min), float(max), kParticleLinear)) & 0xFF);
}

} // namespace

int32_t ParticleType_Create()
{
    // The lowest free slot wins, and the table grows only when none is free. With slots 0 and 2
    // taken, the next type is 1.
    size_t slot = 0;
    while (slot < s_types.size() && s_types[slot] != nullptr) ++slot;
    if (slot == s_types.size()) s_types.emplace_back();
    s_types[slot] = std::make_unique<CParticleType>();
    return int32_t(slot);
}

void ParticleType_Destroy(int32_t type)
{
    // The slot is emptied but not erased, so the other types keep their numbers. A later create
    // may give this number to a new type.
    if (ParticleType_Exists(type)) s_types[size_t(type)].reset();
}

bool ParticleType_Exists(int32_t type)
{
    return type >= 0 && size_t(type) < s_types.size() && s_types[size_t(type)] != nullptr;
}

CParticleType* ParticleType_Get(int32_t type)
{
    return ParticleType_Exists(type) ? s_types[size_t(type)].get() : nullptr;
}

void ParticleType_Reset(int32_t type)
{
    CParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    // Copied first, because the assignment below overwrites the type in place. The object itself
    // stays, so pointers to it remain valid.
    const CParticleType kept = *t;
    *t = CParticleType();
    t->additive = kept.additive;
    for (int i = 3; i < 6; ++i) t->colour[i] = kept.colour[i];
}

void ParticleType_FreeAll()
{
    // Numbering starts again at 0 after this, so the effects must forget the numbers they hold, or
    // those would come to name other types.
    s_types.clear();
    Effect_ForgetTypes();
}

void ParticleType_Shape(int32_t type, int32_t shape)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->shape = shape;
        // A shape set after a sprite takes the sprite away. ParticleType_Sprite does not do the
        // reverse: it leaves the shape field as it was.
        t->sprite = -1;
    }
}

void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = random;
    }
}

void ParticleType_Size(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        // The ends are not put in order here: with min above max, Particle_RandomInRange gives
        // min.
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrease = increase;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_Scale(int32_t type, float xscale, float yscale)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->xscale = xscale;
        t->yscale = yscale;
    }
}

void ParticleType_Life(int32_t type, int32_t min, int32_t max)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

void ParticleType_Step(int32_t type, int32_t number, int32_t spawned)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        // The spawned type is kept as a bare number and is not checked here, so it may be set
        // before that type exists.
        t->stepNumber = number;
        t->stepType = spawned;
    }
}

void ParticleType_Death(int32_t type, int32_t number, int32_t spawned)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->deathNumber = number;
        t->deathType = spawned;
    }
}

void ParticleType_Speed(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrease = increase;
        t->speedWiggle = wiggle;
    }
}

void ParticleType_Direction(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrease = increase;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_Orientation(int32_t type, float min, float max, float increase, float wiggle, bool relative)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->angleMin = min;
        t->angleMax = max;
        t->angleIncrease = increase;
        t->angleWiggle = wiggle;
        t->angleRelative = relative;
    }
}

void ParticleType_Gravity(int32_t type, float amount, float direction)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

void ParticleType_Colour1(int32_t type, uint32_t colour)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        // The colour modes share the same six words, and the mode decides how they are read. A
        // setter writes just the words its mode uses; the rest keep their old values.
        t->colourMode = kParticleColourOne;
        t->colour[0] = colour;
    }
}

void ParticleType_Colour2(int32_t type, uint32_t colour1, uint32_t colour2)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->colourMode = kParticleColourTwo;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

void ParticleType_Colour3(int32_t type, uint32_t colour1, uint32_t colour2, uint32_t colour3)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->colourMode = kParticleColourThree;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
        t->colour[2] = colour3;
    }
}

void ParticleType_ColourRGB(int32_t type, const uint32_t ranges[6])
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->colourMode = kParticleColourRGB;
        for (int i = 0; i < 6; ++i) t->colour[i] = ranges[i];
    }
}

void ParticleType_ColourHSV(int32_t type, const uint32_t ranges[6])
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->colourMode = kParticleColourHSV;
        for (int i = 0; i < 6; ++i) t->colour[i] = ranges[i];
    }
}

void ParticleType_ColourMix(int32_t type, uint32_t colour1, uint32_t colour2)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->colourMode = kParticleColourMix;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

void ParticleType_Alpha1(int32_t type, float alpha)
{
    ParticleType_Alpha3(type, alpha, alpha, alpha);
}

void ParticleType_Alpha2(int32_t type, float start, float end)
{
    // The middle is the mean of the two ends, which makes the fade a straight line: 1.0 and 0.2
    // give 1.0, 0.6, 0.2.
    ParticleType_Alpha3(type, start, (start + end) / 2.0f, end);
}

void ParticleType_Alpha3(int32_t type, float start, float middle, float end)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->alpha1 = start;
        t->alpha2 = middle;
        t->alpha3 = end;
    }
}

void ParticleType_Blend(int32_t type, bool additive)
{
    if (CParticleType* t = ParticleType_Get(type)) t->additive = additive;
}

float Particle_RandomInRange(float min, float max, int32_t distribution)
{
    const float range = max - min;
    // An empty or reversed range returns before any draw, so a fixed value does not advance the
    // generator.
    if (range <= 0.0f) return min;
    // A distribution other than the two gaussian ones counts as linear and costs exactly one draw.
    if (distribution != kParticleGaussian && distribution != kParticleInvGaussian) return Random1() * range + min;
    float x = 0.0f;
    // Rejection sampling: x is drawn evenly from -3 to 3 and kept with probability exp(-x*x/2),
    // near 1 at the centre and about 0.011 at the ends. Each try takes two draws, so the number of
    // draws per value varies.
    for (;;) {
        x = (Random1() - 0.5f) * 6.0f;
        const float e = std::exp(-0.5f * x * x);
        if (Random1() < e) break;
    }
    // Moves -3 to 3 onto the range: for 10 to 20, x = 0 gives 15.
    if (distribution == kParticleGaussian) return (x + 3.0f) * kSixth * range + min;
    // Swaps the halves so that values near 0 land at both ends: x = 1 gives one sixth of the
    // range, x = -1 becomes 5 and gives five sixths.
    if (x < 0.0f) x += 6.0f;
    return x * kSixth * range + min;
}

void Particle_UpdateColour(CParticle& p, const CParticleType& t)
{
    // The ageing half. Modes other than two and three colours return with the colour untouched,
    // which keeps a random colour from being drawn again. Testing the lifetime also keeps the
    // divisions away from zero.
    if (p.age > 0 && p.lifetime > 0) {
        if (t.colourMode == kParticleColourTwo) {
            const float f = std::min(float(p.age) / float(p.lifetime), 1.0f);
            p.colour = int32_t(Colour_Merge(t.colour[0], t.colour[1], f));
        } else if (t.colourMode == kParticleColourThree) {
            // The life is split in two: f runs 0 to 1 from the first colour to the second, then 1
            // to 2 from the second to the third. At age 30 of 40, f is 1.5, so the last two
            // colours merge by 0.5. The cap holds the last colour past the lifetime.
            const float f = std::min(float(p.age) * 2.0f / float(p.lifetime), 2.0f);
            p.colour = int32_t(f >= 1.0f ? Colour_Merge(t.colour[1], t.colour[2], f - 1.0f)
                                         : Colour_Merge(t.colour[0], t.colour[1], f));
        }
        return;
    }
    switch (t.colourMode) {
    case kParticleColourRGB: {
        // Separate statements fix the order of the draws, which a single expression would not. An
        // end above 255 wraps: a drawn 300 becomes 44.
        const int32_t r = RandomByte(t.colour[0], t.colour[1]);
        const int32_t g = RandomByte(t.colour[2], t.colour[3]);
        const int32_t b = RandomByte(t.colour[4], t.colour[5]);
        // Red sits in the low byte: 255, 128, 0 packs to 33023.
        p.colour = r + g * 256 + b * 65536;
        break;
    }
    case kParticleColourHSV: {
        const int32_t h = RandomByte(t.colour[0], t.colour[1]);
        const int32_t s = RandomByte(t.colour[2], t.colour[3]);
        const int32_t v = RandomByte(t.colour[4], t.colour[5]);
        ColourRecord hsv;
        Colour_HSVToBytes(hsv, h, s, v);
        p.colour = int32_t(Colour_FromHSV(hsv));
        break;
    }
    case kParticleColourMix: p.colour = int32_t(Colour_Merge(t.colour[0], t.colour[1], Random1())); break;
    // Also the birth colour of the two and three colour modes, whose blend starts from the first
    // word.
    default: p.colour = int32_t(t.colour[0]); break;
    }
}

void Particle_Init(CParticle& p, float x, float y, int32_t type, const CParticleType& t)
{
    p.alive = true;
    p.type = type;
    p.x = p.xprevious = x;
    p.y = p.yprevious = y;
    // Moving, adding or removing a draw here changes what every later draw gives for the same
    // seed.
    p.speed = Particle_RandomInRange(t.speedMin, t.speedMax, kParticleLinear);
    p.direction = Particle_RandomInRange(t.directionMin, t.directionMax, kParticleLinear);
    p.angle = Particle_RandomInRange(t.angleMin, t.angleMax, kParticleLinear);
    // The fraction is cut off: a draw of 14.7 gives a lifetime of 14.
    p.lifetime = Real_TruncToInt32(Particle_RandomInRange(float(t.lifeMin), float(t.lifeMax), kParticleLinear));
    // The age and lifetime must be set before the colour, since Particle_UpdateColour reads both
    // to tell birth from ageing.
    p.age = 0;
    Particle_UpdateColour(p, t);
    p.alpha = t.alpha1;
    p.size = Particle_RandomInRange(t.sizeMin, t.sizeMax, kParticleLinear);
    // Draws only when the type asks for a random frame, so that flag also shifts the generator for
    // the phase below.
    p.firstFrame = t.randomFrame ? int32_t(Math_IRandom(10000)) : 0;
    p.phase = int32_t(Math_IRandom(100000));
}

float Particle_Wiggle(int32_t k, int32_t n)
{
    // The double modulus brings a negative k into 0 to n - 1, and n must not be zero. With n = 8,
    // k = 0 gives -1, k = 2 gives 0, k = 4 gives 1, and k = 6 folds from 3 back to 1 and gives 0.
    float v = float(((k % n) + n) % n) * 4.0f / float(n);
    if (v > 2.0f) v = 4.0f - v;
    return v - 1.0f;
}
