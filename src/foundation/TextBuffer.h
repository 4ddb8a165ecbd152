// A growable zero-terminated text on the memory manager, for code that builds
// texts piece by piece. Plain data owned by whoever holds it, who releases the
// block with TextBuffer_Free. Not shared between threads.
#pragma once

#include <cstddef>

struct TextBuffer {
    char* text = nullptr;  // zero-terminated once anything was appended
    size_t capacity = 0;   // bytes of the block
    size_t length = 0;     // bytes of text, without the terminating zero
};

// Makes room for n bytes at text + length and returns that position. When
// fewer than n bytes are free beyond the text and its zero, the block grows to
// 1.5 times its capacity (1.5 x n when empty), or to 1.5 x (length + n) when
// that first figure is below length + n.
char* TextBuffer_Reserve(TextBuffer& buffer, size_t n);
// A null text appends nothing.
void TextBuffer_Append(TextBuffer& buffer, const char* text);
void TextBuffer_AppendInt(TextBuffer& buffer, int n);
void TextBuffer_Free(TextBuffer& buffer);

// The growth that TextBuffer and StringBuilder share, over the allocator that
// owns their blocks.
struct TextAllocator {
    void* (*allocate)(size_t size);
    void (*release)(void* block);
};
char* Text_Reserve(char*& text, size_t& capacity, size_t length, size_t n,
                   const TextAllocator& allocator);
void Text_Append(char*& text, size_t& capacity, size_t& length, const char* piece,
                 const TextAllocator& allocator);
