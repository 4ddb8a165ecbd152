// A whole run of a small newer-model game whose room keeps its pictures on
// layers: tile maps with mirrored, flipped and turned tiles, a layer over
// another by depth, an invisible layer, a moving layer and a tinted tile.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "foundation/Shell_Services.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

int s_steps = 0;
bool s_read = false;
std::vector<uint32_t> s_frame;

void fsl_layer_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps < 3) return;
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_layer_watcher_Step", {fsl_layer_watcher_Step}},
};

// A 32 x 8 tile set of four 8 x 8 tiles: 0 empty, 1 red, 2 green, 3 in
// quarters (top left blue, top right red, the bottom white).
std::vector<uint8_t> TileImage()
{
    std::vector<uint8_t> pixels(32 * 8 * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &pixels[size_t(y * 32 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            put(8 + x, y, 255, 0, 0);
            put(16 + x, y, 0, 255, 0);
            if (y < 4) put(24 + x, y, x < 4 ? 0 : 255, 0, x < 4 ? 255 : 0);
            else put(24 + x, y, 255, 255, 255);
        }
    return pixels;
}

FormLayer Map(const char* name, int32_t id, int32_t depth, std::vector<uint32_t> cells, uint32_t width)
{
    FormLayer layer{name, id, 4, depth, 0, 0, 0, 0, true, {0, width, uint32_t(cells.size()) / width}, {}, {}};
    layer.words.insert(layer.words.end(), cells.begin(), cells.end());
    return layer;
}

std::vector<uint8_t> GameData()
{
    FormWriter form;
    FormGen8 header;
    header.width = kWidth;
    header.height = kHeight;
    header.roomOrder = {0};
    header.runtimeModel = 2;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    form.AddTXTR({{0, 0, Form_RawImage(32, 8, 0, TileImage())}}, true);
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, 32, 8, 0, 0, 32, 8, 32, 8, 0}}, &entries);
    FormBackground tiles;
    tiles.name = "ts_quarters";
    tiles.entry = entries[0];
    tiles.tileSet = true;
    tiles.tileWidth = tiles.tileHeight = 8;
    tiles.columns = 4;
    tiles.tileIds = {0, 1, 2, 3};
    form.AddBGND({tiles});
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_layer_watcher_Step", 0}};
    form.AddCODE(code);
    FormObject watcher;
    watcher.name = "obj_layer_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({watcher});

    FormRoom room;
    room.name = "rm_layers";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0;
    room.layerFormat = 2;
    // The quarters tile as it is, mirrored, flipped, turned, and once more.
    FormLayer ground = Map("Ground", 1, 100, {3, 3 | 0x10000000u, 3 | 0x20000000u, 3 | 0x40000000u, 3}, 5);
    ground.y = 8;  // drawn at y 8 to 15
    FormLayer over = Map("Over", 2, 0, {2}, 1);  // green over the last quarters tile
    over.x = 32;
    over.y = 8;
    FormLayer hidden = Map("Hidden", 3, -10, {1}, 1);
    hidden.x = 16;
    hidden.y = 8;
    hidden.visible = false;
    FormLayer moving = Map("Moving", 4, 50, {1}, 1);
    moving.y = 32;
    moving.hspeed = 8;
    FormLayer tinted{"Tinted", 5, 3, 40, 0, 0, 0, 0, true, {}, {}, {}};
    // The white bottom of the quarters tile, tinted green.
    tinted.tiles = {{40, 32, 0, 24, 4, 8, 4, 0, 0, 0x3F800000u, 0x3F800000u, 0xFF00FF00u}};
    FormLayer actors{"Actors", 6, 2, 0, 0, 0, 0, 0, true, {1, 100001}, {}, {}};
    room.layers = {ground, over, hidden, moving, tinted, actors};
    room.instances = {{0, 0, 0, 100001}};
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class LayerDrawGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = 0;
        s_read = false;
        s_frame.clear();
        Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>);
    }
    uint32_t At(int x, int y) const { return s_frame[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; }
};

TEST_F(LayerDrawGL, LayersDrawByDepthWithTheirVisibilityOffsetsSpeedsAndColour)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_TRUE(s_read) << debug.Text();
    const uint32_t blue = At(1, 9), red = At(6, 9), white = At(1, 14), black = At(63, 0);
    ASSERT_NE(blue, red);
    ASSERT_NE(blue, white);
    ASSERT_NE(blue, black);
    EXPECT_EQ(At(0, 0), black);

    // The last cell is covered by the green layer of smaller depth.
    const uint32_t green = At(36, 12);
    EXPECT_NE(green, white);
    EXPECT_NE(green, black);
    // Mirrored: blue right, red left.
    EXPECT_EQ(At(14, 9), blue);
    EXPECT_EQ(At(9, 9), red);
    // Flipped: blue and red at the bottom.
    EXPECT_EQ(At(17, 14), blue);
    EXPECT_EQ(At(22, 14), red);
    EXPECT_EQ(At(17, 9), white);  // the hidden red layer over it does not show
    // Turned a quarter clockwise: blue top right, red bottom right.
    EXPECT_EQ(At(30, 9), blue);
    EXPECT_EQ(At(30, 14), red);
    EXPECT_EQ(At(25, 9), white);

    // The tinted tile: white made green.
    EXPECT_EQ(At(43, 33), green);

    // The moving layer went right by whole steps of 8.
    int first = -1;
    for (int x = 0; x < kWidth && first < 0; ++x)
        if (At(x, 36) == red) first = x;
    ASSERT_GT(first, 0);
    EXPECT_EQ(first % 8, 0);
}

}  // namespace
