// The motion builtins that move the calling instance: to a random free
// place, into contact with or out of other instances, across the room's
// edges, along a path; and the distances measured from its bounding box.
#pragma once

class CInstance;

// The gap between the two instances' bounding boxes; 1000000 when either is
// missing, they are the same instance, or `instance` is destroyed or
// deactivated.
float Instance_BoxDistance(CInstance* instance, CInstance* from);

// Tries up to `attempts` random places that keep the bounding box in the
// room (snapped to the grid where a snap is positive) and takes the first
// one free of solid instances; stays put when none is. move_random tries
// 100, the action 99.
void Move_Random(CInstance* instance, int hsnap, int vsnap, int attempts = 100);

// Builtin registrar run by InitFSLFunctions.
void Function_Motion_Register();
