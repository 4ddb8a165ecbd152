// Drawing particle systems: each particle as its type's sprite, or as one of
// the fourteen built-in shapes (the game data's embedded image of that shape
// when it has one, else the runner's own 64 x 64 texture), and the systems'
// places in room drawing (by depth in the older model, as layer elements in
// the newer one). Main thread only.
#pragma once

#include <cstdint>

class ByteReader;

// Draws the system's particles in its order; afterwards blending is normal.
void ParticleSystem_Draw(int32_t system);
// Self-drawing systems by depth: the greatest (-1e9 none), the next below a
// depth (-1e9 none), and drawing every one within 0.01 of a depth.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepth(float depth);
void ParticleSystem_DrawAtDepth(float depth);
// A particle-system layer element: its system when it draws itself.
void ParticleSystem_DrawElement(int32_t system);

// The shape names, 0 to 13 ("pt_shape_pixel" ...).
const char* Particle_ShapeName(int32_t shape);
// The embedded image of each shape, read right after the EMBI chunk.
void Particle_InitShapes();
// The EMBI chunk reader followed by Particle_InitShapes.
bool Particle_LoadEmbeddedImages(ByteReader& body);
// The shape textures, made at start-up (and again whenever the texture
// table has been made anew since).
void Particle_CreateTextures();
// Every system and type, and the shape images and textures.
void Particle_Shutdown();
// Room drawing's particle hooks and the run's particle services.
void Particle_InstallHooks();
