// The level editor played with the mouse in a window: walls placed by click
// and by Shift-painting, the goal selected (placing blocked, drawn yellow),
// the level saved, the room left and entered again, the level loaded; then a
// new run of the game loads the saved level into a course and flies it to the
// finish. Behind the pieces the room shows its space background, tiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "draw/Image_File.h"
#include "game/Game_Code.h"
#include "game/LevelEditor.h"
#include "game/MenuDrive.h"
#include "game/Ship_Common.h"
#include "world/Instance_Commands.h"

using namespace menu_drive;
using namespace level_editor;

namespace {

constexpr int32_t kShift = 16, kRight = 2;

// The window point that the runtime maps onto a room point, found from its
// own mapping (linear on each axis): the test holds what the player sees
// under the pointer, whatever way the window maps into the room.
std::pair<int32_t, int32_t> Window(double x, double y)
{
    constexpr int32_t kSpan = 1000;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_ToRoom(0, 0, x0, y0);
    Window_ToRoom(kSpan, kSpan, x1, y1);
    const double sx = double(x1 - x0) / kSpan, sy = double(y1 - y0) / kSpan;
    return {int32_t(std::ceil((x - x0) / sx)), int32_t(std::ceil((y - y0) / sy))};
}

void Pointer(double x, double y)
{
    s_input.push_back([=] {
        const auto [wx, wy] = Window(x, y);
        IO_MouseMove(wx, wy);
    });
}

void Button(int32_t button, bool down, double x, double y)
{
    s_input.push_back([=] {
        const auto [wx, wy] = Window(x, y);
        down ? IO_MouseDown(button, wx, wy) : IO_MouseUp(button, wx, wy);
    });
}

void RoomClick(double x, double y, int32_t button = 1)
{
    Pointer(x, y);
    Button(button, true, x, y);
    Button(button, false, x, y);
}

// A key pressed for `frames` frames.
void Key(int32_t key, int32_t frames = 1)
{
    s_input.push_back([=] { IO_KeyDown(key, 0, false); });
    for (int32_t k = 1; k < frames; ++k) s_input.push_back([] {});
    s_input.push_back([=] { IO_KeyUp(key, 0); });
}

bool InEditor()
{
    return InRoom(Rm::rm_level_editor) && First(Obj::obj_level_editor_control) != nullptr;
}

// The flight of the second run: the saved level loaded into a course, the
// ship held in its finish until the level is won.
constexpr double kFinishX = 5120, kFinishY = 3584;
int32_t s_flightFrame = 0;
Walls s_flownWalls;
bool s_shipSpawned = false, s_won = false;

void FlightFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_flightFrame++;
    if (frame == 0) {
        DefaultGlobals();
        Access_SetGlobalReal(gv::zone, 1);
        Access_SetGlobalReal(gv::level, 5);
        Access_SetGlobalReal(gv::editor, 0);
        RValue_SetString(Access_Global(gv::game_mode), "Normal");
        for (const auto& [slot, name] : {std::pair{gv::normal_stars_file, "alpha_stars3"},
                                         std::pair{gv::normal_times_file, "alpha_times3"},
                                         std::pair{gv::sandbox_file, "alpha_sandbox3"}})
            RValue_SetString(Access_Global(slot), name);
        GameTemp result;
        fsl_Script_setLevelData(nullptr, nullptr, &result, 0, nullptr);
        Room_RequestGoto(Room_Find("rm_1_5"));
        return;
    }
    CInstance* ship = First(Obj::obj_ship);
    CInstance* control = First(Obj::obj_control);
    if (frame > 1200 || s_won) {
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
    if (ship == nullptr || control == nullptr) return;
    if (!s_shipSpawned) {
        s_shipSpawned = true;
        const Walls before = WallsInRoom();
        Ship_RunScript(control, control, fsl_Script_LoadLevel);
        Walls after = WallsInRoom();
        for (const auto& wall : before) after.erase(std::find(after.begin(), after.end(), wall));
        s_flownWalls = after;
    }
    HoldShip(ship, kFinishX, kFinishY);
    s_won = First(Obj::obj_win) != nullptr;
}

} // namespace

