#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "support/CaptureConsole.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Copy.h"
#include "world/Layer_Main.h"
#include "world/Particle_Class.h"
#include "world/Particle_System.h"
#include "world/Room_Main.h"

namespace {

// A running room of the newer model with one object and no layers yet.
class Layers : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedModel = g_NewerRuntimeModel;
        g_NewerRuntimeModel = true;
        World_Build({{"obj_ship", -100}});
    }
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Instance_DeleteAll();
        Object_Free();
        g_NewerRuntimeModel = m_savedModel;
    }
    static std::vector<int32_t> Depths()
    {
        std::vector<int32_t> depths;
        for (CLayer* l = Run_Room->m_Layers.first; l != nullptr; l = l->next) depths.push_back(l->depth);
        return depths;
    }
    static std::vector<CLayerElement*> Elements(CLayer* layer)
    {
        std::vector<CLayerElement*> out;
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) out.push_back(e);
        return out;
    }
    // An instance not yet on any layer: placed with the model off.
    static CInstance* Loose(int32_t id, float depth)
    {
        g_NewerRuntimeModel = false;
        CInstance* instance = World_AddToRoom(id, 0);
        g_NewerRuntimeModel = true;
        instance->depth = depth;
        return instance;
    }
    bool m_savedModel = false;
};

TEST_F(Layers, DepthOrderKeepsInsertionOrderAmongEqualsAndMovesOnDepthChanges)
{
    CLayer* a = Room_CreateLayer(Run_Room, 100, "a");
    CLayer* b = Room_CreateLayer(Run_Room, 0, "b");
    CLayer* c = Room_CreateLayer(Run_Room, 100, "c");
    CLayer* d = Room_CreateLayer(Run_Room, 200, "d");
    EXPECT_EQ(Run_Room->m_Layers.first, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_GT(c->id, a->id);

    Room_SetLayerDepth(Run_Room, d, 100);  // lowered: before both of depth 100
    EXPECT_EQ(b->next, d);
    EXPECT_EQ(d->next, a);
    Room_SetLayerDepth(Run_Room, b, 100);  // raised: after all of depth 100
    EXPECT_EQ(Run_Room->m_Layers.first, d);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(Run_Room->m_Layers.last, b);
    EXPECT_EQ(Depths(), (std::vector<int32_t>{100, 100, 100, 100}));
    EXPECT_EQ(Room_FindLayerByName(Run_Room, "C"), c);
    EXPECT_EQ(Room_FindLayerById(Run_Room, d->id), d);
}

TEST_F(Layers, ElementsListNewestFirstWithRisingIdsAndAreFoundById)
{
    CLayer* layer = Room_CreateLayer(Run_Room, 0, "sprites");
    int32_t ids[3];
    for (int32_t& id : ids) id = Layer_AddElement(Run_Room, layer, LayerPool_TakeElement(kLayerSprite), true);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[1] + 1);
    std::vector<CLayerElement*> elements = Elements(layer);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0]->id, ids[2]);
    EXPECT_EQ(elements[2]->id, ids[0]);
    CLayer* found = nullptr;
    EXPECT_EQ(Room_FindElementById(Run_Room, ids[1], &found), elements[1]);
    EXPECT_EQ(found, layer);

    CLayer* other = Room_CreateLayer(Run_Room, 5, "other");
    Layer_MoveElement(Run_Room, elements[2], other);
    EXPECT_EQ(layer->count, 2);
    EXPECT_EQ(other->first, elements[2]);
    EXPECT_EQ(Room_FindElementById(Run_Room, ids[0], &found), elements[2]);
    EXPECT_EQ(found, other);
    Layer_RemoveElement(Run_Room, ids[1], true, false);
    EXPECT_EQ(Room_FindElementById(Run_Room, ids[1]), nullptr);  // the cache let it go too
    EXPECT_EQ(layer->count, 1);
}

