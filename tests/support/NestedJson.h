// JSON text of structures nested in each other, for the readers' depth bound.
#pragma once

#include <string>

// `levels` objects (open '{', each the member "a" of the one around it) or
// arrays (open '['), the deepest empty or holding one value.
inline std::string NestedJson(char open, int levels, bool empty)
{
    const bool objects = open == '{';
    std::string text;
    for (int i = 1; i < levels; ++i) text += objects ? "{\"a\": " : "[";
    text += objects ? (empty ? "{}" : "{\"b\": 1}") : (empty ? "[]" : "[1]");
    return text + std::string(size_t(levels - 1), objects ? '}' : ']');
}
