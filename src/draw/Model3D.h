// 3D models: stored lists of primitive, vertex and shape commands, saved to
// and loaded from a small text form (a file or a buffer), and drawn by
// replaying the commands into a geometry recorder once per texture, after
// which a draw only submits the recording. The model table owns the models;
// an index is a slot. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GraphicsRecorder;
class IBuffer;

// Command kinds: 0 primitive begin, 1 primitive end, 2 to 9 the vertex
// variants (plain, colour, texture, texture and colour, normal, normal and
// colour, normal and texture, normal, texture and colour), 10 block,
// 11 cylinder, 12 cone, 13 ellipsoid, 14 wall, 15 floor.
struct Model3DCommand {
    int32_t kind = 0;
    double values[10] = {};  // integer values (colours, closed, steps) held exactly
};

struct CModel3D {
    std::vector<Model3DCommand> commands;
    // The recordings made so far, one per texture value drawn with.
    std::vector<std::unique_ptr<GraphicsRecorder>> recordings;

    CModel3D();
    ~CModel3D();
    void Clear();
    void Add(int32_t kind, std::initializer_list<double> values);
    // The text form: "100", the command count, then a line per command.
    std::string SaveText(bool fileForm) const;
    // Replaces the commands with those of the text; false (the model left
    // empty) when the first line is not "100", or when the text holds fewer
    // command lines than its count says (error receives why).
    bool LoadText(const char* text, size_t length, std::string& error);
    void Draw(float x, float y, float z, int64_t texture);
};

int32_t Model3D_Create();
// The model of a valid index, else null.
CModel3D* Model3D_Get(int32_t index);
void Model3D_Destroy(int32_t index);
void Model3D_FreeAll();
// The lines written into the buffer as strings at its position, which is
// then sought back to the start; the buffer's used bytes read back.
bool Model3D_SaveBuffer(CModel3D& model, IBuffer& buffer);
bool Model3D_LoadBuffer(CModel3D& model, const IBuffer& buffer, std::string& error);
