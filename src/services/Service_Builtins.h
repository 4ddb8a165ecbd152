// Pieces the builtins of absent or optional services share: reading
// arguments only for their checks, and the fixed answers.
#pragma once

#include <initializer_list>
#include <utility>

#include "foundation/RValue.h"

class CInstance;

enum class ServiceRead { Number, String };

// Reads the arguments at the listed places with the getter of their kind, so
// that wrong kinds are reported as the service would report them.
inline void Service_ReadArgs(int argc, RValue* argv, std::initializer_list<std::pair<int, ServiceRead>> places)
{
    const BuiltinArgs args(argc, argv);
    for (const auto& [at, kind] : places) {
        if (kind == ServiceRead::Number) (void)VVGetReal(args, at);
        else (void)VVGetString(args, at);
    }
}

template <int Value> void Service_Real(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Value);
}

inline void Service_Unchanged(RValue&, CInstance*, CInstance*, int, RValue*) {}

inline void Service_EmptyText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, "");
}
