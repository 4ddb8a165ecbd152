// The particle types: a table of types addressed by index (a free slot is
// null and is taken again by the next type), their setters, and the making
// of one particle from a type. Every operation ignores an invalid index.
// Main thread only.
#pragma once

#include <cstdint>

#include "world/Particle_Class.h"

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// The type at a valid index, else null.
CParticleType* ParticleType_Get(int32_t type);
// Every default but the additive flag and the last three colour words.
void ParticleType_Reset(int32_t type);
// Frees every type (the effects make theirs again at their next use).
void ParticleType_FreeAll();

void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Size(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Scale(int32_t type, float xscale, float yscale);
void ParticleType_Life(int32_t type, int32_t min, int32_t max);
void ParticleType_Step(int32_t type, int32_t number, int32_t spawned);
void ParticleType_Death(int32_t type, int32_t number, int32_t spawned);
void ParticleType_Speed(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Direction(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Orientation(int32_t type, float min, float max, float increase, float wiggle, bool relative);
void ParticleType_Gravity(int32_t type, float amount, float direction);
void ParticleType_Colour1(int32_t type, uint32_t colour);
void ParticleType_Colour2(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_Colour3(int32_t type, uint32_t colour1, uint32_t colour2, uint32_t colour3);
// Modes 3 and 4: the six range ends (red or hue min, max, then green or
// saturation, then blue or value).
void ParticleType_ColourRGB(int32_t type, const uint32_t ranges[6]);
void ParticleType_ColourHSV(int32_t type, const uint32_t ranges[6]);
void ParticleType_ColourMix(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_Alpha1(int32_t type, float alpha);
void ParticleType_Alpha2(int32_t type, float start, float end);
void ParticleType_Alpha3(int32_t type, float start, float middle, float end);
void ParticleType_Blend(int32_t type, bool additive);

// A value between min and max drawn from the run's generator: linear,
// gaussian (crowding the middle) or inverse gaussian (crowding both ends).
// max <= min gives min.
float Particle_RandomInRange(float min, float max, int32_t distribution);
// A new particle of the type at (x, y), its random properties drawn in a
// fixed order. The type must exist.
void Particle_Init(CParticle& particle, float x, float y, int32_t type, const CParticleType& from);
// The colour for the particle's age: fixed at birth for the random modes,
// blended over the life for two and three colours.
void Particle_UpdateColour(CParticle& particle, const CParticleType& type);
// The triangle wave of the wiggles: -1 to 1 and back over n steps.
float Particle_Wiggle(int32_t k, int32_t n);
