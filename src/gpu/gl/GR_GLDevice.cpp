/*
 * Implements the graphics device on OpenGL. State setters store the engine's values and pass on
 * those GL has a direct state for; the rest reach the shader as uniforms at each draw. A draw
 * first makes any waiting copy, settles where the back buffer lives this frame (the window itself
 * or a texture), then picks a program, binds the vertices and submits. Texture rows run top-down
 * and window rows bottom-up, so viewport, culling, copies and reads depend on that choice. Present
 * shows the frame and opens the choice again. All of it needs a successful Create first.
 */
#include "gpu/gl/GR_GLDevice.h"

#include "foundation/Console.h"
#include "gpu/gl/GR_GLState.h"
#include "platform/Platform_GL.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A vertex colour (alpha on top, blue in the low byte) as GL's 0..1 channels.
void ColourChannels(uint32_t colour, float out[4])
{
    // 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and alpha 128/255 = 0.502.
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

// The values every render state starts with, as the engine's defaults.
uint32_t DefaultRenderState(int index)
{
    switch (index) {
    case kGR_RS_FillMode: return 3;
    case kGR_RS_ShadeMode: return 2;
    case kGR_RS_ZWrite: return 1;
    case kGR_RS_SrcBlend: return 5;
    case kGR_RS_DestBlend: return 6;
    case kGR_RS_ZFunc: return 4;
    case kGR_RS_AlphaFunc: return 5;
    case kGR_RS_AlphaBlend: return 1;
    case kGR_RS_FogTableMode: return 1;
    // Float states are stored as their bit pattern, here 0x3F800000. ApplyUniforms casts them
    // back.
    case kGR_RS_FogEnd: return std::bit_cast<uint32_t>(1.0f);
    case kGR_RS_FogVertexMode: return 3;
    case kGR_RS_ColourWrite: return 15;
    case kGR_RS_StencilFail:
    case kGR_RS_StencilZFail:
    case kGR_RS_StencilPass: return 1;
    case kGR_RS_StencilFunc: return 8;
    case kGR_RS_StencilReadMask:
    case kGR_RS_StencilWriteMask: return 0xFFFFFFFFu;
    default: return 0;
    }
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A projection whose last column is (0, 0, 0, 1) has no perspective. Under
// one, the engine gives the fog range in projected depth (0 near .. 1 far),
// so the built-in program's fog measures that depth rather than eye depth.
bool IsAffine(const float projection[16])
{
    // At 4r + c these are the fourth column, which makes w from a row vector: with 0, 0, 0, 1
    // every point keeps w = 1, so nothing shrinks with distance.
    return projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f &&
           projection[15] == 1.0f;
}

} // namespace

std::unique_ptr<IGRDevice> GR_CreateGLDevice()
{
    return std::make_unique<CGLDevice>();
}

CGLDevice::~CGLDevice()
{
    Destroy();
}

// Starts from a full Destroy, so it can be called again on a live device. Each failure after the
// context exists goes through Destroy too, which leaves the object as if it had not been created.
bool CGLDevice::Create(const GRDeviceConfig& config)
{
    Destroy();
    if (config.width <= 0 || config.height <= 0) return false;
    m_context = Platform_GL_CreateContext(config.window, config.width, config.height);
    if (!m_context) {
        g_pDebugConsole->Output("GL context failed: %s\n", Platform_GL_LastError());
        return false;
    }
    const char* missing = nullptr;
    if (!gl.Load(missing)) {
        g_pDebugConsole->Output("GL entry point missing: %s\n", missing);
        Destroy();
        return false;
    }
    m_config = config;

    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // ClipControl is core from GL 4.5 on. It makes clip depth run 0..1, as the engine's
    // projections give it; without it the u_depthRemap uniform asks the shader to convert to GL's
    // -1..1.
    m_clipControl = gl.ClipControl && (major > 4 || (major == 4 && minor >= 5));
    if (m_clipControl) gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

    GLint maxTexture = 0, maxDrawBuffers = 0, maxAttachments = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    gl.GetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers);
    gl.GetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxAttachments);
    m_caps = GRDeviceCaps();
    m_caps.maxTextureSize = maxTexture;
    // Four is the size of the target arrays here, so a driver offering 8 draw buffers and 8
    // attachments still gives 4.
    m_caps.renderTargetCount = std::min({int(maxDrawBuffers), int(maxAttachments), 4});
    // GLSL 3.30 does all that the engine asks of shader model 3.
    m_caps.vertexShaderVersion = 0x300;
    m_caps.pixelShaderVersion = 0x300;
    m_caps.multisampleMask = 0;
    m_caps.backBufferCopy = true;
    const GLubyte* renderer = gl.GetString(GL_RENDERER);
    m_caps.description = renderer ? reinterpret_cast<const char*>(renderer) : "";

    gl.GenFramebuffers(1, &m_targetFbo);
    gl.GenFramebuffers(1, &m_readFbo);
    gl.GenFramebuffers(1, &m_drawFbo);
    gl.GenVertexArrays(1, &m_vao);
    gl.GenSamplers(kGRStageCount, m_samplers);
    // A bound sampler object overrides the filter and wrap settings of the texture on its unit.
    // SetSamplerState can therefore change a stage without touching any texture, and these
    // bindings are made once.
    for (int stage = 0; stage < kGRStageCount; ++stage) gl.BindSampler(GLuint(stage), m_samplers[stage]);

    GLint windowDepth = 0, windowStencil = 0, windowAlpha = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                           &windowDepth);
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                           &windowStencil);
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                           &windowAlpha);
    // A window without such buffers may refuse the query: its error is not a draw's.
    gl.GetError();
    // The exact bit counts matter: they are those of the RGBA8 and DEPTH24_STENCIL8 storage of the
    // back buffer texture, and GL copies depth and stencil only between equal formats.
    m_windowLikeTarget = windowDepth == 24 && windowStencil == 8 && windowAlpha == 8;

    // The program of every feature stands in for any other that will not link.
    if (!Builtin(kGR_GL_AllFeatures).id) {
        Destroy();
        return false;
    }

    // Must come before ApplyDefaults, which sets the viewport from the back buffer's size.
    if (!MakeBackBuffer(config.width, config.height)) {
        Destroy();
        return false;
    }
    Platform_GL_SetSwapInterval(config.vsync ? 1 : 0);
    ApplyDefaults();
    return true;
}

// Puts the device into its starting state after Create and Reset: render states, samplers,
// transforms, targets and viewport. Textures, layouts and programs are left alone.
void CGLDevice::ApplyDefaults()
{
    // Flat shading takes the colour of a primitive's first vertex; GL's own default is the last.
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int i = 0; i < kGR_RenderStateCount; ++i) {
        m_renderStates[i] = ~DefaultRenderState(i);  // so that each is applied
        SetRenderState(i, DefaultRenderState(i));
    }
    for (int stage = 0; stage < kGRStageCount; ++stage) {
        SetSamplerState(stage, kGR_SS_MagFilter, 1);
        SetSamplerState(stage, kGR_SS_MinFilter, 1);
        SetSamplerState(stage, kGR_SS_AddressU, 0);
        SetSamplerState(stage, kGR_SS_AddressV, 0);
    }
    for (int i = 0; i < 3; ++i) std::memcpy(m_transforms[i], kIdentity, sizeof kIdentity);
    // Handle 0 means the back buffer in slot 0 and no target in the others.
    for (GRTexture& t : m_targets) t = 0;
    ApplyTargets();
    SetViewport(0, 0, m_backBuffer.width, m_backBuffer.height, 0.0f, 1.0f);
    // The identity projection set above carries no pixel shift, so there is none to account for
    // until SetTransform gets a projection.
    m_pixelShift[0] = m_pixelShift[1] = 0.0f;
}

// Applies a new configuration to the live context. The back buffer is remade only when its size
// changes, and textures and programs keep their handles.
bool CGLDevice::Reset(const GRDeviceConfig& config)
{
    if (!m_context || config.width <= 0 || config.height <= 0) return false;
    Platform_GL_MakeCurrent(m_context);
    m_config = config;
    if (config.width != m_backBuffer.width || config.height != m_backBuffer.height) {
        // A waiting copy would read the back buffer that is about to be freed, so it is dropped.
        m_lateCopy = LateCopy();
        FreeBackBuffer();
        if (!MakeBackBuffer(config.width, config.height)) return false;
    }
    Platform_GL_SetSwapInterval(config.vsync ? 1 : 0);
    ApplyDefaults();
    return true;
}

