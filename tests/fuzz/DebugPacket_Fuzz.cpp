// Fuzz target of the debugger's request reader: arbitrary bytes after a
// request head whose length is right, answered as a connected debugger's
// request would be. Nothing may read outside the request, and a reply's
// length word must be its size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "debugger/Debug_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 65536) return 0;
    std::vector<uint8_t> request(16 + size - 4);
    const uint32_t head[3] = {0xbe11c0de, 44, uint32_t(request.size())};
    std::memcpy(request.data(), head, 12);
    std::memcpy(request.data() + 12, data, size);
    const uint8_t* reply = nullptr;
    size_t length = 0;
    if (Debug_AnswerRequest(request.data(), request.size(), &reply, &length) && reply != nullptr) {
        uint32_t announced = 0;
        std::memcpy(&announced, reply + 4, 4);
        if (announced != length) __builtin_trap();
    }
    Debug_SetPaused(false);
    Debug_ClearBreakpoints();
    return 0;
}
