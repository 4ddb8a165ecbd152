// The highscore table: its order and ties, the builtins over it, and its file
// in the save area, written byte for byte, read back, and read as an empty
// table when damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "shell/Run_Score.h"
#include "support/BuiltinCall.h"
#include "support/FileRulesScope.h"

namespace {

using Places = std::vector<std::pair<std::string, int32_t>>;

// The places as the builtins show them: a place without a name, as an empty
// name, has the name "".
Places Table()
{
    Places places;
    for (int32_t place = 1; place <= kHighscorePlaces; ++place) {
        const char* name = Highscore_Name(place);
        places.push_back({name != nullptr ? name : "", Highscore_Value(place)});
    }
    return places;
}

// The places given, then nobody with 0.
Places Expect(Places top)
{
    while (top.size() < size_t(kHighscorePlaces)) top.push_back({"<nobody>", 0});
    return top;
}

std::vector<uint8_t> U32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class Highscores : public testing::Test {
protected:
    void SetUp() override
    {
        Highscore_Load();  // no file yet: a cleared table
        ASSERT_EQ(Table(), Expect({}));
    }
    void TearDown() override
    {
        Highscore_Clear();
        Highscore_Load();
    }

    std::string File() const { return m_files.save + "/hiscore.dat"; }
    std::vector<uint8_t> ReadFile() const
    {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(m_files.save);
        std::ofstream(File(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    FileRulesScope m_files{"highscores"};
};

} // namespace

// A score goes below every score at least as high; one that beats nothing
// is not entered, and the last place falls off.
TEST_F(Highscores, OrderAndTies)
{
    BuiltinRegistryScope registry;
    for (int score : {10, 30, 20}) CallBuiltin("highscore_add", {MakeText("p" + std::to_string(score)), MakeReal(score)});
    EXPECT_EQ(Table(), Expect({{"p30", 30}, {"p20", 20}, {"p10", 10}}));
    CallBuiltin("highscore_add", {MakeText("tie"), MakeReal(10)});
    EXPECT_EQ(Table(), Expect({{"p30", 30}, {"p20", 20}, {"p10", 10}, {"tie", 10}}));
    EXPECT_EQ(Highscore_LastPlace(), 4);

    CallBuiltin("highscore_clear", {});
    EXPECT_TRUE(Highscore_Changed()) << "clearing keeps the earlier additions' mark";
    Highscore_Save();
    CallBuiltin("highscore_add", {MakeText("zero"), MakeReal(0)});
    EXPECT_FALSE(Highscore_Changed()) << "0 beats no place of a cleared table";
    for (int score = 1; score <= 11; ++score) CallBuiltin("highscore_add", {MakeText(std::to_string(score)), MakeReal(score)});
    EXPECT_EQ(Table().front(), (std::pair<std::string, int32_t>{"11", 11}));
    EXPECT_EQ(Table().back(), (std::pair<std::string, int32_t>{"2", 2})) << "the first score fell off";

    struct Case {
        const char* name;
        double place;
        std::string expected;
    } cases[] = {
        {"highscore_value", 1, "11"}, {"highscore_name", 1, "'11'"}, {"highscore_value", 0, "0"},
        {"highscore_name", 11, "''"}, {"highscore_value", -5, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallAndDescribe(c.name, {MakeReal(c.place)}), c.expected) << c.name << " " << c.place;
}

// Names are stored with their length and padded to four bytes with 0xF0; the
// file reads back as the table it was written from, and is written only
// when an entry was added.
TEST_F(Highscores, TheFileRoundTrip)
{
    Highscore_Save();
    EXPECT_FALSE(std::filesystem::exists(File())) << "nothing added, nothing written";
    Highscore_Add("Ann", 500);
    Highscore_Add("Bobby", 400);
    Highscore_Add("Dave", 300);
    Highscore_SetEntry(4, nullptr, 7);
    Highscore_Save();
    const std::vector<uint8_t> bytes = ReadFile();

    std::vector<uint8_t> expected = {'H', 'I', 'S', 'C'};
    const auto add = [&](std::vector<uint8_t> part) { expected.insert(expected.end(), part.begin(), part.end()); };
    add(U32(0));
    add(U32(3)), add({'A', 'n', 'n', 0xF0}), add(U32(500));
    add(U32(5)), add({'B', 'o', 'b', 'b', 'y', 0xF0, 0xF0, 0xF0}), add(U32(400));
    add(U32(4)), add({'D', 'a', 'v', 'e'}), add(U32(300));
    add(U32(0)), add(U32(7));  // an empty name: no bytes, no padding
    for (int i = 5; i <= kHighscorePlaces; ++i) add(U32(8)), add({'<', 'n', 'o', 'b', 'o', 'd', 'y', '>'}), add(U32(0));
    const std::vector<uint8_t> total = U32(uint32_t(expected.size()));
    std::memcpy(expected.data() + 4, total.data(), 4);
    EXPECT_EQ(bytes, expected);

    const Places written = Table();
    Highscore_Clear();
    Highscore_Load();
    EXPECT_EQ(Table(), written);
    EXPECT_FALSE(Highscore_Changed());

    // The table of the file is the one the builtins see after start-up.
    Highscore_Clear();
    BuiltinRegistryScope registry;
    EXPECT_EQ(CallAndDescribe("highscore_name", {MakeReal(2)}), "'Bobby'");
}

// A file that is not a table, or is cut short, is an empty table.
TEST_F(Highscores, ADamagedFileIsAnEmptyTable)
{
    Highscore_Add("Ann", 500);
    Highscore_Save();
    const std::vector<uint8_t> good = ReadFile();
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"another magic", changed(0, 'X')},
        {"a total beyond the file", changed(5, 0x7F)},
        {"cut inside an entry", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
        {"a name running past the end", changed(8, 0xFF)},
    };
    for (Case& c : cases) {
        if (c.what == std::string("cut inside an entry")) {
            const std::vector<uint8_t> size = U32(uint32_t(c.bytes.size()));
            std::memcpy(c.bytes.data() + 4, size.data(), 4);
        }
        WriteFile(c.bytes);
        Highscore_Add("stale", 1000);
        Highscore_Load();
        EXPECT_EQ(Table(), Expect({})) << c.what;
    }
}
