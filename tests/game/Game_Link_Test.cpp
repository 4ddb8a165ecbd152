/*
 * Checks the tables that tie the compiled game to the runner, first as the link record is filled
 * in and then after a game has loaded. The first test pins sizes, boundary entries and shared name
 * records, because compiled code reaches names and functions by fixed index. The second walks the
 * null-terminated name tables of the fixture's record and compares the ids found there with the
 * runner's own lookups.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"

namespace {

// The table must end in a null pointer, which is not counted; an empty table gives 0.
int Count(LinkNameEntry** table)
{
    int n = 0;
    while (table[n] != nullptr) ++n;
    return n;
}

} // namespace

TEST(GameLink, RecordHoldsTheGamesTables)
{
    GameLinkRecord record{};
    ASSERT_EQ(Game_InitLinkRecord(&record), &record);
    EXPECT_NE(record.gameData, nullptr);
    // Fatal, since the comparison below reads four bytes.
    ASSERT_GE(record.gameDataSize, 4u);
    EXPECT_EQ(std::memcmp(record.gameData, "FORM", 4), 0);
    // The game's options.ini, whole, in the executable.
    ASSERT_NE(record.gameOptions, nullptr);
    const std::string options(record.gameOptions, record.gameOptionsSize);
    // The newlines on both sides make each search match a whole line, so a value of 10 would not
    // pass for 1.
    EXPECT_NE(options.find("\n[Windows]\n"), std::string::npos) << options;
    EXPECT_NE(options.find("\nCreateTexturesOnDemand=1\n"), std::string::npos) << options;
    EXPECT_NE(options.find("\nSleepMargin=1\n"), std::string::npos) << options;
    EXPECT_EQ(record.globalCount, 362);
    EXPECT_EQ(record.instanceCount, 362);
    // The game's 846, the pieces room's creation code, the square buttons, the backdrop's clean-up.
    EXPECT_EQ(record.codeCount, 886);
    EXPECT_EQ(record.callStackHead, &CallStackHead);

    // Fatal on a mismatch, because the set below reads exactly 420 entries and later lines index
    // into them.
    ASSERT_EQ(Count(record.variableNames), 420);
    // The set holds pointers, so entries sharing one record collapse: 420 entries less 12 shared
    // ones leave 408.
    const std::set<LinkNameEntry*> records(record.variableNames, record.variableNames + 420);
    EXPECT_EQ(records.size(), 408u) << "twelve instance names share their global's record";
    EXPECT_EQ(record.variableNames[93 + 12], record.variableNames[gv::buffer]);
    EXPECT_STREQ(record.variableNames[gv::zone]->name, "zone");
    EXPECT_STREQ(record.variableNames[iv::active]->name, "active");
    EXPECT_EQ(iv::active, 93);
    EXPECT_STREQ(record.variableNames[iv::zoom_prev]->name, "zoom_prev");
    EXPECT_EQ(iv::zoom_prev, 361);
    // The constant for a shared name is the global's slot, not a slot of its own among the
    // instance names.
    EXPECT_EQ(iv::zone, gv::zone);
    EXPECT_STREQ(record.variableNames[362]->name, "image_index");
    // Slots 0 to 361 are the game's own names; from 362 on come builtin variables, whose id stays
    // -1 until a load resolves it.
    EXPECT_EQ(record.variableNames[362]->id, -1);
    ASSERT_EQ(Count(record.builtinNames), 128);
    EXPECT_STREQ(record.builtinNames[0]->name, "real");
    EXPECT_STREQ(record.builtinNames[127]->name, "texture_set_stage");

    // Scripts first, in the game data's order, then events, then instance
    // creation code; each entry's kind is what its name says it is.
    EXPECT_STREQ(record.codeTable[0].name, "fsl_Script_font_set");
    EXPECT_STREQ(record.codeTable[1].name, "fsl_Script_time_string");
    EXPECT_STREQ(record.codeTable[2].name, "fsl_Script_time_real");
    EXPECT_EQ(g_GameScriptCount, 66);
    EXPECT_EQ(std::strncmp(record.codeTable[66].name, "fsl_Object_", 11), 0);
    EXPECT_EQ(std::strncmp(record.codeTable[625].name, "fsl_Object_", 11), 0);
    EXPECT_STREQ(record.codeTable[626].name, "fsl_RoomCC_rm_start_windows_626_Create");
    EXPECT_STREQ(record.codeTable[845].name, "fsl_RoomCC_rm_3_4_845_Create");
    for (int i = 0; i < record.codeCount; ++i) {
        EXPECT_NE(record.codeTable[i].function.event, nullptr) << record.codeTable[i].name;
        const std::string name = record.codeTable[i].name;
        // Position alone marks a script; the other kinds follow from how the name starts, as rfind
        // with position 0 matches only there. Entry 626 starts with fsl_RoomCC_, so it must be
        // InstanceCreation, and a name with none of these prefixes counts as an object event.
        const LinkCodeKind kind = i < g_GameScriptCount                  ? LinkCodeKind::Script
                                  : name.rfind("fsl_RoomCC_", 0) == 0    ? LinkCodeKind::InstanceCreation
                                  : name.rfind("fsl_Room_", 0) == 0      ? LinkCodeKind::RoomCreation
                                  : name.rfind("fsl_Glob_", 0) == 0      ? LinkCodeKind::GlobalInit
                                                                         : LinkCodeKind::ObjectEvent;
        EXPECT_EQ(record.codeTable[i].kind, kind) << name;
    }
}

TEST_F(EmbeddedGame, EveryNameResolvesAtLoad)
{
    for (LinkNameEntry** entry = record->variableNames; *entry != nullptr; ++entry) {
        const int builtin = Variable_BuiltInFind((*entry)->name);
        // The pointer difference is the entry's index. A game name that matched a builtin variable
        // would be ambiguous, so the lookup must fail for it.
        if (entry - record->variableNames < kGameSlotCount)
            EXPECT_EQ(builtin, -1) << (*entry)->name << " is a builtin variable too";
        else
            EXPECT_EQ((*entry)->id, builtin) << (*entry)->name;
        EXPECT_GE((*entry)->id, 0) << (*entry)->name;
    }
    // One slot space: a name's id is 100000 plus its slot, a shared one its global's.
    EXPECT_EQ(record->variableNames[gv::alternate_key]->id, kVariableSlotBase + gv::alternate_key);
    EXPECT_EQ(record->variableNames[iv::zoom_prev]->id, kVariableSlotBase + iv::zoom_prev);
    // shared_zone is the position in the name table, and the record there carries the global's id.
    EXPECT_EQ(record->variableNames[iv::shared_zone]->id, kVariableSlotBase + gv::zone);

    // The regex functions come from the game's extension package, by their ids there.
    const std::map<std::string, int> extension = {
        {"regex_setinput", 19}, {"regex_setexpression", 20}, {"regex_search", 21}};
    for (LinkNameEntry** entry = record->builtinNames; *entry != nullptr; ++entry) {
        const auto found = extension.find((*entry)->name);
        if (found != extension.end()) {
            // For example, regex_search must get the extension base plus 21.
            EXPECT_EQ((*entry)->id, kFunctionIdExtensionBase + found->second) << found->first;
        }
        int id = -1;
        EXPECT_TRUE(Function_Find((*entry)->name, &id)) << (*entry)->name;
        EXPECT_EQ((*entry)->id, id) << (*entry)->name;
        // An unresolved name would also show up in the debug output captured during the load.
        EXPECT_EQ(debug.Text().find(std::string("builtin ") + (*entry)->name + " is not"),
                  std::string::npos)
            << (*entry)->name << " is not known to the runner";
    }
}
