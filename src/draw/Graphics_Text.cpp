/*
 * Keeps the current font and alignments, and turns a text into placed lines that the font code
 * draws. Each measuring or drawing call first runs GR_Text_SplitLines, which chooses the font,
 * decodes the text into 16-bit characters and cuts it into the shared s_lines. The draw calls then
 * go through PlaceUpright or PlaceTurned, which work out each line's position and pass it to a
 * small callback that picks the font routine. Because s_lines and the chosen font are shared, a
 * line pointer holds only until the next split.
 */
#include "draw/Graphics_Text.h"

#include <algorithm>
#include <cmath>

#include "draw/Draw_State.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "foundation/Utf8.h"

namespace {

// A wrap width from here up counts as no wrapping, just as a negative one does.
constexpr int32_t kNoWrap = 10000000;
constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kLineFeed = 10;

struct TextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    // Set by GR_Text_ChooseFont, so it may be read only after a split in the same operation.
    CFontFG* textFont = nullptr;  // chosen anew by every operation
};
TextState s_text;
TextMarkerHooks s_markers;
// The lines of the operation under way: one buffer reused, so steady text
// allocates nothing.
TextLineList s_lines;

bool IsBreak(uint16_t c)
{
    return c == kCarriageReturn || c == kLineFeed;
}

// Cuts at CR and LF only. The text "a", CR, LF, "b" gives two lines, while "a", LF, LF, "b" gives
// three with an empty one between. A break at the very end adds no empty line after it.
void SplitUnwrapped(TextLineList& list, uint32_t n)
{
    std::vector<uint16_t>& text = list.buffer;
    uint32_t start = 0, pos = 0;
    uint16_t lastBreak = 0;  // the break that ended the previous line
    while (start < n) {
        while (pos < n && !IsBreak(text[pos])) ++pos;
        // The second half of a CR LF or LF CR pair ends no line of its own.
        if (pos < n && pos == start && lastBreak != 0 && text[pos] != lastBreak) {
            start = pos = pos + 1;
            // The pair is used up. Without this, the last LF in CR LF LF would be swallowed too
            // and its empty line lost.
            lastBreak = 0;
            continue;
        }
        lastBreak = pos < n ? text[pos] : 0;
        // pos may equal n here; the buffer has one element more than the text for this 0.
        text[pos] = 0;
        list.starts.push_back(start);
        start = pos = pos + 1;
    }
}

// Fills a line until the width is reached, then backs up to the last space. With characters 10
// wide and a width of 50, "ab cdef" stops before the "e", goes back to the space and gives "ab"
// and "cdef". Only CR forces a break here.
void SplitWrapped(TextLineList& list, uint32_t n, int32_t width, CFontFG* font)
{
    std::vector<uint16_t>& text = list.buffer;
    uint32_t start = 0;
    while (start < n) {
        uint32_t pos = start;
        while (pos < n && text[pos] == ' ') ++pos;
        // Leading spaces were stepped over without being counted, yet the line still starts at
        // them.
        int32_t sum = 0;
        while (pos < n && sum < width && text[pos] != kCarriageReturn) {
            sum += CFontFG_GetCharShift(font, text[pos]);
            ++pos;
        }
        // The character that crossed the width starts the next line.
        if (sum > width) --pos;
        if (pos < n && text[pos] == kCarriageReturn) {
            text[pos] = 0;
            list.starts.push_back(start);
            start = pos + 1;
            continue;
        }
        // Not even one character fits: the rest of the text gives no lines.
        if (pos == start) return;
        // At the end of the text or on a space the cut falls between words; otherwise it lies
        // inside one and has to move.
        bool trim = pos >= n || text[pos] == ' ';
        if (!trim) {
            uint32_t back = pos;
            while (back > start && text[back] != ' ') --back;
            // The space found may be a leading one. Then trimming brings pos back to start, no
            // line is stored, and the next pass retries one character further on.
            if (text[back] == ' ') {
                pos = back;
                trim = true;
            } else {
                // A word wider than the width stays whole on its line.
                while (pos < n && text[pos] != ' ' && text[pos] != kCarriageReturn) ++pos;
            }
        }
        if (trim)
            while (pos > start && text[pos - 1] == ' ') --pos;
        if (pos != start) {
            text[pos] = 0;
            list.starts.push_back(start);
        }
        // Steps over the character that was overwritten with 0, and guarantees progress even when
        // no line was stored.
        start = pos + 1;
    }
}

