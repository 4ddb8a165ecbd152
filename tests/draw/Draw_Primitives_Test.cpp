// The drawing state and the shapes on the null device: what reaches the
// batch (kind, vertex count, positions, colours) for each shape, the circle
// precision and alpha rules, and the user primitives' limits.
#include "draw/Draw_State.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "code/Code_Function.h"
#include "draw/GR_TPE.h"
#include "foundation/RValue.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"

namespace {

// The parts of a vertex the tests compare, not the device's own layout.
struct V {
    float x, y;
    uint32_t colour;
};

// A submitted draw read back: kind and its vertices' positions and colours.
struct Drawn {
    int kind;
    std::vector<V> v;
};

// Shapes gather in a batch and reach the device only on a flush, where the null device records
// them as draws. The drawing state is global, so it is reset before and after each test.
class DrawPrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GR_State_Init();
        GR_Batch_SetMethod(0);
        // Pushes out anything still batched, so that it lands among the records cleared at the end
        // of SetUp and not in the test's first flush.
        GR_FlushBatch();
        g_DrawState = DrawState();
        // Must follow the assignment, which overwrites the whole state and would undo anything set
        // up before it.
        Draw_Init();
        m_device->draws.clear();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the batches are freed while
        // the device still exists.
        GR_Batch_FreeAll();
        g_DrawState = DrawState();
        Draw_Init();
    }

    // Sends the batch and returns the draws recorded since the last call. The records are cleared
    // at the end, so each call sees only the shapes drawn after the one before.
    std::vector<Drawn> Flush()
    {
        GR_FlushBatch();
        std::vector<Drawn> out;
        for (const CNullDevice::DrawRecord& d : m_device->draws) {
            Drawn drawn{d.primitive, {}};
            // The vertex size isn't recorded, so it is worked out as bytes per vertex; a draw
            // without vertices must not divide by zero.
            const size_t stride = d.vertexCount > 0 ? d.vertices.size() / size_t(d.vertexCount) : 0;
            for (int i = 0; i < d.vertexCount; ++i) {
                const uint8_t* p = d.vertices.data() + size_t(i) * stride;
                V v;
                // Position x and y are the first eight bytes and the colour starts at byte 12; the
                // four bytes between are skipped. Copying avoids reading floats through a byte
                // pointer that may not be aligned.
                std::memcpy(&v.x, p, 4);
                std::memcpy(&v.y, p + 4, 4);
                std::memcpy(&v.colour, p + 12, 4);
                drawn.v.push_back(v);
            }
            out.push_back(drawn);
        }
        m_device->draws.clear();
        return out;
    }

    NullDeviceScope m_device;
};

TEST_F(DrawPrimitivesTest, CirclePrecisionIsClampedToMultiplesOfFour)
{
    // Values round down to a multiple of four and stay within 4 and 64: 30 becomes 28, 65 becomes
    // 64, and 3 or -100 becomes 4.
    struct Case {
        int32_t given, stored;
    } cases[] = {{3, 4}, {65, 64}, {30, 28}, {4, 4}, {24, 24}, {-100, 4}};
    for (const Case& c : cases) {
        // The stored count is also the index of the closing table entry checked below, so a
        // precision of 64 needs 65 entries in each table.
        Draw_SetCirclePrecision(c.given);
        EXPECT_EQ(Draw_GetCirclePrecision(), c.stored) << c.given;
        // The table closes on itself: the last entry is the first point again.
        EXPECT_NEAR(g_DrawState.cosine[c.stored], 1.0f, 1e-5f) << c.given;
        EXPECT_NEAR(g_DrawState.sine[c.stored], 0.0f, 1e-5f) << c.given;
    }
}

