// The level screen's two detail panels (the hardpoints with the targets; the
// gravity, pressure and ship damage) driven whole in an offscreen window of
// 1280 x 720 with the mouse: every text either panel draws keeps clear of the
// rules and tone steps of the art the two share, and the hardpoint values
// stand apart from the rows below them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/Ini_Main.h"
#include "draw/Bitmap.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "game/MenuDrive.h"

using namespace menu_drive;

namespace {

// Three stars on each of the first three Beginner levels: all four open.
void SeedBeginnerStars()
{
    Ini_Open("alpha_stars3");
    for (const char* level : {"1", "2", "3"}) Ini_WriteReal("1", level, 3);
    Ini_Close();
}

// The rows of a panel picture where its tone steps: at least half of the
// inside's columns differ from the row above by more than a faint gradient
// does. A rule two pixels high steps at its first row and below its last.
std::vector<int32_t> ToneSteps(const CBitmap32& art, int32_t inset)
{
    std::vector<int32_t> steps;
    auto channel = [&](int32_t x, int32_t y, int32_t c) {
        return int32_t((art.pixels[size_t(y) * size_t(art.width) + size_t(x)] >> (8 * c)) & 0xFF);
    };
    for (int32_t y = inset + 1; y < art.height - inset; ++y) {
        int32_t stepping = 0;
        for (int32_t x = inset; x < art.width - inset; ++x) {
            int32_t change = 0;
            for (int32_t c = 0; c < 4; ++c) change = std::max(change, std::abs(channel(x, y, c) - channel(x, y - 1, c)));
            if (change > 10) ++stepping;
        }
        if (2 * stepping >= art.width - 2 * inset) steps.push_back(y);
    }
    return steps;
}

struct Panel {
    const char* name;
    double x = 0, y = 0;  // its corner in the room
};

struct Shown {
    int32_t level;
    Shot frame;
    std::vector<Panel> panels;
};

} // namespace

