/*
 * Answers the graphics device interface from plain memory, with no GPU behind it. A call first
 * writes its log line, then checks its arguments, then changes the public fields or private maps,
 * so refused calls show in the log too. Textures and the back buffer share one form, and an empty
 * pixel vector in either means "no pixels held": writes then succeed without effect and reads give
 * zeros. Textures, vertex layouts and programs draw their handles from one counter, with 0 as the
 * failure value. Draws copy their vertices into a bounded list, sized by the stride that the
 * layout was created with.
 */
#include "gpu/null/GR_NullDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool RectInside(const CNullDevice::Texture& t, int x, int y, int width, int height)
{
    // Subtracting the width from the texture's side, instead of adding it to x, keeps a huge x
    // from overflowing. In a texture 8 wide, x 6 with width 4 fails because 6 > 8 - 4. Empty
    // rectangles are refused as well.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x <= t.width - width && y <= t.height - height;
}

void CopyRows(uint8_t* dest, int destPitch, const uint8_t* source, int sourcePitch, int rowBytes, int rows)
{
    // Pitches are in bytes and may differ between the two sides. The rows go through memcpy, so
    // source and destination must not overlap.
    for (int row = 0; row < rows; ++row)
        std::memcpy(dest + size_t(row) * destPitch, source + size_t(row) * sourcePitch, size_t(rowBytes));
}

// What a read of a device without pixels gives: zeros.
void ZeroRows(void* dest, int destPitch, int rowBytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memset(static_cast<uint8_t*>(dest) + size_t(row) * destPitch, 0, size_t(rowBytes));
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the value, so the log tells apart floats that
    // would print alike: 1.0f becomes 0x3F800000, and -0.0f differs from 0.0f.
    std::memcpy(&bits, &f, 4);
    return bits;
}

} // namespace

std::unique_ptr<IGRDevice> GR_CreateNullDevice(bool keepPixels)
{
    auto device = std::make_unique<CNullDevice>();
    // Has to be set before Create or CreateTexture runs, because Allocate reads it at that moment;
    // changing it later neither adds nor frees the pixels of existing textures.
    device->keepPixels = keepPixels;
    device->caps.holdsPixels = keepPixels;
    return device;
}

// Width and height must already be set in t. Given pixels are read as tightly packed 32-bit
// values, width * height of them, with no pitch.
void CNullDevice::Allocate(Texture& t, const uint32_t* pixels)
{
    if (!keepPixels) return;
    if (pixels != nullptr) t.pixels.assign(pixels, pixels + size_t(t.width) * size_t(t.height));
    else t.pixels.assign(size_t(t.width) * size_t(t.height), 0);
}

CNullDevice::CNullDevice()
{
    // This limit and the render target count are enforced below, by CreateTexture and
    // SetRenderTarget.
    caps.maxTextureSize = 8192;
    caps.renderTargetCount = 4;
    caps.vertexShaderVersion = 0x300;
    caps.pixelShaderVersion = 0x300;
    caps.multisampleMask = 0;
    caps.description = "Null device";
}

void CNullDevice::Record(const char* format, ...)
{
    // vsnprintf cuts a longer line to 255 characters and still terminates it.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Dropping half at once, 131072 of 262144 lines, keeps the costly erase at the front of the
    // vector rare. Counts taken from the log afterwards cover only the lines that remain.
    if (log.size() >= kMaxLogLines) log.erase(log.begin(), log.begin() + std::ptrdiff_t(log.size() / 2));
    log.emplace_back(line);
}

std::string CNullDevice::LogText() const
{
    std::string text;
    for (const std::string& line : log) text += line + "\n";
    return text;
}

int CNullDevice::CountCalls(const char* name) const
{
    // The bracket ends the name, so counting "SetUniform" does not also count "SetUniformFloats("
    // lines.
    std::string prefix = std::string(name) + "(";
    int count = 0;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
}

