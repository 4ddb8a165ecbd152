#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/IniFile.h"
#include "support/FileRulesScope.h"
#include "support/IniLines.h"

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
    FileRulesScope files("orbit_ini");
    const std::string path = files.Write("game/options.ini", "[Windows]\r\nSleepMargin=7\r\n");

    std::unique_ptr<IniFile> ini = IniFile_Open(path.c_str());
    EXPECT_EQ(ini->FileName(), path);
    EXPECT_EQ(ini->ReadInt("Windows", "SleepMargin", 0), 7);

    std::unique_ptr<IniFile> missing = IniFile_Open((files.game + "/none.ini").c_str());
    EXPECT_TRUE(missing->Sections().empty());
}

// The text form after parsing: newest section and key first, every value
// quoted, every line ending in CR LF.
TEST(IniFile, TextFormsOfParsedSamples)
{
    struct Case {
        const char* what;
        const char* text;
        const char* written;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "[A]\r\nk=\"1\"\r\n"},
        {"comments", "; top\n[A]\nk=v ; c\n# x\nm = 'q;x' tail\n",
         "[A]\r\nm=\"q;x\"\r\nk=\"v\"\r\n"},
        {"quotes", "[A]\nk=\" a b \"\nm='x\"y'\n", "[A]\r\nm='x\"y'\r\nk=\" a b \"\r\n"},
        {"key without value", "[A]\nk=\nm=2\n", "[A]\r\nm=\"2\"\r\n"},
        {"missing ]", "[A]\nk=1\n[B\nm=2\n", "[A]\r\nk=\"1\"\r\n"},
        {"duplicate section", "[A]\nk=1\n[B]\nn=2\n[A]\nk=3\n",
         "[A]\r\nk=\"3\"\r\n[B]\r\nn=\"2\"\r\n[A]\r\nk=\"1\"\r\n"},
        {"empty section", "[A]\n[B]\n", "[B]\r\n[A]\r\n"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(c.text);
        EXPECT_EQ(ini.ToString(), c.written) << c.what;
        EXPECT_FALSE(ini.Changed()) << c.what;
    }
}

