// The emitters of a particle system: regions that make particles once (a
// burst) or every step (a stream), spread over a rectangle, ellipse, diamond
// or line by a linear, gaussian or inverse gaussian distribution. Emitters
// are addressed by system and index; a destroyed emitter only turns inactive
// and its slot is taken by the next emitter made. Main thread only.
#pragma once

#include <cstdint>

// The first inactive slot, else a new one; -1 for an invalid system.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution);
// number < 0: one particle with chance 1 / |number|.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);
