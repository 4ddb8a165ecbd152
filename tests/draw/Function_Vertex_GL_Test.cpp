// Vertex buffers on the offscreen GL device: a triangle written in each kind
// of vertex format draws the same pixels as the plain primitive path, and a
// frozen buffer draws what it drew before it was frozen. Skipped where no GL
// context can be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Draw_State.h"
#include "draw/Function_Vertex.h"
#include "gpu/GR_Frame.h"
#include "gpu/VertexBuffer.h"
#include "gpu/VertexFormat.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/GLDeviceScope.h"

namespace {

constexpr int kSize = 16;

struct Corner {
    double x, y;
    uint32_t colour;  // engine colour
};
// Pixel (5, 5) lies inside this triangle, whose row at y = 5 runs from about x = 1.6 to x = 11.3.
// Each corner fills a different colour channel, so a format that reads red and blue the wrong way
// round changes the picture.
const Corner kTriangle[3] = {{1, 1, 0x0000FF}, {14, 2, 0x00FF00}, {3, 14, 0xFF0000}};

// Keeps one frame open around each test. Buffers and formats are freed only after that frame has
// ended, while the device still exists.
class VertexGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_gl.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp has skipped, and in that case no frame was started
        // that could be ended here.
        if (m_gl.Device() == nullptr) return;
        GR_D3D_EndFrame(false);
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
    }
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        // This is EXPECT because the ASSERT macros return without a value and do not compile in a
        // function that returns a vector.
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        // Clearing after the read gives the next drawing a black target, so a later match cannot
        // come from pixels left by an earlier drawing.
        Draw_ClearAlpha(0x000000, 1.0f);
        return pixels;
    }
    static double Call(const char* name, const std::vector<double>& numbers = {})
    {
        return CallForReal(name, numbers);
    }

    GLDeviceScope m_gl{kSize, kSize};
    BuiltinRegistryScope m_builtins;
};

// The elements a format is built from, each written with its own writer.
enum Element { Pos2, Pos3, Colour, ARGB, UV, Normal, Float2AsUV, Float1Pad };

// Swaps red and blue and sets full alpha: 0x0000FF becomes 0xFFFF0000, and 0x00FF00 becomes
// 0xFF00FF00. vertex_argb takes this finished word, while vertex_colour takes the engine colour
// and a separate alpha.
double ArgbOf(uint32_t engineColour)
{
    return double(0xFF000000u | ((engineColour & 0xFF) << 16) | (engineColour & 0xFF00) | ((engineColour >> 16) & 0xFF));
}

