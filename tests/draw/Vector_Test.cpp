// Vector sprites: blocks read into sprites (size, precision, masks), damaged
// blocks and files refused with a message, gradients, the point test of
// collision_shape against a shape's outline, and the triangles that drawing
// hands to the batch (placement, colour, the edge fringe, frame choice, the
// point limit).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/Vector_Data.h"
#include "draw/Vector_Draw.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/DrawnVertices.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/VectorBlock.h"

namespace {

// A right triangle with its legs along x and y, 10 pixels each.
VectorSubshapeSpec VectorCorner()
{
    VectorSubshapeSpec s;
    // Coordinates are x, y pairs in twentieths of a pixel, so 200 is 10 pixels. Later tests count
    // on the order: point 0 is the right angle, point 1 is (10, 0) and point 2 is (0, 10).
    s.fillPoints = {0, 0, 200, 0, 0, 200};
    s.fillTriangles = {0, 1, 2};
    return s;
}

// The smallest valid block the tests start from: one shape with id 7 that holds the corner. Tests
// change the returned spec before building bytes from it, so a change here reaches nearly every
// expected number below.
VectorBlockSpec CornerBlock()
{
    VectorBlockSpec spec;
    VectorShapeSpec shape;
    shape.id = 7;
    shape.subshapes = {VectorCorner()};
    spec.shapes = {shape};
    // Entries 1 and 3 are the right and bottom bounds. The half pixel is there so that the size
    // test can tell cutting off, which gives 10, from rounding up, which would give 11.
    spec.bounds[1] = spec.bounds[3] = 210;  // 10.5 pixels
    return spec;
}

// One untextured vertex as it is read back from the recorded draws, so the fields must keep the
// order and sizes of the batch's own layout. The colour holds alpha in its top byte, then red,
// green and blue.
struct VectorVert {
    float x, y, z;
    uint32_t colour;
};

// Draws go to a null device that records them, so the tests check vertices and need no graphics
// context. A test loads a sprite, draws it, then calls Drawn to take the triangles of that draw.
class VectorSprites : public testing::Test {
protected:
    void SetUp() override
    {
        // The view is 640 by 480 at one unit per pixel, which lets the expected vertex positions
        // and the one pixel fringe be written as plain pixel numbers.
        GR_State_Init();
        GR_SetViewport(0, 0, 640, 480);
        GR_SetViewArea(0, 0, 640, 480, 0);
        GR_D3D_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
        m_device->draws.clear();
    }
    void TearDown() override
    {
        // The fringe switches, the sprites, the batch and the textures are global, so whatever a
        // test leaves in them would reach the next one. They are put back here even when an
        // assertion ended the test early.
        g_DrawState.vectorAntialias = false;
        g_DrawState.vectorAntialiasLevel = 1.0f;
        Sprite_FreeAll();
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
    }

