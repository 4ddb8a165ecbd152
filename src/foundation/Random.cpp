/*
 * Holds one process-wide generator whose words, index, seed and mask are shared by the functions
 * here. Seeding or Random_SetState fills the words; Random_Next advances them, and the real and
 * integer draws each consume one of its outputs.
 */
#include "foundation/Random.h"

namespace {

constexpr uint32_t kTemperMask = 0xDA442D24u;
constexpr uint32_t kOldTemperMask = 0xDA442D20u;

// Constant initialisation: the static initialiser that seeds the generator
// may run before or after this file's.
uint32_t s_state[kRandomStateWords] = {};
uint32_t s_index = 0;
uint32_t s_seed = 0;
uint32_t s_mask = kTemperMask;

} // namespace

uint32_t Random_SetSeed(uint32_t seed)
{
    s_seed = seed;
    uint32_t x = seed;
    for (uint32_t& word : s_state) {
        // The signed shift copies the sign bit down, so words can exceed 16 bits; seed 0 gives
        // 2531011 >> 16 = 38 first.
        int32_t mixed = int32_t(x * 214013u + 2531011u);
        x = uint32_t(mixed >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    s_index = 0;
    return seed;
}

uint32_t Random_GetSeed()
{
    return s_seed;
}

void Random_SetOldVersion(bool oldVersion)
{
    s_mask = oldVersion ? kOldTemperMask : kTemperMask;
}

uint32_t Random_Next()
{
    uint32_t a = s_state[s_index];
    uint32_t c = s_state[(s_index + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s_state[(s_index + 9) & 15];
    c ^= c >> 11;
    a = s_state[s_index] = b ^ c;
    uint32_t d = a ^ ((a << 5) & s_mask);
    // Steps back one word, wrapping 0 to 15; the word there is still the old one and feeds the
    // output.
    s_index = (s_index + 15) & 15;
    a = s_state[s_index];
    s_state[s_index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return s_state[s_index];
}

double Random_Real(double x)
{
    // Every 32-bit value is exact in a double, so the largest output stays below 1.
    double unit = double(Random_Next()) / 4294967296.0;
    return x == 1.0 ? unit : unit * x;
}

int32_t Random_IRandom(int32_t n)
{
    uint32_t output = Random_Next();
    // Unsigned negation also covers INT32_MIN: range 2147483648, remainder at most INT32_MAX.
    uint32_t range = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    if (range == 0) return 0;
    return int32_t(output % range);
}

uint32_t Random_GetState(uint32_t words[kRandomStateWords])
{
    for (int i = 0; i < kRandomStateWords; ++i)
        words[i] = s_state[i];
    return s_index;
}

// Leaves the seed and mask unchanged.
void Random_SetState(const uint32_t words[kRandomStateWords], uint32_t index)
{
    for (int i = 0; i < kRandomStateWords; ++i)
        s_state[i] = words[i];
    s_index = index & 15;
}
