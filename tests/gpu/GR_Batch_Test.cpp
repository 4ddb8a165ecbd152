// The vertex batch on the null device: which requests join one draw call,
// what the draws carry, and that a batch without memory is dropped rather
// than written through null.
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "NullDeviceScope.h"
#include "support/CaptureConsole.h"

namespace {

// Matches the 24-byte vertex type: 12 bytes of position, 4 of colour, 8 of texture coordinates.
// XOf() relies on x being first.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flush comes before the lists are cleared, so that whatever was still pending, dirty
        // states included, does not count in the test's draws and calls.
        GR_State_Init();
        GR_Batch_SetMethod(0);
        GR_FlushBatch();
        m_device->draws.clear();
        m_device->log.clear();
        m_pageA = Texture_CreateRecord(16, 16, 0, kTextureFormatARGB8);
        m_pageB = Texture_CreateRecord(16, 16, 0, kTextureFormatARGB8);
    }
    void TearDown() override
    {
        // The batch goes before the pages, since it may still refer to one of them; the method is
        // put back because it is shared by all tests.
        GR_Batch_FreeAll();
        GR_Batch_SetMethod(0);
        Texture_Free(m_pageA);
        Texture_Free(m_pageB);
    }

    // n vertices of type 24 whose x counts up from `first`.
    void Write(int kind, TextureRecord* page, int n, float first)
    {
        // The memory belongs to the batch and is filled before the flush that sends it. A null
        // here ends only this helper, not the test.
        auto* v = static_cast<Vertex24*>(GR_AllocVerts(kind, page, kGR_Vertex24, n));
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < n; ++i) v[i] = {first + float(i), 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    }

    float XOf(const CNullDevice::DrawRecord& draw, int vertex, int stride = sizeof(Vertex24))
    {
        float x;
        // Copies the bytes, as the recorded draw is a plain byte store with no promise of float
        // alignment. Vertex 6 at the default stride starts at byte 144.
        std::memcpy(&x, draw.vertices.data() + size_t(vertex) * size_t(stride), sizeof x);
        return x;
    }

    NullDeviceScope m_device;
    TextureRecord* m_pageA = nullptr;
    TextureRecord* m_pageB = nullptr;
};

TEST_F(BatchTest, TwoQuadsOfOnePageAreOneDrawOfTwelveVerticesInEveryMethod)
{
    for (int method : {0, 1, 2}) {
        GR_Batch_SetMethod(method);
        m_device->draws.clear();
        // Six vertices each, so vertex 6 of the joined draw is the first of the second request (x
        // = 100) and vertex 11 its last (x = 105).
        Write(kGR_TriangleList, m_pageA, 6, 0.0f);
        Write(kGR_TriangleList, m_pageA, 6, 100.0f);
        GR_FlushBatch();
        ASSERT_EQ(m_device->draws.size(), 1u) << "method " << method;
        const CNullDevice::DrawRecord& draw = m_device->draws[0];
        EXPECT_EQ(draw.primitive, kGR_TriangleList);
        EXPECT_EQ(draw.vertexCount, 12) << "method " << method;
        EXPECT_EQ(draw.texture0, m_pageA->texture) << "method " << method;
        EXPECT_EQ(XOf(draw, 0), 0.0f);
        EXPECT_EQ(XOf(draw, 6), 100.0f) << "method " << method;
        EXPECT_EQ(XOf(draw, 11), 105.0f) << "method " << method;
        // Closes the frame before the loop switches to another method.
        GR_Batch_EndFrame();
    }
}

TEST_F(BatchTest, WhatOpensANewBatch)
{
    struct Case {
        const char* name;
        // Runs while the first request's batch is still open, which is what lets a state change
        // split it.
        void (*between)();
        int secondKind;
        bool otherPage;
        int secondType;
        // Draws expected after the flush: 1 if the second request joined, 2 if it opened a batch
        // of its own.
        size_t draws;
    } cases[] = {
        {"same page, kind and type", [] {}, kGR_TriangleList, false, kGR_Vertex24, 1},
        {"another page", [] {}, kGR_TriangleList, true, kGR_Vertex24, 2},
        {"another kind", [] {}, kGR_LineList, false, kGR_Vertex24, 2},
        {"another vertex type", [] {}, kGR_TriangleList, false, kGR_Vertex16, 2},
        {"a state left changed", [] { GR_RenderState_Set(kGR_RS_AlphaBlend, 0); }, kGR_TriangleList, false,
         kGR_Vertex24, 2},
        {"a state changed and put back",
         [] {
             // Reads the current value first, since an earlier case leaves blending off. Two
             // changes that cancel out must not split the batch: what counts is the value when the
             // next request comes.
             const uint32_t was = GR_RenderState_Get(kGR_RS_AlphaBlend);
             GR_RenderState_Set(kGR_RS_AlphaBlend, was ? 0 : 1);
             GR_RenderState_Set(kGR_RS_AlphaBlend, was);
         },
         kGR_TriangleList, false, kGR_Vertex24, 1},
    };
    for (const Case& c : cases) {
        m_device->draws.clear();
        Write(kGR_TriangleList, m_pageA, 6, 0.0f);
        c.between();
        // Asked for directly, because Write() fills only 24-byte vertices. The contents don't
        // matter, as only draws are counted; six vertices make whole lines and whole triangles, so
        // neither batch is dropped as too short.
        GR_AllocVerts(c.secondKind, c.otherPage ? m_pageB : m_pageA, c.secondType, 6);
        GR_FlushBatch();
        EXPECT_EQ(m_device->draws.size(), c.draws) << c.name;
    }
}

