/*
 * Turns the shader entries of a data chunk into device programs and switches between them. Loading
 * fills a table by slot, compiles the texts and notes where the engine's uniforms and the samplers
 * lie. Selection has two steps: a pending shader is recorded first, then Shader_Apply makes it
 * active, binds its program and uploads lights and matrices. A uniform handle combines the
 * shader's slot with the uniform's place in its list, and setting through it works while that
 * shader is active.
 */
#include "gpu/GR_Shader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Light.h"
#include "gpu/GR_StateCache.h"

namespace {

// Top bit of an entry's kind word: a version number stands after the attribute offsets.
constexpr uint32_t kVersionFollows = 0x80000000u;
// Texts 3 and 4: the desktop GLSL programs, the dialect of the GL device.
constexpr int kVertexText = 2;
constexpr int kPixelText = 3;
const char* const kBaseTexture = "fg_BaseTexture";

// The table owns the records; pending and active point into it, or are null for the runner's own
// program. pending is what was asked for, active what Shader_Apply last took over, and changed
// tells that an apply is still due.
struct ShaderState {
    std::vector<std::unique_ptr<ShaderRecord>> table;
    ShaderRecord* pending = nullptr;
    ShaderRecord* active = nullptr;
    bool changed = false;
};
ShaderState s_shaders;

// The uniform's place in the record's list: "_" + name first, as translated
// programs prefix their names, then the name.
int FindIn(const ShaderRecord* record, const char* name, bool sampler)
{
    if (record == nullptr || record->program == 0 || name == nullptr) return -1;
    const std::string prefixed = std::string("_") + name;
    // The whole list is searched for the prefixed name before the plain one is tried, so a
    // prefixed match wins wherever it stands.
    for (const std::string& wanted : {prefixed, std::string(name)}) {
        for (size_t i = 0; i < record->uniforms.size(); ++i)
            if (record->uniforms[i].sampler == sampler && record->uniforms[i].name == wanted) return int(i);
    }
    return -1;
}

// Samplers take stages in list order after the base texture, which takes 0.
void AssignSamplerStages(ShaderRecord* record, IGRDevice* device)
{
    const int base = FindIn(record, kBaseTexture, true);
    record->baseTextureStage = base >= 0 ? 0 : -1;
    // The stages are set as uniforms of the current program, so this one is bound for the loop and
    // the active shader's program is put back afterwards.
    device->SetProgram(record->program);
    int next = base >= 0 ? 1 : 0;
    for (size_t i = 0; i < record->uniforms.size(); ++i) {
        GRUniformInfo& u = record->uniforms[i];
        if (!u.sampler) continue;
        // With samplers A, fg_BaseTexture, B in the list, A gets 1, the base texture 0 and B 2;
        // without a base texture counting starts at 0. Samplers beyond the last stage share that
        // stage.
        const float stage = float(int(i) == base ? 0 : std::min(next++, kGRStageCount - 1));
        device->SetUniform(u, &stage, 1);
        // Kept so that Shader_FindSampler can answer with the stage without asking the device.
        u.stage = int(stage);
    }
    device->SetProgram(s_shaders.active != nullptr ? s_shaders.active->program : 0);
}

// The uniform behind a handle of the active shader, or null.
const GRUniformInfo* ActiveUniform(int32_t handle)
{
    const ShaderRecord* active = s_shaders.active;
    if (handle < 0 || active == nullptr || active->program == 0) return nullptr;
    // Handles are slot * kShaderUniformsPerShader + place, so the quotient names the shader and
    // the remainder the uniform. A handle of another shader is refused here, as its place would
    // point at an unrelated uniform.
    if (handle / kShaderUniformsPerShader != active->index) return nullptr;
    const size_t place = size_t(handle % kShaderUniformsPerShader);
    if (place >= active->uniforms.size() || active->uniforms[place].sampler) return nullptr;
    return &active->uniforms[place];
}

constexpr const char* kLightUniforms[5] = {"fg_Lights_Direction", "fg_Lights_PosRange", "fg_Lights_Colour",
                                            "fg_AmbientColour", "fg_LightingEnabled"};

void UploadLights(const ShaderRecord* record)
{
    // Most shaders declare none of them: nothing to gather on every apply.
    if (std::all_of(std::begin(record->lights), std::end(record->lights), [](int32_t at) { return at < 0; })) return;
    // Handle of this shader's place 0; adding a stored place gives the handle that
    // Shader_SetUniformArray expects.
    const int32_t base = record->index * kShaderUniformsPerShader;
    const LightState& l = g_LightState;
    std::vector<float> direction, posRange, colour;
    for (int i = 0; i < kLightCount; ++i)
        for (int c = 0; c < 4; ++c) {
            direction.push_back(l.direction[i][c]);
            posRange.push_back(l.posRange[i][c]);
            // A disabled light keeps its colour but gives no light.
            colour.push_back(l.colour[i][c] * l.enable[i]);
        }
    std::vector<float> ambient;
    // Red sits in the lowest byte and so comes first; the alpha byte is passed on as it is.
    for (int byte = 0; byte < 4; ++byte) ambient.push_back(float((l.ambient >> (8 * byte)) & 0xFFu) / 255.0f);
    const std::vector<float> lighting = {GR_RenderState_Get(kGR_RS_Lighting) != 0 ? 1.0f : 0.0f};
    const std::vector<float>* values[5] = {&direction, &posRange, &colour, &ambient, &lighting};
    for (int i = 0; i < 5; ++i)
        if (record->lights[i] >= 0) Shader_SetUniformArray(base + record->lights[i], *values[i]);
}

// The engine's uniforms that the shader declares: the five matrices and the
// light state.
void UploadEngineUniforms(const ShaderRecord* record)
{
    UploadLights(record);
    if (record->matrices < 0) return;
    // Five matrices of 16 floats: view at 0, projection at 16, world at 32, world-view at 48 and
    // world-view-projection at 64. Shaders index fg_Matrices by this order.
    float matrices[5 * 16];
    GR_GetMatrix(kGR_View, matrices);
    GR_GetMatrix(kGR_Projection, matrices + 16);
    GR_GetMatrix(kGR_World, matrices + 32);
    std::memcpy(matrices + 48, GR_GetWorldView().m, 16 * sizeof(float));
    std::memcpy(matrices + 64, GR_GetWorldViewProjection().m, 16 * sizeof(float));
    Shader_SetUniformMatrices(record->index * kShaderUniformsPerShader + record->matrices, matrices, 5);
}

bool ReadEntry(ByteReader& chunk, uint32_t offset, ShaderRecord& record)
{
    // A second reader walks the entry's own fields, while chunk is still used to resolve the text
    // offsets found in them.
    ByteReader r = chunk.From(offset, "SHDR");
    uint32_t nameAt, kind, textAt[8], attributeCount;
    if (!r.ok() || !r.u32(nameAt) || !r.u32(kind)) return false;
    for (uint32_t& at : textAt)
        if (!r.u32(at)) return false;
    // The attribute count comes from the data, so it is checked against the bytes left before the
    // loop relies on it.
    if (!r.u32(attributeCount) || !r.require(attributeCount, 4)) return false;
    if (!chunk.textAt(nameAt, record.name)) return false;
    for (int i = 0; i < 8; ++i)
        if (!chunk.textAt(textAt[i], record.texts[i])) return false;
    for (uint32_t i = 0; i < attributeCount; ++i) {
        uint32_t at;
        const char* attribute = nullptr;
        if (!r.u32(at) || !chunk.textAt(at, attribute)) return false;
        record.attributes.push_back(attribute);
    }
    if (kind & kVersionFollows) {
        uint32_t version;
        // Version 1 has 32 bytes after this number and version 2 a further 16, 48 together.
        if (!r.u32(version)) return false;
        // Data blocks of later versions are not used here, but must be there.
        if (version >= 1 && !r.skip(32)) return false;
        if (version >= 2 && !r.skip(16)) return false;
    }
    // The flag is taken off, so 0x80000001 is stored as kind 1.
    record.kind = int32_t(kind & ~kVersionFollows);
    return true;
}

} // namespace

