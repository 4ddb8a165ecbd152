// The blur scripts on the offscreen GL device, in a small game with the
// game's own blur shader: a caller over the right half of a striped backdrop
// blurs that half in its draw-end event and leaves the left half sharp; with
// the application surface switched off there is nothing to copy, and the
// backdrop stays as it was drawn. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/Function_Surface.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/GameExtensions.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"
#include "support/RunMain.h"

namespace {

constexpr int kWidth = 128, kHeight = 64, kHalf = 64, kStripe = 4;

bool s_surfaceOff = false;
int s_steps = 0;
bool s_read = false;
std::vector<uint32_t> s_frame;

void fsl_blur_caller_Create(CInstance* self, CInstance* other)
{
    if (s_surfaceOff) Access_Call(self, other, bf::application_surface_enable, {0});
    GameTemp result;
    fsl_Script_blur_create(self, other, &result, 0, nullptr);
}

// Its own sprite is not drawn: only the blurred copy shows.
void fsl_blur_caller_Draw(CInstance*, CInstance*) {}

void fsl_blur_caller_DrawEnd(CInstance* self, CInstance* other)
{
    GameTemp result;
    fsl_Script_blur_draw(self, other, &result, 0, nullptr);
    Surface_SetTargetDirect(Game_RealToInt32(Access_Builtin(self, bv::application_surface)));
}

void fsl_blur_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps < 4) return;
    s_read = GameRun_ReadFrame(kWidth, kHeight, s_frame);
    g_PendingRoomChange = kRoomChangeEndGame;
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_blur_caller_Create", {fsl_blur_caller_Create}},
    {"fsl_blur_caller_Draw", {fsl_blur_caller_Draw}},
    {"fsl_blur_caller_DrawEnd", {fsl_blur_caller_DrawEnd}},
    {"fsl_blur_watcher_Step", {fsl_blur_watcher_Step}},
};

// The game's own slots and name tables with this test's code.
void FillRecord(GameLinkRecord* record)
{
    Game_InitLinkRecord(record);
    record->gameData = nullptr;
    record->gameDataSize = 0;
    GameRun_FillRecord<s_codeTable>(record);
}

