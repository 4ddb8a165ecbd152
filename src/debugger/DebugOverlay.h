// The debug overlay: timed markers that the main loop opens and closes around
// the phases of each frame, and their drawing over the frame before it is
// presented. While overlay flag kDebugOverlayShown is set: one bar per marker
// on a timeline across the window (the window's width spans 1/15 of a second)
// with ticks at its quarters, and a line with the frame rate, the texture
// swaps and the draw calls. The hidden menu (DebugOverlay_Menu.h) while
// kDebugOverlayMenu is set; the audio engine's debug views while theirs are.
// With every flag clear nothing is drawn, but markers and the frame's
// achievable rate are still measured. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kOverlayMaxMarkers = 1024;
constexpr int32_t kOverlayMaxDepth = 20;
// Microseconds the window's width stands for.
constexpr float kOverlayTimelineSpan = 66666.664f;

void DebugOverlay_BeginFrame();
// Colours are engine colours (red in the low byte). A frame keeps its first
// 1024 markers; markers nested deeper than 20 are not kept.
void DebugOverlay_BeginMarker(uint32_t colour, const char* name);
void DebugOverlay_EndMarker();
// Closes the frame's markers and draws over a window of that size.
void DebugOverlay_Draw(int width, int height);
// 1000000 / the last frame's "Total" marker in microseconds.
float DebugOverlay_AchievableRate();
// The markers of the last frame, for tests: their count and each one's span.
int32_t DebugOverlay_MarkerCount();
void DebugOverlay_MarkerSpan(int32_t index, int64_t* start, int64_t* end);
