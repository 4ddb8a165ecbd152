// The device the graphics layer draws through. The engine-side logic (state
// cache, matrices, batching, textures, surfaces) lives above it; a device only
// executes what it is given. Two backends: GL (gpu/gl) and a null device that
// records every call (gpu/null), used by "-headless" and by tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlatformWindow;
struct LightState;

// Render states in the engine's numbering; values are the engine's values
// (blend factors, compare functions and stencil operations numbered 1 zero /
// never / keep ...; fog start and end hold the bits of floats).
enum GRRenderState : int {
    kGR_RS_ZTest = 1,
    kGR_RS_FillMode = 2,        // 1 point, 2 wireframe, else solid
    kGR_RS_ShadeMode = 3,       // 1 flat, else Gouraud
    kGR_RS_ZWrite = 4,
    kGR_RS_AlphaTest = 5,
    kGR_RS_SrcBlend = 6,
    kGR_RS_DestBlend = 7,
    kGR_RS_CullMode = 8,        // 1 clockwise culled, 2 counter-clockwise culled, else none
    kGR_RS_ZFunc = 9,
    kGR_RS_AlphaRef = 10,
    kGR_RS_AlphaFunc = 11,
    kGR_RS_AlphaBlend = 12,
    kGR_RS_Fog = 13,
    kGR_RS_FogColour = 15,      // vertex colour layout (blue in the low byte)
    kGR_RS_FogTableMode = 16,   // 0 none, 1 exp, 2 exp2, else linear
    kGR_RS_FogStart = 17,
    kGR_RS_FogEnd = 18,
    kGR_RS_RangeFog = 20,
    kGR_RS_Lighting = 21,
    kGR_RS_FogVertexMode = 23,
    kGR_RS_ColourWrite = 24,    // 1 red, 2 green, 4 blue, 8 alpha
    kGR_RS_StencilEnable = 25,
    kGR_RS_StencilFail = 26,
    kGR_RS_StencilZFail = 27,
    kGR_RS_StencilPass = 28,
    kGR_RS_StencilFunc = 29,
    kGR_RS_StencilRef = 30,
    kGR_RS_StencilReadMask = 31,
    kGR_RS_StencilWriteMask = 32,
    kGR_RenderStateCount = 36,
};

// Sampler states of one stage, in the engine's numbering.
enum GRSamplerState : int {
    kGR_SS_MagFilter = 0,  // 1 linear, else point
    kGR_SS_MinFilter = 1,
    kGR_SS_AddressU = 2,   // 0 repeat, else clamp
    kGR_SS_AddressV = 3,
    kGR_SamplerStateCount = 10,
};
constexpr int kGRStageCount = 8;

enum GRTransform : int { kGR_View = 0, kGR_Projection = 1, kGR_World = 2 };

// Clear flags.
constexpr uint32_t kGR_ClearColour = 1;
constexpr uint32_t kGR_ClearDepth = 2;
constexpr uint32_t kGR_ClearStencil = 4;

// Primitive kinds, numbered as the batcher keeps them.
enum GRPrimitive : int {
    kGR_PointList = 1,
    kGR_LineList = 2,
    kGR_LineStrip = 3,
    kGR_TriangleList = 4,
    kGR_TriangleStrip = 5,
    kGR_TriangleFan = 6,
    // Four vertices a quad (top-left, top-right, bottom-right, bottom-left),
    // drawn as the triangles 0 1 2 and 2 3 0 through one shared index list:
    // two thirds of the vertices a triangle list needs for the same quads.
    // The engine's own kind, numbered apart from the kinds games draw.
    kGR_QuadList = 16,
};

// One attribute of a vertex layout. Colours are 32-bit words with alpha in
// the top byte and blue in the low byte.
enum GRVertexType : uint8_t { kGR_Float1, kGR_Float2, kGR_Float3, kGR_Float4, kGR_Colour, kGR_UByte4 };
enum GRVertexUsage : uint8_t { kGR_Position, kGR_Normal, kGR_Colour0, kGR_TexCoord };
struct GRVertexElement {
    uint16_t offset;
    GRVertexType type;
    GRVertexUsage usage;
    uint8_t usageIndex;  // texture coordinate set
};
constexpr int kGRMaxVertexElements = 16;

