// Pieces of the level screens' modes: the picture of the selected level, the
// ship choices of the sandbox and training screens (the selected level's own
// ship, the sandbox stars kept per level and ship, and the row of three stars
// that shows them).
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

// real(levelData[level, 1]): the selected level's own ship number; -1 when
// the level table has no such cell.
double Menu_LevelShip(CInstance* self, CInstance* other);
// The ship number equals the level's own ship, within the math epsilon.
bool Menu_IsLevelShip(CInstance* self, CInstance* other, double ship);

// The sandbox ship choice's lock on ship number `ship`: open once the ship has
// been flown anywhere (its entry of the file global sandbox_ship_file is not
// 0); ship 3 always is.
bool Menu_SandboxShipOpen(CInstance* self, CInstance* other, double ship);
// The ship global ship names is one the sandbox choice offers for the
// selected level: a ship number, open, and not the level's own ship.
bool Menu_SandboxChoiceOpen(CInstance* self, CInstance* other);

// The stars earned in sandbox mode with the ship on the selected level: the
// file sandbox_file + string(zone), section string(level), key string(ship).
double Menu_SandboxStars(CInstance* self, CInstance* other, RValue* ship);

// Three hollow stars from (x, y), `gap` apart, at the scale and in self's
// image_angle, image_blend and image_alpha; a filled star over the first when
// stars > 0, the second when > 1, the third when > 2.
void Menu_StarRow(CInstance* self, double x, double y, double gap, double scale, double stars);

// The selected level's picture: the sprite of global zone's pictures (zones 0
// to 3; any other keeps the object's own) not animated; each step the frame of
// global level; drawn with frame 0, the zone's overlay, over it at the scale,
// angle and alpha.
void Menu_LevelPictureCreate(CInstance* self);
void Menu_LevelPictureStep(CInstance* self);
void Menu_LevelPictureDraw(CInstance* self, double scale, double angle, double alpha);
