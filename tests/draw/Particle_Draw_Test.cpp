// Particle drawing on the null device: the shape quad of one particle, the
// draw order, additive blending switched per particle and back to normal,
// and the systems' places in room drawing, by depth among the instances in
// the older model and as layer elements in the newer one.
#include "world/Particle_Draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "../world/RoomDrawWorld.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "world/Particle_System.h"
#include "world/Particle_Type.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/DrawnVertices.h"
#include "world/Layer_Draw.h"
#include "world/Layer_Main.h"
#include "world/Room_Class.h"

namespace {

// Drawn() reads the device's recorded vertices as this struct, so field order and sizes have to
// match what the batch writes: three position floats, a packed colour, then two texture
// coordinates.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Red sits in the lowest byte and blue in the third. Expected vertex colours go through
// GR_ColourToARGB, which adds the alpha and gives the order the vertices use.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

class ParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GR_Texture_ResetTable();
        Texture_SetDecoder(Texture_DecodeImage);
        GR_State_Init();
        GR_Batch_SetMethod(0);
        // Drops anything recorded during the setup, so that a test counts its own draws alone.
        m_device->draws.clear();
    }
    void TearDown() override
    {
        // Runs while m_device still exists, since members are destroyed only after TearDown. The
        // decoder is global and would otherwise carry over into the next test.
        Particle_Shutdown();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        Texture_SetDecoder(nullptr);
    }

    // A system with one particle of a new shape type per colour, in order.
    static int32_t SystemOf(std::initializer_list<uint32_t> colours, float x = 0.0f, float y = 0.0f)
    {
        const int32_t system = ParticleSystem_Create(-1, true);
        for (uint32_t colour : colours) {
            // Type indices start at 0 in a fresh table and follow the order of the colours. Tests
            // rely on this when they name type 1 or 2 by number.
            const int32_t type = ParticleType_Create();
            ParticleType_Shape(type, 1);
            ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
        }
        return system;
    }

    std::vector<Vertex> Drawn()
    {
        // Vertices wait in the batch until a flush, so without this the last quads would be
        // missing. The record is emptied after the copy, so the next call returns only what was
        // drawn since.
        GR_FlushBatch();
        std::vector<Vertex> v = DrawnVertices<Vertex>(*m_device);
        m_device->draws.clear();
        return v;
    }

    NullDeviceScope m_device;
};

TEST_F(ParticleDrawTest, AShapeParticleIsTwoTrianglesAroundItsTruncatedCentre)
{
    const int32_t type = ParticleType_Create();
    ParticleType_Shape(type, 2);
    ParticleType_Size(type, 0.5f, 0.5f, 0.0f, 0.0f);
    ParticleType_Scale(type, 2.0f, 1.0f);
    ParticleType_Alpha1(type, 0.5f);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_Position(system, 1.0f, 2.0f);
    ParticleSystem_CreateParticlesColour(system, 10.7f, 20.2f, type, kRed, 1);
    ParticleSystem_Draw(system);
    const std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Drawn() has already copied and emptied the record, hence zero here although a quad was
    // drawn.
    ASSERT_EQ(m_device->draws.size(), 0u);
    // Centre (11.7, 22.2) truncated to (11, 22); half sizes 32 x 2 x 0.5 and 32 x 0.5.
    const float expected[6][4] = {{-21, 6, 0, 0},  {43, 6, 1, 0},  {43, 38, 1, 1},
                                  {43, 38, 1, 1},  {-21, 38, 0, 1}, {-21, 6, 0, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].colour, GR_ColourToARGB(kRed, 0.5f)) << i;
    }
}

TEST_F(ParticleDrawTest, NewestFirstPutsTheOldestOnTop)
{
    const int32_t system = SystemOf({kRed, kBlue});
    ParticleSystem_Draw(system);
    std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // By default the oldest particle is drawn first, so the first six vertices are the red quad.
    EXPECT_EQ(v[0].colour, GR_ColourToARGB(kRed, 1.0f));
    // With false the newest goes first: blue takes vertices 0 to 5 and red 6 to 11. What is drawn
    // later covers what came before, so the oldest ends on top.
    ParticleSystem_DrawOrder(system, false);
    ParticleSystem_Draw(system);
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, GR_ColourToARGB(kBlue, 1.0f));
    EXPECT_EQ(v[6].colour, GR_ColourToARGB(kRed, 1.0f));
}

