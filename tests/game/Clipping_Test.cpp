// The clipping scripts in the embedded game, headless, read back from what the
// null device was given: the side strip under a wall in one or two parts, the
// surface-anchored square parts (a wrapping rectangle's at alpha 1, a single
// part at the drawing alpha), and a wall's sprite baked from the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/Draw_State.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Code.h"
#include "game/HudRun.h"
#include "gpu/GR_Batch.h"
#include "gpu/null/GR_NullDevice.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

using namespace ship_game;

namespace {

// TakeQuads copies raw vertex bytes into this type, so its field order and its 24 bytes (three
// floats, a packed colour, two floats) must match what the batch hands the device. A mismatch
// would shift every vertex after the first.
struct Vert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A drawn quad: its box and the alpha of its colour.
struct Quad {
    int x, y, w, h, alpha;
    bool operator==(const Quad& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h && alpha == o.alpha;
    }
};

// Used only in failure messages; one quad reads like "(100,264 64x32 a128) ".
std::string Text(const std::vector<Quad>& quads)
{
    std::string text;
    for (const Quad& q : quads)
        text += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + " " + std::to_string(q.w) + "x" +
                std::to_string(q.h) + " a" + std::to_string(q.alpha) + ") ";
    return text;
}

// The quads of the draws since the last call, then the draws cleared.
std::vector<Quad> TakeQuads()
{
    // The cast is to a reference, so a run on any other device throws here instead of reading
    // records that do not exist.
    CNullDevice& device = dynamic_cast<CNullDevice&>(*GR_Device());
    // Quads still waiting in the batch are not in the device's records yet. Without the flush they
    // would be missed now and counted in the next call.
    GR_FlushBatch();
    std::vector<Quad> quads;
    for (const CNullDevice::DrawRecord& draw : device.draws) {
        const size_t n = draw.vertices.size() / sizeof(Vert);
        std::vector<Vert> v(n);
        std::memcpy(v.data(), draw.vertices.data(), n * sizeof(Vert));
        // Six vertices make one quad, as two triangles; a remainder of fewer than six is ignored.
        for (size_t q = 0; q + 6 <= n; q += 6) {
            // The box comes from the smallest and largest corner, so the order of the vertices
            // does not matter.
            float x0 = v[q].x, y0 = v[q].y, x1 = x0, y1 = y0;
            for (size_t k = 1; k < 6; ++k) {
                x0 = std::min(x0, v[q + k].x);
                x1 = std::max(x1, v[q + k].x);
                y0 = std::min(y0, v[q + k].y);
                y1 = std::max(y1, v[q + k].y);
            }
            // Alpha is the top byte of the first vertex's colour; the other five are not compared.
            // Positions and sizes are cut to whole pixels.
            quads.push_back({int(x0), int(y0), int(x1 - x0), int(y1 - y0), int(v[q].colour >> 24)});
        }
    }
    device.draws.clear();
    return quads;
}

// Calls a script as the wall's own code would, with the wall as both self and other and no
// arguments; the result is dropped.
void RunScript(CompiledScriptFn script, CInstance* self)
{
    GameTemp result;
    script(self, self, &result, 0, nullptr);
}

class Clipping : public testing::Test {
protected:
    void SetUp() override { clock.SetStep(1000); }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"clipping"};
};

} // namespace

TEST_F(Clipping, StripsAndSurfacePartsFollowTheRoomTiling)
{
    // A wall is 64 pixels wide, so at x 1000 it crosses 1024 and splits into 24 and 40, while at x
    // 480 it crosses 512 and splits into 32 and 32. Strips start 64 below the wall's y (200 + 64 =
    // 264) and stay at alpha 128 even when split; split surface parts come out at 255. The quads
    // are compared in the order they were drawn.
    struct Case {
        const char* what;
        CompiledScriptFn script;
        int x, y;
        std::vector<Quad> quads;
    } cases[] = {
        {"side strip inside a tile", fsl_Script_clip_side, 100, 200, {{100, 264, 64, 32, 128}}},
        {"side strip over a tile edge", fsl_Script_clip_side, 1000, 200, {{1000, 264, 24, 32, 128}, {1024, 264, 40, 32, 128}}},
        {"surface part inside a tile", fsl_Script_clip_sqaure_complex, 100, 200, {{0, 0, 64, 64, 128}}},
        {"surface parts over both edges", fsl_Script_clip_sqaure_complex, 1000, 1000,
         {{0, 0, 24, 24, 255}, {24, 0, 40, 24, 255}, {0, 24, 24, 40, 255}, {24, 24, 40, 40, 255}}},
        {"side texture parts over the x edge", fsl_Script_clip_sqaure_complex_side, 480, 100,
         {{0, 0, 32, 64, 255}, {32, 0, 32, 64, 255}}},
    };
    std::vector<std::vector<Quad>> seen;
    ASSERT_EQ(hud_run::Run(folder,
                           [&](int32_t frame) {
                               // Frames 0 and 1 pass untouched; the next one runs all the cases
                               // and returns false, so each case is recorded once.
                               if (frame < 2) return true;
                               for (const Case& c : cases) {
                                   CInstance* wall = Instance_CreateWithEvents(Obj::obj_wall64, float(c.x), float(c.y));
                                   // Drops whatever the frame has drawn so far, so that the record
                                   // taken after the script holds its quads alone.
                                   TakeQuads();
                                   // A half alpha tells parts drawn at the drawing alpha (128)
                                   // from parts the script draws at full alpha (255).
                                   Draw_SetAlpha(128.0f / 255.0f);
                                   RunScript(c.script, wall);
                                   // The drawing alpha is shared state, so it goes back to 1
                                   // before the next case or the rest of the frame draws.
                                   Draw_SetAlpha(1);
                                   seen.push_back(TakeQuads());
                               }
                               return false;
                           }),
              0)
        << errors.Take();
    // The loop below indexes the cases by what was seen, so a differing count must stop the test
    // here.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].quads) << cases[i].what << ": " << Text(seen[i]);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Baking gives the wall a sprite of its own size, origin (0, 0), from
// surfaces and a pattern sprite that are gone again after the call.
TEST_F(Clipping, BakingGivesTheCallerANewSpriteOfItsSize)
{
    // These starting values fail the checks at the end, so a hook that never got as far as the
    // script cannot pass.
    int32_t before = -1, after = -1, width = 0, height = 0, xorigin = -1;
    bool patternGone = false;
    ASSERT_EQ(hud_run::Run(folder,
                           [&](int32_t frame) {
                               if (frame < 2) return true;
                               CInstance* wall = Instance_CreateWithEvents(Obj::obj_wall64, 1000, 1000);
                               before = Game_RealToInt32(Access_Builtin(wall, bv::sprite_index));
                               RunScript(fsl_Script_scr_clipping, wall);
                               after = Game_RealToInt32(Access_Builtin(wall, bv::sprite_index));
                               // When the new index names no sprite, the sizes keep their starting
                               // values and the expectations report it instead of a null read.
                               if (const CSprite* sprite = Sprite_Data(after)) {
                                   width = sprite->width;
                                   height = sprite->height;
                                   xorigin = sprite->xorigin;
                               }
                               // Takes the index just below the baked sprite as the pattern's,
                               // which relies on the script making the pattern immediately before
                               // it.
                               patternGone = !Sprite_Exists(after - 1);
                               return false;
                           }),
              0)
        << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_NE(after, before);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(xorigin, 0);
    EXPECT_TRUE(patternGone);
}
