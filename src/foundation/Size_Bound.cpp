/*
 * Checks a requested count or area against its bounds and reports a refusal through Error_Fatal.
 * Callers must test the result before allocating, since both checks also answer false after the
 * report.
 */
#include "foundation/Size_Bound.h"

#include <algorithm>
#include <cinttypes>

#include "foundation/Error_Report.h"

namespace {

const char* BoundBuiltin(const char* builtin)
{
    // A null name falls back to Error_RoutineName, and is looked up only when a check has failed.
    return builtin != nullptr ? builtin : Error_RoutineName();
}

}  // namespace

bool Size_Allowed(const char* builtin, int64_t count, int64_t min, int64_t max, const char* things)
{
    if (count >= min && count <= max) return true;
    if (count < min)
        Error_Fatal("%s :: Illegal size %" PRId64 " %s (at least %" PRId64 ")", BoundBuiltin(builtin), count, things, min);
    else
        Error_Fatal("%s :: Illegal size %" PRId64 " %s (at most %" PRId64 ")", BoundBuiltin(builtin), count, things, max);
    return false;
}

bool Size_AllowedArea(const char* builtin, int64_t width, int64_t height, int64_t max, const char* things,
                      int64_t maxSide)
{
    // Sides come from 32-bit arguments, so the product of two clamped sides
    // fits 64 bits.
    const int64_t w = std::clamp<int64_t>(width, 0, INT32_MAX), h = std::clamp<int64_t>(height, 0, INT32_MAX);
    // The side limit comes before the area: with maxSide 4096, 5000 x 0 is refused although its
    // area is 0. The message shows the sides as given, not clamped.
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        Error_Fatal("%s :: Illegal size %" PRId64 " x %" PRId64 " %s (at most %" PRId64 " a side)", BoundBuiltin(builtin),
                    width, height, things, maxSide);
        return false;
    }
    // With max 100, 10 x 10 passes and 10 x 11 is refused; -5 x 200 counts as 0 x 200 and passes.
    if (w * h <= max) return true;
    Error_Fatal("%s :: Illegal size %" PRId64 " x %" PRId64 " %s (at most %" PRId64 ")", BoundBuiltin(builtin), width,
                height, things, max);
    return false;
}
