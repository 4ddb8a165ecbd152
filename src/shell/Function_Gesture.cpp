// The gesture_* builtins: a setter and a getter for each gesture setting.
// Times go in and come out in seconds and are kept in microseconds.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/RValue.h"
#include "shell/IO_Gesture.h"

namespace {

// Stores a time setting; Field picks which one, so every int64_t member can share this body.
template <int64_t GestureSettings::*Field>
void F_SetTime(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    // Truncated toward zero, as the microsecond count is; held within the
    // count's range (nan: none), whose conversion is undefined past it.
    const double micros = VVGetReal(view, 0) * 1000000.0;
    // NaN is tested first because clamp would hand it straight through to the cast. The limits lie
    // just inside the int64_t range of about 9.22e18, so infinity is stored as 9.2e18. In ordinary
    // use 0.25 seconds becomes 250000, and 0.0000019 becomes 1.
    g_GestureSettings.*Field = std::isnan(micros) ? 0 : int64_t(std::clamp(micros, -9.2e18, 9.2e18));
    RValue_SetUndefined(&result);
}

// Undoes the setter's scaling: 250000 reads back as 0.25. Anything finer than a microsecond was
// lost on storing, so 0.0000019 comes back as 0.000001.
template <int64_t GestureSettings::*Field>
void F_GetTime(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(g_GestureSettings.*Field) / 1000000.0);
}

// The counterpart for float settings: the value is narrowed and stored with no scaling or limit.
template <float GestureSettings::*Field>
void F_SetValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    g_GestureSettings.*Field = float(VVGetReal(view, 0));
    RValue_SetUndefined(&result);
}

template <float GestureSettings::*Field>
void F_GetValue(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(g_GestureSettings.*Field));
}

void F_SetTapCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    // Kept as a yes or no in spite of the name, so a script that sets 3 reads back 1, not 3.
    g_GestureSettings.tapCount = VVGetBool(view, 0);
    RValue_SetUndefined(&result);
}

void F_GetTapCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, g_GestureSettings.tapCount ? 1.0 : 0.0);
}

}  // namespace

void Function_Gesture_Register()
{
    // Only the newer runtime model registers these names.
    if (!Function_NameApplies(kBuiltinNewerModel)) return;
    using S = GestureSettings;
    // Each row ties a setter and a getter to one member, which must be the same in both or the
    // getter would report another setting. The member's type decides the pair: int64_t members fit
    // only the time templates and float members only the value templates, which the compiler
    // enforces.
    const struct {
        const char* setter;
        const char* getter;
        TRoutine set, get;
    } kBindings[] = {
        {"gesture_drag_time", "gesture_get_drag_time", F_SetTime<&S::dragTime>, F_GetTime<&S::dragTime>},
        {"gesture_drag_distance", "gesture_get_drag_distance", F_SetValue<&S::dragDistance>,
         F_GetValue<&S::dragDistance>},
        {"gesture_flick_speed", "gesture_get_flick_speed", F_SetValue<&S::flickSpeed>, F_GetValue<&S::flickSpeed>},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", F_SetTime<&S::doubleTapTime>,
         F_GetTime<&S::doubleTapTime>},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", F_SetValue<&S::doubleTapDistance>,
         F_GetValue<&S::doubleTapDistance>},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", F_SetValue<&S::pinchDistance>,
         F_GetValue<&S::pinchDistance>},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", F_SetValue<&S::pinchAngleTowards>,
         F_GetValue<&S::pinchAngleTowards>},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", F_SetValue<&S::pinchAngleAway>,
         F_GetValue<&S::pinchAngleAway>},
        {"gesture_rotate_time", "gesture_get_rotate_time", F_SetTime<&S::rotateTime>, F_GetTime<&S::rotateTime>},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", F_SetValue<&S::rotateAngle>,
         F_GetValue<&S::rotateAngle>},
        {"gesture_tap_count", "gesture_get_tap_count", F_SetTapCount, F_GetTapCount},
    };
    // The table is local and gone after this loop, but the names are string literals and the
    // routines plain functions, so both outlive it.
    for (const auto& binding : kBindings) {
        Function_Bind(binding.setter, binding.set);
        Function_Bind(binding.getter, binding.get);
    }
}
