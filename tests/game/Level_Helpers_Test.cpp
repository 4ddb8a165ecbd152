// The small objects a level holds besides its pieces, at work in a level of
// the embedded game (headless): tutorial signs, gravity fields, the shader
// controller, the walls that depend on the ship, the haptics object and the
// full-view overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/LevelRun.h"
#include "game/Ship_Common.h"
#include "shell/IO_Main.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

using namespace ship_game;

namespace {

CInstance* Make(int32_t object, float x, float y)
{
    return Instance_CreateWithEvents(object, x, y);
}

class LevelHelpers : public testing::Test {
protected:
    void Run(std::function<bool(int32_t frame)> watch)
    {
        clock.SetStep(1000);
        ASSERT_EQ(level_run::Run(folder, {"3", "rm_1_5", 200, nullptr, std::move(watch)}), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"level_helpers"};
};

} // namespace

// A sign lower in the room lies over those above it (the room is 5120 high);
// a field pulls down at strength 1 until its creation code says otherwise;
// the shader controller tiles Back_spr every 512 pixels; the haptics object
// finds no vibration on this platform and a click does nothing.
TEST_F(LevelHelpers, SignsFieldsShaderControllerAndHaptics)
{
    double signDepths[2] = {}, mag = 0, dir = 0, tileSize = 0, uvCount = 0, vibrator = -1;
    bool controllerMadeByLevel = false;
    Run([&](int32_t frame) {
        if (frame == 1) {
            signDepths[0] = Access_Builtin(Make(Obj::obj_tut_controls, 100, 100), bv::depth);
            signDepths[1] = Access_Builtin(Make(Obj::obj_gravity_warning, 100, 200), bv::depth);
            CInstance* field = Make(Obj::obj_gravityField, 900, 900);
            mag = Access_Real(field, iv::mag);
            dir = Access_Real(field, iv::dir);
            CInstance* controller = First(Obj::obj_shader_control);
            controllerMadeByLevel = controller != nullptr;
            if (controller != nullptr) {
                tileSize = Access_Real(controller, iv::size);
                RValue* uvs = Access_Var(controller, iv::uvs);
                uvCount = RValue_Kind(uvs) == VALUE_ARRAY ? Access_ItemReal(uvs, 2) - Access_ItemReal(uvs, 0) : -1;
            }
            vibrator = Access_Real(Make(Obj::obj_haptics_doc, 0, 0), iv::vibrator);
            IO_MouseDown(1, 10, 10);
        }
        if (frame == 2) IO_MouseUp(1, 10, 10);
        return frame < 5;
    });
    EXPECT_EQ(signDepths[0], 5019);
    EXPECT_EQ(signDepths[1], 4919);
    EXPECT_EQ(mag, 1);
    EXPECT_EQ(dir, 90);
    EXPECT_TRUE(controllerMadeByLevel) << "the level's controller makes the shader controller";
    EXPECT_EQ(tileSize, 512);
    EXPECT_GT(uvCount, 0) << "the frame's width on its texture page";
    EXPECT_EQ(vibrator, 0);
}

// obj_temp stands unless global.temp is 1; obj_temp2 stands only while it is.
TEST_F(LevelHelpers, TheShipDependentWallsGoByGlobalTemp)
{
    struct Case {
        double temp;
        bool tempStays, temp2Stays;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}};
    struct Seen {
        bool tempThere = false, temp2There = false;
    } seen[2];
    Run([&](int32_t frame) {
        const int32_t round = frame / 4, at = frame % 4;
        if (round >= 2) return false;
        if (at == 0) {
            for (int32_t object : {Obj::obj_temp, Obj::obj_temp2})
                for (CInstance* wall : All(object)) Ship_Destroy(wall, wall, kSelf);
            Access_SetGlobalReal(gv::temp, cases[round].temp);
            Make(Obj::obj_temp, -3000, -3000);
            Make(Obj::obj_temp2, -3000, -2000);
        }
        if (at == 3) {
            seen[round].tempThere = First(Obj::obj_temp) != nullptr;
            seen[round].temp2There = First(Obj::obj_temp2) != nullptr;
        }
        return true;
    });
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].tempThere, cases[i].tempStays) << "temp " << cases[i].temp;
        EXPECT_EQ(seen[i].temp2There, cases[i].temp2Stays) << "temp " << cases[i].temp;
    }
}

// A lost star's overlay lives five frames: its alpha runs 50, 100, 150, 100,
// 50 and it is gone; two stars lost on consecutive steps give two overlays of
// their own. The inside-field overlay keeps its scale at the camera's zoom.
TEST_F(LevelHelpers, TheOverlaysLiveAndScaleAsTheyShould)
{
    std::vector<double> alphas;
    int32_t mostAtOnce = 0;
    double fieldScale = 0;
    CInstance* first = nullptr;
    Run([&](int32_t frame) {
        if (frame == 2) first = Make(Obj::obj_star_loss, 0, 0);
        if (frame == 3) Make(Obj::obj_star_loss, 0, 0);
        if (frame >= 2 && frame < 12) {
            const std::vector<CInstance*> overlays = All(Obj::obj_star_loss);
            mostAtOnce = std::max(mostAtOnce, int32_t(overlays.size()));
            if (std::find(overlays.begin(), overlays.end(), first) != overlays.end())
                alphas.push_back(Access_Builtin(first, bv::image_alpha));
        }
        if (frame == 12) {
            Access_SetGlobalReal(gv::zoom, 1.25);
            Make(Obj::obj_inside_field, 0, 0);
        }
        if (frame == 14) {
            fieldScale = Access_Builtin(First(Obj::obj_inside_field), bv::image_xscale);
            return false;
        }
        return true;
    });
    EXPECT_EQ(alphas, (std::vector<double>{50, 100, 150, 100, 50}));
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(fieldScale, 1.25);
}