TEST_F(ParticleDrawTest, AdditiveParticlesSwitchBlendingAndTheSystemEndsNormal)
{
    const int32_t system = SystemOf({kRed, kBlue, kRed});
    // The particles exist already, so this shows that blending is looked up in the type when
    // drawing and is not fixed at creation. Type 1 is the blue one in the middle.
    ParticleType_Blend(1, true);
    ParticleSystem_Draw(system);
    // Flushes directly instead of through Drawn(), which would empty the record before the draws
    // can be counted.
    GR_FlushBatch();
    // Normal, additive, normal: each change of blending starts a draw of its own.
    EXPECT_EQ(m_device->draws.size(), 3u);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_DestBlend), 6u);

    // A system that ends additive still leaves blending normal.
    m_device->draws.clear();
    ParticleType_Blend(2, true);
    ParticleSystem_DrawOrder(system, false);
    ParticleSystem_Draw(system);
    GR_FlushBatch();
    EXPECT_EQ(m_device->draws.size(), 2u);
    EXPECT_EQ(GR_RenderState_Get(kGR_RS_DestBlend), 6u);
}

TEST_F(ParticleDrawTest, DrawingStopsAtAParticleWithoutLifeOrWithAnUnknownShape)
{
    const int32_t system = SystemOf({kRed, kBlue, kRed});
    // Type 1 belongs to the second particle. Only the first quad's six vertices come out: the
    // third particle has a valid shape but is not reached, because drawing stops and does not
    // skip.
    ParticleType_Shape(1, 14);
    ParticleSystem_Draw(system);
    EXPECT_EQ(Drawn().size(), 6u);
    // The valid shape is put back so that the zero lifetime is the one thing left that can stop
    // the drawing. It is on the first particle, so nothing is drawn at all.
    ParticleType_Shape(1, 1);
    ParticleSystem_Get(system)->particles[0].lifetime = 0;
    ParticleSystem_Draw(system);
    EXPECT_EQ(Drawn().size(), 0u);
}

TEST_F(ParticleDrawTest, SelfDrawingSystemsAreOrderedByDepth)
{
    const int32_t a = ParticleSystem_Create(-1, true), b = ParticleSystem_Create(-1, true),
                  c = ParticleSystem_Create(-1, true), hidden = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(a, 10.0f);
    ParticleSystem_SetDepth(b, -5.0f);
    ParticleSystem_SetDepth(c, 10.005f);
    ParticleSystem_SetDepth(hidden, 50.0f);
    ParticleSystem_AutomaticDraw(hidden, false);
    // The hidden system at 50 does not count, as it does not draw itself. A walk over the depths
    // starts here and asks NextDepth for the largest depth strictly below the last one, until -1e9
    // says that none is left. The depths 10.005 and 10 stay separate steps.
    EXPECT_FLOAT_EQ(ParticleSystem_MaxDepth(), 10.005f);
    EXPECT_FLOAT_EQ(ParticleSystem_NextDepth(10.005f), 10.0f);
    EXPECT_FLOAT_EQ(ParticleSystem_NextDepth(10.0f), -5.0f);
    EXPECT_FLOAT_EQ(ParticleSystem_NextDepth(-5.0f), -1e9f);
    Particle_ResetAll();
    EXPECT_FLOAT_EQ(ParticleSystem_MaxDepth(), -1e9f);
}

// The older model: instances and systems merge by depth, back to front.
TEST_F(ParticleDrawTest, TheRoomDrawsASystemAtItsDepthAmongInstances)
{
    // The back buffer size is global, so the test sets it for the room drawing and puts it back to
    // zero at the end.
    g_GRDevice.backBufferWidth = 640;
    g_GRDevice.backBufferHeight = 480;
    RoomDrawWorld world;
    ASSERT_TRUE(world.loaded);
    Run_Room->m_ShowColour = false;
    Particle_InstallHooks();
    // The hooks are set as a whole struct, so the current set is read first and one member
    // changed. This has to follow Particle_InstallHooks, or the particle hooks would not be in the
    // copy.
    RoomDrawHooks hooks = Room_GetDrawHooks();
    hooks.appSurfaceEnabled = [] { return false; };
    Room_SetDrawHooks(hooks);
    world.Add(RoomDrawWorld::kPlain, 200, 100, 0);
    // The blue system is made first but has to be drawn last, so creation order cannot produce the
    // expected result by chance.
    ParticleSystem_SetDepth(SystemOf({kBlue}, 300, 100), -10.0f);
    ParticleSystem_SetDepth(SystemOf({kRed}, 100, 100), 10.0f);
    Room_Draw();
    std::vector<uint32_t> order;
    // Collapses each run of equal colours into one entry, which leaves the order of the three
    // things drawn and not their vertex counts.
    for (const Vertex& v : Drawn())
        if (order.empty() || order.back() != v.colour) order.push_back(v.colour);
    // The largest depth is furthest back: red at 10, the instance in plain white at 0, then blue
    // at -10.
    EXPECT_EQ(order, (std::vector<uint32_t>{GR_ColourToARGB(kRed, 1.0f), 0xFFFFFFFFu, GR_ColourToARGB(kBlue, 1.0f)}));
    g_GRDevice.backBufferWidth = g_GRDevice.backBufferHeight = 0;
}

