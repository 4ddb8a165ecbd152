/*
 * Records the input state of each step to a file and plays such a file back in place of live
 * input. IO_OpenRecordFile picks the mode from the switches; recording then adds one frame and its
 * hash per IO_RecordWriteFrame, while playback loads and checks the whole file first and
 * IO_PlaybackReadFrame steps through s_frames. Those entries point into the s_playback block, so
 * the two must be dropped together. IO_RecordWriteFrameBytes and IO_RecordReadFrame have to walk
 * the fields in the same order, because a frame carries no field names or offsets.
 */
#include "shell/IO_Record.h"

#include <cstdio>
#include <cstring>

#include "code/GameData_Info.h"
#include "data/LoadSave.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Hashing.h"
#include "shell/IO_Main.h"
#include "shell/Run_CommandLine.h"

namespace {

constexpr char kMagic[4] = {'F', 'L', 'I', 'R'};
// Each frame is followed by the four bytes of its hash.
constexpr size_t kFrameRecord = kInputRecordFrameSize + 4;

bool s_recording = false;
bool s_playing = false;
std::FILE* s_file = nullptr;
LoadSaveBlock s_playback;
std::vector<const uint8_t*> s_frames;
size_t s_nextFrame = 0;

template <size_t N>
bool ReadBools(ByteReader& r, bool (&to)[N])
{
    uint8_t bytes[N];
    // All N bytes are read before the table is written, so a failed read leaves it as it was. Any
    // non-zero byte counts as true.
    if (!r.bytes(bytes, N)) return false;
    for (size_t i = 0; i < N; ++i) to[i] = bytes[i] != 0;
    return true;
}

// Writes low byte first through a moving pointer, so 0x1234 goes out as 34 12 whatever the
// machine's byte order. Nothing checks bounds: the buffer must fit everything written.
struct Writer {
    uint8_t* at;
    void bytes(const void* from, size_t n)
    {
        std::memcpy(at, from, n);
        at += n;
    }
    void u16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void s32(int32_t v)
    {
        const uint32_t u = uint32_t(v);
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        bytes(b, 4);
    }
    void flag(bool v) { *at++ = v ? 1 : 0; }
};

void CloseFile()
{
    // s_playing and s_recording keep their values here. IO_OpenRecordFile relies on that when it
    // refuses a file: playback stays on with no frames, which shuts live input out.
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
    s_playback.reset();
    s_frames.clear();
    s_nextFrame = 0;
}

} // namespace

InputRecordGame IO_RecordCurrentGame()
{
    // The newline keeps the border between the names in the hash: "ab" with "c" and "a" with "bc"
    // would otherwise give the same text.
    const std::string names = g_GameDataHeader.gameName + "\n" + g_GameDataHeader.displayName;
    return {uint32_t(g_GameDataHeader.gameId), MurmurHash3(names.data(), int(names.size()), 0)};
}

bool IO_RecordParse(const uint8_t* data, size_t size, const InputRecordGame& game,
                    std::vector<const uint8_t*>& frames, std::string& error)
{
    // The frames filled in below are pointers into data, not copies, so the caller must keep data
    // alive as long as it uses them.
    frames.clear();
    ByteReader r(data, size, "input recording");
    char magic[4];
    uint32_t frameSize = 0, id = 0, nameHash = 0;
    if (!r.bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not an input recording";
        return false;
    }
    if (!r.u32(frameSize) || !r.u32(id) || !r.u32(nameHash)) {
        error = "the head is cut short";
        return false;
    }
    if (frameSize != kInputRecordFrameSize) {
        error = "frames of " + std::to_string(frameSize) + " bytes, not " + std::to_string(kInputRecordFrameSize);
        return false;
    }
    if (id != game.id || nameHash != game.nameHash) {
        error = "recorded with another game";
        return false;
    }
    // Frames count from 0: two whole records and a few bytes more are reported as cut inside frame
    // 2. A head with no frames after it passes.
    if (r.remaining() % kFrameRecord != 0) {
        error = "cut inside frame " + std::to_string(r.remaining() / kFrameRecord);
        return false;
    }
    while (r.remaining() > 0) {
        const uint8_t* frame = nullptr;
        uint32_t hash = 0;
        // spanAt yields a pointer to the frame without moving the reader, so skip has to step over
        // it to reach the hash.
        if (!r.spanAt(r.blockOffset(), kInputRecordFrameSize, frame) || !r.skip(kInputRecordFrameSize) ||
            !r.u32(hash)) {
            error = "cut inside frame " + std::to_string(frames.size());
            return false;
        }
        if (MurmurHash3(frame, int(kInputRecordFrameSize), 0) != hash) {
            error = "frame " + std::to_string(frames.size()) + " is damaged";
            frames.clear();
            return false;
        }
        frames.push_back(frame);
    }
    return true;
}

