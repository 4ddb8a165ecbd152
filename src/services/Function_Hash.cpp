// The text and file digests and the base64 text builtins. Texts are UTF-8;
// the _unicode digests hash each character as one 16-bit little-endian unit,
// so they equal the digest of the text's UTF-16LE form; the _utf8 ones hash
// the bytes as they are. Files are read through the save area's mapping when
// the save area holds the name, else through the game's read mapping, never
// from anywhere else; a name neither holds gives the empty text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Digest.h"
#include "data/LoadSave.h"
#include "foundation/RValue.h"
#include "foundation/Utf8.h"

namespace {

// One digest kind behind a common face, so every builtin below is written
// once for both.
struct Md5Digest {
    Md5Context context;
    Md5Digest() { Md5_Init(&context); }
    void Feed(const void* bytes, size_t length) { Md5_Update(&context, bytes, length); }
    std::string Hex()
    {
        Md5_Final(&context);
        char hex[33];
        Md5_ToHex(&context, hex);
        return hex;
    }
};

struct Sha1Digest {
    Sha1Context context;
    Sha1Digest() { Sha1_Reset(&context); }
    void Feed(const void* bytes, size_t length) { Sha1_Input(&context, bytes, length); }
    std::string Hex()
    {
        Sha1_Result(&context);
        char hex[41];
        Sha1_ToHex(&context, hex);
        return hex;
    }
};

template <typename Digest> void DigestUtf8(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* text = VVGetString(BuiltinArgs(argc, argv), 0);
    Digest digest;
    digest.Feed(text, std::strlen(text));
    RValue_SetString(&result, digest.Hex().c_str());
}

template <typename Digest> void DigestUnicode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* cursor = VVGetString(BuiltinArgs(argc, argv), 0);
    std::vector<uint8_t> units;
    units.reserve(std::strlen(cursor) * 2);
    while (*cursor != '\0') {
        const uint16_t unit = Utf8_DecodeChar(cursor);
        units.push_back(uint8_t(unit & 0xff));
        units.push_back(uint8_t(unit >> 8));
    }
    Digest digest;
    digest.Feed(units.data(), units.size());
    RValue_SetString(&result, digest.Hex().c_str());
}

template <typename Digest> void DigestFile(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const std::string path = LoadSave_FindToRead(VVGetString(BuiltinArgs(argc, argv), 0));
    FILE* file = path.empty() ? nullptr : LoadSave_OpenUtf8(path.c_str(), "rb");
    if (file == nullptr) {
        RValue_SetString(&result, "");
        return;
    }
    Digest digest;
    uint8_t chunk[2048];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) digest.Feed(chunk, got);
    std::fclose(file);
    RValue_SetString(&result, digest.Hex().c_str());
}

// base64_encode(text): the base64 of the text's UTF-8 bytes
void F_Base64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* text = VVGetString(BuiltinArgs(argc, argv), 0);
    const size_t length = std::strlen(text);
    std::string encoded(Base64_EncodedLength(length) + 1, '\0');
    Base64_Encode(text, length, encoded.data());
    RValue_SetString(&result, encoded.c_str());
}

// base64_decode(text): the decoded bytes as a text, which ends at the first
// zero byte they hold; decoding stops at "=" or at a character outside the
// alphabet.
void F_Base64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* text = VVGetString(BuiltinArgs(argc, argv), 0);
    std::vector<uint8_t> bytes(std::strlen(text) * 3 / 4 + 4, 0);
    Base64_Decode(text, bytes.size(), bytes.data(), true);
    RValue_SetString(&result, reinterpret_cast<const char*>(bytes.data()));
}

} // namespace

void Function_Hash_Register()
{
    Function_Bind("base64_encode", F_Base64Encode);
    Function_Bind("base64_decode", F_Base64Decode);
    Function_Bind("md5_string_utf8", DigestUtf8<Md5Digest>);
    Function_Bind("md5_string_unicode", DigestUnicode<Md5Digest>);
    Function_Bind("md5_file", DigestFile<Md5Digest>);
    Function_Bind("sha1_string_utf8", DigestUtf8<Sha1Digest>);
    Function_Bind("sha1_string_unicode", DigestUnicode<Sha1Digest>);
    Function_Bind("sha1_file", DigestFile<Sha1Digest>);
}
