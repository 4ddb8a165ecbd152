// A whole run on the offscreen video driver, drawing as the game draws: a
// red-blended room instance shows red whether the room draws its sprite or
// its draw event calls draw_self, and draw_text puts the default font's
// glyphs where they belong. Small golden checks of single pixels. Skipped
// where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_BuiltinFont.h"
#include "gpu/GR_D3D.h"
#include "support/BuiltinRegistry.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"
#include "world/Instance_Class.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kSpriteSize = 8;
constexpr float kTextX = 4, kTextY = 24;

int s_steps = 0;
bool s_read = false;
double s_blendRead = -1;
std::vector<uint32_t> s_frame;

void CallBuiltin(const char* name, std::vector<RValue> args)
{
    RValue result = Builtin_Call(name, std::move(args));
    RValue_Release(&result);
}

// obj_selfdraw's draw event: draw_self as compiled code calls it, then
// white text in the default font, and what image_blend reads.
void fsl_selfdraw_Draw(CInstance* self, CInstance*)
{
    Instance_DrawSelf(self);
    CallBuiltin("draw_set_colour", {Builtin_Real(0xFFFFFF)});
    CallBuiltin("draw_text", {Builtin_Real(kTextX), Builtin_Real(kTextY), Builtin_Text("0A")});
    RValue blend;
    RValue_SetUndefined(&blend);
    const BuiltinVariableEntry& entry = Variable_BuiltInEntry(Variable_BuiltInFind("image_blend"));
    if (entry.getter(self, ARRAY_INDEX_NONE, &blend)) s_blendRead = blend.val;
}

void fsl_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps < 2) return;
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_watcher_Step", {fsl_watcher_Step}},
    {"fsl_selfdraw_Draw", {fsl_selfdraw_Draw}},
};

// A white 8 x 8 sprite; obj_block shows it without a draw event, obj_selfdraw
// through its draw event; both placed with the record colour red (red in the
// low byte, alpha on top), on a black room.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddBlockGameHead(form, kWidth, kHeight, kSpriteSize);
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_watcher_Step", 0}, {"fsl_selfdraw_Draw", 0}};
    form.AddCODE(code);
    FormObject plain;
    plain.name = "obj_block";
    plain.sprite = 0;
    FormObject selfDraw;
    selfDraw.name = "obj_selfdraw";
    selfDraw.sprite = 0;
    selfDraw.events[8] = {{0, {1}}};
    FormObject watcher;
    watcher.name = "obj_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({plain, selfDraw, watcher});
    FormRoom room;
    room.name = "rm_draw";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0;
    room.instances = {{8, 8, 0, 100001}, {40, 8, 1, 100002}, {0, 0, 2, 100003}};
    room.instances[0].colour = 0xFF0000FF;
    room.instances[1].colour = 0xFF0000FF;
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class RunDrawGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = 0;
        s_read = false;
        s_blendRead = -1;
        s_frame.clear();
        Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>);
    }
    uint32_t At(int x, int y) const { return s_frame[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; }
};

TEST_F(RunDrawGL, ARedInstanceIsRedBothWaysAndTextLandsOnItsPlace)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_EQ(s_steps, 2) << debug.Text();
    ASSERT_TRUE(s_read);
    EXPECT_EQ(s_blendRead, 255.0) << "image_blend reads c_red";

    // Pixels read back hold red in bits 16-23.
    struct Check {
        int x, y;
        uint32_t rgb;
    } checks[] = {
        {8, 8, 0xFF0000}, {15, 15, 0xFF0000}, {16, 8, 0},  // drawn by the room
        {40, 8, 0xFF0000}, {47, 15, 0xFF0000}, {48, 8, 0}, // drawn by draw_self
    };
    for (const Check& c : checks)
        EXPECT_EQ(At(c.x, c.y), c.rgb) << "(" << c.x << ", " << c.y << ") got " << std::hex << At(c.x, c.y);

    // The text's glyphs: white where the built-in image has them, offset by
    // the text's place, and nothing outside the line.
    const std::vector<uint8_t> alpha = BuiltinFont_AlphaImage();
    int glyphPixels = 0;
    int penX = int(kTextX);
    for (int character : {'0', 'A'}) {
        const BuiltinFontGlyph g = BuiltinFont_Glyph(character);
        for (int y = 1; y + 1 < g.height; ++y)
            for (int x = 1; x + 1 < g.width; ++x) {
                // Pixels whose neighbourhood in the image is all one value are
                // sampled without blending across an edge.
                const auto a = [&](int dx, int dy) {
                    return alpha[size_t(g.y + y + dy) * kBuiltinFontImageWidth + size_t(g.x + x + dx)];
                };
                const uint8_t v = a(0, 0);
                if (a(-1, 0) != v || a(1, 0) != v || a(0, -1) != v || a(0, 1) != v) continue;
                const uint32_t want = v != 0 ? 0xFFFFFF : 0;
                glyphPixels += v != 0;
                EXPECT_EQ(At(penX + x, int(kTextY) + y), want)
                    << char(character) << " at (" << x << ", " << y << ")";
            }
        penX += g.width;
    }
    EXPECT_GE(glyphPixels, 6);
    EXPECT_EQ(At(penX + 2, int(kTextY) + 4), 0u);
    EXPECT_EQ(At(int(kTextX) + 4, int(kTextY) + 16), 0u);
}

}  // namespace
