// The player's own best times: read from the times file for the time-trial
// panel, and loaded into the leaderboard's grid while the game plays offline,
// so the board shows the player's times until a records server answers.
#pragma once

struct RValue;
class CInstance;

// The best time of the zone and level (values, made text the way the times
// file's sections and keys are) from the times file; 99999 when there is none.
// A time no run can give (below 0, not a number) is taken out of the file,
// so that the next run's time is kept, and said on the debug console.
double Times_Best(CInstance* self, CInstance* other, RValue* zone, RValue* level);

// The board of the zone and level last asked for (global board_last_zone and
// board_last_level) made of the player's own best time: one row, the
// player's name and the time, or no rows when the level has no time. The
// rows go into global board (created when it names no grid), and
// board_loaded becomes 1. The player's name is global uname; while it is no
// text (no records server gave one) it becomes "You".
void Leaderboard_LoadLocal(CInstance* self, CInstance* other);
