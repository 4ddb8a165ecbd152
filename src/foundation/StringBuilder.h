// A growable zero-terminated text on the process heap, growing like TextBuffer.
// Plain data owned by whoever holds it, who releases the block with
// StringBuilder_Free. Not shared between threads.
#pragma once

#include <cstddef>

struct StringBuilder {
    char* text = nullptr;  // zero-terminated once anything was appended
    size_t capacity = 0;   // bytes of the block
    size_t length = 0;     // bytes of text, without the terminating zero
};

// A null text appends nothing.
void StringBuilder_Append(StringBuilder& builder, const char* text);
// Appends printf-style text of any length.
void StringBuilder_AppendF(StringBuilder& builder, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringBuilder_Free(StringBuilder& builder);
