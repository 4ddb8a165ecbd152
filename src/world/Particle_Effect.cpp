/*
 * Turns one effect request into particles of reused types. Effect_Create makes the two systems and
 * the types if they are missing, picks the system, maps the size to a table row from 0 to 2, works
 * out the time factor e and calls the function for the kind. That function resets its type, sets
 * it up from the tables and then emits; the order matters because new particles are initialised
 * from the type as it stands. Updates read the type again, so particles still alive from an
 * earlier effect follow the latest settings.
 */
#include "world/Particle_Effect.h"

#include <cmath>

#include "code/Function_Math.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/FrameTimer.h"
#include "foundation/RValue.h"
#include "foundation/Random.h"
#include "foundation/Shell_Services.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Variable_GameGlobals.h"

namespace {

// Six explosion types (two for each of three sizes), 27 for the nine kinds with one type per size,
// and one each for rain and snow: 6 + 27 + 2 = 35. A new type has to change this count and the
// offsets below together.
constexpr int kEffectTypeCount = 35;
// Where each kind's types start in the table: explosion A and B per size,
// then three per size of the others, then rain and snow.
constexpr int kExplosionTypes = 0, kRingTypes = 6, kEllipseTypes = 9, kFireworkTypes = 12, kSmokeTypes = 15,
              kSmokeUpTypes = 18, kStarTypes = 21, kSparkTypes = 24, kFlareTypes = 27, kCloudTypes = 30,
              kRainType = 33, kSnowType = 34;

// The system indices are checked for existence before use, so -1 or a destroyed system leads to a
// new one. The type indices have no such check: typesMade alone says whether they mean anything.
struct EffectState {
    int32_t below = -1;
    int32_t above = -1;
    bool typesMade = false;
    int32_t types[kEffectTypeCount] = {};
};
EffectState s_effects;

// Rounded to the nearest integer, halves to even; past the integer range (a
// life in a tall room at a fast rate) its end.
int32_t R(float v)
{
    // Lives are divided by e before they get here: 15 / 0.5 gives 30 steps, while 10 / 0.75 =
    // 13.33 gives 13.
    return Real_TruncToInt32(std::nearbyint(v));
}

int32_t RoomWidth()
{
    return Run_Room != nullptr ? Run_Room->m_Width : 0;
}

int32_t RoomHeight()
{
    return Run_Room != nullptr ? Run_Room->m_Height : 0;
}

// Replaces the index only when its system is gone, so a depth changed on a living effect system
// stays. Created as persistent, so the end of a room does not destroy it. SetDepth must follow the
// creation, since in the newer model a system made without a layer starts with an element at depth
// 0.
void EnsureSystem(int32_t& system, float depth)
{
    if (ParticleSystem_Exists(system)) return;
    system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, depth);
}

void Init()
{
    // Greater depths are drawn first, so the system for effects below gets the large positive
    // depth and the other the large negative one.
    EnsureSystem(s_effects.below, g_NewerRuntimeModel ? 50.0f : 100000.0f);
    EnsureSystem(s_effects.above, g_NewerRuntimeModel ? -15000.0f : -100000.0f);
    if (s_effects.typesMade) return;
    for (int32_t& type : s_effects.types) type = ParticleType_Create();
    s_effects.typesMade = true;
}

// The type made fresh: the defaults back, then the effect's own settings.
int32_t Fresh(int index)
{
    // The index is kept and only the settings go back to defaults, so repeated effects do not use
    // up new types. Whatever a caller leaves unset stays at the default, not at the value of the
    // previous effect.
    const int32_t type = s_effects.types[index];
    ParticleType_Reset(type);
    return type;
}

void Emit(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t number)
{
    ParticleSystem_CreateParticlesColour(system, x, y, type, colour, number);
}

