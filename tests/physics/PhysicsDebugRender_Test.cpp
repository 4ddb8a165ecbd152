// Debug drawing of the physics world and of one body, read back from the null
// device: which shapes each flag draws, where, and in which colour.
#include "physics/PhysicsDebugRender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Draw_State.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "physics/PhysicsWorld_Particles.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsScene.h"

namespace {

// Debug drawing is turned into vertices that a recording device keeps, and these are compared by
// kind, position and colour. SetUp puts a static box and a dynamic circle in a world of 0.1 metres
// a pixel, then throws away what was drawn so far. A test calls one of the draw functions; Drawn()
// flushes the batch, decodes the records and empties them, so a second call sees only later
// drawing. Has() then looks for one expected vertex among them.
constexpr int32_t kGround = 0, kCrate = 1;
// Vertices hold red above blue, but the draw functions take red in the low byte: the particle
// given 0x0000FF below comes out as 0xFF0000 under its alpha.
constexpr uint32_t kRedVertex = 0xFFFF0000u, kBlueVertex = 0xFF0000FFu;

struct Vertex {
    int kind;
    float x, y;
    uint32_t colour; // device order, 0xAARRGGBB
};

class PhysicsDebugDraw : public PhysicsScene {
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        GR_State_Init();
        GR_Batch_SetMethod(0);
        Draw_Init();
        // 0.1 is metres per pixel, so the ground at pixel 100 has its body at 10 metres. Pixels()
        // and the 10.0f given to CPhysicsObject_DrawDebug are its inverse and must change with it.
        Build({{"obj_ground", -100}, {"obj_crate", -100}}, 0.1f);
        ground = Add(kGround, 100, 100);
        BindBox(ground, 10, 10, 0.0f); // static
        crate = Add(kCrate, 200, 100);
        BindCircle(crate, 8, 1.0f);
        GR_FlushBatch();
        m_device->draws.clear();
    }
    void TearDown() override
    {
        GR_Batch_FreeAll();
        Draw_Init();
        PhysicsScene::TearDown();
    }
    std::vector<Vertex> Drawn()
    {
        GR_FlushBatch();
        std::vector<Vertex> out;
        for (const CNullDevice::DrawRecord& d : m_device->draws) {
            // The stride comes from the record itself, so 144 bytes for 6 vertices would give 24;
            // a record with no vertices gets 0 instead of a division by zero.
            const size_t stride = d.vertexCount > 0 ? d.vertices.size() / size_t(d.vertexCount) : 0;
            for (int i = 0; i < d.vertexCount; ++i) {
                const uint8_t* p = d.vertices.data() + size_t(i) * stride;
                Vertex v{d.primitive, 0, 0, 0};
                std::memcpy(&v.x, p, 4);
                std::memcpy(&v.y, p + 4, 4);
                std::memcpy(&v.colour, p + 12, 4);
                out.push_back(v);
            }
        }
        m_device->draws.clear();
        return out;
    }
    static b2Vec2 Pixels(b2Vec2 metres) { return b2Vec2(metres.x * 10.0f, metres.y * 10.0f); }
    // Shapes sit at the draw state's pixel offset, sprite frames where they are.
    static bool Has(const std::vector<Vertex>& drawn, int kind, float x, float y, uint32_t colour,
                    bool shape = true)
    {
        const float dx = shape ? g_DrawState.pixelOffsetX : 0.0f;
        const float dy = shape ? g_DrawState.pixelOffsetY : 0.0f;
        // Half a pixel of slack absorbs rounding in positions, while the colour must match
        // exactly: with x at 98, a vertex at 98.4 counts and one at 98.5 does not.
        for (const Vertex& v : drawn)
            if (v.kind == kind && std::fabs(v.x - dx - x) < 0.5f && std::fabs(v.y - dy - y) < 0.5f &&
                v.colour == colour)
                return true;
        return false;
    }

