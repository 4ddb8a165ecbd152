// The level clock as the display shows it: minutes and seconds above 59
// seconds (1:05.67), seconds alone below (05.67), hundredths cut. Written into
// the caller's `time` (its `seconds` keeps the seconds field).
#pragma once

class CInstance;

void Time_ClockText(CInstance* self, CInstance* other, double t);
