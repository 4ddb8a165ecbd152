// CStream: a growable in-memory byte stream with little-endian typed readers
// and writers, a hexadecimal text form, loading from the save area or the game
// folder, zlib inflation and a byte descrambler. The stream owns its block
// (memory manager) unless it is borrowed; a borrowed stream never frees it.
// A stream is used by one thread at a time.
#pragma once

#include <cstdint>

class CStream {
public:
    // A zero-filled block of the initial size (none for 0), position 0.
    explicit CStream(int64_t initialSize = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    int32_t m_Borrowed = 0;  // non-zero: the data belongs to someone else
    int64_t m_Size = 0;      // length of the block; everything below is readable
    int64_t m_Position = 0;  // read/write position; the written length for writers
    uint8_t* m_pData = nullptr;
};

// Frees the data (unless borrowed): data null, size 0, the position kept.
void CStream_FreeBuffer(CStream* stream);
uint8_t* CStream_GetBuffer(const CStream* stream);
int32_t CStream_GetSize(const CStream* stream);
int32_t CStream_GetPosition(const CStream* stream);
void CStream_SetPosition(CStream* stream, int32_t position);
// Adopts data and size, position 0; the borrowed flag stays as it is.
void CStream_Attach(CStream* stream, uint8_t* data, int64_t size);
// origin 0: from the start, 1: from the position, 2: from the size; any other
// origin changes nothing. Answers the position.
int32_t CStream_Seek(CStream* stream, int32_t offset, int32_t origin);

// Up to count bytes from the position (fewer at the end); answers the bytes
// copied.
int32_t CStream_ReadBytes(CStream* stream, void* destination, int32_t count);
inline int32_t CStream_Read(CStream* stream, void* destination, int32_t count)
{
    return CStream_ReadBytes(stream, destination, count);
}
// Grows the block to max(2 x size, position + count) when needed; answers the
// bytes written (0 for a null source, a count below 1 or a failed growth).
int32_t CStream_WriteBytes(CStream* stream, const void* source, int32_t count);

// The typed readers give 0 and do not move when fewer bytes than the value
// needs remain before the size: a cut value is never half read.
int32_t CStream_ReadInt32(CStream* stream);
int64_t CStream_ReadInt64(CStream* stream);
double CStream_ReadDouble(CStream* stream);
// A new NUL-terminated text (memory manager; the caller frees it), or null
// for a count of 0 or below. A count beyond the bytes left is cut to them.
char* CStream_ReadString(CStream* stream);

void CStream_WriteInt32(CStream* stream, int32_t value);
void CStream_WriteInt64(CStream* stream, int64_t value);
void CStream_WriteDouble(CStream* stream, double value);
// The byte count and the bytes; a null text writes the count 0.
void CStream_WriteString(CStream* stream, const char* text);

// A new text (memory manager; the caller frees it) of two upper-case digits
// for every byte below the position; null when the position is 0.
void CStream_ToHex(const CStream* stream, char** out);
// Replaces the content by the bytes of the text's pairs of hexadecimal digits,
// position 0. A pair that is not two digits is passed over and a last single
// character ignored; an empty text changes nothing.
void CStream_FromHex(CStream* stream, const char* text);
// True when the text is whole hexadecimal: an even number of digits and
// nothing else. Readers of texts from outside refuse anything else.
bool CStream_IsHexText(const char* text);

// Replaces the content by a file's bytes after the first `skip`, from the save
// area if the name is there, else from the game folder; an empty stream when
// it is in neither or holds no more than `skip` bytes. The position stays.
void CStream_LoadFromFile(CStream* stream, const char* name, int32_t skip);
// The stream's borrowed flag becomes `view`. count 0: the whole source is
// written in. Otherwise a view (count bytes at the source's position, cut to
// what the source holds) or a copy of up to count bytes from there; the
// source's position moves past what was taken. Answers the bytes taken.
int64_t CStream_CopyFrom(CStream* stream, CStream* source, int64_t count, bool view);
// zlib inflation of the source from its position into the destination: 0, a
// zlib error code, or -1 when the destination took fewer bytes than given.
int32_t CStream_Inflate(CStream* source, CStream* destination);
// Reads a little-endian int32 length n at the position, then inflates the n
// bytes behind it (n 0: the whole stream is the zlib data). A new stream at
// position 0 that the caller deletes, or null on any error.
CStream* ZDecompressStream(CStream* stream);
// Replaces every byte of [start, start + length) by its entry in a
// permutation of 0..255 fixed by the seed (length below 1: up to the size).
void CStream_Descramble(CStream* stream, int32_t seed, int32_t start, int32_t length);
