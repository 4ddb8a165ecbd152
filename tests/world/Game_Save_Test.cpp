// Saving the game and loading it back: the game-wide state, the globals, the
// running room and its instances; refusing saves of another format and cut or
// damaged ones without touching the running game; game_save and game_load
// through the save area.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "draw/Camera_Class.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/Game_State.h"
#include "foundation/JS_Object.h"
#include "foundation/Shell_Services.h"
#include "foundation/Variable_Slots.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/FormWriter.h"
#include "support/IdRangeEnd.h"
#include "support/WorldBuilder.h"
#include "world/Game_Save.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Tile_Main.h"
#include "world/World_Services.h"

namespace {

constexpr int32_t kGlobals = 2;
constexpr int32_t kInstanceVariables = 2;

// Two rooms; room 1 runs with a ship, a deactivated rock and a tile.
class GameSave : public testing::Test {
protected:
    void SetUp() override
    {
        Variable_InitNameTables(kGlobals, kInstanceVariables);
        Variable_RegisterName("stage", kVariableScopeGlobal, 0);
        Variable_RegisterName("pilot", kVariableScopeGlobal, 1);
        Variable_RegisterName("fuel", kVariableScopeInstance, 0);
        Variable_RegisterName("cargo", kVariableScopeInstance, 1);
        g_pGlobalObject = new VVObjectBase(kGlobals, VALUE_UNSET);
        Variable_ResetGlobalFlags();
        World_Build({{"obj_ship", -100}, {"obj_rock", -100}});
        Room_Destroy(Run_Room);
        Room_SetSlot(0, Room_Construct(), "rm_menu");
        Room_SetSlot(1, Room_Construct(), "rm_level");
        Run_Room = Room_Construct();
        g_CurrentRoomIndex = 1;
        Run_Room->m_Width = 800;
        Run_Room->m_CodeText = "lives = 3;";
        m_ship = World_AddToRoom(100001, 0);
        Instance_SetPosition(m_ship, 10, 20);
        m_ship->hspeed = 3;
        m_ship->alarm[2] = 7;
        RValue_SetReal(Variable_SlotCell(m_ship, 1), 42);
        CInstance* rock = World_AddToRoom(100002, 1);
        Instance_SetPosition(rock, 300, 40);
        Instance_SetDeactivated(rock, true);
        Run_Room->m_Active.Delete(rock, 0);
        Run_Room->m_Deactivated.Append(rock);
        RoomTile tile{64, 64, 0, 0, 0, 16, 16, 100, 0, 1, 1, 0xFFFFFF, 1, 1};
        Room_InsertTile(&Run_Room->m_Tiles, tile);
        RValue_SetReal(Variable_SlotCell(g_pGlobalObject, 0), 5);
        RValue_SetString(Variable_SlotCell(g_pGlobalObject, 1), "orbit");
        g_Score = 1200;
        g_Lives = 3;
        g_Health = 75.5;
        Instance_SetLastId(100002);
    }
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
        KeptRooms.clear();
        Instance_DeleteAll();
        Room_FreeAll();
        Object_Free();
        g_CurrentRoomIndex = -1;
        g_PendingRoomChange = kRoomChangeNone;
        delete g_pGlobalObject;
        g_pGlobalObject = nullptr;
        Variable_FreeNameStorage();
        GameState_Reset();
    }
    std::vector<uint8_t> Saved()
    {
        Buffer_Standard buffer(64, eBuffer_Grow, 1);
        Game_SaveToBuffer(&buffer);
        return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_usedSize);
    }
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        Buffer_Standard buffer(int32_t(bytes.size()), eBuffer_Fixed, 1);
        if (!bytes.empty()) std::memcpy(buffer.m_pData, bytes.data(), bytes.size());
        buffer.m_usedSize = int32_t(bytes.size());
        return Game_LoadFromBuffer(&buffer);
    }
    // What the tests compare: the running game as a text.
    static std::string Describe()
    {
        std::string out = "score " + std::to_string(g_Score) + " lives " + std::to_string(g_Lives) + " room " +
                          std::to_string(g_CurrentRoomIndex) + " width " + std::to_string(Run_Room->m_Width);
        const RValue* global = Variable_SlotCell(g_pGlobalObject, 0);
        out += " global " + std::to_string(global->val);
        for (RoomInstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactivated})
            for (CInstance* in = list->GetFirst(); in != nullptr; in = in->room_list_next)
                out += " [" + std::to_string(in->id) + " " + std::to_string(in->x) + "," + std::to_string(in->y) +
                       (in->deactivated ? " off" : "") + "]";
        out += " tiles " + std::to_string(Run_Room->m_Tiles.count);
        return out;
    }
    CInstance* m_ship = nullptr;
};

TEST_F(GameSave, ALoadRestoresTheRoomInstancesAndGlobals)
{
    const std::vector<uint8_t> bytes = Saved();
    const std::string before = Describe();
    const int32_t tileId = Run_Room->m_Tiles.tiles[0].id;
    const int32_t lastTileId = Tile_GetLastId();

    Instance_SetPosition(m_ship, 500, 500);
    RValue_SetReal(Variable_SlotCell(g_pGlobalObject, 0), -1);
    g_Score = 0;
    Run_Room->m_Width = 100;
    Run_Room->m_CodeText.clear();
    CInstance* extra = World_AddToRoom(100003, 1);
    (void)extra;
    ASSERT_NE(Describe(), before);

    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Describe(), before);
    EXPECT_EQ(g_Health, 75.5);
    EXPECT_EQ(Run_Room->m_CodeText, "lives = 3;");
    EXPECT_EQ(Instance_GetLastId(), 100002);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    CInstance* ship = Instance_FindById(100001);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->hspeed, 3.0f);
    EXPECT_EQ(ship->alarm[2], 7);
    EXPECT_EQ(Variable_SlotCell(ship, 1)->val, 42.0);
    EXPECT_STREQ(RValue_GetStringPtr(Variable_SlotCell(g_pGlobalObject, 1)), "orbit");
    // The running room's live instances are walked by object again; the
    // deactivated one is found by id but not walked.
    EXPECT_EQ(Instance_Number(0), 1);
    EXPECT_EQ(Instance_Number(1), 0);
    EXPECT_NE(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Run_Room->m_Tiles.tiles[0].id, tileId);
    EXPECT_EQ(Tile_GetLastId(), lastTileId);
}

