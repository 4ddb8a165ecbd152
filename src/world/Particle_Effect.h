// The ready-made effects: twelve kinds drawn through two particle systems of
// their own (one below everything, one above) and 35 particle types, all
// made at the first effect. Speeds and lives are scaled so that an effect
// lasts the same time at any frame rate. Main thread only.
#pragma once

#include <cstdint>

enum EffectKind : int32_t {
    kEffectExplosion = 0,
    kEffectRing = 1,
    kEffectEllipse = 2,
    kEffectFirework = 3,
    kEffectSmoke = 4,
    kEffectSmokeUp = 5,
    kEffectStar = 6,
    kEffectSpark = 7,
    kEffectFlare = 8,
    kEffectCloud = 9,
    kEffectRain = 10,
    kEffectSnow = 11,
};

// size: 0 small, 2 large, any other value medium; colour an engine colour.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Every particle of both effect systems goes; the systems and types stay.
void Effect_Clear();
// The effect systems' indices (-1 before the first effect).
int32_t Effect_System(bool below);
// The factor speeds are multiplied by and lives divided by.
float Effect_TimeScale();
// The types were freed: the next effect makes them again.
void Effect_ForgetTypes();
// Every system was freed: the next effect makes its own again rather than
// take over a system that has its old index.
void Effect_ForgetSystems();