TEST_F(DrawPrimitivesTest, AlphaIsStoredAsATruncatedByte)
{
    // The product with 255 is cut, not rounded: 0.999 gives 254.7 and so 254, and 0.5 gives 127.
    // NaN ends as 0.
    struct Case {
        float alpha;
        int32_t stored;
    } cases[] = {{0.5f, 127}, {2.0f, 255},   {-1.0f, 0},
                 {1.0f, 255}, {0.999f, 254}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        Draw_SetAlpha(c.alpha);
        EXPECT_EQ(g_DrawState.alpha, c.stored) << c.alpha;
        // The getter works from the stored byte, so an alpha of 0.5 comes back as 127 / 255, about
        // 0.498.
        EXPECT_FLOAT_EQ(Draw_GetAlpha(), float(c.stored) / 255.0f) << c.alpha;
        // The alpha is held twice, on its own and as the top byte of the draw colour, and both
        // must change together.
        EXPECT_EQ(g_DrawState.colour >> 24, uint32_t(c.stored)) << c.alpha;
    }
}

TEST_F(DrawPrimitivesTest, ColourKeepsItsChannelsWhateverTheAlpha)
{
    // Alpha is set first to show that setting a colour keeps it; further down, setting alpha again
    // must keep the colour.
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x123456);
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(g_DrawState.colour, 0x7F563412u); // vertex order, draw alpha on top
    Draw_SetAlpha(1.0f);
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);

    // The colour given here replaces the draw colour but still takes the draw alpha, by now back
    // at full.
    Draw_PointColour(0.0f, 0.0f, 0x0000FF);
    const auto drawn = Flush();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].v[0].colour, 0xFFFF0000u); // opaque red as a vertex colour
}

TEST_F(DrawPrimitivesTest, ShapesBecomeTheirKindAndVertexCount)
{
    // Expected draws are listed in the order they are made. SetUp leaves the circle precision at
    // 24, so a filled circle has 24 * 3 = 72 vertices and its outline 24 + 1 = 25, the last
    // closing the loop. The filled round rectangle has a centre, 24 + 4 rim points, as
    // neighbouring quarters don't share theirs, and a closing point: 30. A plain outline adds its
    // four corners as points in a second draw.
    struct Case {
        const char* name;
        void (*draw)();
        std::vector<std::pair<int, size_t>> draws; // kind, vertices
    } cases[] = {
        {"point", [] { Draw_Point(1, 2); }, {{kGR_PointList, 1}}},
        {"line", [] { Draw_Line(0, 0, 5, 5); }, {{kGR_LineList, 2}}},
        {"wide line", [] { Draw_LineWidth(0, 0, 10, 0, 4); }, {{kGR_TriangleFan, 4}}},
        {"rectangle outline",
         [] { Draw_Rectangle(0, 0, 9, 9, true); },
         {{kGR_LineStrip, 5}, {kGR_PointList, 4}}},
        {"rectangle", [] { Draw_Rectangle(0, 0, 9, 9, false); }, {{kGR_TriangleList, 6}}},
        {"colour rectangle",
         [] { Draw_RectangleColour(0, 0, 9, 9, 1, 2, 3, 4, false); },
         {{kGR_TriangleFan, 5}}},
        {"triangle outline", [] { Draw_Triangle(0, 0, 5, 0, 0, 5, true); }, {{kGR_LineStrip, 4}}},
        {"triangle", [] { Draw_Triangle(0, 0, 5, 0, 0, 5, false); }, {{kGR_TriangleList, 3}}},
        {"circle", [] { Draw_Circle(10, 10, 5, false); }, {{kGR_TriangleList, 72}}},
        {"circle outline", [] { Draw_Circle(10, 10, 5, true); }, {{kGR_LineStrip, 25}}},
        {"roundrect", [] { Draw_RoundRect(0, 0, 40, 20, 10, 10, false); }, {{kGR_TriangleFan, 30}}},
        {"roundrect outline",
         [] { Draw_RoundRect(0, 0, 40, 20, 10, 10, true); },
         {{kGR_LineStrip, 30}}},
        {"arrow", [] { Draw_Arrow(0, 0, 20, 0, 5); }, {{kGR_LineList, 2}, {kGR_TriangleList, 3}}},
        {"button", [] { Draw_Button(0, 0, 20, 20, true); }, {{kGR_TriangleList, 12}}},
        {"zero wide line", [] { Draw_LineWidth(3, 3, 3, 3, 4); }, {}},
        {"zero arrow", [] { Draw_Arrow(3, 3, 3, 3, 4); }, {}},
    };
    for (const Case& c : cases) {
        c.draw();
        const auto drawn = Flush();
        // Stops the test on a mismatch, since the loop below indexes both lists. For the
        // zero-length shapes both are empty and the loop does nothing.
        ASSERT_EQ(drawn.size(), c.draws.size()) << c.name;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].kind, c.draws[i].first) << c.name << " draw " << i;
            EXPECT_EQ(drawn[i].v.size(), c.draws[i].second) << c.name << " draw " << i;
        }
    }
}

