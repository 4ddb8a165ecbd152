// The level camera as a player meets it, headless, through the game's own
// start and drawing: in every play room view 0 follows the ship and stays
// inside the room, at the first frame and with the ship at each side of the
// room; the speed zoom still widens it there; the look-ahead pan shows only in
// the two rooms whose view follows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Game_State.h"
#include "game/Game_Access.h"
#include "game/GameRooms.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "shell/IO_Main.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

using ship_game::First;
using ship_game::HoldShip;

struct View {
    double x = 0, y = 0, w = 0, h = 0;
};

// View 0 as the frame just drawn left it.
View ShownView(CInstance* ship)
{
    return {Access_Builtin(ship, bv::view_xview), Access_Builtin(ship, bv::view_yview),
            Access_Builtin(ship, bv::view_wview), Access_Builtin(ship, bv::view_hview)};
}

// What lies wrong with the view against the room, or "" when it shows only
// the room: 0 <= x <= room width - view width, the same on y, and a room
// smaller than the view ends at room size - view size.
std::string Outside(const View& v, const CRoom* room)
{
    std::string wrong;
    const auto axis = [&](const char* name, double at, double size, double roomSize) {
        const bool inside = roomSize >= size ? at >= 0 && at + size <= roomSize : at == roomSize - size;
        if (!inside)
            wrong += std::string(name) + " " + std::to_string(at) + " with size " + std::to_string(size) +
                     " in a room of " + std::to_string(roomSize) + "; ";
    };
    axis("x", v.x, v.w, room->m_Width);
    axis("y", v.y, v.h, room->m_Height);
    return wrong;
}

// The play rooms: every room of the game with a level controller, less the
// two whose view follows nothing (the camera test of their own is below).
std::vector<std::string> FollowingPlayRooms()
{
    std::vector<std::string> rooms;
    for (const std::string& name : Game_RoomNames()) {
        std::ifstream file(std::string(ORBIT_GAMEDATA_SOURCES) + "/rooms/" + name + ".json");
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (text.find("\"obj_control\"") != std::string::npos && name != "rm_1_9t" && name != "rm_2_5t")
            rooms.push_back(name);
    }
    return rooms;
}

// The player's camera switches, as the Options screen keeps them.
void WriteCameraOptions(const TempFolder& folder, int zoom, int pan)
{
    std::filesystem::create_directories(folder.Join("save"));
    folder.Write("save/options", "[camera]\r\nzoom=\"" + std::to_string(zoom) + "\"\r\npan=\"" +
                                     std::to_string(pan) + "\"\r\n");
}

// The four sides the ship is taken to, each 96 pixels inside the room's edge
// on the line through the ship's start, and what the view must touch there.
enum Side { kLeft, kRight, kTop, kBottom };
constexpr const char* kSideNames[] = {"left", "right", "top", "bottom"};

struct Point {
    double x, y;
};

Point SidePoint(Side side, const CRoom* room, Point start)
{
    switch (side) {
    case kLeft: return {96, start.y};
    case kRight: return {room->m_Width - 96.0, start.y};
    case kTop: return {start.x, 96};
    default: return {start.x, room->m_Height - 96.0};
    }
}

bool TouchesSide(Side side, const View& v, const CRoom* room)
{
    // A zoomed view's size is a float of three decimals.
    const auto at = [](double a, double b) { return std::fabs(a - b) < 0.01; };
    switch (side) {
    case kLeft: return at(v.x, 0);
    case kRight: return at(v.x + v.w, room->m_Width);
    case kTop: return at(v.y, 0);
    default: return at(v.y + v.h, room->m_Height);
    }
}

// A flight of a level: the room entered as the level screen enters it, the
// ship then held at each side in turn for a few frames, with the speed given
// (the zoom reads it), and the view of each side's last frame checked.
struct SideFlight {
    std::string room;
    double speedX = 0;
    int32_t settle = 0;  // frames the ship stays at its start first
    // Shown the view of the first frame (side -1) and of each side's last.
    std::function<void(const View&, int32_t side)> look;
    std::string wrong;  // everything the views showed amiss
    View first, atSide[4];
    int32_t sidesSeen = 0;
};

