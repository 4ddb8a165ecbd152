// The GL device on an offscreen context: what is drawn and cleared comes back
// exactly, rows top-down, colours in the engine's byte order. Skipped where no
// GL context can be made.
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/gl/GR_GLDevice.h"
#include "gpu/gl/GR_GLState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <utility>
#include <vector>

#include "PixelProjection.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 32;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        ASSERT_TRUE(m_device->BeginFrame());
    }

    void SetPixelProjection() { ::SetPixelProjection(*m_device, kSize); }

    GRVertexLayout ColourLayout()
    {
        const GRVertexElement elements[] = {
            {0, kGR_Float3, kGR_Position, 0},
            {12, kGR_Colour, kGR_Colour0, 0},
        };
        return m_device->CreateVertexLayout(elements, 2, sizeof(ColourVertex));
    }

    std::vector<uint32_t> ReadTarget()
    {
        std::vector<uint32_t> pixels(kSize * kSize, 0xDEADBEEF);
        EXPECT_TRUE(m_device->ReadRenderTarget(0, 0, kSize, kSize, pixels.data(), kSize * 4));
        return pixels;
    }

    GLDeviceScope m_gl{kSize, kSize};
    IGRDevice* m_device = m_gl.Device();
};

TEST_F(GLDeviceTest, ClearOfATargetReadsBackExactly)
{
    GRTexture target = m_device->CreateTexture(kSize, kSize, true);
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(m_device->SetRenderTarget(0, target));
    m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
    m_device->Clear(kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil, 0x80C01040, 1.0f, 0);
    // A clear covers the viewport only, counted from the top.
    m_device->SetViewport(0, 0, kSize, 4, 0.0f, 1.0f);
    m_device->Clear(kGR_ClearColour, 0xFF0000FF, 1.0f, 0);

    std::vector<uint32_t> pixels = ReadTarget();
    for (int i = 0; i < kSize * kSize; ++i)
        ASSERT_EQ(pixels[i], i / kSize < 4 ? 0xFF0000FFu : 0x80C01040u) << "pixel " << i;

    // The target's texture holds the same pixels, and the back buffer is untouched.
    std::vector<uint32_t> texels(kSize * kSize);
    ASSERT_TRUE(m_device->ReadTexture(target, 0, 0, kSize, kSize, texels.data(), kSize * 4));
    EXPECT_EQ(texels, pixels);
    ASSERT_TRUE(m_device->SetRenderTarget(0, 0));
    EXPECT_EQ(ReadTarget()[0], 0u);
    EXPECT_TRUE(m_device->Present());
}

TEST_F(GLDeviceTest, TriangleKeepsVertexColourRowsTopDownAndPixelEdges)
{
    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    GRVertexLayout layout = ColourLayout();
    ASSERT_NE(layout, 0u);
    // A quad over the top-left 16 x 8 pixels; 0xFFFF0000 is red with the
    // red byte third in memory, as vertex colours keep it.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    ColourVertex quad[] = {
        {0, 0, 0.5f, red}, {16, 0, 0.5f, red}, {0, 8, 0.5f, red},
        {16, 0, 0.5f, red}, {16, 8, 0.5f, red}, {0, 8, 0.5f, red},
    };
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, quad, 6));
    // Flat shading takes the first vertex of each triangle.
    m_device->SetRenderState(kGR_RS_ShadeMode, 1);
    ColourVertex flat[] = {{0, 16, 0.5f, green}, {32, 16, 0.5f, red}, {0, 32, 0.5f, red}};
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, flat, 3));

    std::vector<uint32_t> pixels = ReadTarget();
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + x]; };
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(15, 7), red);
    EXPECT_EQ(at(16, 7), 0xFF000000u);
    EXPECT_EQ(at(15, 8), 0xFF000000u);
    EXPECT_EQ(at(1, 17), green);
    EXPECT_EQ(at(20, 17), green);
    EXPECT_EQ(at(1, 30), green);
    EXPECT_EQ(at(31, 31), 0xFF000000u);
}

