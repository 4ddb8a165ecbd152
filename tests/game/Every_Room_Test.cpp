// Every room of the embedded game entered as a level of the beginner zone and
// run 300 frames headless: no runtime error, and no instance of whichever room
// is running strays outside it. One test per room, named for it, so a room
// that fails is named and the rooms run side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Game_State.h"
#include "game/Game_Access.h"
#include "game/GameRooms.h"
#include "game/Start_Common.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "shell/IO_Main.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

// The zone screen's Testing card, clicked.
void fsl_Object_obj_zone_training_Mouse_7(CInstance* self, CInstance* other);

namespace {

constexpr int32_t kFrames = 300;

// Instances whose place is not in the room's world: the on-screen key grid
// and thrust indicators follow the view (drawn where the view puts them), the
// menu title slides in from above the screen, and the sandbox's row of ship
// buttons scrolls sideways past the screen's right edge. The level editor's
// ship and goal markers stand just above its room, where it places them, and
// the layout editor's row of ten id buttons runs past its 640-pixel room.
bool OnScreenOnly(int32_t object)
{
    return object == Obj::obj_key_grid || object == Obj::obj_vector_indicator || object == Obj::obj_title ||
           object == Obj::obj_ship_select_training || object == Obj::obj_ship_editor ||
           object == Obj::obj_goal_editor || object == Obj::obj_ui_editor_id;
}

// What the game has set before it enters a room that is only ever entered
// from another: the testing room is opened by the zone screen's Testing card,
// which sets up its zone, ship and gravity; the pause room shows a picture of
// the level it paused.
void BeforeRoom(const std::string& room)
{
    CInstance* self = Room_GetActiveInstance(Run_Room, 0);
    if (room == "rm_testing_select") {
        fsl_Object_obj_zone_training_Mouse_7(self, self);
        return;
    }
    if (room != "rm_pause") return;
    GameTemp picture;
    RValue index;
    RValue_SetReal(&index, double(Spr::spr_wall64));
    Start_CallNamed(self, self, &picture, "sprite_duplicate", {&index});
    Access_SetGlobalReal(gv::back_pause, Game_ToReal(&picture.value));
    Access_SetGlobalReal(gv::RoomBeforePause, Rm::rm_1_5);
}

class EveryRoom : public testing::TestWithParam<std::string> {
protected:
    void TearDown() override { IO_ResetForTests(); }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"every_room"};
};

TEST_P(EveryRoom, RunsWithoutErrorAndKeepsItsInstancesInside)
{
    const std::string room = GetParam();
    std::string strays;
    int32_t framesRun = 0;
    clock.SetStep(1000);
    const int exitCode = level_run::Run(folder, {"3", room.c_str(), kFrames, [&] { BeforeRoom(room); }, [&](int32_t frame) {
        framesRun = frame + 1;
        const CRoom* running = Run_Room;
        if (running == nullptr) return true;
        for (CInstance* i = running->m_Active.GetFirst(); i != nullptr; i = i->room_list_next) {
            if (OnScreenOnly(i->object_index)) continue;
            const double x = Access_Builtin(i, bv::x), y = Access_Builtin(i, bv::y);
            if (x >= 0 && y >= 0 && x <= running->m_Width && y <= running->m_Height) continue;
            if (strays.size() < 2000)
                strays += "room " + std::to_string(g_CurrentRoomIndex) + ": " + std::string(Object_Get(i->object_index)->name ? Object_Get(i->object_index)->name : "?") + " at (" +
                          std::to_string(x) + ", " + std::to_string(y) + ") in frame " + std::to_string(frame) + "\n";
        }
        return true;
    }});
    EXPECT_EQ(exitCode, 0) << room;
    EXPECT_TRUE(errors.Empty()) << room << ": " << errors.Take();
    EXPECT_EQ(strays, "") << room;
    EXPECT_GE(framesRun, kFrames) << room;
}

INSTANTIATE_TEST_SUITE_P(Rooms, EveryRoom, testing::ValuesIn(Game_RoomNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(EveryRoomList, HoldsEveryRoomOfTheGame)
{
    const std::vector<std::string> names = Game_RoomNames();
    EXPECT_EQ(names.size(), 82u);
    EXPECT_EQ(names.front(), "rm_game_start");
    EXPECT_EQ(names.back(), "rm_level_editor");
}

} // namespace
