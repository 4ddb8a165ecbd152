// Shaders of the game data: the SHDR chunk's table of records, each compiled
// from its GLSL texts into a device program when the data is read, with the
// list of its uniforms; the pending and active shader; and the uniform
// setters. Records are owned by the table and point into the game data,
// which lives for the run. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/GR_Device.h"

class ByteReader;

struct ShaderRecord {
    int32_t index = -1;
    const char* name = nullptr;
    int32_t kind = 0;
    const char* texts[8] = {};  // 1, 2 GLSL ES; 3, 4 desktop GLSL; 5, 6 HLSL; 7, 8 kept
    std::vector<const char*> attributes;
    std::string error;         // empty while the shader is usable
    int failedStage = 0;       // 0 vertex program, 1 fragment program
    GRProgram program = 0;     // 0 when compilation failed
    std::vector<GRUniformInfo> uniforms;
    int32_t baseTextureStage = -1;
    int32_t matrices = -1;     // the engine uniform "fg_Matrices"
    // The light uniforms: "fg_Lights_Direction", "fg_Lights_PosRange",
    // "fg_Lights_Colour", "fg_AmbientColour", "fg_LightingEnabled".
    int32_t lights[5] = {-1, -1, -1, -1, -1};
};

// Uniform handles as game code holds them: the shader's index and the
// uniform's place in its list, so that a handle never reaches another
// shader's uniform.
constexpr int32_t kShaderUniformsPerShader = 1 << 16;

// The SHDR chunk: every shader read and compiled; false with the reader's
// message for an entry that does not lie inside the data.
bool Shader_LoadChunk(ByteReader& chunk);
// Frees every record and its program (a new load, shutdown).
void Shader_FreeAll();
int32_t Shader_Count();
ShaderRecord* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
int32_t Shader_Find(const char* name);
bool Shader_Compile(ShaderRecord* record);

// -1 is no shader; another index outside the table is reported.
void Shader_SetByIndex(int32_t index);
void Shader_SetPending(ShaderRecord* record);
void Shader_ResetDirect();
void Shader_Apply();
// Applies a pending change first: what a uniform setter writes lands in the
// shader that draws next.
void Shader_ApplyPending();
ShaderRecord* Shader_Pending();
ShaderRecord* Shader_Active();

// Handles (see above) or -1.
int32_t Shader_FindUniform(const ShaderRecord* record, const char* name);
int32_t Shader_FindSampler(const ShaderRecord* record, const char* name);
// Each answers false, writing nothing, for a handle that is not one of the
// active shader's uniforms.
bool Shader_SetUniformVector(int32_t handle, int count, const double values[4]);
bool Shader_SetUniformArray(int32_t handle, const std::vector<float>& values);
bool Shader_SetUniformMatrices(int32_t handle, const float* matrices, int count);

// Whether the device runs programs of version 2.0 or later.
bool Shader_Supported();
