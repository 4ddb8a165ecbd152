/* The mesh of the frozen vertex buffer benchmark, shared by the runner's side
 * (bench/bench_mesh.cpp) and the raw-GL peer (mesh.c): n small triangles on a
 * grid over 800x600, each with its own opaque colour; vertices of 16 bytes
 * (x, y, z as floats, a colour word with blue in the low byte). */
#ifndef MESH_H
#define MESH_H

#include <stdint.h>

struct MeshVertex {
  float x, y, z;
  uint32_t colour;
};

static inline void Mesh_Fill(struct MeshVertex *v, int n) {
  for (int i = 0; i < n; i++) {
    const float x = (float)(i % 1000) * 0.8f, y = (float)((i / 1000) % 1000) * 0.6f;
    const uint32_t colour = 0xFF000000u | (((uint32_t)i * 2654435761u) >> 8);
    struct MeshVertex a = {x, y, 0, colour}, b = {x + 1.6f, y, 0, colour}, c = {x, y + 1.2f, 0, colour};
    v[3 * i] = a; v[3 * i + 1] = b; v[3 * i + 2] = c;
  }
}

#endif