    // Reads the block into the sprite as a file's would be; the debug
    // console's text lands in m_debug.
    bool Load(CSprite& sprite, const std::vector<uint8_t>& bytes, int32_t xorigin = 0, int32_t yorigin = 0)
    {
        // Capturing for the length of one load means m_debug holds the messages of the latest call
        // alone, and a successful load replaces the text of an earlier failure.
        ScopedConsoleCapture capture(g_pDebugConsole);
        ByteReader r(bytes.data(), bytes.size(), "vector");
        const bool ok = CSprite_LoadVector(&sprite, r, xorigin, yorigin);
        m_debug = capture.Text();
        return ok;
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, so it is closed at the end of this statement and the whole
        // file is on disk before a builtin opens it.
        std::ofstream(m_files.game + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<VectorVert> Drawn()
    {
        // Triangles wait in the batch until it is flushed, so without this the last draw would be
        // missing. Clearing the record afterwards makes each call return only what was drawn since
        // the one before.
        GR_FlushBatch();
        std::vector<VectorVert> out = DrawnVertices<VectorVert>(*m_device);
        m_device->draws.clear();
        return out;
    }

    NullDeviceScope m_device;
    FileRulesScope m_files{"vector-sprites"};
    BuiltinRegistryScope m_builtins;
    ErrorCapture m_errors;
    std::string m_debug;
};

TEST_F(VectorSprites, ABlockSetsSizePrecisionAndBoxFromItsBoundsOrMasks)
{
    // The masks case expects a width and height of 4 by 3 while the box checked below stays 10 by
    // 10: masks replace the sprite's size but not the box, which still comes from the bounds.
    struct Case {
        const char* name;
        int32_t version;
        bool masks;
        int32_t width, height;
        bool precise;
    } cases[] = {
        {"no masks: the integer part of the right and bottom bounds", 6, false, 10, 10, false},
        {"masks: the mask size, precise", 6, true, 4, 3, true},
        {"a header without version reads no fringe arrays", 4, false, 10, 10, false},
    };
    for (const Case& c : cases) {
        VectorBlockSpec spec = CornerBlock();
        spec.version = c.version;
        if (c.masks) {
            spec.maskWidth = 4;
            spec.maskHeight = 3;
            // The top bit of each byte is the pixel value and the low bits are the run length less
            // one. The runs 6 + 1 + 5 fill the 4 × 3 = 12 pixels exactly, and a run may cross the
            // end of a row.
            spec.masks = {{0x80 | 5, 0x00, 0x80 | 4}};  // six solid, one clear, five solid
        }
        CSprite sprite;
        // Starting from the opposite value makes the check below fail if loading leaves the flag
        // alone.
        sprite.precise = !c.precise;
        ASSERT_TRUE(Load(sprite, VectorBlock(spec).data, 3, 4)) << c.name << ": " << m_debug;
        EXPECT_EQ(sprite.width, c.width) << c.name;
        EXPECT_EQ(sprite.height, c.height) << c.name;
        EXPECT_EQ(sprite.precise, c.precise) << c.name;
        EXPECT_EQ(sprite.frameCount, 1) << c.name;
        EXPECT_EQ(sprite.xorigin, 3) << c.name;
        EXPECT_EQ(sprite.bboxRight, 10) << c.name;
        EXPECT_EQ(sprite.bboxBottom, 10) << c.name;
        // The far corner (10, 10) from the origin (3, 4): sqrt(49 + 36) = 9.2.
        EXPECT_EQ(sprite.cullRadius, 9) << c.name;
        if (c.masks) {
            ASSERT_EQ(sprite.masks.size(), 1u) << c.name;
            const std::vector<uint8_t> expected = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
            EXPECT_EQ(sprite.masks[0], expected) << c.name;
        }
    }
}

TEST_F(VectorSprites, DamagedBlocksAreRefusedWithAMessage)
{
    const std::vector<uint8_t> good = VectorBlock(CornerBlock()).data;
    // Every block cut short is refused, wherever the cut falls.
    for (size_t n = 0; n < good.size(); n += 4) {
        CSprite sprite;
        // The cuts fall on every fourth byte, from an empty block up to four bytes short of the
        // whole. Each must leave a message and no vector data on the sprite, so that a failed load
        // can't be drawn later.
        EXPECT_FALSE(Load(sprite, std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << n;
        EXPECT_NE(m_debug, "") << n;
        EXPECT_EQ(sprite.vector, nullptr) << n;
    }

    // Each case spoils one thing in an otherwise good spec and names a piece of the message it
    // must cause. Checking the message shows that the block was refused for that reason and not
    // for some other one.
    struct Case {
        const char* name;
        void (*damage)(VectorBlockSpec&);
        const char* message;
    } cases[] = {
        {"triangle index past the points", [](VectorBlockSpec& s) { s.shapes[0].subshapes[0].fillTriangles[2] = 3; },
         "fill triangles index 3 of 3 points"},
        {"placed item past the items", [](VectorBlockSpec& s) { s.frames[0][0].item = 1; }, "placed item 1 of 1"},
        {"fill style outside its group", [](VectorBlockSpec& s) { s.shapes[0].subshapes[0].fill = 1; },
         "is not in its group"},
        {"fringe edges without offsets",
         [](VectorBlockSpec& s) { s.shapes[0].subshapes[0].fillFringeEdges = {0, 1}; }, "fill fringe offsets for"},
        {"gradient without stops",
         [](VectorBlockSpec& s) {
             s.shapes[0].fills[0].type = 2;
             s.shapes[0].fills[0].stops.clear();
         },
         "gradient without stops"},
        {"masks of no size",
         [](VectorBlockSpec& s) {
             s.masks = {{0x80}};
             s.maskWidth = 0;
         },
         "masks of 0 x"},
    };
    for (const Case& c : cases) {
        VectorBlockSpec spec = CornerBlock();
        c.damage(spec);
        CSprite sprite;
        EXPECT_FALSE(Load(sprite, VectorBlock(spec).data)) << c.name;
        EXPECT_NE(m_debug.find(c.message), std::string::npos) << c.name << ": " << m_debug;
    }

    // Counts far beyond the bytes behind them are refused before anything is made.
    const size_t itemCount = 8;  // after the header and the version word
    // The first subshape's point count lies sixteen 32-bit words after the item count, at byte 8 +
    // 64 = 72. Both offsets follow the layout that VectorBlock writes for this spec and must move
    // with it.
    const size_t pointCount = itemCount + 4 * 16;  // the first subshape's point count
    for (size_t at : {itemCount, pointCount}) {
        std::vector<uint8_t> bytes = good;
        // Numbers are little endian, so this is the top byte of the count: one item becomes
        // 0x7F000001. The value stays positive when read as signed, so a test for negative counts
        // alone would not catch it.
        bytes[at + 3] = 0x7F;
        CSprite sprite;
        EXPECT_FALSE(Load(sprite, bytes)) << at;
        EXPECT_NE(m_debug.find("do not fit the data"), std::string::npos) << at << ": " << m_debug;
    }
}

TEST_F(VectorSprites, SpriteAddTakesVectorFilesInAnyCaseAndRefusesDamagedOnes)
{
    const std::vector<uint8_t> good = VectorBlock(CornerBlock()).data;
    WriteFile("corner.VVS", good);
    // Losing its last 8 bytes leaves a file that starts well and fails only late in loading, after
    // the sprite slot has been taken.
    WriteFile("cut.vvs", std::vector<uint8_t>(good.begin(), good.end() - 8));
    auto add = [](const char* name) {
        return CallBuiltinReal("sprite_add", {MakeText(name), MakeReal(1), MakeReal(0), MakeReal(0), MakeReal(2),
                                              MakeReal(3)});
    };
    const double index = add("corner.VVS");
    // This has to stop the test on failure, because the index is used to look up the sprite on the
    // next line.
    ASSERT_GE(index, 0.0);
    const CSprite* sprite = Sprite_Data(int32_t(index));
    EXPECT_EQ(sprite->kind, kSpriteKindVector);
    EXPECT_EQ(sprite->xorigin, 2);
    EXPECT_EQ(sprite->yorigin, 3);
    EXPECT_EQ(CallBuiltinReal("sprite_get_number", {MakeReal(index)}), 1.0);

    ScopedConsoleCapture debug(g_pDebugConsole);
    // A refused file answers -1 to the caller, and the reason goes to the debug console together
    // with the file's name. The count below is 1 because corner.VVS is still loaded.
    EXPECT_EQ(add("cut.vvs"), -1.0);
    EXPECT_NE(debug.Text().find("cut.vvs"), std::string::npos) << debug.Text();
    EXPECT_EQ(Sprite_Number(), 1) << "the refused file gives its slot back";
}

TEST_F(VectorSprites, CollisionShapeAnswersAsTheOutlineSays)
{
    WriteFile("corner.vvs", VectorBlock(CornerBlock()).data);
    const double index = CallBuiltinReal("sprite_add", {MakeText("corner.vvs"), MakeReal(1), MakeReal(0), MakeReal(0),
                                                        MakeReal(0), MakeReal(0)});
    ASSERT_GE(index, 0.0);
    // The triangle (0, 0), (10, 0), (0, 10) placed at (100, 100).
    struct Case {
        const char* name;
        double id, angle, xscale, yscale, px, py;
        bool hit;
    } cases[] = {
        {"inside", 7, 0, 1, 1, 102, 102, true},
        {"past the long edge", 7, 0, 1, 1, 106, 106, false},
        {"left of the corner", 7, 0, 1, 1, 99, 102, false},
        {"twice the size reaches further", 7, 0, 2, 2, 106, 106, true},
        {"past the long edge at twice the size", 7, 0, 2, 2, 112, 109, false},
        {"stretched in x only", 7, 0, 3, 1, 125, 101, true},
        {"turned a quarter: the y leg points up", 7, 90, 1, 1, 103, 97, true},
        {"turned a quarter: nothing below", 7, 90, 1, 1, 103, 103, false},
        {"an id that names no item", 8, 0, 1, 1, 102, 102, false},
    };
    for (const Case& c : cases) {
        const double hit = CallBuiltinReal("collision_shape", {MakeReal(index), MakeReal(c.id), MakeReal(100),
                                                               MakeReal(100), MakeReal(c.angle), MakeReal(c.xscale),
                                                               MakeReal(c.yscale), MakeReal(c.px), MakeReal(c.py)});
        EXPECT_EQ(hit, c.hit ? 1.0 : 0.0) << c.name;
    }
    // No case above may raise an error, not even the one with an unknown item id, which simply
    // misses. An unknown sprite index, tried next, also answers 0 but does report an error.
    EXPECT_EQ(m_errors.Take(), "");
    EXPECT_EQ(CallBuiltinReal("collision_shape", {MakeReal(99), MakeReal(7), MakeReal(0), MakeReal(0), MakeReal(0),
                                                  MakeReal(1), MakeReal(1), MakeReal(0), MakeReal(0)}),
              0.0);
    EXPECT_NE(m_errors.Take().find("Trying to draw non-existing sprite."), std::string::npos);
}

TEST_F(VectorSprites, GradientsSampleBetweenTheirStops)
{
    VectorFill gradient;
    // Each stop is a ratio from 0 to 255 and a colour. In the middle sample every product is cut
    // on its own, 255 × 128 / 256 = 127, so the two alpha halves add up to 254, which is the 0xFE
    // in the result.
    gradient.stops = {{0, 0xFFFF0000u}, {255, 0xFF0000FFu}};
    // t = 128 × 256 / 255 = 128: each channel is red × 128 / 256 + blue × 128 / 256.
    EXPECT_EQ(VectorGradient_Sample(gradient, 128), 0xFE7F007Fu);
    // Ratios outside the stops take the colour of the nearest one, so -5 gives the first and 300
    // the last.
    EXPECT_EQ(VectorGradient_Sample(gradient, -5), 0xFFFF0000u);
    EXPECT_EQ(VectorGradient_Sample(gradient, 300), 0xFF0000FFu);

    // Kind 1 spreads the stops outward from the middle of a 64 by 64 image. The texels are stored
    // row by row, so the index is row × 64 + column.
    gradient.gradientKind = 1;
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> radial = VectorGradient_Texels(gradient, w, h);
    ASSERT_EQ(radial.size(), 64u * 64u);
    EXPECT_EQ(radial[31 * 64 + 31], 0xFFFF0000u) << "the centre is ratio 0";
    EXPECT_EQ(radial[31 * 64 + 0], 0xFF0000FFu) << "column 0 of row 31 is ratio 255";
}

TEST_F(VectorSprites, DrawingPlacesColoursAndFringesTheTriangles)
{
    VectorBlockSpec spec;
    VectorShapeSpec shape;
    shape.fills[0].colour = VectorRGBA(200, 100, 50, 255);
    VectorSubshapeSpec corner = VectorCorner();
    // Edges are pairs of point indices, here the long edge from point 1 to point 2. Offsets are
    // one x, y pair for each of the three points, used or not, and say which way the outer corner
    // moves.
    corner.fillFringeEdges = {1, 2};
    corner.fillFringeOffsets = {-1, -1, 1, 0, 0, 1};
    shape.subshapes = {corner};
    spec.shapes = {shape};
    // Three frames; the middle one is moved 40 twips (2 pixels) right.
    spec.frames = {{VectorPlacedSpec{}}, {VectorPlacedSpec{}}, {VectorPlacedSpec{}}};
    // Only frame index 2 is moved. Point 0 would land at x = (0 - 1) × 2 + 50 = 48 without the
    // move, so the 52 expected below proves that frame -1 picked this frame.
    spec.frames[2][0].matrix[2] = 40;
    CSprite sprite;
    ASSERT_TRUE(Load(sprite, VectorBlock(spec).data, 1, 1)) << m_debug;
    // The sprite is loaded directly and not through sprite_add, so its kind is set by hand.
    sprite.kind = kSpriteKindVector;

    // Frame -1 is the last; origin (1, 1), at (50, 60), twice the size.
    CSprite_DrawVector(&sprite, -1, 1, 1, 50, 60, 2, 2, 0, 0xFFFFFF, 1.0f);
    std::vector<VectorVert> v = Drawn();
    ASSERT_EQ(v.size(), 3u) << "no fringe while it is switched off";
    // (0, 0) → ((0 + 2 − 1) × 2 + 50, (0 − 1) × 2 + 60)
    EXPECT_FLOAT_EQ(v[0].x, 52);
    EXPECT_FLOAT_EQ(v[0].y, 58);
    // Point 1 gives (10 + 2 - 1) × 2 + 50 = 72, and point 2 gives (10 - 1) × 2 + 60 = 78.
    EXPECT_FLOAT_EQ(v[1].x, 72);
    EXPECT_FLOAT_EQ(v[2].y, 78);
    // Each channel (fill × 255) >> 8: a white draw darkens by one step.
    EXPECT_EQ(v[0].colour, 0xFEC76331u);

    // A half-alpha grey draw: each channel (fill × blend) >> 8, then × 256 >> 8.
    CSprite_DrawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0x808080, 0.5f);
    v = Drawn();
    ASSERT_EQ(v.size(), 3u);
    // Red is 200 × 128 >> 8 = 100, or 0x64. The alpha of 0.5 becomes 127, and 255 × 127 >> 8 =
    // 126, or 0x7E.
    EXPECT_EQ(v[0].colour, 0x7E643219u);

    // With the fringe on: one edge is two triangles, its outer corners moved
    // out along their offsets and with alpha 0, before the fill triangles.
    g_DrawState.vectorAntialias = true;
    CSprite_DrawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    v = Drawn();
    // Vertices 0 to 5 are the two fringe triangles and 6 to 8 the fill. Vertex 2 is the outer
    // corner of point 1 and vertex 5 that of point 2, so both carry the fill's colour with its
    // alpha taken away.
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].colour, 0xFEC76331u);
    EXPECT_EQ(v[2].colour, 0x00C76331u);
    // The fringe is one screen pixel wide at the default level: point 1 at
    // (10, 0) moves one pixel along its offset (1, 0).
    EXPECT_NEAR(v[2].x, 11.0f, 1e-3f);
    EXPECT_NEAR(v[2].y, 0.0f, 1e-3f);
    EXPECT_NEAR(v[5].y, 11.0f, 1e-3f) << "outer point 2";

    // The same shape without version word has no fringe arrays to draw.
    spec.version = 4;
    // The fringe is still switched on here, so the three vertices expected below come from the
    // arrays being absent and not from the setting.
    spec.shapes[0].subshapes[0].fillFringeEdges.clear();
    spec.shapes[0].subshapes[0].fillFringeOffsets.clear();
    CSprite old;
    ASSERT_TRUE(Load(old, VectorBlock(spec).data)) << m_debug;
    CSprite_DrawVector(&old, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(Drawn().size(), 3u);
}

// A placed item's colour transform is file data: words far outside the
// usual 0..256 multipliers and 0..255 additions still give each channel
// clamped to 0..255, for solid fills (through the fill colour) and for
// gradients (through the multipliers alone).
template <typename Vertex>
std::vector<uint32_t> Colours(const std::vector<Vertex>& vertices)
{
    // Works for any vertex type with a colour member, because solid and gradient fills are drawn
    // with different vertex layouts.
    std::vector<uint32_t> out;
    for (const Vertex& v : vertices) out.push_back(v.colour);
    return out;
}

TEST_F(VectorSprites, ColourTransformWordsOfAnySizeClampEachChannel)
{
    // The words are in the order red, green, blue, alpha, and a multiplier of 256 means times one.
    // In the solid cases a channel pushed past the top ends at 0xFF and not at the 0xFE a full
    // channel drops to in a white draw, which shows that the clamp comes after that step.
    struct Case {
        const char* name;
        int32_t multiply[4];
        int32_t add[4];
        uint32_t solid, gradient;  // the first vertex's colour
    } cases[] = {
        {"usual words", {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFEC76331u, 0xFFFFFFFFu},
        {"huge red multiplier", {0x7F800000, 256, 256, 256}, {0, 0, 0, 0}, 0xFEFF6331u, 0xFFFFFFFFu},
        {"most negative red multiplier", {INT32_MIN, 256, 256, 256}, {0, 0, 0, 0}, 0xFE006331u, 0xFF00FFFFu},
        {"largest green addition", {256, 256, 256, 256}, {0, INT32_MAX, 0, 0}, 0xFEC7FF31u, 0xFFFFFFFFu},
        {"most negative of both on blue", {256, 256, INT32_MIN, 256}, {0, 0, INT32_MIN, 0}, 0xFEC76300u,
         0xFFFFFF00u},
        {"huge alpha multiplier", {256, 256, 256, INT32_MAX}, {0, 0, 0, 0}, 0xFFC76331u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        for (bool gradient : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (gradient ? ", gradient" : ", solid"));
            VectorBlockSpec spec = CornerBlock();
            VectorFillSpec& fill = spec.shapes[0].fills[0];
            fill.colour = VectorRGBA(200, 100, 50, 255);
            if (gradient) {
                fill.type = 2;
                // Both stops are white, so the texture has no say in the result and the vertex
                // colour shows the multipliers alone.
                fill.stops = {0, VectorRGBA(255, 255, 255), 255, VectorRGBA(255, 255, 255)};
            }
            std::copy(std::begin(c.multiply), std::end(c.multiply), spec.frames[0][0].multiply);
            std::copy(std::begin(c.add), std::end(c.add), spec.frames[0][0].add);
            CSprite sprite;
            ASSERT_TRUE(Load(sprite, VectorBlock(spec).data)) << m_debug;
            CSprite_DrawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
            // The textured vertices are read without going through Drawn, so the batch has to be
            // flushed here first. For the same reason the record is cleared by hand below, or the
            // next round would find this round's triangles.
            GR_FlushBatch();
            // A gradient's vertices carry texture coordinates too.
            struct TexturedVert {
                float x, y, z;
                uint32_t colour;
                float u, v;
            };
            const std::vector<uint32_t> colours =
                gradient ? Colours(DrawnVertices<TexturedVert>(*m_device)) : Colours(Drawn());
            m_device->draws.clear();
            ASSERT_EQ(colours.size(), 3u);
            EXPECT_EQ(colours[0], gradient ? c.gradient : c.solid) << std::hex << colours[0];
        }
    }
}

TEST_F(VectorSprites, ASubshapeOfTooManyPointsIsSkippedWithAMessage)
{
    VectorBlockSpec spec = CornerBlock();
    VectorSubshapeSpec big = VectorCorner();
    // The first three points keep their places and the added ones are zero, so the triangle
    // indices stay valid and the block loads. The limit on points is applied only when the
    // subshape is drawn.
    big.fillPoints.resize(65537 * 2, 0.0f);
    spec.shapes[0].subshapes.push_back(big);
    CSprite sprite;
    ASSERT_TRUE(Load(sprite, VectorBlock(spec).data)) << m_debug;
    // The capture starts after loading, so the message checked below can only come from the draw.
    ScopedConsoleCapture debug(g_pDebugConsole);
    CSprite_DrawVector(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(Drawn().size(), 3u) << "the small subshape still draws";
    EXPECT_NE(debug.Text().find("SWF subshape has too many verts!!"), std::string::npos);
}

}  // namespace
