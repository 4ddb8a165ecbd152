// What the guns' own presses and the common ship's automatic fire share: a
// bullet sent off from a gun, and the push back that the ships take for it.
#pragma once

#include <cstdint>

class CInstance;

// A left press on a gun fires only on the desktop, with the gun reloaded and
// a ship whose speed the bullets take; then the gun starts to reload. A
// press that does not fire is lost.
bool Gun_Ready(CInstance* self, CInstance* other);

// Runs with the gun as self: one bullet at the gun's place, turned to
// `turn` - image_angle, at the first ship's speed plus `speed` along the gun's
// image_angle (a negative speed sends it the other way). Statements from
// `firstLine` on.
void Gun_Shoot(CInstance*& self, CInstance*& other, double speed, double turn, int32_t firstLine);

// Every ship loses `strength` of speed along `angle`.
void Gun_Recoil(CInstance*& self, CInstance*& other, double angle, double strength, int32_t firstLine);
