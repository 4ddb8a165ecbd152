// Pure tests of points and axis-aligned rectangles against rectangles,
// triangles and circles, in single precision. They touch no world state; the
// sprite drawing shares the point-in-triangle test.
#pragma once

// 1 when (px, py) lies in the triangle, else 0. Points on the two edges that
// meet at the first vertex count as inside (the other two vertices do not);
// the edge between the second and third vertex is outside; a degenerate
// triangle holds no point.
int Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3,
                             float y3);

// Builtin registrar run by InitFSLFunctions.
void Function_Geometry_Register();