TEST_F(DrawPrimitivesTest, RectangleEdgesFollowThePixelOffset)
{
    // A filled rectangle covers 0..10 both ways, corners given in either order.
    for (bool swapped : {false, true}) {
        if (swapped)
            Draw_Rectangle(9, 9, 0, 0, false);
        else
            Draw_Rectangle(0, 0, 9, 9, false);
        const auto drawn = Flush();
        ASSERT_EQ(drawn.size(), 1u);
        // Start values far outside the shape, so the first vertex replaces them all.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const V& v : drawn[0].v) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        EXPECT_EQ(minX, 0.0f) << swapped;
        // The far edge is 9 + 1 = 10, as the last pixel is covered too. The one belongs to the
        // larger coordinate: added to the second corner as given, the swapped call would span 1 to
        // 9.
        EXPECT_EQ(maxX, 10.0f) << swapped;
        EXPECT_EQ(minY, 0.0f) << swapped;
        EXPECT_EQ(maxY, 10.0f) << swapped;
    }
    // The coloured form nudges a whole far edge off the pixel boundary.
    struct Case {
        // The pixel offset makes 10 into 11, a whole number, so 0.01 is added. 10.5 becomes 11.5,
        // which is off the boundary already and stays.
        float x2, right;
    } cases[] = {{10.0f, 11.01f}, {10.5f, 11.5f}};
    for (const Case& c : cases) {
        Draw_RectangleColour(0, 0, c.x2, 5, 0xFF, 0xFF00, 0xFF0000, 0, false);
        const auto drawn = Flush();
        ASSERT_EQ(drawn.size(), 1u);
        // Vertex 1 is the far end of the first edge, so its x is the right side.
        EXPECT_FLOAT_EQ(drawn[0].v[1].x, c.right) << c.x2;
        EXPECT_EQ(drawn[0].v[0].colour, 0xFFFF0000u) << c.x2;
        EXPECT_EQ(drawn[0].v[1].colour, 0xFF00FF00u) << c.x2;
        EXPECT_EQ(drawn[0].v[2].colour, 0xFF0000FFu) << c.x2;
        // The fifth vertex closes the fan and must repeat the first, or the last triangle would
        // blend towards another colour.
        EXPECT_EQ(drawn[0].v[4].colour, drawn[0].v[0].colour) << c.x2;
    }
}