// Every layer and element of the running room and of a kept room comes back;
// the running room's instances go back onto their layers.
TEST_F(GameSave, LayersAndTheirElementsComeBack)
{
    const bool savedModel = g_NewerRuntimeModel;
    g_NewerRuntimeModel = true;
    CLayer* actors = Room_CreateLayer(Run_Room, -10, "Actors");
    actors->xoffset = 3.5f;
    actors->hspeed = -1.0f;
    actors->visible = false;
    Layer_AddInstanceToLayer(Run_Room, actors, m_ship);
    Layer_AddInstanceToLayer(Run_Room, actors, Instance_FindById(100002));  // deactivated
    auto* background = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(kLayerBackground));
    background->data = new CLayerBackgroundData();
    background->data->spriteIndex = 4;
    background->data->blend = 0x00FF00;
    Layer_AddElement(Run_Room, actors, background, true);
    auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
    map->tileset = 2;
    map->width = 2;
    map->height = 1;
    map->cells = {0x20000001u, 3};
    map->mask = 0xFF;
    map->name = "Ground";
    Layer_AddElement(Run_Room, actors, map, true);
    auto* sprite = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(kLayerSprite));
    sprite->spriteIndex = 6;
    sprite->imageIndex = 2.0f;
    sprite->x = 40.0f;
    Layer_AddElement(Run_Room, actors, sprite, true);
    CLayer* unnamed = Room_CreateLayer(Run_Room, 50, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        auto* tile = static_cast<CLayerTileElement*>(LayerPool_TakeElement(kLayerTile));
        tile->index = i;
        tile->left = 16 * i;
        Layer_AddElement(Run_Room, unnamed, tile, true);
    }
    CRoom* kept = Room_Construct();
    Room_CreateLayer(kept, 7, "Kept");
    KeptRooms = {kept, nullptr};
    const int32_t actorsId = actors->id, unnamedId = unnamed->id;
    std::vector<int32_t> oldTileIds = {unnamed->first->id, unnamed->first->next->id};

    const std::vector<uint8_t> bytes = Saved();
    Room_DestroyLayer(Run_Room, unnamedId);
    ASSERT_TRUE(Load(bytes));

    ASSERT_EQ(Run_Room->m_Layers.count, 2);
    CLayer* back = Room_FindLayerById(Run_Room, actorsId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "Actors");
    EXPECT_EQ(back->depth, -10);
    EXPECT_FLOAT_EQ(back->xoffset, 3.5f);
    EXPECT_FLOAT_EQ(back->hspeed, -1.0f);
    EXPECT_FALSE(back->visible);
    ASSERT_EQ(back->count, 5);  // tile map, background, sprite, and both instances again
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(back->last)->instanceId, 100002);
    CInstance* ship = Instance_FindById(100001);
    EXPECT_EQ(ship->layer, actorsId);
    EXPECT_TRUE(ship->on_layer);
    int kinds[8] = {};
    for (CLayerElement* e = back->first; e != nullptr; e = e->next) {
        ++kinds[e->kind];
        if (e->kind == kLayerTilemap) {
            const auto* m = static_cast<const CLayerTilemapElement*>(e);
            EXPECT_EQ(m->cells, (std::vector<uint32_t>{0x20000001u, 3}));
            EXPECT_EQ(m->mask, 0xFFu);
            EXPECT_EQ(m->name, "Ground");
        } else if (e->kind == kLayerBackground) {
            EXPECT_EQ(static_cast<const CLayerBackgroundElement*>(e)->data->spriteIndex, 4);
            EXPECT_EQ(static_cast<const CLayerBackgroundElement*>(e)->data->blend, 0x00FF00u);
        } else if (e->kind == kLayerSprite) {
            EXPECT_EQ(static_cast<const CLayerSpriteElement*>(e)->spriteIndex, 6);
            EXPECT_FLOAT_EQ(static_cast<const CLayerSpriteElement*>(e)->x, 40.0f);
            EXPECT_FLOAT_EQ(static_cast<const CLayerSpriteElement*>(e)->imageIndex, 0.0f);  // not saved
        }
    }
    EXPECT_EQ(kinds[kLayerInstance], 2);
    EXPECT_EQ(kinds[kLayerBackground] + kinds[kLayerTilemap] + kinds[kLayerSprite], 3);
    CLayer* tiles = Room_FindLayerById(Run_Room, unnamedId);
    ASSERT_NE(tiles, nullptr);
    EXPECT_FALSE(tiles->hasName);
    ASSERT_EQ(tiles->count, 2);
    EXPECT_NE(tiles->first->id, tiles->last->id);
    EXPECT_NE(tiles->first->id, oldTileIds[0]);  // saved elements get new ids
    ASSERT_GE(KeptRooms.size(), 1u);
    ASSERT_NE(KeptRooms[0], nullptr);
    ASSERT_NE(Room_FindLayerByName(KeptRooms[0], "kept"), nullptr);
    g_NewerRuntimeModel = savedModel;
}

TEST_F(GameSave, AnotherFormatOrADamagedSaveChangesNothing)
{
    std::vector<uint8_t> bytes = Saved();
    const std::string before = Describe();
    ScopedConsoleCapture debug(g_pDebugConsole);

    std::vector<uint8_t> other = bytes;
    other[0] = 0x52;  // 850 instead of 851
    other[1] = 0x03;
    EXPECT_FALSE(Load(other));
    EXPECT_NE(debug.Text().find("not a saved game of this format"), std::string::npos);
    EXPECT_EQ(Describe(), before);

    // Every cut, and a count that claims more than the bytes hold.
    for (size_t size = 0; size < bytes.size(); size += 3) {
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)))) << size;
        ASSERT_EQ(Describe(), before) << "cut at " << size;
    }
    EXPECT_NE(debug.Text().find("the saved game is cut or damaged"), std::string::npos);
}

