/*
 * Grows and appends to zero-terminated texts for any owner that passes its pointer, capacity,
 * length and allocator. Text_Append measures a piece, has Text_Reserve make the room, then copies;
 * the TextBuffer functions are these two bound to the memory manager. A block must be grown and
 * released with the same allocator.
 */
#include "foundation/TextBuffer.h"

#include <cstdio>
#include <cstring>

#include "foundation/MemoryManager.h"

namespace {

void* AllocateText(size_t size)
{
    return MEMORY_ALLOC(size);
}

constexpr TextAllocator kMemoryManagerText = {AllocateText, MemoryManager_Free};

}  // namespace

char* Text_Reserve(char*& text, size_t& capacity, size_t length, size_t n,
                   const TextAllocator& allocator)
{
    // The 1 taken off is the byte of the terminating zero.
    size_t free = capacity > length ? capacity - length - 1 : 0;
    if (free >= n) return text + length;

    size_t grown = capacity == 0 ? n * 3 / 2 : capacity * 3 / 2;
    // With capacity 24 and length 20, n = 10 grows to 36, but n = 40 needs 60, so the block
    // becomes 90. Growth only promises length + n bytes, so n must count the new zero.
    if (grown < length + n) grown = (length + n) * 3 / 2;
    char* block = static_cast<char*>(allocator.allocate(grown));
    if (text != nullptr) {
        // Copies the whole block, not just length bytes, so bytes already written past the length
        // survive the move.
        std::memcpy(block, text, capacity);
        allocator.release(text);
    } else {
        block[0] = '\0';
    }
    text = block;
    capacity = grown;
    return text + length;
}

void Text_Append(char*& text, size_t& capacity, size_t& length, const char* piece,
                 const TextAllocator& allocator)
{
    if (piece == nullptr) return;
    size_t pieceLength = std::strlen(piece);
    // The piece must not lie inside this same text, because growth releases the old block before
    // the copy below.
    char* end = Text_Reserve(text, capacity, length, pieceLength + 1, allocator);
    std::memcpy(end, piece, pieceLength + 1);
    length += pieceLength;
}

char* TextBuffer_Reserve(TextBuffer& buffer, size_t n)
{
    return Text_Reserve(buffer.text, buffer.capacity, buffer.length, n, kMemoryManagerText);
}

void TextBuffer_Append(TextBuffer& buffer, const char* text)
{
    Text_Append(buffer.text, buffer.capacity, buffer.length, text, kMemoryManagerText);
}

void TextBuffer_AppendInt(TextBuffer& buffer, int n)
{
    // The longest int, -2147483648, takes 11 characters and a zero.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", n);
    TextBuffer_Append(buffer, digits);
}

void TextBuffer_Free(TextBuffer& buffer)
{
    MemoryManager_Free(buffer.text);
    buffer = TextBuffer{};
}
