// What both laser mounts do alike: the room-start scan and set-up, the view
// test, the release of a held beam, the on/off cycle, the sparks at the
// beam's end and the drawn beam. The fixed mount (obj_laser_mount_top) and
// the spinning one (obj_laser_mount_spin) differ in where the beam starts,
// how its length is kept and what a hit does.
#pragma once

#include <cstdint>

class CInstance;

// The beam's source lies this far along the angle from the mount's place.
constexpr double kLaserFixedOffset = 8;
constexpr double kLaserSpinOffset = 3;

// Room start: the level's values checked (what is wrong is said on the debug
// console, and the mount goes on with them), the source offset, the scan
// along the beam to the first wall (draw_dist stops at a ship, col_dist at an
// obstacle) and the sparks' particle system.
void Laser_RoomStart(CInstance* self, CInstance* other, bool spinning);

// What a room's creation code gives a mount: its direction, its on and off
// counts and whether it starts lit.
void Laser_SetMount(CInstance* self, double angle, double countOn, double countOff, double fire);

// view = 1 when the source or the far end of the longest beam lies in view 0.
bool Laser_InView(CInstance* self, CInstance* other);

// The hit test's line of `length` from the source: whether a ship is on it.
// With none, a held beam is let go into its off phase.
bool Laser_ShipOnBeam(CInstance* self, CInstance* other, double length);

// The on/off cycle: count_on steps on, count_off off; a count_on of -1 or
// less keeps the beam on. The counter stands still while the beam is held.
void Laser_Cycle(CInstance* self);

// One spark at (x + dx, y + dy) while the beam is live in view or glows.
void Laser_Sparks(CInstance* self, CInstance* other, double dx, double dy);

// The draw event: the beam's layers from (x1, y1) to (x2, y2) while it is
// live in view or glows, then the mount's sprite over it.
void Laser_Draw(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2);

// lengthdir_x and lengthdir_y as the runtime computes them.
double Laser_DirX(double length, double angle);
double Laser_DirY(double length, double angle);
