// The digest and base64 text builtins against published test vectors, and
// where the file digests take their file from.
#include <gtest/gtest.h>

#include <string>

#include "support/BuiltinCall.h"
#include "support/FileRulesScope.h"

namespace {

// Runs one builtin on a single text argument and gives back the result as DescribeValue prints it.
// Both tests compare that printed form, where a text stands between single quotes, so an empty
// text is '' and can't be confused with a number or undefined. The value is released only once its
// description is in a string of its own.
std::string CallText(const char* builtin, const std::string& argument)
{
    RValue result = CallBuiltin(builtin, {MakeText(argument)});
    std::string text = DescribeValue(result);
    RValue_Release(&result);
    return text;
}

} // namespace

TEST(HashBuiltins, TextDigestsAndBase64MatchTheStandardVectors)
{
    BuiltinRegistryScope registry;
    // The characters are U+00E9 and U+20AC, so the unicode digests run over the four bytes e9 00
    // ac 20 and the utf8 ones over these five.
    const std::string euro = "\xc3\xa9\xe2\x82\xac";  // two characters, five UTF-8 bytes
    struct Case {
        const char* builtin;
        std::string argument;
        std::string result;
    } cases[] = {
        {"md5_string_utf8", "", "'d41d8cd98f00b204e9800998ecf8427e'"},
        {"md5_string_unicode", "", "'d41d8cd98f00b204e9800998ecf8427e'"},
        {"md5_string_utf8", "abc", "'900150983cd24fb0d6963f7d28e17f72'"},
        // one 16-bit little-endian unit a character: the UTF-16LE digest
        {"md5_string_unicode", "abc", "'ce1473cf80c6b3fda8e3dfc006adc315'"},
        {"md5_string_utf8", euro, "'d75285edbed0b771f00bbaefc623c709'"},
        {"md5_string_unicode", euro, "'f5f1ec1f282573bf79778b3f0eca7402'"},
        {"sha1_string_utf8", "abc", "'a9993e364706816aba3e25717850c26c9cd0d89d'"},
        {"sha1_string_utf8", "", "'da39a3ee5e6b4b0d3255bfef95601890afd80709'"},
        {"sha1_string_unicode", "abc", "'9f04f41a848514162050e3d68c1a7abb441dc2b5'"},
        {"sha1_string_unicode", euro, "'3ba5ad8ee581a1c1f1d71988ffaf1a4affb55c22'"},
        {"base64_encode", "hello", "'aGVsbG8='"},
        {"base64_encode", "", "''"},
        {"base64_encode", euro, "'w6nigqw='"},
        {"base64_decode", "aGVsbG8=", "'hello'"},
        {"base64_decode", "w6nigqw=", "'" + euro + "'"},
        // decoding stops at the first character outside the alphabet
        {"base64_decode", "aGVs bG8=", "'hel'"},
        // the decoded bytes become a text, which ends at their first zero
        {"base64_decode", "AGI=", "''"},
        {"base64_decode", "YQBi", "'a'"},
    };
    // In the row that stops early, aGVs has already given hel when the space ends the decoding, so
    // bG8= adds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(CallText(c.builtin, c.argument), c.result) << c.builtin << "(\"" << c.argument << "\")";
}

TEST(HashBuiltins, FileDigestsReadTheSaveAreaFirstThenTheGameFolderAndElseGiveNothing)
{
    BuiltinRegistryScope registry;
    FileRulesScope files{"hash-builtins"};
    files.Write("game/shipped.txt", "shipped");
    files.Write("game/both.txt", "shipped");
    // The two copies differ in content, so the digest tells which was read; the game folder's copy
    // would give the same digest as shipped.txt.
    files.Write("save/both.txt", "saved");
    // Lies beside game and save, one step up from either, so the ../ name below points at a file
    // that does exist.
    files.Write("outside.txt", "outside");

    EXPECT_EQ(CallText("md5_file", "shipped.txt"), "'8407efe4e76e884909955a5e7293661e'");
    EXPECT_EQ(CallText("sha1_file", "shipped.txt"), "'116ebf4d0492d37a8db45951524bf19ae2aa1619'");
    EXPECT_EQ(CallText("md5_file", "both.txt"), "'536a056b710e94b16169efd17a4a657b'") << "the save area's copy wins";
    EXPECT_EQ(CallText("sha1_file", "both.txt"), "'c75c31dffb082ca7bb0e1f2fc12f0461cbd1fc9c'");
    // A missing file gives an empty text, not the digest of empty input.
    EXPECT_EQ(CallText("md5_file", "missing.txt"), "''");
    EXPECT_EQ(CallText("sha1_file", "../outside.txt"), "''") << "a name that leads out of the game's places";
}