int32_t LineWidth(CFontFG* font, const TextLineList& list, int32_t i)
{
    return CFontFG_StringWidth(font, list.Line(i));
}

int32_t HorizontalOffset(int32_t lineWidth)
{
    if (s_text.halign == 1) return -(lineWidth / 2);
    if (s_text.halign == 2) return -lineWidth;
    return 0;
}

// Opens the marker for the lifetime of a local variable, so every way out of the drawing function
// closes it. Copying is barred because a copy would close it a second time.
struct Marker {
    Marker()
    {
        if (s_markers.begin != nullptr) s_markers.begin(0xFFFF00, "Text");
    }
    ~Marker()
    {
        if (s_markers.end != nullptr) s_markers.end();
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
};

// Each line placed upright: (x + its offset, y), y stepping by sep.
template <typename DrawLine>
void PlaceUpright(float x, float y, char* text, int32_t sep, int32_t width, DrawLine drawLine)
{
    // The split must come first, since it also chooses the font read on the next line.
    GR_Text_SplitLines(text, width, s_lines);
    CFontFG* font = s_text.textFont;
    if (sep < 0) sep = CFontFG_GetHeight(font);
    const int32_t count = s_lines.Count();
    // The block counts as sep * count high, halved in whole pixels: three lines with a sep of 15
    // move up by 22.
    if (s_text.valign == 1) y -= float(sep * count / 2);
    else if (s_text.valign == 2) y -= float(sep * count);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t* line = s_lines.Line(i);
        // An empty line draws nothing but still takes up its step.
        if (line[0] != 0) drawLine(font, x + float(HorizontalOffset(LineWidth(font, s_lines, i))), y, line);
        y += float(sep);
    }
}