// The newer model: every system is an element of a layer of the running room.
class ParticleLayerTest : public ParticleDrawTest {
protected:
    void SetUp() override
    {
        ParticleDrawTest::SetUp();
        m_savedModel = g_NewerRuntimeModel;
        // The model is switched before the layer pools, the room and the hooks are set up, so that
        // they all see the newer one.
        g_NewerRuntimeModel = true;
        LayerPools_Init();
        World_Build({{"obj_ship", -100}});
        Particle_InstallHooks();
    }
    void TearDown() override
    {
        // The systems are freed while the room that holds their elements still exists. The base
        // class comes last because it takes down the drawing state underneath.
        Particle_ResetAll();
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Room_SetDrawHooks(RoomDrawHooks());
        g_NewerRuntimeModel = m_savedModel;
        ParticleDrawTest::TearDown();
    }
    static const CLayerParticleElement* ElementOf(int32_t system)
    {
        // The system has to exist, as its record is read unchecked. The kind is tested before the
        // downcast, and a missing element or one of another kind gives null.
        CLayerElement* e = Room_FindElementById(Run_Room, ParticleSystem_Get(system)->elementId);
        return e != nullptr && e->kind == kLayerParticles ? static_cast<CLayerParticleElement*>(e) : nullptr;
    }
    bool m_savedModel = false;
};

TEST_F(ParticleLayerTest, ASystemIsALayerElementThatDrawsWithItsLayer)
{
    const int32_t system = SystemOf({kRed});
    const CLayerParticleElement* element = ElementOf(system);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->systemId, system);
    EXPECT_EQ(element->layer->depth, 0);
    // The callback for instances does nothing, so the vertices can only come from particles.
    Layer_DrawRoom(Run_Room, RoomDrawRect{0, 0, 640, 480}, [](CInstance*) {});
    std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, GR_ColourToARGB(kRed, 1.0f));

    ParticleSystem_AutomaticDraw(system, false);
    Layer_DrawRoom(Run_Room, RoomDrawRect{0, 0, 640, 480}, [](CInstance*) {});
    EXPECT_TRUE(Drawn().empty());

    // A new depth moves the element to the layer there.
    ParticleSystem_SetDepth(system, -40.0f);
    ASSERT_NE(ElementOf(system), nullptr);
    EXPECT_EQ(ElementOf(system)->layer->depth, -40);
    // The system now sits where its depth puts it and no longer on a layer chosen by id, which is
    // reported as -1.
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1);
}

TEST_F(ParticleLayerTest, SystemsOnNamedLayersAndTheRoomChange)
{
    CLayer* fx = Room_CreateLayer(Run_Room, 30, "fx");
    const int32_t kept = ParticleSystem_Create(fx->id, true);
    const int32_t dropped = ParticleSystem_Create(fx->id, false);
    ASSERT_GE(kept, 0);
    ASSERT_GE(dropped, 0);
    EXPECT_EQ(ElementOf(kept)->layer, fx);
    EXPECT_EQ(ParticleSystem_GetLayer(kept), fx->id);
    // The system takes over the depth of the layer it is made on.
    EXPECT_FLOAT_EQ(ParticleSystem_Get(kept)->depth, 30.0f);
    // An unknown layer id makes no system, and the layer's count stays at two.
    EXPECT_EQ(ParticleSystem_Create(fx->id + 1000, true), -1);
    EXPECT_EQ(fx->count, 2);

    // The room ends: elements go, the system not made persistent with them.
    ParticleSystem_RoomEnd();
    EXPECT_EQ(fx->count, 0);
    EXPECT_FALSE(ParticleSystem_Exists(dropped));
    ASSERT_TRUE(ParticleSystem_Exists(kept));
    EXPECT_EQ(ParticleSystem_Get(kept)->elementId, -1);

    // The next room has the layer: the system goes back onto it.
    ParticleSystem_RoomStart();
    // Run_Room is unchanged, so the same room stands in for the next one. The system remembered
    // its layer while it had no element.
    ASSERT_NE(ElementOf(kept), nullptr);
    EXPECT_EQ(ElementOf(kept)->layer, fx);

    // Without that layer it goes in at its depth.
    ParticleSystem_RoomEnd();
    // The element is already off the layer, so the system outlives it. From here fx points to a
    // destroyed layer and must not be read; the checks use the depth of 30 that the system kept.
    Room_DestroyLayer(Run_Room, fx->id);
    ParticleSystem_RoomStart();
    ASSERT_NE(ElementOf(kept), nullptr);
    EXPECT_EQ(ElementOf(kept)->layer->depth, 30);
    EXPECT_NE(ElementOf(kept)->layer->name, "fx");
}

} // namespace
