/*
 * Decodes little-endian values from a borrowed memory block through a bounded cursor. The
 * fixed-width reads all end in read(), which checks the window before it copies and moves the
 * position. Lookups by offset check against the whole block instead and leave both the cursor and
 * the ok flag alone. A failed read, skip or seek clears the ok flag, and no later success sets it
 * again. fail() adds the message, kept per reader and per thread.
 */
#include "foundation/ByteReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/Console.h"
#include "foundation/Utf8.h"

ByteReader::ByteReader(const void* data, size_t size, const char* what)
    : ByteReader(static_cast<const uint8_t*>(data), data ? size : 0, 0, data ? size : 0, what)
{
}

// Takes the bounds unchecked: callers must ensure start <= end <= size, or remaining() would wrap.
ByteReader::ByteReader(const uint8_t* data, size_t size, size_t start, size_t end,
                       const char* what)
    : m_data(data), m_size(size), m_start(start), m_end(end), m_pos(start),
      m_what(what ? what : "data")
{
}

ByteReader ByteReader::Window(size_t start, size_t length, const char* what) const
{
    // Subtracting avoids the wrap that start + length could suffer: with size 10 and start 8, a
    // length of 3 exceeds the 2 left and is refused.
    if (start > m_size || length > m_size - start) {
        // An empty window at the block's end makes later reads fail too. The error is set
        // directly, so LastFailure() and the console don't see it.
        ByteReader bad(m_data, m_size, m_size, m_size, what);
        bad.m_ok = false;
        bad.m_error = std::string(bad.m_what) + ": window outside the data";
        return bad;
    }
    return ByteReader(m_data, m_size, start, start + length, what);
}

ByteReader ByteReader::From(size_t start, const char* what) const
{
    return Window(start, start <= m_size ? m_size - start : 0, what);
}

bool ByteReader::read(void* out, size_t count)
{
    // On failure neither the position nor the output changes.
    if (count > remaining()) {
        m_ok = false;
        return false;
    }
    if (count > 0) std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

bool ByteReader::u8(uint8_t& value)
{
    return read(&value, 1);
}

bool ByteReader::u16(uint16_t& value)
{
    uint8_t b[2];
    if (!read(b, 2)) return false;
    value = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool ByteReader::u32(uint32_t& value)
{
    uint8_t b[4];
    if (!read(b, 4)) return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
            (uint32_t(b[3]) << 24);
    return true;
}

bool ByteReader::s32(int32_t& value)
{
    uint32_t raw;
    if (!u32(raw)) return false;
    value = int32_t(raw);
    return true;
}

bool ByteReader::u64(uint64_t& value)
{
    uint32_t low = 0, high = 0;
    // Checking all eight bytes first keeps a short read from consuming the low half.
    if (remaining() < 8) {
        m_ok = false;
        return false;
    }
    u32(low);
    u32(high);
    value = uint64_t(low) | (uint64_t(high) << 32);
    return true;
}

bool ByteReader::f32(float& value)
{
    uint32_t raw;
    if (!u32(raw)) return false;
    std::memcpy(&value, &raw, 4);
    return true;
}

bool ByteReader::f64(double& value)
{
    uint64_t raw;
    if (!u64(raw)) return false;
    std::memcpy(&value, &raw, 8);
    return true;
}

bool ByteReader::bytes(void* out, size_t count)
{
    return read(out, count);
}

bool ByteReader::skip(size_t count)
{
    if (count > remaining()) {
        m_ok = false;
        return false;
    }
    m_pos += count;
    return true;
}

bool ByteReader::seek(size_t offset)
{
    // An offset equal to the window size is allowed and leaves nothing remaining.
    if (offset > windowSize()) {
        m_ok = false;
        return false;
    }
    m_pos = m_start + offset;
    return true;
}

bool ByteReader::require(uint64_t count, uint64_t itemSize) const
{
    if (itemSize == 0) return true;
    // Dividing avoids an overflowing product: 10 bytes remaining with 4-byte items allow a count
    // of 2, not 3.
    return count <= remaining() / itemSize;
}

bool ByteReader::textAt(uint32_t offset, const char*& text) const
{
    text = nullptr;
    if (offset == 0) return true;
    if (offset >= m_size) return false;
    // The search stops at the block's end, not the window's; the text returned points into the
    // block and lives only as long as it.
    const void* zero = std::memchr(m_data + offset, 0, m_size - offset);
    if (zero == nullptr) return false;
    text = reinterpret_cast<const char*>(m_data + offset);
    return true;
}

bool ByteReader::spanAt(uint64_t offset, uint64_t length, const uint8_t*& span) const
{
    span = nullptr;
    if (offset > m_size || length > m_size - offset) return false;
    span = m_data + offset;
    return true;
}

namespace {

std::string& LastFailureText()
{
    thread_local std::string text;
    return text;
}

} // namespace

const std::string& ByteReader::LastFailure()
{
    return LastFailureText();
}

void ByteReader::ForgetLastFailure()
{
    LastFailureText().clear();
}

bool ByteReader::fail(const char* format, ...)
{
    char message[512] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        // Longer messages are cut to 511 characters plus the terminator.
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
    }
    char where[64];
    // The offset counts from the block's start, even in a window.
    std::snprintf(where, sizeof(where), " at byte %zu", m_pos);
    m_error = std::string(m_what) + ": " + message + where;
    LastFailureText() = m_error;
    m_ok = false;
    // The data's own text (a name, say) must not act on the terminal that shows the debug output.
    g_pDebugConsole->Output("%s\n", Text_EscapeControls(m_error, true).c_str());
    return false;
}
