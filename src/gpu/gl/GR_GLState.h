// Engine state values turned into GL enumerations, and the built-in program
// that does alpha test, fog and lighting for the engine's fixed states.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <string>

GLenum GR_GL_BlendFactor(uint32_t value);  // 1 zero ... 11 saturated source alpha
GLenum GR_GL_CompareFunc(uint32_t value);  // 1 never ... 8 always; else always
GLenum GR_GL_StencilOp(uint32_t value);    // 1 keep ... 8 decrement with wrap; else keep
GLenum GR_GL_FillMode(uint32_t value);     // 1 point, 2 line, else fill
// The engine's primitive kinds; false when unknown. GL_POINTS is 0, so no
// mode value can stand for "unknown".
bool GR_GL_Primitive(int primitive, GLenum& mode);
// The fog formula of the built-in program: 0 none, 1 exp, 2 exp2, 3 linear.
int GR_GL_FogMode(uint32_t tableMode, uint32_t vertexMode);

// Attribute locations shared by the built-in program and the game's programs.
constexpr GLuint kGR_GL_AttribPosition = 0;
constexpr GLuint kGR_GL_AttribNormal = 1;
constexpr GLuint kGR_GL_AttribColour = 2;
constexpr GLuint kGR_GL_AttribTexCoord = 3;  // set n at 3 + n

// The features of the built-in program that a draw's states turn on. Each
// set of them is a program of its own, so a draw runs only what its states
// ask for; the program of every feature reads each one's uniform instead and
// draws the same pixels for every state.
enum : uint32_t {
    kGR_GL_Textured = 1,
    kGR_GL_Flat = 2,
    kGR_GL_AlphaTest = 4,
    kGR_GL_Fog = 8,
    kGR_GL_Lighting = 16,
    kGR_GL_AllFeatures = 31,
    // Not a state: every vertex of the draw is opaque white, so its colour
    // need not be carried to the pixels (never with lighting).
    kGR_GL_WhiteVertices = 32,
};
constexpr int kGR_GL_FeatureSets = 64;

// The bodies of the built-in program's two stages; GR_GL_BuiltinSource makes
// the source of a stage for a set of features.
extern const char* const kGR_GL_BuiltinVertexSource;
extern const char* const kGR_GL_BuiltinPixelSource;
std::string GR_GL_BuiltinSource(const char* body, uint32_t features);