std::string ShaderSource(const char* file)
{
    std::ifstream in(std::string(ORBIT_GAMEDATA_SOURCES) + "/shaders/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One raw page: white and black stripes kStripe pixels wide on the left,
// the caller's plain square on the right. The backdrop (stripes) fills the
// room from two instances; the caller stands over the right half.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddGameHead(form, kWidth, kHeight);
    form.AddEXTN(GameExtensionPackages());
    std::vector<uint8_t> page(size_t(kWidth) * kHeight * 4, 0xFF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kHalf; ++x)
            if ((x / kStripe) % 2 == 1)
                for (int k = 0; k < 3; ++k) page[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(k)] = 0;
    form.AddTXTR({{0, 0, Form_RawImage(kWidth, kHeight, 0, page)}});
    std::vector<FormLabel> entries;
    form.AddTPAG({{0, 0, kHalf, kHeight, 0, 0, kHalf, kHeight, kHalf, kHeight, 0},
                  {kHalf, 0, kHalf, kHeight, 0, 0, kHalf, kHeight, kHalf, kHeight, 0}},
                 &entries);
    std::vector<FormSprite> sprites(2);
    for (int i = 0; i < 2; ++i) {
        sprites[size_t(i)].name = i == 0 ? "spr_stripes" : "spr_panel";
        sprites[size_t(i)].width = kHalf;
        sprites[size_t(i)].height = kHeight;
        sprites[size_t(i)].right = kHalf - 1;
        sprites[size_t(i)].bottom = kHeight - 1;
        sprites[size_t(i)].frames = {entries[size_t(i)]};
    }
    form.AddSPRT(sprites);

    // The blur shader at its index; the slots before and after it empty.
    std::vector<FormShader> shaders(size_t(Shd::kCount));
    for (FormShader& shader : shaders) shader.empty = true;
    FormShader& blur = shaders[size_t(Shd::shd_blur)];
    blur.empty = false;
    blur.name = "shd_blur";
    blur.texts[2] = ShaderSource("engine.vertex.glsl");
    blur.texts[3] = ShaderSource("shd_blur.fragment.glsl");
    form.AddSHDR(shaders);

    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    for (const LinkCodeEntry& entry : s_codeTable) code.entries.push_back({entry.name, 0});
    form.AddCODE(code);
    FormObject backdrop;
    backdrop.name = "obj_backdrop";
    backdrop.sprite = 0;
    backdrop.depth = 10;
    FormObject caller;
    caller.name = "obj_blur_caller";
    caller.sprite = 1;
    caller.events[0] = {{0, {0}}};
    caller.events[8] = {{0, {1}}, {73, {2}}};
    FormObject watcher;
    watcher.name = "obj_watcher";
    watcher.events[3] = {{0, {3}}};
    form.AddOBJT({backdrop, caller, watcher});
    FormRoom room;
    room.name = "rm_blur";
    room.width = kWidth;
    room.height = kHeight;
    room.flags = 1;
    room.views[0] = {1, 0, 0, uint32_t(kWidth), uint32_t(kHeight), 0, 0, uint32_t(kWidth), uint32_t(kHeight),
                     0, 0, 0, 0, uint32_t(-1)};
    room.instances = {{0, 0, 0, 100001}, {kHalf, 0, 0, 100002}, {kHalf, 0, 1, 100003}, {0, 0, 2, 100004}};
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class BlurGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = 0;
        s_read = false;
        s_frame.clear();
        Start(kWidth, kHeight, GameData(), FillRecord);
    }

    // The brightness (red) of a pixel of the frame read back.
    static int At(int x, int y) { return int(s_frame[size_t(y) * kWidth + size_t(x)] & 0xFF); }
    // How far apart the darkest and brightest pixel of a row's span are.
    static int Contrast(int from, int to, int y)
    {
        int lo = 255, hi = 0;
        for (int x = from; x < to; ++x) {
            lo = std::min(lo, At(x, y));
            hi = std::max(hi, At(x, y));
        }
        return hi - lo;
    }

    // The run with the application surface on or off; what it reported.
    std::string RunWith(bool surfaceOff)
    {
        s_surfaceOff = surfaceOff;
        // Reports go to the output console without a box that waits for a click.
        EXPECT_EQ(Run_MainWith({"orbit-courier", "-noerrors", "-game", gameFile}), 0) << debug.Text();
        EXPECT_TRUE(s_read);
        return errors.Take();
    }

    ErrorCapture errors;
};

TEST_F(BlurGL, TheCallersRectangleIsBlurredAndTheRestStaysSharp)
{
    const std::string reported = RunWith(false);
    ASSERT_TRUE(s_read);
    EXPECT_EQ(reported.find("ERROR"), std::string::npos) << reported;
    const int y = kHeight / 2;
    EXPECT_GT(Contrast(8, kHalf - 8, y), 250) << "the left half keeps its stripes";
    // The nine taps, two pixels apart on the diagonal, span two stripes of
    // each colour: what was black or white is grey now.
    EXPECT_LT(Contrast(kHalf + 12, kWidth - 12, y), 90) << "the right half is blurred";
    for (int x = kHalf + 12; x < kWidth - 12; ++x) EXPECT_NEAR(At(x, y), 125, 45) << x;
}

TEST_F(BlurGL, WithoutTheApplicationSurfaceTheBackdropStaysAsDrawn)
{
    const std::string reported = RunWith(true);
    ASSERT_TRUE(s_read);
    EXPECT_NE(reported.find("Trying to use non-existing surface."), std::string::npos) << reported;
    const int y = kHeight / 2;
    EXPECT_GT(Contrast(8, kHalf - 8, y), 250);
    EXPECT_GT(Contrast(kHalf + 8, kWidth - 8, y), 250) << "nothing was copied, so nothing is blurred";
}

} // namespace