TEST_F(Layers, InstancesGoToDynamicLayersByWholeDepthAndDeactivatedOnesSitAtTheTail)
{
    CInstance* ship = Loose(100001, 12.7f);
    Layer_AddInstance(Run_Room, ship);
    CLayer* dynamic = Room_FindLayerById(Run_Room, ship->layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_EQ(dynamic->depth, 12);
    EXPECT_FLOAT_EQ(ship->depth, 12.0f);

    CLayer* named = Room_CreateLayer(Run_Room, 3, "ships");
    CInstance* a = Loose(100002, 3);
    CInstance* b = Loose(100003, 3);
    Layer_AddInstanceToLayer(Run_Room, named, a);
    Layer_AddInstanceToLayer(Run_Room, named, b);
    ASSERT_EQ(static_cast<CLayerInstanceElement*>(named->first)->instance, b);
    Instance_SetDeactivated(b, true);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(named->last)->instance, b);
    Instance_SetDeactivated(b, false);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(named->first)->instance, b);

    {
        ScopedConsoleCapture debug(g_pDebugConsole);
        a->on_layer = 0;  // its element still holds it
        Layer_AddInstanceToLayer(Run_Room, named, a);
        EXPECT_EQ(debug.Text(), "Attempting to add instance 100002 multiple times to a layer");
        a->on_layer = 1;
    }
    EXPECT_EQ(named->count, 2);

    // The last instance off a dynamic layer takes the layer with it; a named
    // layer stays.
    const int32_t dynamicId = dynamic->id;
    Layer_RemoveInstance(Run_Room, ship);
    EXPECT_EQ(Room_FindLayerById(Run_Room, dynamicId), nullptr);
    EXPECT_EQ(ship->layer, -1);
    EXPECT_FALSE(ship->on_layer);
    Layer_RemoveInstance(Run_Room, a);
    Layer_RemoveInstance(Run_Room, b);
    EXPECT_EQ(Room_FindLayerById(Run_Room, named->id), named);
    EXPECT_EQ(named->count, 0);
}

// The depth of the layer holding the particle system's element (none: the
// least 64-bit integer, which no layer has).
int64_t HolderDepth(int32_t system)
{
    CLayer* holder = nullptr;
    Room_FindElementById(Run_Room, ParticleSystem_Get(system)->elementId, &holder);
    return holder != nullptr ? holder->depth : INT64_MIN;
}

// A depth the game sets past the integer range puts the instance, or the
// particle system, on the layer at the range's end; not a number at 0. A
// depth change that keeps the whole depth keeps the layer.
TEST_F(Layers, DepthsPastTheRangeGoToTheLayerAtItsEnd)
{
    struct Case {
        float depth;
        int32_t layer;
    } cases[] = {
        {3e9f, INT32_MAX}, {2147483648.0f, INT32_MAX}, {1e20f, INT32_MAX}, {INFINITY, INT32_MAX},
        {-3e9f, INT32_MIN}, {-1e20f, INT32_MIN},   {NAN, 0},
    };
    int32_t id = 100001;
    for (const Case& c : cases) {
        CInstance* ship = Loose(id++, c.depth);
        Layer_AddInstance(Run_Room, ship);
        CLayer* layer = Room_FindLayerById(Run_Room, ship->layer);
        ASSERT_NE(layer, nullptr) << c.depth;
        EXPECT_EQ(layer->depth, c.layer) << c.depth;
        const int32_t before = ship->layer;
        Layer_UpdateInstanceDepth(Run_Room, ship);
        EXPECT_EQ(ship->layer, before) << c.depth;
        Layer_RemoveInstance(Run_Room, ship);

        // Set there, put back there when the layer it is moved to is missing,
        // and there again in the next room (it is persistent).
        const int32_t system = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(system, c.depth);
        EXPECT_EQ(HolderDepth(system), c.layer) << "particle system at " << c.depth;
        ParticleSystem_SetLayer(system, 999999);
        EXPECT_EQ(HolderDepth(system), c.layer) << "particle system at " << c.depth << " off a missing layer";
        ParticleSystem_RoomEnd();
        ParticleSystem_RoomStart();
        EXPECT_EQ(HolderDepth(system), c.layer) << "particle system at " << c.depth << " in the next room";
        ParticleSystem_Destroy(system);
    }
}

