// Colours: the engine colour integer (red in bits 0-7, green 8-15, blue 16-23,
// so 0xBBGGRR in hexadecimal), its swap with the device's vertex colour
// (0xAARRGGBB, made by gpu/GR_Colour), colour merges, RGB <-> hue-saturation-
// value, and the pixel block routines used before pixels read back are saved.
// All pure.
#pragma once

#include <cstdint>

// A vertex colour with its alpha byte replaced.
uint32_t Colour_ToARGBAlpha(uint32_t vertexColour, uint32_t alphaByte);
// Swaps the low and the third byte, keeping the other two: engine colour with
// alpha on top <-> vertex colour.
uint32_t Colour_SwapRedBlue(uint32_t value);
// Alpha 0..1 -> 0..255, clamped, truncated.
uint32_t Colour_AlphaByte(float alpha);
// Components masked to 8 bits each.
uint32_t Colour_PackRGB(int32_t red, int32_t green, int32_t blue);
// red + green × 256 + blue × 65536, components not masked.
int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue);
// colour1 × (1 − amount) + colour2 × amount per channel, rounded half to even,
// each channel kept to 8 bits (amount is not clamped, so outside 0..1 the
// channels wrap).
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
// The same blend with 1 − t taken in double precision.
uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, float t);
// colour1 × weight1 + colour2 × weight2 per channel in double precision,
// rounded half to even, each channel kept to 8 bits; top byte 0.
uint32_t Colour_MixBytes(uint32_t colour1, double weight1, uint32_t colour2, double weight2);

// Three bytes: blue, green, red in RGB form; hue, saturation, value in HSV form
// (each 0..255, hue 255 standing for 360 degrees).
struct ColourRecord {
    uint8_t bytes[3];
};
ColourRecord Colour_ToHSV(uint32_t colour);
uint32_t Colour_FromHSV(const ColourRecord& hsv);
void Colour_RGBToBytes(ColourRecord& record, int32_t red, int32_t green, int32_t blue);
void Colour_HSVToBytes(ColourRecord& record, int32_t hue, int32_t saturation, int32_t value);
// byte0 << 16 | byte1 << 8 | byte2: an RGB record gives an engine colour.
uint32_t Colour_FromBytes(const ColourRecord& record);

// Blocks of rows × width pixels of 4 bytes, changed in place.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t rows);
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t rows);
