// Recording the keyboard and mouse state of every step into a file, and
// playing such a file back in place of live input. The file opens with a
// 16-byte head: "FLIR", the frame size (3034), the game's id and a hash of
// its names, so that a recording of another game is refused. Each frame is
// the 3034-byte copy of the input state followed by its 32-bit hash, so that
// a damaged or cut file is refused whole, with a line on the debug console,
// before any of it reaches the game. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kInputRecordFrameSize = 3034;
constexpr size_t kInputRecordHeadSize = 16;

// The game's identity in a recording's head.
struct InputRecordGame {
    uint32_t id = 0;
    uint32_t nameHash = 0;
};
InputRecordGame IO_RecordCurrentGame();

// Checks a whole recording and splits it into frames; false with the reason
// in error when it is not one of this game's whole recordings.
bool IO_RecordParse(const uint8_t* data, size_t size, const InputRecordGame& game,
                    std::vector<const uint8_t*>& frames, std::string& error);
// One frame into the current input state, and the state into a frame.
bool IO_RecordReadFrame(const uint8_t* frame);
void IO_RecordWriteFrameBytes(uint8_t (&frame)[kInputRecordFrameSize]);

// The services of the input sampling (IOServices): open at IO_Init from the
// command line's switches, one frame a step, close at IO_End.
void IO_OpenRecordFile();
bool IO_PlaybackReadFrame();
void IO_RecordWriteFrame();
void IO_CloseRecordFile();
