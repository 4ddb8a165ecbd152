// A background of the game data (a 4 x 4 image on a texture page: red,
// green, blue and white quarters) drawn on the offscreen GL device plainly,
// tiled, stretched, in part and through a room's background slot, and a
// background made at run time drawn the same way. Single pixels are checked.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "code/GameData_Info.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Draw_State.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Main.h"
#include "foundation/ByteReader.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "support/BuiltinCall.h"
#include "support/FileRulesScope.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"
#include "world/Room_Backgrounds.h"
#include "world/Room_Class.h"
#include "world/Room_Draw.h"

namespace {

constexpr int kSize = 32;
// Engine colours with alpha on top, as the test reads the screen back.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF,
                   kClear = 0xFF000000;

class BackgroundGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_device == nullptr) GTEST_SKIP() << "no GL context can be made here";
        m_gl.ResetDrawing();
        GR_SetViewArea(0, 0, kSize, kSize, 0);

        // The page: the 4 x 4 image at (8, 8), the rest transparent. Pixels
        // are 0xAARRGGBB.
        std::vector<uint32_t> page(16 * 16, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                page[size_t(8 + y) * 16 + size_t(8 + x)] =
                    y < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
        const int pageId = GR_Texture_CreateFromData(16, 16, page.data(), page.size() * 4);
        ASSERT_GE(pageId, 0);

        // The same image is a background, and a sprite stored at half size
        // (an 8 x 8 frame whose page holds it 4 x 4).
        FormWriter form;
        std::vector<FormLabel> labels;
        form.AddTPAG({{8, 8, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(pageId)}, {8, 8, 4, 4, 0, 0, 8, 8, 8, 8, int16_t(pageId)}},
                     &labels);
        FormBackground quarters;
        quarters.name = "bg_quarters";
        quarters.entry = labels[0];
        form.AddBGND({quarters});
        FormSprite half;
        half.name = "spr_half";
        half.width = half.height = 8;
        half.right = half.bottom = 7;
        half.frames = {labels[1]};
        form.AddSPRT({half});
        m_data = form.Finish();
        ASSERT_TRUE(Background_Load(*Body(form, 1)));
        ASSERT_TRUE(Sprite_Load(*Body(form, 2)));
        Background_InstallRoomHooks();
        ASSERT_TRUE(GR_D3D_StartFrame());
    }
    void TearDown() override
    {
        if (m_device == nullptr) return;
        GR_D3D_EndFrame(false);
        Background_DeleteAll();
        Sprite_FreeAll();
        Draw_ResetColour();
    }

    std::unique_ptr<ByteReader> Body(const FormWriter& form, size_t chunk) const
    {
        const size_t start = form.ChunkStart(chunk);
        uint32_t size;
        std::memcpy(&size, m_data.data() + start + 4, 4);
        return std::make_unique<ByteReader>(
            ByteReader(m_data.data(), m_data.size(), "chunk").Window(start + 8, size, "chunk"));
    }

    // The back buffer as engine colours with alpha on top, rows top-down.
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_gl.ReadScreen(pixels));
        return pixels;
    }

    struct Check {
        int x, y;
        uint32_t colour;
    };
    void Expect(const std::vector<Check>& checks, const char* what)
    {
        const std::vector<uint32_t> screen = Screen();
        for (const Check& c : checks)
            EXPECT_EQ(screen[size_t(c.y) * kSize + size_t(c.x)], c.colour)
                << what << " at (" << c.x << ", " << c.y << ")";
    }

    void Clear() { GR_D3D_Clear(0xFF000000u, 1.0f, 0, kGR_ClearColour); }

    GLDeviceScope m_gl{kSize, kSize};
    IGRDevice* m_device = m_gl.Device();
    BuiltinRegistryScope m_builtins;
    std::vector<uint8_t> m_data;
};

TEST_F(BackgroundGLTest, TheGameDataBackgroundDrawsInEveryForm)
{
    ASSERT_EQ(Background_Find("bg_quarters"), 0);
    EXPECT_EQ(Background_Get(0)->width, 4);

    Clear();
    CallBuiltin("draw_background", {MakeReal(0), MakeReal(2), MakeReal(3)});
    Expect({{2, 3, kRed}, {4, 3, kGreen}, {2, 5, kBlue}, {5, 6, kWhite}, {6, 3, kClear}, {1, 3, kClear}}, "plain");

    Clear();
    CallBuiltin("draw_background_stretched", {MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(8), MakeReal(8)});
    Expect({{1, 1, kRed}, {5, 1, kGreen}, {1, 5, kBlue}, {7, 7, kWhite}, {8, 8, kClear}}, "stretched");

    // The green quarter only, at (10, 10).
    Clear();
    CallBuiltin("draw_background_part", {MakeReal(0), MakeReal(2), MakeReal(0), MakeReal(2), MakeReal(2),
                                         MakeReal(10), MakeReal(10)});
    Expect({{10, 10, kGreen}, {11, 11, kGreen}, {12, 10, kClear}, {10, 12, kClear}, {9, 10, kClear}}, "part");

    // Tiles every 4 pixels from (1, 1) both ways over the view: the tile at
    // (-3, -3) shows its white quarter at (0, 0).
    Clear();
    CallBuiltin("draw_background_tiled", {MakeReal(0), MakeReal(1), MakeReal(1)});
    Expect({{0, 0, kWhite}, {1, 1, kRed}, {3, 1, kGreen}, {5, 5, kRed}, {29, 31, kBlue}, {31, 31, kWhite}},
           "tiled");
}