// Each line turned by the angle, the lines stepping down the turned page.
template <typename DrawLine>
void PlaceTurned(float x, float y, char* text, int32_t sep, int32_t width, float xscale, float yscale,
                 float angle, DrawLine drawLine)
{
    GR_Text_SplitLines(text, width, s_lines);
    CFontFG* font = s_text.textFont;
    const float a = angle * 3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    if (sep < 0) sep = CFontFG_GetHeight(font);
    // The step from one line to the next, turned with the text. At 90 degrees with a sep of 20 and
    // a yscale of 1 it is (20, 0), so the lines advance to the right.
    const float dx = s * yscale * float(sep), dy = c * yscale * float(sep);
    const int32_t count = s_lines.Count();
    if (s_text.valign == 1) {
        x -= float(count) * dx * 0.5f;
        y -= float(count) * dy * 0.5f;
    } else if (s_text.valign == 2) {
        x -= float(count) * dx;
        y -= float(count) * dy;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t* line = s_lines.Line(i);
        if (line[0] != 0) {
            const float w = float(LineWidth(font, s_lines, i));
            // The alignment shift runs along the turned baseline, hence the cosine for x and the
            // negated sine for y, which grows downwards.
            float d = 0.0f;
            if (s_text.halign == 1) d = -(w * xscale * 0.5f);
            else if (s_text.halign == 2) d = -(w * xscale);
            drawLine(font, x + d * c, y - d * s, line);
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

void GR_Text_SetFont(int32_t font)
{
    if (Font_Exists(font)) {
        s_text.font = font;
        return;
    }
    // The default font is made now, and -1 makes GR_Text_ChooseFont fall back to it.
    Font_CreateDefault();
    s_text.font = -1;
}

void GR_Text_SetHAlign(int32_t align)
{
    s_text.halign = align == 1 || align == 2 ? align : 0;
}

void GR_Text_SetVAlign(int32_t align)
{
    s_text.valign = align == 1 || align == 2 ? align : 0;
}

int32_t GR_Text_GetFont()
{
    return s_text.font;
}

int32_t GR_Text_GetHAlign()
{
    return s_text.halign;
}

int32_t GR_Text_GetVAlign()
{
    return s_text.valign;
}

void GR_Text_Reset()
{
    s_text.font = -1;
    s_text.halign = s_text.valign = 0;
    s_text.textFont = nullptr;
    Draw_ResetColour();
}

void GR_Text_Free()
{
    // Deleted before the reset, which then clears textFont, as that may still point to the default
    // font.
    Font_DeleteDefault();
    GR_Text_Reset();
}

void Draw_SetFont(int32_t font)
{
    GR_Text_SetFont(font);
}

void Draw_SetHAlign(int32_t align)
{
    GR_Text_SetHAlign(align);
}

void Draw_SetVAlign(int32_t align)
{
    GR_Text_SetVAlign(align);
}

void GR_Text_SetMarkerHooks(const TextMarkerHooks& hooks)
{
    s_markers = hooks;
}

CFontFG* GR_Text_ChooseFont()
{
    // Looked up again each time, because the stored number may by now name a font that no longer
    // exists.
    CFontFG* font = Font_Get(s_text.font);
    s_text.textFont = font != nullptr ? font : Font_GetDefault();
    return s_text.textFont;
}

void GR_Text_SplitLines(char* text, int32_t width, TextLineList& list)
{
    // Cleared and given a font before the null test: a null text then has no lines left over from
    // the last call, and PlaceUpright can still ask the font for its height.
    list.starts.clear();
    CFontFG* font = GR_Text_ChooseFont();
    if (text == nullptr) return;
    const bool wrap = width >= 0 && width < kNoWrap;
    const uint32_t n = uint32_t(Text_ConvertHashNewlines(text));
    // One extra element for the closing 0, which the splitters may also write themselves.
    list.buffer.resize(size_t(n) + 1);
    const char* cursor = text;
    for (uint32_t i = 0; i < n; ++i) list.buffer[i] = Utf8_DecodeChar(cursor);
    list.buffer[n] = 0;
    if (wrap) SplitWrapped(list, n, width, font);
    else SplitUnwrapped(list, n);
}

int32_t GR_Text_Width(char* text, int32_t width)
{
    GR_Text_SplitLines(text, width, s_lines);
    int32_t widest = 0;
    for (int32_t i = 0; i < s_lines.Count(); ++i) widest = std::max(widest, LineWidth(s_text.textFont, s_lines, i));
    return widest;
}

int32_t GR_Text_Height(char* text, int32_t sep, int32_t width)
{
    GR_Text_SplitLines(text, width, s_lines);
    const int32_t count = s_lines.Count();
    if (count == 0) return 0;
    const int32_t height = CFontFG_GetHeight(s_text.textFont);
    // With a line height of 20, three lines take 80 at a sep of 30, and 60 at a negative sep.
    return height + (sep < 0 ? height : sep) * (count - 1);
}

void GR_Text_Draw(float x, float y, char* text, int32_t sep, int32_t width)
{
    const Marker marker;
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    PlaceUpright(x, y, text, sep, width, [&](CFontFG* font, float lx, float ly, const uint16_t* line) {
        CFontFG_DrawString(font, lx, ly, line, colour, alpha);
    });
}

void GR_Text_DrawTransformed(float x, float y, char* text, int32_t sep, int32_t width, float xscale,
                             float yscale, float angle)
{
    const Marker marker;
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    PlaceTurned(x, y, text, sep, width, xscale, yscale, angle,
                [&](CFontFG* font, float lx, float ly, const uint16_t* line) {
                    CFontFG_DrawStringTransformed(font, lx, ly, line, xscale, yscale, angle, colour, alpha);
                });
}

void GR_Text_DrawColour(float x, float y, char* text, int32_t sep, int32_t width, uint32_t colour1,
                        uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha)
{
    PlaceUpright(x, y, text, sep, width, [&](CFontFG* font, float lx, float ly, const uint16_t* line) {
        CFontFG_DrawStringColour(font, lx, ly, line, colour1, colour2, colour3, colour4, alpha);
    });
}

void GR_Text_DrawTransformedColour(float x, float y, char* text, int32_t sep, int32_t width, float xscale,
                                   float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                   uint32_t colour3, uint32_t colour4, float alpha)
{
    PlaceTurned(x, y, text, sep, width, xscale, yscale, angle,
                [&](CFontFG* font, float lx, float ly, const uint16_t* line) {
                    CFontFG_DrawStringColourTransformed(font, lx, ly, line, xscale, yscale, angle, colour1,
                                                        colour2, colour3, colour4, alpha);
                });
}