TEST_F(DrawPrimitivesTest, CirclePointsLieOnTheRadiusAndCloseTheRim)
{
    // Eight steps make eight triangles of three vertices, 24 in all. Each triangle starts with the
    // centre, followed by two rim points.
    Draw_SetCirclePrecision(8);
    Draw_CircleColour(20, 30, 10, 0x0000FF, 0x00FF00, false);
    auto drawn = Flush();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].v.size(), 24u);
    for (size_t t = 0; t < 8; ++t) {
        const V& centre = drawn[0].v[3 * t];
        EXPECT_EQ(centre.x, 21.0f); // the centre carries the pixel offset
        EXPECT_EQ(centre.y, 31.0f);
        EXPECT_EQ(centre.colour, 0xFFFF0000u);
        for (int k = 1; k <= 2; ++k) {
            const V& rim = drawn[0].v[3 * t + size_t(k)];
            // The distance is taken from the offset centre, so it is the bare radius.
            EXPECT_NEAR(std::hypot(rim.x - 21.0f, rim.y - 31.0f), 10.0f, 1e-4f) << t;
            EXPECT_EQ(rim.colour, 0xFF00FF00u);
        }
    }
    EXPECT_NEAR(drawn[0].v[1].x, 31.0f, 1e-4f); // the rim starts at angle 0

    // The precision of 8 still holds, so the outline has 8 + 1 points. The box gives a centre of
    // 20, 10 and radii of 20 and 10. Point 2 of 8 is a quarter turn on, at y = 10 + 10, plus 1 for
    // the offset.
    Draw_Ellipse(0, 0, 40, 20, true);
    drawn = Flush();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].v.size(), 9u);
    EXPECT_NEAR(drawn[0].v[8].x, drawn[0].v[0].x, 1e-4f);
    EXPECT_NEAR(drawn[0].v[8].y, drawn[0].v[0].y, 1e-4f);
    EXPECT_NEAR(drawn[0].v[2].y, 21.0f, 1e-4f); // a quarter round: the bottom of the box
}

TEST_F(DrawPrimitivesTest, RoundRectCornersAreClampedToTheBox)
{
    // The lowest precision gives one step per corner and so two points for each: with the centre
    // and the closing point, 1 + 8 + 1 = 10 vertices.
    Draw_SetCirclePrecision(4);
    // A corner wider than the box uses the box's width: the arcs' centres meet
    // at the middle, so every rim point lies within the box.
    Draw_RoundRect(0.5f, 0.5f, 10.5f, 4.5f, 50, 50, false);
    const auto drawn = Flush();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].v.size(), 10u);
    for (const V& v : drawn[0].v) {
        // The box runs from 0.5 to 10.5 across and the offset moves it to 1.5 to 11.5. Unclamped
        // corners of 50 would throw points far outside it.
        EXPECT_GE(v.x, 1.5f - 1e-4f);
        EXPECT_LE(v.x, 11.5f + 1e-4f);
    }
    // Vertex 0 is the centre of the fan, so the rim begins at 1.
    EXPECT_EQ(drawn[0].v[9].x, drawn[0].v[1].x); // the rim closes on its first vertex
}

TEST_F(DrawPrimitivesTest, ArrowHeadIsNoLongerThanTheLine)
{
    Draw_Arrow(0, 0, 10, 0, 50);
    const auto drawn = Flush();
    // The shaft is the first draw and the head the second.
    ASSERT_EQ(drawn.size(), 2u);
    // size 10 on a line of length 10: the head's back corners sit at the start.
    EXPECT_FLOAT_EQ(drawn[1].v[0].x, 1.0f);
    // Vertex 1 is the tip, at the line's end of 10 plus the offset. The head's half width is a
    // third of its clamped size, so vertex 0 lies 10 / 3 to the side of the line.
    EXPECT_FLOAT_EQ(drawn[1].v[1].x, 11.0f);
    EXPECT_FLOAT_EQ(drawn[1].v[0].y, 1.0f + 10.0f / 3.0f);
}

