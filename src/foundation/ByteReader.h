// The one reader of outside bytes (game data, saved games, buffers, network
// frames). It knows where its data ends, never reads past it, and reports
// where it failed. A reader has a window [start, end) for sequential reads
// inside a larger block whose offsets (texts, records at data offsets) are
// checked against the whole block. Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader {
public:
    // A reader over the whole block.
    ByteReader(const void* data, size_t size, const char* what);
    // A reader over [start, start + length) of the block; false from ok() when
    // that window does not lie inside the block.
    ByteReader Window(size_t start, size_t length, const char* what) const;
    // A reader from a block offset to the end of the block (a record whose
    // length is not known before it is read).
    ByteReader From(size_t start, const char* what) const;

    bool u8(uint8_t& value);
    bool u16(uint16_t& value);
    bool u32(uint32_t& value);
    bool s32(int32_t& value);
    bool u64(uint64_t& value);
    bool f32(float& value);
    bool f64(double& value);
    bool bytes(void* out, size_t count);
    bool skip(size_t count);
    // Moves to an offset of the window (0 is its start).
    bool seek(size_t offset);
    // True when count items of itemSize bytes remain in the window: the check
    // before trusting a count for an allocation or a loop.
    bool require(uint64_t count, uint64_t itemSize) const;

    // The zero-terminated text at a block offset (0 gives null text and true);
    // false when the offset or its terminator lies outside the block.
    bool textAt(uint32_t offset, const char*& text) const;
    // A pointer into the block at an offset with `length` bytes behind it.
    bool spanAt(uint64_t offset, uint64_t length, const uint8_t*& span) const;

    size_t position() const { return m_pos - m_start; }
    size_t remaining() const { return m_end - m_pos; }
    size_t windowSize() const { return m_end - m_start; }
    // Offset of the read position from the start of the block.
    size_t blockOffset() const { return m_pos; }
    const uint8_t* block() const { return m_data; }
    size_t blockSize() const { return m_size; }
    bool ok() const { return m_ok; }

    // Records "<what>: <message> at byte <offset>", writes it to the debug
    // console, and answers false so a loader can `return r.fail(...)`.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& error() const { return m_error; }
    // The text of the last fail() on this thread, from any reader: a loader
    // whose readers hand only true or false up names what stopped it. Empty
    // after ForgetLastFailure.
    static const std::string& LastFailure();
    static void ForgetLastFailure();

private:
    ByteReader(const uint8_t* data, size_t size, size_t start, size_t end, const char* what);
    bool read(void* out, size_t count);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_start;
    size_t m_end;
    size_t m_pos;
    const char* m_what;
    bool m_ok = true;
    std::string m_error;
};