// Releases every GL object, then the context, then sets the fields back to their starting values
// so that Create can run again. m_nextHandle is not reset, so a handle from before does not name
// an object made later.
void CGLDevice::Destroy()
{
    m_lateCopy = LateCopy();
    if (!m_context) return;
    Platform_GL_MakeCurrent(m_context);
    // When loading the entry points failed there may be nothing to call, and no objects were made
    // either.
    if (gl.DeleteTextures) {
        for (auto& [handle, t] : m_textures) {
            gl.DeleteTextures(1, &t.id);
            if (t.depth) gl.DeleteRenderbuffers(1, &t.depth);
        }
        for (auto& [handle, p] : m_programs) gl.DeleteProgram(p.id);
        FreeBackBuffer();
        // A feature set that did not link holds a copy of the all-features program, so one GL id
        // can sit in several slots. It is deleted only at its own slot.
        const GLuint all = m_builtins[kGR_GL_AllFeatures].id;
        for (const Program& p : m_builtins)
            if (p.id && (p.id != all || &p == &m_builtins[kGR_GL_AllFeatures])) gl.DeleteProgram(p.id);
        GLuint fbos[] = {m_targetFbo, m_readFbo, m_drawFbo};
        gl.DeleteFramebuffers(3, fbos);
        gl.DeleteVertexArrays(1, &m_vao);
        if (m_quadIndices != 0) gl.DeleteBuffers(1, &m_quadIndices);
        for (auto& [handle, buffer] : m_staticStores) gl.DeleteBuffers(1, &buffer);
        FreeStream();
        for (GLsync& frameEnd : m_frameEnds) {
            if (frameEnd != nullptr) gl.DeleteSync(frameEnd);
            frameEnd = nullptr;
        }
        gl.DeleteSamplers(kGRStageCount, m_samplers);
    }
    m_textures.clear();
    m_programs.clear();
    m_layouts.clear();
    m_staticStores.clear();
    std::fill(std::begin(m_builtins), std::end(m_builtins), Program());
    m_program = 0;
    m_targetFbo = m_readFbo = m_drawFbo = m_vao = 0;
    m_quadIndices = 0;
    m_quadIndexQuads = 0;
    m_stream.clear();
    m_streamStore = 0;
    m_streamOffset = 0;
    m_home = BackBufferHome::Undecided;
    m_shown = BackBufferHome::Texture;
    m_windowLikeTarget = false;
    std::fill(std::begin(m_samplers), std::end(m_samplers), 0u);
    std::fill(std::begin(m_stages), std::end(m_stages), 0u);
    m_textureModulate = true;
    std::fill(std::begin(m_targets), std::end(m_targets), 0u);
    // Last of the GL work, since the deletions above need the context to be current.
    Platform_GL_DestroyContext(m_context);
    m_context = nullptr;
    gl = GRGLFunctions();
}

GRDeviceStatus CGLDevice::Status()
{
    // A GL context is not lost the way a full-screen device can be.
    return GRDeviceStatus::Ok;
}

// Gives a colour target depth storage of its own size. With 16 depth bits there is no stencil,
// which is why Clear and ApplyTargets treat that setting apart.
bool CGLDevice::MakeTargetStorage(Texture& t)
{
    gl.GenRenderbuffers(1, &t.depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, m_config.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                           t.width, t.height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    return t.depth != 0;
}

bool CGLDevice::MakeBackBuffer(int width, int height)
{
    m_backBuffer = Texture();
    m_backBuffer.width = width;
    m_backBuffer.height = height;
    m_home = BackBufferHome::Undecided;
    m_shown = BackBufferHome::Texture;
    gl.GenTextures(1, &m_backBuffer.id);
    gl.BindTexture(GL_TEXTURE_2D, m_backBuffer.id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level. Without this limit GL would wait for further levels and count it
    // as incomplete under a mipmapping filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    if (!MakeTargetStorage(m_backBuffer)) return false;
    // Binds and fills the framebuffer whose status is asked for next.
    ApplyTargets();
    return gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void CGLDevice::FreeBackBuffer()
{
    if (m_backBuffer.id) gl.DeleteTextures(1, &m_backBuffer.id);
    if (m_backBuffer.depth) gl.DeleteRenderbuffers(1, &m_backBuffer.depth);
    m_backBuffer = Texture();
}

CGLDevice::Texture* CGLDevice::Find(GRTexture texture)
{
    auto it = m_textures.find(texture);
    return it == m_textures.end() ? nullptr : &it->second;
}

// Binds the framebuffer that m_targets and m_home call for. It must run after anything that binds
// another framebuffer for a copy or a read, or later draws would land there. Viewport and culling
// are set again each time, as both depend on which way the rows run.
void CGLDevice::ApplyTargets()
{
    // GL cannot draw to the window and to textures in one framebuffer, so a second target forces
    // the back buffer out of the window.
    if (m_home == BackBufferHome::Window && m_targets[0] == 0 &&
        std::any_of(m_targets + 1, std::end(m_targets), [](GRTexture t) { return t != 0; })) {
        // More targets beside the back buffer need it as a texture.
        CopyWindowToTexture();
        m_home = BackBufferHome::Texture;
    }
    if (DrawingToWindow()) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        ApplyViewport();
        ApplyCullMode();
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
    // An unknown handle falls back to the back buffer, and the depth storage used below is the
    // first target's.
    Texture* first = Find(m_targets[0]);
    if (!first) first = &m_backBuffer;
    GLenum buffers[4];
    for (int i = 0; i < 4; ++i) {
        GLuint id = i == 0 ? first->id : 0;
        if (i > 0)
            if (Texture* t = Find(m_targets[i])) id = t->id;
        if (i < m_caps.renderTargetCount || i == 0)
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, id, 0);
        // Id 0 detaches what an earlier set of targets left in the slot, and GL_NONE discards the
        // shader's output for it.
        buffers[i] = id ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
    }
    if (m_config.depthBits == 16) {
        // The combined attachment is cleared first, so that no stencil storage stays attached
        // beside the 16-bit depth.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, first->depth);
    } else {
        // A first target made without depth has id 0 here, which leaves the framebuffer without
        // depth and stencil.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, first->depth);
    }
    gl.DrawBuffers(std::max(1, std::min(m_caps.renderTargetCount, 4)), buffers);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    ApplyViewport();
    ApplyCullMode();
}

// Whether this frame can be drawn straight into the window, which saves the copy at Present. The
// window must have the same formats and no second target may be set.
bool CGLDevice::WindowCanServe()
{
    if (!m_windowLikeTarget || m_config.depthBits == 16) return false;
    for (int i = 1; i < 4; ++i)
        if (m_targets[i] != 0) return false;
    int width = 0, height = 0;
    Platform_GL_GetDrawableSize(m_context, width, height);
    // A 1280 by 720 back buffer in a 1920 by 1080 window has to be stretched, so it must go
    // through the texture.
    return width == m_backBuffer.width && height == m_backBuffer.height;
}

// Decides once per frame where the back buffer lives; later calls return at once until Present
// opens the question again.
void CGLDevice::UseBackBuffer(bool wholeClear)
{
    if (m_home != BackBufferHome::Undecided) return;
    // After a swap the window's contents are undefined. Only a frame that begins by clearing
    // colour, depth and stencil over the whole area can start there without needing the old image.
    if (wholeClear && WindowCanServe()) {
        m_home = BackBufferHome::Window;
    } else {
        // The frame goes on from the last one's image. When that was drawn
        // into the window, the window's buffer is all there is of it.
        if (m_shown == BackBufferHome::Window) CopyWindowToTexture();
        m_home = BackBufferHome::Texture;
    }
    ApplyTargets();
}

// Moves the frame from the window into the back buffer texture, so that drawing can go on there.
// It leaves other framebuffers bound, so each caller goes on to bind the targets again.
void CGLDevice::CopyWindowToTexture()
{
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backBuffer.id, 0);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               m_backBuffer.depth);
    GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buffer);
    const int w = m_backBuffer.width, h = m_backBuffer.height;
    // The destination runs from h to 0, which turns the image over: with h = 720 the window's
    // bottom row 0 lands in texture row 719.
    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Kept apart from the colour copy, because GL drops a whole blit when one part of it is
    // refused.
    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    // A window whose depth format differs refuses that part: not a draw's error.
    gl.GetError();
    // m_drawFbo also serves CopyRect with textures of other sizes, so the back buffer's depth must
    // not stay attached.
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
}

// ApplyTargets calls this again because the engine counts rows from the top, while the window
// counts them from the bottom.
void CGLDevice::ApplyViewport()
{
    const int* v = m_viewport;
    gl.Viewport(v[0], GLRow(v[1], v[3]), v[2], v[3]);
}