bool IO_RecordReadFrame(const uint8_t* frame)
{
    InputState& s = g_InputState;
    ByteReader r(frame, kInputRecordFrameSize, "input frame");
    // Once a read fails, ok stays false and the remaining fields keep their old values, while
    // those already read stay changed. The key map and the positions of devices above 0 are not
    // part of a frame.
    bool ok = r.u16(s.lastChar);
    for (uint16_t& unit : s.keyboardString) ok = ok && r.u16(unit);
    ok = ok && r.s32(s.lastKey) && r.s32(s.currentKey);
    ok = ok && ReadBools(r, s.held) && ReadBools(r, s.released) && ReadBools(r, s.pressed);
    for (MouseDeviceState& m : s.mouse) ok = ok && r.s32(m.lastButton);
    for (MouseDeviceState& m : s.mouse) ok = ok && r.s32(m.button);
    using Table = bool (MouseDeviceState::*)[kIOMouseButtons];
    for (Table table : {&MouseDeviceState::held, &MouseDeviceState::released, &MouseDeviceState::pressed})
        for (MouseDeviceState& m : s.mouse) ok = ok && ReadBools(r, m.*table);
    uint8_t flag = 0;
    // The comma expression stores the flag and still yields true; without it, a wheel that did not
    // move would end the chain as if the read had failed.
    for (MouseDeviceState& m : s.mouse) ok = ok && r.u8(flag) && ((m.wheelUp = flag != 0), true);
    for (MouseDeviceState& m : s.mouse) ok = ok && r.u8(flag) && ((m.wheelDown = flag != 0), true);
    ok = ok && r.s32(s.cursorScreenX) && r.s32(s.cursorScreenY) && r.s32(s.mouse[0].x) && r.s32(s.mouse[0].y);
    // The string's last unit stays its terminator whatever the file says.
    s.keyboardString[kIOKeyboardStringUnits - 1] = 0;
    return ok;
}

void IO_RecordWriteFrameBytes(uint8_t (&frame)[kInputRecordFrameSize])
{
    const InputState& s = g_InputState;
    // The writes add up to 3034 bytes: 2052 for the characters, 8 for the keys, 768 key flags, 80
    // for button numbers, 90 button flags, 20 wheel flags and 16 for positions. A change here
    // needs the same change in kInputRecordFrameSize and the reader.
    Writer w{frame};
    w.u16(s.lastChar);
    for (uint16_t unit : s.keyboardString) w.u16(unit);
    w.s32(s.lastKey);
    w.s32(s.currentKey);
    for (const bool* table : {s.held, s.released, s.pressed})
        for (int32_t k = 0; k < kIOKeyCount; ++k) w.flag(table[k]);
    for (const MouseDeviceState& m : s.mouse) w.s32(m.lastButton);
    for (const MouseDeviceState& m : s.mouse) w.s32(m.button);
    using Table = bool (MouseDeviceState::*)[kIOMouseButtons];
    for (Table table : {&MouseDeviceState::held, &MouseDeviceState::released, &MouseDeviceState::pressed})
        for (const MouseDeviceState& m : s.mouse)
            for (bool b : m.*table) w.flag(b);
    for (const MouseDeviceState& m : s.mouse) w.flag(m.wheelUp);
    for (const MouseDeviceState& m : s.mouse) w.flag(m.wheelDown);
    w.s32(s.cursorScreenX);
    w.s32(s.cursorScreenY);
    w.s32(s.mouse[0].x);
    w.s32(s.mouse[0].y);
}

void IO_OpenRecordFile()
{
    const RunnerSwitches& switches = g_RunnerSwitches;
    CloseFile();
    s_playing = switches.playbackInput;
    // Playback wins when both switches are set.
    s_recording = switches.recordInput && !s_playing;
    if ((!s_playing && !s_recording) || switches.inputFile.empty()) return;
    const char* name = switches.inputFile.c_str();
    if (s_recording) {
        s_file = std::fopen(name, "w+b");
        if (s_file == nullptr) return;
        // setvbuf has to come before any other operation on the stream.
        std::setvbuf(s_file, nullptr, _IONBF, 0);
        const InputRecordGame game = IO_RecordCurrentGame();
        uint8_t head[kInputRecordHeadSize];
        Writer w{head};
        w.bytes(kMagic, 4);
        w.s32(int32_t(kInputRecordFrameSize));
        w.s32(int32_t(game.id));
        w.s32(int32_t(game.nameHash));
        std::fwrite(head, 1, sizeof head, s_file);
        return;
    }
    size_t size = 0;
    s_playback = LoadSave_ReadWholeFile(name, &size);
    // This text stands for a failed load; IO_RecordParse replaces it when the content is refused.
    std::string error = "cannot be opened";
    if (s_playback == nullptr ||
        !IO_RecordParse(s_playback.get(), size, IO_RecordCurrentGame(), s_frames, error)) {
        // Refused whole: the game gets no input at all, as with a missing file.
        g_pDebugConsole->Output("Input playback refused: %s: %s\n", name, error.c_str());
        CloseFile();
    }
}

bool IO_PlaybackReadFrame()
{
    if (!s_playing) return false;
    // Past the last frame nothing is read but the answer stays true, so live input does not take
    // over and held keys remain as that frame left them.
    if (s_nextFrame < s_frames.size()) IO_RecordReadFrame(s_frames[s_nextFrame++]);
    return true;
}

void IO_RecordWriteFrame()
{
    if (!s_recording || s_file == nullptr) return;
    uint8_t record[kFrameRecord];
    // A view of the record's first part, so the frame is built in place with room for the hash
    // behind it.
    uint8_t(&frame)[kInputRecordFrameSize] = *reinterpret_cast<uint8_t(*)[kInputRecordFrameSize]>(record);
    IO_RecordWriteFrameBytes(frame);
    Writer w{record + kInputRecordFrameSize};
    // Computed after the frame is filled, over its bytes alone, just as IO_RecordParse checks it.
    w.s32(int32_t(MurmurHash3(record, int(kInputRecordFrameSize), 0)));
    std::fwrite(record, 1, sizeof record, s_file);
    std::fflush(s_file);
}

void IO_CloseRecordFile()
{
    CloseFile();
    // With the mode off, IO_PlaybackReadFrame returns false and IO_Update samples live input
    // again.
    s_playing = s_recording = false;
}
