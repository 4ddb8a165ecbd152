// Text layout on the null device with a font of fixed metrics: the lines a
// text splits into (breaks, hash breaks, wrapping), the measures, and where
// the lines land for each alignment (the vertices the font writes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "code/Code_Function.h"
#include "draw/Draw_State.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "draw/Graphics_Text.h"
#include "foundation/ByteReader.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinRegistry.h"
#include "support/DrawnVertices.h"
#include "support/FormWriter.h"

namespace {

struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Every glyph 10 wide and 20 high, apart from 'i', 7 wide; the box stands
// in for characters the font lacks.
FormFont FixedFont(FormLabel entry)
{
    FormFont font;
    font.name = "fnt_fixed";
    font.entry = entry;
    std::vector<uint16_t> characters = {' ', '#', '\\'};
    for (char c = 'A'; c <= 'Z'; ++c) characters.push_back(uint16_t(c));
    for (char c = 'a'; c <= 'z'; ++c) characters.push_back(uint16_t(c));
    characters.push_back(9647);
    int16_t x = 0;
    for (uint16_t c : characters) {
        const int16_t width = c == 'i' ? 7 : 10;
        font.glyphs.push_back({c, x, 0, width, 20, width, 0, {}});
        x = int16_t(x + width);
    }
    return font;
}

std::string Printable(const uint16_t* line)
{
    std::string out;
    for (; *line != 0; ++line) out += char(*line);
    return out;
}

class TextLayout : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<FormLabel> entries;
        form.AddTPAG({{0, 0, 700, 20, 0, 0, 700, 20, 700, 20, 0}}, &entries);
        form.AddFONT({FixedFont(entries[0])});
        data = form.Finish();
        const size_t start = form.ChunkStart(1);
        uint32_t size;
        std::memcpy(&size, data.data() + start + 4, 4);
        ByteReader body = ByteReader(data.data(), data.size(), "FONT").Window(start + 8, size, "FONT");
        ASSERT_TRUE(Font_Load(body));
        page = GR_Texture_CreateFromData(1024, 32, std::vector<uint32_t>(1024 * 32, 0xFFFFFFFFu).data(), 1024 * 32 * 4);
        Font_Get(0)->pageEntry->tp = int16_t(page);
        GR_State_Init();
        GR_SetViewArea(0, 0, 640, 480, 0);
        GR_Text_Reset();
        GR_Text_SetFont(0);
        device->draws.clear();
    }
    void TearDown() override
    {
        GR_Text_Free();
        Font_Reset();
        g_NewerRuntimeModel = false;
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
        Texture_SetDecoder(nullptr);
    }

    std::vector<std::string> Lines(const std::string& text, int32_t width)
    {
        std::string copy = text;
        TextLineList list;
        GR_Text_SplitLines(copy.data(), width, list);
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.Count(); ++i) out.push_back(Printable(list.Line(i)));
        return out;
    }
    std::vector<Vert> Drawn()
    {
        GR_FlushBatch();
        std::vector<Vert> out = DrawnVertices<Vert>(*device);
        device->draws.clear();
        return out;
    }
    void Draw(float x, float y, std::string text, int32_t sep = -1, int32_t width = -1)
    {
        GR_Text_Draw(x, y, text.data(), sep, width);
    }

    NullDeviceScope device;
    FormWriter form;
    std::vector<uint8_t> data;
    int page = -1;
};