TEST_F(BackgroundGLTest, ARoomSlotDrawsItsBackgroundTiledOnlyWhereAsked)
{
    RoomBackground slot;
    slot.visible = true;
    slot.index = 0;
    slot.x = 8;
    slot.y = 4;
    slot.tileH = true;
    slot.tileV = false;
    Clear();
    Room_GetDrawHooks().drawBackgroundTiled(slot, 0.0f, 0.0f, float(kSize), float(kSize));
    // One row of tiles at y 4 to 7, across the whole width.
    Expect({{0, 4, kRed}, {8, 4, kRed}, {1, 7, kBlue}, {29, 6, kBlue}, {30, 6, kWhite}, {8, 3, kClear}, {8, 8, kClear}}, "slot");

    // A tile is a part of the background.
    Clear();
    Room_GetDrawHooks().drawBackgroundPart(0, 2, 2, 2, 2, 20.0f, 20.0f, 2.0f, 2.0f, 0xFFFFFF, 1.0f);
    Expect({{20, 20, kWhite}, {23, 23, kWhite}, {24, 24, kClear}}, "tile");
}

TEST_F(BackgroundGLTest, BackgroundsMadeAtRunTimeDraw)
{
    const double colour = CallBuiltinReal("background_create_colour", {MakeReal(3), MakeReal(2), MakeReal(0x00FF00)});
    const double duplicate = CallBuiltinReal("background_duplicate", {MakeReal(0)});
    ASSERT_EQ(colour, 1.0);
    ASSERT_EQ(duplicate, 2.0);
    EXPECT_EQ(CallBuiltinReal("background_get_width", {MakeReal(colour)}), 3.0);
    EXPECT_EQ(CallBuiltinReal("background_get_height", {MakeReal(colour)}), 2.0);
    Clear();
    CallBuiltin("draw_background", {MakeReal(colour), MakeReal(1), MakeReal(1)});
    CallBuiltin("draw_background_ext",
                {MakeReal(duplicate), MakeReal(10), MakeReal(10), MakeReal(2), MakeReal(2), MakeReal(0),
                 MakeReal(0xFFFFFF), MakeReal(1)});
    Expect({{1, 1, kGreen}, {3, 2, kGreen}, {4, 1, kClear}, {1, 3, kClear},
            {10, 10, kRed}, {14, 10, kGreen}, {10, 14, kBlue}, {17, 17, kWhite}, {18, 18, kClear}},
           "made at run time");
}

TEST_F(BackgroundGLTest, DuplicatedAndMergedSpritesDraw)
{
    FileRulesScope files("sprite-draw");
    // A 4 x 2 strip: two 2 x 2 frames, red then green; and one blue pixel.
    std::vector<uint8_t> strip(4 * 2 * 4, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &strip[size_t(y * 4 + x) * 4];
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 0;
        }
    const uint8_t blue[] = {0, 0, 255, 255};
    ASSERT_TRUE(Image_WritePNG(files.game + "/strip.png", strip.data(), 4, 2));
    ASSERT_TRUE(Image_WritePNG(files.game + "/blue.png", blue, 1, 1));
    auto add = [](const char* name, int frames) {
        return CallBuiltinReal("sprite_add",
                               {MakeText(name), MakeReal(frames), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0)});
    };
    const double two = add("strip.png", 2), one = add("blue.png", 1);
    const double copy = CallBuiltinReal("sprite_duplicate", {MakeReal(two)});
    ASSERT_GE(copy, 0.0);
    CallBuiltin("sprite_merge", {MakeReal(copy), MakeReal(one)});
    const double half = CallBuiltinReal("sprite_duplicate", {MakeReal(Sprite_Find("spr_half"))});

    Clear();
    auto draw = [](double sprite, int frame, int x, int y) {
        CallBuiltin("draw_sprite", {MakeReal(sprite), MakeReal(frame), MakeReal(x), MakeReal(y)});
    };
    draw(copy, 0, 0, 0);
    draw(copy, 1, 4, 0);
    draw(copy, 2, 8, 0);  // the merged pixel, stretched to 2 x 2
    draw(half, 0, 16, 16);
    Expect({{0, 0, kRed}, {1, 1, kRed}, {2, 0, kClear}, {4, 0, kGreen}, {5, 1, kGreen}, {8, 0, kBlue}, {9, 1, kBlue},
            {10, 0, kClear}, {16, 16, kRed}, {19, 19, kRed}, {20, 16, kGreen}, {16, 20, kBlue}, {23, 23, kWhite},
            {24, 24, kClear}},
           "sprites");
}

}  // namespace
