// The colour builtins: making colours from components and taking them apart.
// Every name spelled "colour" is registered a second time spelled "color".
#include <cstdint>

#include "code/Code_Function.h"
#include "draw/Colour.h"
#include "foundation/RValue.h"

namespace {

// The hue, saturation and value arguments, each cut to its low 8 bits.
ColourRecord HSVArguments(const BuiltinArgs& args)
{
    // One reader for all three components, so the masking to bytes happens in a single place
    // before any conversion.
    ColourRecord hsv;
    Colour_HSVToBytes(hsv, VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2));
    return hsv;
}

// make_colour_rgb(red, green, blue): components not masked.
void F_MakeColourRGB(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Red takes the lowest byte, so (255, 128, 0) gives 255 + 128 * 256 = 33023. The sum is done
    // in double because large components would overflow 32 bits: a blue of 70000 alone contributes
    // 4587520000. A component above 255 carries into the next channel, so red 256 equals green 1.
    RValue_SetReal(&result, double(VVGetInt32(args, 0)) + double(VVGetInt32(args, 1)) * 256.0 +
                                double(VVGetInt32(args, 2)) * 65536.0);
}

// make_colour_hsv(hue, saturation, value)
void F_MakeColourHSV(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The components wrap before the conversion, so a hue of 256 acts as hue 0, unlike the RGB
    // form, which lets them carry.
    RValue_SetReal(&result, Colour_FromHSV(HSVArguments(args)));
}

// The channel getters truncate towards zero, so a negative colour gives
// negative components.
void F_ColourGetRed(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Red is the lowest byte: 33023 % 256 = 255.
    RValue_SetReal(&result, VVGetInt32(args, 0) % 256);
}

// The division drops red and the remainder drops blue: 33023 / 256 = 128, and 128 % 256 = 128. A
// shift would not be equivalent for negative colours: -1 / 256 is 0, while an arithmetic shift
// gives -1.
void F_ColourGetGreen(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, (VVGetInt32(args, 0) / 256) % 256);
}

// The remainder discards whatever lies above the blue byte: 0x01FF0000 / 65536 = 511, and 511 %
// 256 = 255.
void F_ColourGetBlue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, (VVGetInt32(args, 0) / 65536) % 256);
}

// Converts the whole colour and picks one byte: 0 is hue, 1 saturation, 2 value. The cast to
// unsigned keeps the bit pattern, so a negative colour still yields a result in 0..255 here.
uint8_t HSVByte(const BuiltinArgs& args, int index)
{
    return Colour_ToHSV(uint32_t(VVGetInt32(args, 0))).bytes[index];
}

void F_ColourGetHue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, HSVByte(args, 0));
}

void F_ColourGetSaturation(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, HSVByte(args, 1));
}

void F_ColourGetValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, HSVByte(args, 2));
}

// merge_colour(colour1, colour2, amount)
void F_MergeColour(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The amount is handed on as read, with no clamp at this level.
    RValue_SetReal(&result, Colour_Merge(uint32_t(VVGetInt32(args, 0)),
                                         uint32_t(VVGetInt32(args, 1)), VVGetFloat(args, 2)));
}

} // namespace

void Function_Colour_Register()
{
    // The short name shares the routine of the _rgb form, so both must keep the same argument
    // order.
    Function_Bind("make_color", F_MakeColourRGB);
    Function_Bind("make_colour", F_MakeColourRGB);
    Function_Bind("make_color_rgb", F_MakeColourRGB);
    Function_Bind("make_colour_rgb", F_MakeColourRGB);
    Function_Bind("make_color_hsv", F_MakeColourHSV);
    Function_Bind("make_colour_hsv", F_MakeColourHSV);
    Function_Bind("color_get_red", F_ColourGetRed);
    Function_Bind("colour_get_red", F_ColourGetRed);
    Function_Bind("color_get_green", F_ColourGetGreen);
    Function_Bind("colour_get_green", F_ColourGetGreen);
    Function_Bind("color_get_blue", F_ColourGetBlue);
    Function_Bind("colour_get_blue", F_ColourGetBlue);
    Function_Bind("color_get_hue", F_ColourGetHue);
    Function_Bind("colour_get_hue", F_ColourGetHue);
    Function_Bind("color_get_saturation", F_ColourGetSaturation);
    Function_Bind("colour_get_saturation", F_ColourGetSaturation);
    Function_Bind("color_get_value", F_ColourGetValue);
    Function_Bind("colour_get_value", F_ColourGetValue);
    Function_Bind("merge_color", F_MergeColour);
    Function_Bind("merge_colour", F_MergeColour);
}