// A tile map's size is read from the save: one whose cells the rest of the
// save cannot hold is refused before anything is made for it, however far
// past the 64-bit range its cells' bytes would multiply.
TEST_F(GameSave, ATileMapLargerThanTheSaveIsRefused)
{
    const bool savedModel = g_NewerRuntimeModel;
    g_NewerRuntimeModel = true;
    auto* map = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(kLayerTilemap));
    map->width = 2;
    map->height = 1;
    map->cells = {0x20000001u, 3};
    Layer_AddElement(Run_Room, Room_CreateLayer(Run_Room, 0, "Ground"), map, true);
    const std::vector<uint8_t> bytes = Saved();
    g_NewerRuntimeModel = savedModel;
    const uint8_t cells[] = {0x01, 0, 0, 0x20, 3, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(cells), std::end(cells));
    ASSERT_NE(at, bytes.end());
    const size_t widthAt = size_t(at - bytes.begin()) - 12;  // the width, the height and the frame come first
    const std::string before = Describe();
    ScopedConsoleCapture debug(g_pDebugConsole);

    struct Case {
        int32_t width, height;
    } cases[] = {{INT_MAX, INT_MAX}, {0x60000000, 0x60000000}, {0x40000000, 0x40000000}, {-2, -2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> changed = bytes;
        Form_Patch32(changed, widthAt, uint32_t(c.width));
        Form_Patch32(changed, widthAt + 4, uint32_t(c.height));
        EXPECT_FALSE(Load(changed)) << c.width << " x " << c.height;
        EXPECT_EQ(Describe(), before) << c.width << " x " << c.height;
    }
    EXPECT_TRUE(Load(bytes));
}

// A layer made at run time keeps its id through a save. A save from a
// session that had made more layers holds ids past this session's: the next
// layer made is numbered past them, so each id finds its own layer; past the
// last id of the range, it takes the lowest id no layer holds. A second layer
// of one id in a room is refused.
TEST_F(GameSave, LayersMadeAfterALoadTakeIdsPastTheLoadedOnes)
{
    const int32_t made = Room_CreateLayer(Run_Room, 5, "Made")->id;
    const int32_t other = Room_CreateLayer(Run_Room, 6, "Other")->id;
    const std::vector<uint8_t> bytes = Saved();
    auto idOf = [&bytes](const char* name) {
        const std::string text = std::string(name) + '\0';
        const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
        return size_t(at - bytes.begin()) - 4;  // the id comes before the name
    };
    auto withId = [&](const char* name, int32_t id) {
        std::vector<uint8_t> changed = bytes;
        Form_Patch32(changed, idOf(name), uint32_t(id));
        return changed;
    };
    const std::string before = Describe();
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_FALSE(Load(withId("Other", made)));
    EXPECT_EQ(Describe(), before);

    // "Made" now holds the last id, and its old id is free again.
    ASSERT_TRUE(Load(withId("Made", INT_MAX)));
    int32_t previous = INT_MAX;
    for (const char* name : {"First free", "Second free"}) {
        CLayer* free = Room_CreateLayer(Run_Room, 7, name);
        ASSERT_NE(free, nullptr) << name;
        EXPECT_GE(free->id, 1) << name;
        EXPECT_NE(free->id, other) << name;
        EXPECT_NE(free->id, previous) << name;
        EXPECT_EQ(Room_FindLayerById(Run_Room, free->id), free) << name;
        previous = free->id;
    }

    ASSERT_TRUE(Load(withId("Made", other + 50)));
    CLayer* next = Room_CreateLayer(Run_Room, 7, "Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, other + 51);
    Room_DestroyLayer(Run_Room, next->id);
    ASSERT_NE(Room_FindLayerById(Run_Room, other + 50), nullptr);
    EXPECT_EQ(Room_FindLayerById(Run_Room, other + 50)->name, "Made");
    // A save that holds fewer layers brings the numbering back down with it.
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Room_CreateLayer(Run_Room, 7, "Next")->id, other + 1);
}

// A save refused at its very end moves no id counter: not the instances' or
// the tiles', and not the layer elements', whose loaded elements are only
// numbered once the save is taken.
TEST_F(GameSave, ARefusedSaveMovesNoIdCounter)
{
    CLayer* layer = Room_CreateLayer(Run_Room, 5, "Sprites");
    const int32_t layerId = layer->id;
    for (int32_t i = 0; i < 3; ++i)
        Layer_AddElement(Run_Room, layer, LayerPool_TakeElement(kLayerSprite), true);
    const std::vector<uint8_t> bytes = Saved();
    const int32_t element = Layer_NextElementId();
    const int32_t instance = Instance_GetLastId(), tile = Tile_GetLastId();
    ScopedConsoleCapture debug(g_pDebugConsole);

    EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.end() - 4)));
    EXPECT_EQ(Layer_NextElementId(), element + 1);
    EXPECT_EQ(Instance_GetLastId(), instance);
    EXPECT_EQ(Tile_GetLastId(), tile);

    ASSERT_TRUE(Load(bytes));
    const CLayer* back = Room_FindLayerById(Run_Room, layerId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->count, 3);
    EXPECT_GT(back->first->id, element + 1);
}