// Takes the primitive path's picture once as the reference, then builds, fills and submits one
// buffer for each format and compares whole screens. The positions and colours agree throughout;
// the elements a format adds besides them must not alter a pixel.
TEST_F(VertexGLTest, EachFormatDrawsTheTriangleOfThePrimitivePath)
{
    Draw_ClearAlpha(0x000000, 1.0f);
    Draw_PrimitiveBegin(kGR_TriangleList, -1);
    for (const Corner& c : kTriangle) Draw_VertexColour(float(c.x), float(c.y), c.colour, 1.0f);
    Draw_PrimitiveEnd();
    const std::vector<uint32_t> expected = Screen();
    // Two blank screens would also be equal, so the reference must show something. The mask drops
    // alpha, because the cleared background is opaque black and would otherwise count as drawn.
    ASSERT_NE(expected[size_t(5 * kSize + 5)] & 0xFFFFFF, 0u) << "the primitive path drew nothing";

    struct Case {
        const char* name;
        std::vector<Element> elements;
    } cases[] = {
        {"2D position, colour", {Pos2, Colour}},
        {"colour first, 3D position", {Colour, Pos3}},
        {"3D position, ARGB, texture coordinates", {Pos3, ARGB, UV}},
        {"3D position, normal, colour, texture coordinates", {Pos3, Normal, Colour, UV}},
        {"custom: 3D position, float pad, colour, float2 as coordinates", {Pos3, Float1Pad, Colour, Float2AsUV}},
    };
    for (const Case& c : cases) {
        Call("vertex_format_begin");
        for (Element e : c.elements) {
            switch (e) {
            case Pos2: Call("vertex_format_add_position"); break;
            case Pos3: Call("vertex_format_add_position_3d"); break;
            case Colour:
            case ARGB: Call("vertex_format_add_colour"); break;
            case UV: Call("vertex_format_add_texcoord"); break;
            case Normal: Call("vertex_format_add_normal"); break;
            case Float2AsUV: Call("vertex_format_add_custom", {2, 4}); break;
            case Float1Pad: Call("vertex_format_add_custom", {1, 13}); break;
            }
        }
        const double format = Call("vertex_format_end");
        const double vb = Call("vertex_create_buffer");
        Call("vertex_begin", {vb, format});
        for (const Corner& k : kTriangle) {
            // Writes the elements in the order the format declared them, so the switch here must
            // handle the same Element values as the one that built the format.
            for (Element e : c.elements) {
                switch (e) {
                case Pos2: Call("vertex_position", {vb, k.x, k.y}); break;
                case Pos3: Call("vertex_position_3d", {vb, k.x, k.y, 0}); break;
                case Colour: Call("vertex_colour", {vb, double(k.colour), 1}); break;
                case ARGB: Call("vertex_argb", {vb, ArgbOf(k.colour)}); break;
                case UV: Call("vertex_texcoord", {vb, 0.25, 0.5}); break;
                case Normal: Call("vertex_normal", {vb, 0, 0, -1}); break;
                case Float2AsUV: Call("vertex_float2", {vb, 0.5, 0.5}); break;
                case Float1Pad: Call("vertex_float1", {vb, 7}); break;
                }
            }
        }
        Call("vertex_end", {vb});
        EXPECT_EQ(Call("vertex_get_number", {vb}), 3.0) << c.name;
        Call("vertex_submit", {vb, kGR_TriangleList, -1});
        EXPECT_EQ(Screen(), expected) << c.name;

        // Freezing follows the first comparison, so the same vertices are drawn once from the
        // unfrozen buffer and once from the frozen one. The vertex count must survive the change.
        Call("vertex_freeze", {vb});
        Call("vertex_submit", {vb, kGR_TriangleList, -1});
        EXPECT_EQ(Screen(), expected) << c.name << ", frozen";
        EXPECT_EQ(Call("vertex_get_number", {vb}), 3.0) << c.name << ", frozen";
    }
}

TEST_F(VertexGLTest, TheFastWritersFillTheSameBytesInFormatOrder)
{
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    const double format = Call("vertex_format_end");
    const double checked = Call("vertex_create_buffer");
    // A request for 10 bytes gives a buffer of 256, which is the size the growth at the end is
    // worked out from.
    const double fast = Call("vertex_create_buffer_ext", {10});
    EXPECT_EQ(Call("vertex_get_buffer_size", {fast}), 256.0);
    for (bool useFast : {false, true}) {
        const double vb = useFast ? fast : checked;
        // The variant is chosen before vertex_begin, so a whole buffer is filled through one set
        // of writers: true selects the checked ones, false the fast ones.
        Vertex_SelectBuiltinVariants(!useFast);
        Call("vertex_begin", {vb, format});
        // A vertex is 12 bytes, two floats and a colour word. 21 of them take 252 of the 256
        // bytes, so the 22nd forces the buffer to grow; the 396 bytes it then has hold all 360,
        // and it grows just once.
        for (int i = 0; i < 30; ++i) {
            Call("vertex_position", {vb, double(i), double(2 * i)});
            Call("vertex_colour", {vb, 0x336699, 0.5});
        }
        Call("vertex_end", {vb});
    }
    // Puts the checked writers back, as the selection outlives the loop.
    Vertex_SelectBuiltinVariants(true);
    const VertexBuffer* a = VertexBuffer_Get(int32_t(checked));
    const VertexBuffer* b = VertexBuffer_Get(int32_t(fast));
    ASSERT_EQ(a->vertexCount, 30);
    ASSERT_EQ(b->vertexCount, 30);
    ASSERT_EQ(a->writeOffset, 30 * 12);
    ASSERT_EQ(b->writeOffset, 30 * 12);
    // Only the 360 written bytes are compared, since the capacity beyond them holds no vertices.
    EXPECT_EQ(std::vector<uint8_t>(a->data.begin(), a->data.begin() + 360),
              std::vector<uint8_t>(b->data.begin(), b->data.begin() + 360));
    // Grown by half its size plus a vertex at a time, from 256 bytes.
    EXPECT_EQ(b->Capacity(), 256 + 128 + 12);
}

} // namespace
