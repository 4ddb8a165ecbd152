/*
 * Computes MD5 and SHA-1 digests of data fed in pieces, and turns bytes into base64 text and back.
 * Each digest keeps its running state, message length and partly filled 64-byte block in the
 * caller's context, so a message needs the initial call, its input calls in order, the finishing
 * call, and then the hex conversion. Input collects in the block, and each full block is folded
 * into the state; finishing pads the message and appends its length the same way. MD5 reads and
 * writes words low byte first, SHA-1 high byte first. The base64 routines keep no state between
 * calls.
 */
#include "data/Digest.h"

#include <cstdio>
#include <cstring>

// ---- MD5 --------------------------------------------------------------------

namespace {

// The count must be 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// value. The callers here pass 1, 5, 30 or an entry of kMd5Shift.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Four shifts for each of the four rounds, used in turn within a round: step 17 is in round 1 and
// takes entry 1 * 4 + 17 % 4 = 5, a shift of 9.
constexpr int kMd5Shift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

void Md5_Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each round of 16 steps mixes b, c and d differently and visits the block's words in its own
    // order: step 17 reads word (5 * 17 + 1) % 16 = 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        // The old d is kept because the next line overwrites it; it becomes a only after b has
        // been computed from the old a.
        uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kMd5Sine[i] + m[g], kMd5Shift[(i / 16) * 4 + i % 4]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void Md5_Init(Md5Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

// The fill position is derived from the bit count rather than stored, so a tail left in the block
// by one call is continued by the next.
void Md5_Update(Md5Context* context, const void* bytes, size_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    size_t used = (context->bitCount[0] >> 3) & 63;
    // The sum is made in 64 bits so that a carry out of the low word reaches the high one.
    uint64_t bits = (uint64_t(context->bitCount[1]) << 32 | context->bitCount[0]) + uint64_t(length) * 8;
    context->bitCount[0] = uint32_t(bits);
    context->bitCount[1] = uint32_t(bits >> 32);
    while (length > 0) {
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->block + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used == 64) {
            Md5_Transform(context->state, context->block);
            used = 0;
        }
    }
}

void Md5_Final(Md5Context* context)
{
    // The length is saved before padding, because Md5_Update counts the padding bytes too.
    uint8_t lengthBytes[8];
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = uint8_t(context->bitCount[0] >> (8 * i));
        lengthBytes[4 + i] = uint8_t(context->bitCount[1] >> (8 * i));
    }
    static const uint8_t kPadding[64] = {0x80};
    size_t used = (context->bitCount[0] >> 3) & 63;
    // Padding runs to byte 56 of a block, leaving 8 for the length, and is at least one byte long.
    // With 55 bytes used it adds 1; with 56 it adds 64 and spills into another block.
    Md5_Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5_Update(context, lengthBytes, 8);
    for (int i = 0; i < 16; ++i) context->digest[i] = uint8_t(context->state[i / 4] >> (8 * (i % 4)));
}

void Md5_ToHex(const Md5Context* context, char out[33])
{
    // Each call writes two digits and a zero that the next call overwrites; the last zero lands in
    // out[32].
    for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", context->digest[i]);
}

// ---- SHA-1 ------------------------------------------------------------------