// Each open Beginner level chosen in turn on its level screen: a pixel of
// text (white on the dark panel) lies at least two window pixels from every
// tone step of the panel's art, so no value or label sits on a rule or has
// one pass through it. The art's steps are read from the packed sprite, the
// texts from the window, both placed by the panels' own positions.
TEST_F(MenuFlow, LevelPanelTextsKeepClearOfThePanelsRules)
{
    std::vector<Shown> shown;
    CBitmap32 art;
    s_beforeStart = [] { SeedBeginnerStars(); };
    s_moves = {
        {"start screen", [] { return InRoom(Rm::rm_start_windows) && First(Obj::obj_play_windows) != nullptr; },
         [] { Click(100, 300); }},
        {"zone screen", [] { return Idle() && First(Obj::obj_menu_stage2) != nullptr; }, [] { Click(704, 480); }},
    };
    for (int32_t level = 1; level <= 4; ++level) {
        s_moves.push_back({"level " + std::to_string(level),
                           [] { return Idle() && First(Obj::obj_hardpoint_preview) != nullptr; },
                           [level] { Click(2048 + 256, 48 + 96 * (level - 1)); }});
        s_moves.push_back({"level " + std::to_string(level) + " shown",
                           [level] { return Idle() && Access_GlobalReal(gv::level) == level; },
                           [&, level] {
                               PointerAt(1200, 1400);  // away from every button
                               s_capture = [&, level] {
                                   Shown now{level, ReadFrame(), {{"hardpoints"}, {"world"}}};
                                   const int32_t objects[] = {Obj::obj_hardpoint_preview, Obj::obj_world_preview};
                                   for (size_t k = 0; k < 2; ++k)
                                       if (CInstance* panel = First(objects[k])) {
                                           now.panels[k].x = Access_Builtin(panel, bv::x);
                                           now.panels[k].y = Access_Builtin(panel, bv::y);
                                       }
                                   shown.push_back(std::move(now));
                               };
                           }});
        s_moves.push_back({"level " + std::to_string(level) + " taken",
                           [&shown, level] { return int32_t(shown.size()) == level; }, nullptr});
    }
    s_moves.push_back({"the art", Idle, [&] {
                           const CSprite* sprite = Sprite_Data(Spr::spr_gravity_back);
                           if (sprite != nullptr && !sprite->entries.empty()) GR_TPE_ReadBack(*sprite->entries[0], art);
                       }});
    ASSERT_TRUE(Run());
    ASSERT_FALSE(art.pixels.empty()) << "the panels' art read back";
    ASSERT_EQ(shown.size(), 4u);
    // Within the rim: the rounded outline is no rule.
    constexpr int32_t kInset = 24;
    const std::vector<int32_t> steps = ToneSteps(art, kInset);
    std::vector<std::string> onRules;
    for (const Shown& s : shown) {
        ASSERT_FALSE(s.frame.rgba.empty()) << "level " << s.level;
        const double perRoomX = s.frame.width / 2560.0, perRoomY = s.frame.height / 1440.0;
        EXPECT_EQ(s.frame.width, 1280);
        EXPECT_EQ(s.frame.height, 720);
        for (const Panel& panel : s.panels) {
            int32_t textPixels = 0;
            // By step: the art rows of the text pixels closer to it than two window pixels.
            std::vector<std::pair<int32_t, int32_t>> near(steps.size(), {art.height, -1});
            for (int32_t wy = int32_t((panel.y + kInset) * perRoomY); wy < (panel.y + art.height - kInset) * perRoomY;
                 ++wy)
                for (int32_t wx = int32_t((panel.x + kInset) * perRoomX); wx < (panel.x + art.width - kInset) * perRoomX;
                     ++wx) {
                    const uint8_t* p = &s.frame.rgba[(size_t(wy) * size_t(s.frame.width) + size_t(wx)) * 4];
                    if (std::min({p[0], p[1], p[2]}) < 170) continue;
                    ++textPixels;
                    const double row = (wy + 0.5) / perRoomY - panel.y;  // the pixel's middle in the art's rows
                    for (size_t k = 0; k < steps.size(); ++k)
                        if (std::abs(row - steps[k]) * perRoomY < 2) {
                            near[k].first = std::min(near[k].first, int32_t(row));
                            near[k].second = std::max(near[k].second, int32_t(row));
                        }
                }
            EXPECT_GT(textPixels, 200) << "level " << s.level << ": the " << panel.name << " panel shows no text";
            for (size_t k = 0; k < steps.size(); ++k)
                if (near[k].second >= 0)
                    onRules.push_back("level " + std::to_string(s.level) + ", " + panel.name + " panel: text at rows " +
                                      std::to_string(near[k].first) + " to " + std::to_string(near[k].second) +
                                      " of the art lies on its step at row " + std::to_string(steps[k]));
        }
    }
    std::string list;
    for (const std::string& line : onRules) list += "\n  " + line;
    EXPECT_TRUE(onRules.empty()) << list;

    // The hardpoint values (the lines 64 pixels below the labels at 76, 188
    // and 300) stand apart from the row below them (the next label, or the
    // Targets heading at 400): ten window pixels of panel between the
    // value's text and that row's, where the band's edge lies.
    constexpr double kRowGap = 10;
    struct ValueRow {
        int32_t value, below;  // the value's line and the line of the row below, from the panel's top
    };
    const ValueRow rows[] = {{140, 188}, {252, 300}, {364, 400}};
    std::vector<std::string> crowded;
    for (const Shown& s : shown) {
        const Panel& panel = s.panels[0];
        const double perRoomX = s.frame.width / 2560.0, perRoomY = s.frame.height / 1440.0;
        // The art rows of the text pixels between two lines of the panel: the first and the last.
        auto inked = [&](int32_t top, int32_t bottom) {
            std::pair<double, double> found{art.height, -1};
            for (int32_t wy = int32_t((panel.y + top) * perRoomY); wy < (panel.y + bottom) * perRoomY; ++wy)
                for (int32_t wx = int32_t((panel.x + kInset) * perRoomX); wx < (panel.x + art.width - kInset) * perRoomX;
                     ++wx) {
                    const uint8_t* p = &s.frame.rgba[(size_t(wy) * size_t(s.frame.width) + size_t(wx)) * 4];
                    if (std::min({p[0], p[1], p[2]}) < 170) continue;
                    const double row = (wy + 0.5) / perRoomY - panel.y;
                    found = {std::min(found.first, row), std::max(found.second, row)};
                }
            return found;
        };
        for (const ValueRow& row : rows) {
            const double valueEnds = inked(row.value, row.below).second;
            const double nextStarts = inked(row.below, row.below + 64).first;
            if (valueEnds < 0 || nextStarts >= art.height) continue;
            const double gap = (nextStarts - valueEnds) * perRoomY;
            if (gap < kRowGap)
                crowded.push_back("level " + std::to_string(s.level) + ": the value ending at row " +
                                  std::to_string(int32_t(valueEnds)) + " is " + std::to_string(gap).substr(0, 4) +
                                  " window pixels above the row below, starting at row " +
                                  std::to_string(int32_t(nextStarts)));
        }
    }
    list.clear();
    for (const std::string& line : crowded) list += "\n  " + line;
    EXPECT_TRUE(crowded.empty()) << list;
}