// A frame that begins by clearing the whole back buffer is drawn into the
// window's buffer; one that does not goes on from the last frame's image in
// the device's texture. Rows, viewports, clears and culling come out the same.
TEST_F(GLDeviceTest, FramesInTheWindowAndInTheTextureDrawAlike)
{
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    m_device->SetRenderState(kGR_RS_CullMode, 2);  // counter-clockwise culled
    const GRVertexLayout layout = ColourLayout();
    // Clockwise on screen, so kept; its mirror image would be culled.
    const ColourVertex triangle[] = {{2, 3, 0.5f, 0xFFFF0000}, {29, 5, 0.5f, 0xFF00FF00}, {7, 30, 0.5f, 0xFF0000FF}};
    auto draw = [&] {
        ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, triangle, 3));
        m_device->SetViewport(4, 8, 10, 6, 0.0f, 1.0f);
        m_device->Clear(kGR_ClearColour, 0xFF00FFFF, 1.0f, 0);
        m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
    };
    const uint32_t all = kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil;
    m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);

    m_device->Clear(all, 0xFF202020, 1.0f, 0);
    draw();
    const std::vector<uint32_t> window = ReadTarget();
    EXPECT_EQ(window[size_t(8) * kSize + 4], 0xFF00FFFFu);
    EXPECT_NE(window[size_t(10) * kSize + 15], 0xFF202020u) << "the triangle was culled";
    ASSERT_TRUE(m_device->Present());

    // No clear first: the last image is drawn over.
    draw();
    EXPECT_EQ(ReadTarget(), window);
    m_device->Clear(all, 0xFF202020, 1.0f, 0);
    draw();
    EXPECT_EQ(ReadTarget(), window);
    ASSERT_TRUE(m_device->Present());
}

// A copy of the back buffer put off until needed holds the frame as it stood
// when asked for, whatever comes next: the texture read at once, the back
// buffer drawn over or the frame presented first. Dropped, or its texture
// freed, it is never made.
TEST_F(GLDeviceTest, ALateCopyHoldsTheFrameAsItStoodWhenAskedFor)
{
    constexpr uint32_t kFrame = 0xFF3366CC, kOver = 0xFF00FF00, kBefore = 0xFF804020;
    const uint32_t all = kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil;
    enum class Then { Read, DrawOver, Present, PresentThenDrawOver, Drop, Free };
    const struct {
        const char* name;
        Then then;
        uint32_t expected;  // the texture's pixels afterwards
    } cases[] = {
        {"read at once", Then::Read, kFrame},
        {"back buffer drawn over", Then::DrawOver, kFrame},
        {"frame presented", Then::Present, kFrame},
        {"presented, next frame drawn", Then::PresentThenDrawOver, kFrame},
        {"dropped", Then::Drop, kBefore},
        {"texture freed", Then::Free, 0},
    };
    m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
    for (const auto& c : cases) {
        const GRTexture texture = m_device->CreateTarget(kSize, kSize, GRTargetFormat::RGBA8, false);
        ASSERT_NE(texture, 0u) << c.name;
        ASSERT_TRUE(m_device->SetRenderTarget(0, texture));
        m_device->Clear(kGR_ClearColour, kBefore, 1.0f, 0);
        ASSERT_TRUE(m_device->SetRenderTarget(0, 0));
        m_device->Clear(all, kFrame, 1.0f, 0);  // a whole clear: the frame is drawn in the window
        ASSERT_TRUE(m_device->CopyBackBufferLater(texture, kSize, kSize)) << c.name;
        switch (c.then) {
        case Then::Read: break;
        case Then::DrawOver: m_device->Clear(kGR_ClearColour, kOver, 1.0f, 0); break;
        case Then::Present: ASSERT_TRUE(m_device->Present()); break;
        case Then::PresentThenDrawOver:
            ASSERT_TRUE(m_device->Present());
            m_device->Clear(all, kOver, 1.0f, 0);
            break;
        case Then::Drop:
            m_device->DropBackBufferCopy(texture);
            m_device->Clear(all, kOver, 1.0f, 0);
            break;
        case Then::Free:
            m_device->DestroyTexture(texture);
            m_device->Clear(all, kOver, 1.0f, 0);
            break;
        }
        if (c.then == Then::Free) {
            EXPECT_EQ(ReadTarget()[0], kOver) << c.name;
            continue;
        }
        std::vector<uint32_t> pixels(kSize * kSize, 0);
        ASSERT_TRUE(m_device->ReadTexture(texture, 0, 0, kSize, kSize, pixels.data(), kSize * 4)) << c.name;
        EXPECT_EQ(pixels, std::vector<uint32_t>(kSize * kSize, c.expected)) << c.name;
        m_device->DestroyTexture(texture);
        ASSERT_TRUE(m_device->Present());
    }
    EXPECT_FALSE(m_device->CopyBackBufferLater(12345, kSize, kSize)) << "no such texture";
}

