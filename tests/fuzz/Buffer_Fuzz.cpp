// Fuzz target of buffers: arbitrary bytes choose a buffer (kind, alignment,
// size) and its first contents, then drive a series of typed and raw reads,
// writes, seeks, peeks, pokes, copies, fills, resizes, digests, base64 and
// inflation with offsets and sizes taken from the bytes. Nothing may read or
// write outside a block, loop without end or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"

namespace {

// The bytes left, read from the front.
struct Input {
    const uint8_t* data;
    size_t size;
    // A growing buffer grows to whatever offset it is sent to, and a wrapping
    // one fills and digests round and round for any size: the ends of the
    // range would only measure the allocator or the clock there.
    bool bounded = false;

    uint8_t U8()
    {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Small signed numbers mostly, with the ends of the range now and then.
    int32_t Number()
    {
        const uint8_t pick = U8();
        if (pick == 0xFF) return bounded ? 4096 : INT32_MAX;
        if (pick == 0xFE) return bounded ? -4096 : INT32_MIN;
        return int32_t(int8_t(U8())) * ((pick & 3) + 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    if (size < 3 || size > (1u << 16)) return 0;
    Input in{data, size};

    const int32_t kind = in.U8() % 5;
    const int32_t alignment = 1 << (in.U8() % 5);
    const int32_t bufferSize = in.U8() % 64;
    IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(bufferSize, alignment))
                                           : new Buffer_Standard(bufferSize, kind, alignment);
    in.bounded = kind == eBuffer_Grow || kind == eBuffer_Wrap;
    Buffer_Standard other(in.U8() % 16, (in.U8() & 1) * eBuffer_Wrap, 1);
    buffer->WriteBytes(in.data, 1, int32_t(in.size / 2));
    buffer->Seek(eBuffer_SeekStart, 0);

    RValue value = {{0.0}, 0, VALUE_REAL};
    for (int step = 0; step < 256 && in.size > 0; ++step) {
        const int32_t type = in.U8() % 15;
        switch (in.U8() % 16) {
        case 0: RValue_Release(&value); RValue_SetReal(&value, in.Number()); buffer->Write(type, &value); break;
        case 1: buffer->Read(type, &value); break;
        case 2: buffer->Seek(in.U8() % 4, in.Number()); break;
        case 3: buffer->Peek(in.Number(), type, &value); break;
        case 4: RValue_Release(&value); RValue_SetReal(&value, in.Number()); buffer->Poke(in.Number(), type, &value); break;
        case 5: buffer->Copy(in.Number(), in.Number(), &other, in.Number()); break;
        case 6: other.Copy(in.Number(), in.Number(), buffer, in.Number()); break;
        case 7: RValue_Release(&value); RValue_SetReal(&value, in.Number());
                buffer->Fill(in.Number(), in.Number(), type, &value, in.Number() % 9, in.U8() & 1); break;
        case 8: buffer->Resize(in.U8() % 80); break;
        case 9: buffer->MD5(&value, in.Number(), in.Number() % 256); break;
        case 10: buffer->SHA1(&value, in.Number(), in.Number() % 256); break;
        case 11: buffer->Base64Encode(&value, in.Number(), in.Number()); break;
        case 12: {
            char text[32] = {};
            for (int i = 0; i < 31 && in.size > 0; ++i) text[i] = char(in.U8() | 1);
            buffer->Base64Decode(text, in.Number(), in.Number());
            break;
        }
        case 13: {
            int32_t length = 0;
            if (uint8_t* block = buffer->Decompress(&length)) MemoryManager_Free(block);
            if (uint8_t* block = buffer->Compress(in.Number(), in.Number(), &length)) MemoryManager_Free(block);
            break;
        }
        case 14: {
            uint8_t bytes[96];
            buffer->ReadBytes(bytes, 1 + in.U8() % 3, in.U8() % 32);
            break;
        }
        default: {
            RValue_Release(&value);
            RValue_SetString(&value, "fz");
            buffer->Write(type, &value);
            char* text = IBuffer_ReadString(buffer);
            if (text != nullptr) MemoryManager_Free(text);
            break;
        }
        }
    }
    RValue_Release(&value);
    delete buffer;
    return 0;
}
