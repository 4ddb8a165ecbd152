/*
 * Checks how a table of builtin names becomes registry entries and how routines are attached to
 * those entries afterwards. The fixture empties the registry and swaps in a fresh game header,
 * because the table's rows are judged against that header when the table is added. The tests then
 * read the registry back by position, bind routines by name and walk the ranges of the real
 * builtin categories.
 */
#include <gtest/gtest.h>

#include <string>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "code/GameData_Info.h"
#include "foundation/Console.h"
#include "support/CaptureConsole.h"

namespace {

void NoOp(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Every test starts and ends with an empty registry and the header of this game.
class NameTables : public testing::Test {
protected:
    void SetUp() override
    {
        Function_Free();
        m_savedHeader = g_GameDataHeader;
        g_GameDataHeader = GameDataHeader{};
    }
    void TearDown() override
    {
        Function_Free();
        g_GameDataHeader = m_savedHeader;
    }

    // Joins the names in registry order, each followed by a space, so one string comparison checks
    // both the selection and the order; an empty registry gives an empty string.
    static std::string Registered()
    {
        std::string names;
        for (int i = 0; i < Function_Count(); ++i) {
            const char* name = nullptr;
            Function_GetInfo(i, &name, nullptr, nullptr, nullptr);
            names += std::string(name) + " ";
        }
        return names;
    }

private:
    GameDataHeader m_savedHeader;
};

} // namespace

TEST_F(NameTables, NamesAreRegisteredInOrderWhenTheirConditionsHold)
{
    const BuiltinName table[] = {
        {"always", 1, 0},
        {"newer_only", 2, 0, kBuiltinNewerModel},
        {"older_only", 0, 1, kBuiltinOlderModel},
        {"current_format_unrestricted", -1, 0, kBuiltinCurrentFormat | kBuiltinUnrestricted},
        {"older_format", 3, 0, kBuiltinOlderFormat},
        {"restricted", 0, 0, kBuiltinRestricted},
    };
    struct Case {
        const char* what;
        bool newerModel, steam;
        int32_t format;
        const char* expected;
    } cases[] = {
        {"this game", false, false, kFormatVariantGEN8,
         "always older_only current_format_unrestricted "},
        {"newer model", true, false, kFormatVariantGEN8,
         "always newer_only current_format_unrestricted "},
        {"restricted", false, true, kFormatVariantGEN8, "always older_only restricted "},
        {"older format", false, false, kFormatVariantGEN7, "always older_only older_format "},
    };
    for (const Case& c : cases) {
        // The registry is emptied and the header set before each add; otherwise the rows would
        // pile up on those of the previous case or be judged by its header.
        Function_Free();
        g_GameDataHeader.newerRuntimeModel = c.newerModel;
        g_GameDataHeader.steam = c.steam;
        g_GameDataHeader.formatVariant = c.format;
        Function_AddNames(table);
        EXPECT_EQ(Registered(), c.expected) << c.what;
    }

    // Counts and flags come from the table; every name starts unimplemented.
    Function_Free();
    g_GameDataHeader = GameDataHeader{};
    Function_AddNames(table);
    int count = 0, flags = 0;
    // With the default header newer_only is skipped, so position 1 is older_only, whose row holds
    // 0 and 1.
    Function_GetInfo(1, nullptr, nullptr, &count, &flags);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(flags, 1);
    for (int i = 0; i < Function_Count(); ++i) EXPECT_TRUE(Function_IsNotImplemented(i));
}

TEST_F(NameTables, BindGivesARegisteredNameItsRoutineAndReportsAnUnknownOne)
{
    const BuiltinName table[] = {{"draw_self", 0, 0}, {"draw_sprite", 4, 0}};
    Function_AddNames(table);
    ScopedConsoleCapture debug(g_pDebugConsole);

    EXPECT_TRUE(Function_Bind("draw_sprite", NoOp));
    EXPECT_FALSE(Function_Bind("draw_sprit", NoOp));

    EXPECT_TRUE(Function_IsNotImplemented(0));
    EXPECT_FALSE(Function_IsNotImplemented(1));
    EXPECT_EQ(Function_Count(), 2) << "binding adds nothing";
    EXPECT_NE(debug.Text().find("draw_sprit"), std::string::npos);
}

TEST_F(NameTables, EachCategoryKnowsTheRegistryPositionsItTook)
{
    InitFSLFunctions();
    ASSERT_EQ(Function_CategoryCount(), 19);
    // next is where the following category must begin, so a gap or an overlap shows at the
    // category where it occurs, and after the last one it must equal the registry size.
    int next = 0;
    for (int i = 0; i < Function_CategoryCount(); ++i) {
        const BuiltinCategoryRange range = Function_CategoryRange(i);
        EXPECT_EQ(range.first, next) << range.trace;
        next = range.first + range.count;
    }
    EXPECT_EQ(next, Function_Count()) << "every builtin belongs to a category's table";
    EXPECT_STREQ(Function_CategoryRange(0).trace, "HighScore..");
    // An empty category still has a range, so the one after it also starts at 0.
    EXPECT_EQ(Function_CategoryRange(0).count, 0);
}
