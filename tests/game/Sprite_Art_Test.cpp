// The game's pictures as the packed game data holds them: every sprite is a
// picture rather than a plain box, every ship model has a hull of its own,
// the tutorial signs' words can be read on a 1280x720 window, and the start
// screen's words stand out from the start room's floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"
#include "draw/GR_TextureData.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Link.h"
#include "gpu/GR_Texture.h"
#include "shell/Run_CommandLine.h"
#include "shell/Runner_Form.h"
#include "support/CaptureConsole.h"
#include "support/LoadedGame.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba At(const CBitmap32& image, int32_t x, int32_t y)
{
    // Pages hold blue in the low byte and alpha in the top one.
    const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

CBitmap32 Frame(const CSprite& sprite, int32_t frame)
{
    CBitmap32 image;
    const TPE* entry = size_t(frame) < sprite.entries.size() ? sprite.entries[size_t(frame)] : nullptr;
    if (entry == nullptr || !GR_TPE_ReadBack(*entry, image)) ADD_FAILURE() << sprite.name << " frame " << frame;
    return image;
}

// The relative luminance of an sRGB colour and the contrast ratio of two.
double Luminance(const Rgba& c)
{
    static const std::vector<double> linear = [] {
        std::vector<double> table(256);
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            table[size_t(i)] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return 0.2126 * linear[size_t(c.r)] + 0.7152 * linear[size_t(c.g)] + 0.0722 * linear[size_t(c.b)];
}

double Contrast(const Rgba& a, const Rgba& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A plain box: inside its silhouette the colour hardly changes. Counted as
// neighbouring visible pixels of different colour against the visible
// pixels on the silhouette's edge: a filled shape with an outline has about
// one change for every edge pixel (the outline's inner side), a picture has
// more. Frames with fewer than 64 visible pixels are not judged.
bool Plain(const CBitmap32& image)
{
    const int32_t w = image.width, h = image.height;
    const std::vector<uint32_t>& px = image.pixels;
    auto visible = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h && (px[size_t(y) * w + x] >> 24) != 0; };
    auto differ = [](uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8) return true;
        return false;
    };
    int64_t seen = 0, edge = 0, changes = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!visible(x, y)) continue;
            ++seen;
            const uint32_t p = px[size_t(y) * w + x];
            if (!visible(x + 1, y) || !visible(x - 1, y) || !visible(x, y + 1) || !visible(x, y - 1)) ++edge;
            if (visible(x + 1, y) && differ(p, px[size_t(y) * w + x + 1])) ++changes;
            if (visible(x, y + 1) && differ(p, px[size_t(y + 1) * w + x])) ++changes;
        }
    return seen >= 64 && changes < edge;
}

// The smallest height, in pixels of the sprite, of the bands of rows that
// hold words or pictures of the sign: rows with pixels that stand out (4.5:1)
// from the sign's ground, its most common colour. The sign's rim and the
// outer margin are left out.
int32_t SmallestInkBand(const CBitmap32& image)
{
    std::map<uint32_t, int> counts;
    for (uint32_t p : image.pixels) ++counts[p];
    const uint32_t groundPixel =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    CBitmap32 one(1, 1, 0u);
    one.pixels[0] = groundPixel;
    const Rgba ground = At(one, 0, 0);
    const int32_t insetX = std::max(20, image.width * 8 / 100), insetY = std::max(20, image.height * 8 / 100);
    std::vector<bool> inked;
    for (int32_t y = insetY; y < image.height - insetY; ++y) {
        int ink = 0;
        for (int32_t x = insetX; x < image.width - insetX; ++x)
            if (At(image, x, y).a > 128 && Contrast(At(image, x, y), ground) >= 4.5) ++ink;
        inked.push_back(ink >= 2);
    }
    int32_t smallest = 1 << 30, run = 0;
    for (size_t i = 0; i <= inked.size(); ++i) {
        if (i < inked.size() && inked[i]) {
            ++run;
        } else if (run > 0) {
            smallest = std::min(smallest, run);
            run = 0;
        }
    }
    return smallest;
}

