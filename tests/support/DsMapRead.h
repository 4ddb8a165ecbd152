// Reads one key of a ds_map by index, for tests of the code that fills the
// maps of events.
#pragma once

#include <string>

#include "data/Ds_Map.h"
#include "foundation/RValue.h"

// The value's text, or the empty text when the key or the map is missing.
inline std::string MapText(int32_t map, const char* key)
{
    RValue k;
    RValue_MakeString(&k, key);
    const CDS_MapEntry* entry = CDS_Map_Find(DsMap_FromIndex(map), &k);
    RValue_Release(&k);
    const char* text = entry != nullptr ? RValue_GetStringPtr(&entry->value) : nullptr;
    return text != nullptr ? text : "";
}

// The value's real, or -99 when the key or the map is missing.
inline double MapReal(int32_t map, const char* key)
{
    RValue k;
    RValue_MakeString(&k, key);
    const CDS_MapEntry* entry = CDS_Map_Find(DsMap_FromIndex(map), &k);
    RValue_Release(&k);
    return entry != nullptr ? entry->value.val : -99;
}
