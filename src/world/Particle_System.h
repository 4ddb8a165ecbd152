// The particle systems: a table of systems addressed by index (a free slot is
// null and is taken again by the next system), their particles' creation and
// per-step update, the particle pass of the step, and, in the newer runtime
// model, each system's layer element in the running room. Every operation
// ignores an invalid index. Main thread only.
#pragma once

#include <cstdint>

#include "world/Particle_Class.h"

// The most particles a system holds, the dead of a life pass included: a
// creation or a spawn that would take it past this is refused with a runtime
// error, so a runaway burst or a type that dies into itself cannot take all
// memory.
constexpr int32_t kParticleSystemMaxParticles = 1000000;

// layerId -1: no layer. Newer runtime model: -1 when the layer or its room
// is missing or the element cannot be added.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
// The system at a valid index, else null.
CPartSystem* ParticleSystem_Get(int32_t system);
// The table's length: every valid index lies below it.
int32_t ParticleSystem_TableLength();
// Particles and emitters freed, the defaults back, the layer element gone.
void ParticleSystem_Reset(int32_t system);
void ParticleSystem_DrawOrder(int32_t system, bool oldestFirst);
void ParticleSystem_AutomaticUpdate(int32_t system, bool on);
void ParticleSystem_AutomaticDraw(int32_t system, bool on);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_Position(int32_t system, float x, float y);
int32_t ParticleSystem_GetLayer(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);

// One step: life (ageing, dying, spawning), motion, appearance, streams.
void ParticleSystem_Update(int32_t system);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_Count(int32_t system);
// Whether `number` more particles fit in the system; when they do not, the
// runtime error names `what` (the builtin asking).
bool ParticleSystem_HasRoom(const CPartSystem& system, int32_t number, const char* what);
// Appends one particle of an existing type (emitters and spawning).
void ParticleSystem_Append(CPartSystem& system, float x, float y, int32_t type);

// The particle pass of the step: every system that updates itself, in table order.
void Particle_UpdateSystems();
// Frees every system and every type.
void Particle_ResetAll();

// Newer runtime model room change: every element leaves the ending room (the
// systems not made persistent go with it); at the start every system without
// an element gets one, in its layer when the room has it, else at its depth.
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