namespace {

// Expands the block's 16 words to 80, runs the 80 steps and adds the result to the hash. It also
// resets blockIndex, which the input and padding code rely on to start the next block.
void Sha1_ProcessBlock(Sha1Context* context)
{
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(context->block[t * 4]) << 24 | uint32_t(context->block[t * 4 + 1]) << 16 |
               uint32_t(context->block[t * 4 + 2]) << 8 | uint32_t(context->block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2], d = context->hash[3],
             e = context->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (t < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (t < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    context->blockIndex = 0;
}

} // namespace

void Sha1_Reset(Sha1Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->hash[0] = 0x67452301;
    context->hash[1] = 0xEFCDAB89;
    context->hash[2] = 0x98BADCFE;
    context->hash[3] = 0x10325476;
    context->hash[4] = 0xC3D2E1F0;
}

void Sha1_Input(Sha1Context* context, const void* bytes, size_t length)
{
    // Empty input returns before the state check, so it does not corrupt a finished context.
    if (length == 0) return;
    if (context->computed || context->corrupted) {
        context->corrupted = true;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length && !context->corrupted; ++i) {
        context->block[context->blockIndex++] = in[i];
        context->lengthLow += 8;
        // The low word grows by 8 from 0, so it wraps to exactly 0, and that is when the carry is
        // due. If the high word wraps as well, the length no longer fits and the loop stops.
        if (context->lengthLow == 0 && ++context->lengthHigh == 0) context->corrupted = true;
        if (context->blockIndex == 64) Sha1_ProcessBlock(context);
    }
}

bool Sha1_Result(Sha1Context* context)
{
    if (context->corrupted) return false;
    if (context->computed) return true;
    // Pad with a one bit and zeros to 56 bytes of a block, then the length.
    context->block[context->blockIndex++] = 0x80;
    // The marker byte may leave no room for the length. A 55-byte tail gives index 56 and fits in
    // one block; a 56-byte tail gives 57, so this block is zero-filled and processed, and the
    // length goes into the next.
    if (context->blockIndex > 56) {
        while (context->blockIndex < 64) context->block[context->blockIndex++] = 0;
        Sha1_ProcessBlock(context);
    }
    while (context->blockIndex < 56) context->block[context->blockIndex++] = 0;
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = uint8_t(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = uint8_t(context->lengthLow >> (24 - 8 * i));
    }
    Sha1_ProcessBlock(context);
    // The message remains and length are wiped, while the hash stays for Sha1_ToHex.
    std::memset(context->block, 0, sizeof context->block);
    context->lengthLow = context->lengthHigh = 0;
    context->computed = true;
    return true;
}

void Sha1_ToHex(const Sha1Context* context, char out[41])
{
    for (int i = 0; i < 5; ++i) std::snprintf(out + i * 8, 9, "%08x", context->hash[i]);
}

// ---- base64 -----------------------------------------------------------------

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64_Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

size_t Base64_EncodedLength(size_t length)
{
    // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8. The
    // terminating zero is not counted.
    return (length + 2) / 3 * 4;
}

void Base64_Encode(const void* bytes, size_t length, char* output)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char* out = output;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kBase64Alphabet[group >> 18];
        *out++ = kBase64Alphabet[(group >> 12) & 63];
        *out++ = kBase64Alphabet[(group >> 6) & 63];
        *out++ = kBase64Alphabet[group & 63];
    }
    // One or two bytes remain, and "=" fills the group up to four characters. The single byte 0x4D
    // gives the values 19 and 16, hence "TQ==".
    if (i < length) {
        uint32_t group = uint32_t(in[i]) << 16 | (i + 1 < length ? uint32_t(in[i + 1]) << 8 : 0);
        *out++ = kBase64Alphabet[group >> 18];
        *out++ = kBase64Alphabet[(group >> 12) & 63];
        *out++ = i + 1 < length ? kBase64Alphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

size_t Base64_Decode(const char* text, size_t capacity, uint8_t* output, bool terminate)
{
    // Without this, capacity - 1 below would wrap round to a huge value.
    if (capacity == 0) return 0;
    size_t stored = 0;
    uint32_t group = 0;
    int count = 0;
    // Bytes beyond capacity - 1 are dropped silently while decoding goes on, so a result of
    // capacity - 1 may mean cut-off output.
    auto store = [&](uint8_t byte) {
        if (stored + 1 < capacity) output[stored++] = byte;
    };
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; ++c) {
        int value = Base64_Value(*c);
        if (value < 0) break;  // "=", white space or anything else ends the text
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            store(uint8_t(group >> 16));
            store(uint8_t(group >> 8));
            store(uint8_t(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters carry 12 bits, of which the top 8 are a byte: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 0x4D. Three carry 18 bits, so two bytes; a lone character holds only 6 and
    // yields nothing.
    if (count == 2) {
        store(uint8_t(group >> 4));
    } else if (count == 3) {
        store(uint8_t(group >> 10));
        store(uint8_t(group >> 2));
    }
    if (terminate && stored + 1 <= capacity - 1) output[stored] = 0;
    return stored;
}
