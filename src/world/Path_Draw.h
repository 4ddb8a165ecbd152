// Drawing a path as one line strip in the drawing colour and alpha, where it
// lies or moved so that its start lies at a point (draw_path).
#pragma once

class CPath;

// absolute: drawn where it lies, else moved so its position at 0 is (x, y).
void CPath_Draw(const CPath* path, float x, float y, bool absolute);

// The most segments a drawn path has, however long: past 4 × this many pixels
// the vertices spread out along it.
constexpr int kPathDrawMaxSegments = 1 << 16;