void CGLDevice::ApplyCullMode()
{
    const uint32_t value = m_renderStates[kGR_RS_CullMode];
    // Values other than 1 and 2 mean that both sides are drawn.
    if (value != 1 && value != 2) {
        gl.Disable(GL_CULL_FACE);
        return;
    }
    // In a target, whose rows run top-down, a triangle clockwise on screen is
    // counter-clockwise in GL's window coordinates; in the window it is not.
    gl.Enable(GL_CULL_FACE);
    gl.FrontFace(DrawingToWindow() ? GL_CW : GL_CCW);
    // Front is set above to mean clockwise on screen, so 1 drops clockwise triangles and 2 drops
    // counter-clockwise ones, in a target and in the window alike.
    gl.CullFace(value == 1 ? GL_FRONT : GL_BACK);
}

// Makes the context current for the frame; false without a context or when that fails.
bool CGLDevice::BeginFrame()
{
    return m_context && Platform_GL_MakeCurrent(m_context);
}

void CGLDevice::EndFrame()
{
}

// Shows the frame and sets m_home back to Undecided for the next one. A frame drawn into the
// window needs only the swap; one in the texture is first copied to the window, turned over and
// stretched if need be.
bool CGLDevice::Present()
{
    if (!m_context) return false;
    // A frame that did not touch the back buffer shows the last one again.
    if (m_home == BackBufferHome::Window ||
        (m_home == BackBufferHome::Undecided && m_shown == BackBufferHome::Window)) {
        Platform_GL_Swap(m_context);
        LimitFramesInFlight();
        m_shown = BackBufferHome::Window;
        // Has to come before ApplyTargets, which chooses the framebuffer from it.
        m_home = BackBufferHome::Undecided;
        ApplyTargets();
        return true;
    }
    m_shown = BackBufferHome::Texture;
    m_home = BackBufferHome::Undecided;
    int width = 0, height = 0;
    Platform_GL_GetDrawableSize(m_context, width, height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backBuffer.id, 0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel; a stretched image is filtered.
    bool same = width == m_backBuffer.width && height == m_backBuffer.height;
    // The back buffer's rows run top-down; the window's bottom-up.
    gl.BlitFramebuffer(0, 0, m_backBuffer.width, m_backBuffer.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                       same ? GL_NEAREST : GL_LINEAR);
    Platform_GL_Swap(m_context);
    LimitFramesInFlight();
    // The copy left the window's framebuffer bound for drawing.
    ApplyTargets();
    return true;
}

// Keeps the processor from running more than kFramesQueued frames ahead of the device. Were that
// 2, the present numbered 5 would use slot 1 and wait for the fence of present 3. The first
// presents find a null fence and do not wait.
void CGLDevice::LimitFramesInFlight()
{
    // The slot holds the end of the frame presented kFramesQueued presents ago.
    GLsync& frameEnd = m_frameEnds[m_presents % kFramesQueued];
    AwaitFence(frameEnd);
    frameEnd = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The count also dates the stream stores, so it may only go up once the old fence has been
    // waited for: NextStreamStore takes it as proof that older frames are drawn.
    ++m_presents;
    // Sent now, the frame is drawn while the next one is made; the fence then
    // marks its end alone, not the end of whatever follows it.
    gl.Flush();
}

// Stored in the engine's top-down rows; ApplyViewport converts them. The values also serve Clear,
// which covers this rectangle, and SetTransform, which derives the pixel shift from them.
void CGLDevice::SetViewport(int x, int y, int width, int height, float minZ, float maxZ)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    if (!m_context) return;
    ApplyViewport();
    gl.DepthRange(minZ, maxZ);
}

void CGLDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    if (!m_context || !(flags & 7)) return;
    // A waiting copy needs the back buffer as it was before this clear.
    MakeLateCopy();
    if (m_targets[0] == 0) {
        const int* v = m_viewport;
        // Only a clear of all three buffers over the whole back buffer lets the frame start in the
        // window.
        UseBackBuffer((flags & 7) == 7 && v[0] == 0 && v[1] == 0 && v[2] == m_backBuffer.width &&
                      v[3] == m_backBuffer.height);
    }
    GLbitfield mask = 0;
    if (flags & kGR_ClearColour) {
        float c[4];
        ColourChannels(colour, c);
        gl.ClearColor(c[0], c[1], c[2], c[3]);
        // GL's write masks limit clears as well, so each buffer's mask is opened here and put back
        // from the stored states at the end.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGR_ClearDepth) {
        gl.ClearDepth(z);
        gl.DepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // With 16 depth bits there is no stencil buffer to clear.
    if ((flags & kGR_ClearStencil) && m_config.depthBits != 16) {
        gl.ClearStencil(GLint(stencil));
        gl.StencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport, as drawing does.
    gl.Enable(GL_SCISSOR_TEST);
    // The scissor uses the same rectangle and row conversion as ApplyViewport.
    const int* v = m_viewport;
    gl.Scissor(v[0], GLRow(v[1], v[3]), v[2], v[3]);
    gl.Clear(mask);
    // Left on, the scissor would also cut later draws and framebuffer copies.
    gl.Disable(GL_SCISSOR_TEST);
    // Bits 0 to 3 are red, green, blue and alpha, so a value of 7 keeps alpha from being written.
    uint32_t write = m_renderStates[kGR_RS_ColourWrite];
    gl.ColorMask(write & 1, (write >> 1) & 1, (write >> 2) & 1, (write >> 3) & 1);
    gl.DepthMask(m_renderStates[kGR_RS_ZWrite] ? GL_TRUE : GL_FALSE);
    gl.StencilMask(m_renderStates[kGR_RS_StencilWriteMask]);
}

// GL takes both factors in one call, so a change of either state sets the pair from the stored
// values.
void CGLDevice::ApplyBlend()
{
    uint32_t source = m_renderStates[kGR_RS_SrcBlend];
    uint32_t dest = m_renderStates[kGR_RS_DestBlend];
    GLenum s = GR_GL_BlendFactor(source);
    GLenum d = GR_GL_BlendFactor(dest);
    // The "both" factors set the destination side from the source side.
    if (source == 12) d = GL_ONE_MINUS_SRC_ALPHA;
    // With source 12 or 13 the stored destination factor is ignored.
    if (source == 13) d = GL_SRC_ALPHA;
    gl.BlendFunc(s, d);
}

// As with blending, GL takes these states in groups, so a change of one sends them all again.
void CGLDevice::ApplyStencil()
{
    gl.StencilFunc(GR_GL_CompareFunc(m_renderStates[kGR_RS_StencilFunc]), GLint(m_renderStates[kGR_RS_StencilRef]),
                   m_renderStates[kGR_RS_StencilReadMask]);
    gl.StencilOp(GR_GL_StencilOp(m_renderStates[kGR_RS_StencilFail]),
                 GR_GL_StencilOp(m_renderStates[kGR_RS_StencilZFail]),
                 GR_GL_StencilOp(m_renderStates[kGR_RS_StencilPass]));
}

void CGLDevice::SetRenderState(int index, uint32_t value)
{
    if (index < 0 || index >= kGR_RenderStateCount) return;
    // Stored before the switch, because ApplyBlend, ApplyStencil and ApplyCullMode read the new
    // value from the array. States without a case below take effect through it as well, at the
    // next draw.
    m_renderStates[index] = value;
    if (!m_context) return;
    switch (index) {
    case kGR_RS_ZTest: value ? gl.Enable(GL_DEPTH_TEST) : gl.Disable(GL_DEPTH_TEST); break;
    case kGR_RS_FillMode: gl.PolygonMode(GL_FRONT_AND_BACK, GR_GL_FillMode(value)); break;
    case kGR_RS_ZWrite: gl.DepthMask(value ? GL_TRUE : GL_FALSE); break;
    case kGR_RS_SrcBlend:
    case kGR_RS_DestBlend: ApplyBlend(); break;
    case kGR_RS_CullMode: ApplyCullMode(); break;
    case kGR_RS_ZFunc: gl.DepthFunc(GR_GL_CompareFunc(value)); break;
    case kGR_RS_AlphaBlend: value ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND); break;
    case kGR_RS_ColourWrite: gl.ColorMask(value & 1, (value >> 1) & 1, (value >> 2) & 1, (value >> 3) & 1); break;
    case kGR_RS_StencilEnable: value ? gl.Enable(GL_STENCIL_TEST) : gl.Disable(GL_STENCIL_TEST); break;
    case kGR_RS_StencilFail:
    case kGR_RS_StencilZFail:
    case kGR_RS_StencilPass:
    case kGR_RS_StencilFunc:
    case kGR_RS_StencilRef:
    case kGR_RS_StencilReadMask: ApplyStencil(); break;
    case kGR_RS_StencilWriteMask: gl.StencilMask(value); break;
    default: break;  // read by the built-in program at draw time, or not a device state
    }
}

