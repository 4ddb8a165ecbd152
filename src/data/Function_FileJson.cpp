// json_encode and json_decode: a ds_map with what is nested in it to JSON
// text and back (data/Json_Convert).
#include <cstdio>
#include <string>

#include "code/Code_Function.h"
#include "data/Json_Convert.h"
#include "foundation/RValue.h"

namespace {

// json_encode(map): the JSON text, or "" when the index names no map.
void F_JsonEncode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::string text;
    Json_EncodeMapToText(VVGetInt32(args, 0), text);
    RValue_SetString(&result, text.c_str());
}

// json_decode(text): the index of a new map, or -1. Anything but a text is
// read as a number and kept as "default" with two decimals.
void F_JsonDecode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const RValue& arg = args[0];
    const char* text = RValue_Kind(&arg) == VALUE_STRING ? RValue_GetStringPtr(&arg) : nullptr;
    if (text != nullptr) {
        RValue_SetReal(&result, double(Json_DecodeToMap(text)));
        return;
    }
    char number[352];
    std::snprintf(number, sizeof(number), "%.2f", VVGetReal(args, 0));
    // A number's text is never an object or an array: it becomes "default".
    RValue_SetReal(&result, double(Json_DecodeToMap(number)));
}

} // namespace

void Function_FileJson_Register()
{
    Function_Bind("json_encode", F_JsonEncode);
    Function_Bind("json_decode", F_JsonDecode);
}