TEST_F(BatchTest, StripsAndFansNeverJoin)
{
    for (int kind : {kGR_LineStrip, kGR_TriangleStrip, kGR_TriangleFan}) {
        m_device->draws.clear();
        // Joining would link the last vertex of one strip to the first of the next and draw shapes
        // nobody asked for.
        Write(kind, m_pageA, 4, 0.0f);
        Write(kind, m_pageA, 4, 10.0f);
        GR_FlushBatch();
        ASSERT_EQ(m_device->draws.size(), 2u) << "kind " << kind;
        EXPECT_EQ(m_device->draws[1].vertexCount, 4);
        EXPECT_EQ(XOf(m_device->draws[1], 0), 10.0f) << "kind " << kind;
    }
}

TEST_F(BatchTest, KindsOutsideTheListDrawAsPoints)
{
    // The values just below and just above the known kinds, 1 to 6. A null page is accepted too.
    for (int kind : {0, 7}) {
        m_device->draws.clear();
        Write(kind, nullptr, 5, 0.0f);
        GR_FlushBatch();
        ASSERT_EQ(m_device->draws.size(), 1u) << "kind " << kind;
        EXPECT_EQ(m_device->draws[0].primitive, kGR_PointList);
        EXPECT_EQ(m_device->draws[0].vertexCount, 5);
    }
}

TEST_F(BatchTest, GivenBackVerticesAreNotDrawnAndShortBatchesDrawNothing)
{
    // Nine vertices less three given back leave two whole triangles.
    Write(kGR_TriangleList, m_pageA, 9, 0.0f);
    GR_ReturnVerts(3);
    GR_FlushBatch();
    ASSERT_EQ(m_device->draws.size(), 1u);
    EXPECT_EQ(m_device->draws[0].vertexCount, 6);

    Write(kGR_TriangleList, m_pageA, 2, 0.0f);  // not one whole triangle
    GR_FlushBatch();
    Write(kGR_TriangleList, m_pageA, 3, 50.0f);
    GR_FlushBatch();
    // The list was not cleared: one draw from the first part, none for the two vertices, one for
    // the last triangle.
    ASSERT_EQ(m_device->draws.size(), 2u);
    EXPECT_EQ(XOf(m_device->draws[1], 0), 50.0f) << "the dropped vertices are not drawn later";
}

// Requests larger than the first ring (294912 bytes) and a ring that wraps:
// every draw still carries exactly the vertices written for it.
TEST_F(BatchTest, LargeRequestsAndWrappingKeepTheVertices)
{
    for (int method : {0, 1, 2}) {
        GR_Batch_SetMethod(method);
        for (int frame = 0; frame < 2; ++frame) {
            m_device->draws.clear();
            // At 24 bytes a vertex these are 360000, 120024, 480024 and 72 bytes, so the first and
            // third exceed the first ring. The second frame repeats them with buffers that have
            // already grown.
            const int sizes[] = {15000, 5001, 20001, 3};
            float first = 0.0f;
            for (int n : sizes) {
                // Points, so that any count is made of whole primitives and nothing is cut off.
                Write(kGR_PointList, m_pageA, n, first);
                GR_FlushBatch();
                // Gives each draw its own range of x. The largest value stays below 2^24, so
                // floats hold it exactly and can be compared for equality.
                first += 1000000.0f;
            }
            ASSERT_EQ(m_device->draws.size(), 4u) << "method " << method;
            for (size_t i = 0; i < 4; ++i) {
                const CNullDevice::DrawRecord& draw = m_device->draws[i];
                ASSERT_EQ(draw.vertexCount, sizes[i]) << "method " << method << " draw " << i;
                EXPECT_EQ(XOf(draw, 0), float(i) * 1000000.0f) << "method " << method << " draw " << i;
                EXPECT_EQ(XOf(draw, sizes[i] - 1), float(i) * 1000000.0f + float(sizes[i] - 1))
                    << "method " << method << " draw " << i;
            }
            GR_Batch_EndFrame();
        }
        // Lets the next method start from small buffers again and go through the same growth.
        GR_Batch_FreeAll();
    }
}