const char* const kHulls[] = {"spr_ship1", "spr_ship2",  "spr_ship3",  "spr_ship4",  "spr_ship5",
                              "spr_ship6", "spr_ship7",  "spr_ship8",  "spr_ship12", "spr_ship13",
                              "spr_ship15", "spr_ship16", "spr_ship21"};
const char* const kSigns[] = {"spr_tut_controls",        "spr_tut_checkpoint",   "spr_tut_docking",
                              "spr_tutorial_losing_stars", "spr_tutorial_loss_state", "spr_tut_targets",
                              "spr_tut_batteries",       "spr_tut_vector_triangle", "spr_tut_angled_gravity",
                              "spr_tut_damage",          "spr_magnetic_field",   "spr_gravity_warning"};

// What the tests read from the embedded game, loaded once as the game loads
// it: whether each frame of each bitmap sprite is plain, frame 0 of the
// hulls, the signs and the title, the first level's view and the start
// room's colour. Reading frames back needs a device to hold the texture
// pages and the image decoders the game's start installs.
struct Packed {
    bool loaded = false;
    std::vector<std::pair<std::string, std::vector<bool>>> plain;  // per sprite, per frame
    std::map<std::string, CBitmap32> pictures;
    float levelViewHeight = 0;
    int32_t startColour = 0;
};

class SpriteArt : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        NullDeviceScope device;
        ScopedConsoleCapture debug{g_pDebugConsole};
        Texture_SetDecoder(Texture_DecodeImage);
        Texture_SetBandDecoder(Texture_DecodeImageBands);
        Variable_Init();
        g_RunnerSwitches.gameFile.clear();
        Runner_SetLinkRecordInit([](GameLinkRecord* record) { Game_InitLinkRecord(record); });
        packed.loaded = RunnerLoadGame() && GameData_ReadHeaders(Runner_GameData(), Runner_GameDataSize()) &&
                        LoadGameData();
        if (packed.loaded) Read();
        Test_FreeLoadedGame();
        Texture_SetDecoder(nullptr);
        Texture_SetBandDecoder(nullptr);
    }
    static void Read()
    {
        for (int32_t i = 0; i < Sprite_Number(); ++i) {
            const CSprite* sprite = Sprite_Data(i);
            if (sprite == nullptr || sprite->kind != kSpriteKindBitmap || sprite->width * sprite->height <= 1) continue;
            std::vector<bool> frames;
            for (int32_t f = 0; f < sprite->frameCount; ++f) {
                CBitmap32 image = Frame(*sprite, f);
                frames.push_back(Plain(image));
                if (f == 0) packed.pictures[sprite->name] = std::move(image);
            }
            packed.plain.push_back({sprite->name, frames});
        }
        if (const CRoom* level = Room_Get(Room_Find("rm_Beginner1"))) packed.levelViewHeight = level->m_Views[0].viewH;
        if (const CRoom* start = Room_Get(Room_Find("rm_start_windows"))) packed.startColour = start->m_Colour;
    }
    static void TearDownTestSuite() { packed = Packed(); }
    void SetUp() override { ASSERT_TRUE(packed.loaded); }

    static const CBitmap32& Picture(const std::string& name)
    {
        static const CBitmap32 none;
        const auto found = packed.pictures.find(name);
        if (found == packed.pictures.end()) ADD_FAILURE() << "no sprite " << name;
        return found == packed.pictures.end() ? none : found->second;
    }

    static Packed packed;
};
Packed SpriteArt::packed;

} // namespace