bool Shader_LoadChunk(ByteReader& chunk)
{
    // The old table goes first, since slots are appended from index 0 and must match the new
    // chunk's order.
    Shader_FreeAll();
    uint32_t count;
    if (!chunk.u32(count)) return chunk.fail("no shader count");
    if (!chunk.require(count, 4)) return chunk.fail("%u shaders do not fit the chunk", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!chunk.u32(offset)) return chunk.fail("shader %u offset", i);
        // Code names shaders by their slot: an empty one keeps its index, with
        // no shader behind it.
        if (offset == 0) {
            s_shaders.table.push_back(nullptr);
            continue;
        }
        auto record = std::make_unique<ShaderRecord>();
        if (!ReadEntry(chunk, offset, *record)) {
            // One unreadable entry gives up the whole load, including the shaders already
            // compiled.
            Shader_FreeAll();
            return chunk.fail("shader %u at %u lies outside the data", i, offset);
        }
        record->index = int32_t(i);
        ShaderRecord* added = record.get();
        s_shaders.table.push_back(std::move(record));
        // A shader that does not compile stays in the table and loading goes on. An empty error
        // means that no compile was tried, because a text was missing or there was no device, so a
        // general message is stored instead.
        if (!Shader_Compile(added) && added->error.empty()) {
            g_pDebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                    added->name != nullptr ? added->name : "");
            added->error = "Invalid shader";
        }
    }
    return true;
}