// A game's own program, which knows nothing of the window's rows, draws the
// same whether the frame began in the window's buffer or in the texture:
// drawing with it moves the frame into the texture.
TEST_F(GLDeviceTest, AGameProgramDrawsAlikeInFramesBegunInTheWindow)
{
    const char* vertex = R"(#version 330 core
in vec4 in_Position;
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
void main() { gl_Position = u_projection * (u_view * (u_world * in_Position)); })";
    const char* pixel = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(0.0, 0.0, 1.0, 1.0); })";
    std::string error;
    const GRProgram program = m_device->CreateProgram(vertex, pixel, error);
    ASSERT_NE(program, 0u) << error;
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    const GRVertexLayout layout = ColourLayout();
    const ColourVertex top[] = {{0, 0, 0.5f, 0xFFFF0000}, {32, 0, 0.5f, 0xFFFF0000}, {0, 8, 0.5f, 0xFFFF0000},
                                {32, 0, 0.5f, 0xFFFF0000}, {32, 8, 0.5f, 0xFFFF0000}, {0, 8, 0.5f, 0xFFFF0000}};
    ColourVertex below[6];
    for (int i = 0; i < 6; ++i) below[i] = {top[i].x, top[i].y + 8.0f, 0.5f, 0xFFFFFFFF};
    auto draw = [&] {
        ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, top, 6));
        ASSERT_TRUE(m_device->SetProgram(program));
        ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, below, 6));
        ASSERT_TRUE(m_device->SetProgram(0));
    };
    const uint32_t all = kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil;
    m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
    m_device->Clear(all, 0xFF000000, 1.0f, 0);
    draw();
    const std::vector<uint32_t> begunInWindow = ReadTarget();
    ASSERT_TRUE(m_device->Present());
    // The next frame starts from the last image, in the texture.
    m_device->SetViewport(0, 4, kSize, kSize - 4, 0.0f, 1.0f);
    m_device->Clear(all, 0xFF000000, 1.0f, 0);
    m_device->SetViewport(0, 0, kSize, 4, 0.0f, 1.0f);
    m_device->Clear(all, 0xFF000000, 1.0f, 0);
    m_device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
    draw();
    EXPECT_EQ(ReadTarget(), begunInWindow);
    EXPECT_EQ(begunInWindow[size_t(2) * kSize + 3], 0xFFFF0000u);
    EXPECT_EQ(begunInWindow[size_t(30) * kSize + 3], 0xFF000000u);
    ASSERT_TRUE(m_device->Present());
    m_device->DestroyProgram(program);
}

TEST_F(GLDeviceTest, EveryPrimitiveKindDrawsAndUnknownKindsAreRefused)
{
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    GRVertexLayout layout = ColourLayout();
    const uint32_t white = 0xFFFFFFFF;
    // Each set covers the centre of pixel (5, 5) in the kind's own way.
    const ColourVertex tl = {0, 0, 0, white}, tr = {16, 0, 0, white}, br = {16, 16, 0, white},
                       bl = {0, 16, 0, white};
    const std::vector<ColourVertex> point = {{5.5f, 5.5f, 0, white}};
    const std::vector<ColourVertex> line = {{0, 5.5f, 0, white}, {16, 5.5f, 0, white}};
    const std::vector<ColourVertex> list = {tl, tr, bl, tr, br, bl};
    const std::vector<ColourVertex> strip = {tl, tr, bl, br};
    const std::vector<ColourVertex> fan = {tl, tr, br, bl};
    struct Case {
        int kind;
        const std::vector<ColourVertex>& vertices;
        bool drawn;
    } cases[] = {
        {0, point, false},
        {kGR_PointList, point, true},
        {kGR_LineList, line, true},
        {kGR_LineStrip, line, true},
        {kGR_TriangleList, list, true},
        {kGR_TriangleStrip, strip, true},
        {kGR_TriangleFan, fan, true},
        {kGR_TriangleFan + 1, list, false},
    };
    for (const Case& c : cases) {
        m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
        const int n = int(c.vertices.size());
        EXPECT_EQ(m_device->Draw(GRPrimitive(c.kind), layout, c.vertices.data(), n), c.drawn)
            << "kind " << c.kind;
        EXPECT_EQ(ReadTarget()[5 * kSize + 5], c.drawn ? white : 0xFF000000u) << "kind " << c.kind;
    }
}