TEST_F(DrawPrimitivesTest, HealthbarFillsByAmount)
{
    // The bar is 100 wide, so the amount reads directly as its right edge: 50 ends at 50 in the
    // middle colour, and 150 is held to 100 in the maximum colour. Amounts of 0 and below draw the
    // back alone.
    struct Case {
        float amount;
        size_t fills;    // filled rectangles after the back
        float barRight;  // right edge of the bar before the offset, when drawn
        uint32_t colour; // bar colour as a vertex colour
    } cases[] = {
        {0.0f, 0, 0.0f, 0},
        {-5.0f, 0, 0.0f, 0},
        {50.0f, 1, 50.0f, 0xFF00FF00u},
        {150.0f, 1, 100.0f, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        // Back black; min red, mid green, max blue (engine colours).
        Draw_Healthbar(0, 0, 100, 10, c.amount, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0, true,
                       false);
        const auto drawn = Flush();
        // One fan per rectangle; fans never merge, so each is a draw.
        ASSERT_EQ(drawn.size(), 1 + c.fills) << c.amount;
        // Without a fill there is no second draw to look at.
        if (c.fills == 0) continue;
        const V& corner = drawn[1].v[1];
        // The right edge gets the offset of 1 and, being whole, the same nudge of 0.01 as the
        // coloured rectangle.
        EXPECT_NEAR(corner.x, c.barRight + 1.0f + 0.01f, 1e-4f) << c.amount;
        EXPECT_EQ(corner.colour, c.colour) << c.amount;
    }
}

TEST_F(DrawPrimitivesTest, UserPrimitivesKeepAtMost1001Vertices)
{
    Draw_PrimitiveBegin(kGR_PointList, -1);
    for (int i = 0; i < 1005; ++i)
        Draw_Vertex(float(i), 0);
    // The first 1001 vertices are kept and the last four dropped without ending the primitive; the
    // x of 1000 at index 1000 below confirms which ones stay.
    EXPECT_EQ(g_DrawState.primitiveCount, 1001);
    Draw_PrimitiveEnd();
    auto drawn = Flush();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].v.size(), 1001u);
    EXPECT_EQ(drawn[0].v[1000].x, 1000.0f); // no pixel offset on user vertices

    // Two vertices are too few for a triangle list and draw nothing. Five in a line list all go
    // through, though the last has no partner. Kind 9 draws nothing even with six vertices.
    struct Case {
        int kind, vertices;
        size_t drawn;
    } cases[] = {
        {kGR_TriangleList, 2, 0}, {kGR_LineList, 5, 5}, {kGR_TriangleFan, 3, 3}, {9, 6, 0}};
    for (const Case& c : cases) {
        Draw_PrimitiveBegin(c.kind, -1);
        for (int i = 0; i < c.vertices; ++i)
            Draw_VertexColour(float(i), 1, 0x0000FF, 0.5f);
        Draw_PrimitiveEnd();
        drawn = Flush();
        // A primitive that is turned away leaves no draw record at all, which counts as zero
        // vertices.
        const size_t count = drawn.empty() ? 0 : drawn[0].v.size();
        EXPECT_EQ(count, c.drawn) << "kind " << c.kind;
        if (count > 0) {
            EXPECT_EQ(drawn[0].v[0].colour, 0x7FFF0000u) << "kind " << c.kind;
        }
    }
}

TEST_F(DrawPrimitivesTest, IllegalPrimitiveTextureIsAFatalReportAndDrawsUntextured)
{
    ErrorCapture errors;
    Draw_PrimitiveBegin(kGR_TriangleList, 5000);
    // Take must also empty the capture, or the check at the end of the test would still find this
    // report.
    EXPECT_NE(errors.Take().find("Illegal texture supplied."), std::string::npos);
    EXPECT_EQ(g_DrawState.primitiveTexture, -1);
    for (int i = 0; i < 3; ++i)
        Draw_VertexTexture(float(i), 0, 0.5f, 0.5f);
    Draw_PrimitiveEnd();
    const auto drawn = Flush();
    // The three vertices still make one draw, even though they carry texture coordinates.
    ASSERT_EQ(drawn.size(), 1u);

    // -1 is "no texture" and reports nothing.
    Draw_PrimitiveBegin(kGR_TriangleList, -1);
    EXPECT_TRUE(errors.Empty());
}

