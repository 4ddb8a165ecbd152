// A replay starts its level as the menus start it: the globals in the level
// room's first frame, after the player's clicks from the start screen through
// the Beginner card, level 1 and Start, are the very globals a replay of that
// level sees in its first frame (the game speed, the ship, the mode, the
// level's table row, the files, the settings...).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/Game_Names.h"
#include "game/LevelReplay.h"
#include "game/MenuDrive.h"

using namespace menu_drive;

namespace {

#define LEVEL_START_GLOBAL_NAME(n) #n,
const char* const kGlobalNames[] = {GAME_GLOBAL_VARIABLES(LEVEL_START_GLOBAL_NAME)};
#undef LEVEL_START_GLOBAL_NAME

std::string Describe(RValue* value)
{
    if (value == nullptr) return "none";
    switch (RValue_Kind(value)) {
    case VALUE_REAL: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value->val);
        return text;
    }
    case VALUE_STRING:
        return std::string("\"") + Game_ToText(value) + "\"";
    case VALUE_UNDEFINED:
        return "unset";
    default:
        return "kind " + std::to_string(RValue_Kind(value));
    }
}

// Every global of the game, and the level's row of the table, as text.
std::map<std::string, std::string> GlobalsNow()
{
    std::map<std::string, std::string> globals;
    for (int32_t slot = 0; slot < gv::kCount; ++slot) globals[kGlobalNames[slot]] = Describe(Access_Global(slot));
    const int32_t level = Game_ToInt32(Access_Global(gv::level));
    for (int32_t column = 0; column < 10; ++column)
        globals["levelData[" + std::to_string(column) + "]"] =
            Describe(Access_Cell(Access_Global(gv::levelData), level, column));
    for (int32_t key = 0; key < 6; ++key)
        globals["keymap[" + std::to_string(key) + "]"] = Describe(Access_Cell(Access_Global(gv::keymap), 0, key));
    return globals;
}

// What the menu screens keep for their own drawing, which the level never
// reads: the level list's scroll and the pointer's hover.
const char* const kMenuOwn[] = {"uiscroll", "uiscroll_max", "scroll"};

} // namespace

TEST_F(MenuFlow, AReplayStartsItsLevelWithTheGlobalsTheMenusLeave)
{
    std::map<std::string, std::string> menus;
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(32 + 256, 256 + 48); }},
        {"zone screen", [] { return Idle() && First(Obj::obj_menu_stage2) != nullptr; }, [] { Click(704, 480); }},
        {"level screen", [] { return Idle() && Count(Obj::obj_level_select) > 0; }, [] { Click(2048 + 256, 48); }},
        {"start", [] { return Idle() && Access_GlobalReal(gv::level) == 1; }, [] { Click(1632, 992); }},
        {"the level's first frame", [] { return InRoom(Rm::rm_Beginner1); }, [&] { menus = GlobalsNow(); }},
    };
    ASSERT_TRUE(Run());

    std::map<std::string, std::string> replay;
    TempFolder replayFolder("level_start_replay");
    level_replay::Fly(replayFolder, "rm_Beginner1", 1, 1, 1, [&](int32_t frame) {
        if (frame == 0) replay = GlobalsNow();
        return std::vector<level_replay::KeyChange>{};
    });
    ASSERT_FALSE(replay.empty()) << "the replay never reached its room";
    EXPECT_EQ(replay["game_speed"], menus["game_speed"]);
    for (const char* own : kMenuOwn) replay.erase(own), menus.erase(own);
    std::vector<std::string> differ;
    for (const auto& [name, value] : menus)
        if (replay[name] != value) differ.push_back(name + ": menus " + value + ", replay " + replay[name]);
    EXPECT_TRUE(differ.empty()) << differ.size() << " globals differ, first " << differ.front();
    for (const std::string& line : differ) std::printf("%s\n", line.c_str());
}