// Filter value 1 is linear and any other is nearest; address value 0 repeats and any other clamps
// to the edge.
void CGLDevice::SetSamplerState(int stage, int index, uint32_t value)
{
    if (!m_context || stage < 0 || stage >= kGRStageCount) return;
    GLuint sampler = m_samplers[stage];
    switch (index) {
    case kGR_SS_MagFilter: gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, value == 1 ? GL_LINEAR : GL_NEAREST); break;
    case kGR_SS_MinFilter: gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, value == 1 ? GL_LINEAR : GL_NEAREST); break;
    case kGR_SS_AddressU: gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, value == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE); break;
    case kGR_SS_AddressV: gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, value == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE); break;
    default: break;  // mip states: textures have one level
    }
}

// Only stores the matrix; ApplyUniforms sends it with each draw.
void CGLDevice::SetTransform(GRTransform which, const float matrix[16])
{
    if (which < kGR_View || which > kGR_World) return;
    std::memcpy(m_transforms[which], matrix, sizeof m_transforms[0]);
    if (which == kGR_Projection) {
        // The shift the engine put in for the viewport of this moment.
        m_pixelShift[0] = m_viewport[2] > 0 ? 1.0f / float(m_viewport[2]) : 0.0f;
        // Half a pixel in clip space, where 2 units span the viewport: 1280 by 720 gives 1/1280
        // and -1/720. A later viewport change does not alter it until the next projection is set.
        m_pixelShift[1] = m_viewport[3] > 0 ? -1.0f / float(m_viewport[3]) : 0.0f;
    }
}

// A render target made this way gets depth storage as well; CreateTarget leaves that to the
// caller.
GRTexture CGLDevice::CreateTexture(int width, int height, bool renderTarget, const void* pixels)
{
    return MakeTexture(width, height, GL_RGBA8, renderTarget, renderTarget, pixels);
}

GRTexture CGLDevice::CreateTarget(int width, int height, GRTargetFormat format, bool depth)
{
    const GLenum internal = format == GRTargetFormat::RGBA16F   ? GL_RGBA16F
                            : format == GRTargetFormat::RGBA32F ? GL_RGBA32F
                                                                : GL_RGBA8;
    return MakeTexture(width, height, internal, true, depth, nullptr);
}

// The contents are undefined until the caller has written every pixel.
GRTexture CGLDevice::CreateTextureToFill(int width, int height)
{
    return MakeTexture(width, height, GL_RGBA8, false, false, nullptr, true);
}

// The common path of the three creators. It answers 0 for a size that is not positive or is above
// the device's limit, and otherwise a new handle.
GRTexture CGLDevice::MakeTexture(int width, int height, GLenum format, bool target, bool depth,
                                 const void* pixels, bool fill)
{
    if (!m_context || width <= 0 || height <= 0 || width > m_caps.maxTextureSize || height > m_caps.maxTextureSize)
        return 0;
    Texture t;
    t.width = width;
    t.height = height;
    t.target = target;
    gl.GenTextures(1, &t.id);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, t.id);
    // One upload: the given pixels, or zeros for a texture made empty; none
    // for one its maker fills.
    std::vector<uint32_t> zeros;
    // With a null pointer GL only reserves the storage and leaves its contents undefined, so an
    // empty texture needs real zeros.
    if (pixels == nullptr && !fill) zeros.assign(size_t(width) * size_t(height), 0);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The source is four bytes a pixel in B, G, R, A order, also for the float formats, where GL
    // converts it.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                  pixels != nullptr ? pixels : fill ? nullptr : zeros.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The upload took over unit 0, so the texture of stage 0 is bound there again.
    gl.BindTexture(GL_TEXTURE_2D, Find(m_stages[0]) ? Find(m_stages[0])->id : 0);
    if (depth) MakeTargetStorage(t);
    // One counter numbers textures, layouts, programs and static stores, so a handle of one kind
    // does not match an object of another.
    GRTexture handle = m_nextHandle++;
    m_textures[handle] = t;
    return handle;
}

// Clears each place that still names the texture before the GL object goes: the waiting copy, the
// targets and the stages.
void CGLDevice::DestroyTexture(GRTexture texture)
{
    Texture* t = Find(texture);
    if (!t) return;
    if (m_lateCopy.dest == texture) m_lateCopy = LateCopy();
    bool wasTarget = false;
    for (GRTexture& target : m_targets)
        if (target == texture) {
            target = 0;
            wasTarget = true;
        }
    for (int stage = 0; stage < kGRStageCount; ++stage)
        if (m_stages[stage] == texture) SetTexture(stage, 0);
    gl.DeleteTextures(1, &t->id);
    if (t->depth) gl.DeleteRenderbuffers(1, &t->depth);
    m_textures.erase(texture);
    // Done last, so that the framebuffer is attached again without the deleted texture. A lost
    // first target turns into the back buffer.
    if (wasTarget) ApplyTargets();
}

bool CGLDevice::UpdateTexture(GRTexture texture, int x, int y, int width, int height, const void* pixels,
                              int pitch)
{
    Texture* t = Find(texture);
    // The pitch must be whole pixels, as GL counts row length in pixels. Comparing x with the
    // width left over, rather than adding x and width, avoids overflow for large values.
    if (!t || !pixels || pitch % 4 != 0 || pitch < width * 4 || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x > t->width - width || y > t->height - height)
        return false;
    // The waiting copy may be bound for this very texture; made later, it would overwrite the new
    // pixels.
    MakeLateCopy();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, t->id);
    // A pitch of 1040 bytes is a row length of 260 pixels, even if only 256 of them are uploaded.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Row length is global GL state. Left set, it would skew the next upload that expects packed
    // rows.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    Texture* bound = Find(m_stages[0]);
    gl.BindTexture(GL_TEXTURE_2D, bound ? bound->id : 0);
    return true;
}

