// The debug overlay's text and boxes, drawn in window pixels with the runner's
// own glyph image (the built-in image of the default font), for the overlay
// and the audio engine's debug views. Only between the overlay's state set-up
// and its restore: the callers draw with the view and projection the overlay
// set. Colours are engine colours (red in the low byte). Main thread only.
#pragma once

#include <cstdint>

// Draws at most `maximum` characters of `text` from the integer parts of
// (x, y): a tab moves the pen to the next multiple of 64, a space advances by
// its width, characters 33 to 136 draw their glyph and advance, any other
// draws nothing. Returns the pen's advance.
float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour,
                            const char* text, int32_t maximum);
float DebugOverlay_DrawTextf(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The text in the outline colour one pixel off on each diagonal, then in its
// colour on top; returns the width + 2.
float DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour,
                                    const char* format, ...) __attribute__((format(printf, 5, 6)));
// Centred across `width`.
float DebugOverlay_DrawTextCentred(float y, int width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The advance of the text at scale 1, as drawing would make it.
float DebugOverlay_TextWidth(const char* text, int32_t maximum);
// A box from (x, y) over w × h.
void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour);
// The audio views' line height: the glyph of '@' and two pixels.
float DebugOverlay_LineHeight();
// An engine colour in the vertex colours' byte order (red and blue swapped).
uint32_t DebugOverlay_VertexColour(uint32_t colour);