constexpr int32_t kFramesAtSide = 3;

class LevelCamera : public testing::Test {
protected:
    void TearDown() override { IO_ResetForTests(); }

    void Fly(SideFlight& flight)
    {
        int32_t inRoom = -1;
        Point start{};
        clock.SetStep(1000);
        const int exitCode = level_run::Run(folder, {"3", flight.room.c_str(), 60 + flight.settle, nullptr, [&](int32_t) {
            CInstance* ship = First(Obj::obj_ship);
            // The game is loaded once the run is on: the room's index is known from then.
            if (g_CurrentRoomIndex != Room_Find(flight.room.c_str()) || Run_Room == nullptr || ship == nullptr)
                return inRoom < 0;
            const View view = ShownView(ship);
            const std::string outside = Outside(view, Run_Room);
            if (++inRoom == 0) {
                flight.first = view;
                start = {Access_Builtin(ship, bv::phy_position_x), Access_Builtin(ship, bv::phy_position_y)};
                if (!outside.empty()) flight.wrong += "first frame: " + outside + "\n";
            }
            if (inRoom < flight.settle) return true;
            if (inRoom == flight.settle && flight.look) flight.look(view, -1);
            const int32_t flown = inRoom - flight.settle;
            const int32_t side = flown / kFramesAtSide, frameAtSide = flown % kFramesAtSide;
            if (side > 0 && frameAtSide == 0) {
                const Side done = Side(side - 1);
                flight.atSide[done] = view;
                ++flight.sidesSeen;
                if (flight.look) flight.look(view, done);
                if (!outside.empty()) flight.wrong += std::string(kSideNames[done]) + ": " + outside + "\n";
                else if (!TouchesSide(done, view, Run_Room))
                    flight.wrong += std::string(kSideNames[done]) + ": the view stops short of the side\n";
            }
            if (side >= 4) return false;
            const Point at = SidePoint(Side(side), Run_Room, start);
            HoldShip(ship, at.x, at.y);
            Access_SetBuiltin(ship, bv::phy_speed_x, flight.speedX);
            return true;
        }});
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(flight.sidesSeen, 4) << flight.room << " was not reached";
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"level_camera"};
};

class PlayRoomCamera : public LevelCamera, public testing::WithParamInterface<std::string> {};

