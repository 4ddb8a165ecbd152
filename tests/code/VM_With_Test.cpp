// With statements in bytecode: the instances each target visits, in order,
// and self and other around and inside the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/VMGame.h"
#include "support/VMRun.h"
#include "support/WorldBuilder.h"
#include "world/Instance_Class.h"

namespace {

// The body records self's and other's ids through a test builtin.
std::vector<std::string> s_visits;

void Record(RValue& result, CInstance* self, CInstance* other, int, RValue*)
{
    auto id = [](CInstance* i) { return i == nullptr ? std::string("none") : std::to_string(i->id); };
    s_visits.push_back(id(self) + "/" + id(other));
    RValue_SetReal(&result, 0.0);
}

class VMWith : public testing::Test {
protected:
    // The builtins are registered before the recorder replaces one of them. runner belongs to
    // obj_c (index 2), so a with over obj_a or obj_b does not visit the instance that runs it.
    void SetUp() override
    {
        Builtins_RegisterAll();
        Function_Replace("show_debug_message", Record);
        Variable_InitNameTables(1, 1);
        World_Build({{"obj_a", -100}, {"obj_b", -100}, {"obj_c", -100}});
        runner = World_AddToRoom(100001, 2);
        s_visits.clear();
    }
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        Variable_FreeNameStorage();
        Function_Free();
    }

    // with (target) record(); then record() once more after the with.
    std::vector<std::string> Visit(const std::string& target, CInstance* other = nullptr, bool early = false)
    {
        s_visits.clear();
        std::string source = target + R"(
            pushenv @end
        @body:
            call.i show_debug_message 0
            popz.v
        )";
        // pushenv jumps to @end when there is nothing to visit, and the popenv there goes back to
        // @body while instances remain. The early form leaves after one body through popenv drop
        // and branches over @end, so the second popenv is met only by an empty with.
        source += early ? "popenv drop\nb @after\n@end:\npopenv @body\n@after:\n" : "@end:\npopenv @body\n";
        // The last entry of a normal result comes from this call and shows whether self and other
        // are back.
        source += "call.i show_debug_message 0\npopz.v\n";
        VM_RunSource(source, runner, other);
        return s_visits;
    }

    VMScope vm;
    ErrorCapture errors;
    CInstance* runner = nullptr;
};

using Visits = std::vector<std::string>;

// The two instances of obj_a come in the order they were added, the three of obj_b newest first.
// The closing 100001/none is the record after the with, where the runner has no other. Target -1
// visits the runner itself, so it is both self and other in the body.
TEST_F(VMWith, VisitingOrderByCount)
{
    World_AddToRoom(100011, 0);
    World_AddToRoom(100012, 0);
    World_AddToRoom(100021, 1);
    World_AddToRoom(100022, 1);
    World_AddToRoom(100023, 1);
    EXPECT_EQ(Visit("push.int 0"), (Visits{"100011/100001", "100012/100001", "100001/none"})) << errors.Take();
    EXPECT_EQ(Visit("push.int 1"),
              (Visits{"100023/100001", "100022/100001", "100021/100001", "100001/none"}));
    EXPECT_EQ(Visit("push.int 100022"), (Visits{"100022/100001", "100001/none"}));
    EXPECT_EQ(Visit("push.int -1"), (Visits{"100001/100001", "100001/none"}));
}

TEST_F(VMWith, OtherSwapsAndNothingToVisitSkipsTheBody)
{
    CInstance* other = World_AddToRoom(100050, 0);
    // Target -2 trades places: the body runs as 100050 with the runner as other. The targets after
    // it must give the closing entry alone.
    EXPECT_EQ(Visit("push.int -2", other), (Visits{"100050/100001", "100001/100050"}));
    EXPECT_EQ(Visit("push.int -4", other), (Visits{"100001/100050"}));
    EXPECT_EQ(Visit("push.int 99", other), (Visits{"100001/100050"})) << "an object without definition";
    EXPECT_EQ(Visit("push.int 100999", other), (Visits{"100001/100050"})) << "no such instance";
    // This is the only instance of obj_a, so target 0 now has nothing to visit; it still serves as
    // other.
    other->deactivated = 1;
    EXPECT_EQ(Visit("push.int 0", other), (Visits{"100001/100050"})) << "only deactivated instances";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

TEST_F(VMWith, LeavingEarlyRestoresAndFreesTheList)
{
    // The ids are 100060 to 100064, and with five instances the newest comes first, so leaving
    // after one body records 100064 only.
    for (int32_t id = 100060; id < 100065; ++id) World_AddToRoom(id, 0);
    // The sanitizers see the five-instance list freed.
    EXPECT_EQ(Visit("push.int 0", nullptr, true), (Visits{"100064/100001", "100001/none"}));
}

TEST_F(VMWith, AReturnFromInsideAWithGivesTheCallerItsSelfOtherAndArguments)
{
    for (int32_t id = 100070; id < 100073; ++id) World_AddToRoom(id, 0);
    // leaves(): with (obj_a) return 5, from the first instance visited.
    // caller(a): leaves() twice, once from inside a with of its own; records
    // self and other after each; gives its own argument back.
    VMGame game({
        {"leaves", R"(
            push.int 0
            pushenv @end
        @body:
            push.int 5
            conv.i.v
            ret.v
        @end:
            popenv @body
            push.int 0
            conv.i.v
            ret.v
        )"},
        {"caller", R"(
            call.i 100000 0
            popz.v
            call.i show_debug_message 0
            popz.v
            push.int 100071
            pushenv @end
        @body:
            call.i 100000 0
            popz.v
            call.i show_debug_message 0
            popz.v
        @end:
            popenv @body
            call.i show_debug_message 0
            popz.v
            push.v -13 0
            ret.v
        )"},
    });
    // leaves and caller are functions 100000 and 100001 by their place in the list.
    ASSERT_TRUE(game.ok);
    CInstance* other = World_AddToRoom(100080, 1);
    s_visits.clear();
    RValue result = VM_RunSource("push.int 7\nconv.i.v\ncall.i 100001 1\nret.v", runner, other);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(result.val, 7.0);
    // The middle entry shows that the return inside leaves ends its own with and not the caller's:
    // the caller is still at 100071, with the runner as other.
    EXPECT_EQ(s_visits, (Visits{"100001/100080", "100071/100001", "100001/100080"}));
}

TEST_F(VMWith, LocalAndGlobalAreRefused)
{
    Visit("push.int -7");
    EXPECT_NE(errors.Take().find("Cannot use local in with statement"), std::string::npos);
    Visit("push.int -5");
    EXPECT_NE(errors.Take().find("Cannot use global in with statement"), std::string::npos);
    // Visit empties the list on entry, so this covers the -5 run: neither the body nor the call
    // after the with was reached.
    EXPECT_TRUE(s_visits.empty());
}

} // namespace
