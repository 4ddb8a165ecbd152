// What a hit costs the ship (its stars and the star-loss effect), and the
// stored places of the on-screen controls, in the embedded game's training
// room.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "support/BuiltinCall.h"
#include "world/Instance_Class.h"

using namespace pieces_room;
using namespace ship_game;

namespace {

std::string TextOf(CInstance* instance, int32_t slot)
{
    const char* text = RValue_GetStringPtr(Access_Var(instance, slot));
    return text != nullptr ? text : "(no text)";
}

class StarLoss : public TrainingRoom {};

} // namespace

// A hit takes one star and starts the hit cool-down; the last star goes only
// while the level lets the ship die; each hit shows the star-loss effect.
// Once the game is over a hit changes nothing.
TEST_F(StarLoss, AHitCostsAStarUnlessTheGameIsOver)
{
    struct Case {
        const char* what;
        double stars, die;
        bool over;
        double starsAfter, counterAfter;
        size_t effects;
    };
    const Case cases[] = {
        {"three stars", 3, 0, false, 2, 80, 1},
        {"the last star", 1, 0, false, 0, 0, 1},
        {"the last star, kept", 1, 1, false, 1, 0, 1},
        {"the game is over", 3, 0, true, 3, 0, 0},
    };
    InRoom([&] {
        CInstance* ship = First(Obj::obj_ship);
        ASSERT_NE(ship, nullptr);
        for (const Case& c : cases) {
            for (CInstance* effect : All(Obj::obj_star_loss)) Ship_Destroy(effect, effect, effect->id);
            Access_SetReal(ship, iv::stars, c.stars);
            Access_SetReal(ship, iv::collision_count, 80);
            Access_SetReal(ship, iv::collision_counter, 0);
            Access_SetGlobalReal(gv::die, c.die);
            CInstance* over = c.over ? Ship_Create(0, 0, Obj::obj_game_over) : nullptr;
            RunScript(fsl_Script_lose_star, ship, {});
            EXPECT_EQ(Access_Real(ship, iv::stars), c.starsAfter) << c.what;
            EXPECT_EQ(Access_Real(ship, iv::collision_counter), c.counterAfter) << c.what;
            EXPECT_EQ(All(Obj::obj_star_loss).size(), c.effects) << c.what;
            if (over != nullptr) Ship_Destroy(over, over, over->id);
        }
    });
}

// The places the player gave the on-screen controls come from the "UIEditor"
// file, one section per control's thruster index; a control never placed,
// or no file at all, reads 0.
TEST_F(StarLoss, ControlsReadTheirPlacesFromTheLayoutFile)
{
    InRoom([&] {
        CInstance* control = First(Obj::obj_control);
        ASSERT_NE(control, nullptr);
        Access_SetReal(control, iv::tid, 2);
        RunScript(fsl_Script_UIEditorSlider, control, {});
        EXPECT_EQ(Access_Real(control, iv::drawx), 0) << "no file yet";
        EXPECT_EQ(Access_Real(control, iv::drawy), 0) << "no file yet";

        Ini_Open("UIEditor");
        Ini_WriteReal("2", "x", 150.5);
        Ini_WriteReal("2", "y", 60);
        Ini_Close();
        struct Case {
            double tid, x, y;
        } cases[] = {{2, 150.5, 60}, {5, 0, 0}};
        for (const Case& c : cases) {
            Access_SetReal(control, iv::tid, c.tid);
            EXPECT_EQ(RunScript(fsl_Script_UIEditorSlider, control, {}), 0);
            EXPECT_EQ(Access_Real(control, iv::drawx), c.x) << "tid " << c.tid;
            EXPECT_EQ(Access_Real(control, iv::drawy), c.y) << "tid " << c.tid;
        }

        EXPECT_EQ(RunScript(fsl_Script_UIEditor, control, {MakeReal(2), MakeText("y")}), 60);
        EXPECT_EQ(TextOf(control, iv::n), "2");
        EXPECT_EQ(TextOf(control, iv::axis), "y");
        EXPECT_EQ(Access_Real(control, iv::loc), 60);
        EXPECT_EQ(RunScript(fsl_Script_UIEditor, control, {MakeText("3"), MakeText("x")}), 0) << "a control never placed";
        EXPECT_EQ(Ini_Current(), nullptr) << "no ini file is left open";
    });
}
