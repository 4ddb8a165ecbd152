// Pieces of the level-piece code that several objects share: a moving
// block's creation, the barriers that fade in near what they stop, an
// asteroid's launch and the laser control's channel rule.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Whether the instance's bounding box touches view 0 as it is being drawn.
// The walls culled by their distance from the ship draw when on screen too:
// a view that stops at the room's side no longer has the ship in its middle,
// and a wall at its far edge can lie beyond the distance while in sight.
bool Piece_TouchesView(CInstance* self);

// A moving block's create event: the start speed of its axis ('x' or 'y'),
// then `move` names the axis.
void Piece_BlockCreate(CInstance* self, char axis, double startSpeed);

// Whether `move` names the axis: a string of that one letter.
bool Piece_MovesOn(CInstance* self, char axis);

// image_alpha = 1 - d / range while d, the bounding-box distance from the
// instance of `object` nearest to (x, y), is below `range`; 0 otherwise (and
// with no such instance).
void Piece_FadeNear(CInstance* self, CInstance* other, int32_t object, double range, int32_t firstLine);

// An asteroid's launch: on each axis (y first) a speed of lo to hi pixels a
// step with a sign drawn at random, scaled by global.game_speed.
void Piece_Launch(CInstance* self, double lo, double hi);

// The laser control's channel moved on by its integer part: 0 to 1, 1 to 2,
// 2 to 0. False for any other value, which stays as it is.
bool Piece_NextChannel(RValue* channel, double* next);

// The craft buttons: a press stores the button's letter in global.ship; the
// draw shows the button, with the highlight while global.ship holds its letter.
void Piece_CraftPick(const char* letter);
void Piece_CraftDraw(CInstance* self, const char* letter);
