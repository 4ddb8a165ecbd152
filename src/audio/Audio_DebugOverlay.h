// The audio debug overlay: one line per mixer source with its buffers, gain
// and play position, and a box per queued buffer. The debug overlay that
// shows it hands in its own text and box drawing.
#pragma once

#include <cstdint>

struct AudioOverlayDraw {
    // Text at (x, y); an outline colour of 0 draws none. Colours are ARGB.
    void (*text)(float x, float y, uint32_t outline, uint32_t colour, const char* text) = nullptr;
    void (*rect)(float x1, float y1, float x2, float y2, uint32_t colour) = nullptr;
    float (*textWidth)(const char* text) = nullptr;
    float lineHeight = 14.0f;
};

// Draws nothing without a mixer context; holds the mixer's lock throughout.
void Audio_DrawDebugOverlay(const AudioOverlayDraw& draw);
// The sync-group view that audio_sync_group_debug chooses.
void Audio_DrawSyncGroupDebug(const AudioOverlayDraw& draw);