TEST_F(SpriteArt, EverySpriteIsAPictureNotAPlainBox)
{
    // Drawn plain on purpose, or never drawn at all.
    const std::set<std::pair<std::string, int32_t>> exempt = {
        // The masks of invisible objects: never drawn.
        {"spr_mask", 0}, {"spr_mask2", 0}, {"spr_menu_laser_block", 0}, {"spr_gravityField", 0},
        {"spr_level_select_scroll", 0},
        // Tints and glass laid over the whole view or a picture.
        {"spr_main_menu_back", 0}, {"spr_loading", 0}, {"spr_android_button_combined", 0},
        {"spr_android_button_hor", 0}, {"spr_level_preview_0", 0}, {"spr_level_preview_1", 0},
        {"spr_level_preview_2", 0}, {"spr_level_preview_3", 0}, {"spr_level_preview_training", 0},
        // The bare panel behind no ship; the turn sign that the controls tint.
        {"spr_ship_preview", 0}, {"spr_vector_indicator", 1}};
    const std::set<std::string> tinted = {"spr_star_fill", "spr_star_hollow"};  // drawn in the game's blend colours
    std::vector<std::string> plain;
    for (const auto& [name, frames] : packed.plain) {
        if (tinted.count(name) != 0) continue;
        for (size_t f = 0; f < frames.size(); ++f)
            if (frames[f] && exempt.count({name, int32_t(f)}) == 0) plain.push_back(name + " frame " + std::to_string(f));
    }
    std::string list;
    for (const std::string& name : plain) list += "\n  " + name;
    EXPECT_TRUE(plain.empty()) << "plain boxes:" << list;
}

TEST_F(SpriteArt, EveryShipModelHasAHullOfItsOwn)
{
    // The hull, frame 0 of each model's thrusters sprite, told apart from
    // every other model's: at least a tenth of its pixels differ.
    std::vector<CBitmap32> pictures;
    for (const char* name : kHulls) pictures.push_back(Picture(name));
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            const CBitmap32 &a = pictures[i], &b = pictures[j];
            if (a.width != b.width || a.height != b.height) continue;
            size_t differing = 0;
            for (size_t k = 0; k < a.pixels.size(); ++k) differing += a.pixels[k] != b.pixels[k] ? 1 : 0;
            EXPECT_GE(differing * 10, a.pixels.size()) << kHulls[i] << " looks like " << kHulls[j];
        }
}

TEST_F(SpriteArt, SignWordsReadOnA720pWindow)
{
    // The level rooms show their view on a 1280x720 window; a 14-pixel type's
    // capitals stand 10 pixels tall there.
    ASSERT_GT(packed.levelViewHeight, 0);
    const double onScreen = 720.0 / packed.levelViewHeight;
    for (const char* name : kSigns) {
        const int32_t band = SmallestInkBand(Picture(name));
        EXPECT_GE(band * onScreen, 10.0) << name << ": its smallest line is " << band * onScreen
                                         << " pixels high on the window";
    }
}

TEST_F(SpriteArt, StartTitleStandsOutFromTheStartFloor)
{
    // Every mark of the title (each glyph, the logo) laid over the start
    // room's floor has a part that stands out from it at 4.5:1.
    const int32_t colour = packed.startColour;
    const Rgba floor = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255};
    const CBitmap32& title = Picture("spr_title");
    auto over = [&](int32_t x, int32_t y) {
        const Rgba p = At(title, x, y);
        auto mixed = [&](int c, int f) { return (c * p.a + f * (255 - p.a)) / 255; };
        return Rgba{mixed(p.r, floor.r), mixed(p.g, floor.g), mixed(p.b, floor.b), 255};
    };
    std::vector<int> mark(title.pixels.size(), 0);
    int faint = 0, marks = 0;
    for (int32_t y0 = 0; y0 < title.height; ++y0)
        for (int32_t x0 = 0; x0 < title.width; ++x0) {
            const size_t at = size_t(y0) * size_t(title.width) + size_t(x0);
            if (mark[at] != 0 || At(title, x0, y0).a < 128) continue;
            // One mark: the 8-connected pixels the title covers.
            std::vector<std::pair<int32_t, int32_t>> todo = {{x0, y0}};
            mark[at] = 1;
            int size = 0;
            double best = 1;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                ++size;
                best = std::max(best, Contrast(over(x, y), floor));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= title.width || ny >= title.height) continue;
                        const size_t n = size_t(ny) * size_t(title.width) + size_t(nx);
                        if (mark[n] != 0 || At(title, nx, ny).a < 128) continue;
                        mark[n] = 1;
                        todo.push_back({nx, ny});
                    }
            }
            if (size < 20) continue;
            ++marks;
            if (best < 4.5) {
                ++faint;
                ADD_FAILURE() << "a mark of " << size << " pixels at (" << x0 << ", " << y0
                              << ") stands out at most " << best << ":1";
            }
        }
    EXPECT_GT(marks, 3);
    EXPECT_EQ(faint, 0);
}
