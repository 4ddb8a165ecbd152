#include "game/Records_Reader.h"

#include <cmath>
#include <cstring>

namespace {

// A cursor over the payload that refuses to move past its end.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Left() const { return m_size - m_at; }
    bool U8(uint8_t& value)
    {
        if (Left() < 1) return false;
        value = m_data[m_at++];
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (Left() < 4) return false;
        value = uint32_t(m_data[m_at]) | uint32_t(m_data[m_at + 1]) << 8 | uint32_t(m_data[m_at + 2]) << 16 |
                uint32_t(m_data[m_at + 3]) << 24;
        m_at += 4;
        return true;
    }
    bool F64(double& value)
    {
        if (Left() < 8) return false;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | m_data[m_at + size_t(i)];
        std::memcpy(&value, &bits, sizeof(value));
        m_at += 8;
        return true;
    }
    // A text up to its zero byte; false when the payload ends first.
    bool Text(std::string& value)
    {
        const auto* start = m_data + m_at;
        const void* zero = std::memchr(start, 0, Left());
        if (zero == nullptr) return false;
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - start);
        value.assign(reinterpret_cast<const char*>(start), length < kRecordsNameMax ? length : kRecordsNameMax);
        m_at += length + 1;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void ReadBoard(Cursor& cursor, RecordsMessage& out)
{
    if (!cursor.U32(out.announcedRows)) return;
    // A row takes at least its text's zero byte and a double: no more rows
    // can be there than the bytes left hold, whatever the count says.
    const size_t possible = cursor.Left() / 9;
    out.rows.reserve(out.announcedRows < possible ? out.announcedRows : possible);
    for (uint32_t i = 0; i < out.announcedRows; ++i) {
        RecordsBoardRow row;
        if (!cursor.Text(row.name) || !cursor.F64(row.time)) return;
        // A time that is no number cannot be ordered with the others.
        if (std::isfinite(row.time)) out.rows.push_back(std::move(row));
    }
}

} // namespace

bool Records_ReadMessage(const uint8_t* data, size_t size, RecordsMessage& out)
{
    out = RecordsMessage{};
    if (size > kRecordsMessageMax) return false;
    Cursor cursor(data, data != nullptr ? size : 0);
    uint8_t id = 0;
    if (!cursor.U8(id)) return false;
    out.id = id;
    if (id == kRecordsNameTaken || id == kRecordsVersion) {
        uint8_t flag = 0;
        out.hasValue = cursor.U8(flag);
        out.value = flag;
    } else if (id == kRecordsRecord) {
        out.hasValue = cursor.F64(out.value);
    } else if (id == kRecordsBoard) {
        ReadBoard(cursor, out);
    }
    return true;
}
