// The shapes the audio and sound builtins share: one id argument or none,
// no result, a truth or a number. Each calls the operation it is made with.
#pragma once

#include <cstdint>

#include "code/Code_Function.h"
#include "foundation/RValue.h"

namespace audio_forms {

inline void SetReal(RValue& result, double value)
{
    RValue_SetReal(&result, value);
}

// Builtins of one id argument and no result.
template <void (*Op)(int32_t)>
void F_IdAction(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Op(VVGetInt32(args, 0));
}

// Builtins of one id argument answering a truth value.
template <bool (*Op)(int32_t)>
void F_IdQuery(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, Op(VVGetInt32(args, 0)) ? 1.0 : 0.0);
}

// Builtins of one id argument answering a number.
template <typename T, T (*Op)(int32_t)>
void F_IdNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, double(Op(VVGetInt32(args, 0))));
}

template <void (*Op)()>
void F_Action(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Op();
}

// Builtins of no argument answering a number.
template <typename T, T (*Op)()>
void F_Number(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetReal(result, double(Op()));
}

} // namespace audio_forms