// Two layers: 20 particles of type a fly out in all directions and slow down, over a single black
// particle of type b that grows twice as fast. Rates per step are multiplied by e and lives
// divided by it: with e = 0.5 the small size starts at speed 1 and lives 20 to 30 steps instead of
// 2 and 10 to 15.
void Explosion(int32_t system, float x, float y, int size, uint32_t colour, float e)
{
    struct Settings {
        float size, increaseA, increaseB, speed, slow;
        float lifeMin, lifeMax, lifeB;
    };
    static const Settings kSizes[3] = {
        {0.1f, 0.05f, 0.1f, 2.0f, -0.1f, 10.0f, 15.0f, 15.0f},
        {0.3f, 0.1f, 0.2f, 4.0f, -0.18f, 12.0f, 17.0f, 17.0f},
        {0.4f, 0.2f, 0.4f, 7.0f, -0.2f, 15.0f, 20.0f, 20.0f},
    };
    const Settings& k = kSizes[size];
    // The a and b types of one size sit side by side: size 2 uses entries 4 and 5.
    const int32_t a = Fresh(kExplosionTypes + size * 2), b = Fresh(kExplosionTypes + size * 2 + 1);
    ParticleType_Shape(a, 10);
    ParticleType_Size(a, k.size, k.size, k.increaseA * e, 0.0f);
    ParticleType_Orientation(a, 0.0f, 360.0f, 0.0f, 0.0f, false);
    ParticleType_Direction(a, 0.0f, 360.0f, 0.0f, 0.0f);
    ParticleType_Speed(a, k.speed * e, k.speed * e, k.slow * e, 0.0f);
    ParticleType_Alpha2(a, 0.6f, 0.0f);
    ParticleType_Life(a, R(k.lifeMin / e), R(k.lifeMax / e));
    ParticleType_Shape(b, 10);
    ParticleType_Size(b, k.size, k.size, k.increaseB * e, 0.0f);
    ParticleType_Orientation(b, 0.0f, 360.0f, 0.0f, 0.0f, false);
    ParticleType_Alpha2(b, 0.8f, 0.0f);
    ParticleType_Life(b, R(k.lifeB / e), R(k.lifeB / e));
    Emit(system, x, y, a, colour, 20);
    Emit(system, x, y, b, 0, 1);
}

// Rings and ellipses: a ring shape growing from nothing while it fades.
void Ring(int32_t system, float x, float y, int size, uint32_t colour, float e, bool ellipse)
{
    static const float kRingGrowth[3] = {0.15f, 0.25f, 0.4f};
    static const float kEllipseGrowth[3] = {0.2f, 0.35f, 0.6f};
    static const float kLives[3][2] = {{10.0f, 12.0f}, {13.0f, 15.0f}, {18.0f, 20.0f}};
    const int32_t t = Fresh((ellipse ? kEllipseTypes : kRingTypes) + size);
    ParticleType_Shape(t, 6);
    ParticleType_Alpha2(t, 1.0f, 0.0f);
    // Growth per step shrinks as the life gets longer, so the final width stays about the same:
    // the large ring gains 0.4 over 18 to 20 steps at e = 1, and 0.2 over 36 to 40 steps at e =
    // 0.5.
    ParticleType_Size(t, 0.0f, 0.0f, (ellipse ? kEllipseGrowth : kRingGrowth)[size] * e, 0.0f);
    // Half the height turns the ring image into an ellipse.
    if (ellipse) ParticleType_Scale(t, 1.0f, 0.5f);
    ParticleType_Life(t, R(kLives[size][0] / e), R(kLives[size][1] / e));
    Emit(system, x, y, t, colour, 1);
}

void Firework(int32_t system, float x, float y, int size, uint32_t colour, float e)
{
    static const float kSpeeds[3] = {3.0f, 6.0f, 8.0f};
    static const float kLives[3][2] = {{15.0f, 25.0f}, {20.0f, 30.0f}, {30.0f, 40.0f}};
    static const float kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const int32_t kCounts[3] = {75, 150, 250};
    const int32_t t = Fresh(kFireworkTypes + size);
    ParticleType_Shape(t, 8);
    ParticleType_Size(t, 0.1f, 0.2f, 0.0f, 0.0f);
    ParticleType_Speed(t, 0.5f * e, kSpeeds[size] * e, 0.0f, 0.0f);
    ParticleType_Direction(t, 0.0f, 360.0f, 0.0f, 0.0f);
    ParticleType_Alpha2(t, 1.0f, 0.4f);
    ParticleType_Life(t, R(kLives[size][0] / e), R(kLives[size][1] / e));
    // Directions run anticlockwise with y pointing down on screen, so 270 degrees pulls the sparks
    // downwards.
    ParticleType_Gravity(t, kGravity[size] * e, 270.0f);
    Emit(system, x, y, t, colour, kCounts[size]);
}