TEST_F(MenuFlow, AnEditedLevelIsSavedLoadedAgainAndFlownToItsFinish)
{
    const Walls placed = {{256, 256}, {256, 640}, {384, 640}, {512, 640}, {640, 256}, {640, 640}};
    Walls afterClicks, afterSelectedClick, afterReentry, loaded;
    double selectedWhileBlocked = -1, goal = -2, selectedAfterRight = 0, cursorVisible = -1;
    s_moves = {
        {"into the editor", [] { return s_frame > 2; }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        // Up a little, so that the ship and goal markers above the room show.
        {"pan", InEditor, [] { Key('W', 12); }},
        {"place", Idle,
         [] {
             RoomClick(300, 300);
             RoomClick(700, 300);
             // Shift held: one wall on each cell the drag crosses.
             s_input.push_back([] { IO_KeyDown(kShift, 1, false); });
             Pointer(300, 700);
             Button(1, true, 300, 700);
             for (double x : {450, 600, 700, 700}) Pointer(x, 700);
             Button(1, false, 700, 700);
             s_input.push_back([] { IO_KeyUp(kShift, 0); });
         }},
        {"select the goal", Idle,
         [&] {
             afterClicks = WallsInRoom();
             RoomClick(96, -96);
             RoomClick(1000, 300);  // placing is blocked while the goal is selected
         }},
        {"shot", Idle,
         [&] {
             afterSelectedClick = WallsInRoom();
             selectedWhileBlocked = Access_GlobalReal(gv::editor_selected);
             goal = Access_Builtin(First(Obj::obj_goal_editor), bv::id);
             cursorVisible = Access_Builtin(First(Obj::obj_placement_preview), bv::visible);
             s_capture = [this] {
                 const Shot shot = TakeShot();
                 ASSERT_FALSE(shot.rgba.empty());
                 Image_WritePNG(folder.Join("level_editor.png"), shot.rgba.data(), shot.width, shot.height);
             };
             RoomClick(1000, 300, kRight);  // deselects
         }},
        {"save", Idle,
         [&] {
             selectedAfterRight = Access_GlobalReal(gv::editor_selected);
             Key('N');
         }},
        {"leave", Idle, [] { Room_RequestGoto(Rm::rm_menu); }},
        {"back", [] { return InRoom(Rm::rm_menu); }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        {"load", InEditor,
         [&] {
             afterReentry = WallsInRoom();
             Key('M');
         }},
        {"loaded", [] { return Idle() && Count(Obj::obj_wall128) > 0; }, [&] { loaded = WallsInRoom(); }},
    };
    Run();
    EXPECT_EQ(afterClicks, placed);
    EXPECT_EQ(afterSelectedClick, placed);
    EXPECT_EQ(selectedWhileBlocked, goal);
    EXPECT_EQ(cursorVisible, 0);
    EXPECT_EQ(selectedAfterRight, kNoone);
    EXPECT_TRUE(afterReentry.empty());
    EXPECT_EQ(loaded, placed);

    // A new run of the game: the level saved above, loaded into a course.
    s_flightFrame = 0;
    ASSERT_EQ(RunEmbedded(FlightFrame, folder), 0) << errors.Take();
    EXPECT_TRUE(s_shipSpawned);
    EXPECT_EQ(s_flownWalls, placed);
    EXPECT_TRUE(s_won);
}

namespace {

void Wheel(bool down, int32_t notches, double x, double y)
{
    for (int32_t k = 0; k < notches; ++k)
        s_input.push_back([=] {
            const auto [wx, wy] = Window(x, y);
            bool handled = false;
            down ? IO_WheelDown(0, wx, wy, handled) : IO_WheelUp(0, wx, wy, handled);
        });
}

CInstance* Control()
{
    return First(Obj::obj_level_editor_control);
}

double ControlReal(int32_t slot)
{
    return Access_Real(Control(), slot);
}

// Where the pointer's room point lies across the view, as fractions.
std::pair<double, double> PointerInView()
{
    CInstance* c = Control();
    return {(Access_Builtin(c, bv::mouse_x) - Access_Builtin(c, bv::view_xview)) / Access_Builtin(c, bv::view_wview),
            (Access_Builtin(c, bv::mouse_y) - Access_Builtin(c, bv::view_yview)) / Access_Builtin(c, bv::view_hview)};
}

} // namespace

// The camera and the grid keys keep their bounds, the wheel zooms about the
// pointer; the goal is dragged cell by cell and stays selected until a right
// press; a right click spares the ship, Shift with the right button held
// brushes it away.
TEST_F(MenuFlow, TheEditorsCameraGridAndMarkersFollowTheMouseAndKeys)
{
    std::pair<double, double> before, zoomedOut, zoomedIn;
    double widest = 0, narrowest = 0, scaleOut = 0, scaleIn = 0, finest = 0, coarsest = 0, speed = 0;
    double goalX = 0, goalY = 0, selectedAfterDrag = -1, goal = -2, selectedAfterRight = 0;
    int32_t shipsAfterRightClick = -1, shipsAfterBrush = -1;
    s_moves = {
        {"into the editor", [] { return s_frame > 2; }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        {"zoom out", InEditor,
         [&] {
             Pointer(1000, 600);
             s_input.push_back([&] { before = PointerInView(); });
             Wheel(true, 14, 1000, 600);
         }},
        {"zoom in", Idle,
         [&] {
             scaleOut = ControlReal(iv::view_scale);
             widest = Access_Builtin(Control(), bv::view_wview);
             zoomedOut = PointerInView();
             Wheel(false, 15, 1000, 600);
         }},
        {"grid finer", Idle,
         [&] {
             scaleIn = ControlReal(iv::view_scale);
             narrowest = Access_Builtin(Control(), bv::view_wview);
             zoomedIn = PointerInView();
             for (int32_t k = 0; k < 6; ++k) Key('Z');
         }},
        {"grid coarser", Idle,
         [&] {
             finest = ControlReal(iv::grid_size);
             for (int32_t k = 0; k < 8; ++k) Key('X');
             for (int32_t k = 0; k < 4; ++k) Key(17);
             for (int32_t k = 0; k < 3; ++k) Key('Z');  // back to 64 for the drag
         }},
        {"drag the goal", Idle,
         [&] {
             coarsest = ControlReal(iv::grid_size) * 8;
             speed = ControlReal(iv::move_speed);
             goal = Access_Builtin(First(Obj::obj_goal_editor), bv::id);
             Pointer(96, -96);
             Button(1, true, 96, -96);
             for (double x : {200, 300, 300}) Pointer(x, 150);
             Button(1, false, 300, 150);
         }},
        {"right click the ship", Idle,
         [&] {
             CInstance* g = First(Obj::obj_goal_editor);
             goalX = Access_Builtin(g, bv::x);
             goalY = Access_Builtin(g, bv::y);
             selectedAfterDrag = Access_GlobalReal(gv::editor_selected);
             RoomClick(-64, -96, kRight);
         }},
        {"brush the ship away", Idle,
         [&] {
             selectedAfterRight = Access_GlobalReal(gv::editor_selected);
             shipsAfterRightClick = Count(Obj::obj_ship_editor);
             Pointer(-400, -96);
             s_input.push_back([] { IO_KeyDown(kShift, 1, false); });
             Button(kRight, true, -400, -96);
             Pointer(-64, -96);
             Pointer(-64, -90);
             Button(kRight, false, -64, -90);
             s_input.push_back([] { IO_KeyUp(kShift, 0); });
         }},
        {"done", Idle, [&] { shipsAfterBrush = Count(Obj::obj_ship_editor); }},
    };
    Run();
    EXPECT_EQ(scaleOut, 4);
    EXPECT_EQ(widest, 10240);
    EXPECT_EQ(scaleIn, 0.25);
    EXPECT_EQ(narrowest, 640);
    // The room point under the pointer keeps its place in the view.
    EXPECT_NEAR(zoomedOut.first, before.first, 1e-6);
    EXPECT_NEAR(zoomedOut.second, before.second, 1e-6);
    EXPECT_NEAR(zoomedIn.first, before.first, 1e-6);
    EXPECT_NEAR(zoomedIn.second, before.second, 1e-6);
    EXPECT_EQ(finest, 8);
    EXPECT_EQ(coarsest, 512);
    EXPECT_EQ(speed, 16);  // four steps of the cycle
    // The goal's centre on the cursor cell's corner: cells of 64.
    EXPECT_EQ(goalX, 256);
    EXPECT_EQ(goalY, 128);
    EXPECT_EQ(selectedAfterDrag, goal);
    EXPECT_EQ(selectedAfterRight, kNoone);
    EXPECT_EQ(shipsAfterRightClick, 1);
    EXPECT_EQ(shipsAfterBrush, 0);
}

// The pointer reads the room point under it through the view it points into,
// wherever the view has been panned: a quarter of the way into the window is
// a quarter of the way into the view, not into the whole room.
TEST_F(MenuFlow, ThePointerReadsTheRoomPointUnderItThroughThePannedView)
{
    double mouseX = 0, mouseY = 0, viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    s_moves = {
        {"into the editor", [] { return s_frame > 2; }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        {"pan", InEditor, [] { Key('D', 30); Key('S', 20); }},
        {"pointer", Idle,
         [] {
             s_input.push_back([] { IO_MouseMove(Window_GetClientWidth() / 4, Window_GetClientHeight() / 4); });
             s_input.push_back([] {});
         }},
        {"read", Idle,
         [&] {
             CInstance* c = Control();
             mouseX = Access_Builtin(c, bv::mouse_x);
             mouseY = Access_Builtin(c, bv::mouse_y);
             viewX = Access_Builtin(c, bv::view_xview);
             viewY = Access_Builtin(c, bv::view_yview);
             viewW = Access_Builtin(c, bv::view_wview);
             viewH = Access_Builtin(c, bv::view_hview);
         }},
    };
    ASSERT_TRUE(Run());
    EXPECT_GT(viewX, 0);
    EXPECT_NEAR(mouseX, viewX + viewW / 4, 3);
    EXPECT_NEAR(mouseY, viewY + viewH / 4, 3);
}

namespace {

// Counts of the pixels of a frame's box, each beside the pixels one tile of
// the background (512 room pixels, a fifth of the view's width) to its right
// and below it.
struct TileCounts {
    int32_t pixels = 0;
    int32_t repeated = 0;  // as the pixels a tile right and a tile down, to within 8
    int32_t flatGrey = 0;  // the room colour the editor once had, 0x0A0A0A
    int32_t sky = 0;       // dark blue
    int32_t stars = 0;     // bright, brighter than the grid's lines
};

TileCounts CountTiles(const Shot& frame, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t tile = frame.width / 5;
    auto at = [&](int32_t x, int32_t y) { return &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4]; };
    auto near = [](const uint8_t* a, const uint8_t* b, int32_t within) {
        for (int32_t c = 0; c < 3; ++c)
            if (std::abs(int32_t(a[c]) - int32_t(b[c])) > within) return false;
        return true;
    };
    const uint8_t grey[3] = {10, 10, 10};
    TileCounts counts;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* p = at(x, y);
            ++counts.pixels;
            if (near(p, at(x + tile, y), 8) && near(p, at(x, y + tile), 8)) ++counts.repeated;
            if (near(p, grey, 3)) ++counts.flatGrey;
            if (p[2] < 100 && p[2] > p[0] + 10 && p[2] > p[1] + 10) ++counts.sky;
            if (std::max({p[0], p[1], p[2]}) >= 230) ++counts.stars;
        }
    return counts;
}

} // namespace

// Where no piece is drawn the editor shows the space background, tiled over
// the whole view: a dark blue sky with stars (not the flat dark grey the room
// once had), the same every 512 room pixels. The box looked at lies under the
// grid, clear of the editor's markers and labels.
TEST_F(MenuFlow, TheEditorShowsSpaceTiledWhereNoPieceIsDrawn)
{
    Shot frame;
    s_moves = {
        {"into the editor", [] { return s_frame > 2; }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        {"shot", InEditor, [&] { s_capture = [&] { frame = ReadFrame(); }; }},
        {"shown", [&] { return !frame.rgba.empty(); }, [] {}},
    };
    ASSERT_TRUE(Run());
    ASSERT_EQ(frame.width % 5, 0) << "a tile is no whole number of pixels at " << frame.width;
    Image_WritePNG(folder.Join("level_editor_space.png"), frame.rgba.data(), frame.width, frame.height);
    const TileCounts counts =
        CountTiles(frame, frame.width / 10, frame.height / 8, frame.width * 3 / 5, frame.height * 5 / 8);
    EXPECT_GT(counts.repeated, counts.pixels * 98 / 100) << "not tiled";
    EXPECT_LT(counts.flatGrey, counts.pixels / 100) << "the old flat colour";
    EXPECT_GT(counts.sky, counts.pixels * 8 / 10) << "no dark blue sky";
    EXPECT_GT(counts.stars, 20) << "no stars";
}