// Handles: 0 is none.
using GRTexture = uint32_t;
using GRVertexLayout = uint32_t;
using GRProgram = uint32_t;

struct GRDeviceConfig {
    PlatformWindow* window = nullptr;  // null: a hidden offscreen surface
    int width = 0;                     // back buffer
    int height = 0;
    bool fullScreen = false;
    bool vsync = false;
    bool flipPresentation = false;  // two back buffers flipped (alternate synchronisation)
    int backBufferCount = 1;
    int depthBits = 24;  // 24 with 8 stencil bits, or 16 with none
    bool discard = false;  // the back buffer's contents are undefined after present
    bool softwareVertexProcessing = false;
    int multisample = 0;  // 0, 2, 4, 8 or 16
};

struct GRDeviceCaps {
    int maxTextureSize = 0;
    int renderTargetCount = 0;  // simultaneous render targets
    int vertexShaderVersion = 0;  // major << 8 | minor
    int pixelShaderVersion = 0;
    uint32_t multisampleMask = 0;  // bit n set: n samples supported (2, 4, 8, 16)
    bool backBufferCopy = false;   // CopyRect takes the back buffer (texture 0) on either side
    bool holdsPixels = true;       // false: textures keep no pixels, so none are decoded for them
    std::string description;       // adapter description
};

enum class GRDeviceStatus { Ok, Lost, NotReset };

// What a render target's pixels are made of.
enum class GRTargetFormat : uint8_t { RGBA8, RGBA16F, RGBA32F };

// An active uniform of a program, in the shape the program declares it.
struct GRUniformInfo {
    std::string name;  // without an array's "[0]"
    int location = -1;
    int rows = 1;      // 4 and 4 for a 4 × 4 matrix
    int columns = 1;
    int elements = 1;  // array length
    bool integer = false;  // int, bool and sampler uniforms take integers
    bool sampler = false;
    int stage = -1;        // the texture stage a sampler reads
};

class IGRDevice {
public:
    virtual ~IGRDevice() = default;

    virtual bool Create(const GRDeviceConfig& config) = 0;
    virtual bool Reset(const GRDeviceConfig& config) = 0;
    virtual void Destroy() = 0;
    virtual GRDeviceStatus Status() = 0;
    virtual const GRDeviceCaps& Caps() const = 0;

    virtual bool BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual bool Present() = 0;
    // Viewport in pixels from the top left of the current target; depth 0..1.
    virtual void SetViewport(int x, int y, int width, int height, float minZ, float maxZ) = 0;
    // Clears the viewport of the current target; colour as a vertex colour.
    virtual void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;

    virtual void SetRenderState(int index, uint32_t value) = 0;
    virtual void SetSamplerState(int stage, int index, uint32_t value) = 0;
    // Row-major matrices for row vectors; the projection as the engine keeps
    // it, with the half-pixel shift already applied.
    virtual void SetTransform(GRTransform which, const float matrix[16]) = 0;
    // The lights and ambient colour that lighting applies; a device without
    // lighting of its own ignores them.
    virtual void SetLights(const LightState& /*lights*/) {}

