// One key of a networking event's map: a number, or a text when text is set.
// The keys of an event are added to its map in the order of its fields.
#pragma once

#include <cstdint>

struct NetEventField {
    const char* key;
    double number;
    const char* text;
};
