// Fuzz target of the text readers of the file builtins: arbitrary bytes read
// as CSV into a grid, and as JSON into maps and lists that are written out
// and read once more. Nothing may read outside the text or loop without end,
// and a JSON map written out reads back as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Csv_Load.h"
#include "data/Ds_Grid.h"
#include "data/Ds_Tables.h"
#include "data/Json_Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t grid = CSV_LoadTextToGrid(bytes, size);
    if (grid >= 0) {
        const CDS_Grid* made = g_DsGrids.Get(grid);
        if (made == nullptr || made->m_Width < 1 || made->m_Height < 1) std::abort();
        g_DsGrids.Destroy(grid);
    }

    const std::string text(bytes, size);
    const int32_t map = Json_DecodeToMap(text.c_str());
    if (map < 0) std::abort();
    std::string once;
    if (!Json_EncodeMapToText(map, once)) std::abort();
    const int32_t again = Json_DecodeText(once.c_str(), -1);
    std::string twice;
    if (again < 0 || !Json_EncodeMapToText(again, twice) || twice != once) std::abort();
    Ds_DestroyAll();
    return 0;
}
