/* The raw-GL peer of the frozen vertex buffer benchmark: the same mesh of
 * 1,000,000 coloured triangles (MESH_TRIANGLES) in one static vertex buffer,
 * one draw call a frame, in an 800x600 window; no engine at all. Run with
 * swapfps.so preloaded; it prints nothing itself.
 * Build: cc -O2 mesh.c -o mesh $(sdl2-config --cflags --libs) -lGL */
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <stdint.h>
#include <stdlib.h>

#include "mesh.h"

static const char *vs = "#version 330 core\nlayout(location=0) in vec3 p; layout(location=2) in vec4 c;"
  "out vec4 colour; void main(){ colour=c; gl_Position=vec4(p.x/400.0-1.0, 1.0-p.y/300.0, 0, 1); }";
static const char *fs = "#version 330 core\nin vec4 colour; out vec4 o; void main(){ o=colour; }";

int main(void) {
  int n = getenv("MESH_TRIANGLES") ? atoi(getenv("MESH_TRIANGLES")) : 1000000;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3); SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *w = SDL_CreateWindow("mesh", 0, 0, 800, 600, SDL_WINDOW_OPENGL);
  SDL_GL_CreateContext(w); SDL_GL_SetSwapInterval(0);
  GLuint prog = glCreateProgram(), a = glCreateShader(GL_VERTEX_SHADER), b = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(a, 1, &vs, 0); glCompileShader(a); glShaderSource(b, 1, &fs, 0); glCompileShader(b);
  glAttachShader(prog, a); glAttachShader(prog, b); glLinkProgram(prog); glUseProgram(prog);
  glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  struct MeshVertex *v = malloc((size_t)n * 3 * sizeof *v);
  Mesh_Fill(v, n);
  GLuint vao, vbo; glGenVertexArrays(1, &vao); glBindVertexArray(vao); glGenBuffers(1, &vbo); glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)n * 3 * sizeof *v, v, GL_STATIC_DRAW);
  free(v);
  glVertexAttribPointer(0, 3, GL_FLOAT, 0, 16, 0); glEnableVertexAttribArray(0);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, 1, 16, (void *)12); glEnableVertexAttribArray(2);
  for (;;) {
    SDL_Event e; while (SDL_PollEvent(&e)) if (e.type == SDL_QUIT) return 0;
    glClearColor(0, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, n * 3);
    SDL_GL_SwapWindow(w);
  }
}
