// What the finish area and the checkpoints share: the count of consecutive
// steps the ship lies wholly inside the piece's box, its progress overlay,
// and the level's objectives test. The code runs in the frame of the handler
// that calls it.
#pragma once

class CInstance;

// seconds = room_speed × 3; scale = 0; count = 0; image_speed = 0.
void Docking_Create(CInstance* self);
// The level editor holds every docking piece on frame 0.
bool Docking_InEditor(CInstance* self);
// While count < seconds: count += 1 when the ship's box lies wholly inside
// the piece's, else count = 0 (a level without a ship docks nowhere).
void Docking_Count(CInstance* self, CInstance* other);
// count equals seconds: the docking completes in this step.
bool Docking_Done(CInstance* self);
// draw_self, then frame 0 again grown by count / seconds while docking runs
// (and `open`).
void Docking_Draw(CInstance* self, bool open);
// Every target hit, every ball delivered and every battery charged.
bool Level_ObjectivesComplete();