// The pointer leads into the map and holds until that texture is erased; adding other textures
// does not move it.
CNullDevice::Texture* CNullDevice::Find(GRTexture texture)
{
    auto it = textures.find(texture);
    return it == textures.end() ? nullptr : &it->second;
}

CNullDevice::Texture& CNullDevice::Target0()
{
    // Handle 0 is not in the map, so an unset target, or one whose texture is gone, resolves to
    // the back buffer.
    Texture* target = Find(renderTargets[0]);
    return target ? *target : m_backBuffer;
}

bool CNullDevice::Create(const GRDeviceConfig& c)
{
    Record("Create(%dx%d, fullscreen %d, vsync %d, flip %d, buffers %d, depth %d, discard %d, software %d, msaa %d)",
           c.width, c.height, c.fullScreen, c.vsync, c.flipPresentation, c.backBufferCount, c.depthBits,
           c.discard, c.softwareVertexProcessing, c.multisample);
    // Kept ahead of the scripted failure, so the list holds refused configurations as well as
    // accepted ones.
    createAttempts.push_back(c);
    // With failCreates at 2, two calls fail and the third succeeds. A failed call leaves config,
    // created and the back buffer as they were.
    if (failCreates > 0) {
        --failCreates;
        return false;
    }
    config = c;
    created = true;
    // A negative size would turn into an enormous size_t in Allocate; as 0 it gives an empty back
    // buffer instead.
    m_backBuffer.width = c.width > 0 ? c.width : 0;
    m_backBuffer.height = c.height > 0 ? c.height : 0;
    Allocate(m_backBuffer, nullptr);
    return true;
}

bool CNullDevice::Reset(const GRDeviceConfig& c)
{
    Record("Reset(%dx%d, fullscreen %d, vsync %d, flip %d, buffers %d, discard %d, msaa %d)", c.width,
           c.height, c.fullScreen, c.vsync, c.flipPresentation, c.backBufferCount, c.discard, c.multisample);
    if (failResets > 0) {
        --failResets;
        return false;
    }
    config = c;
    // Only a successful reset returns the status to Ok; a scripted failure leaves it alone.
    // Textures and layouts survive a reset, while the back buffer is allocated afresh.
    status = GRDeviceStatus::Ok;
    m_backBuffer.width = c.width > 0 ? c.width : 0;
    m_backBuffer.height = c.height > 0 ? c.height : 0;
    Allocate(m_backBuffer, nullptr);
    return true;
}

void CNullDevice::Destroy()
{
    Record("Destroy()");
    created = false;
    // The handle counter is not rewound, so old handles do not come to name new objects. The log
    // and the recorded draws stay readable after this.
    textures.clear();
    m_layoutStrides.clear();
}

GRDeviceStatus CNullDevice::Status()
{
    // Not logged, so polling the status adds no lines.
    return status;
}

bool CNullDevice::BeginFrame()
{
    Record("BeginFrame()");
    return created;
}

void CNullDevice::EndFrame()
{
    Record("EndFrame()");
}

bool CNullDevice::Present()
{
    Record("Present()");
    // Counted even when the device was not created, and unaffected by the trimming of the log.
    ++presents;
    return created;
}

void CNullDevice::SetViewport(int x, int y, int width, int height, float minZ, float maxZ)
{
    Record("SetViewport(%d, %d, %d, %d, %g, %g)", x, y, width, height, minZ, maxZ);
    // The rectangle is kept because Clear is clipped to it; the depth range goes to the log only.
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

void CNullDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    Record("Clear(%u, 0x%08X, %g, %u)", flags, colour, z, stencil);
    Texture& target = Target0();
    // Only colour has storage here; depth and stencil clears end with their log line.
    if (!(flags & kGR_ClearColour) || target.pixels.empty()) return;
    // Intersects the viewport with the target: x -10 and width 50 on a target 32 wide give left 0
    // and right min(40, 32) = 32. The viewport starts as all zeros, so a clear before the first
    // SetViewport fills nothing.
    const int left = std::max(viewport[0], 0), right = std::min(viewport[0] + viewport[2], target.width);
    const int top = std::max(viewport[1], 0), bottom = std::min(viewport[1] + viewport[3], target.height);
    for (int y = top; y < bottom && left < right; ++y)
        std::fill_n(&target.pixels[size_t(y) * target.width + left], right - left, colour);
}

