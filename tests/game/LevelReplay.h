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
//   57 @412,96 +click    at the end of frame 57: the pointer goes to room
//                        (412, 96) and the left mouse button goes down
//   58 -click            ... and comes up
//
// The pointer and the button go in through the player's mouse path; the room
// point is turned into the nearest window point as the game maps the window
// to the room at that frame's end, so mouse_x/mouse_y read it back to within
// a window pixel (a few room pixels headless).
// The clock is the tests' stepped clock and the physics steps once a frame,
// so the same keys fly the same flight every time.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Game_State.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "support/ManualClock.h"
#include "world/Event_Perform.h"
#include "world/Instance_Commands.h"
#include "world/Object_Class.h"

namespace level_replay {

// A key going down or up; or, by the two marks below, the left mouse button
// (`down`) or the pointer moving to the room point (x, y).
constexpr char kLeftClick = 1;
constexpr char kPointer = 2;

struct KeyChange {
    char key;
    bool down;
    int32_t x = 0, y = 0;
};

// The text of one change, and back; false: not a change.
inline std::string ChangeText(const KeyChange& change)
{
    std::string text;
    if (change.key == kPointer) {
        text += '@';
        text += std::to_string(change.x);
        text += ',';
        text += std::to_string(change.y);
        return text;
    }
    text += change.down ? '+' : '-';
    if (change.key == kLeftClick) text += "click";
    else text += change.key;
    return text;
}

inline bool ReadChange(const std::string& text, KeyChange& change)
{
    if (text.size() > 1 && text[0] == '@') {
        int32_t x = 0, y = 0;
        char comma = 0, rest = 0;
        std::istringstream point(text.substr(1));
        if (!(point >> x >> comma >> y) || comma != ',' || (point >> rest)) return false;
        change = {kPointer, false, x, y};
        return true;
    }
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    const std::string what = text.substr(1);
    if (what != "click" && what.size() != 1) return false;
    change = {what == "click" ? kLeftClick : what[0], text[0] == '+'};
    return true;
}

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
            KeyChange read{0, false};
            if (!ReadChange(change, read))
                return where + "a change is +K, -K, +click, -click or @X,Y, not \"" + change + "\"";
            replay.changes[frame].push_back(read);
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
        for (const KeyChange& change : changes) out << ' ' << ChangeText(change);
        out << '\n';
    }
    return out.str();
}

// A menu object of the game made (its create event runs, as where the menus
// show it), then released over by the pointer when `event` names the
// release (its own handler runs), and gone.
inline void ShowAndRelease(int32_t object, int32_t event = -1, int32_t subtype = 0)
{
    CInstance* shown = Ship_Create(0, 0, object);
    if (shown == nullptr) return;
    if (event >= 0) PerformEvent(shown, shown, object, event, subtype);
    Instance_DestroyInstances(shown, shown, kSelf, false);
}

// The player's clicks from the zone screen to the Start button: the zone's
// card (shown, then entered), the level's entry in the list and the level
// screen's table, then the Start button's release, which takes the level's
// ship and enters its room. The testing zone is entered by its own card and
// started from its own screen, where the "Enable Gun" switch lets in the gun
// its targets need. The ironman tables' later rows, which a run reaches after
// its first, are started by the same button.
inline void MenuSteps(int32_t zone, int32_t level)
{
    constexpr int32_t kRelease = 7, kPress = 4;
    if (zone == 0) {
        ShowAndRelease(Obj::obj_zone_training, EVENT_MOUSE, kRelease);
        Access_SetGlobalReal(gv::level, level);
        ShowAndRelease(Obj::obj_gun_testing, EVENT_MOUSE, kPress);
        ShowAndRelease(Obj::obj_go_training, EVENT_ALARM, 0);
        return;
    }
    const int32_t cards[] = {Obj::obj_beginner_zone, Obj::obj_intermediate_zone, Obj::obj_advanced_zone,
                             Obj::obj_ironman_zone};
    if (zone >= 1 && zone <= 4) ShowAndRelease(cards[zone - 1]);
    Access_SetGlobalReal(gv::zone, zone);
    Access_SetGlobalReal(gv::level, level);
    GameTemp result;
    fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
    ShowAndRelease(Obj::obj_go_level, EVENT_MOUSE, kRelease);
}