// Quads of four vertices over the shared index list: each quad reads its own
// four vertices (also past the list's first size), and is cut into the same
// two triangles as the six-vertex list it stands for.
TEST_F(GLDeviceTest, QuadListsDrawWhatTheirTriangleListsDraw)
{
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    GRVertexLayout layout = ColourLayout();
    auto toTriangles = [](const std::vector<ColourVertex>& quads) {
        std::vector<ColourVertex> list;
        for (size_t q = 0; q + 3 < quads.size(); q += 4)
            for (size_t corner : {0, 1, 2, 2, 3, 0}) list.push_back(quads[q + corner]);
        return list;
    };
    auto drawn = [&](GRPrimitive kind, const std::vector<ColourVertex>& vertices) {
        m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(m_device->Draw(kind, layout, vertices.data(), int(vertices.size())));
        return ReadTarget();
    };

    // One pixel-sized quad of its own colour on every pixel, after 6,000
    // quads off the target: the index list grows, and every quad must take
    // its own vertices.
    std::vector<ColourVertex> cells;
    auto colourOf = [](uint32_t i) { return 0xFF000000u | ((i * 2654435761u) >> 8); };
    for (int i = 0; i < 6000; ++i) {
        const float x = -100.0f - float(i % 50);
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
            cells.push_back({x + float(dx), float(dy), 0.0f, 0xFFFFFFFFu});
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
                cells.push_back({float(x + dx), float(y + dy), 0.0f, colourOf(uint32_t(y * kSize + x))});
    const std::vector<uint32_t> quads = drawn(kGR_QuadList, cells);
    for (int i = 0; i < kSize * kSize; ++i) ASSERT_EQ(quads[size_t(i)], colourOf(uint32_t(i))) << "pixel " << i;

    // A slanted quad with a colour per corner: the cut between its
    // triangles shows in the blend of the corner colours.
    const std::vector<ColourVertex> slanted = {
        {2, 1, 0, 0xFFFF0000}, {30, 6, 0, 0xFF00FF00}, {26, 31, 0, 0xFF0000FF}, {1, 22, 0, 0xFFFFFFFF}};
    EXPECT_EQ(drawn(kGR_QuadList, slanted), drawn(kGR_TriangleList, toTriangles(slanted)));
    // A quad list with a left-over vertex draws its whole quads only.
    std::vector<ColourVertex> withRest = slanted;
    withRest.push_back({0, 0, 0, 0xFFFFFFFF});
    EXPECT_EQ(drawn(kGR_QuadList, withRest), drawn(kGR_TriangleList, toTriangles(slanted)));
}

TEST_F(GLDeviceTest, CullingFollowsScreenWindingAndDepthRunsZeroToOne)
{
    m_device->Clear(kGR_ClearColour | kGR_ClearDepth, 0xFF000000, 1.0f, 0);
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_ZTest, 1);
    GRVertexLayout layout = ColourLayout();
    const uint32_t blue = 0xFF0000FF, white = 0xFFFFFFFF;
    // Clockwise on screen (y down): culled by cull mode 1, kept by cull mode 2.
    ColourVertex clockwise[] = {{0, 0, 0.5f, blue}, {32, 0, 0.5f, blue}, {0, 32, 0.5f, blue}};
    m_device->SetRenderState(kGR_RS_CullMode, 1);
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, clockwise, 3));
    EXPECT_EQ(ReadTarget()[0], 0xFF000000u);
    m_device->SetRenderState(kGR_RS_CullMode, 2);
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, clockwise, 3));
    EXPECT_EQ(ReadTarget()[0], blue);

    // Depth 0.5 was written; z test less-or-equal keeps 0.25 and rejects 0.75,
    // which only holds when z in 0..1 reaches the depth buffer unchanged.
    m_device->SetRenderState(kGR_RS_CullMode, 0);
    ColourVertex far[] = {{0, 0, 0.75f, white}, {32, 0, 0.75f, white}, {0, 32, 0.75f, white}};
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, far, 3));
    EXPECT_EQ(ReadTarget()[0], blue);
    ColourVertex near[] = {{0, 0, 0.25f, white}, {32, 0, 0.25f, white}, {0, 32, 0.25f, white}};
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, near, 3));
    EXPECT_EQ(ReadTarget()[0], white);
}