TEST_F(GameSave, SaveAndLoadGoThroughTheSaveArea)
{
    BuiltinRegistryScope registry;
    FileRulesScope files("game_save");
    ScopedConsoleCapture debug(g_pDebugConsole);
    RValue result = CallBuiltin("game_save", {MakeText("slot1.sav")});
    RValue_Release(&result);
    EXPECT_TRUE(std::filesystem::exists(files.save + "/slot1.sav"));
    const std::string before = Describe();

    // Names that leave the save area are refused by its rules.
    result = CallBuiltin("game_save", {MakeText("../outside.sav")});
    RValue_Release(&result);
    EXPECT_FALSE(std::filesystem::exists(files.root + "/outside.sav"));

    g_Score = 7;
    result = CallBuiltin("game_load", {MakeText("slot1.sav")});
    RValue_Release(&result);
    EXPECT_EQ(g_Score, 7);  // the load waits for the next step
    EXPECT_FALSE(Game_Load("slot1.sav"));
    EXPECT_NE(debug.Text().find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);
    EXPECT_TRUE(Game_ProcessPendingLoad());
    EXPECT_EQ(Describe(), before);
    EXPECT_FALSE(Game_ProcessPendingLoad());

    EXPECT_FALSE(Game_Load("missing.sav"));
    EXPECT_NE(debug.Text().find("WARNING: Game load failed, missing.sav not found\n"), std::string::npos);
    EXPECT_FALSE(Game_Load(nullptr));
    EXPECT_NE(debug.Text().find("WARNING: Game load failed, null filename passed\n"), std::string::npos);
}

// A save file larger than a buffer holds is refused with a line that names it,
// whatever its size cut to 32 bits would be (2 GiB a negative size, 4 GiB + 16
// the size 16), and nothing is queued. The files are sparse and never read.
TEST_F(GameSave, ASaveFileLargerThanABufferHoldsIsRefused)
{
    FileRulesScope files("game_save_size");
    const std::string path = files.save + "/huge.sav";
    const std::string before = Describe();
    for (uint64_t size : {uint64_t(2) << 30, (uint64_t(4) << 30) + 16}) {
        files.Write("save/huge.sav", "");
        std::filesystem::resize_file(path, size);
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Game_Load("huge.sav")) << size;
        EXPECT_NE(debug.Text().find("File " + path + " is not read"), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find("WARNING: Game load failed, " + path + " cannot be read\n"), std::string::npos);
        EXPECT_FALSE(Game_ProcessPendingLoad()) << size;
        EXPECT_EQ(Describe(), before);
    }
}

// A game kept in a buffer of the game's own: saved at its position, loaded
// from its position at the next step; the buffer stays the game's.
TEST_F(GameSave, SaveAndLoadThroughABufferOfTheGame)
{
    BuiltinRegistryScope registry;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
    RValue result = CallBuiltin("game_save_buffer", {MakeReal(index)});
    RValue_Release(&result);
    const std::string before = Describe();
    Buffer_FromIndex(index)->Seek(eBuffer_SeekStart, 0);

    g_Score = 7;
    result = CallBuiltin("game_load_buffer", {MakeReal(index)});
    RValue_Release(&result);
    EXPECT_EQ(g_Score, 7);  // the load waits for the next step
    EXPECT_TRUE(Game_ProcessPendingLoad());
    EXPECT_EQ(Describe(), before);
    EXPECT_NE(Buffer_FromIndex(index), nullptr);

    result = CallBuiltin("game_load_buffer", {MakeReal(index + 1)});
    RValue_Release(&result);
    EXPECT_NE(debug.Text().find("WARNING: No buffer available for " + std::to_string(index + 1) + "\n"),
              std::string::npos);
    EXPECT_FALSE(Game_ProcessPendingLoad());
    Buffer_FreeIndex(index);
}

// The game's buffer is looked up when the load runs: one deleted meanwhile is
// not read, and the load is dropped with the warning of a missing buffer.
TEST_F(GameSave, ABufferDeletedBeforeTheLoadRunsIsNotRead)
{
    BuiltinRegistryScope registry;
    ScopedConsoleCapture debug(g_pDebugConsole);
    const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
    RValue result = CallBuiltin("game_save_buffer", {MakeReal(index)});
    RValue_Release(&result);
    Buffer_FromIndex(index)->Seek(eBuffer_SeekStart, 0);
    const std::string before = Describe();
    result = CallBuiltin("game_load_buffer", {MakeReal(index)});
    RValue_Release(&result);
    Buffer_FreeIndex(index);

    EXPECT_FALSE(Game_ProcessPendingLoad());
    EXPECT_NE(debug.Text().find("WARNING: No buffer available for " + std::to_string(index) + "\n"),
              std::string::npos)
        << debug.Text();
    EXPECT_EQ(Describe(), before);
    EXPECT_FALSE(Game_ProcessPendingLoad()) << "the dropped load is not tried again";
}

// A struct in an instance's variable, alone or as an array's element, and in
// a global, is saved as its kind alone, as older saves hold it, and loads
// back undefined; the array around it comes back whole. A for-in over each
// finds no name and throws nothing.
TEST_F(GameSave, AStructInAVariableLoadsBackUndefined)
{
    BuiltinRegistryScope registry;
    ErrorCapture errors;
    VVObjectBase* object = JS_NewPlainObject();
    RValue value;
    JS_SetObjectValue(&value, object);
    RValue_Assign(Variable_SlotCell(m_ship, 0), &value);
    RValue holder = MakeRealArray({1});
    RValue_SetIndexed(&holder, &value, 1);
    RValue_Assign(Variable_SlotCell(m_ship, 1), &holder);
    RValue_Release(&holder);
    RValue_Assign(Variable_SlotCell(g_pGlobalObject, 1), &value);
    const std::vector<uint8_t> bytes = Saved();

    ASSERT_TRUE(Load(bytes));
    CInstance* ship = Instance_FindById(100001);
    ASSERT_NE(ship, nullptr);
    RValue* array = Variable_SlotCell(ship, 1);
    ASSERT_EQ(RValue_Kind(array), uint32_t(VALUE_ARRAY));
    ASSERT_NE(Array_ElementPtr(array, 1), nullptr);
    EXPECT_EQ(Array_ElementPtr(array, 0)->val, 1.0);
    const struct {
        const char* where;
        RValue* value;
    } loaded[] = {
        {"instance variable", Variable_SlotCell(ship, 0)},
        {"array element", Array_ElementPtr(array, 1)},
        {"global", Variable_SlotCell(g_pGlobalObject, 1)},
    };
    for (const auto& l : loaded) {
        EXPECT_EQ(RValue_Kind(l.value), uint32_t(VALUE_UNDEFINED)) << l.where;
        RValue iterator = CallBuiltinWith("@@ForInIterator@@", {l.value});
        EXPECT_EQ(RValue_Kind(&iterator), uint32_t(VALUE_UNDEFINED)) << l.where << ": no name to walk";
        RValue_Release(&iterator);
        EXPECT_EQ(errors.Take(), "") << l.where;
    }
    VVObjectBase_Free(object);
}

