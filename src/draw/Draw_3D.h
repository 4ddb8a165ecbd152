// 3D primitives and shapes: a primitive built vertex by vertex (any length;
// long strips and fans are sent in pieces that join seamlessly), and the
// block, cylinder, cone, ellipsoid, wall and floor. Vertices go to the batch
// in the 36-byte layout, or to the geometry recorder while a model records.
// One primitive state for the program; main thread only.
#pragma once

#include <cstdint>

class GraphicsRecorder;

// texture: a texture id, a texture-page entry handle (whose page is drawn
// and whose placement maps the texture coordinates), or -1.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_3D_PrimitiveEnd();
// Vertices without a colour take the draw colour (lowest bit cleared, which
// marks them for recolouring); colours given are engine colours.
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha);

struct Shape3D {
    float x1, y1, z1, x2, y2, z2;
    int64_t texture;
    float hrepeat, vrepeat;
};
void GR_3D_DrawBlock(const Shape3D& s);
void GR_3D_DrawCylinder(const Shape3D& s, bool closed, int32_t steps);
void GR_3D_DrawCone(const Shape3D& s, bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(const Shape3D& s, int32_t steps);
void GR_3D_DrawWall(const Shape3D& s);
void GR_3D_DrawFloor(const Shape3D& s);

// While set, finished primitives go to the recorder instead of the batch.
void GR_3D_SetRecorder(GraphicsRecorder* recorder);