void CNullDevice::SetRenderState(int index, uint32_t value)
{
    Record("SetRenderState(%d, %u)", index, value);
    // An index out of range is logged but not stored.
    if (index >= 0 && index < kGR_RenderStateCount) renderStates[index] = value;
}

void CNullDevice::SetSamplerState(int stage, int index, uint32_t value)
{
    Record("SetSamplerState(%d, %d, %u)", stage, index, value);
    if (stage >= 0 && stage < kGRStageCount && index >= 0 && index < kGR_SamplerStateCount)
        samplerStates[stage][index] = value;
}

void CNullDevice::SetTransform(GRTransform which, const float matrix[16])
{
    // The log shows three elements as raw bits; the whole matrix is stored below.
    Record("SetTransform(%d, %08X %08X %08X)", int(which), FloatBits(matrix[0]), FloatBits(matrix[12]),
           FloatBits(matrix[13]));
    if (which >= kGR_View && which <= kGR_World) std::memcpy(transforms[which], matrix, sizeof transforms[0]);
}

GRTexture CNullDevice::CreateTexture(int width, int height, bool renderTarget, const void* pixels)
{
    Record("CreateTexture(%d, %d, %d)", width, height, renderTarget);
    // Refused before a handle is taken, so a failed creation uses up no number. A side of 8192
    // passes with the default limit, 8193 does not.
    if (width <= 0 || height <= 0 || width > caps.maxTextureSize || height > caps.maxTextureSize) return 0;
    GRTexture handle = m_nextHandle++;
    Texture& t = textures[handle];
    t.width = width;
    t.height = height;
    t.renderTarget = renderTarget;
    Allocate(t, static_cast<const uint32_t*>(pixels));
    return handle;
}

void CNullDevice::DestroyTexture(GRTexture texture)
{
    Record("DestroyTexture(%u)", texture);
    textures.erase(texture);
    // Clears each binding of the texture, so no stage or target keeps a dead handle; losing target
    // 0 sends drawing back to the back buffer.
    for (GRTexture& stage : stages)
        if (stage == texture) stage = 0;
    for (GRTexture& target : renderTargets)
        if (target == texture) target = 0;
}

bool CNullDevice::UpdateTexture(GRTexture texture, int x, int y, int width, int height, const void* pixels,
                                int pitch)
{
    Record("UpdateTexture(%u, %d, %d, %d, %d)", texture, x, y, width, height);
    Texture* t = Find(texture);
    if (!t || !pixels || !RectInside(*t, x, y, width, height)) return false;
    // Comes after the checks, so a device without pixels accepts and refuses the same calls as one
    // that holds them.
    if (t->pixels.empty()) return true;
    // The offset counts pixels, the pitches bytes: x 3, y 2 in a texture 16 wide starts at pixel
    // 35, and its rows are 64 bytes apart.
    CopyRows(reinterpret_cast<uint8_t*>(&t->pixels[size_t(y) * t->width + x]), t->width * 4,
             static_cast<const uint8_t*>(pixels), pitch, width * 4, height);
    return true;
}

bool CNullDevice::ReadTexture(GRTexture texture, int x, int y, int width, int height, void* pixels, int pitch)
{
    Record("ReadTexture(%u, %d, %d, %d, %d)", texture, x, y, width, height);
    Texture* t = Find(texture);
    if (!t || !pixels || !RectInside(*t, x, y, width, height)) return false;
    if (t->pixels.empty()) {
        ZeroRows(pixels, pitch, width * 4, height);
        return true;
    }
    CopyRows(static_cast<uint8_t*>(pixels), pitch,
             reinterpret_cast<const uint8_t*>(&t->pixels[size_t(y) * t->width + x]), t->width * 4, width * 4,
             height);
    return true;
}

