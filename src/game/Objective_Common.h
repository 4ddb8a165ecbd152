// What the level's countable objectives (targets and batteries) share: their
// counters, their row in the level controller's table, from which a
// checkpoint takes its snapshot, and the plain sprite draw they use.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// An objective's create event: its kind's count and completed count to 0.
void Objective_ResetCounts(int32_t countSlot, int32_t doneSlot);

// An objective's room start: oid takes the kind's count, which then rises by
// one; every obj_control enters the objective's id and `state` in row oid.
void Objective_Register(CInstance* self, CInstance* other, int32_t countSlot, const RValue* state);

// draw_sprite(sprite, frame, x, y): unscaled and unturned, in white, at the
// draw alpha; a missing sprite draws nothing.
void Objective_DrawSprite(int32_t sprite, int32_t frame, double x, double y);
