/*
 * Packs, blends and converts colour integers, and edits blocks of 4-byte pixels in place. Merge
 * and Lerp only work out two weights; Colour_MixBytes then splits both colours into channels,
 * weights, rounds and repacks them. Blending wraps a channel that leaves 0..255, while the
 * hue-saturation-value conversions clamp instead, so the byte helpers are not interchangeable.
 * Nothing is kept between calls.
 */
#include "draw/Colour.h"

#include <cmath>

#include "gpu/GR_Colour.h"

namespace {

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// Nearest integer, ties to even, kept to its low 8 bits (so values outside
// 0..255 wrap). A value at 2^63 or past it is a whole multiple of 256, whose
// low 8 bits are 0; not a number is 0 too.
uint32_t RoundToByte(double value)
{
    if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
    // Going through a signed 64-bit integer gives negative values a defined wrap: -1.0 becomes
    // 255, and 256.0 becomes 0.
    return uint32_t(int64_t(std::nearbyint(value))) & 0xFF;
}

// trunc(x × 255 + 0.5) in single precision, clamped to a byte.
uint8_t UnitToByte(float x)
{
    const float scaled = x * 255.0f + 0.5f;
    // Written as a negated test so that not a number also ends here, before the cast to an
    // integer.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint8_t(scaled);
}

// Truncates, so a caller that wants rounding adds 0.5 first, as Colour_ToHSV does for the hue.
uint8_t ClampToByte(float x)
{
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return uint8_t(x);
}

} // namespace

uint32_t Colour_ToARGBAlpha(uint32_t vertexColour, uint32_t alphaByte)
{
    // The shift drops everything above the low 8 bits of alphaByte, so 0x1FF acts as 0xFF.
    return alphaByte << 24 | (vertexColour & 0xFFFFFF);
}

uint32_t Colour_SwapRedBlue(uint32_t value)
{
    // The vertex colour's swap, with the top byte kept as its alpha.
    return GR_ColourAlphaToARGB(value, value >> 24);
}

uint32_t Colour_AlphaByte(float alpha)
{
    if (alpha > 1.0f) return 255;
    if (!(alpha > 0.0f)) return 0;  // also NaN, which has no integer
    // Truncation makes 0.5 into 127, where UnitToByte would round the same value to 128.
    return uint32_t(alpha * 255.0f);
}

uint32_t Colour_PackRGB(int32_t red, int32_t green, int32_t blue)
{
    // The masks keep an oversized component out of its neighbours: a red of 256 gives 0 here, but
    // 0x000100 in Colour_MakeRGB, where it carries into green.
    return (uint32_t(red) & 0xFF) | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF) << 16;
}

int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue)
{
    // Wraps like the 32-bit sum it stands for instead of overflowing.
    return int32_t(uint32_t(red) + uint32_t(green) * 256u + uint32_t(blue) * 65536u);
}

uint32_t Colour_MixBytes(uint32_t colour1, double weight1, uint32_t colour2, double weight2)
{
    uint32_t out = 0;
    // Stops before bit 24, so the top bytes of both inputs are ignored. Half of 255 against 0 is
    // 127.5, which rounds to 128.
    for (int shift = 0; shift < 24; shift += 8)
        out |= RoundToByte(double(Channel(colour1, shift)) * weight1 +
                           double(Channel(colour2, shift)) * weight2)
               << shift;
    return out;
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount)
{
    // 1 - amount is rounded to single precision first.
    return Colour_MixBytes(colour1, 1.0f - amount, colour2, amount);
}

uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, float t)
{
    // Widening t first keeps small amounts: with t at 1e-9 a single-precision 1 - t would already
    // be exactly 1.
    return Colour_MixBytes(colour1, 1.0 - double(t), colour2, t);
}

