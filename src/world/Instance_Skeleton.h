// An instance's skeleton: its state (posed skeleton, animation, bounding
// boxes), made when its sprite is a skeleton sprite and kept with the
// instance, and where the instance shows it. Main thread only.
#pragma once

#include "draw/skeleton/Skeleton_Collision.h"

class CInstance;
class CSkeletonInstance;

// The instance's state, made on first use (and made again when its sprite
// changed); null when its sprite is not a skeleton sprite.
CSkeletonInstance* Skeleton_InstanceState(CInstance* instance);
// Where the instance shows its skeleton: its frame (image_index), position,
// scales and angle.
SkeletonPlacement Skeleton_InstancePlacement(const CInstance* instance);
// The box of the instance's skeleton state posed where it shows it, with
// the instance current for the pose's events; false without bounding boxes.
bool Skeleton_InstanceBox(CInstance* instance, SpriteRect& box);