TEST_F(Layers, DestroyingALayerDestroysItsLiveInstancesOnly)
{
    CLayer* layer = Room_CreateLayer(Run_Room, 0, "doomed");
    CInstance* live = Loose(100001, 0);
    CInstance* asleep = Loose(100002, 0);
    Layer_AddInstanceToLayer(Run_Room, layer, live);
    Layer_AddInstanceToLayer(Run_Room, layer, asleep);
    Instance_SetDeactivated(asleep, true);
    Layer_AddElement(Run_Room, layer, LayerPool_TakeElement(kLayerTile), true);
    const int32_t id = layer->id;
    Room_DestroyLayer(Run_Room, id);
    EXPECT_EQ(Room_FindLayerById(Run_Room, id), nullptr);
    EXPECT_TRUE(live->marked);
    EXPECT_FALSE(asleep->marked);
    EXPECT_EQ(asleep->layer, -1);
    EXPECT_FALSE(asleep->on_layer);
    EXPECT_EQ(Run_Room->m_Layers.count, 0);
}

// A destroyed instance takes its element off its layer when the room lets it
// go: the layer's drawing follows each element to its instance.
TEST_F(Layers, ADestroyedInstanceLeavesItsLayerWithTheRoom)
{
    CLayer* layer = Room_CreateLayer(Run_Room, 0, "actors");
    CInstance* gone = Loose(100001, 0);
    CInstance* stays = Loose(100002, 0);
    Layer_AddInstanceToLayer(Run_Room, layer, gone);
    Layer_AddInstanceToLayer(Run_Room, layer, stays);
    Instance_DestroyOnce(gone);
    Room_RemoveDeadInstances(Run_Room);
    ASSERT_EQ(Elements(layer).size(), 1u);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(layer->first)->instance, stays);
    EXPECT_EQ(Room_GetInstanceLayerId(Run_Room, 100001), -1);
}

TEST_F(Layers, ResizingATileMapKeepsTheOverlapAndNeverGoesBelowOneCell)
{
    struct Case {
        int32_t width, height;
        std::vector<uint32_t> cells;
    };
    const Case cases[] = {
        {2, 4, {1, 2, 4, 5, 0, 0, 0, 0}},
        {1, 2, {1, 4}},
        {0, 0, {1}},
        {3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        CLayerTilemapElement map;
        map.width = 3;
        map.height = 2;
        map.cells = {1, 2, 3, 4, 5, 6};
        Tilemap_Resize("tilemap_set_width", &map, c.width, c.height);
        EXPECT_EQ(map.cells, c.cells) << c.width << "x" << c.height;
        EXPECT_EQ(map.width * map.height, int32_t(c.cells.size()));
    }
}

// A particle system's element keeps its id and its system through the copy
// that a room start (or a kept room) makes and through the end of a room,
// and leaves when its system takes it away.
TEST_F(Layers, ParticleSystemElementsKeepTheirIdAndSystemThroughACopy)
{
    CLayer* effects = Room_CreateLayer(Run_Room, 5, "Effects");
    CLayerParticleElement* element = LayerElementPool_AllocParticleSystem();
    element->systemId = 7;
    const int32_t id = Layer_AddElement(Run_Room, effects, element, true);
    ASSERT_GE(id, 0);
    Room_ResetLayerRuntime(Run_Room);

    CRoom* copy = Room_Construct();
    Room_CopyLayers(copy, Run_Room);
    CLayer* holder = nullptr;
    const auto* copied = static_cast<CLayerParticleElement*>(Room_FindElementById(copy, id, &holder));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, element);
    EXPECT_EQ(copied->kind, kLayerParticles);
    EXPECT_EQ(copied->systemId, 7);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name, "Effects");
    Room_Destroy(copy);

    Layer_RemoveElement(Run_Room, id, true, false);
    EXPECT_EQ(Room_FindElementById(Run_Room, id), nullptr);
    EXPECT_EQ(effects->count, 0);
}

} // namespace