// Attaches the texture to m_readFbo for reading; false for an unknown handle or a format that
// cannot be attached. The caller has to bind its targets again afterwards.
bool CGLDevice::BindForRead(GRTexture texture)
{
    Texture* t = Find(texture);
    if (!t) return false;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->id, 0);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    return gl.CheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool CGLDevice::ReadTexture(GRTexture texture, int x, int y, int width, int height, void* pixels, int pitch)
{
    Texture* t = Find(texture);
    if (!t || !pixels || pitch % 4 != 0 || pitch < width * 4 || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x > t->width - width || y > t->height - height)
        return false;
    // A waiting copy into this texture must arrive before it is read.
    MakeLateCopy();
    bool ok = BindForRead(texture);
    if (ok) {
        gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
        gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    // Runs on failure too, as BindForRead may already have changed the read framebuffer.
    ApplyTargets();
    return ok;
}

// Binds one side of a copy and answers whether it is the window, whose rows need turning. The
// caller must have checked the handle, as an unknown one is not tested here, and must have settled
// m_home.
bool CGLDevice::BindCopySide(GLenum side, GRTexture texture, GLuint fbo)
{
    if (texture == 0 && m_home == BackBufferHome::Window) {
        gl.BindFramebuffer(side, 0);
        return true;
    }
    const GLuint id = texture == 0 ? m_backBuffer.id : Find(texture)->id;
    gl.BindFramebuffer(side, fbo);
    gl.FramebufferTexture2D(side, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    if (side == GL_READ_FRAMEBUFFER) {
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        GLenum buffer = GL_COLOR_ATTACHMENT0;
        // Which buffers are drawn to is part of each framebuffer's state, so m_drawFbo needs its
        // own setting.
        gl.DrawBuffers(1, &buffer);
    }
    return false;
}

// Copies a rectangle between two textures, or between one and the back buffer, which is handle 0.
// Both rectangles must lie inside their images. A copy from an image to itself is refused, as GL
// leaves overlapping blits undefined.
bool CGLDevice::CopyRect(GRTexture source, int sx, int sy, int width, int height, GRTexture dest, int dx, int dy)
{
    Texture* s = source != 0 ? Find(source) : &m_backBuffer;
    Texture* d = dest != 0 ? Find(dest) : &m_backBuffer;
    if (!m_context || !s || !d || source == dest || width <= 0 || height <= 0 || sx < 0 || sy < 0 || dx < 0 ||
        dy < 0 || sx > s->width - width || sy > s->height - height || dx > d->width - width ||
        dy > d->height - height)
        return false;
    MakeLateCopy();
    // The back buffer is settled first: in the window or in its texture.
    if (source == 0 || dest == 0) UseBackBuffer(false);
    const bool fromWindow = BindCopySide(GL_READ_FRAMEBUFFER, source, m_readFbo);
    const bool toWindow = BindCopySide(GL_DRAW_FRAMEBUFFER, dest, m_drawFbo);
    // The window's rows run bottom-up: its side of the copy is turned over.
    const int h = m_backBuffer.height;
    // In a window 720 high, 20 rows from row 10 down are GL rows 690 to 710.
    const int s0 = fromWindow ? h - sy - height : sy, s1 = fromWindow ? h - sy : sy + height;
    int d0 = toWindow ? h - dy - height : dy, d1 = toWindow ? h - dy : dy + height;
    // With the window on one side only, the two row orders differ, so swapping the ends of the
    // destination turns the image over.
    if (fromWindow != toWindow) std::swap(d0, d1);
    gl.BlitFramebuffer(sx, s0, sx + width, s1, dx, d0, dx + width, d1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ApplyTargets();
    return true;
}

// Only notes the copy. It is made before the next clear, draw, read, copy or texture update, and
// not at all if DropBackBufferCopy or DestroyTexture comes first. The size must fit both the
// destination and the back buffer.
bool CGLDevice::CopyBackBufferLater(GRTexture dest, int width, int height)
{
    const Texture* d = Find(dest);
    if (!m_context || !d || width <= 0 || height <= 0 || width > std::min(d->width, m_backBuffer.width) ||
        height > std::min(d->height, m_backBuffer.height))
        return false;
    // One waits at a time: an earlier one is made before its source changes.
    MakeLateCopy();
    m_lateCopy = {dest, width, height};
    return true;
}

void CGLDevice::DropBackBufferCopy(GRTexture dest)
{
    if (m_lateCopy.dest == dest) m_lateCopy = LateCopy();
}

void CGLDevice::MakeLateCopyNow()
{
    // Taken out of the field first: CopyRect itself makes any waiting copy, and would otherwise
    // start this one again.
    const LateCopy copy = m_lateCopy;
    m_lateCopy = LateCopy();
    CopyRect(0, 0, 0, copy.width, copy.height, copy.dest, 0, 0);
}

// An unknown handle unbinds the stage and is stored as 0, so m_stages names existing textures
// only.
void CGLDevice::SetTexture(int stage, GRTexture texture)
{
    if (!m_context || stage < 0 || stage >= kGRStageCount) return;
    Texture* t = Find(texture);
    m_stages[stage] = t ? texture : 0;
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + stage));
    gl.BindTexture(GL_TEXTURE_2D, t ? t->id : 0);
    // Unit 0 stays the active one between calls; MakeBackBuffer binds its texture without choosing
    // a unit.
    gl.ActiveTexture(GL_TEXTURE0);
}

// Accepts 0 or a texture that was made as a target. A refused handle leaves the current targets as
// they were.
bool CGLDevice::SetRenderTarget(int index, GRTexture texture)
{
    if (!m_context || index < 0 || index >= m_caps.renderTargetCount) return false;
    Texture* t = Find(texture);
    if (texture != 0 && (!t || !t->target)) return false;
    m_targets[index] = texture;
    ApplyTargets();
    return true;
}

// Reads from the first target with the top row first, whether the image lies in a texture or in
// the window.
bool CGLDevice::ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch)
{
    Texture* target = Find(m_targets[0]);
    if (!target) target = &m_backBuffer;
    if (!m_context || !pixels || pitch % 4 != 0 || pitch < width * 4 || x < 0 || y < 0 || width <= 0 ||
        height <= 0 || x > target->width - width || y > target->height - height)
        return false;
    MakeLateCopy();
    // A read needs a settled back buffer. When the last frame was drawn into the window, this
    // moves its image to the texture first.
    if (m_targets[0] == 0) UseBackBuffer(false);
    const bool window = DrawingToWindow();
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    if (window) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.ReadPixels(x, GLRow(y, height), width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // The window's rows come bottom-up.
        auto* rows = static_cast<uint8_t*>(pixels);
        // Only the pixels are exchanged, so any padding the pitch leaves at a row's end stays as
        // the caller had it.
        std::vector<uint8_t> row(size_t(width) * 4);
        // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row is already in place.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = rows + size_t(top) * size_t(pitch);
            uint8_t* b = rows + size_t(bottom) * size_t(pitch);
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    } else {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_targetFbo);
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    return gl.GetError() == GL_NO_ERROR;
}

// Copies the elements, so the caller's array need not outlive the call. Answers 0 for an empty
// list, too many elements or a stride that is not positive.
GRVertexLayout CGLDevice::CreateVertexLayout(const GRVertexElement* elements, int count, int stride)
{
    if (!m_context || !elements || count <= 0 || count > kGRMaxVertexElements || stride <= 0) return 0;
    GRVertexLayout handle = m_nextHandle++;
    Layout layout{std::vector<GRVertexElement>(elements, elements + count), stride};
    // Notes where AllWhite can find the colour. Only a packed colour wholly inside the stride can
    // be tested; any other form counts as not white. Of several colours the last decides, as it
    // does in BindAttributes.
    for (const GRVertexElement& e : layout.elements)
        if (e.usage == kGR_Colour0)
            layout.colourOffset = e.type == kGR_Colour && e.offset + 4 <= stride ? e.offset : kColourOther;
    m_layouts[handle] = std::move(layout);
    return handle;
}

// Only stored; each draw passes it on, reversed, as u_textureOnly.
void CGLDevice::SetTextureBlending(bool modulate)
{
    m_textureModulate = modulate;
}

void CGLDevice::DestroyVertexLayout(GRVertexLayout layout)
{
    m_layouts.erase(layout);
}

// Sends every stored state to the program, which must already be in use. A uniform the program
// lacks has location -1, which GL ignores, so one list serves the built-in variants and the game's
// own programs.
void CGLDevice::ApplyUniforms(const Program& program)
{
    const Uniforms& u = program.uniforms;
    const uint32_t* rs = m_renderStates;
    // The matrices are stored by rows for row vectors, while GL reads them by columns. The result
    // is the transpose, so matrix times column vector in a shader equals the engine's vector times
    // matrix.
    gl.UniformMatrix4fv(u.world, 1, GL_FALSE, m_transforms[kGR_World]);
    gl.UniformMatrix4fv(u.view, 1, GL_FALSE, m_transforms[kGR_View]);
    gl.UniformMatrix4fv(u.projection, 1, GL_FALSE, m_transforms[kGR_Projection]);
    gl.Uniform2f(u.pixelShift, m_pixelShift[0], m_pixelShift[1]);
    // Tells the vertex shader which way rows run, so the draw destination has to be settled before
    // this call.
    gl.Uniform1f(u.yDirection, DrawingToWindow() ? 1.0f : -1.0f);
    gl.Uniform1i(u.depthRemap, m_clipControl ? 0 : 1);
    gl.Uniform1i(u.rangeFog, rs[kGR_RS_RangeFog] ? 1 : 0);
    gl.Uniform1i(u.depthFog, IsAffine(m_transforms[kGR_Projection]) ? 1 : 0);
    gl.Uniform1i(u.lighting, rs[kGR_RS_Lighting] ? 1 : 0);
    // Ambient has red in its low byte, unlike the colours ColourChannels takes: 0xFF0000FF is
    // opaque red here.
    const uint32_t ambient = m_lights.ambient;
    gl.Uniform4f(u.ambient, float(ambient & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                 float((ambient >> 16) & 0xFF) / 255.0f, float(ambient >> 24) / 255.0f);
    // The light arrays are worked out only for a program that has the colour uniform.
    if (u.lightColour >= 0) {
        // A disabled light keeps its colour but adds nothing.
        float colours[kLightCount][4];
        for (int i = 0; i < kLightCount; ++i)
            for (int c = 0; c < 4; ++c) colours[i][c] = m_lights.colour[i][c] * m_lights.enable[i];
        gl.Uniform4fv(u.lightColour, kLightCount, &colours[0][0]);
        gl.Uniform4fv(u.lightDirection, kLightCount, &m_lights.direction[0][0]);
        gl.Uniform4fv(u.lightPosRange, kLightCount, &m_lights.posRange[0][0]);
    }
    gl.Uniform1i(u.texture, 0);
    gl.Uniform1i(u.textured, m_stages[0] ? 1 : 0);
    gl.Uniform1i(u.textureOnly, m_textureModulate ? 0 : 1);
    gl.Uniform1i(u.flat, rs[kGR_RS_ShadeMode] == 1 ? 1 : 0);
    gl.Uniform1i(u.alphaTest, rs[kGR_RS_AlphaTest] ? 1 : 0);
    gl.Uniform1i(u.alphaFunc, GLint(rs[kGR_RS_AlphaFunc]));
    // The reference stays in 0..255 and is not scaled to 0..1.
    gl.Uniform1f(u.alphaRef, float(rs[kGR_RS_AlphaRef] & 0xFF));
    // Mode 0 means no fog, whatever the table and vertex modes hold.
    gl.Uniform1i(u.fogMode, rs[kGR_RS_Fog] ? GR_GL_FogMode(rs[kGR_RS_FogTableMode], rs[kGR_RS_FogVertexMode]) : 0);
    float fog[4];
    ColourChannels(rs[kGR_RS_FogColour], fog);
    gl.Uniform4f(u.fogColour, fog[0], fog[1], fog[2], fog[3]);
    gl.Uniform2f(u.fogRange, std::bit_cast<float>(rs[kGR_RS_FogStart]), std::bit_cast<float>(rs[kGR_RS_FogEnd]));
}

// Draws vertices from the caller's memory, which is copied during the call. False for an unknown
// layout or primitive, null vertices or a count that is not positive.
bool CGLDevice::Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount)
{
    auto it = m_layouts.find(layout);
    GLenum mode = GL_POINTS;
    if (!m_context || it == m_layouts.end() || !GR_GL_Primitive(primitive, mode) || !vertices ||
        vertexCount <= 0)
        return false;
    // The waiting copy must see the back buffer without this draw.
    MakeLateCopy();
    const Layout& l = it->second;
    if (m_targets[0] == 0) UseBackBuffer(false);
    // Only the built-in program has a form for white vertices.
    const bool white = m_program == 0 && AllWhite(l, vertices, vertexCount);
    UseDrawProgram(white ? uint32_t(kGR_GL_WhiteVertices) : 0u);
    gl.BindVertexArray(m_vao);
    // Leaves the stream buffer bound. BindAttributes has to follow, as an attribute pointer
    // records the buffer bound at that moment; base is a byte offset into it, not an address.
    const uintptr_t base = uintptr_t(StreamVertices(vertices, GLsizeiptr(vertexCount) * l.stride));
    BindAttributes(l, base);
    Submit(primitive, mode, vertexCount);
    return true;
}