void Shader_FreeAll()
{
    IGRDevice* device = GR_Device();
    // The program in use is unbound before it is destroyed.
    if (s_shaders.active != nullptr && device != nullptr) device->SetProgram(0);
    for (auto& record : s_shaders.table)
        if (record != nullptr && record->program != 0 && device != nullptr)
            device->DestroyProgram(record->program);
    // Clears pending and active together with the table, as both point at records that are freed
    // here.
    s_shaders = ShaderState{};
}

int32_t Shader_Count()
{
    return int32_t(s_shaders.table.size());
}

ShaderRecord* Shader_Get(int32_t index)
{
    // The result is null both for an index out of range and for an empty slot.
    if (index < 0 || index >= Shader_Count()) return nullptr;
    return s_shaders.table[size_t(index)].get();
}

bool Shader_Exists(int32_t index)
{
    return Shader_Get(index) != nullptr;
}

// Compares names exactly, case included; of two shaders with the same name the lower slot is
// found.
int32_t Shader_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (const auto& record : s_shaders.table)
        if (record != nullptr && record->name != nullptr && std::strcmp(record->name, name) == 0)
            return record->index;
    return -1;
}

bool Shader_Compile(ShaderRecord* record)
{
    const char* vertex = record->texts[kVertexText];
    const char* pixel = record->texts[kPixelText];
    IGRDevice* device = GR_Device();
    // Returns without setting an error; Shader_LoadChunk tells this case from a failed compile by
    // that.
    if (vertex == nullptr || pixel == nullptr || *vertex == '\0' || *pixel == '\0' || device == nullptr)
        return false;
    std::string message;
    record->program = device->CreateProgram(vertex, pixel, message);
    if (record->program == 0) {
        // The stage is read from the start of the device's message: "fragment" there means 1,
        // anything else counts as the vertex stage.
        record->failedStage = message.rfind("fragment", 0) == 0 ? 1 : 0;
        record->error = message.empty() ? "Compile failed\n" : message;
        const char* name = record->name != nullptr ? record->name : "";
        if (record->failedStage == 0)
            g_pDebugConsole->Output("Error in vertex shader \"%s\":\n\n %s\n", name, message.c_str());
        else
            g_pDebugConsole->Output("Error in fragment shader \"%s\"\n\n %s\n", name, message.c_str());
        return false;
    }
    device->GetUniforms(record->program, record->uniforms);
    // Keeps each place below kShaderUniformsPerShader, so a handle cannot run into the range of
    // the next shader.
    if (record->uniforms.size() >= size_t(kShaderUniformsPerShader)) record->uniforms.resize(kShaderUniformsPerShader - 1);
    AssignSamplerStages(record, device);
    // The places are looked up once here, after the list has its final length, so an apply needs
    // no search by name. -1 marks a uniform that the shader does not declare.
    record->matrices = FindIn(record, "fg_Matrices", false);
    for (int i = 0; i < 5; ++i) record->lights[i] = FindIn(record, kLightUniforms[i], false);
    return true;
}

void Shader_SetByIndex(int32_t index)
{
    if (index != -1 && !Shader_Exists(index)) {
        Error_ReportRuntime("Illegal shader handle", false);
        return;
    }
    Shader_SetPending(index == -1 ? nullptr : Shader_Get(index));
    if (s_shaders.changed) Shader_Apply();
}

void Shader_SetPending(ShaderRecord* record)
{
    if (record == s_shaders.pending) return;
    s_shaders.pending = record;
    // Going back to the active shader before an apply clears the flag: with A active, choosing B
    // and then A leaves nothing to do.
    s_shaders.changed = record != s_shaders.active;
}

