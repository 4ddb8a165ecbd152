// What the drag-and-drop actions share: the relative flag applied to their
// arguments, the answers of the conditions, and the actions that are another
// builtin under a second name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "code/Code_Function.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"

// The value, or the value added to the current one while the relative flag is set.
inline float Action_Relative(float current, float value)
{
    return g_ArgumentRelative ? current + value : value;
}

// A position argument pair, moved by the caller's position while the
// relative flag is set.
struct ActionPoint {
    float x, y;
};
inline ActionPoint Action_Point(const CInstance* self, const BuiltinArgs& args, int first)
{
    ActionPoint at{VVGetFloat(args, first), VVGetFloat(args, first + 1)};
    if (g_ArgumentRelative && self != nullptr) {
        at.x += self->x;
        at.y += self->y;
    }
    return at;
}

inline void Action_SetCondition(RValue& result, bool answer)
{
    RValue_SetReal(&result, answer ? 1.0 : 0.0);
}

// The numeric tests' comparison: 1 smaller than, 2 larger than, else equal to.
inline bool Action_Compare(double value, double against, int32_t comparison)
{
    switch (comparison) {
    case 1: return value < against;
    case 2: return value > against;
    default: return value == against;
    }
}

// Runs the routine bound to the builtin of the name, looked up at the call:
// the module that builds that builtin may bind it after the actions.
inline void Action_CallBuiltin(const char* name, RValue& result, CInstance* self, CInstance* other, int argc,
                               RValue* args)
{
    if (TRoutine routine = Function_RoutineOf(name); routine != nullptr) routine(result, self, other, argc, args);
}

template <size_t N>
struct ActionBuiltinName {
    char text[N];
    constexpr ActionBuiltinName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// An action that is the named builtin with the same arguments.
template <ActionBuiltinName Name>
void Action_Forward(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    Action_CallBuiltin(Name.text, result, self, other, argc, args);
}