bool CNullDevice::CopyRect(GRTexture source, int sx, int sy, int width, int height, GRTexture dest, int dx,
                           int dy)
{
    Record("CopyRect(%u, %d, %d, %d, %d, %u, %d, %d)", source, sx, sy, width, height, dest, dx, dy);
    Texture* s = Find(source);
    Texture* d = Find(dest);
    if (!s || !d || !RectInside(*s, sx, sy, width, height) || !RectInside(*d, dx, dy, width, height)) return false;
    if (s->pixels.empty() || d->pixels.empty()) return true;
    // Going through a separate block lets source and destination be the same texture with
    // overlapping rectangles, which a direct memcpy would not allow.
    std::vector<uint32_t> block(size_t(width) * size_t(height));
    CopyRows(reinterpret_cast<uint8_t*>(block.data()), width * 4,
             reinterpret_cast<const uint8_t*>(&s->pixels[size_t(sy) * s->width + sx]), s->width * 4, width * 4,
             height);
    CopyRows(reinterpret_cast<uint8_t*>(&d->pixels[size_t(dy) * d->width + dx]), d->width * 4,
             reinterpret_cast<const uint8_t*>(block.data()), width * 4, width * 4, height);
    return true;
}

void CNullDevice::SetTexture(int stage, GRTexture texture)
{
    Record("SetTexture(%d, %u)", stage, texture);
    // The handle is stored without being looked up in the texture map.
    if (stage >= 0 && stage < kGRStageCount) stages[stage] = texture;
}

void CNullDevice::SetTextureBlending(bool modulate)
{
    Record("SetTextureBlending(%d)", modulate ? 1 : 0);
    textureModulate = modulate;
}

bool CNullDevice::SetRenderTarget(int index, GRTexture texture)
{
    Record("SetRenderTarget(%d, %u)", index, texture);
    // The fixed 4 guards the array itself, since caps is a public field and its count can be
    // raised.
    if (index < 0 || index >= caps.renderTargetCount || index >= 4) return false;
    // Handle 0 unbinds the target and needs no lookup. Any other must name a texture created as a
    // render target; a refusal keeps the earlier binding.
    if (texture != 0) {
        Texture* t = Find(texture);
        if (!t || !t->renderTarget) return false;
    }
    renderTargets[index] = texture;
    return true;
}

bool CNullDevice::ReadRenderTarget(int x, int y, int width, int height, void* pixels, int pitch)
{
    Record("ReadRenderTarget(%d, %d, %d, %d)", x, y, width, height);
    Texture& t = Target0();
    if (!pixels || !RectInside(t, x, y, width, height)) return false;
    if (t.pixels.empty()) {
        ZeroRows(pixels, pitch, width * 4, height);
        return true;
    }
    CopyRows(static_cast<uint8_t*>(pixels), pitch,
             reinterpret_cast<const uint8_t*>(&t.pixels[size_t(y) * t.width + x]), t.width * 4, width * 4, height);
    return true;
}

GRVertexLayout CNullDevice::CreateVertexLayout(const GRVertexElement* elements, int count, int stride)
{
    Record("CreateVertexLayout(%d, %d)", count, stride);
    if (!elements || count <= 0 || count > kGRMaxVertexElements || stride <= 0) return 0;
    GRVertexLayout handle = m_nextHandle++;
    // Only the stride is kept, which is all Draw needs to size its copy; the elements themselves
    // are not stored.
    m_layoutStrides[handle] = stride;
    return handle;
}

void CNullDevice::DestroyVertexLayout(GRVertexLayout layout)
{
    Record("DestroyVertexLayout(%u)", layout);
    m_layoutStrides.erase(layout);
}