// Smoke, and smoke that rises: puffs scattered around the point.
void Smoke(int32_t system, float x, float y, int size, uint32_t colour, float e, bool up)
{
    static const float kSizes[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1.0f}};
    static const float kLives[3] = {25.0f, 30.0f, 50.0f};
    static const float kSpeeds[3][2] = {{3.0f, 4.0f}, {5.0f, 6.0f}, {6.0f, 7.0f}};
    static const int32_t kCounts[3] = {6, 11, 16};
    static const int32_t kSpread[3] = {10, 30, 60};
    const int32_t t = Fresh((up ? kSmokeUpTypes : kSmokeTypes) + size);
    ParticleType_Shape(t, 10);
    // Puffs shrink by 0.01 a step at e = 1. One that starts at 0.2 reaches nothing after about 20
    // of its 25 steps, and the update holds it at 0 from there.
    ParticleType_Size(t, kSizes[size][0], kSizes[size][1], -0.01f * e, 0.0f);
    ParticleType_Alpha2(t, 0.4f, 0.0f);
    ParticleType_Life(t, R(kLives[size] / e), R(kLives[size] / e));
    if (up) {
        ParticleType_Speed(t, kSpeeds[size][0] * e, kSpeeds[size][1] * e, 0.0f, 0.0f);
        ParticleType_Direction(t, 90.0f, 90.0f, 0.0f, 0.0f);
    }
    const int32_t spread = kSpread[size];
    for (int32_t i = 0; i < kCounts[size]; ++i) {
        // Half the spread is taken off to centre the puffs on the point: for the small size the
        // offsets start at -5. The vertical offset is drawn first, so swapping the two lines
        // changes the picture a given random sequence produces.
        const float dy = float(Math_IRandom(spread) - spread / 2);
        const float dx = float(Math_IRandom(spread) - spread / 2);
        Emit(system, x + dx, y + dy, t, colour, 1);
    }
}

// Stars, sparks and flares: one shrinking, turned image.
void Star(int32_t system, float x, float y, int size, uint32_t colour, float e, int first, int32_t shape)
{
    static const float kSizes[3][2] = {{0.4f, 0.3f}, {0.75f, 0.75f}, {1.2f, 1.2f}};
    static const float kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static const float kLives[3] = {20.0f, 25.0f, 30.0f};
    const int32_t t = Fresh(first + size);
    ParticleType_Shape(t, shape);
    // The small star's range runs from 0.4 down to 0.3, so it is always 0.4;
    // sparks and flares are 0.4 exactly.
    const float max = shape == 4 ? kSizes[size][1] : kSizes[size][0];
    // Shrink times life equals the starting size in every row: 0.02 * 20 = 0.4, 0.03 * 25 = 0.75
    // and 0.04 * 30 = 1.2. The image therefore vanishes just as its life ends, and changing one
    // table means changing the others.
    ParticleType_Size(t, kSizes[size][0], max, kShrink[size] * e, 0.0f);
    ParticleType_Orientation(t, 0.0f, 360.0f, 0.0f, 0.0f, false);
    ParticleType_Life(t, R(kLives[size] / e), R(kLives[size] / e));
    Emit(system, x, y, t, colour, 1);
}

void Cloud(int32_t system, float x, float y, int size, uint32_t colour, float e)
{
    static const float kSizes[3] = {2.0f, 4.0f, 8.0f};
    const int32_t t = Fresh(kCloudTypes + size);
    ParticleType_Shape(t, 10);
    ParticleType_Size(t, kSizes[size], kSizes[size], 0.0f, 0.0f);
    ParticleType_Scale(t, 1.0f, 0.5f);
    // The cloud fades in and out: of 100 steps, alpha climbs from 0 to 0.3 at step 50 and falls
    // back to 0.
    ParticleType_Alpha3(t, 0.0f, 0.3f, 0.0f);
    ParticleType_Life(t, R(100.0f / e), R(100.0f / e));
    Emit(system, x, y, t, colour, 1);
}

