// A headless run of the pieces room rm_pieces, the level pieces' test room
// packed after the game's own rooms (or of another room of the embedded
// game), flown as a level of the beginner zone with ship 3: the
// test sets globals before the room is entered and watches every frame of the
// room until it ends the run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"

namespace pieces_room {

// Frames the run may take at most; every test ends it sooner.
constexpr int32_t kFrameLimit = 400;

inline std::function<void()> s_beforeRoom;         // the globals, before the room is entered
inline std::function<bool(int32_t frame)> s_watch;  // from the room's first frame; false ends the run
inline const char* s_room = "rm_pieces";

// The instance of exactly this object (not a descendant) placed at (x, y).
inline CInstance* PlacedAt(int32_t object, double x, double y)
{
    for (CInstance* instance : ship_game::All(object))
        if (instance->object_index == object && instance->xstart == x && instance->ystart == y) return instance;
    return nullptr;
}

inline double Get(CInstance* instance, int32_t variable)
{
    return Access_Builtin(instance, variable);
}

// A game script run on self (as self and other); its result as a real (-1
// for another kind). The arguments are released.
inline double RunScript(RValue* (*script)(CInstance*, CInstance*, RValue*, int, RValue**), CInstance* self,
                        std::vector<RValue> args = {})
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result;
    RValue_SetUndefined(&result);
    script(self, self, &result, int(pointers.size()), pointers.data());
    const double real = RValue_Kind(&result) == VALUE_REAL ? result.val : -1;
    RValue_Release(&result);
    for (RValue& arg : args) RValue_Release(&arg);
    return real;
}

class PiecesRoom : public testing::Test {
protected:
    void TearDown() override
    {
        s_beforeRoom = nullptr;
        s_watch = nullptr;
        s_room = "rm_pieces";
    }
    // The run's exit code.
    int Run()
    {
        clock.SetStep(1000);
        const bool pieces = std::string(s_room) == "rm_pieces";
        return level_run::Run(folder, {"3", s_room, kFrameLimit, s_beforeRoom, s_watch, false,
                                       pieces ? ORBIT_PIECES_GAME : nullptr});
    }

    // Runs the body once, in the room's third frame, and ends the run.
    void InRoom(const std::function<void()>& body)
    {
        s_watch = [&](int32_t frame) {
            if (frame < 2) return true;
            body();
            return false;
        };
        ASSERT_EQ(Run(), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"pieces_room"};
};

// The same run in the game's training room rm_testing, which holds walls only.
class TrainingRoom : public PiecesRoom {
protected:
    void SetUp() override { s_room = "rm_testing"; }
};

} // namespace pieces_room
