// Every level's committed replay, fed to the embedded game through the
// player's keyboard path, wins the level, in the very frame it was recorded
// winning in: the flight is the same every time. One test per replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/LevelReplay.h"
#include "support/ErrorCapture.h"

namespace {

const std::string kReplays = std::string(ORBIT_TESTS_DIR) + "/game/replays";

std::vector<std::string> ReplayNames()
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(kReplays))
        for (const auto& entry : std::filesystem::directory_iterator(kReplays))
            if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

level_replay::Replay Load(const std::string& name)
{
    std::ifstream in(kReplays + "/" + name + ".txt");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    level_replay::Replay replay;
    const std::string fault = level_replay::Parse(text, replay);
    EXPECT_EQ(fault, "") << name;
    return replay;
}

class LevelReplay : public testing::TestWithParam<std::string> {
protected:
    ErrorCapture errors;
    TempFolder folder{"level_replay"};
};

TEST_P(LevelReplay, WinsTheLevelInItsFrame)
{
    const level_replay::Replay replay = Load(GetParam());
    ASSERT_GE(replay.frames, 0);
    const level_replay::Flight flight = level_replay::Play(folder, replay);
    EXPECT_EQ(flight.exitCode, 0);
    EXPECT_TRUE(flight.inItsRoom) << "the Start button of zone " << replay.zone << " level " << replay.level
                                  << " leads elsewhere than " << replay.room;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(flight.winFrame, replay.frames) << replay.room << ": -1 is no win";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, testing::ValuesIn(ReplayNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A cell of the level table; null past its rows, without the game's report.
const RValue* TableCell(int32_t level, int32_t column)
{
    RValue* levels = Access_Global(gv::levelData);
    return RValue_Kind(levels) == VALUE_ARRAY ? Array_FindElement(levels->pRefArray, level, column) : nullptr;
}

// A level as the flight meets it: its room, ship, gravity and the gravity's
// direction, from its zone's table row. Rows of different tables that agree
// on these are the same flight.
std::string RowFlight(int32_t level)
{
    std::string flight;
    for (int32_t column : {0, 1, 4, 5}) {
        const RValue* cell = TableCell(level, column);
        if (cell == nullptr || RValue_Kind(cell) == VALUE_UNDEFINED)
            flight += "-/";
        else if (RValue_Kind(cell) == VALUE_STRING)
            flight += std::string(Game_ToText(const_cast<RValue*>(cell))) + "/";
        else
            flight += std::to_string(cell->val) + "/";
    }
    return flight;
}

// Every level of every zone table, the ironman tables too, is won by a
// committed replay of its own row or of a row that flies the same.
TEST(LevelReplayTables, EveryRowOfEveryZoneTableIsFlownByAReplay)
{
    ErrorCapture errors;
    TempFolder folder("level_replay_tables");
    struct Zone {
        int32_t zone, ironman;
    };
    const Zone zones[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {100, 0}};
    std::map<std::string, std::string> rows;  // each row's flight, by the row
    std::set<std::string> flown;
    level_replay::Fly(folder, "rm_Beginner1", 1, 1, 1, [&](int32_t frame) {
        if (frame != 0) return std::vector<level_replay::KeyChange>{};
        GameTemp result;
        for (const Zone& zone : zones) {
            Access_SetGlobalReal(gv::zone, zone.zone);
            Access_SetGlobalReal(gv::ironman_zone, zone.ironman);
            fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
            for (int32_t level = 1; TableCell(level, 0) != nullptr; ++level)
                rows["zone " + std::to_string(zone.zone) + " level " + std::to_string(level)] = RowFlight(level);
        }
        for (const std::string& name : ReplayNames()) {
            const level_replay::Replay replay = Load(name);
            Access_SetGlobalReal(gv::zone, replay.zone);
            Access_SetGlobalReal(gv::ironman_zone, 0);
            fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
            flown.insert(RowFlight(replay.level));
        }
        // The level flown on as it was started.
        Access_SetGlobalReal(gv::zone, 1);
        fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
        return std::vector<level_replay::KeyChange>{};
    });
    ASSERT_GT(rows.size(), 60u) << "the tables were not read";
    std::vector<std::string> unflown;
    for (const auto& [row, flight] : rows)
        if (flown.count(flight) == 0) unflown.push_back(row + " (" + flight + ")");
    EXPECT_TRUE(unflown.empty()) << unflown.size() << " rows no replay flies, first " << unflown.front();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The same keys twice in one program: the second flight is the first.
TEST(LevelReplayTwice, TheSecondFlightWinsInTheSameFrame)
{
    ErrorCapture errors;
    const level_replay::Replay replay = Load("rm_1_5");
    for (int32_t run = 0; run < 2; ++run) {
        TempFolder folder("level_replay_twice");
        EXPECT_EQ(level_replay::Play(folder, replay).winFrame, replay.frames) << "run " << run;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST(LevelReplayText, ReadsWhatItWritesAndRefusesWhatIsNotAReplay)
{
    level_replay::Replay replay;
    replay.room = "rm_1_5";
    replay.zone = 1;
    replay.level = 5;
    replay.frames = 90;
    replay.changes[0] = {{'W', true}, {'D', true}};
    replay.changes[41] = {{'W', false}};
    replay.changes[57] = {{level_replay::kPointer, false, 412, -6}, {level_replay::kLeftClick, true}};
    replay.changes[58] = {{level_replay::kLeftClick, false}, {'K', true}};
    level_replay::Replay read;
    ASSERT_EQ(level_replay::Parse(level_replay::Format(replay, "a flight"), read), "");
    EXPECT_EQ(read.room, "rm_1_5");
    EXPECT_EQ(read.level, 5);
    EXPECT_EQ(read.frames, 90);
    ASSERT_EQ(read.changes.size(), 4u);
    EXPECT_EQ(read.changes[0].size(), 2u);
    EXPECT_EQ(read.changes[41][0].key, 'W');
    EXPECT_FALSE(read.changes[41][0].down);
    ASSERT_EQ(read.changes[57].size(), 2u);
    EXPECT_EQ(read.changes[57][0].key, level_replay::kPointer);
    EXPECT_EQ(read.changes[57][0].x, 412);
    EXPECT_EQ(read.changes[57][0].y, -6);
    EXPECT_EQ(read.changes[57][1].key, level_replay::kLeftClick);
    EXPECT_TRUE(read.changes[57][1].down);
    ASSERT_EQ(read.changes[58].size(), 2u);
    EXPECT_FALSE(read.changes[58][0].down);
    EXPECT_EQ(read.changes[58][1].key, 'K');

    const struct {
        const char* text;
        const char* said;
    } faults[] = {
        {"room: rm_1_5\nframes: 9\n---\n5 +W\n3 -W\n", "line 5: frames must rise"},
        {"room: rm_1_5\nframes: 9\n---\n5 W\n", "line 4: a change is +K, -K"},
        {"room: rm_1_5\nframes: 9\n---\n5 +WD\n", "line 4: a change is"},
        {"room: rm_1_5\nframes: 9\n---\n5 @3\n", "line 4: a change is"},
        {"room: rm_1_5\nframes: 9\n---\n5 @3,4x\n", "line 4: a change is"},
        {"room: rm_1_5\nframes: 9\n---\n5 *click\n", "line 4: a change is"},
        {"room: rm_1_5\nspeed: 9\n---\n", "line 2: unknown header"},
        {"room: rm_1_5\n---\n", "no room, frames"},
    };
    for (const auto& fault : faults) {
        level_replay::Replay bad;
        EXPECT_NE(level_replay::Parse(fault.text, bad).find(fault.said), std::string::npos) << fault.text;
    }
}

// A pointer line puts the pointer where the game's mouse_x and mouse_y read
// the recorded room point in the next frame, to within what one window pixel
// spans in the room, and a click line is the global left press the guns fire
// on.
TEST(LevelReplayMouse, ThePointerReadsBackAtItsRoomPointAndTheClickIsAPress)
{
    ErrorCapture errors;
    TempFolder folder("level_replay_mouse");
    const struct {
        int32_t frame, x, y;
    } points[] = {{20, 100, 80}, {40, 613, 402}, {60, 37, 555}};
    std::vector<std::string> misses;
    bool pressedAfterClick = false, pressedElsewhere = false;
    level_replay::Fly(folder, "rm_1_5", 1, 5, 70, [&](int32_t frame) {
        std::vector<level_replay::KeyChange> changes;
        const bool pressed = IO_MouseButtonPressed(1, 0);
        (frame == 31 ? pressedAfterClick : pressedElsewhere) |= pressed;
        for (const auto& point : points) {
            int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Window_ToRoom(0, 0, x0, y0);
            Window_ToRoom(1, 1, x1, y1);
            if (frame == point.frame + 1 &&
                (std::abs(Window_MouseRoomX(0) - point.x) > x1 - x0 || std::abs(Window_MouseRoomY(0) - point.y) > y1 - y0))
                misses.push_back(std::to_string(point.x) + "," + std::to_string(point.y) + " read " +
                                 std::to_string(Window_MouseRoomX(0)) + "," + std::to_string(Window_MouseRoomY(0)));
            if (frame == point.frame) changes.push_back({level_replay::kPointer, false, point.x, point.y});
        }
        if (frame == 30) changes.push_back({level_replay::kLeftClick, true});
        if (frame == 32) changes.push_back({level_replay::kLeftClick, false});
        return changes;
    });
    EXPECT_TRUE(misses.empty()) << (misses.empty() ? "" : misses.front()) << " and " << misses.size() - (misses.empty() ? 0 : 1) << " more";
    EXPECT_TRUE(pressedAfterClick);
    EXPECT_FALSE(pressedElsewhere);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
