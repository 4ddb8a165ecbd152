#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "code/GameData_Info.h"

namespace {

struct Line {
    std::string name;
    int count = 0;
    int flag = 0;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << line.name << " " << line.count << " " << line.flag;
}

// The golden list of a category, empty when the category has none yet.
std::vector<Line> GoldenList(const char* trace)
{
    std::string name(trace);
    while (!name.empty() && name.back() == '.') name.pop_back();
    std::ifstream file(std::string(ORBIT_TESTS_DIR) + "/code/builtin_names/" + name + ".txt");
    std::vector<Line> lines;
    std::string text;
    while (std::getline(file, text)) {
        if (text.empty()) continue;
        std::istringstream fields(text);
        Line line;
        fields >> line.name >> line.count >> line.flag;
        lines.push_back(line);
    }
    return lines;
}

std::vector<Line> Registered(const BuiltinCategoryRange& range)
{
    std::vector<Line> lines;
    for (int i = range.first; i < range.first + range.count; ++i) {
        const char* name = nullptr;
        int count = 0, flag = 0;
        Function_GetInfo(i, &name, nullptr, &count, &flag);
        lines.push_back({name, count, flag});
    }
    return lines;
}

// The registry as this game has it: current data format, older runtime
// model, not restricted.
class BuiltinNames : public testing::Test {
protected:
    void SetUp() override
    {
        Function_Free();
        m_savedHeader = g_GameDataHeader;
        g_GameDataHeader = GameDataHeader{};
        InitFSLFunctions();
    }
    void TearDown() override
    {
        Function_Free();
        g_GameDataHeader = m_savedHeader;
    }

private:
    GameDataHeader m_savedHeader;
};

} // namespace

// Registry positions are the link contract: each category's names, counts
// and flags stand in its golden list's order.
TEST_F(BuiltinNames, EveryCategoryRegistersItsGoldenList)
{
    for (int i = 0; i < Function_CategoryCount(); ++i) {
        const BuiltinCategoryRange range = Function_CategoryRange(i);
        const std::vector<Line> golden = GoldenList(range.trace);
        if (golden.empty() && range.count == 0) continue;  // no table yet
        const std::vector<Line> registered = Registered(range);
        ASSERT_EQ(registered.size(), golden.size()) << range.trace;
        for (size_t k = 0; k < golden.size(); ++k)
            ASSERT_EQ(registered[k], golden[k]) << range.trace << " position " << k;
    }
}

// A name bound to no routine stops a game that calls it: every name this
// game's runtime model registers has its own, in either data format and
// whether or not the game runs restricted. (The newer model's names are
// registered only for games of that model.)
TEST_F(BuiltinNames, EveryRegisteredNameHasItsRoutine)
{
    for (const int32_t format : {kFormatVariantGEN8, kFormatVariantGEN7})
        for (const bool restricted : {false, true}) {
            Function_Free();
            g_GameDataHeader = GameDataHeader{};
            g_GameDataHeader.formatVariant = format;
            g_GameDataHeader.steam = restricted;
            InitFSLFunctions();
            for (int i = 0; i < Function_CategoryCount(); ++i) {
                const BuiltinCategoryRange range = Function_CategoryRange(i);
                for (int k = range.first; k < range.first + range.count; ++k) {
                    const char* name = nullptr;
                    Function_GetInfo(k, &name, nullptr, nullptr, nullptr);
                    EXPECT_FALSE(Function_IsNotImplemented(k)) << name << " (" << range.trace
                                                                << ") has no routine; format " << format
                                                                << ", restricted " << restricted;
                }
            }
        }
}
