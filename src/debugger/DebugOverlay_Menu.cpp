/*
 * Runs the hidden menu: turns button releases into changes of the overlay flags and draws what
 * those flags say is open. While the menu is hidden, releases feed the opening sequence; once it
 * shows, they can close it and feed the second sequence, and with the switches open they flip the
 * two views. Progress through both sequences is kept between frames in one static record. The hit
 * boxes are fixed numbers that mirror the text positions used in drawing, so the two must change
 * together.
 */
#include "debugger/DebugOverlay_Menu.h"

#include "code/GameData_Info.h"
#include "debugger/DebugOverlay_Text.h"
#include "foundation/Shell_Services.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr uint32_t kWhite = 0xffffffff;
// Black with alpha 192 of 255, so the frame still shows through the band.
constexpr uint32_t kBandColour = 0xC0000000;
constexpr float kBandHeight = 100.0f;
constexpr int kGridCells = 10;

// Opening: the four corners clockwise from the top left, then the centre twice.
constexpr DebugOverlayTap kOpenSequence[7] = {
    {0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {5, 5, 1}, {5, 5, 1},
};
// Switches: along the top edge and back, then along the bottom edge and back.
constexpr DebugOverlayTap kSwitchesSequence[8] = {
    {0, 0, 1}, {9, 0, 1}, {0, 0, 1}, {9, 0, 1}, {0, 9, 1}, {9, 9, 1}, {0, 9, 1}, {9, 9, 1},
};

// Each sequence keeps its own progress, which has no time limit: it changes only by a tap or by
// DebugOverlay_ResetTaps.
struct Menu {
    DebugOverlayInput input;
    DebugOverlayTaps open{kOpenSequence, 7};
    DebugOverlayTaps switches{kSwitchesSequence, 8};
};
Menu s_menu;

// The size the pointer is scaled to: view 0's port when the room shows it,
// else the room, else the window.
void FrameSize(int width, int height, float& r, float& s)
{
    r = float(width);
    s = float(height);
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    const RoomView& view = room->m_Views[0];
    if (room->m_ViewsEnabled && view.visible) {
        r = float(view.portW);
        s = float(view.portH);
    } else {
        r = float(room->m_Width);
        s = float(room->m_Height);
    }
}

bool Inside(float v, float low, float high)
{
    return v > low && v < high;
}

} // namespace

void DebugOverlay_SetInput(const DebugOverlayInput& input)
{
    s_menu.input = input;
}

void DebugOverlay_ResetTaps()
{
    // Only the progress is cleared; a menu that is already open stays open.
    s_menu.open.next = 0;
    s_menu.switches.next = 0;
}

bool DebugOverlay_MatchTaps(DebugOverlayTaps& taps, float mx, float my, int width, int height)
{
    // Negative positions must be refused here, because the conversion to int rounds towards zero
    // and would put -0.5 in cell 0.
    if (width <= 0 || height <= 0 || mx < 0.0f || my < 0.0f) return false;
    // At a width of 800, mx 760 gives 9.5 and so column 9; mx 800 gives 10, which is off the grid.
    const int column = int(mx / float(width) * kGridCells);
    const int row = int(my / float(height) * kGridCells);
    if (column >= kGridCells || row >= kGridCells) return false;
    const DebugOverlayTap& entry = taps.entries[taps.next];
    // The tolerance widens the target both ways: the entry {9, 0, 1} accepts columns 8 and 9 and
    // rows 0 and 1.
    const int dc = column - entry.column, dr = row - entry.row;
    if (dc < -entry.tolerance || dc > entry.tolerance || dr < -entry.tolerance ||
        dr > entry.tolerance) {
        // The tap that missed is used up: it is not tried as the first tap of a new attempt, even
        // if it lies in the first cell.
        taps.next = 0;
        return false;
    }
    // Counts the hit. Only the last entry gets past this line, and the index returns to 0 so that
    // it never points past the entries.
    if (++taps.next < taps.count) return false;
    taps.next = 0;
    return true;
}

void DebugOverlay_HandleInput(int width, int height)
{
    const DebugOverlayInput& in = s_menu.input;
    // All three functions must be installed before any is called.
    if (in.leftReleased == nullptr || in.mouseX == nullptr || in.mouseY == nullptr ||
        !in.leftReleased())
        return;
    if (width <= 0 || height <= 0) return;
    float r = 0.0f, s = 0.0f;
    FrameSize(width, height, r, s);
    const float mx = float(in.mouseX()) * r / float(width);
    const float my = float(in.mouseY()) * s / float(height);
    const float w = float(width);
    // While the menu is hidden a release only feeds the opening sequence. The return keeps the tap
    // that completes it from also reaching the controls.
    if ((g_DebugOverlayFlags & kDebugOverlayMenu) == 0) {
        if (DebugOverlay_MatchTaps(s_menu.open, mx, my, width, height))
            g_DebugOverlayFlags |= kDebugOverlayMenu;
        return;
    }
    // The box around the CLOSE text, which is drawn at width - 80, 80. Both flags are cleared, so
    // a reopened menu needs the second sequence again before it shows the switches.
    if (Inside(mx, w - 80.0f, w - 16.0f) && my >= 81.0f && my <= 95.0f)
        g_DebugOverlayFlags &= ~(kDebugOverlayMenu | kDebugOverlaySwitches);
    if ((g_DebugOverlayFlags & kDebugOverlaySwitches) == 0) {
        if (DebugOverlay_MatchTaps(s_menu.switches, mx, my, width, height))
            g_DebugOverlayFlags |= kDebugOverlaySwitches;
        return;
    }
    // The boxes belong to the FPS and AUDIO texts drawn at (10, 10) and (10, 30). They do not
    // overlap, and one tap flips at most one switch.
    if (mx >= 11.0f && mx <= 73.0f && my >= 11.0f && my <= 25.0f)
        g_DebugOverlayFlags ^= kDebugOverlayShown;
    else if (Inside(mx, 10.0f, 74.0f) && Inside(my, 30.0f, 46.0f))
        g_DebugOverlayFlags ^= kDebugOverlayAudio;
}

void DebugOverlay_DrawMenu(int width)
{
    // Drawn first, so that the texts lie over the band.
    DebugOverlay_DrawRect(0.0f, 0.0f, float(width), kBandHeight, kBandColour);
    DebugOverlay_DrawTextCentred(40.0f, width, kWhite, "Tavi Games Runner v%d.%d(%d)[%s]%c", 1, 0,
                                 999, "r32908", g_GameDataMarker != 0 ? '*' : ' ');
    // The game's name and version are shown only once its header is there.
    if (g_GameDataHeader.pHeader != nullptr)
        DebugOverlay_DrawTextCentred(54.0f, width, kWhite, "Game : %s v%d.%d",
                                     g_GameDataHeader.gameName.c_str(), g_GameOptions.versionMajor,
                                     g_GameOptions.versionMinor);
    DebugOverlay_DrawTextf(float(width) - 80.0f, 80.0f, kWhite, "CLOSE");
    if ((g_DebugOverlayFlags & kDebugOverlaySwitches) == 0) return;
    const bool fps = (g_DebugOverlayFlags & kDebugOverlayShown) != 0;
    const bool audio = (g_DebugOverlayFlags & kDebugOverlayAudio) != 0;
    DebugOverlay_DrawTextf(10.0f, 10.0f, kWhite, "FPS : %s", fps ? "ON" : "OFF");
    DebugOverlay_DrawTextf(10.0f, 30.0f, kWhite, "AUDIO : %s", audio ? "ON" : "OFF");
}
