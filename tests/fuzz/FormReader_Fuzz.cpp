// Fuzz target of the game-data container: the header pre-pass, the chunk
// dispatch with every reader that exists (and lookups in the fonts read), and
// the debug-information reader, over arbitrary bytes. The game's own link
// record is in place, as in a run, so every code binding is checked against
// its code table. Nothing may read outside the input or leak.
//
// Run with --seeds=DIR (before any corpus folder) to write seed games into
// DIR and end: bindings of every kind to entries of another kind, code
// indices below -1, a CODE chunk that lists the code table but one name, and
// chunks given twice.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSeeds.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Script_Main.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TextureData.h"
#include "draw/Sprite_Main.h"
#include "foundation/Console.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "gpu/GR_Shader.h"
#include "gpu/GR_Texture.h"
#include "shell/Option_Main.h"
#include "shell/Runner_Form.h"
#include "world/Layer_Copy.h"
#include "world/Layer_Main.h"
#include "world/Object_Main.h"
#include "support/BindingGame.h"
#include "world/Room_Main.h"

namespace {

// A seed game: what it binds, and its header's flags, a CODE chunk of the
// code table's names with one changed, a chunk given again at the end.
struct SeedBindings : GameBindings {
    uint32_t infoFlags = 0;
    bool code = false;
    const char* twice = nullptr;
};

std::vector<uint8_t> SeedGame(const SeedBindings& b)
{
    FormWriter form;
    FormGen8 header;
    header.width = header.height = 64;
    header.roomOrder = {0};
    header.infoFlags = b.infoFlags;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    Form_AddBindings(form, b, "seed");
    if (b.code) {
        FormCode code;
        code.blocks = {{0, 0, 0, 0}};
        for (int32_t i = 0; i < g_GameCodeCount; ++i) code.entries.push_back({g_GameCodeTable[i].name, 0});
        code.entries[size_t(g_GameCodeCount) / 2].name = "fsl_Object_obj_seed_Create_0";
        form.AddCODE(code);
    }
    if (b.twice == nullptr) {
    } else if (std::strcmp(b.twice, "GEN8") == 0) {
        form.AddGEN8(header);
    } else if (std::strcmp(b.twice, "OBJT") == 0) {
        form.AddOBJT({});
    } else {
        form.AddRaw(b.twice, {});
        form.AddRaw(b.twice, {});
    }
    return form.Finish();
}

// The first instance creation code of the game's code table.
int32_t FirstInstanceCode()
{
    for (int32_t i = 0; i < g_GameCodeCount; ++i)
        if (std::strncmp(g_GameCodeTable[i].name, "fsl_RoomCC_", 11) == 0) return i;
    return g_GameCodeCount - 1;
}

constexpr int32_t kScript = 0, kEvent = 68;

int WriteSeeds(const char* folder)
{
    void (*const seeds[])(SeedBindings&) = {
        [](SeedBindings& b) {
            b.create = b.moment.emplace(70);
            b.instance = b.preCreate = FirstInstanceCode();
            b.script = kScript;
        },
        [](SeedBindings& b) { b.glob = {uint32_t(kEvent)}; },
        [](SeedBindings& b) {
            b.room = kEvent;
            b.infoFlags = 0x8000;
        },
        [](SeedBindings& b) {
            b.room = FirstInstanceCode();
            b.infoFlags = 0x8000;
        },
        [](SeedBindings& b) { b.create = FirstInstanceCode(); },
        [](SeedBindings& b) { b.instance = kEvent; },
        [](SeedBindings& b) { b.preCreate = kScript; },
        [](SeedBindings& b) { b.moment = FirstInstanceCode(); },
        [](SeedBindings& b) { b.script = kEvent; },
        [](SeedBindings& b) { b.create = g_GameCodeCount; },
        [](SeedBindings& b) { b.create = -2; },
        [](SeedBindings& b) { b.instance = -66; },
        [](SeedBindings& b) { b.preCreate = -886; },
        [](SeedBindings& b) { b.moment = INT_MIN; },
        [](SeedBindings& b) { b.room = -5; },
        [](SeedBindings& b) { b.script = -3; },
        [](SeedBindings& b) { b.glob = {uint32_t(-2)}; },
        [](SeedBindings& b) {
            b.create = 70;
            b.code = true;
        },
        [](SeedBindings& b) {
            b.infoFlags = 0x8000;
            b.twice = "GEN8";
        },
        [](SeedBindings& b) { b.twice = "OBJT"; },
        [](SeedBindings& b) { b.twice = "DAFL"; },
    };
    int n = 0;
    for (auto change : seeds) {
        SeedBindings seed;
        change(seed);
        FuzzSeeds_Write(folder, n++, SeedGame(seed));
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSeeds_OnRequest(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;
    g_pOutputConsole = &s_quiet;
    g_pTraceConsole = &s_quiet;
    // The texture pages decode their images as a run does.
    Texture_SetDecoder(Texture_DecodeImage);

    // The compiled game's record, as a run keeps it: the bindings are
    // checked against its code table.
    static GameLinkRecord s_record{};
    Code_SetLinkRecord(Game_InitLinkRecord(&s_record));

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
    Code_ResetTable();  // the rooms' creation code, which a run keeps to its end
    Runner_FreeGameData();
    Script_Clear();
    Object_Free();
    Option_SetDefaults();
    Code_TakeBindingRefusals();
    Code_SetLinkRecord(nullptr);
    return 0;
}