// Goes back to the runner's own program at once, also when that choice was already pending but not
// yet applied.
void Shader_ResetDirect()
{
    GR_FlushBatch();
    if (s_shaders.pending != nullptr) {
        s_shaders.pending = nullptr;
        s_shaders.changed = s_shaders.active != nullptr;
    }
    if (s_shaders.changed) Shader_Apply();
}

void Shader_Apply()
{
    // Must come before the switch, so that batched vertices are drawn with the program they were
    // made under.
    GR_FlushBatch();
    s_shaders.changed = false;
    // Set before the upload below, because ActiveUniform accepts handles of the active shader
    // alone. It also changes when there is no device.
    s_shaders.active = s_shaders.pending;
    IGRDevice* device = GR_Device();
    ShaderRecord* active = s_shaders.active;
    if (device == nullptr) return;
    if (active == nullptr) {
        device->SetProgram(0);
        return;
    }
    // The record stays active although it has no program; until another shader is applied,
    // ActiveUniform refuses its handles.
    if (active->program == 0) {
        // The game goes on drawing with the runner's own program.
        std::string report = std::string("FATAL ERROR in ") +
                             (active->failedStage == 0 ? "Vertex" : "Fragment") + " Shader compilation\nShaderName: " +
                             (active->name != nullptr ? active->name : "") + "\n\n" + active->error;
        Error_ReportRuntime(report.c_str(), false);
        device->SetProgram(0);
        return;
    }
    device->SetProgram(active->program);
    UploadEngineUniforms(active);
}

void Shader_ApplyPending()
{
    // The open batch is drawn even when no change is pending.
    GR_FlushBatch();
    if (s_shaders.changed) Shader_Apply();
}

ShaderRecord* Shader_Pending()
{
    return s_shaders.pending;
}

ShaderRecord* Shader_Active()
{
    return s_shaders.active;
}

int32_t Shader_FindUniform(const ShaderRecord* record, const char* name)
{
    const int place = FindIn(record, name, false);
    // A null record gives place -1, so it is not read here.
    return place < 0 ? -1 : record->index * kShaderUniformsPerShader + place;
}

// Answers with a texture stage, not with a handle like Shader_FindUniform.
int32_t Shader_FindSampler(const ShaderRecord* record, const char* name)
{
    const int place = FindIn(record, name, true);
    return place < 0 ? -1 : record->uniforms[size_t(place)].stage;
}

bool Shader_SetUniformVector(int32_t handle, int count, const double values[4])
{
    const GRUniformInfo* u = ActiveUniform(handle);
    IGRDevice* device = GR_Device();
    if (u == nullptr || device == nullptr) return false;
    // Sixteen floats hold one element up to a 4 by 4 matrix; components the caller does not give
    // are sent as 0.
    float vector[16] = {};
    for (int i = 0; i < std::min(count, 4); ++i) vector[i] = float(values[i]);
    device->SetUniform(*u, vector, 1);
    return true;
}

bool Shader_SetUniformArray(int32_t handle, const std::vector<float>& values)
{
    const GRUniformInfo* u = ActiveUniform(handle);
    IGRDevice* device = GR_Device();
    if (u == nullptr || device == nullptr || values.empty()) return false;
    // Whole elements of the uniform's shape, the last one filled with zeros;
    // never more elements than the uniform has.
    const size_t size = size_t(u->rows) * size_t(u->columns);
    // Rounds up to whole elements: six values for a four-component uniform give (6 + 3) / 4 = 2
    // elements, the last two floats 0. If the uniform has one element, the first four values are
    // sent.
    const size_t elements = std::min((values.size() + size - 1) / size, size_t(u->elements));
    std::vector<float> buffer(elements * size, 0.0f);
    std::copy_n(values.begin(), std::min(values.size(), buffer.size()), buffer.begin());
    device->SetUniform(*u, buffer.data(), int(elements));
    return true;
}

bool Shader_SetUniformMatrices(int32_t handle, const float* matrices, int count)
{
    if (matrices == nullptr || count <= 0) return false;
    // Five matrices become 80 floats; the array setter then cuts them to the elements the uniform
    // has.
    return Shader_SetUniformArray(handle, std::vector<float>(matrices, matrices + size_t(count) * 16));
}

bool Shader_Supported()
{
    IGRDevice* device = GR_Device();
    if (device == nullptr) return false;
    const GRDeviceCaps& caps = device->Caps();
    return caps.vertexShaderVersion >= 0x200 && caps.pixelShaderVersion >= 0x200;
}
