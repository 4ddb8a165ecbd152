// Drawing vector sprites: the frames of placed items, single shapes by
// character id (draw_shape) and the point test against a shape's fill
// triangles (collision_shape). Shapes are already cut into triangles; the
// points are transformed, the edge fringe is built from the stored offsets
// and clip layers are kept in the stencil buffer. The point buffers and the
// clip queue are shared, so vector drawing is not reentrant. Main thread only.
#pragma once

#include <cstdint>

class CSprite;

// One frame (taken modulo the frame count) with origin, position, scales,
// angle in degrees, engine colour and alpha 0..1.
void CSprite_DrawVector(CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha);
// draw_shape: id -1 opens a sequence of clipped shapes, id -2 closes it.
void CSprite_DrawShape(CSprite* sprite, int32_t id, int32_t depth, int32_t clipDepth, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, uint32_t colour2, float alpha);
// collision_shape: true when the point lies in a fill triangle of the shape
// with that id placed at x, y with the angle and scales.
bool CSprite_CollideShape(const CSprite* sprite, int32_t id, float x, float y, float angle, float xscale,
                          float yscale, float px, float py);