    NullDeviceScope m_device;
    CInstance* ground = nullptr;
    CInstance* crate = nullptr;
};

} // namespace

TEST_F(PhysicsDebugDraw, EachFlagDrawsItsShapes)
{
    // The library draws a static body's shapes in (0.5, 0.9, 0.5) and
    // bounding boxes in (0.9, 0.3, 0.9): bytes 128, 230, 128 and 230, 76, 230.
    const uint32_t staticShape = 0xFF80E680u, box = 0xFFE64CE6u;
    // Box2D numbers its own draw bits differently (4 is its bounding boxes, 16 its centres of
    // mass), so these flags cannot be handed to it unchanged.
    struct Case {
        const char* what;
        int32_t flags;
        bool shapes, axes, boxes;
    } cases[] = {
        {"shapes", 1, true, false, false},
        {"centres of mass", 4, false, true, false},
        {"bounding boxes", 8, false, false, true},
        {"shapes and centres", 1 | 4, true, true, false},
        {"obb and core shapes", 16 | 32, false, false, false},
    };
    const b2Vec2 g = Pixels(Body(ground)->GetPosition()), k = Pixels(Body(crate)->GetPosition());
    for (const Case& c : cases) {
        PhysicsWorld_DrawDebug(World(), c.flags);
        const std::vector<Vertex> drawn = Drawn();
        EXPECT_EQ(Has(drawn, kGR_TriangleList, g.x - 10, g.y - 10, staticShape), c.shapes)
            << c.what;
        // A red axis and a blue one, 0.4 metres (4 pixels) from each centre.
        EXPECT_EQ(Has(drawn, kGR_LineList, g.x + 4, g.y, kRedVertex), c.axes) << c.what;
        EXPECT_EQ(Has(drawn, kGR_LineList, k.x, k.y + 4, kBlueVertex), c.axes) << c.what;
        // The circle's radius is 0.8 metres and Box2D fattens bounding boxes by 0.1, so the corner
        // lies 9 pixels out, at (209, 91) for the crate.
        EXPECT_EQ(Has(drawn, kGR_LineList, k.x + 9, k.y - 9, box), c.boxes) << c.what;
        if (c.flags == (16 | 32)) {
            EXPECT_TRUE(drawn.empty()) << c.what;
        }
    }
}

TEST_F(PhysicsDebugDraw, LibraryColoursBecomeBytes)
{
    // The expected bytes fit a scale of 256 with the fraction dropped: 0.5 gives 128, 0.25 gives
    // 64 and 0.3, above, gives 76. At that scale 1.0 would be 256, so it has to be held at 255.
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(0.5f, 0.0f, 0.25f)), 0x400080u);
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(1.0f, 1.0f, 1.0f)), 0xFFFFFFu) << "full, not wrapped";
}

TEST_F(PhysicsDebugDraw, ABodyDrawsItsFixturesAndJointMarksInTheDrawColour)
{
    CInstance* arm = Add(kCrate, 100, 150);
    BindBox(arm, 5, 5, 1.0f);
    // Anchors are in metres: the pin at (10, 12) is pixel (100, 120), the middle of the cross
    // tested below, and the distance joint's far end at (20, 10) is pixel (200, 100).
    PhysicsWorld_CreateRevoluteJoint(World(), Body(ground), Body(arm), b2Vec2(10, 12), 0, 0, false,
                                     0, 0, false, false);
    PhysicsWorld_CreateDistanceJoint(World(), Body(arm), Body(crate), b2Vec2(10, 15),
                                     b2Vec2(20, 10), false);
    Draw_SetColour(0x00FF00);
    CPhysicsObject_DrawDebug(arm->physics_object, 10.0f);
    const std::vector<Vertex> drawn = Drawn();
    const uint32_t green = 0xFF00FF00u;
    const b2Vec2 a = Pixels(Body(arm)->GetPosition());
    EXPECT_TRUE(Has(drawn, kGR_LineList, a.x - 5, a.y - 5, green)) << "a corner of the box";
    EXPECT_TRUE(Has(drawn, kGR_LineList, 98, 118, green) && Has(drawn, kGR_LineList, 102, 122, green))
        << "a 4 by 4 pixel cross at the pin";
    EXPECT_TRUE(Has(drawn, kGR_LineList, 200, 100, green))
        << "a line to the distance joint's far end";
    for (const Vertex& v : drawn) EXPECT_EQ(v.colour, green);

    CPhysicsObject_DrawDebug(crate->physics_object, 10.0f);
    EXPECT_FALSE(Drawn().empty()) << "a circle's outline";
}

