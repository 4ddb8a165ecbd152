// The shared record of a string value: the text (memory manager) with its
// length and reference count. A record never changes once made, apart from its
// count: writing a new string into a value always makes a new record.
#pragma once

#include <cstdint>

struct RefString {
    char* text;     // UTF-8 with its terminating zero, or null
    int32_t count;  // values holding the record
    int32_t length; // bytes, without the terminating zero
};

// A new record (count 1) holding a copy of the text; null text gives no text.
RefString* RefString_Create(const char* text);
// The same for `length` bytes of text (which need not end in a zero).
RefString* RefString_CreateN(const char* text, int32_t length);
// A new record (count 1) that takes over a memory-manager block holding
// `length` bytes of text and a zero after them: a large text is handed
// over without a copy.
RefString* RefString_Adopt(char* block, int32_t length);
void RefString_Inc(RefString* record);
// Drops one reference; the last one frees the text and the record.
void RefString_Dec(RefString* record);
// RefString_Dec of a record that may be null; answers null to store back.
RefString* RefString_Release(RefString* record);

// Reference counts change between these two hooks; they do nothing, since
// strings and arrays belong to the main thread.
inline void RefLock_Enter() {}
inline void RefLock_Leave() {}