TEST_F(BatchTest, AFlushWithoutABatchStillSendsDirtyStates)
{
    const uint32_t was = GR_RenderState_Get(kGR_RS_FillMode);
    // Picks a value that differs from the current one; setting the same value would leave nothing
    // to send.
    GR_RenderState_Set(kGR_RS_FillMode, was == 2 ? 1 : 2);
    GR_FlushBatch();
    EXPECT_EQ(m_device->CountCalls("SetRenderState"), 1);
    EXPECT_EQ(m_device->CountCalls("Draw"), 0);
    EXPECT_FALSE(GR_State_AnyDirty());
}

TEST_F(BatchTest, ABufferThatCannotBeMadeSkipsTheDrawWithAReport)
{
    for (int method : {0, 1}) {
        // Without freeing, the buffers of the earlier round would still serve and no creation
        // would be tried.
        GR_Batch_FreeAll();
        GR_Batch_SetMethod(method);
        GR_Batch_EndFrame();  // failures are reported once a frame
        m_device->draws.clear();
        ScopedConsoleCapture capture(g_pDebugConsole);
        GR_VertexBuffer_FailCreations(4);  // two requests, two tries each
        // Write() still expects memory here: a caller gets somewhere to write even when the buffer
        // can't be made, and only the draw is left out.
        Write(kGR_TriangleList, m_pageA, 6, 0.0f);
        Write(kGR_TriangleList, m_pageA, 6, 0.0f);
        GR_FlushBatch();
        EXPECT_TRUE(m_device->draws.empty()) << "method " << method;
        EXPECT_NE(capture.Text().find("Can not create vertex buffer of size"), std::string::npos)
            << "method " << method;

        // All four failures are used up by now, so this request's creation succeeds.
        GR_Batch_EndFrame();
        Write(kGR_TriangleList, m_pageA, 6, 0.0f);
        GR_FlushBatch();
        EXPECT_EQ(m_device->draws.size(), 1u) << "the next request makes the buffer, method " << method;
    }
}

TEST_F(BatchTest, FrozenBufferDrawsItsOwnVertices)
{
    GR_VertexBuffer frozen;
    GR_VertexBuffer_Init(&frozen);
    // Room for 3 vertices of 24 bytes, 72 in all; the upload below asks for 172.
    ASSERT_TRUE(GR_VertexBuffer_Create(&frozen, GR_VertexTypeToFVF(kGR_Vertex24), 3, 0));
    const Vertex24 triangle[3] = {{1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}};
    GR_VertexBuffer_Upload(&frozen, triangle, sizeof triangle + 100);  // clipped to the capacity
    // Left open on purpose: the frozen buffer must not overtake vertices requested before it.
    Write(kGR_TriangleList, m_pageA, 3, 50.0f);
    GR_DrawVertexBuffer(kGR_TriangleList, 3, m_pageB, &frozen);
    ASSERT_EQ(m_device->draws.size(), 2u) << "the open batch goes first";
    EXPECT_EQ(m_device->draws[1].texture0, m_pageB->texture);
    EXPECT_EQ(XOf(m_device->draws[1], 2), 3.0f);
    // The test owns this buffer, and the fixture's clean-up doesn't know of it.
    GR_VertexBuffer_Release(&frozen);
}

TEST(BatchVertexTypes, SizesAndPrimitiveCounts)
{
    // A format may also give size 0, as 0x4000 does, so callers can't take a positive size for
    // granted.
    struct SizeCase {
        uint32_t fvf;
        int size;
    } sizes[] = {{GR_VertexTypeToFVF(16), 16}, {GR_VertexTypeToFVF(24), 24}, {GR_VertexTypeToFVF(36), 36},
                 {0x004 | 0x040, 20},          {0x4002, 28},               {0x4000, 0}};
    for (const SizeCase& c : sizes) EXPECT_EQ(GR_FVF_Size(c.fvf), c.size) << std::hex << c.fvf;

    // Kind 2 takes vertices in pairs (5 gives 2), kind 3 one less than n, kind 4 in threes (7
    // gives 2, and 2 gives 0), kinds 5 and 6 two less than n. Kind 9 is unknown and counts like
    // points.
    struct CountCase {
        int kind, n, count;
    } counts[] = {{1, 5, 5}, {2, 5, 2}, {3, 5, 4}, {4, 7, 2}, {5, 5, 3}, {6, 5, 3}, {9, 5, 5}, {4, 2, 0}};
    for (const CountCase& c : counts)
        EXPECT_EQ(GR_PrimitiveCount(c.kind, c.n), c.count) << "kind " << c.kind << " n " << c.n;
}

}  // namespace
