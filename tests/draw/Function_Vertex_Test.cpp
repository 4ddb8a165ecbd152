// The vertex-format and vertex-buffer builtins without a device: building
// formats and their refusals, the checked writers' element order, and the
// bytes moved between buffers and vertex buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "gpu/VertexBuffer.h"
#include "gpu/VertexFormat.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

namespace {

// Frees vertex buffers, formats and plain buffers after each test, so that none of them reaches
// the next one. Call goes through the registered builtins by name, as a script would, and refusals
// are read back as text from m_errors.
class VertexTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Buffer_FreeAll();
    }
    static double Call(const char* name, const std::vector<double>& numbers = {})
    {
        return CallForReal(name, numbers);
    }
    // position, colour and two texture coordinate sets: 2 + 1 + 2 + 2 words.
    static double PosColourTwoUV()
    {
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        Call("vertex_format_add_texcoord");
        Call("vertex_format_add_texcoord");
        return Call("vertex_format_end");
    }

    BuiltinRegistryScope m_builtins;
    // Take hands over the text gathered so far and empties the capture, so each check sees only
    // the messages raised since the one before it.
    ErrorCapture m_errors;
};

// Walks through the life of a format: begin, add, end, delete, and the refusal each step gives
// when it is called out of turn.
TEST_F(VertexTest, FormatsGetRisingIdsAndRefuseTooManyOrNoElements)
{
    const double first = PosColourTwoUV();
    // Seven words of four bytes each make 28.
    EXPECT_EQ(VertexFormat_Get(int32_t(first))->vertexSize, 28);
    Call("vertex_format_delete", {first});
    EXPECT_EQ(VertexFormat_Get(int32_t(first)), nullptr);
    const double second = PosColourTwoUV();
    EXPECT_EQ(second, first + 1) << "ids are not reused";
    EXPECT_TRUE(m_errors.Take().empty());

    Call("vertex_format_begin");
    // The second begin is refused but leaves the first format open, which is why the 32 additions
    // that follow raise no message.
    Call("vertex_format_begin");
    EXPECT_NE(m_errors.Take().find("still creating another one"), std::string::npos);
    // 32 is the most a format takes. The normal added next would be the 33rd; it is refused, and
    // the format can still be ended with the 32 it has.
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_custom", {1, 5});
    EXPECT_TRUE(m_errors.Take().empty());
    Call("vertex_format_add_normal");
    EXPECT_NE(m_errors.Take().find("vertex_format_add_normal(): Too many elements"), std::string::npos);
    // 32 elements make a format, but more than a device layout takes: it has
    // no device elements, so drawing it sends nothing.
    const double wide = Call("vertex_format_end");
    ASSERT_GE(wide, 0.0);
    EXPECT_TRUE(VertexFormat_Get(int32_t(wide))->native.empty());

    Call("vertex_format_begin");
    // Ending an empty format returns -1 and also closes it, so the next end complains that none
    // was started.
    EXPECT_EQ(Call("vertex_format_end"), -1.0);
    EXPECT_NE(m_errors.Take().find("it has no elements"), std::string::npos);
    EXPECT_EQ(Call("vertex_format_end"), -1.0);
    EXPECT_NE(m_errors.Take().find("you haven't started one yet"), std::string::npos);
    Call("vertex_format_add_position");
    EXPECT_NE(m_errors.Take().find("vertex_format_add_position(): haven't started a new format."), std::string::npos);
    // No format is open at this point, yet the message is about the type, and in the next call
    // about the usage. Type 1 was accepted above, so there only the 15 can be at fault.
    Call("vertex_format_add_custom", {7, 1});
    EXPECT_NE(m_errors.Take().find("illegal types"), std::string::npos);
    Call("vertex_format_add_custom", {1, 15});
    EXPECT_NE(m_errors.Take().find("illegal usage"), std::string::npos);
}

