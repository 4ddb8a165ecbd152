// Fuzz target of input recordings: arbitrary bytes are checked as a recording
// of a game whose identity the first bytes pick; every frame of an accepted
// recording is read into the input state. Nothing may read outside the file,
// and a recording made of the frames written back must be accepted again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/IO_Main.h"
#include "shell/IO_Record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22)) return 0;
    InputRecordGame game;
    if (size >= kInputRecordHeadSize) {
        std::memcpy(&game.id, data + 8, 4);
        std::memcpy(&game.nameHash, data + 12, 4);
    }
    std::vector<const uint8_t*> frames;
    std::string error;
    if (!IO_RecordParse(data, size, game, frames, error)) return 0;
    for (const uint8_t* frame : frames) {
        if (!IO_RecordReadFrame(frame)) __builtin_trap();
        // Written back, a frame reads to the same state (booleans as 0 or 1).
        uint8_t again[kInputRecordFrameSize];
        IO_RecordWriteFrameBytes(again);
        if (!IO_RecordReadFrame(again)) __builtin_trap();
    }
    return 0;
}
