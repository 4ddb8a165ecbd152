// The keys of a ds_map with each value as text, sorted by key: what the event
// maps of the platform services hold, for tests to compare whole.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "data/Ds_Map.h"
#include "foundation/RValue.h"

inline std::string MapValueText(const RValue& value)
{
    char text[40];
    switch (RValue_Kind(&value)) {
    case VALUE_REAL:
        std::snprintf(text, sizeof text, "%.15g", value.val);
        return text;
    case VALUE_INT64:
        return "i64:" + std::to_string(value.v64);
    case VALUE_STRING: {
        const char* s = RValue_GetStringPtr(&value);
        return std::string("'") + (s != nullptr ? s : "") + "'";
    }
    default:
        return RValue_KindName(&value);
    }
}

// key=value pairs joined by ";", keys in sorted order.
inline std::string MapContents(int32_t index)
{
    std::map<std::string, std::string> sorted;
    const CDS_Map* map = DsMap_FromIndex(index);
    for (const CDS_MapEntry* e = CDS_Map_FindFirst(map); e != nullptr; e = CDS_Map_FindNext(map, &e->key)) {
        const char* key = RValue_GetStringPtr(&e->key);
        sorted[key != nullptr ? key : MapValueText(e->key)] = MapValueText(e->value);
    }
    std::string out;
    for (const auto& [key, value] : sorted) out += (out.empty() ? "" : ";") + key + "=" + value;
    return out;
}