// A load refused after the globals were read leaves each global the very value
// it was: an array shared with an instance stays one array, a reference to an
// object stays that reference, and the flag table stays as it is.
TEST_F(GameSave, ARefusedLoadLeavesTheGlobalsTheSameValues)
{
    const std::vector<uint8_t> bytes = Saved();
    RValue* shared = Variable_SlotCell(g_pGlobalObject, 0);
    const double values[] = {1, 2};
    Array_CreateFromReals(*shared, 2, values);
    RValue_Assign(Variable_SlotCell(m_ship, 0), shared);
    RefArray* const array = shared->pRefArray;
    RValue* reference = Variable_SlotCell(g_pGlobalObject, 1);
    RValue_Release(reference);
    reference->pObj = m_ship;
    reference->kind = VALUE_OBJECT;
    ScopedConsoleCapture debug(g_pDebugConsole);

    for (size_t cut : {size_t(8), size_t(40)}) {
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.end() - long(cut)))) << cut;
        EXPECT_EQ(Variable_SlotCell(g_pGlobalObject, 0)->pRefArray, array) << cut;
        EXPECT_EQ(Variable_SlotCell(m_ship, 0)->pRefArray, array) << cut;
        EXPECT_EQ(RValue_Kind(Variable_SlotCell(g_pGlobalObject, 1)), uint32_t(VALUE_OBJECT)) << cut;
        EXPECT_EQ(Variable_SlotCell(g_pGlobalObject, 1)->pObj, m_ship) << cut;
    }
    // The global and the instance still write one array.
    RValue nine;
    RValue_SetReal(&nine, 9);
    RValue_SetIndexed(Variable_SlotCell(g_pGlobalObject, 0), &nine, 1);
    EXPECT_EQ(Array_FindElement(array, 0, 1)->val, 9.0);
    EXPECT_EQ(Variable_SlotCell(m_ship, 0)->pRefArray, Variable_SlotCell(g_pGlobalObject, 0)->pRefArray);
}

// A room whose physics world a load could not bring back is not saved: the
// save is refused with the error, and neither the file nor the buffer gets a
// byte of it.
TEST_F(GameSave, ARoomWithAPhysicsWorldIsNotSaved)
{
    BuiltinRegistryScope registry;
    FileRulesScope files("game_save_physics");
    ErrorCapture errors;
    static int s_world;
    struct Case {
        const char* label;
        CRoom* room;
    };
    CRoom* kept = Room_Construct();
    KeptRooms.assign(2, nullptr);
    KeptRooms[0] = kept;
    for (const Case& c : {Case{"running room", Run_Room}, Case{"kept room", kept}}) {
        c.room->m_pPhysicsWorld = reinterpret_cast<CPhysicsWorld*>(&s_world);
        RValue result = CallBuiltin("game_save", {MakeText("physics.sav")});
        RValue_Release(&result);
        EXPECT_NE(errors.Take().find("ERROR: game_save unavailable for rooms using physics"), std::string::npos)
            << c.label;
        EXPECT_FALSE(std::filesystem::exists(files.save + "/physics.sav")) << c.label;

        const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
        const int32_t used = Buffer_FromIndex(index)->GetUsedSize();
        result = CallBuiltin("game_save_buffer", {MakeReal(index)});
        RValue_Release(&result);
        EXPECT_NE(errors.Take().find("ERROR: game_save unavailable for rooms using physics"), std::string::npos)
            << c.label;
        EXPECT_EQ(Buffer_FromIndex(index)->GetUsedSize(), used) << c.label;
        EXPECT_EQ(Buffer_FromIndex(index)->m_position, 0) << c.label;
        Buffer_FreeIndex(index);
        c.room->m_pPhysicsWorld = nullptr;
    }
    RValue result = CallBuiltin("game_save", {MakeText("physics.sav")});
    RValue_Release(&result);
    EXPECT_TRUE(errors.Empty());
    EXPECT_TRUE(std::filesystem::exists(files.save + "/physics.sav"));
}

} // namespace