TEST_F(PhysicsDebugDraw, ParticlesDrawAsQuadsOfASpriteFrame)
{
    std::vector<uint32_t> pixels(8 * 8, 0xFFFFFFFFu);
    const int page = GR_Texture_CreateFromData(8, 8, pixels.data(), pixels.size() * 4);
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* data = Sprite_Data(sprite);
    data->ownedEntries = {TPE{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)}};
    // The pointer refers into ownedEntries, so that vector must be filled first and not grow
    // afterwards.
    data->entries = {&data->ownedEntries[0]};
    data->hasEntryList = data->entriesOwned = true;
    data->frameCount = 1;
    data->xorigin = data->yorigin = 2;

    PhysicsWorld_CreateParticle(World(), 0, 50, 60, 0, 0, 0x0000FF, 0.5f, 1);
    PhysicsWorld_CreateParticle(World(), kParticleWall, 80, 60, 0, 0, 0x00FF00, 1.0f, 2);
    struct Case {
        const char* what;
        uint32_t mask;
        int32_t category;
        // A quad is two triangles, 6 vertices. Particle flags of 0 pass whatever the mask, and
        // category 0 lets both particles through.
        size_t quads;
    } cases[] = {
        {"every type, every category", 0xFFFFFFFFu, 0, 2},
        {"water (no flags) always; walls asked for", kParticleWall, 0, 2},
        {"water always; walls not asked for", kParticleSpring, 0, 1},
        {"category 2 only", 0xFFFFFFFFu, 2, 1},
    };
    for (const Case& c : cases) {
        PhysicsWorld_DrawParticles(World(), c.mask, c.category, sprite, 3); // frame 3 of 1: 0
        EXPECT_EQ(Drawn().size(), 6 * c.quads) << c.what;
    }
    PhysicsWorld_DrawParticles(World(), 0xFFFFFFFFu, 1, sprite, 0);
    const std::vector<Vertex> red = Drawn();
    ASSERT_EQ(red.size(), 6u);
    // 0.5 * 255 is 127.5, cut to 127 or 0x7F. The origin (2, 2) puts the top left corner at (50 -
    // 2, 60 - 2).
    EXPECT_EQ(red[0].colour, 0x7FFF0000u) << "its own red, at alpha 127";
    EXPECT_TRUE(Has(red, kGR_TriangleList, 48, 58, 0x7FFF0000u, false)) << "its origin on the particle";

    // Turned a quarter: the corner left of and above the particle goes
    // below and left of it, in one colour for all.
    PhysicsWorld_DrawParticlesExt(World(), 0xFFFFFFFFu, 1, sprite, 0, 1, 1, 1.5707964f, 0x00FF00,
                                  1.0f);
    const std::vector<Vertex> turned = Drawn();
    ASSERT_EQ(turned.size(), 6u);
    // The corner's offset (-2, -2) turns into (-2, 2), which is pixel (48, 62); the colour and
    // alpha given replace the particle's own.
    EXPECT_TRUE(Has(turned, kGR_TriangleList, 48, 62, 0xFF00FF00u, false));
    PhysicsWorld_DrawParticles(World(), 0xFFFFFFFFu, 0, sprite + 1, 0);
    EXPECT_TRUE(Drawn().empty()) << "no sprite, nothing drawn";
    Sprite_FreeAll();
    GR_Texture_FreeAll();
}
