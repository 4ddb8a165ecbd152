// Hash functions and small byte-text helpers. MurmurHash3 (x86, 32-bit) keys
// the name maps; the reflected CRC-32 checks data-structure keys and network
// frames. The CRC table is process-wide, built once on first use.
#pragma once

#include <cstdint>

// MurmurHash3 x86 32-bit of `length` bytes (a negative length counts as none).
uint32_t MurmurHash3(const void* bytes, int length, uint32_t seed);
// MurmurHash3 of the text's bytes without its terminating zero, seed 0.
uint32_t MurmurHash3_String(const char* text);

// True when both texts hold the same bytes.
bool Text_Equal(const char* a, const char* b);

// Builds the 256-entry table of the reflected CRC-32, polynomial 0xEDB88320.
void Crc32_BuildTable();
// Continues `crc` over the bytes; builds the table first when needed.
uint32_t Crc32_Update(const void* bytes, int length, uint32_t crc);
// CRC-32 started from 0xFFFFFFFF, without the final inversion.
uint32_t Crc32_Bytes(const void* bytes, int length);
// The same over a text up to its terminating zero; 0xFFFFFFFF for null.
uint32_t Crc32_String(const char* text);

// The number of bytes before the first zero among the first `limit`, or `limit`.
int Text_LengthWithin(const char* bytes, int limit);