TEST(IniFile, WritesAndDeletionsChangeTheWinningEntries)
{
    IniFile ini;
    ini.OpenFromString("[A]\nk=1\n[A]\nk=2\nj=0\n");
    EXPECT_TRUE(ini.Write("A", "k", "9"));
    EXPECT_TRUE(ini.Changed());
    EXPECT_TRUE(ini.Write("A", "new", nullptr));
    EXPECT_TRUE(ini.Write("B", "b", "x"));
    EXPECT_FALSE(ini.Write(nullptr, "k", "v"));
    EXPECT_FALSE(ini.Write("A", nullptr, "v"));
    // The command channel is not stored.
    EXPECT_TRUE(ini.Write("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_TRUE(ini.Write("SYSTEM_COMMAND", "other", "x"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_EQ(ini.ToString(),
              "[B]\r\nb=\"x\"\r\n[A]\r\nnew=\"\"\r\nj=\"0\"\r\nk=\"9\"\r\n[A]\r\nk=\"1\"\r\n");

    EXPECT_TRUE(ini.DeleteKey("A", "k"));
    EXPECT_EQ(ini.FindKey("A", "k"), nullptr) << "the other section of that name is not looked at";
    EXPECT_FALSE(ini.DeleteKey("A", "k"));
    EXPECT_FALSE(ini.DeleteKey("C", "k"));
    EXPECT_TRUE(ini.DeleteSection("A"));
    EXPECT_STREQ(ini.ReadString("A", "k", "-"), "1") << "the earlier section now wins";
    EXPECT_TRUE(ini.DeleteSection("A"));
    EXPECT_FALSE(ini.DeleteSection("A"));
    EXPECT_EQ(ini.ToString(), "[B]\r\nb=\"x\"\r\n");
}

// Another file's keys over a text's: each key the other file reads wins, the
// keys it leaves out stay as they were.
TEST(IniFile, TakingAnotherFilesKeysOverridesKeyByKey)
{
    const char* base = "[W]\non=1\nmargin=1\n[D]\nd=base\n";
    struct Case {
        const char* over;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[W]\non=0\n", "W", "on", "0"},
        {"[W]\non=0\n", "W", "margin", "1"},
        {"[W]\nother=5\n", "W", "on", "1"},
        {"[W]\nother=5\n", "W", "other", "5"},
        {"[N]\nn=new\n", "N", "n", "new"},
        {"[N]\nn=new\n", "D", "d", "base"},
        {"", "W", "on", "1"},
        // Of two keys of a name the last is the one read, and so taken.
        {"[W]\non=2\non=3\n", "W", "on", "3"},
        // An earlier section of a name is never read in its file: its keys
        // are not taken either.
        {"[W]\nmargin=9\n[W]\non=4\n", "W", "margin", "1"},
        {"[W]\nmargin=9\n[W]\non=4\n", "W", "on", "4"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.OpenFromString(base);
        IniFile over;
        over.OpenFromString(c.over);
        ini.TakeKeysOf(over);
        const IniKey* found = ini.FindKey(c.section, c.key);
        EXPECT_EQ(found != nullptr ? found->value : "<missing>", c.expected)
            << "over \"" << c.over << "\" [" << c.section << "] " << c.key;
        EXPECT_FALSE(ini.Changed());
    }
}

TEST(IniFile, EveryValueReadsBackWhole)
{
    const char* values[] = {"plain", "", "say \"hi\"", "it's", "\"", "'", "both \" and '",
                            "'start", "a;b#c", "  padded\t", "=", "[x]"};
    for (const char* value : values) {
        IniFile written;
        written.Write("S", "k", value);
        IniFile read;
        read.OpenFromString(written.ToString());
        EXPECT_STREQ(read.ReadString("S", "k", "<missing>"), value) << written.ToString();
    }
}

// The kinds of the text's lines, one letter each: n nothing, s section, e
// entry, m misread; on a section's line after its "]": h an entry, j what
// is misread.
std::string Kinds(std::string_view text)
{
    std::string kinds;
    for (const IniLine& line : IniFile_ReadLines(text))
        kinds += line.header.empty() ? "nsem"[int(line.kind)] : line.kind == IniLineKind::Entry ? 'h' : 'j';
    return kinds;
}

TEST(IniFileLines, EachLineIsJudgedAsTheParserReadsIt)
{
    struct Case {
        const char* what;
        std::string text;
        const char* kinds;
    } cases[] = {
        {"written by the writer", "[A]\r\nk=\"1\"\r\n[B]\r\n", "ses"},
        {"comments and blank lines", "; top\n\n  # x\n[A]\n\t\n; [B]\nk=1\n", "nnnsnne"},
        {"comments after sections and values", "[A] ; a\nk=1 ; c\nm='2' # c\nn=\"3\" tail\n", "seee"},
        {"a byte-order mark", "\xEF\xBB\xBF[A]\nk=1\n", "se"},
        {"a byte-order mark not at the start", "[A]\n\xEF\xBB\xBF[B]\nk=1\n", "sme"},
        {"a line of no kind", "[A]\nlonely\nk=1\n", "sme"},
        {"a section not closed, and its keys", "[A]\nk=1\n[B\nm=2\n; c\n[C]\nn=3\n", "semmnse"},
        {"text after a section", "[A] x\nk=1\n", "je"},
        {"a quote left open", "[A]\nk=\"1\nm=2\n", "sme"},
        {"keys before the first section", "k=1\nk=\n[A]\nm=2\n", "mmse"},
        {"a key without a value", "[A]\nk=\nm= ; c\nn=2\n", "snne"},
        {"an empty value on the last line", "[A]\nk=", "se"},
        {"bytes no text holds", std::string("[A]\nk=1") + '\0' + "\nm=\x01\n; \x7f\nn=2\n", "smmme"},
        {"the last line without its end", "[A]\nk=1", "se"},
        {"carriage returns alone", "[A]\rk=1\r\r[B]\rm='2'\r", "sense"},
        {"line ends mixed", "[A]\nk=1\rm=2\r\nn=3\r\n", "seee"},
        {"a key on its section's line", "[A]k=1\n[B] m = \"2\" ; c\r[C]n=\n", "hhs"},
        {"a bad key on its section's line", "[A] k=\"1\n[B]k\nm=2\n[C][D]\nn=3\n", "jjemm"},
        {"an empty value before a carriage return", "[A]\rk=\rm=2\rn=\r\r\no=\r ;c\rp=", "smennnne"},
        {"an empty value before a damaged comment", "[A]\rk=\r;\x01\rm=2", "smme"},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.what;

    const std::vector<IniLine> lines = IniFile_ReadLines("[ A ] ;x\r\n k ;= 'v w' ;\r\n [B] n=1\r");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[ A ] ;x\r\n");
    EXPECT_EQ(lines[0].section, " A ");
    EXPECT_EQ(lines[0].end, "\r\n");
    EXPECT_EQ(lines[1].section, " A ");
    EXPECT_EQ(lines[1].key, "k");
    EXPECT_EQ(lines[1].value, "v w");
    EXPECT_EQ(lines[2].header, " [B]");
    EXPECT_EQ(lines[2].section, "B");
    EXPECT_EQ(lines[2].key, "n");
    EXPECT_EQ(lines[2].value, "1");
    EXPECT_EQ(lines[2].end, "\r");
}

// Every line but the misread ones, put together, parses to what the lines
// say: over texts made of the pieces the grammar turns on, in every order a
// seeded walk gives.
TEST(IniFileLines, TheLinesKeptParseToTheSectionsAndEntriesListed)
{
    const std::string pieces[] = {"[", "]", "=", ";", "#", "\"", "'", " ", "\t", "\r", "\n", "\r\n",
                                  "a", "1", "[a]", "k=v", "\xEF\xBB\xBF", std::string(1, '\0')};
    std::mt19937 random(20240611);
    for (int32_t round = 0; round < 20000; ++round) {
        std::string text;
        const int32_t count = int32_t(random() % 24);
        for (int32_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        std::string kept;
        const std::vector<std::string> listed = IniListed(text, kept);
        ASSERT_EQ(IniParsed(kept), listed) << "text \"" << text << "\"";
    }
}

// A text made only of lines the parser reads whole (sections, entries,
// comments, blank lines; an entry also on its section's line) has no line
// misread, whatever ends its lines: line feeds, carriage returns and both,
// mixed as a hand-edited file mixes them.
TEST(IniFileLines, LinesReadWholeAreNeverMisreadWhateverEndsThem)
{
    const char* ends[] = {"\n", "\r\n", "\r"};
    const char* sections[] = {"[a]", " [b] ", "[c] ; note", "[1]"};
    const char* entries[] = {"k=1", "k = \"2.000000\"", " m='x y' ; c", "n=\"\"", "p=v # c", "1=\"3\""};
    const char* others[] = {"", "  ", "; comment", "# [x]"};
    std::mt19937 random(20261215);
    for (int32_t round = 0; round < 5000; ++round) {
        std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const int32_t count = 1 + int32_t(random() % 12);
        bool sectionSeen = false;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t pick = random() % 8;
            if (!sectionSeen || pick < 2) {
                text += sections[random() % std::size(sections)];
                if (random() % 3 == 0) text += entries[random() % std::size(entries)];
                sectionSeen = true;
            } else if (pick < 6) {
                text += entries[random() % std::size(entries)];
            } else {
                text += others[random() % std::size(others)];
            }
            if (i + 1 < count || random() % 2 == 0) text += ends[random() % std::size(ends)];
        }
        std::string kept;
        const std::vector<std::string> listed = IniListed(text, kept);
        ASSERT_EQ(kept, text) << "a line misread in \"" << text << "\"";
        ASSERT_EQ(IniParsed(text), listed) << "text \"" << text << "\"";
    }
}

} // namespace