// Writes one vertex twice, in format order into a and shuffled into b, and expects equal bytes.
// The second half goes through the mistakes the checked writers report.
TEST_F(VertexTest, CheckedWritersTakeElementsInAnyOrderAndFillRepeatsInFormatOrder)
{
    const double format = PosColourTwoUV();
    const double a = Call("vertex_create_buffer");
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {a, format});
    Call("vertex_position", {a, 1, 2});
    Call("vertex_colour", {a, 0x112233, 1});
    Call("vertex_texcoord", {a, 3, 4});
    Call("vertex_texcoord", {a, 5, 6});
    Call("vertex_end", {a});
    Call("vertex_begin", {b, format});
    // With two texture coordinate elements in the format, the first call fills the first of them
    // and the next call the second, whatever is written in between. So (3, 4) lands at byte 12 and
    // (5, 6) at byte 20, as in buffer a.
    Call("vertex_texcoord", {b, 3, 4});
    Call("vertex_colour", {b, 0x112233, 1});
    Call("vertex_texcoord", {b, 5, 6});
    Call("vertex_position", {b, 1, 2});
    Call("vertex_end", {b});
    EXPECT_TRUE(m_errors.Take().empty());
    const VertexBuffer* va = VertexBuffer_Get(int32_t(a));
    const VertexBuffer* vb = VertexBuffer_Get(int32_t(b));
    EXPECT_EQ(0, std::memcmp(va->data.data(), vb->data.data(), 28));
    uint32_t colour = 0;
    // The colour follows the two position floats, hence offset 8.
    std::memcpy(&colour, va->data.data() + 8, 4);
    EXPECT_EQ(colour, 0xFF332211u) << "blue and red swapped into place, alpha on top";

    Call("vertex_begin", {a, format});
    Call("vertex_texcoord", {a, 1, 1});
    Call("vertex_texcoord", {a, 1, 1});
    // Both coordinate sets of this vertex are already filled, so a third has no element left to go
    // to.
    Call("vertex_texcoord", {a, 1, 1});
    EXPECT_NE(m_errors.Take().find("element already written"), std::string::npos);
    Call("vertex_normal", {a, 0, 0, 1});
    EXPECT_NE(m_errors.Take().find("does not contain selected type"), std::string::npos);
    // Position and colour are still open in this vertex, so ending here is reported.
    Call("vertex_end", {a});
    EXPECT_NE(m_errors.Take().find("Must finish writing vertex before end."), std::string::npos);

    // vertex_end closed b further up, so a write needs a new vertex_begin first.
    Call("vertex_position", {b, 1, 1});
    EXPECT_NE(m_errors.Take().find("Must use vertex_begin()"), std::string::npos);
    Call("vertex_freeze", {b});
    // A frozen buffer cannot be begun again. It can still be named in vertex_submit, where the
    // complaint is about the primitive type 6 and not about the buffer.
    Call("vertex_begin", {b, format});
    EXPECT_NE(m_errors.Take().find("Illegal vertex buffer specified"), std::string::npos);
    Call("vertex_submit", {b, 6, -1});
    EXPECT_NE(m_errors.Take().find("vertex_submit: Primitive type error."), std::string::npos);
}

// fsl_release_mode(1) puts the fast writers in place, which check nothing
// but what keeps a write safe: a format deleted after vertex_begin stops
// them without a message (the checked writers report it), and the vertex
// they were writing is never counted.
TEST_F(VertexTest, ReleaseModeSelectsTheFastWritersWhichStopAtADeletedFormat)
{
    const double format = PosColourTwoUV();
    const double vb = Call("vertex_create_buffer");
    Call("fsl_release_mode", {1});
    Call("vertex_position", {vb, 1, 2});
    EXPECT_TRUE(m_errors.Take().empty()) << "a fast writer does not ask for vertex_begin";

    // Starts writing afresh after the stray write above; the offset of 8 checked below counts only
    // the position written from here on.
    Call("vertex_begin", {vb, format});
    Call("vertex_position", {vb, 1, 2});
    Call("vertex_format_delete", {format});
    // Another format may take the deleted one's memory.
    const double other = PosColourTwoUV();
    // Carries on from the colour, the element due after the position. If the writes were let
    // through, 2000 rounds of 28 bytes would run far past a small buffer, so an offset that stays
    // at 8 shows that each of them was dropped.
    for (int i = 0; i < 2000; ++i) {
        Call("vertex_colour", {vb, 0x112233, 1});
        Call("vertex_texcoord", {vb, 3, 4});
        Call("vertex_texcoord", {vb, 5, 6});
        Call("vertex_position", {vb, 1, 2});
    }
    EXPECT_TRUE(m_errors.Take().empty());
    EXPECT_EQ(Call("vertex_get_number", {vb}), 0.0);
    EXPECT_EQ(VertexBuffer_Get(int32_t(vb))->writeOffset, 8) << "only the write before the deletion";

    // Returns to the checked writers, which report the same dead format instead of passing over
    // it.
    Call("fsl_release_mode", {0});
    Call("vertex_position", {vb, 1, 2});
    EXPECT_NE(m_errors.Take().find("VERTEX BUILDER: vertex format invalid"), std::string::npos);
    Call("vertex_format_delete", {other});
}