TEST_F(GLDeviceTest, TextureUpdateReadBackAndCopyKeepRowsAndBytes)
{
    GRTexture texture = m_device->CreateTexture(4, 2, false);
    GRTexture copy = m_device->CreateTexture(4, 4, false);
    ASSERT_NE(texture, 0u);
    const uint32_t source[8] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10,
                                0x11121314, 0x15161718, 0x191A1B1C, 0x1D1E1F20};
    ASSERT_TRUE(m_device->UpdateTexture(texture, 0, 0, 4, 2, source, 16));
    uint32_t back[8] = {};
    ASSERT_TRUE(m_device->ReadTexture(texture, 0, 0, 4, 2, back, 16));
    EXPECT_EQ(std::memcmp(back, source, sizeof back), 0);

    // A rectangle of two pixels from the second row, with a wider pitch.
    uint32_t block[2 * 3] = {};
    ASSERT_TRUE(m_device->ReadTexture(texture, 1, 1, 2, 1, block, 12));
    EXPECT_EQ(block[0], 0x15161718u);
    EXPECT_EQ(block[1], 0x191A1B1Cu);

    ASSERT_TRUE(m_device->CopyRect(texture, 0, 1, 4, 1, copy, 0, 3));
    uint32_t row[4] = {};
    ASSERT_TRUE(m_device->ReadTexture(copy, 0, 3, 4, 1, row, 16));
    EXPECT_EQ(std::memcmp(row, source + 4, sizeof row), 0);

    EXPECT_FALSE(m_device->ReadTexture(texture, 2, 0, 4, 1, back, 16));  // past the right edge
    EXPECT_FALSE(m_device->CopyRect(texture, 0, 0, 4, 2, copy, 1, 0));
    EXPECT_FALSE(m_device->SetRenderTarget(0, texture));  // not made as a target
}

TEST_F(GLDeviceTest, TexturedDrawWithAlphaTest)
{
    GRTexture texture = m_device->CreateTexture(2, 1, false);
    const uint32_t texels[2] = {0xFFFFFFFF, 0x10FFFFFF};  // opaque white, nearly transparent white
    ASSERT_TRUE(m_device->UpdateTexture(texture, 0, 0, 2, 1, texels, 8));
    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    m_device->SetRenderState(kGR_RS_AlphaTest, 1);
    m_device->SetRenderState(kGR_RS_AlphaRef, 0x80);
    m_device->SetRenderState(kGR_RS_AlphaFunc, 7);  // greater or equal
    m_device->SetSamplerState(0, kGR_SS_MagFilter, 0);
    m_device->SetSamplerState(0, kGR_SS_MinFilter, 0);
    m_device->SetTexture(0, texture);

    struct TexturedVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const uint32_t tint = 0xFF00FF00;
    TexturedVertex quad[] = {
        {0, 0, 0, tint, 0, 0}, {32, 0, 0, tint, 1, 0}, {0, 32, 0, tint, 0, 1},
        {32, 0, 0, tint, 1, 0}, {32, 32, 0, tint, 1, 1}, {0, 32, 0, tint, 0, 1},
    };
    const GRVertexElement elements[] = {
        {0, kGR_Float3, kGR_Position, 0},
        {12, kGR_Colour, kGR_Colour0, 0},
        {16, kGR_Float2, kGR_TexCoord, 0},
    };
    GRVertexLayout layout = m_device->CreateVertexLayout(elements, 3, sizeof(TexturedVertex));
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, quad, 6));

    std::vector<uint32_t> pixels = ReadTarget();
    EXPECT_EQ(pixels[5 * kSize + 3], tint);          // left half: the white texel tinted
    EXPECT_EQ(pixels[5 * kSize + 28], 0xFF000000u);  // right half: failed the alpha test
}

TEST_F(GLDeviceTest, LinearFogBlendsTowardsTheFogColourWithDepth)
{
    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    SetPixelProjection();
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    m_device->SetRenderState(kGR_RS_Fog, 1);
    m_device->SetRenderState(kGR_RS_FogTableMode, 3);
    m_device->SetRenderState(kGR_RS_FogColour, 0xFF0000FF);  // blue
    m_device->SetRenderState(kGR_RS_FogStart, bits(0.0f));
    m_device->SetRenderState(kGR_RS_FogEnd, bits(1.0f));
    GRVertexLayout layout = ColourLayout();
    const uint32_t red = 0xFFFF0000;
    ColourVertex near[] = {{0, 0, 0.25f, red}, {32, 0, 0.25f, red}, {0, 32, 0.25f, red}};
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, near, 3));

    // A quarter of the way into the fog: three quarters red, one quarter blue.
    uint32_t pixel = ReadTarget()[0];
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 191, 1);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
    EXPECT_NEAR(int(pixel & 0xFF), 64, 1);

    m_device->SetRenderState(kGR_RS_Fog, 0);
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, near, 3));
    EXPECT_EQ(ReadTarget()[0], red);
}