// The level started as the menus start it, over the globals the game start
// left.
inline void StartLevel(int32_t zone, int32_t level)
{
    // The menus act in a frame of their own room, before the game asks for
    // another: the start room's request for the start menu waits, and the
    // menu objects' create events run (a pending change holds them back).
    const int32_t startMenu = g_PendingRoomChange;
    g_PendingRoomChange = kRoomChangeNone;
    MenuSteps(zone, level);
    if (g_PendingRoomChange == kRoomChangeNone) g_PendingRoomChange = startMenu;
}

// The window point nearest to the room point as the game maps the window to
// the room now (mouse_x and mouse_y). The mapping has no turn in a level, so
// it is measured at three points and inverted, and the neighbours of the
// answer are tried for the closest read-back: a headless run scales the room
// to a small window, so a window pixel spans a few room pixels.
inline void RoomToWindow(int32_t roomX, int32_t roomY, int32_t& x, int32_t& y)
{
    constexpr int32_t kSpan = 1024;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Window_ToRoom(0, 0, x0, y0);
    Window_ToRoom(kSpan, 0, x1, y1);
    Window_ToRoom(0, kSpan, x2, y2);
    const double scaleX = double(x1 - x0) / kSpan, scaleY = double(y2 - y0) / kSpan;
    const int32_t guessX = scaleX != 0 ? int32_t(std::lround((roomX - x0) / scaleX)) : 0;
    const int32_t guessY = scaleY != 0 ? int32_t(std::lround((roomY - y0) / scaleY)) : 0;
    int64_t best = -1;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
            int32_t readX = 0, readY = 0;
            Window_ToRoom(guessX + dx, guessY + dy, readX, readY);
            const int64_t miss = int64_t(readX - roomX) * (readX - roomX) + int64_t(readY - roomY) * (readY - roomY);
            if (best < 0 || miss < best) {
                best = miss;
                x = guessX + dx;
                y = guessY + dy;
            }
        }
}

inline void Apply(const std::vector<KeyChange>& changes)
{
    int32_t x = IO_GetMouseX(0), y = IO_GetMouseY(0);
    for (const KeyChange& change : changes) {
        if (change.key == kPointer) {
            RoomToWindow(change.x, change.y, x, y);
            IO_MouseMove(x, y);
        } else if (change.key == kLeftClick) {
            if (change.down)
                IO_MouseDown(1, x, y);
            else
                IO_MouseUp(1, x, y);
        } else if (change.down)
            IO_KeyDown(change.key, 0, false);
        else
            IO_KeyUp(change.key, 0);
    }
}

struct Flight {
    int exitCode = -1;
    int32_t winFrame = -1;  // -1: not won
    bool inItsRoom = false;  // the start entered the flight's room
};

// Flies the level: `pilot` is asked at the end of every frame (from the
// room's first, 0) for the key changes to make, and the flight ends at the
// win or after `frameLimit` frames. The mouse pass runs only with a window:
// a flight that uses the mouse is flown in one.
inline Flight Fly(const TempFolder& folder, const std::string& room, int32_t zone, int32_t level,
                  int32_t frameLimit, std::function<std::vector<KeyChange>(int32_t frame)> pilot,
                  bool window = false)
{
    ManualClock clock;
    clock.SetStep(1000);
    Flight flight;
    flight.exitCode = level_run::Run(
        folder, {nullptr, nullptr, frameLimit, [&] { StartLevel(zone, level); }, [&](int32_t frame) {
                     if (frame == 0) flight.inItsRoom = g_CurrentRoomIndex == Room_Find(room.c_str());
                     // A start that leads elsewhere than the flight's room flies nothing.
                     if (!flight.inItsRoom) return false;
                     if (ship_game::First(Obj::obj_win) != nullptr) {
                         flight.winFrame = frame;
                         return false;
                     }
                     Apply(pilot(frame));
                     return true;
                 }, window});
    IO_ResetForTests();
    return flight;
}

inline bool UsesMouse(const Replay& replay)
{
    for (const auto& [frame, changes] : replay.changes)
        for (const KeyChange& change : changes)
            if (change.key == kPointer || change.key == kLeftClick) return true;
    return false;
}

inline Flight Play(const TempFolder& folder, const Replay& replay, int32_t spareFrames = 120)
{
    return Fly(
        folder, replay.room, replay.zone, replay.level, replay.frames + spareFrames,
        [&](int32_t frame) {
            const auto found = replay.changes.find(frame);
            return found == replay.changes.end() ? std::vector<KeyChange>{} : found->second;
        },
        UsesMouse(replay));
}

} // namespace level_replay
