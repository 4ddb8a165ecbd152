// A level of the embedded game flown from recorded key presses. The level is
// started as the level select and its Start button start it (the zone's
// table, the level's ship, the standard mode, the clock at 0), and the keys go
// in through the keyboard path the player's keys take. A replay is text:
//
//   # any comment
//   room: rm_1_5
//   zone: 1
//   level: 5
//   frames: 812          the frame (from the room's first, 0) the level is won in
//   ---
//   0 +W +D              at the end of frame 0: W and D go down
//   41 -W                at the end of frame 41: W comes up
//
// The clock is the tests' stepped clock and the physics steps once a frame,
// so the same keys fly the same flight every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "shell/IO_Main.h"
#include "support/ManualClock.h"

namespace level_replay {

struct KeyChange {
    char key;
    bool down;
};

struct Replay {
    std::string room;
    int32_t zone = 1, level = 1;
    int32_t frames = -1;  // the frame of the win
    std::map<int32_t, std::vector<KeyChange>> changes;  // by the frame they follow
};

// Empty when the text is a replay; else what is wrong with it, by line.
inline std::string Parse(const std::string& text, Replay& replay)
{
    std::istringstream in(text);
    std::string line;
    bool body = false;
    int32_t number = 0, last = -1;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        if (!body) {
            std::string key;
            words >> key;
            if (key == "---") {
                body = true;
            } else if (key == "room:") {
                words >> replay.room;
            } else if (key == "zone:") {
                words >> replay.zone;
            } else if (key == "level:") {
                words >> replay.level;
            } else if (key == "frames:") {
                words >> replay.frames;
            } else {
                return where + "unknown header \"" + key + "\"";
            }
            if (words.fail()) return where + "cannot read \"" + line + "\"";
            continue;
        }
        int32_t frame = -1;
        words >> frame;
        if (words.fail() || frame <= last) return where + "frames must rise from 0";
        last = frame;
        std::string change;
        while (words >> change) {
            if (change.size() != 2 || (change[0] != '+' && change[0] != '-'))
                return where + "a key change is +K or -K, not \"" + change + "\"";
            replay.changes[frame].push_back({change[1], change[0] == '+'});
        }
    }
    if (replay.room.empty() || replay.frames < 0 || !body) return "no room, frames or --- line";
    return {};
}

inline std::string Format(const Replay& replay, const std::string& comment)
{
    std::ostringstream out;
    out << "# " << comment << "\n"
        << "room: " << replay.room << "\nzone: " << replay.zone << "\nlevel: " << replay.level
        << "\nframes: " << replay.frames << "\n---\n";
    for (const auto& [frame, changes] : replay.changes) {
        out << frame;
        for (const KeyChange& change : changes) out << ' ' << (change.down ? '+' : '-') << change.key;
        out << '\n';
    }
    return out.str();
}

// The globals the level select and the Start button leave for a level.
inline void StartLevel(int32_t zone, int32_t level)
{
    Access_SetGlobalReal(gv::zone, zone);
    Access_SetGlobalReal(gv::level, level);
    RValue_SetString(Access_Global(gv::game_mode), "Normal");
    RValue_SetString(Access_Global(gv::normal_stars_file), "replay_stars");
    RValue_SetString(Access_Global(gv::normal_times_file), "replay_times");
    RValue_SetString(Access_Global(gv::sandbox_file), "replay_sandbox");
    Access_SetGlobalReal(gv::timer, 0);
    GameTemp result;
    fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
    if (RValue* ship = Access_Cell(Access_Global(gv::levelData), level, 1))
        RValue_Assign(Access_Global(gv::ship), ship);
}

inline void Apply(const std::vector<KeyChange>& changes)
{
    for (const KeyChange& change : changes) {
        if (change.down)
            IO_KeyDown(change.key, 0, false);
        else
            IO_KeyUp(change.key, 0);
    }
}

struct Flight {
    int exitCode = -1;
    int32_t winFrame = -1;  // -1: not won
};

// Flies the level: `pilot` is asked at the end of every frame (from the
// room's first, 0) for the key changes to make, and the flight ends at the
// win or after `frameLimit` frames.
inline Flight Fly(const TempFolder& folder, const std::string& room, int32_t zone, int32_t level,
                  int32_t frameLimit, std::function<std::vector<KeyChange>(int32_t frame)> pilot)
{
    ManualClock clock;
    clock.SetStep(1000);
    Flight flight;
    flight.exitCode = level_run::Run(
        folder, {"3", room.c_str(), frameLimit, [&] { StartLevel(zone, level); }, [&](int32_t frame) {
                     if (ship_game::First(Obj::obj_win) != nullptr) {
                         flight.winFrame = frame;
                         return false;
                     }
                     Apply(pilot(frame));
                     return true;
                 }});
    IO_ResetForTests();
    return flight;
}

inline Flight Play(const TempFolder& folder, const Replay& replay, int32_t spareFrames = 120)
{
    return Fly(folder, replay.room, replay.zone, replay.level, replay.frames + spareFrames, [&](int32_t frame) {
        const auto found = replay.changes.find(frame);
        return found == replay.changes.end() ? std::vector<KeyChange>{} : found->second;
    });
}

} // namespace level_replay