TEST_F(DrawPrimitivesTest, EntryTextureCoordinatesMapIntoThePage)
{
    const int page = GR_Texture_CreateFromData(
        64, 32, std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu).data(), 64 * 32 * 4);
    ASSERT_GE(page, 0);
    // Static so that the captureless lambda below can name it. It is filled by a separate
    // assignment because a static initialiser runs once, while the page number may differ on each
    // run.
    static TPE entry;
    entry = TPE{16, 8, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
    DrawTextureHooks hooks;
    hooks.entryFromHandle = [](int64_t handle) -> const TPE* {
        return handle == 99999 ? &entry : nullptr;
    };
    Draw_SetTextureHooks(hooks);

    Draw_PrimitiveBegin(kGR_PointList, 99999);
    // The state keeps the page the entry lies on, not the handle that was passed.
    EXPECT_EQ(g_DrawState.primitiveTexture, page);
    Draw_VertexTexture(0, 0, 1.0f, 0.5f);
    // The entry starts at 16, 8 on the page and is 8 by 8. So u is (16 + 1.0 * 8) / 64 and v is (8
    // + 0.5 * 8) / 32.
    EXPECT_FLOAT_EQ(g_DrawState.primitive[0].u, 24.0f / 64.0f);
    EXPECT_FLOAT_EQ(g_DrawState.primitive[0].v, 12.0f / 32.0f);
    Draw_PrimitiveEnd();
    // The batch is flushed directly because the fixture's Flush keeps no texture and clears the
    // records this test still needs.
    GR_FlushBatch();
    ASSERT_EQ(m_device->draws.size(), 1u);
    EXPECT_EQ(m_device->draws[0].texture0, GR_Texture_Get(page)->texture);
    m_device->draws.clear();

    // The default hooks go back in before the page is freed, so no lookup can still reach an entry
    // that names it.
    Draw_SetTextureHooks(DrawTextureHooks());
    GR_Texture_Free(page);
}

// Both spellings of a colour builtin are one routine, and a call goes
// through to the drawing state.
TEST_F(DrawPrimitivesTest, BuiltinsReachTheDrawingState)
{
    Builtins_RegisterAll();
    // Gives null for a name that isn't registered. The check for null in the loop is needed
    // because two missing names would otherwise compare as equal.
    auto routine = [](const char* name) {
        int id = -1;
        TRoutine r = nullptr;
        if (Function_Find(name, &id)) Function_GetInfo(id, nullptr, &r, nullptr, nullptr);
        return r;
    };
    const char* pairs[][2] = {{"draw_set_colour", "draw_set_color"},
                              {"draw_get_colour", "draw_get_color"},
                              {"draw_rectangle_colour", "draw_rectangle_color"},
                              {"draw_vertex_texture_colour", "draw_vertex_texture_color"}};
    for (const auto& pair : pairs) {
        ASSERT_NE(routine(pair[0]), nullptr) << pair[0];
        EXPECT_EQ(routine(pair[0]), routine(pair[1])) << pair[0];
    }

    RValue args[1], result;
    RValue_SetReal(&args[0], double(0x0000FF));
    routine("draw_set_color")(result, nullptr, nullptr, 1, args);
    RValue_SetReal(&args[0], 0.5);
    routine("draw_set_alpha")(result, nullptr, nullptr, 1, args);
    // Red moves to bits 16 to 23 and the 0.5 alpha, stored as 127, becomes the top byte 0x7F.
    EXPECT_EQ(g_DrawState.colour, 0x7FFF0000u);
    routine("draw_get_colour")(result, nullptr, nullptr, 0, args);
    // The builtin returns the bare 24-bit colour, without the alpha that Draw_GetColour carries in
    // its top byte.
    EXPECT_EQ(result.val, double(0x0000FF));
    RValue_SetReal(&args[0], 30.0);
    routine("draw_set_circle_precision")(result, nullptr, nullptr, 1, args);
    EXPECT_EQ(Draw_GetCirclePrecision(), 28);
    Function_Free();
}

} // namespace