// Puts vertices into a GL buffer of their own for repeated drawing and answers its handle, or 0 on
// failure.
uint32_t CGLDevice::CreateStaticVertices(const void* vertices, int bytes)
{
    if (!m_context || vertices == nullptr || bytes <= 0) return 0;
    GLuint buffer = 0;
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STATIC_DRAW);
    // Running out of memory shows only as a GL error. The store must be known good before it gets
    // a handle.
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteBuffers(1, &buffer);
        return 0;
    }
    const uint32_t handle = m_nextHandle++;
    m_staticStores[handle] = buffer;
    return handle;
}

void CGLDevice::DestroyStaticVertices(uint32_t store)
{
    auto it = m_staticStores.find(store);
    if (it == m_staticStores.end()) return;
    if (m_context) gl.DeleteBuffers(1, &it->second);
    m_staticStores.erase(it);
}

// Draws from a static store. It takes the same steps as Draw without the streaming and without the
// test for white, as the vertices are no longer at hand.
bool CGLDevice::DrawStatic(GRPrimitive primitive, GRVertexLayout layout, uint32_t store, int vertexCount)
{
    auto it = m_layouts.find(layout);
    auto stored = m_staticStores.find(store);
    GLenum mode = GL_POINTS;
    if (!m_context || it == m_layouts.end() || stored == m_staticStores.end() || !GR_GL_Primitive(primitive, mode) ||
        vertexCount <= 0)
        return false;
    MakeLateCopy();
    if (m_targets[0] == 0) UseBackBuffer(false);
    UseDrawProgram();
    gl.BindVertexArray(m_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, stored->second);
    BindAttributes(it->second, 0);
    Submit(primitive, mode, vertexCount);
    return true;
}

// Whether no vertex colour can change the result. A layout without a colour qualifies, because
// BindAttributes supplies white. The scan stops at the first other colour.
bool CGLDevice::AllWhite(const Layout& l, const void* vertices, int vertexCount)
{
    if (l.colourOffset == kColourNone) return true;
    if (l.colourOffset == kColourOther) return false;
    const auto* at = static_cast<const unsigned char*>(vertices) + l.colourOffset;
    for (int v = 0; v < vertexCount; ++v, at += l.stride) {
        uint32_t colour;
        // Copied out, because nothing aligns a colour to 4 bytes inside the caller's vertices.
        std::memcpy(&colour, at, sizeof colour);
        if (colour != 0xFFFFFFFFu) return false;
    }
    return true;
}

// Chooses the program and fills its uniforms: the game's own when one is set, otherwise the
// built-in variant for the current states.
void CGLDevice::UseDrawProgram(uint32_t vertexFeatures)
{
    auto program = m_programs.find(m_program);
    if (program != m_programs.end() && DrawingToWindow()) {
        // A program of the game's own does not mirror its rows for the
        // window: the frame goes on in the texture from here.
        CopyWindowToTexture();
        m_home = BackBufferHome::Texture;
        ApplyTargets();
    }
    // Built-in variants are chosen by these bits, so a draw without fog or lighting can use a
    // program without that code.
    uint32_t features = BuiltinFeatures();
    // Lit vertices take their colour from the lights, white or not.
    if (!(features & kGR_GL_Lighting)) features |= vertexFeatures;
    const Program& p = program != m_programs.end() ? program->second : Builtin(features);
    // Uniform calls act on the program in use, so this comes first.
    gl.UseProgram(p.id);
    ApplyUniforms(p);
}

void CGLDevice::BindAttributes(const Layout& l, uintptr_t base)
{
    // All layouts share one vertex array, so arrays switched on for the previous draw are switched
    // off first; left on, they would read from old pointers.
    for (GLuint location = 0; location < 8; ++location) gl.DisableVertexAttribArray(location);
    // These constants stand in for elements the layout lacks: a normal along z, white, and texture
    // coordinate 0, 0.
    gl.VertexAttrib4f(kGR_GL_AttribNormal, 0.0f, 0.0f, 1.0f, 0.0f);
    gl.VertexAttrib4f(kGR_GL_AttribColour, 1.0f, 1.0f, 1.0f, 1.0f);
    gl.VertexAttrib4f(kGR_GL_AttribTexCoord, 0.0f, 0.0f, 0.0f, 1.0f);
    for (const GRVertexElement& e : l.elements) {
        GLuint location;
        switch (e.usage) {
        case kGR_Position: location = kGR_GL_AttribPosition; break;
        case kGR_Normal: location = kGR_GL_AttribNormal; break;
        case kGR_Colour0: location = kGR_GL_AttribColour; break;
        // Sets from the fifth on share one location, where the last one in the layout wins.
        default: location = kGR_GL_AttribTexCoord + std::min<GLuint>(e.usageIndex, 4); break;
        }
        const void* offset = reinterpret_cast<const void*>(base + e.offset);
        // Both byte types reach the shader scaled to 0..1. Float types get their component count
        // from their distance to kGR_Float1: two steps above it makes 3 floats.
        if (e.type == kGR_Colour)  // bytes B, G, R, A in memory
            gl.VertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, l.stride, offset);
        else if (e.type == kGR_UByte4)
            gl.VertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, l.stride, offset);
        else
            gl.VertexAttribPointer(location, GLint(e.type - kGR_Float1 + 1), GL_FLOAT, GL_FALSE, l.stride, offset);
        gl.EnableVertexAttribArray(location);
    }
}

void CGLDevice::Submit(GRPrimitive primitive, GLenum mode, int vertexCount)
{
    if (primitive == kGR_QuadList) {
        // Leftover vertices are ignored: 10 vertices make 2 quads. GL's core profile has no quads,
        // so each is drawn as two indexed triangles.
        const GLsizei quads = vertexCount / 4;
        if (quads < 1) return;
        BindQuadIndices(quads);
        gl.DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
        return;
    }
    gl.DrawArrays(mode, 0, vertexCount);
}

