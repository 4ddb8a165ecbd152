// Fuzz target of the game-data container: the header pre-pass, the chunk
// dispatch with every reader that exists (and lookups in the fonts read), and
// the debug-information reader, over arbitrary bytes. Nothing may read
// outside the input or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "code/Code_Main.h"
#include "code/Script_Main.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TextureData.h"
#include "draw/Sprite_Main.h"
#include "foundation/Console.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_Texture.h"
#include "shell/Option_Main.h"
#include "shell/Runner_Form.h"
#include "world/Layer_Copy.h"
#include "world/Layer_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    g_pOutputConsole = &s_quiet;
    g_pTraceConsole = &s_quiet;
    // The texture pages decode their images as a run does.
    Texture_SetDecoder(Texture_DecodeImage);

    // The loader works on a writable copy, as a run does.
    std::vector<uint8_t> copy(data, data + size);
    if (GameData_ReadHeaders(copy.data(), copy.size()))
        GameData_ProcessChunks(copy.data(), copy.size());

    if (DebugInfo_Load(copy.data(), copy.size())) {
        for (int32_t i = -1; i < 4; ++i) {
            DebugInfo_GetSource(i);
            DebugInfo_GetLineTable(i, nullptr, nullptr);
            DebugInfo_InstanceRecord(i);
        }
    }
    for (int32_t i = 0; i < GameData_StringCount() && i < 64; ++i) GameData_StringRecord(i);
    // Fonts keep their glyph records and kerning pairs in place in the data.
    const uint16_t text[] = {'A', 'V', ' ', 9647, 0};
    for (int32_t i = 0; i < Font_Count() && i < 16; ++i) {
        CFontFG* font = Font_Get(i);
        if (font == nullptr) continue;
        CFontFG_StringWidth(font, text);
        if (const FontGlyph* glyph = CFontFG_GetGlyph(font, 'A')) FontGlyph_Kerning(glyph, 'V');
    }

    // Backgrounds keep their page entries and tile frames in place in the data.
    for (int32_t i = 0; i < Background_Count() && i < 16; ++i)
        if (const CBackground* background = Background_Get(i)) {
            if (background->entry != nullptr) GR_TPE_Scale(*background->entry);
            if (background->tileFrames != nullptr && background->tileCount > 0 && background->framesPerTile > 0)
                (void)background->tileFrames[size_t(background->tileCount) * size_t(background->framesPerTile) * 4 - 1];
        }

    // Room layers: every element read, and the copy a room start makes.
    for (int32_t i = 0; i < Room_Count() && i < 16; ++i) {
        CRoom* room = Room_Get(i);
        if (room == nullptr || room->m_Layers.first == nullptr) continue;
        for (CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
            for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
                if (e->kind == kLayerTilemap) {
                    const auto* map = static_cast<const CLayerTilemapElement*>(e);
                    if (!map->cells.empty()) (void)Tilemap_CellIndex(map, map->cells.back());
                }
        CRoom* copy = Room_Construct();
        Room_CopyLayers(copy, room);
        Room_Destroy(copy);
    }

    Font_Reset();
    Background_DeleteAll();
    Sprite_FreeAll();
    Shader_FreeAll();
    GR_Texture_FreeAll();
    Room_FreeAll();
    Runner_FreeGameData();
    Script_Clear();
    Object_Free();
    Option_SetDefaults();
    return 0;
}