TEST_F(GLDeviceTest, FogInA2DViewReachesHalfWayAtDepthZero)
{
    GR_State_Init();
    GR_SetViewport(0, 0, kSize, kSize);
    GR_D3D_SetViewProjection(0, 0, kSize, kSize, 0);
    GR_SetFog(true, 0xFF0000, 0, 32000);  // blue, over the 2D view's whole depth range
    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    auto* quad =
        static_cast<ColourVertex*>(GR_AllocVerts(kGR_TriangleFan, nullptr, kGR_Vertex16, 4));
    const uint32_t red = 0xFFFF0000;
    quad[0] = {0, 0, 0, red};
    quad[1] = {kSize, 0, 0, red};
    quad[2] = {kSize, kSize, 0, red};
    quad[3] = {0, kSize, 0, red};
    GR_FlushBatch();
    GR_SetFog(false, 0, 0, 1);

    // Depth 0 lies half-way between the 2D view's near and far planes: half-way into the fog.
    const uint32_t pixel = ReadTarget()[kSize * kSize / 2 + kSize / 2];
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 1) << std::hex << pixel;
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u) << std::hex << pixel;
    EXPECT_NEAR(int(pixel & 0xFF), 127, 1) << std::hex << pixel;
}

TEST_F(GLDeviceTest, ProgramChosenByStatesDrawsAsTheProgramOfEveryFeature)
{
    // The program of every feature reads each feature's uniform: what it
    // draws for a set of states is what the program chosen for them must draw.
    std::string error;
    const GRProgram everyFeature =
        m_device->CreateProgram(GR_GL_BuiltinSource(kGR_GL_BuiltinVertexSource, kGR_GL_AllFeatures).c_str(),
                                GR_GL_BuiltinSource(kGR_GL_BuiltinPixelSource, kGR_GL_AllFeatures).c_str(), error);
    ASSERT_NE(everyFeature, 0u) << error;
    GRTexture texture = m_device->CreateTexture(2, 2, false);
    const uint32_t texels[4] = {0xFFFFFFFF, 0x40FF8000, 0xC00080FF, 0x80808080};
    ASSERT_TRUE(m_device->UpdateTexture(texture, 0, 0, 2, 2, texels, 8));
    struct TexturedVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // Colours, alphas and depths that differ at every corner; then all
    // opaque white (drawn without carrying the colour), and white but for
    // the last vertex (which must still be carried).
    const TexturedVertex coloured[] = {
        {0, 0, 0.1f, 0xFFFF0000, 0, 0},     {32, 0, 0.4f, 0x8000FF00, 1, 0}, {0, 32, 0.6f, 0x400000FF, 0, 1},
        {32, 0, 0.4f, 0x8000FF00, 1, 0},    {32, 32, 0.9f, 0xC0FFFF00, 1, 1}, {0, 32, 0.6f, 0x400000FF, 0, 1},
    };
    TexturedVertex white[6], lastTinted[6];
    for (int v = 0; v < 6; ++v) {
        white[v] = coloured[v];
        white[v].colour = 0xFFFFFFFF;
        lastTinted[v] = white[v];
    }
    lastTinted[5].colour = 0x80FF00FF;
    const std::pair<const char*, const TexturedVertex*> quads[] = {
        {"coloured", coloured}, {"white", white}, {"white but the last", lastTinted}};
    const GRVertexElement elements[] = {
        {0, kGR_Float3, kGR_Position, 0},
        {12, kGR_Colour, kGR_Colour0, 0},
        {16, kGR_Float2, kGR_TexCoord, 0},
    };
    const GRVertexLayout layout = m_device->CreateVertexLayout(elements, 3, sizeof(TexturedVertex));
    const uint32_t fogEnd = 0x3F800000;  // 1.0f
    struct Case {
        const char* name;
        bool textured;
        std::vector<std::pair<int, uint32_t>> states;
    } cases[] = {
        {"plain", false, {}},
        {"textured", true, {}},
        {"flat", true, {{kGR_RS_ShadeMode, 1}}},
        {"alpha test >=", true, {{kGR_RS_AlphaTest, 1}, {kGR_RS_AlphaRef, 0x60}, {kGR_RS_AlphaFunc, 7}}},
        {"alpha test <", false, {{kGR_RS_AlphaTest, 1}, {kGR_RS_AlphaRef, 0x90}, {kGR_RS_AlphaFunc, 2}}},
        {"linear fog", true,
         {{kGR_RS_Fog, 1}, {kGR_RS_FogTableMode, 3}, {kGR_RS_FogColour, 0xFF0000FF}, {kGR_RS_FogEnd, fogEnd}}},
        {"exp fog", false, {{kGR_RS_Fog, 1}, {kGR_RS_FogTableMode, 1}, {kGR_RS_FogColour, 0xFF00FF00}}},
        {"lighting", true, {{kGR_RS_Lighting, 1}}},
        {"everything", true,
         {{kGR_RS_ShadeMode, 1}, {kGR_RS_AlphaTest, 1}, {kGR_RS_AlphaRef, 0x30}, {kGR_RS_AlphaFunc, 5},
          {kGR_RS_Fog, 1}, {kGR_RS_FogTableMode, 3}, {kGR_RS_FogColour, 0xFF808080}, {kGR_RS_FogEnd, fogEnd},
          {kGR_RS_Lighting, 1}}},
    };
    SetPixelProjection();
    m_device->SetSamplerState(0, kGR_SS_MagFilter, 0);
    m_device->SetSamplerState(0, kGR_SS_MinFilter, 0);
    for (const Case& c : cases) {
        for (const auto& [state, value] : c.states) m_device->SetRenderState(state, value);
        m_device->SetTexture(0, c.textured ? texture : 0);
        for (const auto& [colours, quad] : quads) {
            std::vector<uint32_t> drawn[2];
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_TRUE(m_device->SetProgram(pass == 0 ? 0 : everyFeature));
                m_device->Clear(kGR_ClearColour, 0xFF202020, 1.0f, 0);
                ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, quad, 6)) << c.name;
                drawn[pass] = ReadTarget();
            }
            EXPECT_EQ(drawn[0], drawn[1]) << c.name << ", " << colours;
            // (White fails the "<" alpha test everywhere.)
            if (quad == coloured) {
                EXPECT_NE(drawn[0], std::vector<uint32_t>(kSize * kSize, 0xFF202020)) << c.name << " drew nothing";
            }
        }
        m_device->SetProgram(0);
        for (const auto& [state, value] : c.states)
            m_device->SetRenderState(state, state == kGR_RS_ShadeMode ? 2 : 0);
        m_device->SetRenderState(kGR_RS_FogTableMode, 1);
    }
}