bool CNullDevice::Draw(GRPrimitive primitive, GRVertexLayout layout, const void* vertices, int vertexCount)
{
    auto it = m_layoutStrides.find(layout);
    // A quad list is kept as the triangle list it draws (0 1 2, 2 3 0 of
    // each quad), so that readers see every quad in one form however the
    // engine sent it.
    std::vector<uint8_t> expanded;
    if (primitive == kGR_QuadList && it != m_layoutStrides.end() && vertices && vertexCount > 0) {
        static constexpr int kCorners[6] = {0, 1, 2, 2, 3, 0};
        const size_t stride = size_t(it->second);
        const auto* quads = static_cast<const uint8_t*>(vertices);
        // Whole quads only: 10 vertices make 2 quads and so 12 vertices, and the last 2 are left
        // out. With fewer than 4 the count becomes 0 and the draw is refused below.
        expanded.resize(size_t(vertexCount / 4) * 6 * stride);
        uint8_t* out = expanded.data();
        for (int q = 0; q < vertexCount / 4; ++q)
            for (int corner : kCorners) {
                std::memcpy(out, quads + (size_t(q) * 4 + size_t(corner)) * stride, stride);
                out += stride;
            }
        // Replaced before the log line is written, so the log and the record agree on the triangle
        // list and its count.
        primitive = kGR_TriangleList;
        vertexCount = vertexCount / 4 * 6;
        vertices = expanded.data();
    }
    Record("Draw(%d, %u, %d)", int(primitive), layout, vertexCount);
    if (it == m_layoutStrides.end() || !vertices || vertexCount <= 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    const size_t size = size_t(vertexCount) * size_t(it->second);
    if (drawBytes + size > kMaxDrawBytes) {
        // Tests clear the draws between checks, so the running count is
        // taken again before anything is dropped.
        drawBytes = 0;
        for (const DrawRecord& draw : draws) drawBytes += draw.vertices.size();
    }
    // Half is counted in draws, not bytes: of 5 draws the oldest 2 go. It happens once per call,
    // and a lone draw stays, since 1 / 2 is 0.
    if (drawBytes + size > kMaxDrawBytes && !draws.empty()) {
        const auto keepFrom = draws.begin() + std::ptrdiff_t(draws.size() / 2);
        for (auto dropped = draws.begin(); dropped != keepFrom; ++dropped) drawBytes -= dropped->vertices.size();
        draws.erase(draws.begin(), keepFrom);
    }
    // Copies the vertices, so the caller may reuse its buffer, and notes the texture bound to
    // stage 0 at this moment.
    draws.push_back({primitive, layout, vertexCount, stages[0], std::vector<uint8_t>(bytes, bytes + size)});
    drawBytes += size;
    return true;
}

GRProgram CNullDevice::CreateProgram(const char* vertexSource, const char* pixelSource, std::string& error)
{
    Record("CreateProgram()");
    // The sources are only tested for null, not compiled; error is written on this path alone.
    if (!vertexSource || !pixelSource) {
        error = "no source";
        return 0;
    }
    return m_nextHandle++;
}

void CNullDevice::DestroyProgram(GRProgram p)
{
    Record("DestroyProgram(%u)", p);
    // Destroying the current program leaves none selected.
    if (program == p) program = 0;
}

bool CNullDevice::SetProgram(GRProgram p)
{
    Record("SetProgram(%u)", p);
    program = p;
    return true;
}

int CNullDevice::GetUniformLocation(GRProgram p, const char* name)
{
    // A null name is swapped for an empty string because passing null to %s is undefined.
    Record("GetUniformLocation(%u, %s)", p, name ? name : "");
    // In OpenGL, -1 is the location of a uniform that does not exist.
    return -1;
}

void CNullDevice::GetUniforms(GRProgram program, std::vector<GRUniformInfo>& out)
{
    Record("GetUniforms(%u)", program);
    // Emptied so that entries from an earlier query do not remain in the caller's vector.
    out.clear();
}

void CNullDevice::SetUniform(const GRUniformInfo& uniform, const float*, int elements)
{
    // Only the name and element count are logged; the values are not kept.
    Record("SetUniform(%s, %d)", uniform.name.c_str(), elements);
}

void CNullDevice::SetUniformFloats(int location, const float* values, int count)
{
    Record("SetUniformFloats(%d, %d)", location, count);
}
