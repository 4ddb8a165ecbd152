// The device that draws nothing: it records every call in a readable log and
// keeps what it was given (states, transforms, texture pixels, draws), so that
// "-headless" runs without a display and tests read what the engine submitted.
// Tests script failures of creation and reset through its public fields.
#pragma once

#include "gpu/GR_Device.h"

#include <map>
#include <string>
#include <vector>

class CNullDevice : public IGRDevice {
public:
    struct Texture {
        int width = 0;
        int height = 0;
        bool renderTarget = false;
        std::vector<uint32_t> pixels;
    };
    struct DrawRecord {
        GRPrimitive primitive;
        GRVertexLayout layout;
        int vertexCount;
        GRTexture texture0;
        std::vector<uint8_t> vertices;
    };

    CNullDevice();

    // One line per call, such as "Clear(7, 0xFF000000, 1, 0)". The log and
    // the draws keep the newest records only: past kMaxLogLines lines, or
    // kMaxDrawBytes bytes of vertices, the older half is dropped, so that a
    // long headless run does not grow without end.
    static constexpr size_t kMaxLogLines = size_t(1) << 18;
    static constexpr size_t kMaxDrawBytes = size_t(32) << 20;
    std::vector<std::string> log;
    // Whether textures and the back buffer hold pixels (clears, uploads and
    // copies written, reads answered from them). A headless run needs none:
    // without them reads answer zeros.
    bool keepPixels = true;
    // Scripted answers: the next this many calls of Create (or Reset) fail.
    int failCreates = 0;
    int failResets = 0;
    GRDeviceStatus status = GRDeviceStatus::Ok;
    GRDeviceCaps caps;

    // What the device was given.
    bool created = false;
    GRDeviceConfig config;
    std::vector<GRDeviceConfig> createAttempts;
    uint32_t renderStates[kGR_RenderStateCount] = {};
    uint32_t samplerStates[kGRStageCount][kGR_SamplerStateCount] = {};
    float transforms[3][16] = {};
    int viewport[4] = {};
    GRTexture stages[kGRStageCount] = {};
    bool textureModulate = true;
    GRTexture renderTargets[4] = {};
    GRProgram program = 0;
    std::map<GRTexture, Texture> textures;
    std::vector<DrawRecord> draws;
    size_t drawBytes = 0;  // vertex bytes held in draws
    int presents = 0;

    // The log as one text, a line per call.
    std::string LogText() const;
    int CountCalls(const char* name) const;  // log lines that start with name + "("

    bool Create(const GRDeviceConfig& config) override;
    bool Reset(const GRDeviceConfig& config) override;
    void Destroy() override;
    GRDeviceStatus Status() override;
    const GRDeviceCaps& Caps() const override { return caps; }
    bool BeginFrame() override;
    void EndFrame() override;
    bool Present() override;
    void SetViewport(int x, int y, int width, int height, float minZ, float maxZ) override;
    void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    void SetRenderState(int index, uint32_t value) override;
    void SetSamplerState(int stage, int index, uint32_t value) override;
    void SetTransform(GRTransform which, const float matrix[16]) override;
    GRTexture CreateTexture(int width, int height, bool renderTarget, const void* pixels = nullptr) override;
    void DestroyTexture(GRTexture texture) override;
    bool UpdateTexture(GRTexture texture, int x, int y, int width, int height, const void* pixels,
                       int pitch) override;
    bool ReadTexture(GRTexture texture, int x, int y, int width, int height, void* pixels,
                     int pitch) override;
    bool CopyRect(GRTexture source, int sx, int sy, int width, int height, GRTexture dest, int dx,
                  int dy) override;
    void SetTexture(int stage, GRTexture texture) override;
    void SetTextureBlending(bool modulate) override;
    bool SetRenderTarget(int index, GRTexture texture) override;
    bool ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch) override;
    GRVertexLayout CreateVertexLayout(const GRVertexElement* elements, int count, int stride) override;
    void DestroyVertexLayout(GRVertexLayout layout) override;
    bool Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount) override;
    GRProgram CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error) override;
    void DestroyProgram(GRProgram program) override;
    bool SetProgram(GRProgram program) override;
    int GetUniformLocation(GRProgram program, const char* name) override;
    void SetUniformFloats(int location, const float* values, int count) override;
    void GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out) override;
    void SetUniform(const GRUniformInfo& uniform, const float* values, int elements) override;

private:
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    Texture* Find(GRTexture texture);
    // The texture's pixels (zero, or the given ones) when the device keeps any.
    void Allocate(Texture& t, const uint32_t* pixels);
    // The pixels that target 0 draws into: a render-target texture, or the back buffer.
    Texture& Target0();

    GRTexture m_nextHandle = 1;
    std::map<GRVertexLayout, int> m_layoutStrides;
    Texture m_backBuffer;
};
