// The debug overlay's hidden menu: a band across the top of the window with
// the version banner, the game's name, CLOSE and, once opened, two switches
// (the frame-rate line and the audio view). No visible control opens it: a
// fixed sequence of taps on a 10 × 10 grid over the window shows the menu, a
// second sequence shows the switches. Main thread only.
#pragma once

#include <cstdint>

// What the overlay reads of the input layer; the shell installs it. Until
// then no button is ever released.
struct DebugOverlayInput {
    bool (*leftReleased)() = nullptr;
    // The pointer in window client pixels.
    int32_t (*mouseX)() = nullptr;
    int32_t (*mouseY)() = nullptr;
};
void DebugOverlay_SetInput(const DebugOverlayInput& input);

// One tap sequence: cells of the grid with a tolerance in cells.
struct DebugOverlayTap {
    uint8_t column, row, tolerance;
};
struct DebugOverlayTaps {
    const DebugOverlayTap* entries;
    int32_t count;
    int32_t next = 0; // the entry the next tap must hit
};

// A tap at (mx, my) in the overlay's frame on a window of width × height:
// true when it completes the sequence (which then starts over). A tap off
// the grid changes nothing; one off the entry starts the sequence over.
bool DebugOverlay_MatchTaps(DebugOverlayTaps& taps, float mx, float my, int width, int height);

// A left-button release this frame opens, closes or switches the menu.
void DebugOverlay_HandleInput(int width, int height);
// Forgets any half-made tap sequence.
void DebugOverlay_ResetTaps();
void DebugOverlay_DrawMenu(int width);
