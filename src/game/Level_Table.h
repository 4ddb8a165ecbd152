// Cells of the level tables that the game's scripts and objects read: the
// zones' level counts and the current zone's level rows. A cell the table does
// not hold is said on the debug console and read as none, so a level whose row
// is missing still runs.
#pragma once

#include <cstdint>

struct RValue;

// global levelcount[zone]; null when the zone has no count.
RValue* Level_Count(const char* who, RValue* zone);
// levelData[level, 2], the level's reference time in seconds; null when the
// table has no such row.
RValue* Level_ReferenceTime(const char* who, RValue* level);
// A best time within factor × the reference time (equal within the math epsilon).
bool Level_Within(double best, RValue* reference, double factor);