namespace {

// The camera and input blocks of a save, with the camera manager itself and
// a one-value input block: both come back on a load, a refused save leaves
// the cameras as they were, and the screen is fitted to the running room.
// Rooms of the newer runtime model destroy their views' cameras in the manager.
class ManagerCameras final : public IWorldCameras {
public:
    int32_t MakeFromView(const RoomView& view) override { return CCameraManager_CreateFromView(&view)->id; }
    int32_t Copy(int32_t camera) override
    {
        const CCamera* copy = CCameraManager_Duplicate(camera);
        return copy != nullptr ? copy->id : -1;
    }
    void Destroy(int32_t camera) override { CCameraManager_DestroyCamera(camera); }
};

class GameSaveBlocks : public GameSave {
protected:
    void SetUp() override
    {
        GameSave::SetUp();
        CCameraManager_Reset();
        World_SetCameras(&m_cameras);
        g_GameSaveServices.saveCameras = CCameraManager_Serialise;
        g_GameSaveServices.readCameras = CCameraManager_ReadSection;
        g_GameSaveServices.installCameras = CCameraManager_InstallSection;
        g_GameSaveServices.saveInput = [](IBuffer* buffer) {
            for (int32_t value : {kSaveFormat, s_input}) {
                RValue v;
                RValue_SetReal(&v, value);
                buffer->Write(eBuffer_S32, &v);
            }
        };
        g_GameSaveServices.loadInput = [](IBuffer* buffer) {
            if (IBuffer_ReadS32(buffer) != kSaveFormat || buffer->BytesLeft() < 4) return false;
            s_input = IBuffer_ReadS32(buffer);
            return true;
        };
        g_GameSaveServices.fitRoom = [](CRoom* room) { s_fitted = room; };
        s_input = 0;
        s_fitted = nullptr;
    }
    void TearDown() override
    {
        g_NewerRuntimeModel = false;
        World_SetCameras(nullptr);
        g_GameSaveServices = GameSaveServices{};
        CCameraManager_Reset();
        GameSave::TearDown();
    }
    static std::string Cameras()
    {
        std::string out;
        for (int32_t id = 0; id < CCameraManager_NextId(); ++id)
            if (const CCamera* c = CCameraManager_GetCamera(id)) {
                out += '[';
                out += std::to_string(id);
                out += ' ';
                out += std::to_string(c->viewX);
                out += ' ';
                out += std::to_string(c->target);
                out += ']';
            }
        return out;
    }
    static inline int32_t s_input = 0;
    static inline CRoom* s_fitted = nullptr;
    ManagerCameras m_cameras;
};

TEST_F(GameSaveBlocks, CamerasAndInputComeBackAndTheScreenFitsTheRoom)
{
    CCamera* first = CCameraManager_CreateCamera();
    first->viewX = 64;
    CCameraManager_CreateCamera()->target = 100001;
    s_input = 7;
    const std::vector<uint8_t> bytes = Saved();
    const std::string cameras = Cameras();

    CCameraManager_DestroyCamera(0);
    CCameraManager_GetCamera(1)->target = -1;
    s_input = 0;
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Cameras(), cameras);
    EXPECT_EQ(s_input, 7);
    EXPECT_EQ(s_fitted, Run_Room);
    EXPECT_EQ(CCameraManager_CreateCamera()->id, 2);  // past every loaded id

    // In the newer runtime model rooms destroy their views' cameras: the
    // rooms a load replaces leave the loaded cameras alone.
    g_NewerRuntimeModel = true;
    Run_Room->m_Views[0].cameraId = 1;
    const std::vector<uint8_t> withView = Saved();
    const std::string viewCameras = Cameras();
    EXPECT_TRUE(Load(withView));
    EXPECT_EQ(Cameras(), viewCameras);
    std::vector<uint8_t> cut(withView.begin(), withView.end() - 20);
    EXPECT_FALSE(Load(cut));
    EXPECT_EQ(Cameras(), viewCameras);
    g_NewerRuntimeModel = false;
}

TEST_F(GameSaveBlocks, ARefusedSaveLeavesTheCamerasAsTheyWere)
{
    CCameraManager_CreateCamera()->viewX = 10;
    std::vector<uint8_t> bytes = Saved();
    CCameraManager_GetCamera(0)->viewX = 20;
    CCameraManager_CreateCamera();
    const std::string cameras = Cameras();
    ScopedConsoleCapture debug(g_pDebugConsole);

    // An input block of another format is the last part read.
    std::vector<uint8_t> otherInput = bytes;
    otherInput[otherInput.size() - 8] = 0x52;
    otherInput[otherInput.size() - 7] = 0x03;
    EXPECT_FALSE(Load(otherInput));
    EXPECT_EQ(Cameras(), cameras);
    for (size_t size = 0; size < bytes.size(); size += 13) {
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)))) << size;
        ASSERT_EQ(Cameras(), cameras) << "cut at " << size;
    }
    EXPECT_EQ(s_fitted, nullptr);
}

// A saved camera id at the end of the range loads; a new camera then takes
// the lowest id no camera holds, until a save with lower ids is loaded.
TEST_F(GameSaveBlocks, ASavedCameraIdAtTheEndOfTheRangeLoads)
{
    CCameraManager_CreateCamera()->viewX = 10;
    const std::vector<uint8_t> bytes = Saved();
    // The camera section lies in the save as the manager writes it.
    Buffer_Standard section(1, eBuffer_Grow, 1);
    CCameraManager_Serialise(&section);
    const auto at = std::search(bytes.begin(), bytes.end(), section.m_pData, section.m_pData + section.m_usedSize);
    ASSERT_NE(at, bytes.end());
    const size_t idAt = size_t(at - bytes.begin()) + 8;  // past the count and the present flag
    auto withId = [&](int32_t id) {
        std::vector<uint8_t> changed = bytes;
        Form_Patch32(changed, idAt, uint32_t(id));
        return changed;
    };
    CCameraManager_CreateCamera();

    for (int32_t id : {INT_MAX - 1, INT_MAX}) {
        ASSERT_TRUE(Load(withId(id))) << id;
        ASSERT_EQ(CCameraManager_Count(), 1) << id;
        ASSERT_NE(CCameraManager_GetCamera(id), nullptr) << id;
        EXPECT_EQ(CCameraManager_GetCamera(id)->viewX, 10) << id;
    }
    // Past the end, the lowest free ids.
    for (int32_t id : {0, 1}) {
        const CCamera* camera = CCameraManager_CreateCamera();
        ASSERT_NE(camera, nullptr) << id;
        EXPECT_EQ(camera->id, id);
    }

    // The counter is the save's: a good save brings it back down.
    ASSERT_TRUE(Load(bytes));
    ASSERT_NE(CCameraManager_CreateCamera(), nullptr);
    EXPECT_EQ(CCameraManager_NextId(), 2);
}

// A refused load does not touch the cameras at all: the same cameras stay,
// the active one stays active, and the id counter stays where it was.
TEST_F(GameSaveBlocks, ARefusedSaveKeepsTheVeryCamerasAndTheActiveOne)
{
    CCameraManager_CreateCamera();
    const std::vector<uint8_t> bytes = Saved();
    CCamera* active = CCameraManager_CreateCamera();
    const int32_t activeId = active->id;
    CCameraManager_SetActive(activeId);
    const int32_t nextId = CCameraManager_NextId();
    ScopedConsoleCapture debug(g_pDebugConsole);

    EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.end() - 20)));
    EXPECT_EQ(CCameraManager_GetCamera(activeId), active);
    EXPECT_EQ(CCameraManager_GetActive(), active);
    EXPECT_EQ(CCameraManager_NextId(), nextId);
}

} // namespace