// Binds the shared index list and makes it longer when a draw has more quads than it covers. The
// vertex array must be bound already.
void CGLDevice::BindQuadIndices(GLsizei quads)
{
    if (m_quadIndices == 0) gl.GenBuffers(1, &m_quadIndices);
    // The element list is state of the vertex array, bound here once made.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
    if (quads <= m_quadIndexQuads) return;
    // Grows by doubling from 4096: a draw of 5000 quads makes the list 8192 long, and smaller
    // draws then reuse it.
    GLsizei made = std::max<GLsizei>(m_quadIndexQuads, 4096);
    while (made < quads) made *= 2;
    std::vector<GLuint> indices(size_t(made) * 6);
    // Quad 1 gets 4, 5, 6 and 6, 7, 4. Under the first-vertex rule, flat shading colours the
    // second triangle from corner 2.
    static constexpr GLuint kCorners[6] = {0, 1, 2, 2, 3, 0};
    for (size_t q = 0; q < size_t(made); ++q)
        for (size_t k = 0; k < 6; ++k) indices[q * 6 + k] = GLuint(q * 4) + kCorners[k];
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                  GL_STATIC_DRAW);
    m_quadIndexQuads = made;
}

// Copies vertices into the current stream store and answers their byte offset, leaving the store's
// buffer bound. A block that does not fit in what is left moves on to another store, as a draw
// needs its vertices in one buffer.
GLintptr CGLDevice::StreamVertices(const void* vertices, GLsizeiptr bytes)
{
    if (m_stream.empty() || m_streamOffset + bytes > m_stream[m_streamStore].size) NextStreamStore(bytes);
    StreamStore& store = m_stream[m_streamStore];
    // Dates the store by its latest use, which NextStreamStore checks before it is written again.
    store.frame = m_presents;
    gl.BindBuffer(GL_ARRAY_BUFFER, store.buffer);
    // 100 bytes at offset 0 move the next block to 112, the first multiple of 16 after them.
    const GLintptr offset = m_streamOffset;
    // No draw sent reads this range (the store's last readers are done), so
    // the map need not wait for the device.
    void* memory = gl.MapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (memory == nullptr) {
        // When mapping fails, GL copies the data itself; this may be slower but gives the same
        // contents.
        gl.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices);
    } else {
        std::memcpy(memory, vertices, size_t(bytes));
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    // Every attribute offset inside stays aligned.
    m_streamOffset = (offset + bytes + 15) & ~GLintptr(15);
    return offset;
}

// Moves to a store with room for the bytes. The stores form a ring whose next entry is the one
// used longest ago. It is reused if the device has finished with it; otherwise a new store is
// added, or at the memory limit everything sent is waited for.
void CGLDevice::NextStreamStore(GLsizeiptr bytes)
{
    if (m_stream.empty()) {
        m_stream.emplace_back();
        m_streamStore = 0;
    } else {
        const size_t next = (m_streamStore + 1) % m_stream.size();
        // After present p the frames up to p - kFramesQueued are drawn.
        if (m_stream[next].frame + kFramesQueued < m_presents) {
            // Were kFramesQueued 2, a store last used at count 5 would be free from count 8 on:
            // the present that raised the count from 7 waited for that frame's fence.
            m_streamStore = next;
        } else if (StreamBytes() + std::max(bytes, kStreamBytes) <= kMaxStreamBytes) {
            // The new store goes in right after the current one, which keeps the ring in order of
            // use. The insertion may move the stores, so references to them must be taken
            // afterwards.
            m_streamStore += 1;
            m_stream.insert(m_stream.begin() + std::ptrdiff_t(m_streamStore), StreamStore());
        } else {
            GLsync sent = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            AwaitFence(sent);
            // The fence covers every draw sent so far, so all the stores are free, not just the
            // next one.
            for (StreamStore& store : m_stream) store.frame = kStreamStoreFree;
            m_streamStore = next;
        }
    }
    StreamStore& store = m_stream[m_streamStore];
    if (store.buffer == 0) gl.GenBuffers(1, &store.buffer);
    if (store.size < bytes) {
        // A store grows by doubling and is not made smaller, so a large block costs a new
        // allocation only the first time.
        GLsizeiptr size = std::max(store.size, kStreamBytes);
        while (size < bytes) size *= 2;
        gl.BindBuffer(GL_ARRAY_BUFFER, store.buffer);
        gl.BufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STREAM_DRAW);
        m_streamBytesMade += size - store.size;
        store.size = size;
    }
    m_streamOffset = 0;
}

GLsizeiptr CGLDevice::StreamBytes() const
{
    GLsizeiptr bytes = 0;
    for (const StreamStore& store : m_stream) bytes += store.size;
    return bytes;
}

// Waits until the device reaches the fence, then deletes it and sets the caller's variable to
// null, so it cannot be deleted twice.
void CGLDevice::AwaitFence(GLsync& fence)
{
    if (fence == nullptr) return;
    // Each wait lasts up to 1,000,000,000 ns, one second, and is repeated on a timeout; a failed
    // wait ends the loop too. The flag sends the fence to the device, without which the wait might
    // not end.
    while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    gl.DeleteSync(fence);
    fence = nullptr;
}

void CGLDevice::FreeStream()
{
    for (StreamStore& store : m_stream)
        if (store.buffer != 0) gl.DeleteBuffers(1, &store.buffer);
    m_stream.clear();
    m_streamStore = 0;
}

namespace {

// Whether a shader compiled or a program linked (the two share the shape of
// their queries); when not, its info log goes into error.
bool StatusOk(GLuint object, GLenum status, PFNGLGETSHADERIVPROC getStatus, PFNGLGETSHADERINFOLOGPROC getLog,
              std::string& error)
{
    // Starts at 0, so a query that writes nothing counts as a failure.
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return true;
    char log[1024] = {};
    getLog(object, sizeof log, nullptr, log);
    error = log;
    return false;
}

} // namespace

// Compiles both stages and links them. It answers 0 on failure with the reason in error, and frees
// whatever was made up to then.
GLuint CGLDevice::LinkProgram(const char* vertexSource, const char* pixelSource, std::string& error)
{
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        if (StatusOk(shader, GL_COMPILE_STATUS, gl.GetShaderiv, gl.GetShaderInfoLog, error)) return shader;
        gl.DeleteShader(shader);
        return 0;
    };
    if (!vertexSource || !pixelSource) {
        error = "no source";
        return 0;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return 0;
    GLuint ps = compile(GL_FRAGMENT_SHADER, pixelSource);
    if (!ps) {
        // Callers tell the failed stage by this.
        error = "fragment program: " + error;
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, ps);
    // Names must be bound before linking, as GL fixes the locations there. Names that a program
    // does not declare are ignored, so both sets can be given to any program.
    gl.BindAttribLocation(program, kGR_GL_AttribPosition, "a_position");
    gl.BindAttribLocation(program, kGR_GL_AttribNormal, "a_normal");
    gl.BindAttribLocation(program, kGR_GL_AttribColour, "a_colour");
    gl.BindAttribLocation(program, kGR_GL_AttribTexCoord, "a_texcoord");
    // The attribute names the game data's programs declare.
    gl.BindAttribLocation(program, kGR_GL_AttribPosition, "in_Position");
    gl.BindAttribLocation(program, kGR_GL_AttribNormal, "in_Normal");
    gl.BindAttribLocation(program, kGR_GL_AttribColour, "in_Colour");
    gl.BindAttribLocation(program, kGR_GL_AttribTexCoord, "in_TextureCoord");
    gl.LinkProgram(program);
    // GL keeps an attached shader until its program is deleted, so the handles can go whether or
    // not the link worked.
    gl.DeleteShader(vs);
    gl.DeleteShader(ps);
    if (StatusOk(program, GL_LINK_STATUS, gl.GetProgramiv, gl.GetProgramInfoLog, error)) return program;
    gl.DeleteProgram(program);
    return 0;
}

// Turns the render states into the index of a built-in variant. Only stage 0 counts as textured,
// the one stage the built-in program samples.
uint32_t CGLDevice::BuiltinFeatures() const
{
    const uint32_t* rs = m_renderStates;
    uint32_t features = 0;
    if (m_stages[0]) features |= kGR_GL_Textured;
    if (rs[kGR_RS_ShadeMode] == 1) features |= kGR_GL_Flat;
    if (rs[kGR_RS_AlphaTest]) features |= kGR_GL_AlphaTest;
    if (rs[kGR_RS_Fog]) features |= kGR_GL_Fog;
    if (rs[kGR_RS_Lighting]) features |= kGR_GL_Lighting;
    return features;
}