// Moves vertices from a buffer to a vertex buffer and back, then lists what is refused. Each byte
// holds its own index, so a copied byte tells where it came from.
TEST_F(VertexTest, BuffersAndVertexBuffersExchangeWholeVerticesOnly)
{
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_colour");
    const double format = Call("vertex_format_end");  // 16 bytes a vertex

    const double buffer = Call("buffer_create", {40, 0, 1});
    IBuffer* b = Buffer_FromIndex(int32_t(buffer));
    for (int i = 0; i < 40; ++i) b->m_pData[i] = uint8_t(i);
    // The bytes were written straight into m_pData, so the used size has to be set by hand. The
    // conversion goes by this size and not by the 40 bytes allocated: with 32 used, further down,
    // the same buffer is accepted as two vertices.
    b->m_usedSize = 40;
    // 40 bytes are two vertices and a half: refused, no vertex buffer made.
    EXPECT_EQ(Call("vertex_create_buffer_from_buffer", {buffer, format}), -1.0);
    EXPECT_NE(m_errors.Take().find("not a whole number of vertices"), std::string::npos);
    EXPECT_EQ(VertexBuffer_Get(0), nullptr);
    // A range past the end of a fixed buffer is refused too.
    EXPECT_EQ(Call("vertex_create_buffer_from_buffer_ext", {buffer, format, 16, 2}), -1.0);
    EXPECT_NE(m_errors.Take().find("outside the buffer"), std::string::npos);

    b->m_usedSize = 32;
    const double vb = Call("vertex_create_buffer_from_buffer", {buffer, format});
    ASSERT_GE(vb, 0.0);
    EXPECT_EQ(Call("vertex_get_number", {vb}), 2.0);
    // The two vertices need only 32 bytes, but the vertex buffer is made with 256.
    EXPECT_EQ(Call("vertex_get_buffer_size", {vb}), 256.0);

    // Asks for five vertices from vertex 1 on. Only one is left there, so the copy is 16 bytes
    // long and holds the values 16 to 31.
    const double copy = Call("buffer_create_from_vertex_buffer_ext", {vb, 0, 1, 1, 5});
    ASSERT_GE(copy, 0.0);
    const IBuffer* c = Buffer_FromIndex(int32_t(copy));
    ASSERT_EQ(c->m_size, 16) << "the count is cut to the vertices left";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c->m_pData[i], uint8_t(16 + i));

    const double dest = Call("buffer_create", {8, 1, 1});
    // Two vertices of 16 bytes placed at offset 4 need 36 bytes, while the destination starts with
    // 8.
    Call("buffer_copy_from_vertex_buffer", {vb, 0, 2, dest, 4});
    const IBuffer* d = Buffer_FromIndex(int32_t(dest));
    ASSERT_GE(d->m_size, 36) << "a grow buffer grows for the copy";
    for (int i = 0; i < 32; ++i) EXPECT_EQ(d->m_pData[4 + i], uint8_t(i));
    EXPECT_TRUE(m_errors.Take().empty());

    struct Case {
        std::vector<double> args;
        const char* message;
    } refusals[] = {
        {{99, 0, 1}, "Specified vertex buffer doesn't exist."},
        {{vb, 0, 0}, "Illegal alignment size"},
    };
    for (const Case& r : refusals) {
        EXPECT_EQ(Call("buffer_create_from_vertex_buffer", r.args), -1.0);
        EXPECT_NE(m_errors.Take().find(r.message), std::string::npos) << r.message;
    }
    const double empty = Call("vertex_create_buffer");
    EXPECT_EQ(Call("buffer_create_from_vertex_buffer", {empty, 0, 1}), -1.0);
    EXPECT_NE(m_errors.Take().find("Can't create buffer from empty vertex buffer."), std::string::npos);
    // Freezing comes last because the cases above still read from vb, and a frozen buffer can no
    // longer be copied out.
    Call("vertex_freeze", {vb});
    EXPECT_EQ(Call("buffer_create_from_vertex_buffer", {vb, 0, 1}), -1.0);
    EXPECT_NE(m_errors.Take().find("frozen"), std::string::npos);
}

} // namespace