namespace {

// A save the game could not go on from is refused, the running game as it
// was, with a line that says why: a pending room change to a slot that holds
// no room, a room saved running or kept in a slot this run of the game has
// no room for (a room made at run time in the run that saved; the game would
// stand in a room that room_exists denies), or an instance id held by a kept
// room and the running room (the carried one and the kept one would meet in
// one room). The same save with a change to a room of the game is taken.
TEST_F(GameSave, ASaveTheGameCouldNotGoOnFromIsRefused)
{
    Room_SetSlot(3, Room_Construct(), "rm_end");  // slot 2 holds no room
    struct Case {
        const char* label;
        int32_t pending;
        int32_t keptSlot, keptId;  // an instance of the id in a kept room of the slot; 0 for none
        int32_t keptTiles;         // tiles of id 7 in the kept room
        int32_t running;           // the slot the running room is saved in
        const char* refusal;       // the end of the line the refusal gives; null when taken
    } cases[] = {
        {"a change to a room", 3, 0, 0, 0, 1, nullptr},
        {"a change to a slot without a room", 2, 0, 0, 0, 1, "goes to room 2, which this run of the game does not have"},
        {"a change past the rooms", 4, 0, 0, 0, 1, "goes to room 4, which this run of the game does not have"},
        {"a kept instance of another id", kRoomChangeNone, 0, 100003, 1, 1, nullptr},
        {"a kept instance of a running one's id", kRoomChangeNone, 0, 100001, 0, 1, "hold instance 100001 twice"},
        {"two kept tiles of one id", kRoomChangeNone, 0, 100003, 2, 1, "room 0 holds tile 7 twice"},
        {"a kept room of a slot without a room", kRoomChangeNone, 2, 100003, 0, 1,
         "keeps room 2, which this run of the game does not have"},
        {"a running room of a slot without a room", kRoomChangeNone, 0, 0, 0, 2,
         "runs room 2, which this run of the game does not have"},
    };
    for (const Case& c : cases) {
        g_PendingRoomChange = c.pending;
        g_CurrentRoomIndex = c.running;
        if (c.keptId != 0) {
            CRoom* kept = Room_Construct();
            kept->m_Active.Append(new CInstance(0.0f, 0.0f, c.keptId, 0, false));
            for (int32_t i = 0; i < c.keptTiles; ++i)
                Room_AppendTile(&kept->m_Tiles, RoomTile{0, 0, 0, 0, 0, 16, 16, 100, 7, 1, 1, 0xFFFFFF, 1, 1});
            KeptRooms.assign(size_t(c.keptSlot) + 1, nullptr);
            KeptRooms[size_t(c.keptSlot)] = kept;
        }
        const std::vector<uint8_t> bytes = Saved();
        for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
        KeptRooms.clear();
        g_PendingRoomChange = kRoomChangeNone;
        g_CurrentRoomIndex = 1;
        const std::string before = Describe();
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Load(bytes), c.refusal == nullptr) << c.label;
        if (c.refusal != nullptr) {
            EXPECT_EQ(Describe(), before) << c.label;
            EXPECT_NE(debug.Text().find(c.refusal), std::string::npos) << c.label << ": " << debug.Text();
        }
        EXPECT_EQ(g_PendingRoomChange, c.refusal == nullptr ? c.pending : kRoomChangeNone) << c.label;
        g_PendingRoomChange = kRoomChangeNone;
        for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
        KeptRooms.clear();
    }
}

// A copy of a persistent room, by room_duplicate or by room_assign, gives its
// stored instances and tiles ids of their own, as each room of the game data
// has them: while the room is kept and its copy runs, no instance of one id
// stands in both, and the game's save of the two is taken. The layer element
// that stands for a placed instance follows it to its new id.
TEST_F(GameSave, ACopyOfAKeptRoomHoldsIdsOfItsOwnAndItsGameIsSaved)
{
    CRoom* dock = Room_Get(0);
    dock->m_Persistent = true;
    const int32_t placed = Room_AddInstanceRecord(dock, 8, 8, 1);
    const int32_t tile = Room_AddTile(dock, 0, 0, 0, 16, 16, 32, 32, 100, 1, 1, 0xFFFFFFFFu);
    CLayer* layer = Room_CreateLayer(dock, 0, "Placed");
    auto* standing = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(kLayerInstance));
    standing->instanceId = placed;
    Layer_AddElement(dock, layer, standing, false);
    const int32_t layerId = layer->id;

    struct Case {
        const char* label;
        std::function<int32_t()> copy;  // the copy's slot
    } cases[] = {
        {"room_duplicate", [] { return Room_Duplicate(0); }},
        {"room_assign", [] { return Room_Assign(1, 0) ? 1 : -1; }},
    };
    for (const Case& c : cases) {
        const int32_t slot = c.copy();
        ASSERT_GE(slot, 0) << c.label;
        const CRoom* copy = Room_Get(slot);
        ASSERT_EQ(copy->m_InstanceRecords.size(), 1u) << c.label;
        ASSERT_EQ(copy->m_TileRecords.size(), 1u) << c.label;
        const int32_t copied = copy->m_InstanceRecords[0].id;
        EXPECT_NE(copied, placed) << c.label;
        EXPECT_NE(RoomTile_FromRecord(copy->m_TileRecords[0].data()).id, tile) << c.label;

        // The dock played and kept, its copy running.
        for (CRoom*& kept : KeptRooms) Room_Destroy(kept);
        KeptRooms.clear();
        CRoom* kept = Room_TakeRunningCopy(0);
        KeptRooms = {kept};
        for (CInstance* in = KeptRooms[0]->m_Active.GetFirst(); in != nullptr; in = in->room_list_next)
            InstanceMap_Remove(in);
        Room_Destroy(Run_Room);
        Run_Room = Room_TakeRunningCopy(slot);
        g_CurrentRoomIndex = slot;
        CInstance* made = Instance_FindById(copied);
        ASSERT_NE(made, nullptr) << c.label;
        EXPECT_EQ(made->layer, layerId) << c.label;
        EXPECT_TRUE(made->on_layer) << c.label;
        ASSERT_NE(Run_Room->m_Tiles.count, 0) << c.label;
        EXPECT_NE(Run_Room->m_Tiles.tiles[0].id, KeptRooms[0]->m_Tiles.tiles[0].id) << c.label;

        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_TRUE(Load(Saved())) << c.label << ": " << debug.Text();
    }
}