// Answers the variant for the features, linking it at first use and keeping it afterwards.
const CGLDevice::Program& CGLDevice::Builtin(uint32_t features)
{
    Program& p = m_builtins[features];
    if (p.id) return p;
    std::string error;
    p.id = LinkProgram(GR_GL_BuiltinSource(kGR_GL_BuiltinVertexSource, features).c_str(),
                       GR_GL_BuiltinSource(kGR_GL_BuiltinPixelSource, features).c_str(), error);
    if (p.id) {
        p.uniforms = FindUniforms(p.id);
        return p;
    }
    g_pDebugConsole->Output("Built-in GL program %u failed: %s\n", unsigned(features), error.c_str());
    // Ends the recursion below. Create stops when this program fails, so draws can count on having
    // it.
    if (features == kGR_GL_AllFeatures) return p;
    // The full program can replace any variant because ApplyUniforms sends the states as uniforms
    // too. The copy has an id, so the failed link is not tried again.
    p = Builtin(kGR_GL_AllFeatures);
    return p;
}

// Looked up once per program and kept, so draws do not search by name. A uniform the linker left
// out gets -1.
CGLDevice::Uniforms CGLDevice::FindUniforms(GLuint program)
{
    Uniforms u;
    auto at = [&](const char* name) { return gl.GetUniformLocation(program, name); };
    u.world = at("u_world");
    u.view = at("u_view");
    u.projection = at("u_projection");
    u.pixelShift = at("u_pixelShift");
    u.yDirection = at("u_yDirection");
    u.depthRemap = at("u_depthRemap");
    u.rangeFog = at("u_rangeFog");
    u.depthFog = at("u_depthFog");
    u.lighting = at("u_lighting");
    u.ambient = at("u_ambient");
    u.lightDirection = at("u_lightDirection");
    u.lightPosRange = at("u_lightPosRange");
    u.lightColour = at("u_lightColour");
    u.texture = at("u_texture");
    u.textured = at("u_textured");
    u.textureOnly = at("u_textureOnly");
    u.flat = at("u_flat");
    u.alphaTest = at("u_alphaTest");
    u.alphaFunc = at("u_alphaFunc");
    u.alphaRef = at("u_alphaRef");
    u.fogMode = at("u_fogMode");
    u.fogColour = at("u_fogColour");
    u.fogRange = at("u_fogRange");
    return u;
}

// Links a program of the game's own and answers its handle, or 0 with the reason in error. It is
// not used for drawing until SetProgram.
GRProgram CGLDevice::CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error)
{
    if (!m_context) {
        error = "no device";
        return 0;
    }
    GLuint id = LinkProgram(vertexSource, pixelSource, error);
    if (!id) return 0;
    GRProgram handle = m_nextHandle++;
    m_programs[handle] = Program{id, FindUniforms(id)};
    return handle;
}

void CGLDevice::DestroyProgram(GRProgram program)
{
    auto it = m_programs.find(program);
    if (it == m_programs.end()) return;
    gl.DeleteProgram(it->second.id);
    m_programs.erase(it);
    // Draws go back to the built-in program.
    if (m_program == program) m_program = 0;
}

// Only stored; the next draw puts it to use. 0 chooses the built-in program, and an unknown handle
// leaves the current one.
bool CGLDevice::SetProgram(GRProgram program)
{
    if (program != 0 && m_programs.find(program) == m_programs.end()) return false;
    m_program = program;
    return true;
}

int CGLDevice::GetUniformLocation(GRProgram program, const char* name)
{
    auto it = m_programs.find(program);
    if (it == m_programs.end() || !name) return -1;
    return gl.GetUniformLocation(it->second.id, name);
}

namespace {

// Rows, columns and kind of a uniform type; false for a type no setter writes.
bool UniformShape(GLenum type, GRUniformInfo& u)
{
    // Vectors count as one row, so rows above 1 mean a matrix to SetUniform. Booleans are set as
    // integers, which GL allows.
    u.rows = 1;
    u.integer = u.sampler = false;
    switch (type) {
    case GL_FLOAT: u.columns = 1; return true;
    case GL_FLOAT_VEC2: u.columns = 2; return true;
    case GL_FLOAT_VEC3: u.columns = 3; return true;
    case GL_FLOAT_VEC4: u.columns = 4; return true;
    case GL_INT: case GL_BOOL: u.columns = 1; u.integer = true; return true;
    case GL_INT_VEC2: case GL_BOOL_VEC2: u.columns = 2; u.integer = true; return true;
    case GL_INT_VEC3: case GL_BOOL_VEC3: u.columns = 3; u.integer = true; return true;
    case GL_INT_VEC4: case GL_BOOL_VEC4: u.columns = 4; u.integer = true; return true;
    case GL_FLOAT_MAT2: u.rows = u.columns = 2; return true;
    case GL_FLOAT_MAT3: u.rows = u.columns = 3; return true;
    case GL_FLOAT_MAT4: u.rows = u.columns = 4; return true;
    case GL_SAMPLER_2D: u.columns = 1; u.integer = u.sampler = true; return true;
    default: return false;
    }
}

} // namespace

// Lists the uniforms that SetUniform can write, replacing what out held. Types that UniformShape
// does not know are left out.
void CGLDevice::GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out)
{
    out.clear();
    auto it = m_programs.find(program);
    if (!m_context || it == m_programs.end()) return;
    const GLuint id = it->second.id;
    GLint count = 0;
    gl.GetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(id, GLuint(i), GLsizei(sizeof(name)), &length, &size, &type, name);
        GRUniformInfo u;
        if (length <= 0 || !UniformShape(type, u)) continue;
        u.name.assign(name, size_t(length));
        // GL reports an array as its first element: "tint[0]" is listed as "tint", and its length
        // goes into elements.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0) u.name.resize(u.name.size() - 3);
        // The runner's own uniforms are fed by the device.
        if (u.name.rfind("u_", 0) == 0) continue;
        u.location = gl.GetUniformLocation(id, name);
        u.elements = std::max(1, int(size));
        // Members of uniform blocks have no location and cannot be set this way.
        if (u.location >= 0) out.push_back(std::move(u));
    }
}

// Writes to the program chosen by SetProgram, so the description must come from that same program.
// The values must hold rows times columns floats for each element.
void CGLDevice::SetUniform(const GRUniformInfo& u, const float* values, int elements)
{
    auto it = m_programs.find(m_program);
    if (!m_context || it == m_programs.end() || u.location < 0 || !values || elements <= 0) return;
    // Elements beyond the declared array length are dropped.
    const GLsizei n = GLsizei(std::min(elements, u.elements));
    // Plain uniform calls reach only the program in use, which may still be the one from the last
    // draw.
    gl.UseProgram(it->second.id);
    if (u.integer) {
        std::vector<GLint> ints(size_t(n) * size_t(u.columns));
        // The conversion drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
        for (size_t i = 0; i < ints.size(); ++i) ints[i] = GLint(values[i]);
        switch (u.columns) {
        case 1: gl.Uniform1iv(u.location, n, ints.data()); break;
        case 2: gl.Uniform2iv(u.location, n, ints.data()); break;
        case 3: gl.Uniform3iv(u.location, n, ints.data()); break;
        default: gl.Uniform4iv(u.location, n, ints.data()); break;
        }
        return;
    }
    if (u.rows == 1) {
        switch (u.columns) {
        case 1: gl.Uniform1fv(u.location, n, values); break;
        case 2: gl.Uniform2fv(u.location, n, values); break;
        case 3: gl.Uniform3fv(u.location, n, values); break;
        default: gl.Uniform4fv(u.location, n, values); break;
        }
        return;
    }
    // Given as stored, as the engine's own matrices are (see the built-in program).
    switch (u.rows) {
    case 2: gl.UniformMatrix2fv(u.location, n, GL_FALSE, values); break;
    case 3: gl.UniformMatrix3fv(u.location, n, GL_FALSE, values); break;
    default: gl.UniformMatrix4fv(u.location, n, GL_FALSE, values); break;
    }
}

// Sets a uniform by location alone, with its type guessed from the count, so the count must match
// the declaration.
void CGLDevice::SetUniformFloats(int location, const float* values, int count)
{
    auto it = m_programs.find(m_program);
    if (!m_context || it == m_programs.end() || location < 0 || !values || count <= 0) return;
    gl.UseProgram(it->second.id);
    // 16 floats are taken as one matrix. Other counts from 4 up are sent as an array of four-float
    // vectors: 8 floats make 2, and a remainder is ignored.
    switch (count) {
    case 1: gl.Uniform1fv(location, 1, values); break;
    case 2: gl.Uniform2fv(location, 1, values); break;
    case 3: gl.Uniform3fv(location, 1, values); break;
    case 16: gl.UniformMatrix4fv(location, 1, GL_FALSE, values); break;
    default: gl.Uniform4fv(location, count / 4, values); break;
    }
}
