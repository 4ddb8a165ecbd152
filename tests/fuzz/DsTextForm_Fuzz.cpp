// Fuzz target of the containers' text forms: arbitrary texts read into every
// kind (the first byte picks the kind, the legacy flag, and whether the rest
// is the text itself or bytes to be turned into hexadecimal first, so that the
// byte layouts are reached as well as the text checks and the colon form).
// Nothing may read outside the text, recurse without bound or leak, and a text
// once written reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "data/Ds_Containers.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "data/Ds_TextForm.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"

namespace {

std::string Taken(char* text)
{
    std::string taken = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return taken;
}

bool HasArrayKey(const CDS_Map* map)
{
    bool found = false;
    CDS_Map_Visit(
        map, [](const CDS_MapEntry* entry, void* context) {
            *static_cast<bool*>(context) |= RValue_Kind(&entry->key) == VALUE_ARRAY;
        },
        &found);
    return found;
}

// A map keyed by an array hashes it by its address, so its order differs from
// one reading to the next; so does that of a structure that holds such a map.
template <typename T>
bool Ordered(const T* structure)
{
    if constexpr (std::is_same_v<T, CDS_Map>)
        if (HasArrayKey(structure)) return false;
    for (int32_t i = 0; i < g_DsMaps.Count(); ++i)
        if (const CDS_Map* nested = g_DsMaps.Get(i); nested != nullptr && HasArrayKey(nested)) return false;
    return true;
}

// Reads the text into a fresh container; when that works, its written text is
// read and written twice more, and the last two must agree. (The first
// writing may differ from the second: the old colon form of maps keeps
// repeated keys, which the byte form does not.)
template <typename T, typename Make>
void Check(const std::string& text, bool legacy, Make make, bool (*read)(T*, const char*, bool),
           void (*write)(const T*, char**))
{
    std::string current = text;
    std::string previous;
    bool ordered = true;
    for (int pass = 0; pass < 3; ++pass) {
        T* structure = make();
        const bool ok = read(structure, current.c_str(), pass == 0 && legacy);
        char* out = nullptr;
        if (ok) write(structure, &out);
        if (ok) ordered = ordered && Ordered(structure);
        delete structure;
        if (!ok) {
            if (pass == 0) return;
            std::abort();  // what the writer wrote must read
        }
        previous = current;
        current = Taken(out);
    }
    if (ordered && current != previous) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    if (size < 1 || size > (1u << 16)) return 0;

    const uint8_t choice = data[0];
    const bool legacy = (choice & 0x08) != 0;
    std::string text;
    if ((choice & 0x80) != 0) {
        static const char kDigits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; ++i) {
            text.push_back(kDigits[data[i] >> 4]);
            text.push_back(kDigits[data[i] & 0x0F]);
        }
    } else {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        text = text.c_str();  // a text ends at its first NUL
    }

    switch (choice & 0x07) {
    case 0: Check(text, legacy, [] { return new CDS_Stack(); }, CDS_Stack_ReadText, CDS_Stack_WriteText); break;
    case 1: Check(text, legacy, [] { return new CDS_Queue(); }, CDS_Queue_ReadText, CDS_Queue_WriteText); break;
    case 2: Check(text, legacy, [] { return new CDS_List(); }, CDS_List_ReadText, CDS_List_WriteText); break;
    case 3: Check(text, legacy, [] { return new CDS_Map(); }, CDS_Map_ReadText, CDS_Map_WriteText); break;
    case 4:
        Check(text, legacy, [] { return new CDS_Priority(); }, CDS_Priority_ReadText, CDS_Priority_WriteText);
        break;
    default: Check(text, legacy, [] { return new CDS_Grid(0, 0); }, CDS_Grid_ReadText, CDS_Grid_WriteText); break;
    }
    // Nested lists and maps that were read went with their holders.
    for (int32_t i = 0; i < g_DsLists.Count(); ++i)
        if (g_DsLists.Get(i) != nullptr) std::abort();
    for (int32_t i = 0; i < g_DsMaps.Count(); ++i)
        if (g_DsMaps.Get(i) != nullptr) std::abort();
    return 0;
}
