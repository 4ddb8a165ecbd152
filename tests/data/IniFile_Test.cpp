#include <gtest/gtest.h>

#include <string>

#include "data/IniFile.h"
#include "support/TempFolder.h"

namespace {

// The value of section/key after parsing the text, or "<missing>".
std::string Read(const char* text, const char* section, const char* key)
{
    IniFile ini;
    ini.OpenFromString(text);
    const IniKey* found = ini.FindKey(section, key);
    return found != nullptr ? found->value : "<missing>";
}

TEST(IniFile, ValuesAndComments)
{
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[A]\nk=word ; a comment\n", "A", "k", "word"},
        {"[A]\nk=word # a comment\n", "A", "k", "word"},
        {"[A]\nk = \"x ; y\" trailing\n", "A", "k", "x ; y"},
        {"[A]\nk='single'\n", "A", "k", "single"},
        {"[A]\nk=\"unclosed\nm=2\n", "A", "k", "unclosed"},
        {"[A]\nk=\"unclosed\nm=2\n", "A", "m", "2"},
        {"[A]\r\nk=v  \t\r\n", "A", "k", "v"},
        {"[A]\nk=v", "A", "k", "v"},
        {"[A]\nk=", "A", "k", ""},
        // A key whose value is not on its line is not kept; the next line is.
        {"[A]\nk=\nm=2\n", "A", "k", "<missing>"},
        {"[A]\nk=\nm=2\n", "A", "m", "2"},
        {"[A]\nk= ;c\nm=2\n", "A", "k", "<missing>"},
        // Keys before the first section are passed over.
        {"k=1\n[A]\nm=2\n", "A", "k", "<missing>"},
        {"k=1\n[A]\nm=2\n", "A", "m", "2"},
        // A line without "=" joins the following text into one key.
        {"[A]\nlonely\n[B]\nk=1\n", "A", "lonely\n[B]\nk", "1"},
        {"[A]\nlonely\n[B]\nk=1\n", "B", "k", "<missing>"},
        // The last of two equal names wins; names are case-sensitive.
        {"[A]\nk=1\nk=2\n", "A", "k", "2"},
        {"[A]\nk=1\n[A]\nk=3\n", "A", "k", "3"},
        {"[A]\nk=1\n", "a", "k", "<missing>"},
        {"[A]\nk=1\n", "A", "K", "<missing>"},
        // Section names are kept as they stand.
        {"[ A ]\nk=1\n", " A ", "k", "1"},
        {"\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
        {"=5\n[A]\n=5\n", "A", "", "5"},
        // Unterminated or missing headers end the parse.
        {"[A\nk=1\n", "A", "k", "<missing>"},
        {"", "A", "k", "<missing>"},
        {"[A]\nk", "A", "k", "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text, c.section, c.key), c.expected)
            << "text \"" << c.text << "\" [" << c.section << "] " << c.key;
}

TEST(IniFile, ReadIntAndDefaults)
{
    IniFile ini;
    ini.OpenFromString("[S]\nn=42abc\nneg=-7\nword=abc\nhuge=99999999999\n");
    EXPECT_EQ(ini.ReadInt("S", "n", 5), 42);
    EXPECT_EQ(ini.ReadInt("S", "neg", 5), -7);
    EXPECT_EQ(ini.ReadInt("S", "word", 5), 0);
    EXPECT_EQ(ini.ReadInt("S", "huge", 5), INT32_MAX);
    EXPECT_EQ(ini.ReadInt("S", "none", 5), 5);
    EXPECT_EQ(ini.ReadInt("T", "n", 5), 5);
    EXPECT_STREQ(ini.ReadString("S", "word", "d"), "abc");
    EXPECT_STREQ(ini.ReadString("S", "none", "d"), "d");
    EXPECT_EQ(ini.FindKey(nullptr, "n"), nullptr);
    EXPECT_EQ(ini.FindKey("S", nullptr), nullptr);
    EXPECT_NE(ini.FindSection("S"), nullptr);
}

TEST(IniFile, OpenReadsTheFileOrGivesAnEmptyOne)
{
    TempFolder folder("orbit_ini");
    const std::string path = folder.Write("options.ini", "[Windows]\r\nSleepMargin=7\r\n");

    std::unique_ptr<IniFile> ini = IniFile_Open(path.c_str());
    EXPECT_EQ(ini->FileName(), path);
    EXPECT_EQ(ini->ReadInt("Windows", "SleepMargin", 0), 7);

    std::unique_ptr<IniFile> missing = IniFile_Open(folder.Join("none.ini").c_str());
    EXPECT_TRUE(missing->Sections().empty());
}

} // namespace
