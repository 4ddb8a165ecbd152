// Shown virtual buttons drawn over a whole run's frame on the offscreen video
// driver: opaque white rectangles in window pixels, scaled from the GUI size
// when the game set one, drawn whatever culling the game left on, which is
// still on afterwards. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gpu/GR_StateCache.h"
#include "support/BuiltinRegistry.h"
#include "support/GameRunGL.h"
#include "world/Gui_Settings.h"
#include "world/Room_Draw.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

struct Scene {
    int32_t guiWidth, guiHeight;  // -1: not set
    uint32_t cullMode;            // what the game leaves set
    double shown[4];              // x, y, w, h in GUI coordinates
};
Scene s_scene;
int s_steps = 0;
bool s_read = false;
uint32_t s_cullAfter = 0;
std::vector<uint32_t> s_frame;

void Call(const char* name, std::vector<RValue> args)
{
    RValue result = Builtin_Call(name, std::move(args));
    RValue_Release(&result);
}

// The first step adds the shown button and a hidden one; the second reads
// the frame the first one drew.
void fsl_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps == 1) {
        const double* b = s_scene.shown;
        Call("virtual_key_add", {Builtin_Real(b[0]), Builtin_Real(b[1]), Builtin_Real(b[2]), Builtin_Real(b[3]),
                                 Builtin_Real(65)});
        Call("virtual_key_show", {Builtin_Real(1)});
        Call("virtual_key_add", {Builtin_Real(40), Builtin_Real(30), Builtin_Real(8), Builtin_Real(8),
                                 Builtin_Real(66)});
        g_GuiSettings.width = s_scene.guiWidth;
        g_GuiSettings.height = s_scene.guiHeight;
        GR_RenderState_Set(kGR_RS_CullMode, s_scene.cullMode);
        return;
    }
    s_cullAfter = GR_RenderState_Get(kGR_RS_CullMode);
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {{"fsl_watcher_Step", {fsl_watcher_Step}}};

std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddBlockGameHead(form, kWidth, kHeight, 8);
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_watcher_Step", 0}};
    form.AddCODE(code);
    FormObject watcher;
    watcher.name = "obj_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({watcher});
    FormRoom room;
    room.name = "rm_buttons";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0;
    room.instances = {{0, 0, 0, 100001}};
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class VirtualButtonsGL : public GameRunGL {
protected:
    void SetUp() override { Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>); }
    void TearDown() override
    {
        GUI_ResetSettings();
        GameRunGL::TearDown();
    }
    // Runs the scene; the frame's colour (without alpha) at each point.
    std::vector<uint32_t> RunScene(const Scene& scene, const std::vector<std::pair<int, int>>& points)
    {
        s_scene = scene;
        s_steps = 0;
        s_read = false;
        s_frame.clear();
        EXPECT_EQ(Run(), 0) << debug.Text();
        EXPECT_TRUE(s_read);
        EXPECT_EQ(s_cullAfter, scene.cullMode) << "the game's culling is back";
        std::vector<uint32_t> colours;
        for (const auto& [x, y] : points)
            colours.push_back(s_read ? s_frame[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu : 0xDEADBEEF);
        return colours;
    }
};

}  // namespace

TEST_F(VirtualButtonsGL, ShownButtonsAreWhiteRectanglesInWindowPixels)
{
    constexpr uint32_t W = 0xFFFFFF, B = 0;
    struct Case {
        const char* name;
        Scene scene;
        std::vector<std::pair<int, int>> points;
        std::vector<uint32_t> expected;
    } cases[] = {
        // GUI coordinates are window pixels; the hidden button's place stays dark.
        {"no GUI size, clockwise culling",
         {-1, -1, 1, {8, 8, 16, 8}},
         {{8, 8}, {23, 15}, {24, 8}, {8, 16}, {7, 8}, {8, 7}, {44, 34}},
         {W, W, B, B, B, B, B}},
        // A GUI half the window's size doubles every edge.
        {"GUI of half the window, counter-clockwise culling",
         {32, 24, 2, {4, 20, 8, 4}},
         {{8, 40}, {23, 47}, {24, 40}, {8, 39}, {7, 47}},
         {W, W, B, B, B}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunScene(c.scene, c.points), c.expected) << c.name;
}
