// The GL 3.3 core device. The back buffer keeps its contents from one frame
// to the next: it is a texture of its own (with a depth-stencil buffer, rows
// top-down like every render target) copied to the window on present, except
// in a frame that begins by clearing the whole of it, which needs nothing of
// the last one and is drawn straight into the window's buffer (rows
// bottom-up, mirrored back wherever rows are given or read). Engine states
// map to GL state; alpha test, fog and lighting run in the built-in program,
// built for the features the states turn on.
#pragma once

#include "gpu/GR_Device.h"
#include "gpu/GR_Light.h"
#include "gpu/gl/GR_GLFunctions.h"
#include "gpu/gl/GR_GLState.h"

#include <map>
#include <vector>

struct PlatformGLContext;

class CGLDevice : public IGRDevice {
public:
    CGLDevice() = default;
    ~CGLDevice() override;
    CGLDevice(const CGLDevice&) = delete;
    CGLDevice& operator=(const CGLDevice&) = delete;

    bool Create(const GRDeviceConfig& config) override;
    bool Reset(const GRDeviceConfig& config) override;
    void Destroy() override;
    GRDeviceStatus Status() override;
    const GRDeviceCaps& Caps() const override { return m_caps; }
    bool BeginFrame() override;
    void EndFrame() override;
    bool Present() override;
    void SetViewport(int x, int y, int width, int height, float minZ, float maxZ) override;
    void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    void SetRenderState(int index, uint32_t value) override;
    void SetSamplerState(int stage, int index, uint32_t value) override;
    void SetTransform(GRTransform which, const float matrix[16]) override;
    void SetLights(const LightState& lights) override { m_lights = lights; }
    GRTexture CreateTexture(int width, int height, bool renderTarget, const void* pixels = nullptr) override;
    GRTexture CreateTextureToFill(int width, int height) override;
    GRTexture CreateTarget(int width, int height, GRTargetFormat format, bool depth) override;
    void DestroyTexture(GRTexture texture) override;
    bool UpdateTexture(GRTexture texture, int x, int y, int width, int height, const void* pixels,
                       int pitch) override;
    bool ReadTexture(GRTexture texture, int x, int y, int width, int height, void* pixels,
                     int pitch) override;
    bool CopyRect(GRTexture source, int sx, int sy, int width, int height, GRTexture dest, int dx,
                  int dy) override;
    bool CopyBackBufferLater(GRTexture dest, int width, int height) override;
    void DropBackBufferCopy(GRTexture dest) override;
    void SetTexture(int stage, GRTexture texture) override;
    void SetTextureBlending(bool modulate) override;
    bool SetRenderTarget(int index, GRTexture texture) override;
    bool ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch) override;
    GRVertexLayout CreateVertexLayout(const GRVertexElement* elements, int count, int stride) override;
    void DestroyVertexLayout(GRVertexLayout layout) override;
    bool Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount) override;
    uint32_t CreateStaticVertices(const void* vertices, int bytes) override;
    void DestroyStaticVertices(uint32_t store) override;
    bool DrawStatic(GRPrimitive primitive, GRVertexLayout layout, uint32_t store, int vertexCount) override;
    GRProgram CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error) override;
    void DestroyProgram(GRProgram program) override;
    bool SetProgram(GRProgram program) override;
    int GetUniformLocation(GRProgram program, const char* name) override;
    void SetUniformFloats(int location, const float* values, int count) override;
    void GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out) override;
    void SetUniform(const GRUniformInfo& uniform, const float* values, int elements) override;

    // Bytes of vertex storage asked of the driver so far: every stream store
    // made or grown. It stops growing once the stores are made.
    int64_t StreamBytesMade() const { return m_streamBytesMade; }

