// The process's random-number generator: WELL512 over 16 words of state,
// seeded through a linear congruential chain. Main thread only; no lock.
#pragma once

#include <cstdint>

constexpr int kRandomStateWords = 16;

// Fills the state from the seed, keeps the seed and answers it.
uint32_t Random_SetSeed(uint32_t seed);
// The seed last given to Random_SetSeed.
uint32_t Random_GetSeed();

// Selects the older tempering mask (random_use_old_version).
void Random_SetOldVersion(bool oldVersion);

// The next 32-bit output.
uint32_t Random_Next();
// A real in [0, x) for positive x.
double Random_Real(double x);
// The next output modulo |n|, 0 to |n| - 1. For n = 0 the answer is 0; the
// generator still advances one step, so a sequence consumes the same outputs
// whatever the bounds.
int32_t Random_IRandom(int32_t n);

// The whole generator state, for tests that need a state no seed produces.
uint32_t Random_GetState(uint32_t words[kRandomStateWords]); // answers the index
void Random_SetState(const uint32_t words[kRandomStateWords], uint32_t index);