// At the end of the range a copy takes each id once: its records count as
// held while it is numbered, and a copy whose records the free ids cannot
// all number is not made.
TEST_F(GameSave, ACopyAtTheEndOfTheRangeTakesEachFreeIdOnce)
{
    World_AddToRoom(kInstanceIdBase, 0);  // the running room holds the first three ids
    for (int32_t i = 0; i < 2; ++i) Room_AddInstanceRecord(Room_Get(0), 0.0f, 0.0f, 0);  // 100003 and 100004
    struct Case {
        const char* label;
        std::function<int32_t()> copy;  // the copy's slot, -1 for none
        int32_t end;
    } cases[] = {
        {"room_duplicate", [] { return Room_Duplicate(0); }, 100005},
        {"room_assign", [] { return Room_Assign(1, 0) ? 1 : -1; }, 100005},
        {"room_duplicate", [] { return Room_Duplicate(0); }, 100006},
        {"room_assign", [] { return Room_Assign(1, 0) ? 1 : -1; }, 100006},
    };
    for (const Case& c : cases) {
        const IdRangeEndScope range(c.end);
        Instance_SetLastId(100004);
        const int32_t rooms = Room_Count();
        const int32_t slot = c.copy();
        EXPECT_EQ(Room_Count(), c.label == std::string("room_duplicate") && slot >= 0 ? rooms + 1 : rooms);
        if (c.end == 100005) {
            EXPECT_EQ(slot, -1) << c.label << ": one id free for two records";
            EXPECT_TRUE(Room_Get(1)->m_InstanceRecords.empty()) << c.label;
            continue;
        }
        ASSERT_GE(slot, 0) << c.label;
        std::vector<int32_t> ids;
        for (const RoomInstanceRecord& record : Room_Get(slot)->m_InstanceRecords) ids.push_back(record.id);
        EXPECT_EQ(ids, (std::vector<int32_t>{100005, 100006})) << c.label;
        // The ids go back to the free ones for the next case.
        if (slot == 1) Room_SetSlot(1, Room_Construct(), "rm_level");
        else Room_SetSlot(slot, nullptr, nullptr);
    }
}

// Past the end of the range a counter hands out the lowest free id, and the
// save holds that low counter; a record placed before, in a room not yet
// visited, holds an id past it and past every id the save's rooms hold.
// After the load the counter still passes over every id held: the next
// instance or tile made takes none that a room or a template holds.
TEST_F(GameSave, ACounterPastTheEndPassesOverTheIdsHeldAfterALoad)
{
    const int32_t tileCounter = Tile_GetLastId();
    struct Kind {
        const char* label;
        int32_t first;
        std::function<void(int32_t)> setLast;
        std::function<int32_t()> make;         // in the running room
        std::function<void(int32_t)> destroy;  // from the running room
        std::function<int32_t()> place;        // a record in room 0, not visited
    } kinds[] = {
        {"instance", kInstanceIdBase, [](int32_t id) { Instance_SetLastId(id); },
         [] { return Room_CreateInstance(Run_Room, 0.0f, 0.0f, 0)->id; },
         [](int32_t id) { Room_DeleteInstance(Run_Room, Instance_FindById(id)); },
         [] { return Room_AddInstanceRecord(Room_Get(0), 0.0f, 0.0f, 0); }},
        {"tile", 0, [](int32_t id) { Tile_SetLastId(id); },
         [] {
             const RoomTile tile{0, 0, 0, 0, 0, 16, 16, 100, 0, 1, 1, 0xFFFFFF, 1, 1};
             const int32_t at = Room_InsertTile(&Run_Room->m_Tiles, tile);
             return Run_Room->m_Tiles.tiles[at].id;
         },
         [](int32_t id) { Room_DeleteTileAt(&Run_Room->m_Tiles, Room_FindTile(&Run_Room->m_Tiles, id)); },
         [] { return Room_AddTile(Room_Get(0), 0, 0, 0, 16, 16, 0, 0, 100, 1, 1, 0xFFFFFFFFu); }},
    };
    Room_FreeTiles(&Run_Room->m_Tiles);
    for (const Kind& kind : kinds) {
        // Every id of the range is held but the first, which the counter
        // takes when it comes round.
        const int32_t first = kind.first, end = first + 6;
        const IdRangeEndScope range(end);
        if (kind.first == 0) {  // the running room holds instances first + 1 and + 2, not tiles
            kind.setLast(first);
            kind.make();
            kind.make();
        }
        kind.setLast(first + 2);
        const std::vector<int32_t> made = {kind.make(), kind.make(), kind.place()};
        EXPECT_EQ(made, (std::vector<int32_t>{first + 3, first + 4, first + 5})) << kind.label;
        const int32_t last = kind.make();
        ASSERT_EQ(last, end) << kind.label;
        kind.destroy(last);
        EXPECT_EQ(kind.make(), first) << kind.label;

        ASSERT_TRUE(Load(Saved())) << kind.label;
        EXPECT_EQ(kind.make(), end) << kind.label << ": the one id free";
    }
    Tile_SetLastId(tileCounter);
}

} // namespace