ColourRecord Colour_ToHSV(uint32_t colour)
{
    const float r = float(Channel(colour, 0)) / 255.0f;
    const float g = float(Channel(colour, 8)) / 255.0f;
    const float b = float(Channel(colour, 16)) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    float saturation = 0.0f;
    float hue = 0.0f;
    // Black has no saturation and would divide by zero; a grey has a delta of 0 and is held back
    // from the hue divisions by the next test. Both report hue 0.
    if (max != 0.0f) {
        saturation = delta / max;
        if (saturation != 0.0f) {
            // Exact comparison works because max is a copy of one of the three channels. On a tie
            // red wins over green, and green over blue.
            if (max == r)
                hue = (g - b) * 60.0f / delta;
            else if (max == g)
                hue = (b - r) * 60.0f / delta + 120.0f;
            else
                hue = (r - g) * 60.0f / delta + 240.0f;
            // Only the red case can go negative, when blue exceeds green. For 0xFF00FF it gives
            // -60, which becomes 300 degrees and is stored as byte 213.
            if (hue < 0.0f) hue += 360.0f;
        }
    }
    return {{ClampToByte(hue * 255.0f / 360.0f + 0.5f), UnitToByte(saturation), UnitToByte(max)}};
}

uint32_t Colour_FromHSV(const ColourRecord& hsv)
{
    float h = float(hsv.bytes[0]) * 360.0f / 255.0f;
    // Byte 255 comes out as 360 degrees, the same hue as 0; without the reset it would land in the
    // last sector's case.
    if (h == 360.0f) h = 0.0f;
    const float s = float(hsv.bytes[1]) / 255.0f;
    const float v = float(hsv.bytes[2]) / 255.0f;
    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        const float h6 = h / 60.0f;
        // The 60-degree sector, 0 to 5, with f the position inside it. Byte 85 is 120 degrees, so
        // sector 2 with f at 0, which at full saturation and value gives pure green.
        const int i = int(h6);
        const float f = h6 - float(i);
        const float p = (1.0f - s) * v;
        const float q = (1.0f - f * s) * v;
        const float t = (1.0f - (1.0f - f) * s) * v;
        switch (i) {
        case 0: red = v, green = t, blue = p; break;
        case 1: red = q, green = v, blue = p; break;
        case 2: red = p, green = v, blue = t; break;
        case 3: red = p, green = q, blue = v; break;
        case 4: red = t, green = p, blue = v; break;
        default: red = v, green = p, blue = q; break;
        }
    }
    return uint32_t(UnitToByte(red)) | uint32_t(UnitToByte(green)) << 8 |
           uint32_t(UnitToByte(blue)) << 16;
}

void Colour_RGBToBytes(ColourRecord& record, int32_t red, int32_t green, int32_t blue)
{
    // Blue goes first because Colour_FromBytes places byte 0 in bits 16-23. The casts keep the low
    // 8 bits of each component.
    record.bytes[0] = uint8_t(blue);
    record.bytes[1] = uint8_t(green);
    record.bytes[2] = uint8_t(red);
}

void Colour_HSVToBytes(ColourRecord& record, int32_t hue, int32_t saturation, int32_t value)
{
    record.bytes[0] = uint8_t(hue);
    record.bytes[1] = uint8_t(saturation);
    record.bytes[2] = uint8_t(value);
}

uint32_t Colour_FromBytes(const ColourRecord& record)
{
    return uint32_t(record.bytes[0]) << 16 | uint32_t(record.bytes[1]) << 8 | record.bytes[2];
}

void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t rows)
{
    if (pixels == nullptr || width <= 0 || rows <= 0) return;
    // Both factors are widened before multiplying, so the product is not limited to int32_t. Rows
    // are taken as tightly packed, with no padding between them.
    const size_t count = size_t(width) * size_t(rows);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const uint8_t first = p[0];
        p[0] = p[2];
        p[2] = first;
    }
}

void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t rows)
{
    if (pixels == nullptr || width <= 0 || rows <= 0) return;
    const size_t count = size_t(width) * size_t(rows);
    // Alpha is the fourth byte of each pixel, so this works the same before or after
    // Pixels_SwapRedBlue.
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}
