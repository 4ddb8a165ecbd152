// Buffers and surfaces on the null device: bytes set into a surface come back
// unchanged through another buffer with row gaps, and a copy that would reach
// outside the buffer, or a surface or buffer that is not there, touches
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "BufferBytes.h"
#include "data/Buffer_Manager.h"
#include "gpu/GR_Surface.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

class BufferSurface : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Texture_ResetTable();
        // 3 × 2 pixels: rows of 12 bytes.
        surface = Surface_Create(3, 2, -1);
        ASSERT_GE(surface, 0);
    }
    void TearDown() override
    {
        Buffer_FreeAll();
        Surface_FreeAll();
        GR_Texture_FreeAll();
    }

    // A fixed buffer of the size, every byte kUntouched.
    int32_t Filled(int32_t size)
    {
        RValue result =
            CallBuiltin("buffer_create", {MakeReal(size), MakeReal(eBuffer_Fixed), MakeReal(1)});
        const int32_t index = RValue_ToInt32(&result);
        Put(*Buffer_FromIndex(index), std::vector<uint8_t>(size_t(size), kUntouched));
        return index;
    }
    void Call(const char* name, int32_t buffer, int32_t surfaceId, int32_t offset, int32_t rowGap)
    {
        CallAndDescribe(name, {MakeReal(buffer), MakeReal(surfaceId), MakeReal(0), MakeReal(offset),
                               MakeReal(rowGap)});
    }
    std::vector<uint32_t> Pixels() { return Surface_GrabPixels(surface, 0, 0, 3, 2); }

    NullDeviceScope device;
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    int32_t surface = -1;
};

TEST_F(BufferSurface, BytesSetIntoASurfaceComeBackRowByRowWithTheGap)
{
    const int32_t source = Filled(4 + 24);
    std::vector<uint8_t> pixelBytes(24);
    for (size_t i = 0; i < pixelBytes.size(); ++i) pixelBytes[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> bytes(4, kUntouched);
    bytes.insert(bytes.end(), pixelBytes.begin(), pixelBytes.end());
    Put(*Buffer_FromIndex(source), bytes);
    Call("buffer_set_surface", source, surface, 4, 99);  // the row gap is not used when setting

    // Offset 1, then row 0, a gap of 2, row 1: exactly the buffer's 27 bytes.
    const int32_t dest = Filled(27);
    Call("buffer_get_surface", dest, surface, 1, 2);
    std::vector<uint8_t> expected(27, kUntouched);
    std::copy(pixelBytes.begin(), pixelBytes.begin() + 12, expected.begin() + 1);
    std::copy(pixelBytes.begin() + 12, pixelBytes.end(), expected.begin() + 15);
    EXPECT_EQ(Bytes(*Buffer_FromIndex(dest)), expected);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(BufferSurface, ACopyThatWouldReachOutsideTheBufferTouchesNothing)
{
    struct Case {
        const char* name;
        int32_t size, offset, rowGap;
    };
    const Case cases[] = {
        {"buffer_get_surface", 27, 2, 2},            // one byte past the end
        {"buffer_get_surface", 24, -1, 0},           // before the start
        {"buffer_get_surface", 24, 0, -30},          // the last row before the start
        {"buffer_get_surface", 24, 0x7FFFFFF0, 0},   // an end past 32 bits
        {"buffer_get_surface", 24, 0, 0x7FFFFFF0},
        {"buffer_set_surface", 24, 1, 0},
        {"buffer_set_surface", 24, -4, 0},
        {"buffer_set_surface", 24, 0x7FFFFFF0, 0},
    };
    const std::vector<uint32_t> before = Pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " size " << c.size << " offset " << c.offset);
        const int32_t buffer = Filled(c.size);
        Call(c.name, buffer, surface, c.offset, c.rowGap);
        EXPECT_EQ(Bytes(*Buffer_FromIndex(buffer)),
                  std::vector<uint8_t>(size_t(c.size), kUntouched));
        EXPECT_EQ(Pixels(), before);
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
}

TEST_F(BufferSurface, AMissingSurfaceOrBufferIsFatal)
{
    const int32_t buffer = Filled(64);
    for (const char* name : {"buffer_get_surface", "buffer_set_surface"}) {
        SCOPED_TRACE(name);
        Call(name, buffer, surface + 9, 0, 0);
        EXPECT_NE(errors.Take().find("surface does not exist " + std::to_string(surface + 9)),
                  std::string::npos);
        Call(name, buffer + 5, surface, 0, 0);
        EXPECT_NE(errors.Take().find("Illegal Buffer Index " + std::to_string(buffer + 5)),
                  std::string::npos);
        EXPECT_EQ(Bytes(*Buffer_FromIndex(buffer)), std::vector<uint8_t>(64, kUntouched));
    }
}

} // namespace
