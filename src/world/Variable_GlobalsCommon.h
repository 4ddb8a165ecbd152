// The conversions the global builtin variables share, for their source files
// only.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/RValue.h"

namespace globals {

// A written value as a real: a real unchanged, any other kind converted.
inline double ToReal(RValue* value)
{
    return RValue_Kind(value) == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// Nearest integer, halves to even; out of range and NaN give INT32_MIN, the
// machine's own "indefinite" answer, instead of undefined behaviour.
inline int32_t Rounded(double d)
{
    const double r = std::nearbyint(d);
    if (!(r >= -2147483648.0 && r < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Nearest integer kept as its low 32 bits, for colours written as unsigned
// numbers (0xFFFFFFFF stays all ones); NaN and out of range give 0.
inline int32_t RoundedBits(double d)
{
    const double r = std::nearbyint(d);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(r)));
}

// On when the rounded value is above 0.5: 0.5 gives off, 0.6 on.
inline bool ToFlag(double d)
{
    return std::nearbyint(d) > 0.5;
}

// The slot of an indexed variable: no index and anything outside 0 to 7 give 0.
inline int32_t SlotOf(int32_t arrayIndex)
{
    return arrayIndex < 0 || arrayIndex > 7 ? 0 : arrayIndex;
}

}  // namespace globals

// A getter and a setter body with the value already a real.
#define GLOBAL_GETTER(name) \
    bool name([[maybe_unused]] VVObjectBase* object, [[maybe_unused]] int32_t arrayIndex, RValue* result)
#define GLOBAL_SETTER(name)                                                            \
    bool name##_Body(int32_t arrayIndex, double value);                                \
    bool name(VVObjectBase*, int32_t arrayIndex, RValue* value)                        \
    {                                                                                  \
        return name##_Body(arrayIndex, globals::ToReal(value));                        \
    }                                                                                  \
    bool name##_Body([[maybe_unused]] int32_t arrayIndex, [[maybe_unused]] double value)
