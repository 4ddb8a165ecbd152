// The sprite and texture builtins over a small game data (a raw page, two
// entries, a bitmap and a vector sprite, a font on the page), called by name
// as compiled code calls them, on the null device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "code/Code_Function.h"
#include "draw/Draw_State.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Main.h"
#include "draw/Texture_Pages.h"
#include "foundation/ByteReader.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinRegistry.h"
#include "support/DrawnVertices.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/VectorBlock.h"
#include "world/Instance_Class.h"

namespace {

struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

enum : int32_t { kBlock, kShape };

RValue Real(double d)
{
    return Builtin_Real(d);
}

RValue Handle(const RValue& handle)
{
    RValue v;
    RValue_CopyConstruct(&v, &handle);
    return v;
}

std::vector<double> Reals(RValue& array)
{
    std::vector<double> out;
    if (RValue_Kind(&array) != VALUE_ARRAY || array.pRefArray->rowCount < 1) return out;
    const RefArrayRow& row = array.pRefArray->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(RValue_ToReal(&row.elements[i]));
    return out;
}

class GraphicsBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        Texture_SetDecoder(Texture_DecodeImage);
        FormWriter form;
        const std::vector<uint8_t> white(64 * 32 * 4, 0xFF);
        form.AddTXTR({{0, 0, Form_RawImage(64, 32, 0, white)}});
        std::vector<FormLabel> entries;
        // A 16 x 16 frame trimmed from a 20 x 20 image, and the font's glyphs.
        form.AddTPAG({{16, 8, 16, 16, 2, 3, 16, 16, 20, 20, 0}, {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}}, &entries);
        FormSprite block;
        block.name = "spr_block";
        block.width = block.height = 20;
        block.xorigin = block.yorigin = 0;
        block.frames = {entries[0], entries[0]};
        FormSprite shape;
        shape.name = "spr_shape";
        shape.extended = true;
        shape.kind = 1;
        // Format 1 (no entry list), then shape data without frames.
        shape.kindWords = {1};
        for (uint32_t w : VectorEmptyWords()) shape.kindWords.push_back(w);
        form.AddSPRT({block, shape});
        FormFont font;
        font.name = "fnt_small";
        font.entry = entries[1];
        font.glyphs = {{'a', 0, 0, 4, 4, 4, 0, {}}};
        FormFont bare;
        bare.name = "fnt_bare";
        form.AddFONT({font, bare});
        m_data = form.Finish();
        ASSERT_TRUE(LoadChunk(form, 1, GR_TPE_LoadTPAG));
        ASSERT_TRUE(LoadChunk(form, 0, Texture_LoadTXTR));
        ASSERT_TRUE(LoadChunk(form, 2, Sprite_Load));
        ASSERT_TRUE(LoadChunk(form, 3, Font_Load));
        GR_State_Init();
        GR_SetViewArea(0, 0, 640, 480, 0);
        Builtins_RegisterAll();
        m_device->draws.clear();
    }
    void TearDown() override
    {
        Function_Free();
        Font_Reset();
        Sprite_FreeAll();
        Texture_SetPageEntryChunk(nullptr, 0);
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        Texture_SetDecoder(nullptr);
        g_TextureGlobalScale = 1;
    }

    bool LoadChunk(const FormWriter& form, size_t chunk, bool (*reader)(ByteReader&))
    {
        const size_t start = form.ChunkStart(chunk);
        uint32_t size;
        std::memcpy(&size, m_data.data() + start + 4, 4);
        ByteReader body = ByteReader(m_data.data(), m_data.size(), "data").Window(start + 8, size, "chunk");
        return reader(body);
    }
    RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
    {
        return Builtin_Call(name, std::move(args), self);
    }
    std::vector<Vert> Drawn()
    {
        GR_FlushBatch();
        std::vector<Vert> out = DrawnVertices<Vert>(*m_device);
        m_device->draws.clear();
        return out;
    }

    NullDeviceScope m_device;
    std::vector<uint8_t> m_data;
};

TEST_F(GraphicsBuiltins, SpritesAreCheckedThenDrawn)
{
    ErrorCapture errors;
    Call("draw_sprite", {Real(7), Real(0), Real(10), Real(10)});
    EXPECT_NE(errors.Take().find("Trying to draw non-existing sprite."), std::string::npos);
    EXPECT_TRUE(Drawn().empty());

    // Part drawing is for bitmaps; the message names the builtin.
    struct Case {
        const char* builtin;
        int arguments;
    } parts[] = {{"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16},
                 {"draw_sprite_pos", 11}};
    for (const Case& c : parts) {
        std::vector<RValue> args{Real(kShape)};
        for (int i = 1; i < c.arguments; ++i) args.push_back(Real(1));
        Call(c.builtin, args);
        EXPECT_NE(errors.Take().find(std::string(c.builtin) + ": not supported for vector sprites"), std::string::npos)
            << c.builtin;
    }
    EXPECT_TRUE(Drawn().empty());

    // A negative frame is the self instance's image index, rounded down.
    CInstance self(0, 0, 100001, 0, false);
    self.image_index = 1.7f;
    Call("draw_sprite_ext", {Real(kBlock), Real(-1), Real(100), Real(50), Real(2), Real(1), Real(0), Real(0x0000FF),
                             Real(1)},
         &self);
    const std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 104);  // the trimmed image starts 2 in: scaled by 2
    EXPECT_FLOAT_EQ(v[0].y, 53);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_TRUE(errors.Empty());
}

