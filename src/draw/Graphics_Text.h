// Text: the text state (current font and alignments), the splitting of a
// text into lines at its breaks and at a wrap width, measuring, and placing
// each line for the font to draw. One state for the whole program; main
// thread only. Texts are UTF-8 and may be rewritten in place (the hash
// line breaks of the older data model); characters are 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontFG;

// The lines of one operation: the decoded text with a 0 written over each
// character that ends a line, and where each line starts in it.
struct TextLineList {
    std::vector<uint16_t> buffer;
    std::vector<uint32_t> starts;
    int32_t Count() const { return int32_t(starts.size()); }
    const uint16_t* Line(int32_t i) const { return buffer.data() + starts[size_t(i)]; }
};

// State setters. A font that does not exist selects the default font (-1);
// alignments other than 1 and 2 store 0.
void GR_Text_SetFont(int32_t font);
void GR_Text_SetHAlign(int32_t align);
void GR_Text_SetVAlign(int32_t align);
int32_t GR_Text_GetFont();
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// Font -1, both alignments 0, opaque black drawing colour (game end).
void GR_Text_Reset();
// Deletes the default font, then resets (shutdown).
void GR_Text_Free();
// The forms compiled game code calls.
void Draw_SetFont(int32_t font);
void Draw_SetHAlign(int32_t align);
void Draw_SetVAlign(int32_t align);

// The font the next operation draws with: the current font, else the
// default font (made when needed).
CFontFG* GR_Text_ChooseFont();

// Lines of the text; a negative width means no wrapping. A null text gives
// none.
void GR_Text_SplitLines(char* text, int32_t width, TextLineList& list);
// The widest line's width; 0 without lines.
int32_t GR_Text_Width(char* text, int32_t width);
// 0 without lines, else the line height + sep × (lines − 1); a negative sep
// is the line height.
int32_t GR_Text_Height(char* text, int32_t sep, int32_t width);

// A negative sep is the line height, a negative width no wrapping; angles in
// degrees; colours engine colours; alpha 0..1.
void GR_Text_Draw(float x, float y, char* text, int32_t sep, int32_t width);
void GR_Text_DrawTransformed(float x, float y, char* text, int32_t sep, int32_t width, float xscale,
                             float yscale, float angle);
void GR_Text_DrawColour(float x, float y, char* text, int32_t sep, int32_t width, uint32_t colour1,
                        uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
void GR_Text_DrawTransformedColour(float x, float y, char* text, int32_t sep, int32_t width, float xscale,
                                   float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                   uint32_t colour3, uint32_t colour4, float alpha);

// The debug overlay's timing marker around plain text drawing; until
// installed, none is opened.
struct TextMarkerHooks {
    void (*begin)(uint32_t colour, const char* name) = nullptr;
    void (*end)() = nullptr;
};
void GR_Text_SetMarkerHooks(const TextMarkerHooks& hooks);

// Registers the text builtins.
void Function_Text_Register();
