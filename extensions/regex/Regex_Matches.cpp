// A match is one byte when it begins fewer than 8 bytes after the end of the
// one before and is shorter than 16 (high bit clear: the distance in bits 4-6,
// the length in bits 0-3), else kLong and both numbers in base-128 digits,
// lowest first, each with its high bit set while more follow.
#include "Regex_Matches.h"

namespace {

constexpr uint8_t kLong = 0x80;

void PutNumber(std::vector<uint8_t>& bytes, size_t value)
{
    for (; value >= 0x80; value >>= 7) bytes.push_back(uint8_t(value | 0x80));
    bytes.push_back(uint8_t(value));
}

size_t GetNumber(const std::vector<uint8_t>& bytes, size_t& offset)
{
    size_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const uint8_t byte = bytes[offset++];
        value |= size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

} // namespace

void RegexMatchList::Clear()
{
    m_bytes.clear();
    m_marks.clear();
    m_count = m_lastEnd = 0;
    m_readIndex = 0;
    m_read = {};
}

void RegexMatchList::Reserve(size_t length)
{
    // Every match but one at the end moves on by at least a byte, and one
    // that takes more than a byte here spans at least 8 of the input.
    m_bytes.reserve(length + 2);
    m_marks.reserve(length / kMarkEvery + 2);
}

void RegexMatchList::Add(size_t begin, size_t end)
{
    if (m_count % kMarkEvery == 0) m_marks.push_back({m_bytes.size(), m_lastEnd});
    const size_t distance = begin - m_lastEnd, length = end - begin;
    if (distance < 8 && length < 16) {
        m_bytes.push_back(uint8_t(distance << 4 | length));
    } else {
        m_bytes.push_back(kLong);
        PutNumber(m_bytes, distance);
        PutNumber(m_bytes, length);
    }
    m_lastEnd = end;
    ++m_count;
}

RegexMatch RegexMatchList::Next(Cursor& cursor) const
{
    const uint8_t first = m_bytes[cursor.offset++];
    size_t distance = size_t(first >> 4), length = size_t(first & 0x0F);
    if (first == kLong) {
        distance = GetNumber(m_bytes, cursor.offset);
        length = GetNumber(m_bytes, cursor.offset);
    }
    const size_t begin = cursor.end + distance;
    cursor.end = begin + length;
    return {begin, cursor.end};
}

RegexMatch RegexMatchList::At(size_t index) const
{
    if (index != m_readIndex) {
        m_readIndex = index - index % kMarkEvery;
        m_read = m_marks[index / kMarkEvery];
        for (; m_readIndex < index; ++m_readIndex) Next(m_read);
    }
    ++m_readIndex;
    return Next(m_read);
}
