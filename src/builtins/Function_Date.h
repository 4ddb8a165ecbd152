// The date builtins: date values are reals counting days since 30 December
// 1899 (day 25569 is 1 January 1970), the fraction being the time of day. The
// calendar work is the C library's on seconds since 1970, in local time or
// UTC as the game's time-zone setting says. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>

// The current time broken down by the time-zone setting; the builtin
// variables of the current date read it.
void Date_Now(std::tm& now);

// The time-zone setting: false local (at start), true UTC.
bool Date_IsUtc();
void Date_SetUtc(bool utc);

// A date value from seconds since 1970, and back (false when the value has no
// seconds a time conversion can take: before 1970, too large, not a number).
double Date_FromSeconds(int64_t seconds);
bool Date_ToSeconds(double value, int64_t& seconds);