TEST_F(GraphicsBuiltins, TextureHandlesLeadToTheirEntries)
{
    RValue handle = Call("sprite_get_texture", {Real(kBlock), Real(0)});
    ASSERT_EQ(RValue_Kind(&handle), uint32_t(VALUE_PTR));
    RValue uvs = Call("texture_get_uvs", {Handle(handle)});
    // Left, top, right, bottom on the 64 x 32 page; the stored image's place
    // and its share of the full image.
    EXPECT_EQ(Reals(uvs), (std::vector<double>{0.25, 0.25, 0.5, 0.75, 2, 3, 0.8f, 0.8f}));  // single precision
    RValue_Release(&uvs);
    uvs = Call("sprite_get_uvs", {Real(kBlock), Real(1)});
    EXPECT_EQ(Reals(uvs).size(), 8u);
    EXPECT_DOUBLE_EQ(Reals(uvs)[2], 0.5);
    RValue_Release(&uvs);
    RValue exists = Call("texture_exists", {Handle(handle)});
    EXPECT_EQ(exists.val, 1.0);
    RValue_Release(&handle);

    // A value that is neither a texture id nor an entry handed out names no
    // texture, and nothing is read through it.
    EXPECT_EQ(Call("texture_exists", {Real(123456789)}).val, 0.0);
    uvs = Call("texture_get_uvs", {Real(123456789)});
    EXPECT_EQ(Reals(uvs), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    RValue_Release(&uvs);

    // Fonts: the entry's four values, or the whole texture without one.
    uvs = Call("font_get_uvs", {Real(0)});
    EXPECT_EQ(Reals(uvs), (std::vector<double>{0, 0, 0.125, 0.25}));
    RValue_Release(&uvs);
    uvs = Call("font_get_uvs", {Real(1)});
    EXPECT_EQ(Reals(uvs), (std::vector<double>{0, 0, 1, 1}));
    RValue_Release(&uvs);
}

// A handle as sprite_get_texture answers it binds its entry's page to a
// sampler stage and gives the page's texel size, as the page's texture id
// does; a value that names no texture clears the stage.
TEST_F(GraphicsBuiltins, TextureHandlesBindTheirPageToAStage)
{
    RValue handle = Call("sprite_get_texture", {Real(kBlock), Real(0)});
    struct Case {
        const char* what;
        RValue texture;
        bool page;  // the page bound, else nothing
        double texelWidth, texelHeight;
    } cases[] = {
        {"entry handle", Handle(handle), true, 1.0 / 64, 1.0 / 32},
        {"texture id", Real(0), true, 1.0 / 64, 1.0 / 32},
        {"no texture", Real(123456789), false, 1, 1},
    };
    for (Case& c : cases) {
        m_device->stages[1] = 999;  // no texture of the device
        Call("texture_set_stage", {Real(1), Handle(c.texture)});
        const TextureRecord* page = GR_Texture_Get(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(m_device->stages[1], c.page ? page->texture : 0u) << c.what;
        EXPECT_DOUBLE_EQ(Call("texture_get_texel_width", {Handle(c.texture)}).val, c.texelWidth) << c.what;
        EXPECT_DOUBLE_EQ(Call("texture_get_texel_height", {Handle(c.texture)}).val, c.texelHeight) << c.what;
        RValue_Release(&c.texture);
    }
    Call("texture_set_stage", {Real(1), Real(-1)});
    RValue_Release(&handle);
}

TEST_F(GraphicsBuiltins, TextureGettersReportWhatTheyCannotAnswer)
{
    ErrorCapture errors;
    RValue result = Call("sprite_get_texture", {Real(kShape), Real(0)});
    EXPECT_EQ(result.val, -1.0);
    EXPECT_NE(errors.Take().find("sprite_get_texture: not supported for vector sprites"), std::string::npos);
    result = Call("sprite_get_texture", {Real(9), Real(0)});
    EXPECT_EQ(RValue_Kind(&result), uint32_t(VALUE_UNDEFINED));
    EXPECT_NE(errors.Take().find("Trying to get texture from non-existing sprite."), std::string::npos);
    Call("sprite_get_uvs", {Real(kShape), Real(0)});
    EXPECT_NE(errors.Take().find("sprite_get_uvs: not supported for vector sprites"), std::string::npos);
    Call("font_get_texture", {Real(5)});
    EXPECT_NE(errors.Take().find("trying to get texture from non-existing font"), std::string::npos);

    Call("texture_global_scale", {Real(4)});
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(g_TextureGlobalScale, 4);
    for (double scale : {3.0, 0.0, -2.0}) {
        Call("texture_global_scale", {Real(scale)});
        EXPECT_NE(errors.Take().find("texture global scale needs to be a positive power of 2 integer"),
                  std::string::npos)
            << scale;
        EXPECT_EQ(g_TextureGlobalScale, 4) << scale;
    }
}

TEST_F(GraphicsBuiltins, DrawingStateSettersReachTheirState)
{
    Call("draw_set_swf_aa_level", {Real(2)});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}).val, 1.0);
    Call("draw_set_swf_aa_level", {Real(-1)});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}).val, 0.0);
    Call("shader_enable_corner_id", {Real(1)});
    EXPECT_TRUE(GR_GetCornerIds());
    Call("shader_enable_corner_id", {Real(0)});
    Call("draw_set_alpha_test", {Real(0.6)});
    EXPECT_EQ(Call("draw_get_alpha_test", {}).val, 1.0);
    Call("draw_set_alpha_test_ref_value", {Real(40)});
    EXPECT_EQ(Call("draw_get_alpha_test_ref_value", {}).val, 40.0);
    Call("draw_set_alpha_test", {Real(0.4)});  // a bool needs more than 0.5
    EXPECT_EQ(Call("draw_get_alpha_test", {}).val, 0.0);
    g_DrawState.vectorAntialiasLevel = 1.0f;
}

}  // namespace