TEST_F(TextLayout, TextsSplitAtTheirBreaksAndWrapAtWords)
{
    using Lines_ = std::vector<std::string>;
    struct Case {
        const char* text;
        int32_t width;
        Lines_ lines;
    } cases[] = {
        {"", -1, {}},
        {"A\r\nB", -1, {"A", "B"}},
        {"A\n\rB", -1, {"A", "B"}},
        {"A\nB", -1, {"A", "B"}},
        {"A\rB", -1, {"A", "B"}},
        {"A\r\n", -1, {"A"}},
        {"A\n\nB", -1, {"A", "", "B"}},
        {"A\r\n\r\nB", -1, {"A", "", "B"}},
        {"\r", -1, {""}},
        {"A#B", -1, {"A", "B"}},
        {"A\\#B", -1, {"A#B"}},
        // Wrapping at a width of five characters and a half.
        {"aaa bbb", 55, {"aaa", "bbb"}},
        {"aaa  bbb", 55, {"aaa", " bbb"}},
        {"aaa bbb ccc", 75, {"aaa bbb", "ccc"}},
        {"abcdefgh xy", 55, {"abcdefgh", "xy"}},
        {"abc", 5, {}},
        {"ab\rcd", 1000, {"ab", "cd"}},
        {"A\nB", 1000, {"A\nB"}},  // a line feed is a character when wrapping
        {"   ", 1000, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << "\"" << c.text << "\" at " << c.width;

    // The newer data model keeps its hashes.
    g_NewerRuntimeModel = true;
    EXPECT_EQ(Lines("A#B", -1), Lines_{"A#B"});
}

TEST_F(TextLayout, MeasuresFollowTheLines)
{
    struct Case {
        const char* text;
        int32_t sep, width;
        int32_t expectedWidth, expectedHeight;
    } cases[] = {
        {"", -1, -1, 0, 0},
        {"\r", -1, -1, 0, 20},
        {"A\nBB", -1, -1, 20, 40},
        {"A\nB\nC", 20, -1, 10, 60},
        {"A\nB\nC", 5, -1, 10, 30},
        {"aaa bbb", -1, 55, 30, 40},
        {"A\nB", -1, 1000, 30, 20},  // the line feed measures as the box
        {"ii", -1, -1, 14, 20},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(GR_Text_Width(text.data(), c.width), c.expectedWidth) << "\"" << c.text << "\"";
        text = c.text;
        EXPECT_EQ(GR_Text_Height(text.data(), c.sep, c.width), c.expectedHeight) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(GR_Text_Width(nullptr, -1), 0);
    EXPECT_EQ(GR_Text_Height(nullptr, -1, -1), 0);
}

// The top-left corner of the first glyph of each line drawn, for each
// alignment; alignments other than 1 and 2 are left and top.
TEST_F(TextLayout, AlignmentsPlaceTheLines)
{
    struct Case {
        int32_t halign, valign;
        const char* text;
        int32_t sep;
        float x, y;
    } cases[] = {
        {0, 0, "i", -1, 100, 100},
        {1, 0, "i", -1, 97, 100},  // 7 pixels wide: 3 to the left
        {2, 0, "i", -1, 93, 100},
        {5, 7, "i", -1, 100, 100},
        {0, 1, "A\nB\nC", 15, 100, 78},  // 3 lines of 15: 22 up
        {0, 2, "A\nB\nC", 15, 100, 55},
    };
    for (const Case& c : cases) {
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        Draw(100, 100, c.text, c.sep);
        const std::vector<Vert> v = Drawn();
        ASSERT_FALSE(v.empty()) << c.text;
        EXPECT_FLOAT_EQ(v[0].x, c.x) << c.halign << "/" << c.valign;
        EXPECT_FLOAT_EQ(v[0].y, c.y) << c.halign << "/" << c.valign;
    }

    // Lines go down by sep; empty lines take their place but draw nothing.
    GR_Text_SetHAlign(0);
    GR_Text_SetVAlign(0);
    Draw(10, 10, "\r\rA");
    const std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].y, 50);
    Draw(10, 10, "");
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(TextLayout, TurnedTextStepsAlongTheTurnedLines)
{
    // A quarter turn counter-clockwise: the line runs up the screen, and
    // right alignment moves its start down by its width.
    GR_Text_SetHAlign(2);
    std::string text = "AB";
    GR_Text_DrawTransformed(100, 100, text.data(), -1, -1, 1, 1, 90);
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[0].x, 100, 1e-3);
    EXPECT_NEAR(v[0].y, 120, 1e-3);
    EXPECT_NEAR(v[1].x, 100, 1e-3);  // top-right: ten up the screen
    EXPECT_NEAR(v[1].y, 110, 1e-3);
    EXPECT_NEAR(v[2].x, 120, 1e-3);  // bottom-right: twenty to the right
    EXPECT_NEAR(v[6].y, 110, 1e-3);  // the second glyph starts where the first ends

    // Two lines of 20 centred vertically: the first moves back by one line.
    GR_Text_SetHAlign(0);
    GR_Text_SetVAlign(1);
    text = "A\nB";
    GR_Text_DrawTransformed(100, 100, text.data(), 20, -1, 1, 1, 90);
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[0].x, 80, 1e-3);
    EXPECT_NEAR(v[6].x, 100, 1e-3);
}

