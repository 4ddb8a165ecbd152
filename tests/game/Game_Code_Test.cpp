// The rules every compiled function of the game follows, where they are the
// game's own: counted arguments, repeat counts, with blocks, and the frame
// chain that a runtime error reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"

namespace {

// Has the signature of a built-in function so that it can take the place of string_format; it
// reports an error and leaves the result unset.
void F_FailingFormat(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Error_ReportRuntime("test format failure", false);
}

} // namespace

TEST(GameCode, ArgumentsAreCounted)
{
    GameTemp first, second;
    RValue_SetReal(&first, 1);
    RValue_SetReal(&second, 2);
    RValue* args[] = {&first, &second};
    // An argument within the count comes back as the caller's own pointer, not a copy.
    EXPECT_EQ(Game_Arg(2, args, 1), &second);
    const struct {
        int argc;
        RValue** args;
        int k;
    } missing[] = {{1, args, 1}, {0, nullptr, 0}, {2, args, 2}, {2, args, -1}};
    for (const auto& c : missing) {
        RValue* value = Game_Arg(c.argc, c.args, c.k);
        EXPECT_EQ(RValue_Kind(value), VALUE_UNDEFINED) << c.argc << " arguments, reading " << c.k;
        // Whatever a reader leaves in it, the next one sees undefined.
        RValue_SetString(value, "left behind");
    }
    // The last pass of the loop left a string behind, so this read checks once more that it was
    // wiped.
    EXPECT_EQ(RValue_Kind(Game_Arg(0, nullptr, 0)), VALUE_UNDEFINED);
    RValue_Release(Game_Arg(0, nullptr, 0));
}

TEST(GameCode, RepeatCountIsTakenOnceAsAnInteger)
{
    const struct {
        double count;
        // Fractions are cut, not rounded (3.9 gives 3), negatives give 0, and 3000000000, which is
        // above the int32 limit of 2147483647, gives 0 instead of wrapping.
        int32_t times;
    } cases[] = {{3, 3}, {3.9, 3}, {0, 0}, {-2, 0}, {0.5, 0}, {3000000000.0, 0}};
    for (const auto& c : cases) {
        GameTemp count;
        RValue_SetReal(&count, c.count);
        EXPECT_EQ(Game_RepeatCount(&count), c.times) << c.count;
    }
}

TEST(GameCode, WithRunsTheBodyPerInstanceAndPutsSelfBack)
{
    // The two objects get indices 0 and 1. Caller and callerOther belong to object 1, so a with
    // over object 0 must visit the three targets and neither of them.
    World_Build({{"obj_a", -100}, {"obj_b", -100}});
    CInstance* caller = World_AddToRoom(100001, 1);
    CInstance* callerOther = World_AddToRoom(100002, 1);
    std::vector<CInstance*> targets = {World_AddToRoom(100003, 0), World_AddToRoom(100004, 0),
                                       World_AddToRoom(100005, 0)};
    // Game_With changes these two variables in place, and the body sees the current instance
    // through its by-reference capture of self.
    CInstance* self = caller;
    CInstance* other = callerOther;
    std::vector<CInstance*> visited;
    Game_With(self, other, 0, [&] {
        visited.push_back(self);
        EXPECT_EQ(other, caller);
    });
    EXPECT_EQ(visited.size(), 3u);
    // Only membership is checked; the order of the visits is left open.
    for (CInstance* target : targets)
        EXPECT_NE(std::find(visited.begin(), visited.end(), target), visited.end());
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, callerOther);

    int runs = 0;
    Game_With(self, other, -4, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "noone";
    Game_With(self, other, -1, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "self";
    EXPECT_EQ(self, caller);

    // The room is global state: clearing the pointer keeps later tests from reaching the destroyed
    // room.
    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    Object_Free();
}

TEST_F(EmbeddedGame, ARuntimeErrorInGameCodeShowsTheFrameChain)
{
    int id = -1;
    ASSERT_TRUE(Function_Find("string_format", &id));
    // Keeps the real routine, because the function table outlives this test and must get it back
    // below.
    TRoutine saved = nullptr;
    Function_GetInfo(id, nullptr, &saved, nullptr, nullptr);
    Function_Replace("string_format", F_FailingFormat);

    ErrorCapture errors;
    CInstance* self = new CInstance(100001, 0);
    {
        // This frame stands for the event that calls the script. The braces end it before the
        // chain is checked, so its removal is tested too.
        GameFrame event("fsl_Object_obj_control_Step_0", 3);
        GameTemp time, result;
        RValue_SetReal(&time, 400);
        Game_CallScript(fsl_Script_time_string, self, self, &result, {&time});
    }
    Function_Replace("string_format", saved);
    delete self;

    const std::string report = errors.Take();
    const size_t script = report.find("called from - fsl_Script_time_string (line 9)");
    const size_t event = report.find("called from - fsl_Object_obj_control_Step_0 (line 3)");
    EXPECT_NE(report.find("test format failure"), std::string::npos) << report;
    // Both positions must be found before they are compared, since npos would make the order check
    // meaningless.
    ASSERT_NE(script, std::string::npos) << report;
    ASSERT_NE(event, std::string::npos) << report;
    EXPECT_LT(script, event) << "innermost first";
    EXPECT_EQ(CallStackHead, nullptr) << "the chain is empty again after the event";
}
