// The glyphs of the runner's own font: a rectangle per character 32 to 136
// on the 256 × 128 glyph image that the built-in image table carries, and the
// alpha pixels of that image. The default font draws with them, the debug
// overlay reads their heights. Pure tables; read-only.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kBuiltinFontFirst = 32;
constexpr int kBuiltinFontLast = 136;
constexpr int kBuiltinFontImageWidth = 256;
constexpr int kBuiltinFontImageHeight = 128;

struct BuiltinFontGlyph {
    uint8_t x, y, width, height;
};

// The rectangle of a character; an all-zero one outside 32 .. 136.
BuiltinFontGlyph BuiltinFont_Glyph(int character);
// Width × height alpha bytes, rows top-down: each glyph's pattern drawn
// opaque inside its rectangle, everything else transparent.
std::vector<uint8_t> BuiltinFont_AlphaImage();