TEST(GLDeviceCreation, OffscreenGivesTheSameDeviceAndDisplayFacts)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GR_DeviceContext saved = std::move(g_GRDevice);
    g_GRDevice = GR_DeviceContext();
    bool created = GR_D3D_CreateDevice(nullptr, kSize, kSize, 0);
    if (!created) {
        g_GRDevice = std::move(saved);
        GTEST_SKIP() << "no GL context can be made here";
    }
    EXPECT_NE(dynamic_cast<CGLDevice*>(GR_Device()), nullptr);
    EXPECT_EQ(g_GRDevice.usedWidth, kSize);
    EXPECT_GE(g_GRDevice.renderTargetCount, 1);
    EXPECT_GE(g_GRDevice.caps.maxTextureSize, 2048);
    EXPECT_TRUE(GR_ShadersSupported());
    EXPECT_TRUE(GR_D3D_CheckDevice());
    EXPECT_TRUE(GR_D3D_Reset());

    // The offscreen display has one mode; it can be asked for, never set.
    ASSERT_FALSE(g_GRDevice.adapters.empty());
    const GR_AdapterInfo& adapter = g_GRDevice.adapters[0];
    EXPECT_EQ(Display_GetWidth(), adapter.desktopWidth);
    EXPECT_GT(Display_GetWidth(), 0);
    EXPECT_TRUE(Display_TestAll(Display_GetWidth(), Display_GetHeight(), 0, 0));
    EXPECT_FALSE(Display_TestAll(Display_GetWidth() + 1, 0, 0, 0));
    EXPECT_FALSE(Display_SetAll(Display_GetWidth(), Display_GetHeight(), 0, 0));
    for (const GR_DisplayModeEntry& mode : adapter.modes)
        EXPECT_TRUE(mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32) << int(mode.bitsPerPixel);

    GR_D3D_ReleaseResources();
    EXPECT_EQ(GR_Device(), nullptr);
    g_GRDevice = std::move(saved);
}

} // namespace