private:
    struct Texture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
        GLuint depth = 0;  // render targets: their depth-stencil buffer, when they have one
        bool target = false;
    };
    static constexpr int kColourNone = -1, kColourOther = -2;
    struct Layout {
        std::vector<GRVertexElement> elements;
        int stride = 0;
        // Where its colour lies, as bytes: kColourNone when it has no colour
        // (the attribute then stands at white), kColourOther when the colour
        // is in another form.
        int colourOffset = kColourNone;
    };
    // Uniform locations of a program; -1 where the program has no such uniform.
    struct Uniforms {
        GLint world = -1, view = -1, projection = -1, pixelShift = -1, yDirection = -1, depthRemap = -1;
        GLint rangeFog = -1, depthFog = -1, lighting = -1, ambient = -1;
        GLint lightDirection = -1, lightPosRange = -1, lightColour = -1;
        GLint texture = -1, textured = -1, textureOnly = -1, flat = -1, alphaTest = -1, alphaFunc = -1, alphaRef = -1;
        GLint fogMode = -1, fogColour = -1, fogRange = -1;
    };
    struct Program {
        GLuint id = 0;
        Uniforms uniforms;
    };

    bool MakeBackBuffer(int width, int height);
    void FreeBackBuffer();
    bool MakeTargetStorage(Texture& t);
    // Without pixels the texture is cleared to zero, unless `fill` says the
    // caller writes every pixel itself.
    GRTexture MakeTexture(int width, int height, GLenum format, bool target, bool depth, const void* pixels,
                          bool fill = false);
    // Binds the back buffer or a texture as the read or draw framebuffer;
    // true when that is the window, whose rows run bottom-up.
    bool BindCopySide(GLenum side, GRTexture texture, GLuint fbo);
    GLuint LinkProgram(const char* vertexSource, const char* pixelSource, std::string& error);
    Uniforms FindUniforms(GLuint program);
    // Where the back buffer of the frame lives: undecided until the frame
    // first clears, draws into or reads it.
    enum class BackBufferHome : uint8_t { Undecided, Window, Texture };
    // Decides the frame's back buffer at its first use; wholeClear: the use
    // is a clear of all of it.
    void UseBackBuffer(bool wholeClear);
    // Whether the window's buffer can stand for the back buffer this frame.
    bool WindowCanServe();
    // The frame so far, drawn into the window, copied into the texture.
    void CopyWindowToTexture();
    bool DrawingToWindow() const { return m_home == BackBufferHome::Window && m_targets[0] == 0; }
    // The first GL row of a band of rows counted from the top: the window's
    // rows run bottom-up, a target's top-down.
    int GLRow(int y, int height) const { return DrawingToWindow() ? m_backBuffer.height - y - height : y; }
    void ApplyTargets();
    void ApplyViewport();
    void ApplyCullMode();
    void ApplyBlend();
    void ApplyStencil();
    void ApplyUniforms(const Program& program);
    // True when every vertex of the draw has an opaque white colour.
    static bool AllWhite(const Layout& l, const void* vertices, int vertexCount);
    // The program of a draw with its uniforms (vertexFeatures: what the
    // vertices allow, kGR_GL_WhiteVertices), then the layout's attributes
    // for vertices from `base` in the bound array buffer.
    void UseDrawProgram(uint32_t vertexFeatures = 0);
    void BindAttributes(const Layout& layout, uintptr_t base);
    void Submit(GRPrimitive primitive, GLenum mode, int vertexCount);
    // Copies a draw's vertices into the stream buffer (bound as the array
    // buffer) and answers their offset there.
    GLintptr StreamVertices(const void* vertices, GLsizeiptr bytes);
    // Moves the stream to a store with room for bytes from its start.
    void NextStreamStore(GLsizeiptr bytes);
    // Binds the quad index list to the vertex array, grown for `quads` quads.
    void BindQuadIndices(GLsizei quads);
    void FreeStream();
    // Waits until the device has passed the fence, then deletes it.
    void AwaitFence(GLsync& fence);
    // After a present: waits until the frame kFramesQueued presents back is
    // drawn, so that the driver has at most that many frames waiting while
    // the next is made. Its memory for them stays that of those frames; one
    // frame alone would leave its threads idle between frames.
    void LimitFramesInFlight();
    // The built-in program's features that the current states turn on.
    uint32_t BuiltinFeatures() const;
    // The built-in program of a set of features, linked on first use.
    const Program& Builtin(uint32_t features);
    Texture* Find(GRTexture texture);
    // Attaches a texture to the scratch framebuffer for reading.
    bool BindForRead(GRTexture texture);
    void ApplyDefaults();
    // Makes the copy put off by CopyBackBufferLater, if one waits: before
    // anything reads or writes the back buffer or a texture.
    void MakeLateCopy()
    {
        if (m_lateCopy.dest != 0) MakeLateCopyNow();
    }
    void MakeLateCopyNow();

    GRGLFunctions gl;
    PlatformGLContext* m_context = nullptr;
    GRDeviceConfig m_config;
    GRDeviceCaps m_caps;
    bool m_clipControl = false;

    Texture m_backBuffer;
    BackBufferHome m_home = BackBufferHome::Undecided;
    BackBufferHome m_shown = BackBufferHome::Texture;  // of the frame presented last
    // The window has what the back buffer texture has: 8 alpha, 24 depth and
    // 8 stencil bits; else the window cannot stand for it.
    bool m_windowLikeTarget = false;
    GLuint m_targetFbo = 0;
    GLuint m_readFbo = 0;
    GLuint m_drawFbo = 0;
    GLuint m_vao = 0;
    // The vertex stream: draws take consecutive ranges of one of a ring of
    // stores, reused in turn. A draw that finds no room left moves on to the
    // next store. A store is free again once the frames that wrote it are
    // drawn, which the limit on frames in flight makes known without asking
    // the driver (a fence mid-frame would cut the driver's frame in two).
    // When the next store is not yet free, a new one joins the ring in front
    // of it; at kMaxStreamBytes the stream waits for every draw sent. The
    // ring so grows to what the frames in flight hold and stays that size
    // however long the run: no store is given up and made again. A store
    // grows (doubling) only for a draw larger than it.
    struct StreamStore {
        GLuint buffer = 0;
        GLsizeiptr size = 0;
        int64_t frame = kStreamStoreFree;  // the present count when it was last written
    };
    static constexpr int64_t kStreamStoreFree = INT64_MIN / 2;
    static constexpr GLsizeiptr kStreamBytes = 1 << 20;
    static constexpr GLsizeiptr kMaxStreamBytes = 64 << 20;
    GLsizeiptr StreamBytes() const;  // of every store in the ring
    std::vector<StreamStore> m_stream;
    size_t m_streamStore = 0;
    GLintptr m_streamOffset = 0;
    int64_t m_streamBytesMade = 0;
    static constexpr int kFramesQueued = 2;
    GLsync m_frameEnds[kFramesQueued] = {};  // after the commands of recent presents, in turn
    int64_t m_presents = 0;
    // The index list of quad lists, shared by every quad draw: 0 1 2 2 3 0
    // for each quad, made for the most quads drawn so far (doubling).
    GLuint m_quadIndices = 0;
    GLsizei m_quadIndexQuads = 0;
    GLuint m_samplers[kGRStageCount] = {};
    Program m_builtins[kGR_GL_FeatureSets];
    GRProgram m_program = 0;

    uint32_t m_renderStates[kGR_RenderStateCount] = {};
    float m_transforms[3][16] = {};
    LightState m_lights;
    float m_pixelShift[2] = {};
    int m_viewport[4] = {};
    GRTexture m_stages[kGRStageCount] = {};
    bool m_textureModulate = true;  // stage 0 blends the texture with the vertex colour
    GRTexture m_targets[4] = {};
    // A copy of the back buffer waiting to be made. Copying a frame out of
    // the back buffer makes the driver finish drawing it first; put off, the
    // copy is often never needed (the next frame draws the texture anew).
    struct LateCopy {
        GRTexture dest = 0;
        int width = 0, height = 0;
    } m_lateCopy;

    std::map<GRTexture, Texture> m_textures;
    std::map<GRVertexLayout, Layout> m_layouts;
    std::map<GRProgram, Program> m_programs;
    std::map<uint32_t, GLuint> m_staticStores;
    uint32_t m_nextHandle = 1;
};
