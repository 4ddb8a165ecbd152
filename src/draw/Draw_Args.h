// The argument readers the drawing builtins share, over the view that carries
// the count: whole numbers, coordinates, scales and angles as floats, and
// colours as 0xBBGGRR. White is the colour drawn in where none is given.
#pragma once

#include <cstdint>

#include "foundation/RValue.h"

namespace draw_args {

constexpr uint32_t kWhite = 0xFFFFFF;

inline int32_t I(const BuiltinArgs& args, int i)
{
    return VVGetInt32(args, i);
}

inline float F(const BuiltinArgs& args, int i)
{
    return VVGetFloat(args, i);
}

inline uint32_t C(const BuiltinArgs& args, int i)
{
    return uint32_t(VVGetInt32(args, i));
}

}  // namespace draw_args