// Rain and snow fall from just above the room across its width; the given point is not used.
void Weather(int32_t system, int size, uint32_t colour, float e, bool snow)
{
    // Particles added by one call; a lasting shower needs repeated calls.
    static const int32_t kRain[3] = {2, 5, 9};
    static const int32_t kSnow[3] = {1, 3, 7};
    const int32_t t = Fresh(snow ? kSnowType : kRainType);
    if (snow) {
        ParticleType_Shape(t, 13);
        ParticleType_Size(t, 0.1f, 0.25f, 0.0f, 0.0f);
        ParticleType_Alpha1(t, 0.6f);
        ParticleType_Orientation(t, 0.0f, 360.0f, 0.0f, 0.0f, false);
        ParticleType_Speed(t, 2.5f * e, 3.0f * e, 0.0f, 0.0f);
        ParticleType_Direction(t, 240.0f, 300.0f, 0.0f, 20.0f);
        // The life follows the room height so that flakes reach the bottom: at height 480 and e =
        // 1 it is 240 steps, and the slowest, most slanted flake falls about 2.5 * 0.87 * 240 =
        // 520 pixels before wiggle.
        const int32_t life = R(float(RoomHeight()) * 0.5f / e);
        ParticleType_Life(t, life, life);
    } else {
        ParticleType_Shape(t, 3);
        ParticleType_Size(t, 0.2f, 0.3f, 0.0f, 0.0f);
        ParticleType_Orientation(t, 0.0f, 0.0f, 0.0f, 0.0f, true);
        ParticleType_Speed(t, 7.0f * e, 7.0f * e, 0.0f, 0.0f);
        ParticleType_Direction(t, 260.0f, 260.0f, 0.0f, 0.0f);
        ParticleType_Alpha1(t, 0.4f);
        // Rain is faster and so needs less time: at height 480, 96 steps of 7 pixels cover about
        // 660 downwards.
        const int32_t life = R(float(RoomHeight()) * 0.2f / e);
        ParticleType_Life(t, life, life);
    }
    const int32_t count = (snow ? kSnow : kRain)[size];
    for (int32_t i = 0; i < count; ++i) {
        const float y = float(Random_Real(20.0)) - 30.0f;
        // The range is 1.2 room widths because the fall is slanted. Rain drifts left, so its extra
        // fifth lies beyond the right edge; snow drifts both ways and is moved 60 to the left. In
        // a room 640 wide, rain starts from 0 to 768 and snow from -60 to 708.
        const float x = float(Random_Real(1.0)) * 1.2000000476837158f * float(RoomWidth()) - (snow ? 60.0f : 0.0f);
        Emit(system, x, y, t, colour, 1);
    }
}

} // namespace

// The factor is 1 at 30 steps a second and smaller above that. At a wanted rate of 60 with 60
// measured it is 30 / 60 = 0.5; with 40 measured the ratio is 1.5, so the measured rate counts
// instead and gives 30 / 40 = 0.75.
float Effect_TimeScale()
{
    int32_t rate = 0;
    if (g_NewerRuntimeModel)
        rate = g_ProcessFrameTimer.fps > 0.0 ? FrameTimer_WholeRate(g_ProcessFrameTimer) : 0;
    else if (Run_Room != nullptr)
        rate = Room_GetSpeed(Run_Room);
    const auto fpsHook = g_GlobalVariableServices.framesPerSecond;
    const int32_t fps = fpsHook != nullptr ? fpsHook() : 0;
    // Also covers an unknown rate or a missing frame counter, both 0 here, and so keeps the
    // divisions below away from zero.
    if (rate <= 30 || fps <= 30) return 1.0f;
    if (float(rate) / float(fps) < 1.2000000476837158f) return 30.0f / float(rate);
    return 30.0f / float(fps);
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Has to run before the indices are read, as it may replace them.
    Init();
    const int32_t system = below ? s_effects.below : s_effects.above;
    // Everything but 0 and 2 becomes 1, so a size of -5 or 99 still gives a valid table row.
    const int which = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float e = Effect_TimeScale();
    switch (kind) {
    case kEffectExplosion: Explosion(system, x, y, which, colour, e); break;
    case kEffectRing: Ring(system, x, y, which, colour, e, false); break;
    case kEffectEllipse: Ring(system, x, y, which, colour, e, true); break;
    case kEffectFirework: Firework(system, x, y, which, colour, e); break;
    case kEffectSmoke: Smoke(system, x, y, which, colour, e, false); break;
    case kEffectSmokeUp: Smoke(system, x, y, which, colour, e, true); break;
    // The last argument is the shape number, and Star also tests it: 4 selects the star's own
    // upper size.
    case kEffectStar: Star(system, x, y, which, colour, e, kStarTypes, 4); break;
    case kEffectSpark: Star(system, x, y, which, colour, e, kSparkTypes, 9); break;
    case kEffectFlare: Star(system, x, y, which, colour, e, kFlareTypes, 8); break;
    case kEffectCloud: Cloud(system, x, y, which, colour, e); break;
    case kEffectRain: Weather(system, which, colour, e, false); break;
    case kEffectSnow: Weather(system, which, colour, e, true); break;
    default: break;
    }
}

void Effect_Clear()
{
    // Before the first effect the index is -1, which the call ignores.
    ParticleSystem_ClearParticles(s_effects.below);
    ParticleSystem_ClearParticles(s_effects.above);
}

int32_t Effect_System(bool below)
{
    return below ? s_effects.below : s_effects.above;
}

void Effect_ForgetTypes()
{
    // Frees nothing itself. The old indices stay in the array until the next Init overwrites them
    // all.
    s_effects.typesMade = false;
}

void Effect_ForgetSystems()
{
    s_effects.below = s_effects.above = -1;
}
