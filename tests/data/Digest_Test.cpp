// MD5, SHA-1, CRC-32 and base64 against their published test vectors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/Digest.h"
#include "foundation/Hashing.h"

namespace {

// Computes digests and encodings of short texts and compares them with known answers. The two hash
// helpers each take a fresh context through start, input, result and hex text, in that order, and
// return the text for the suites to compare. The CRC and base64 tests call their functions
// directly. The base64 tests also look at the edges of the output: the terminating zero, the
// capacity and the character at which decoding stops.
std::string Md5Of(const std::string& text)
{
    Md5Context context;
    Md5_Init(&context);
    // Fed in two pieces so that block carries are exercised.
    size_t half = text.size() / 2;
    // The 80-character case goes in as 40 and 40 bytes: the second piece fills the 64-byte block
    // with 24 bytes and leaves 16 over. The empty text makes two updates of length 0.
    Md5_Update(&context, text.data(), half);
    Md5_Update(&context, text.data() + half, text.size() - half);
    Md5_Final(&context);
    // 16 digest bytes give 32 hex digits, plus the terminator.
    char hex[33];
    Md5_ToHex(&context, hex);
    return hex;
}

// The repeat count feeds the same text to one context again and again, so a million letters need
// no million-byte string.
std::string Sha1Of(const std::string& text, int repeat = 1)
{
    Sha1Context context;
    Sha1_Reset(&context);
    for (int i = 0; i < repeat; ++i) Sha1_Input(&context, text.data(), text.size());
    EXPECT_TRUE(Sha1_Result(&context));
    // 20 digest bytes give 40 hex digits, plus the terminator.
    char hex[41];
    Sha1_ToHex(&context, hex);
    return hex;
}

TEST(Digest, Md5MatchesTheRfc1321Suite)
{
    const char* cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Of(c[0]), c[1]) << '"' << c[0] << '"';
}

TEST(Digest, Sha1MatchesTheRfc3174Suite)
{
    EXPECT_EQ(Sha1Of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Of("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Of("0123456701234567012345670123456701234567012345670123456701234567", 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

TEST(Digest, Sha1InputAfterTheResultCorruptsTheContext)
{
    Sha1Context context;
    Sha1_Reset(&context);
    Sha1_Input(&context, "abc", 3);
    ASSERT_TRUE(Sha1_Result(&context));
    EXPECT_TRUE(Sha1_Result(&context));  // a second result changes nothing
    // Late input spoils a finished context, and the failure is seen when the result is next asked
    // for.
    Sha1_Input(&context, "d", 1);
    EXPECT_FALSE(Sha1_Result(&context));
}

TEST(Digest, Crc32MatchesTheCheckValue)
{
    // The table's CRC is kept without its final inversion.
    EXPECT_EQ(~Crc32_Bytes("123456789", 9), 0xCBF43926u);
}

TEST(Digest, Base64RoundTripsTheRfc4648Vectors)
{
    const char* cases[][2] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        size_t length = std::strlen(c[0]);
        char text[16];
        // This has to be an ASSERT: a wrong length must stop the test before the encoder writes
        // into the 16-byte array. The longest vector needs 8 characters and a terminator.
        ASSERT_EQ(Base64_EncodedLength(length), std::strlen(c[1])) << c[0];
        Base64_Encode(c[0], length, text);
        EXPECT_STREQ(text, c[1]);

        uint8_t bytes[16];
        // The filler is not zero, so the zero expected at bytes[length] must have been written by
        // the decoder.
        std::memset(bytes, 0xEE, sizeof bytes);
        EXPECT_EQ(Base64_Decode(c[1], sizeof bytes, bytes, true), length) << c[1];
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), c[0]);
        EXPECT_EQ(bytes[length], 0) << c[1];
    }
}

TEST(Digest, Base64DecodingStopsAtTheFirstForeignCharacterAndTheCapacity)
{
    // Four characters carry three bytes. In "Zm9=YmFy" the three before the padding give the two
    // bytes "fo", and the lone "Y" of "Zm9vY" holds 6 bits, too few for a byte.
    struct Case {
        const char* text;
        size_t capacity;
        std::string bytes;
    } cases[] = {
        {"Zm9v\nYmFy", 16, "foo"},  // a line break ends the text
        {"Zm9v YmFy", 16, "foo"},
        {"Zm9=YmFy", 16, "fo"},
        {"Zm9vY", 16, "foo"},       // a single left-over character gives nothing
        {"Zm9vYmFy", 4, "foo"},     // capacity - 1 bytes at most
        {"Zm9vYmFy", 1, ""},
    };
    for (const Case& c : cases) {
        uint8_t bytes[16] = {};
        size_t n = Base64_Decode(c.text, c.capacity, bytes, false);
        // The text is built from the returned count, so a wrong count fails even when the bytes
        // are right.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n), c.bytes) << c.text;
    }
}

} // namespace
