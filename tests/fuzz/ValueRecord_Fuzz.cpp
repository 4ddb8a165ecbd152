// Fuzz target of value records (the saved game's form of every variable):
// arbitrary bytes read back as one value, and a value that was read written
// again. Nothing may read outside the buffer, recurse without bound or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    if (size < 1 || size > (1u << 20)) return 0;

    // The first byte picks the buffer's alignment, as buffers come in 1, 2, 4 and 8.
    const int32_t alignment = 1 << (data[0] & 3);
    Buffer_Standard buffer(int32_t(size - 1), eBuffer_Fixed, alignment);
    if (size > 1) std::memcpy(buffer.m_pData, data + 1, size - 1);
    buffer.m_usedSize = int32_t(size - 1);

    RValue value = {{0.0}, 0, VALUE_UNDEFINED};
    if (RValue_Deserialise(&value, &buffer)) {
        Buffer_Standard again(16, eBuffer_Grow, alignment);
        RValue_Serialise(&value, &again);
    }
    RValue_Release(&value);
    return 0;
}
