/*
 * Writes small rooms into an in-memory game data image, reads them back with Room_Load, and checks
 * the layers that come out, first on the stored room and then on the copies made when it starts.
 * The fixture owns the global state this needs: it turns the newer model on, adds an object, and
 * puts everything back afterwards. A test calls Load first, then looks at room 0 or starts a
 * running copy from it. Malformed input must end in a failed load that names the room.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/GameData_Info.h"
#include "foundation/ByteReader.h"
#include "foundation/Shell_Services.h"
#include "support/FormWriter.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

uint32_t Bits(float f)
{
    uint32_t word;
    std::memcpy(&word, &f, 4);
    return word;
}

// A newer-model room read from a ROOM chunk: one object, and the layers of
// the room fixture below.
class LayerLoad : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedModel = g_NewerRuntimeModel;
        m_savedLastId = Instance_GetLastId();
        g_NewerRuntimeModel = true;
        Object_Init();
        Object_Add();
        Object_LinkParents();
    }
    // The running room is still set here only when an ASSERT left a test midway, since the normal
    // path destroys it and clears the pointer. The null check also covers tests that never start a
    // room.
    void TearDown() override
    {
        if (Run_Room != nullptr) Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Room_FreeAll();
        Object_Free();
        Code_ResetTable();
        g_NewerRuntimeModel = m_savedModel;
        Instance_SetLastId(m_savedLastId);
    }
    // May be called more than once in a test; room 0 is then the one from the latest load. The
    // bytes and the error text are kept in members so that they outlast the call.
    bool Load(const std::vector<FormRoom>& rooms)
    {
        FormWriter form;
        FormChunk& chunk = form.AddROOM(rooms);
        const uint32_t body = form.DataOffset(chunk.At(0));
        const size_t size = chunk.data.size();
        m_data = form.Finish();
        g_GameDataHeader.version = 16;
        // The reader starts over the whole image and is then narrowed to the chunk body, because
        // the offsets stored in records are not relative to the chunk.
        ByteReader reader = ByteReader(m_data.data(), m_data.size(), "ROOM").Window(body, size, "ROOM");
        const bool loaded = Room_Load(reader);
        m_error = reader.error();
        return loaded;
    }

    bool m_savedModel = false;
    int32_t m_savedLastId = 0;
    std::vector<uint8_t> m_data;
    std::string m_error;
};

// Five layers: a background (red 255 stored high, alpha 128), instances 1, 2
// and 3 (ids 100001-100003), assets (a tile and two sprites with the same
// colour word), a 3 x 2 tile map, and a layer of an unknown type.
FormRoom LayeredRoom()
{
    FormRoom room;
    room.name = "rm_layers";
    room.layerFormat = 2;
    FormLayer sky{"Sky", 10, 1, 500, 4.0f, 6.0f, 1.0f, 0.5f, true, {}, {}, {}};
    // The third word is the sprite index, and the next two are the horizontal and vertical tiling
    // flags. In the colour word, 0x80 is the alpha and 0xFF the red.
    sky.words = {1, 0, 3, 1, 0, 0, 0x80FF0000u, Bits(2.0f), Bits(0.5f), 1};
    FormLayer actors{"Actors", 11, 2, 0, 0, 0, 0, 0, true, {3, 100001, 100002, 100003}, {}, {}};
    FormLayer assets{"Assets", 12, 3, -100, 0, 0, 0, 0, false, {}, {}, {}};
    assets.tiles = {{8, 16, 2, 1, 2, 16, 16, 0, 0, Bits(1.0f), Bits(2.0f), 0x80FF0000u}};
    assets.sprites = {{"first", 4, 10, 20, 1, 1, 0x80FF0000u, 1, 0, 0, 0}, {"second", 5, 0, 0, 1, 1, 0, 1, 0, 2, 0}};
    // The words are the tileset, the width, the height, then 3 * 2 = 6 cells. The last cell
    // carries a high bit besides its 6, to show that cells are read unchanged.
    FormLayer ground{"Ground", 13, 4, 100, 0, 0, 0, 0, true, {7, 3, 2, 1, 2, 3, 4, 5, 0x10000006u}, {}, {}};
    FormLayer odd{"", 14, 9, 50, 1, 2, 0, 0, false, {}, {}, {}};
    room.layers = {sky, actors, assets, ground, odd};
    // The ids match those listed by the Actors layer, so that starting the room finds an instance
    // for each of its elements.
    for (int32_t id : {100001, 100002, 100003}) {
        FormRoomInstance instance;
        instance.id = id;
        room.instances.push_back(instance);
    }
    return room;
}

std::vector<std::string> Names(const CRoom* room)
{
    std::vector<std::string> names;
    for (const CLayer* l = room->m_Layers.first; l != nullptr; l = l->next) names.push_back(l->name);
    return names;
}

// The cast is unchecked, so pass only a layer whose elements are all instance elements.
std::vector<int32_t> InstanceIds(const CLayer* layer)
{
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next)
        ids.push_back(static_cast<const CLayerInstanceElement*>(e)->instanceId);
    return ids;
}

TEST_F(LayerLoad, ReadsEveryLayerTypeInDepthOrder)
{
    ASSERT_TRUE(Load({LayeredRoom()})) << m_error;
    CRoom* room = Room_Get(0);
    // The depths run -100, 0, 50, 100, 500, while the data lists the layers as 500, 0, -100, 100,
    // 50.
    EXPECT_EQ(Names(room), (std::vector<std::string>{"Assets", "Actors", "", "Ground", "Sky"}));

    CLayer* sky = Room_FindLayerById(room, 10);
    ASSERT_NE(sky, nullptr);
    EXPECT_FLOAT_EQ(sky->xoffset, 4.0f);
    EXPECT_FLOAT_EQ(sky->vspeed, 0.5f);
    ASSERT_EQ(sky->count, 1);
    ASSERT_EQ(sky->first->kind, kLayerBackground);
    const CLayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(sky->first)->data;
    EXPECT_EQ(data->blend, 0xFFu);  // red low, alpha out
    EXPECT_FLOAT_EQ(data->alpha, 128.0f / 255.0f);
    EXPECT_EQ(data->spriteIndex, 3);
    EXPECT_TRUE(data->htiled);
    EXPECT_FALSE(data->vtiled);
    EXPECT_EQ(sky->first->name, "Sky");

    EXPECT_EQ(InstanceIds(Room_FindLayerById(room, 11)), (std::vector<int32_t>{100003, 100002, 100001}));

    // The layer is stored as "Assets", so this also shows that the lookup by name ignores case.
    CLayer* assets = Room_FindLayerByName(room, "ASSETS");
    ASSERT_NE(assets, nullptr);
    EXPECT_FALSE(assets->visible);
    // One tile and two sprites. The tile is added before the sprites, so it comes last in the
    // list.
    ASSERT_EQ(assets->count, 3);
    const auto* second = static_cast<const CLayerSpriteElement*>(assets->first);  // newest first
    EXPECT_EQ(second->name, "second");
    EXPECT_EQ(second->spriteIndex, 5);
    const auto* first = static_cast<const CLayerSpriteElement*>(second->next);
    EXPECT_EQ(first->blend, 0xFF0000u);  // tiles and sprites keep the word's order
    EXPECT_FLOAT_EQ(first->x, 10.0f);
    const auto* tile = static_cast<const CLayerTileElement*>(first->next);
    ASSERT_EQ(tile->kind, kLayerTile);
    EXPECT_EQ(tile->blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(tile->yscale, 2.0f);
    EXPECT_EQ(tile->width, 16);

    CLayer* ground = Room_FindLayerById(room, 13);
    const auto* map = static_cast<const CLayerTilemapElement*>(ground->first);
    ASSERT_EQ(map->kind, kLayerTilemap);
    EXPECT_EQ(map->tileset, 7);
    EXPECT_EQ(map->cells, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0x10000006u}));
    EXPECT_EQ(map->mask, 0x7FFFFFFFu);

    // An unknown type still yields a layer with its depth and offsets, just without elements.
    CLayer* odd = Room_FindLayerById(room, 14);
    EXPECT_EQ(odd->count, 0);
    EXPECT_FALSE(odd->hasName);
    EXPECT_FLOAT_EQ(odd->yoffset, 2.0f);

    // The same layers under layer format 1 are not read, yet the room itself loads.
    FormRoom older = LayeredRoom();
    older.layerFormat = 1;
    ASSERT_TRUE(Load({older})) << m_error;
    EXPECT_EQ(Room_Get(0)->m_Layers.count, 0);
}

// Starting the room copies the template (elements back in the data's order,
// same ids every time) and puts its instances on their layers.
TEST_F(LayerLoad, RoomStartCopiesLayersAndAttachesInstances)
{
    ASSERT_TRUE(Load({LayeredRoom()})) << m_error;
    CRoom* templ = Room_Get(0);
    auto* templateMap = static_cast<CLayerTilemapElement*>(Room_FindLayerById(templ, 13)->first);
    // Changes the template's mask so that the check below can tell a fresh mask in the running
    // copy from one carried over.
    templateMap->mask = 0xFF;
    std::vector<int32_t> ids[2];
    // Starts the room twice from one template and gathers the element ids of each run, to compare
    // them at the end.
    for (auto& started : ids) {
        Run_Room = Room_TakeRunningCopy(0);
        ASSERT_NE(Run_Room, nullptr);
        Room_PrepareLayers(Run_Room);
        CLayer* actors = Room_FindLayerById(Run_Room, 11);
        EXPECT_EQ(InstanceIds(actors), (std::vector<int32_t>{100001, 100002, 100003}));
        for (CLayerElement* e = actors->first; e != nullptr; e = e->next) {
            CInstance* held = static_cast<CLayerInstanceElement*>(e)->instance;
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->layer, 11);
            EXPECT_TRUE(held->on_layer);
            started.push_back(e->id);
        }
        EXPECT_EQ(Run_Room->m_Layers.count, 5);  // no dynamic layer was needed
        auto* map = static_cast<CLayerTilemapElement*>(Room_FindLayerById(Run_Room, 13)->first);
        EXPECT_EQ(map->mask, 0x7FFFFFFFu);
        EXPECT_EQ(map->cells.size(), 6u);
        Room_ResetLayerRuntime(Run_Room);
        Room_Destroy(Run_Room);
        // Cleared so that TearDown does not destroy the same room again.
        Run_Room = nullptr;
    }
    EXPECT_EQ(ids[0], ids[1]);
}

// Every list, record and cell array is checked against the game data (offsets
// count from its start, so a record may run on into the next chunk).
TEST_F(LayerLoad, RefusesListsAndRecordsPastTheData)
{
    struct Case {
        const char* name;
        void (*spoil)(FormRoom& room);
    };
    // Each case breaks one bound: an offset far past the end, a count of 1000000 with one id
    // present, 4096 * 4096 = 16777216 cells with one present, and a width that is -1 as a signed
    // integer.
    const Case cases[] = {
        {"layer list offset", [](FormRoom& r) { r.rawLayerList = 0x7FFFFFF0u; }},
        {"instance count", [](FormRoom& r) { r.layers = {{"A", 1, 2, 0, 0, 0, 0, 0, true, {1000000, 1}, {}, {}}}; }},
        {"tile map size", [](FormRoom& r) { r.layers = {{"A", 1, 4, 0, 0, 0, 0, 0, true, {0, 4096, 4096, 1}, {}, {}}}; }},
        {"negative tile map", [](FormRoom& r) { r.layers = {{"A", 1, 4, 0, 0, 0, 0, 0, true, {0, 0xFFFFFFFFu, 2}, {}, {}}}; }},
    };
    for (const Case& c : cases) {
        FormRoom room;
        room.name = "rm_bad";
        room.layerFormat = 2;
        c.spoil(room);
        EXPECT_FALSE(Load({room})) << c.name;
        EXPECT_NE(m_error.find("room 0"), std::string::npos) << c.name << ": " << m_error;
        // A refused room must not stay in the table, not even partly read.
        EXPECT_EQ(Room_Count(), 0) << c.name;
    }
}

} // namespace