TEST_P(PlayRoomCamera, TheViewFollowsTheShipInsideTheRoom)
{
    SideFlight flight;
    flight.room = GetParam();
    Fly(flight);
    EXPECT_EQ(flight.wrong, "") << flight.room;
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayRoomCamera, testing::ValuesIn(FollowingPlayRooms()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(LevelCameraRooms, AreThePlayRoomsBarTheTwoThatFollowNothing)
{
    const std::vector<std::string> rooms = FollowingPlayRooms();
    EXPECT_EQ(rooms.size(), 63u);
    EXPECT_NE(std::find(rooms.begin(), rooms.end(), "rm_testing"), rooms.end());
    EXPECT_NE(std::find(rooms.begin(), rooms.end(), "Prototype_Level"), rooms.end());
}

// With the speed zoom on, a fast ship widens the view past the layout's
// 2560 × 1440, and the wider view still stops at the room's sides.
TEST_F(LevelCamera, TheSpeedZoomWidensTheViewInsideTheRoom)
{
    WriteCameraOptions(folder, 1, 0);
    SideFlight flight;
    flight.room = "rm_Intermediate3";
    flight.speedX = 30;
    Fly(flight);
    EXPECT_EQ(flight.wrong, "");
    for (const View& v : flight.atSide) {
        EXPECT_GT(v.w, 2560);
        EXPECT_NEAR(v.h / v.w, 1440.0 / 2560.0, 0.001);
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The keycaps and the thrust arrows on them are laid out on the view: with
// the view stopped at each side of the room they keep their places on the
// screen (their offsets from the view's corner as at the start), and each
// arrow stays on its cap.
TEST_F(LevelCamera, TheKeycapsAndTheirArrowsKeepTheirScreenPlacesAtTheSides)
{
    SideFlight flight;
    flight.room = "rm_testing";
    flight.settle = 90;  // the caps' letters give way to the arrows after 80 steps
    std::map<int32_t, Point> placed;  // instance id: offset from the view's corner at the start
    std::string moved;
    int32_t arrows = 0, looks = 0;
    flight.look = [&](const View& view, int32_t side) {
        ++looks;
        const std::vector<CInstance*> caps = ship_game::All(Obj::obj_key_grid);
        std::vector<CInstance*> marks = caps;
        for (CInstance* arrow : ship_game::All(Obj::obj_vector_indicator)) {
            marks.push_back(arrow);
            bool onCap = false;
            for (CInstance* cap : caps)
                onCap = onCap || (std::fabs(Access_Builtin(cap, bv::x) - Access_Builtin(arrow, bv::x)) <= 1 &&
                                  std::fabs(Access_Builtin(cap, bv::y) - Access_Builtin(arrow, bv::y)) <= 1);
            if (!onCap) moved += "an arrow off its cap at side " + std::to_string(side) + "\n";
            if (side < 0) ++arrows;
        }
        for (CInstance* mark : marks) {
            const Point offset{Access_Builtin(mark, bv::x) - view.x, Access_Builtin(mark, bv::y) - view.y};
            if (side < 0) {
                placed[mark->id] = offset;
            } else if (std::fabs(offset.x - placed[mark->id].x) > 0.5 || std::fabs(offset.y - placed[mark->id].y) > 0.5) {
                moved += std::string(kSideNames[side]) + ": instance " + std::to_string(mark->id) + " moved by (" +
                         std::to_string(offset.x - placed[mark->id].x) + ", " +
                         std::to_string(offset.y - placed[mark->id].y) + ")\n";
            }
        }
    };
    Fly(flight);
    EXPECT_EQ(flight.wrong, "");
    EXPECT_EQ(looks, 5);
    EXPECT_EQ(placed.size(), 10u) << "six caps and ship 3's four arrows";
    EXPECT_EQ(arrows, 4);
    EXPECT_EQ(moved, "");
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The look-ahead pan leads a ship flying right by a share of the view's
// width. Where the view follows the ship, the follow has the last word and
// the view stays centred on it; in rm_1_9t and rm_2_5t, which follow
// nothing, the view runs ahead of the ship.
TEST_F(LevelCamera, ThePanShowsOnlyWhereTheViewFollowsNothing)
{
    WriteCameraOptions(folder, 0, 1);
    struct Case {
        const char* room;
        bool pans;
    };
    for (const Case& c : {Case{"rm_Intermediate2", false}, Case{"rm_1_9t", true}, Case{"rm_2_5t", true}}) {
        SCOPED_TRACE(c.room);
        double lead = 0;
        Point held{};
        int32_t frames = -1;
        clock.SetStep(1000);
        const int exitCode = level_run::Run(folder, {"3", c.room, 120, nullptr, [&](int32_t) {
            CInstance* ship = First(Obj::obj_ship);
            if (g_CurrentRoomIndex != Room_Find(c.room) || ship == nullptr) return frames < 0;
            // Held in the middle of the room, where no side stops the view,
            // flying right at speed 24 (the pan's full lead).
            if (++frames == 0) held = {Run_Room->m_Width / 2.0, Run_Room->m_Height / 2.0};
            const View view = ShownView(ship);
            lead = view.x + view.w / 2 - Access_Builtin(ship, bv::x);
            HoldShip(ship, held.x, held.y);
            Access_SetBuiltin(ship, bv::phy_speed_x, 24);
            return frames < 60;
        }});
        EXPECT_EQ(exitCode, 0);
        if (c.pans) EXPECT_GT(lead, 200) << "the pan leads by 0.005 of the width a step, 60 steps";
        else EXPECT_NEAR(lead, 0, 1) << "the follow centres the view on the ship";
        IO_ResetForTests();
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

} // namespace
