// The debugger's wire helpers: a reply built little-endian in a growing block,
// and a bounds-checked reader of a request. A reader that runs past the end
// of its request answers zeros and remembers it, so that a short or lying
// request is refused whole instead of being read out of bounds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr uint32_t kDebugReplyMagic = 0xbe11c0de;
// The largest reply: room for the pixels of one 4096x4096 texture and their
// head. A reply that would pass it stops growing and is refused whole.
constexpr size_t kDebugReplyLimit = (size_t(64) << 20) + 4096;
// A block that held replies is kept for the next ones only up to this size:
// one large reply does not leave the game holding its room from then on.
constexpr size_t kDebugReplyKept = size_t(1) << 20;

class DebugReply {
public:
    void Clear()
    {
        m_bytes.clear();
        if (m_bytes.capacity() > kDebugReplyKept) Release();
        m_full = false;
    }
    // Gives the block back whole (its debugger has gone).
    void Release()
    {
        std::vector<uint8_t>().swap(m_bytes);
        m_full = false;
    }
    size_t Size() const { return m_bytes.size(); }
    size_t Capacity() const { return m_bytes.capacity(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    // True once something did not fit under the limit: nothing more is added.
    bool Full() const { return m_full; }
    // Whether n more bytes fit; false also marks the reply full, so that a
    // writer can refuse before it gathers what it would add.
    bool Fits(size_t n)
    {
        if (!m_full && n > kDebugReplyLimit - m_bytes.size()) m_full = true;
        return !m_full;
    }
    void U8(uint8_t v) { Raw(&v, 1); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void S32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // u32 length + 1, the text and its NUL; "<null>" for none.
    void Text(const char* text)
    {
        if (text == nullptr) text = "<null>";
        const size_t length = std::strlen(text);
        U32(uint32_t(length + 1));
        Raw(text, length + 1);
    }
    // u32 length, the bytes, zeros up to a multiple of 4 bytes (counted
    // from the bytes' start: a reader skips by the length alone).
    void BytesPadded(const uint8_t* bytes, uint32_t length)
    {
        U32(length);
        Raw(bytes, length);
        static const uint8_t zeros[4] = {};
        Raw(zeros, (4 - length % 4) % 4);
    }
    void Raw(const void* bytes, size_t length)
    {
        if (!Fits(length)) return;
        // Grows by doubling, but never past the limit.
        const size_t need = m_bytes.size() + length;
        if (need > m_bytes.capacity())
            m_bytes.reserve(std::min(std::max(need, m_bytes.capacity() * 2), kDebugReplyLimit));
        const auto* p = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), p, p + length);
    }
    // A u32 written later (a count or a length known only at the end).
    size_t Placeholder()
    {
        U32(0);
        return m_bytes.size() - 4;
    }
    void PatchU32(size_t at, uint32_t v)
    {
        // A full reply is refused whole: what it holds no longer matters.
        if (!m_full && at + 4 <= m_bytes.size()) std::memcpy(m_bytes.data() + at, &v, 4);
    }

private:
    std::vector<uint8_t> m_bytes;
    bool m_full = false;
};

class DebugRequest {
public:
    DebugRequest(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool Ok() const { return m_ok; }
    size_t Position() const { return m_at; }
    size_t Left() const { return m_size - m_at; }
    void Skip(size_t n) { Take(n); }
    uint32_t U32() { return Read<uint32_t>(); }
    int32_t S32() { return Read<int32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    double F64() { return Read<double>(); }
    // The bytes of a u32-counted block; null (and not ok) when they are not all there.
    const uint8_t* Block(uint32_t* length)
    {
        *length = U32();
        const uint8_t* p = Take(*length);
        if (p == nullptr) *length = 0;
        return p;
    }
    // A u32-counted text that holds its NUL; the text up to the NUL.
    std::string Text()
    {
        uint32_t length = 0;
        const uint8_t* p = Block(&length);
        if (p == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), length));
    }
    // Refuses the request from here on (an argument that makes no sense).
    void Fail() { m_ok = false; }

private:
    const uint8_t* Take(size_t n)
    {
        if (!m_ok || n > m_size - m_at) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_bytes + m_at;
        m_at += n;
        return p;
    }
    template <typename T>
    T Read()
    {
        T v{};
        const uint8_t* p = Take(sizeof(T));
        if (p != nullptr) std::memcpy(&v, p, sizeof(T));
        return v;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};