// Draws never presented (a long load drawing to a target, say) free no store
// by the frame count: the stream must wait for the device rather than grow
// with everything sent.
TEST_F(GLDeviceTest, WithoutPresentsTheVertexStreamStopsGrowingAndWaits)
{
    auto* device = dynamic_cast<CGLDevice*>(m_device);
    ASSERT_NE(device, nullptr);
    constexpr int kStride = 4096, kVertices = 768;  // 3 MB a draw, off the target
    const GRVertexElement position = {0, kGR_Float3, kGR_Position, 0};
    const GRVertexLayout wide = m_device->CreateVertexLayout(&position, 1, kStride);
    ASSERT_NE(wide, 0u);
    std::vector<float> vertices(size_t(kStride) * kVertices / sizeof(float), -8.0f);
    constexpr int64_t kSent = int64_t(kStride) * kVertices * 60;
    for (int64_t sent = 0; sent < kSent; sent += int64_t(kStride) * kVertices)
        ASSERT_TRUE(m_device->Draw(kGR_TriangleList, wide, vertices.data(), kVertices));
    EXPECT_LT(device->StreamBytesMade(), kSent / 2);
}

// The vertex stream of a long run: frames of a 20,000-sprite scene's vertex
// bytes (2,000 sprites of six 24-byte vertices a draw, as the batcher sends
// them; carried here by fewer, wider vertices, so that the driver has little
// to do with them) reuse the stream's stores: after 2,000 frames the device
// has asked the driver for no more vertex storage than after 200, and a draw
// into a reused store still draws what it was given.
TEST_F(GLDeviceTest, TheVertexStreamsMemoryStaysFlatOverFrames)
{
    auto* device = dynamic_cast<CGLDevice*>(m_device);
    ASSERT_NE(device, nullptr);
    SetPixelProjection();
    m_device->SetRenderState(kGR_RS_AlphaBlend, 0);
    constexpr int kSprites = 20000, kSpritesPerDraw = 2000;
    constexpr int kDrawBytes = kSpritesPerDraw * 6 * 24, kStride = 1200;
    const GRVertexElement position = {0, kGR_Float3, kGR_Position, 0};
    const GRVertexLayout wide = m_device->CreateVertexLayout(&position, 1, kStride);
    ASSERT_NE(wide, 0u);
    // Off the target, so that nothing is drawn.
    std::vector<float> vertices(kDrawBytes / sizeof(float), -8.0f);
    int64_t after200 = 0;
    for (int frame = 1; frame <= 2000; ++frame) {
        for (int sent = 0; sent < kSprites; sent += kSpritesPerDraw)
            ASSERT_TRUE(m_device->Draw(kGR_TriangleList, wide, vertices.data(), kDrawBytes / kStride));
        m_device->EndFrame();
        ASSERT_TRUE(m_device->BeginFrame());
        if (frame == 200) after200 = device->StreamBytesMade();
    }
    const int64_t after2000 = device->StreamBytesMade();
    EXPECT_GT(after200, 0);
    EXPECT_LE(after2000, after200 + after200 / 20) << "storage made after 200 frames: " << after200;

    const GRVertexLayout layout = ColourLayout();
    ASSERT_NE(layout, 0u);
    const uint32_t red = 0xFFFF0000;
    m_device->Clear(kGR_ClearColour, 0xFF000000, 1.0f, 0);
    ColourVertex quad[] = {
        {0, 0, 0.5f, red}, {8, 0, 0.5f, red}, {0, 8, 0.5f, red},
        {8, 0, 0.5f, red}, {8, 8, 0.5f, red}, {0, 8, 0.5f, red},
    };
    ASSERT_TRUE(m_device->Draw(kGR_TriangleList, layout, quad, 6));
    const std::vector<uint32_t> pixels = ReadTarget();
    EXPECT_EQ(pixels[0], red);
    EXPECT_EQ(pixels[size_t(8) * kSize + 8], 0xFF000000u);
}
