// The collision side of a skeleton state: the integer box of its bounding
// boxes and the tests of its bounding-box polygons against a point, a
// segment, a rectangle, an ellipse, a sprite's mask and another skeleton.
// Each test first poses the skeleton where its instance shows it. Main
// thread only.
#pragma once

#include <cstdint>

#include "draw/Sprite_Collision.h"

class CSkeletonInstance;
class CSprite;

// Where a skeleton is posed: frame, position, scales and angle in degrees.
struct SkeletonPlacement {
    int32_t frame = 0;
    float x = 0, y = 0, xscale = 1, yscale = 1, angle = 0;
};

// The box of the bounding boxes, each edge rounded to an integer; false
// when the pose has no bounding box.
bool CSkeletonInstance_GetBoundingBox(CSkeletonInstance* s, const SkeletonPlacement& p, SpriteRect& box);
bool CSkeletonInstance_CollidePoint(CSkeletonInstance* s, const SkeletonPlacement& p, float x, float y);
bool CSkeletonInstance_CollideLine(CSkeletonInstance* s, const SkeletonPlacement& p, float x1, float y1, float x2,
                                   float y2);
// The rectangle's outline and its diagonal meet the polygons.
bool CSkeletonInstance_CollideRectangle(CSkeletonInstance* s, const SkeletonPlacement& p, float x1, float y1,
                                        float x2, float y2);
// A whole pixel of the ellipse inscribed in the rectangle lies in the polygons.
bool CSkeletonInstance_CollideEllipse(CSkeletonInstance* s, const SkeletonPlacement& p, SpriteRect rect);
// A whole pixel of the boxes' overlap lies in the polygons and on the sprite's mask.
bool CSkeletonInstance_CollideSprite(CSkeletonInstance* s, const SkeletonPlacement& p, CSprite* sprite,
                                     const SpritePlacement& sp);
// An edge of the other's polygons meets this skeleton's.
bool CSkeletonInstance_CollideSkeleton(CSkeletonInstance* s, const SkeletonPlacement& p, CSkeletonInstance* other,
                                       const SkeletonPlacement& op);
