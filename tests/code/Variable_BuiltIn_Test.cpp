/*
 * Checks the table of built-in variables: positions by registration order, lookup by text,
 * starting again, freeing and the size limit. The fixture fills the table before a test from two
 * lists of register functions, the instance list first, and empties it afterwards. The tests then
 * add, find and read entries by position. The table and its count are global state, so the
 * expected numbers rest on the five entries the fixture leaves there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "foundation/Dialog_Message.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

namespace {

bool GetColour(VVObjectBase*, int32_t, RValue*) { return true; }
bool SetColour(VVObjectBase*, int32_t, RValue*) { return true; }
bool GetReadOnly(VVObjectBase*, int32_t, RValue*) { return true; }

void RegisterInstanceBuiltins()
{
    // Call order decides the position: "x" gets 0 and "id" gets 1. The null setter of "id" is what
    // makes its entry not writable.
    Variable_BuiltInAdd("x", GetColour, SetColour);
    Variable_BuiltInAdd("id", GetReadOnly, nullptr);
}

void RegisterGlobalBuiltins()
{
    // Two spellings with the same functions still take two positions, 2 and 3.
    Variable_BuiltInAdd("background_colour", GetColour, SetColour);
    Variable_BuiltInAdd("background_color", GetColour, SetColour);
    Variable_BuiltInAdd("fps", GetReadOnly, nullptr);
}

std::vector<std::string> s_Boxes;

void CaptureBox(const char* title, const char* text)
{
    // Joining title and text lets one comparison check both.
    s_Boxes.push_back(std::string(title) + "|" + text);
}

class BuiltinVariables : public testing::Test {
protected:
    // The first list alone makes up the instance count, so it is 2 here while the whole table
    // holds 5.
    void SetUp() override { Variable_InitWith({RegisterInstanceBuiltins}, {RegisterGlobalBuiltins}); }
    void TearDown() override { Variable_BuiltInFree(); }
};

}  // namespace

TEST_F(BuiltinVariables, RegistrationOrderGivesPositionsAndTheInstanceCount)
{
    EXPECT_EQ(g_BuiltinVariableCount, 5);
    EXPECT_EQ(Variable_BuiltInInstanceCount(), 2);
    struct Case {
        const char* name;
        int position;
        uint8_t writable;
    } cases[] = {
        {"x", 0, 1}, {"id", 1, 0}, {"background_colour", 2, 1}, {"background_color", 3, 1}, {"fps", 4, 0},
        {"Background_colour", -1, 0}, {"", -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Variable_BuiltInFind(c.name), c.position) << c.name;
        // A name that was not found gives -1, which is no position to read an entry from.
        if (c.position < 0) continue;
        EXPECT_STREQ(Variable_BuiltInGetName(c.position), c.name);
        EXPECT_EQ(Variable_BuiltInEntry(c.position).writable, c.writable) << c.name;
        EXPECT_EQ(Variable_BuiltInEntry(c.position).setter != nullptr, c.writable == 1) << c.name;
    }
    const BuiltinVariableEntry& british = Variable_BuiltInEntry(Variable_BuiltInFind("background_colour"));
    const BuiltinVariableEntry& american = Variable_BuiltInEntry(Variable_BuiltInFind("background_color"));
    EXPECT_EQ(british.getter, american.getter);
    EXPECT_EQ(british.setter, american.setter);
}

TEST_F(BuiltinVariables, NamesOutsideTheTableAreUnknown)
{
    // Position 5, the current count, is below the capacity but not yet filled, so it must be
    // refused just like -1 and the capacity itself.
    for (int position : {-1, g_BuiltinVariableCount, kBuiltinVariableMax})
        EXPECT_STREQ(Variable_BuiltInGetName(position), "<unknown built-in variable>") << position;
}

TEST_F(BuiltinVariables, NamesAreComparedAsTexts)
{
    // A name at another address finds the same entry; registering it again
    // moves the name to the new position.
    std::string x = "x";
    EXPECT_EQ(Variable_BuiltInFind(x.c_str()), 0);
    Variable_BuiltInAdd(x.c_str(), GetReadOnly, nullptr);
    x = "changed";  // the table keeps its own copy
    EXPECT_EQ(Variable_BuiltInFind("x"), 5);
    // Position 0 still holds its old name, although a lookup of "x" now leads to 5.
    EXPECT_STREQ(Variable_BuiltInGetName(0), "x");

    // The empty text hashes to 0 and is still a name.
    Variable_BuiltInAdd("", GetReadOnly, nullptr);
    // The five fixture entries and the second "x" fill positions 0 to 5, so this one lands at 6.
    EXPECT_EQ(Variable_BuiltInFind(""), 6);
}

TEST_F(BuiltinVariables, InitStartsAgainAndFreeEmptiesTheTable)
{
    // Passed as the first list, the three global names start at position 0 and count as instance
    // variables.
    Variable_InitWith({RegisterGlobalBuiltins}, {});
    EXPECT_EQ(Variable_BuiltInFind("background_colour"), 0);
    EXPECT_EQ(Variable_BuiltInFind("x"), -1);
    EXPECT_EQ(Variable_BuiltInInstanceCount(), 3);

    Variable_BuiltInFree();
    EXPECT_EQ(g_BuiltinVariableCount, 0);
    EXPECT_EQ(Variable_BuiltInFind("background_colour"), -1);
    EXPECT_STREQ(Variable_BuiltInGetName(0), "<unknown built-in variable>");
}

TEST_F(BuiltinVariables, The501stRegistrationIsRefusedWithAMessage)
{
    const bool savedHeadless = g_Headless;
    Platform_SetMessageBoxHook(CaptureBox);
    s_Boxes.clear();

    std::vector<std::string> names;
    // Starting at the current count makes the number in a name equal to its position: "var5" goes
    // to 5 and "var499" to 499, the last free one.
    for (int i = g_BuiltinVariableCount; i < kBuiltinVariableMax; ++i) names.push_back("var" + std::to_string(i));
    for (const std::string& name : names) Variable_BuiltInAdd(name.c_str(), GetReadOnly, nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, kBuiltinVariableMax);
    EXPECT_TRUE(s_Boxes.empty());

    struct Case {
        bool headless;
        size_t boxes;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        // The refusal shows a box when not headless and none when headless, so the list is emptied
        // to count one attempt at a time.
        s_Boxes.clear();
        g_Headless = c.headless;
        Variable_BuiltInAdd("one_too_many", GetColour, SetColour);
        ASSERT_EQ(s_Boxes.size(), c.boxes) << "headless " << c.headless;
        if (c.boxes > 0) {
            EXPECT_EQ(s_Boxes[0], "Orbit Courier|INTERNAL ERROR: Adding too many variables");
        }
        EXPECT_EQ(g_BuiltinVariableCount, kBuiltinVariableMax);
        EXPECT_EQ(Variable_BuiltInFind("one_too_many"), -1);
    }
    EXPECT_EQ(Variable_BuiltInFind("var499"), 499);

    g_Headless = savedHeadless;
    Platform_SetMessageBoxHook(nullptr);
}
