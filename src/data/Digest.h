// Message digests (MD5, SHA-1) and base64 text, shared by the buffers, the
// secure map files and the platform services. Contexts are plain records the
// caller owns; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t bitCount[2];  // message length in bits, low word first
    uint32_t state[4];
    uint8_t block[64];
    uint8_t digest[16];    // filled by Md5_Final
};

void Md5_Init(Md5Context* context);
void Md5_Update(Md5Context* context, const void* bytes, size_t length);
void Md5_Final(Md5Context* context);

struct Sha1Context {
    uint32_t hash[5];
    uint32_t lengthLow;    // message length in bits
    uint32_t lengthHigh;
    int32_t blockIndex;    // next free byte of the block
    uint8_t block[64];
    bool computed;
    bool corrupted;
};

void Sha1_Reset(Sha1Context* context);
// Input after the result has been taken, or a message longer than 2^64 bits,
// marks the context corrupted.
void Sha1_Input(Sha1Context* context, const void* bytes, size_t length);
// False for a corrupted context; finishes once, later calls change nothing.
bool Sha1_Result(Sha1Context* context);

// The digests as lower-case hexadecimal text: 32 digits of the 16 MD5 bytes in
// order, 40 digits of the five SHA-1 words, each most significant digit first.
void Md5_ToHex(const Md5Context* context, char out[33]);
void Sha1_ToHex(const Sha1Context* context, char out[41]);

// Writes the base64 text of the bytes and a terminating zero; the output must
// hold Base64_EncodedLength(length) + 1 bytes.
size_t Base64_EncodedLength(size_t length);
void Base64_Encode(const void* bytes, size_t length, char* output);
// Decodes the text until its end, the first "=" or the first character
// outside the alphabet; stores at most capacity - 1 bytes, a zero after them
// when terminate is set and room is left, and returns how many were decoded
// and stored, so callers take exactly the decoded bytes.
size_t Base64_Decode(const char* text, size_t capacity, uint8_t* output, bool terminate);