TEST_F(TextLayout, FourColourTextSpreadsTheColoursAcrossTheLine)
{
    std::string text = "AB";
    // Red to blue along the top, green to white along the bottom.
    GR_Text_DrawColour(0, 0, text.data(), -1, -1, 0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00, 1.0f);
    const std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);   // A top-left: red
    EXPECT_EQ(v[1].colour, 0xFF800080u);   // A top-right: half way
    EXPECT_EQ(v[4].colour, 0xFF00FF00u);   // A bottom-left: green
    EXPECT_EQ(v[7].colour, 0xFF0000FFu);   // B top-right: blue
    EXPECT_FLOAT_EQ(v[6].x, 10);
}

TEST_F(TextLayout, AMissingFontDrawsWithTheDefaultFont)
{
    Texture_SetDecoder(Texture_DecodeImage);
    GR_Text_SetFont(42);
    EXPECT_EQ(GR_Text_GetFont(), -1);
    Draw(0, 0, "0");
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // The default font's '0' with its half-pixel border: 11 wide, 13 high.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 11.5f);
    EXPECT_FLOAT_EQ(v[2].y, 13.5f);
    EXPECT_FLOAT_EQ(v[0].u, -0.5f / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, 16.5f / 128.0f);

    // A font deleted after it was chosen gives way the same.
    GR_Text_SetFont(0);
    ASSERT_TRUE(Font_Delete(0));
    Draw(0, 0, "0");
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x, 11.5f);
}

// The text builtins over the same font: measuring, and drawing the text
// form of any value.
TEST_F(TextLayout, BuiltinsMeasureAndDrawTheTextFormOfTheirArgument)
{
    Builtins_RegisterAll();
    const auto call = [](const char* name, std::vector<RValue> args) { return Builtin_Call(name, std::move(args)); };
    const auto Real = Builtin_Real;
    const auto Text = Builtin_Text;
    call("draw_set_font", {Real(0)});
    EXPECT_EQ(call("string_width", {Text("abc")}).val, 30.0);
    EXPECT_EQ(call("string_height", {Text("a#b")}).val, 40.0);
    EXPECT_EQ(call("string_width_ext", {Text("aaa bbb"), Real(99), Real(55)}).val, 30.0);
    EXPECT_EQ(call("string_height_ext", {Text("a#b#c"), Real(20), Real(-1)}).val, 60.0);

    call("draw_text", {Real(5), Real(6), Real(12)});  // "12": the box twice
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 5);
    EXPECT_FLOAT_EQ(v[0].y, 6);

    call("draw_set_halign", {Real(1)});
    call("draw_text_ext_color", {Real(100), Real(0), Text("aa"), Real(-1), Real(-1), Real(0xFF), Real(0xFF),
                                 Real(0xFF), Real(0xFF), Real(0.5)});
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 90);
    EXPECT_EQ(v[0].colour, 0x80FF0000u);
    Function_Free();
}

// The actions draw the text form of their argument: captions and texts with
// "#" as a line break, the score after its caption on the same line, a
// variable's value in its text form.
TEST_F(TextLayout, ActionsDrawCaptionsTextsAndValues)
{
    Builtins_RegisterAll();
    const auto call = [](const char* name, std::vector<RValue> args) { return Builtin_Call(name, std::move(args)); };
    const auto Real = Builtin_Real;
    const auto Text = Builtin_Text;
    const int32_t savedScore = g_Score;
    g_Score = 42;
    call("action_draw_score", {Real(10), Real(10), Text("Score: ")});
    std::vector<Vert> v = Drawn();
    ASSERT_EQ(v.size(), 9u * 6u);  // "Score: 42"
    EXPECT_FLOAT_EQ(v[0].x, 10);
    for (const Vert& vertex : v) EXPECT_TRUE(vertex.y >= 10 && vertex.y <= 30) << vertex.y;
    g_Score = savedScore;

    call("action_draw_text", {Text("a#b"), Real(0), Real(0)});
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[6].x, 0);
    EXPECT_FLOAT_EQ(v[6].y, 20);

    call("action_draw_variable", {Real(2.5), Real(0), Real(0)});
    EXPECT_EQ(Drawn().size(), 4u * 6u);  // "2.50"
    Function_Free();
}

}  // namespace