    // Textures hold 32-bit pixels, alpha in the top byte and blue in the low
    // byte; rows top-down; pitch in bytes. A texture is made with its pixels
    // (width × height, pitch width × 4) when given, else cleared to zero.
    virtual GRTexture CreateTexture(int width, int height, bool renderTarget, const void* pixels = nullptr) = 0;
    // A texture whose every pixel the caller writes (UpdateTexture) before it
    // is drawn or read, so a device need not clear it first.
    virtual GRTexture CreateTextureToFill(int width, int height) { return CreateTexture(width, height, false); }
    virtual void DestroyTexture(GRTexture texture) = 0;
    virtual bool UpdateTexture(GRTexture texture, int x, int y, int width, int height,
                               const void* pixels, int pitch) = 0;
    virtual bool ReadTexture(GRTexture texture, int x, int y, int width, int height,
                             void* pixels, int pitch) = 0;
    // Texture 0 on either side is the back buffer, where the caps say so.
    virtual bool CopyRect(GRTexture source, int sx, int sy, int width, int height,
                          GRTexture dest, int dx, int dy) = 0;
    // The back buffer's top-left width × height into dest, as it stands now,
    // made when something first needs it: dest read, drawn with or written,
    // or the back buffer written. A device whose copies cost little makes it
    // at once. Dropped when dest is about to be written whole, so a frame
    // whose copy nobody reads costs nothing.
    virtual bool CopyBackBufferLater(GRTexture dest, int width, int height)
    {
        return CopyRect(0, 0, 0, width, height, dest, 0, 0);
    }
    virtual void DropBackBufferCopy(GRTexture /*dest*/) {}
    // A render target of that format, with or without a depth-stencil
    // buffer. A device with only one kind makes that.
    virtual GRTexture CreateTarget(int width, int height, GRTargetFormat, bool /*depth*/)
    {
        return CreateTexture(width, height, true);
    }
    virtual void SetTexture(int stage, GRTexture texture) = 0;
    // Texture stage 0's colour and alpha: the texture modulated by the vertex
    // colour (on, the default), or the texture alone.
    virtual void SetTextureBlending(bool modulate) = 0;

    // Target 0 back to the back buffer with texture 0; other indices unset.
    virtual bool SetRenderTarget(int index, GRTexture texture) = 0;
    // Reads a rectangle of render target 0.
    virtual bool ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch) = 0;

    virtual GRVertexLayout CreateVertexLayout(const GRVertexElement* elements, int count, int stride) = 0;
    virtual void DestroyVertexLayout(GRVertexLayout layout) = 0;
    virtual bool Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount) = 0;
    // Vertices kept on the device for drawing many times, a copy of `bytes`
    // bytes; 0 when the device keeps none (the caller then draws its own
    // copy with Draw). A store is the device's: it goes with the device.
    virtual uint32_t CreateStaticVertices(const void* /*vertices*/, int /*bytes*/) { return 0; }
    virtual void DestroyStaticVertices(uint32_t /*store*/) {}
    virtual bool DrawStatic(GRPrimitive /*primitive*/, GRVertexLayout /*layout*/, uint32_t /*store*/,
                            int /*vertexCount*/)
    {
        return false;
    }
    // Tells this device from any made before it, even at the same address.
    uint64_t Serial() const { return m_serial; }

    // Programs in GLSL; error receives the compiler's log on failure.
    virtual GRProgram CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error) = 0;
    virtual void DestroyProgram(GRProgram program) = 0;
    virtual bool SetProgram(GRProgram program) = 0;  // 0: the built-in program
    virtual int GetUniformLocation(GRProgram program, const char* name) = 0;  // -1 when absent
    virtual void SetUniformFloats(int location, const float* values, int count) = 0;
    // The program's active uniforms, in the order the driver lists them.
    virtual void GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out) = 0;
    // Elements of the uniform's shape (rows × columns values each, as the
    // engine orders a matrix) into the current program, never more than it
    // has; integer uniforms take the values truncated.
    virtual void SetUniform(const GRUniformInfo& uniform, const float* values, int elements) = 0;

private:
    static uint64_t NextSerial()
    {
        static uint64_t s_serial = 0;
        return ++s_serial;
    }
    const uint64_t m_serial = NextSerial();
};

// keepPixels false: a device whose textures and back buffer hold no pixels.
std::unique_ptr<IGRDevice> GR_CreateNullDevice(bool keepPixels = true);
std::unique_ptr<IGRDevice> GR_CreateGLDevice();
