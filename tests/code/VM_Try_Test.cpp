// Try blocks on the interpreter: a thrown value resumes at the catch or
// finally position of the innermost try block, across script calls and
// across native frames, with the stack of the block; finally blocks run on
// the normal path, after a catch and on a throw, and send on outward the
// exception that brought the run into them. Malformed try forms are refused
// before the code runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/ObjectModelFixture.h"
#include "support/VMGame.h"
#include "support/VMProgramTable.h"
#include "support/VMPrograms.h"
#include "support/VMRun.h"

namespace {

class VMTry : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        Builtins_RegisterAll();
    }
    void TearDown() override
    {
        Function_Free();
        ObjectModelFixture::TearDown();
    }
    VMScope vm;
    ErrorCapture errors;
};

// Enters a try block with the two handler labels ("-1" for none).
std::string Hook(const std::string& catchAt, const std::string& finallyAt)
{
    auto position = [](const std::string& at) { return at == "-1" ? std::string("-1") : at; };
    return "push.int " + position(finallyAt) + "\nconv.i.v\npush.int " + position(catchAt) +
           "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
}
std::string Call(const std::string& name)
{
    return "call.i " + name + " 0\npopz.v\n";
}
// Local 100000 is the sum the programs build; n is added to it.
std::string Add(const std::string& n)
{
    return "push.v local 100000|push.d " + n + "|add.d.v|pop.v.v local 100000\n";
}
std::string AddLocal(const std::string& local)
{
    return "push.v local 100000|push.v local " + local + "|add.v.v|pop.v.v local 100000\n";
}
std::string Throw(const std::string& n)
{
    return "push.d " + n + "\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\n";
}
const std::string kStart = "push.d 0\nconv.d.v\npop.v.v local 100000\n";
const std::string kEnd = "push.v local 100000\nret.v\n";

std::string Describe(const RValue& r)
{
    return RValue_Kind(&r) == VALUE_REAL ? std::to_string(int(r.val)) : "kind " + std::to_string(RValue_Kind(&r));
}

int s_sawUnwinding = 0;

TEST_F(VMTry, ThrownValuesResumeAtTheirHandlersAndFinallyBlocksRunOnEveryPath)
{
    // Script 0 throws its argument from a call of the same run; script 1
    // enters a try block and returns from inside it without leaving it.
    VMGame game({
        {"thrower", "push.v -13 0\ncall.i @@throw@@ 1\npopz.v\npush.d 0\nconv.d.v\nret.v"},
        {"returns_in_try", Hook("@c", "-1") + "push.d 1\nconv.d.v\nret.v\n@c:\npopz.v\npush.d 2\nconv.d.v\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    errors.Take(); // the scripts ran once as the game's set-up, outside any call
    s_sawUnwinding = 0;
    // Argument 1: a native function that calls argument 2, a script-backed
    // function that throws 6; the native routine sees the unwinding.
    std::unique_ptr<CCode> throwsSix = VM_MakeCode(VM_Assemble(Throw("6") + "push.d 0\nconv.d.v\nret.v"));
    CScriptRef* script = JS_MakeBuiltinFunction(nullptr, 0);
    script->m_pCode = throwsSix.get();
    CScriptRef* native = JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
        RValue_SetReal(&r, 100);
        if (argc > 0 && JS_CallIfCallable(nullptr, &r, &args[0], 0, nullptr) == 2) ++s_sawUnwinding;
    }, 1);
    RValue args[3];
    RValue_MakeString(&args[0], "left on the stack");
    JS_SetObjectValue(&args[1], native);
    JS_SetObjectValue(&args[2], script);

    const std::vector<VMProgramCase> programs = {
        {"catch takes the thrown value",
         kStart + Hook("@c", "-1") + Add("1") + Throw("7") + Add("100") + Call("@@try_unhook@@") + kEnd +
             "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") + Call("@@try_unhook@@") +
             AddLocal("100001") + kEnd,
         "8"},
        {"finally after a normal try",
         kStart + Hook("-1", "@f") + Add("1") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@f:\npopz.v\n" +
             Add("10") + Call("@@finish_finally@@") + kEnd,
         "11"},
        {"finally after a catch",
         kStart + Hook("@c", "@f") + Throw("5") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\nb @f\n" +
             "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") + AddLocal("100001") +
             Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@f:\npopz.v\n" + Add("10") +
             Call("@@finish_finally@@") + kEnd,
         "15"},
        {"a rethrow runs the finally, then the outer catch",
         kStart + Hook("@oc", "-1") + Hook("@ic", "@if") + Throw("1") + "b @end\n" +
             "@ic:\npop.v.v local 100001\n" + AddLocal("100001") +
             "push.v local 100001\ncall.i @@throw@@ 1\npopz.v\nb @end\n" + "@if:\npopz.v\n" + Add("10") +
             Call("@@finish_finally@@") + "b @end\n" + "@oc:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
             Call("@@try_unhook@@") + AddLocal("100001") + "@end:\n" + kEnd,
         "12"},
        {"a throw in a called script, leftovers below the call",
         kStart + Hook("@c", "-1") + "push.v -13 0\npush.v local 100000\npush.d 4\nconv.d.v\ncall.i 100000 1\n"
             "add.v.v\nadd.v.v\npopz.v\n" + kEnd + "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
             Call("@@try_unhook@@") + AddLocal("100001") + kEnd,
         "4"},
        {"a throw in a method call, a text left below the call",
         kStart + Hook("@c", "-1") + "push.v -13 0\npush.v -13 2\npush.v -13 2\ncall.v 0 0\npopz.v\npopz.v\n" +
             kEnd + "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") + Call("@@try_unhook@@") +
             AddLocal("100001") + kEnd,
         "6"},
        {"a throw through a native frame",
         kStart + Hook("@c", "-1") + "push.v -13 2\npush.v -13 0\npush.v -13 1\ncall.v 0 1\npopz.v\n" + kEnd +
             "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") + Call("@@try_unhook@@") +
             AddLocal("100001") + kEnd,
         "6"},
        {"a throw leaves an inner block's catch for the outer one's",
         kStart + Hook("@oc", "-1") + Hook("@ic", "-1") + Throw("2") + "b @end\n@ic:\npop.v.v local 100001\n" +
             Throw("30") + "b @end\n@oc:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
             Call("@@try_unhook@@") + AddLocal("100001") + "@end:\n" + kEnd,
         "30"},
        {"uncaught after the finally", kStart + Hook("-1", "@f") + Throw("3") + "push.d 0\nconv.d.v\n@f:\npopz.v\n" +
                                           Call("@@finish_finally@@") + kEnd,
         "Unable to find a handler for exception 3"},
        {"a block that a return left is not taken",
         kStart + "call.i 100001 0\npopz.v\n" + Throw("9") + kEnd, "Unable to find a handler for exception 9"},
    };
    VM_ExpectPrograms(programs, {args[0], args[1], args[2]}, errors, Describe, [](const char* what) {
        EXPECT_FALSE(JS_Unwinding()) << what;
        EXPECT_FALSE(JS_ExceptionPending()) << what;
    });
    EXPECT_EQ(s_sawUnwinding, 2) << "the native routine saw the exception travel, once a run";
    RValue_Release(&args[0]);
}

// A call's try blocks end with the call, however it ends. The script
// `ends` throws 7 before its own block when its argument is true; otherwise it
// enters a block (whose catch answers 99) and ends the way the row says from
// inside it. A later call of it at the same stack place must not find the
// first call's block.
TEST_F(VMTry, EveryWayACallEndsDropsItsTryBlocks)
{
    const struct {
        const char* what;
        std::string ending;
        bool ownRun;  // the ending stops the run: the second call comes in a run of its own
    } rows[] = {
        {"a return", "push.d 1\nconv.d.v\nret.v\n", false},
        {"a return with entries below its value", "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\nret.v\n", false},
        {"exit", "exit.i\n", false},
        {"the end of its code", "", false},
        {"an error", "push.int 1\npush.int 0\ndiv.i.i\npopz.i\n", true},
    };
    for (const auto& row : rows) {
        VMGame game({{"ends", "push.v -13 0\nconv.v.b\nbt @throw\nb @hook\n@c:\npopz.v\npush.d 99\nconv.d.v\n"
                                  "ret.v\n@throw:\n" + Throw("7") + "@hook:\n" + Hook("@c", "-1") + row.ending}});
        ASSERT_TRUE(game.ok) << row.what;
        errors.Take();
        const std::string first = "push.d 0\nconv.d.v\ncall.i 100000 1\npopz.v\n";
        const std::string second = "push.d 1\nconv.d.v\ncall.i 100000 1\nret.v\n";
        std::string reported;
        RValue r;
        if (row.ownRun) {
            r = VM_RunSource(first);
            RValue_Release(&r);
            EXPECT_NE(errors.Take(), "") << row.what << ": the first call stops its run";
            r = VM_RunSource(second);
        } else {
            r = VM_RunSource(first + second);
        }
        reported = errors.Take();
        EXPECT_NE(reported.find("Unable to find a handler for exception 7"), std::string::npos)
            << row.what << ": " << (reported.empty() ? Describe(r) : reported);
        RValue_Release(&r);
        EXPECT_FALSE(JS_Unwinding()) << row.what;
        EXPECT_FALSE(JS_ExceptionPending()) << row.what;
    }
}

// A run that ends, however it ends, leaves no exception behind: each row's
// first run takes an exception into a handler that never finishes it (or is
// stopped on its way there), and the next, unrelated run's try/finally must
// see nothing pending.
TEST_F(VMTry, ARunLeavesNoExceptionForTheNext)
{
    VMGame game({
        // Catches 3 and returns from its catch block.
        {"returns_from_catch", Hook("@c", "-1") + Throw("3") + Call("@@try_unhook@@") +
                                   "push.d 0\nconv.d.v\nret.v\n@c:\npopz.v\npush.d 2\nconv.d.v\nret.v"},
        // Returns from its finally block while 4 travels.
        {"returns_from_finally", Hook("-1", "@f") + Throw("4") + Call("@@try_unhook@@") +
                                     "push.d 0\nconv.d.v\n@f:\npopz.v\npush.d 2\nconv.d.v\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    errors.Take();
    const std::string tryFinally = VM_Gaps(kStart + Hook("-1", "@f") + Call("@@try_unhook@@") +
                                               "push.d 0\nconv.d.v\n@f:\npopz.v\n" + Add("5") +
                                               Call("@@finish_finally@@") + kEnd,
                                           false);
    const struct {
        const char* what;
        std::string first;
        bool limited;  // the branch limit allows the first run no branch
    } rows[] = {
        {"a catch that ends with exit", Hook("@c", "-1") + Throw("1") + "exit.i\n@c:\npopz.v\nexit.i", false},
        {"a catch that ends with ret", Hook("@c", "-1") + Throw("1") + "exit.i\n@c:\npopz.v\npush.d 2\nconv.d.v\nret.v",
         false},
        {"a finally that returns while the exception travels",
         Hook("-1", "@f") + Throw("1") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@f:\npopz.v\npush.d 2\n"
             "conv.d.v\nret.v",
         false},
        {"a catch that the code falls off the end of", Hook("@c", "-1") + Throw("1") + "exit.i\n@c:\npopz.v\n",
         false},
        {"a catch resumption stopped by the branch limit",
         Hook("@c", "-1") + Throw("1") + "exit.i\n@c:\npopz.v\n" + Call("@@finish_catch@@"), true},
        {"a called script's catch that returns, then a try/finally in the same run",
         "call.i 100000 0\npopz.v\n" + tryFinally, false},
        {"a called script's finally that returns, then a try/finally in the same run",
         "call.i 100001 0\npopz.v\n" + tryFinally, false},
    };
    for (const auto& row : rows) {
        if (row.limited) g_VMBranchLimit = g_VMBranchCounter;
        RValue r = VM_RunSource(row.first);
        g_VMBranchLimit = UINT64_MAX;
        std::string reported = errors.Take();
        if (row.first.find(tryFinally) != std::string::npos) {
            EXPECT_EQ(reported, "") << row.what;
            EXPECT_EQ(Describe(r), "5") << row.what << ": the same run goes on with nothing pending";
        }
        RValue_Release(&r);
        EXPECT_FALSE(JS_Unwinding()) << row.what;
        EXPECT_FALSE(JS_ExceptionPending()) << row.what;
        r = VM_RunSource(tryFinally);
        reported = errors.Take();
        EXPECT_EQ(reported.empty() ? Describe(r) : reported, "5") << row.what;
        RValue_Release(&r);
    }
}

// The builtin of the name called as compiled code calls it, outside any run.
void CallAsCompiledCode(const char* name, std::vector<RValue> args)
{
    int id = -1;
    ASSERT_TRUE(Function_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValue result;
    RValue_SetUndefined(&result);
    Code_CallBuiltinByIndex(nullptr, nullptr, result, int(args.size()), id, pointers.data());
    RValue_Release(&result);
}

RValue Real(double d)
{
    RValue r;
    RValue_SetReal(&r, d);
    return r;
}

int s_innerSawUnwinding = 0;

// Compiled code has no handlers of its own: an exception that its call of a
// builtin throws ends the game when its outermost call returns, with the
// fatal error a run's own uncaught exception gives, and nothing of it is left
// for later calls or the next run. A builtin call nested in another leaves it
// to the outer one, and compiled code that an interpreter run called leaves
// it to that run's handlers.
TEST_F(VMTry, AnExceptionCompiledCodeLeavesEndsTheGameWithItsOutermostCall)
{
    s_innerSawUnwinding = 0;
    Function_Add("throws_inside", [](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetUndefined(&r);
        CallAsCompiledCode("@@throw@@", {Real(3)});
        if (JS_Unwinding()) ++s_innerSawUnwinding;
    }, 0, 0);
    const std::string next = VM_Gaps(kStart + Add("5") + kEnd, false);
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } rows[] = {
        {"@@new@@", {}, "Unable to find a handler for exception Trying to find a constructor which does not exist"},
        {"@@new@@", {Real(1)}, "Unable to find a handler for exception Trying to construct something which isn't an object"},
        {"@@instanceof@@", {Real(1), Real(1)},
         "Unable to find a handler for exception Trying to look for instances of something which isn't an object"},
        {"@@throw@@", {Real(7)}, "Unable to find a handler for exception 7"},
        {"throws_inside", {}, "Unable to find a handler for exception 3"},
    };
    for (const auto& row : rows) {
        const std::string what = std::string(row.name) + " of " + std::to_string(row.args.size());
        CallAsCompiledCode(row.name, row.args);
        EXPECT_FALSE(JS_Unwinding()) << what;
        EXPECT_FALSE(JS_ExceptionPending()) << what;
        EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode) << what << ": the game ends";
        EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd) << what;
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find("FATAL ERROR"), std::string::npos) << what << ": " << reported;
        EXPECT_NE(reported.find(row.report), std::string::npos) << what << ": " << reported;
        EXPECT_EQ(reported.find("ERROR", reported.find(row.report)), std::string::npos) << what << ": once";
        RValue r = VM_RunSource(next);
        EXPECT_EQ(errors.Take(), "") << what;
        EXPECT_EQ(Describe(r), "5") << what;
        RValue_Release(&r);
    }
    EXPECT_EQ(s_innerSawUnwinding, 1) << "the nested call left the exception travelling";

    // Native code that keeps its calls' exceptions drops them itself.
    {
        JS_CallBarrier barrier;
        CallAsCompiledCode("@@throw@@", {Real(8)});
        EXPECT_TRUE(JS_Unwinding()) << "left for the native code behind the barrier";
        RValue dropped;
        JS_Catch(&dropped);
        RValue_Release(&dropped);
    }
    EXPECT_EQ(g_ErrorExitCode, 0);
    EXPECT_EQ(errors.Take(), "");

    // A native function a run calls, throwing 4 as compiled code does.
    RValue native;
    JS_SetObjectValue(&native, JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetUndefined(&r);
        CallAsCompiledCode("@@throw@@", {Real(4)});
    }, 0));
    const std::string run = kStart + Hook("@c", "-1") + "push.v -13 0\npush.v -13 0\ncall.v 0 0\npopz.v\n" +
                            Call("@@try_unhook@@") + kEnd + "@c:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
                            Call("@@try_unhook@@") + AddLocal("100001") + kEnd;
    RValue r = VM_RunSource(VM_Gaps(run, false), nullptr, nullptr, {native});
    EXPECT_EQ(g_ErrorExitCode, 0);
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(Describe(r), "4") << "the run's handler took it";
    RValue_Release(&r);
    EXPECT_FALSE(JS_Unwinding());
    EXPECT_FALSE(JS_ExceptionPending());
}

// An exception that no run takes ends the game with a fatal error that names
// it (an error object by its message, any other value by its text) and the
// call stack it carries: a headless run ends with a fatal error's exit code,
// not the interpreter's own, and the runs stop where they stand. While the
// debugger evaluates an expression it only fails that evaluation. Nothing of
// it is left for the next run.
TEST_F(VMTry, AnExceptionNoRunTakesEndsTheGameWithAFatalError)
{
    VMGame game({{"throws", Throw("7") + "push.d 0\nconv.d.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    errors.Take();
    const std::string next = VM_Gaps(kStart + Add("5") + kEnd, false);
    const struct {
        const char* what;
        std::string source;
        const char* report;
    } rows[] = {
        {"a throw in the run", kStart + Throw("3") + Add("100") + kEnd,
         "Unable to find a handler for exception 3\nNO CALLSTACK\n"},
        {"a throw in a called script", kStart + Call("100000") + Add("100") + kEnd,
         "Unable to find a handler for exception 7\nNO CALLSTACK\n"},
        {"a script error", kStart + Call("@@new@@") + Add("100") + kEnd,
         "Unable to find a handler for exception Trying to find a constructor which does not exist\n"},
    };
    for (const auto& row : rows) {
        RValue r = VM_RunSource(VM_Gaps(row.source, false));
        EXPECT_NE(Describe(r), "100") << row.what << ": the run stops at the throw";
        RValue_Release(&r);
        EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode) << row.what;
        EXPECT_EQ(g_PendingRoomChange, kRoomChangeErrorEnd) << row.what;
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find("FATAL ERROR"), std::string::npos) << row.what << ": " << reported;
        EXPECT_NE(reported.find(row.report), std::string::npos) << row.what << ": " << reported;
        EXPECT_FALSE(JS_Unwinding()) << row.what;
        EXPECT_FALSE(JS_ExceptionPending()) << row.what;
        r = VM_RunSource(next);
        EXPECT_EQ(errors.Take(), "") << row.what;
        EXPECT_EQ(Describe(r), "5") << row.what;
        RValue_Release(&r);
    }

    g_ErrorSilent = true;
    RValue r = VM_RunSource(VM_Gaps(rows[1].source, false));
    g_ErrorSilent = false;
    RValue_Release(&r);
    EXPECT_TRUE(g_ErrorFlag) << "the evaluation fails";
    EXPECT_EQ(g_ErrorExitCode, 0) << "the game goes on";
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeNone);
    EXPECT_FALSE(JS_Unwinding());
    EXPECT_FALSE(JS_ExceptionPending());
    EXPECT_EQ(errors.Take(), "");
}

// A handler block sends on only the exception that brought the run into
// it, however the blocks nest and wherever the catch block finishes: a
// try/finally reached on its normal path from inside a catch block (its own,
// a called script's, or one that native code calls back) sends nothing on,
// and a finally block that throws and catches an exception of its own still
// sends on the one it took. (The last row: a script called with nothing on
// its caller's stack throws to the caller's try as any other.)
TEST_F(VMTry, AHandlerSendsOnOnlyTheExceptionItTook)
{
    const std::string tryFinally = Hook("-1", "@f") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@f:\npopz.v\n";
    // Throws 2 and catches it.
    const std::string catchesTwo = Hook("@ic", "-1") + Throw("2") + Call("@@try_unhook@@") + "b @after\n@ic:\npopz.v\n" +
                                   Call("@@finish_catch@@") + Call("@@try_unhook@@") + "@after:\n";
    VMGame game({
        {"normal_finally", VM_Gaps(kStart + tryFinally + Add("5") + Call("@@finish_finally@@") + kEnd, false)},
        {"finally_catches_its_own", Hook("-1", "@f") + Throw("7") + Call("@@try_unhook@@") +
                                        "push.d 0\nconv.d.v\n@f:\npopz.v\n" + catchesTwo +
                                        Call("@@finish_finally@@") + "push.d 0\nconv.d.v\nret.v"},
        {"throws_three", Throw("3") + "push.d 0\nconv.d.v\nret.v"},
        {"catches_its_own", catchesTwo + "push.d 0\nconv.d.v\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    errors.Take();
    // Argument 0: native code that calls argument 1 and answers what it
    // answered; argument 1: a script function with a plain try/finally.
    std::unique_ptr<CCode> finallyCode = VM_MakeCode(VM_Assemble(
        tryFinally + Call("@@finish_finally@@") + "push.d 77\nconv.d.v\nret.v"));
    CScriptRef* script = JS_MakeBuiltinFunction(nullptr, 0);
    script->m_pCode = finallyCode.get();
    CScriptRef* native = JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
        if (argc > 0) JS_CallIfCallable(nullptr, &r, &args[0], 0, nullptr);
    }, 1);
    RValue args[2];
    JS_SetObjectValue(&args[0], native);
    JS_SetObjectValue(&args[1], script);

    // The outer catch adds what it took to the sum.
    const std::string outerCatch = "@oc:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
                                   Call("@@try_unhook@@") + AddLocal("100001") + kEnd;
    // A catch block of 1 that finishes at its end, around the row's code.
    auto inCatch = [](const std::string& body) {
        return kStart + Hook("@c", "-1") + Throw("1") + Call("@@try_unhook@@") + kEnd + "@c:\npopz.v\n" + body +
               Call("@@finish_catch@@") + Call("@@try_unhook@@") + kEnd;
    };
    // A finally block entered by a throw of 7, around the row's code, under
    // an outer try; the run goes on past the finally only when it sends nothing on.
    auto inFinally = [&](const std::string& body) {
        return kStart + Hook("@oc", "-1") + Hook("-1", "@f") + Throw("7") + Call("@@try_unhook@@") +
               "push.d 0\nconv.d.v\n@f:\npopz.v\n" + body + Call("@@finish_finally@@") + Add("100") +
               Call("@@try_unhook@@") + kEnd + outerCatch;
    };
    const std::string innerFinally = Hook("-1", "@g") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@g:\npopz.v\n";
    const std::vector<VMProgramCase> programs = {
        {"a try/finally inside a catch block",
         inCatch(innerFinally + Add("5") + Call("@@finish_finally@@")), "5"},
        {"a catch block that calls a script with a try/finally",
         inCatch("call.i 100000 0\npop.v.v local 100001\n" + AddLocal("100001")), "5"},
        {"a catch block whose native call runs a script function with a finally",
         inCatch("push.v -13 1\npush.v -13 0\npush.v -13 0\ncall.v 0 1\npop.v.v local 100001\n" +
                 AddLocal("100001")),
         "77"},
        {"a finally that throws and catches its own", inFinally(catchesTwo), "7"},
        {"a finally whose call throws and catches its own", inFinally("call.i 100003 0\npopz.v\n"), "7"},
        {"a called script's finally that throws and catches its own",
         kStart + Hook("@oc", "-1") + "call.i 100001 0\npopz.v\n" + Add("100") + Call("@@try_unhook@@") + kEnd +
             outerCatch,
         "7"},
        {"a try/finally inside a finally entered by a throw",
         inFinally(innerFinally + Add("10") + Call("@@finish_finally@@") + Add("1000")), "1017"},
        {"a script called with nothing on the stack throws to the caller's try",
         kStart + Hook("@oc", "-1") + "call.i 100002 0\npopz.v\n" + Add("100") + Call("@@try_unhook@@") + kEnd +
             outerCatch,
         "3"},
    };
    VM_ExpectPrograms(programs, {args[0], args[1]}, errors, Describe, [](const char* what) {
        EXPECT_FALSE(JS_Unwinding()) << what;
        EXPECT_FALSE(JS_ExceptionPending()) << what;
    });
}

// A finally block that the code leaves by a branch (a break or continue out
// of it) is over: the end of a finally block around it sends on what brought
// the run into that outer block, not what brought it into the one left, and
// a loop that leaves its finally block so on every round keeps no record of
// the rounds before.
TEST_F(VMTry, AFinallyBlockLeftByABranchIsOver)
{
    // The finally block of a try (whose body throws the given value, or
    // none), left by a branch past its end.
    auto leftFinally = [](const std::string& thrown) {
        return Hook("-1", "@g") + (thrown.empty() ? "" : Throw(thrown)) + Call("@@try_unhook@@") +
               "push.d 0\nconv.d.v\n@g:\npopz.v\nb @out\n" + Call("@@finish_finally@@") + "@out:\n";
    };
    // A finally block entered by a throw of 7, around the row's code, under
    // an outer try whose catch adds what it took.
    auto inFinally = [](const std::string& body) {
        return kStart + Hook("@oc", "-1") + Hook("-1", "@f") + Throw("7") + Call("@@try_unhook@@") +
               "push.d 0\nconv.d.v\n@f:\npopz.v\n" + body + Call("@@finish_finally@@") + Add("100") +
               Call("@@try_unhook@@") + kEnd + "@oc:\npop.v.v local 100001\n" + Call("@@finish_catch@@") +
               Call("@@try_unhook@@") + AddLocal("100001") + kEnd;
    };
    const std::vector<VMProgramCase> programs = {
        {"a finally on the normal path left inside one entered by a throw", inFinally(leftFinally("")), "7"},
        {"a finally entered by a throw of 2 left inside one entered by 7", inFinally(leftFinally("2")), "7"},
        {"the same, inside a finally on the normal path inside",
         inFinally(Hook("-1", "@h") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@h:\npopz.v\n" +
                   leftFinally("2") + Call("@@finish_finally@@")),
         "7"},
    };
    VM_ExpectPrograms(programs, {}, errors, Describe, [](const char* what) {
        EXPECT_FALSE(JS_Unwinding()) << what;
        EXPECT_FALSE(JS_ExceptionPending()) << what;
    });

    // for (i = 0; i < 1000; ++i) try {} finally { continue } then the
    // records the run keeps, read by native code; the finally block ends
    // with its @@finish_finally@@ past the branch, or without one, or is laid
    // out before its try block, inside nine try blocks or none.
    RValue args[1];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, double(VM_CurrentFrame->tries.size()));
    }, 0));
    const std::string loop = "@loop:\npush.v local 100000\npush.d 1000\nconv.d.v\nset.v.v lt\nbf @done\n" + Add("1") +
                             Hook("-1", "@g") + Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n";
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += Hook("@c", "-1");
    const struct {
        const char* what;
        std::string code;
        const char* records;
    } layouts[] = {
        {"ended", loop + "@g:\npopz.v\nb @loop\n" + Call("@@finish_finally@@") + "b @loop\n", "1"},
        {"without an end", loop + "@g:\npopz.v\nb @loop\n", "1"},
        {"laid out before its try block", "b @loop\n@g:\npopz.v\nb @loop\n" + loop + "b @g\n", "1"},
        {"laid out before its try block, inside nine", nine + "b @loop\n@g:\npopz.v\nb @loop\n" + loop + "b @g\n",
         "10"},
    };
    for (const auto& layout : layouts) {
        RValue r = VM_RunSource(VM_Gaps(kStart + layout.code +
                                            "@done:\npush.v -13 0\npush.v -13 0\ncall.v 0 0\nret.v\n"
                                            "@c:\npopz.v\npush.d -1\nconv.d.v\nret.v\n",
                                        false),
                                nullptr, nullptr, {args[0]});
        const std::string reported = errors.Take();
        EXPECT_EQ(reported.empty() ? Describe(r) : reported, layout.records)
            << "records kept after 1000 rounds, " << layout.what;
        RValue_Release(&r);
    }

    // The same loop, laid out before its try block, in a script (argument 0
    // the rounds, argument 1 the counting function) whose finally block calls
    // the script again for one round: the calls inside enter the same try
    // block, deeper, on every round, and the script's own call still keeps one.
    const std::string rounds =
        kStart + "b @loop\n@g:\npopz.v\npush.v -13 0\npush.d 1\nconv.d.v\nset.v.v gt\nbf @loop\n"
                 "push.v -13 1\npush.d 1\nconv.d.v\ncall.i 100000 2\npopz.v\nb @loop\n"
                 "@loop:\npush.v local 100000\npush.v -13 0\nset.v.v lt\nbf @done\n" + Add("1") + Hook("-1", "@g") +
        Call("@@try_unhook@@") + "push.d 0\nconv.d.v\nb @g\n@done:\npush.v -13 1\npush.v -13 1\ncall.v 0 0\nret.v\n";
    VMGame game({{"rounds", VM_Gaps(rounds, false)}});
    ASSERT_TRUE(game.ok);
    errors.Take();
    RValue r = VM_RunSource("push.v -13 0\npush.d 1000\nconv.d.v\ncall.i 100000 2\nret.v\n", nullptr, nullptr, {args[0]});
    const std::string reported = errors.Take();
    EXPECT_EQ(reported.empty() ? Describe(r) : reported, "1") << "records kept after 1000 rounds that each call the script";
    RValue_Release(&r);
}

// A finally block entered by a throw of 1 sends it on at its end however the
// code lays the block and its end out, and whatever the blocks inside it
// left behind: the catch at depth 0 around each row takes 1, and with no try
// around the row the run ends there, unhandled. Each row goes on to answer
// -1 only when the exception is lost.
TEST_F(VMTry, AFinallyBlockSendsOnItsExceptionHoweverTheCodeIsLaidOut)
{
    VMGame game({{"ends_a_finally", Call("@@finish_finally@@") + "push.d 0\nconv.d.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    errors.Take();
    const std::string unhook = Call("@@try_unhook@@"), finish = Call("@@finish_finally@@"),
                      finishCatch = Call("@@finish_catch@@");
    // Leaves a try body on its normal path, into its finally block.
    const std::string leave = unhook + "push.d 0\nconv.d.v\n";
    // A try block whose body throws 1, and the start of its finally block.
    auto throwsOne = [&](const std::string& at) { return Hook("-1", at) + Throw("1") + leave + at + ":\npopz.v\n"; };
    const struct {
        const char* what;
        std::string code;
    } rows[] = {
        {"the end laid out before the block",
         "b @try\n@end:\n" + finish + "b @out\n@try:\n" + throwsOne("@f") + "b @end\n@out:\n"},
        {"two ends on two paths, the second taken",
         throwsOne("@f") + "push.int 1\nconv.i.b\nbt @second\n" + finish + "b @out\n@second:\n" + finish + "@out:\n"},
        {"a block that branches back to a try/catch laid out before it",
         "b @try\n@inner:\n" + Hook("@ic", "-1") + Throw("2") + unhook + "b @back\n@ic:\npopz.v\n" + finishCatch +
             unhook + "b @back\n@try:\n" + throwsOne("@f") + "b @inner\n@back:\n" + finish},
        {"the end in a called script", throwsOne("@f") + Call("100000")},
        {"one end for two blocks",
         "push.d 0\nconv.d.v\npop.v.v local 100002\n" + Hook("-1", "@f1") + leave + "@f1:\npopz.v\n@end:\n" +
             finish + "push.v local 100002\nconv.v.b\nbt @out\npush.d 1\nconv.d.v\npop.v.v local 100002\n" +
             throwsOne("@f2") + "b @end\n@out:\n"},
        {"an unused copy of an inner block's end inside its try body, as a return lays it out",
         throwsOne("@f") + Hook("-1", "@g") + "push.int 0\nconv.i.b\nbf @body\n" + unhook + finish +
             "push.d 5\nconv.d.v\nret.v\n@body:\n" + leave + "@g:\npopz.v\n" + finish + finish},
        {"a catch block inside that falls into the end",
         throwsOne("@f") + Hook("@ic", "-1") + Throw("2") + unhook + "b @end\n@ic:\npopz.v\n" + finishCatch +
             "@end:\n" + finish},
        {"a catch block inside that leaves a loop by a branch",
         throwsOne("@f") + "@loop:\n" + Hook("@ic", "-1") + Throw("2") + unhook + "b @loop\n@ic:\npopz.v\n" +
             finishCatch + "b @after\n@after:\n" + finish},
        {"a try block inside that leaves a loop by a branch",
         throwsOne("@f") + "@loop:\n" + Hook("@ic", "-1") + "b @after\n" + unhook + "b @loop\n@ic:\npopz.v\n" +
             finishCatch + unhook + "b @loop\n@after:\n" + finish},
        {"a try block inside that falls into the end",
         throwsOne("@f") + Hook("@ic", "-1") + "push.int 1\nconv.i.b\nbt @end\n" + unhook + "b @end\n@ic:\npopz.v\n" +
             finishCatch + unhook + "@end:\n" + finish},
    };
    const std::string lost = "push.d -1\nconv.d.v\nret.v\n";
    for (const auto& row : rows) {
        RValue r = VM_RunSource(Hook("@oc", "-1") + row.code + lost + "@oc:\npop.v.v local 100001\n" + finishCatch +
                                unhook + "push.v local 100001\nret.v\n");
        std::string reported = errors.Take();
        EXPECT_EQ(reported.empty() ? Describe(r) : reported, "1") << row.what << ", under a catch";
        RValue_Release(&r);
        r = VM_RunSource(row.code + lost);
        reported = errors.Take();
        EXPECT_NE(reported.find("Unable to find a handler for exception 1"), std::string::npos)
            << row.what << ", with no try around: " << (reported.empty() ? Describe(r) : reported);
        RValue_Release(&r);
        EXPECT_FALSE(JS_Unwinding()) << row.what;
        EXPECT_FALSE(JS_ExceptionPending()) << row.what;
    }
}

// One end laid out for a finally block and the block around it, which shows
// no end of its own, ends both: it sends on the inner block's exception, else
// the outer's. Each row runs alone and inside a try/catch whose catch answers
// what it took; the run answers -1 when it goes on past the end. A return
// laid out as compiled code lays one out (after the unhooks of the blocks it
// leaves) is the outer block's last statement, and drops its exception.
TEST_F(VMTry, OneEndForTwoNestedFinallyBlocksEndsBoth)
{
    const std::string unhook = Call("@@try_unhook@@"), finish = Call("@@finish_finally@@");
    // A try block whose body throws the given value (or none), and the start
    // of its finally block.
    auto enter = [&](const std::string& at, const std::string& thrown) {
        return Hook("-1", at) + (thrown.empty() ? "" : Throw(thrown)) + unhook + "push.d 0\nconv.d.v\n" + at +
               ":\npopz.v\n";
    };
    const std::string goesOn = "push.d -1\nconv.d.v\n";
    const std::string uncaught = "Unable to find a handler for exception ";
    const struct {
        const char* what;
        std::string code;  // "LEAVE" stands for the unhook of the try/catch around, when there is one
        const char* alone;
        const char* underACatch;
    } rows[] = {
        {"the blocks of 1 and of nothing", enter("@f1", "1") + enter("@f2", "") + finish + goesOn + "ret.v\n",
         "-1", "1"},
        {"the blocks of 1 and of 2", enter("@f1", "1") + enter("@f2", "2") + finish + goesOn + "ret.v\n",
         "uncaught 2", "2"},
        {"the blocks of nothing and of 2", enter("@f1", "") + enter("@f2", "2") + finish + goesOn + "ret.v\n",
         "uncaught 2", "2"},
        {"three blocks, the outermost of 1",
         enter("@f0", "1") + enter("@f1", "") + enter("@f2", "") + finish + goesOn + "ret.v\n", "-1", "1"},
        {"a block of 3 left by a branch between them",
         enter("@f1", "1") + enter("@g", "3") + "b @out\n" + finish + "@out:\n" + enter("@f2", "") + finish +
             goesOn + "ret.v\n",
         "-1", "1"},
        {"then a branch on, and the end of the code",
         enter("@f1", "1") + enter("@f2", "") + finish + "b @next\n@next:\npush.d 0\nconv.d.v\npopz.v\n",
         "uncaught 1", nullptr},
        {"then a return laid out as compiled", enter("@f1", "1") + enter("@f2", "") + finish + "LEAVE" + goesOn +
                                                    "ret.v\n",
         "-1", "-1"},
    };
    for (const auto& row : rows) {
        for (const bool caught : {false, true}) {
            if (caught && row.underACatch == nullptr) continue;
            std::string code = row.code;
            const size_t leave = code.find("LEAVE");
            if (leave != std::string::npos) code.replace(leave, 5, caught ? unhook : "");
            const std::string source =
                caught ? Hook("@oc", "-1") + code + unhook + goesOn + "ret.v\n@oc:\npop.v.v local 100001\n" +
                             Call("@@finish_catch@@") + unhook + "push.v local 100001\nret.v\n"
                       : code;
            RValue r = VM_RunSource(VM_Gaps(source, false));
            const std::string reported = errors.Take();
            const size_t at = reported.find(uncaught);
            const std::string got = reported.empty()           ? Describe(r)
                                    : at == std::string::npos ? reported
                                                              : "uncaught " + reported.substr(at + uncaught.size(), 1);
            EXPECT_EQ(got, caught ? row.underACatch : row.alone) << row.what << (caught ? ", under a catch" : ", alone");
            RValue_Release(&r);
            EXPECT_FALSE(JS_Unwinding()) << row.what;
            EXPECT_FALSE(JS_ExceptionPending()) << row.what;
        }
    }
}

// The exception a finally block holds to send on is the run's, through a
// collection made while another exception, thrown and caught inside the
// block, has taken its place as the current one.
TEST_F(VMTry, AFinallyBlocksExceptionLivesThroughACollection)
{
    g_ObjectModelFlag = true;
    RValue args[1];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, GC_Collect());
    }, 0));
    GC_FrameRoots kept(args, 1);
    // Local 100000: what the collection freed; -1 when the outer catch is not reached.
    RValue r = VM_RunSource(
        VM_Gaps(kStart + Hook("@oc", "-1") + Hook("-1", "@f") + "call.i @@NewObject@@ 0\ncall.i @@throw@@ 1\npopz.v\n" +
                    Call("@@try_unhook@@") + "push.d 0\nconv.d.v\n@f:\npopz.v\n" + Hook("@ic", "-1") + Throw("2") +
                    Call("@@try_unhook@@") + "b @after\n@ic:\npopz.v\n" + Call("@@finish_catch@@") +
                    Call("@@try_unhook@@") + "@after:\npush.v -13 0\npush.v -13 0\ncall.v 0 0\n"
                    "pop.v.v local 100000\n" + Call("@@finish_finally@@") + "push.d -1\nconv.d.v\nret.v\n" +
                    "@oc:\npopz.v\n" + Call("@@finish_catch@@") + Call("@@try_unhook@@") + kEnd,
                false),
        nullptr, nullptr, {args[0]});
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(Describe(r), "0") << "the collection freed the held exception";
    RValue_Release(&r);
    EXPECT_FALSE(JS_Unwinding());
    EXPECT_FALSE(JS_ExceptionPending());
}

// A throw at the bottom of a deep recursion whose every call keeps a try
// record (each calls itself from its catch block) finds that none takes it
// by looking at each call and record once.
TEST_F(VMTry, TheSearchForAHandlerLooksAtEachCallOnce)
{
    VMGame game({{"deep", VM_DeepCatchRecursionSource()}});
    ASSERT_TRUE(game.ok);
    errors.Take();
    for (const int depth : {1, 2000}) {
        const uint64_t before = g_VMHandlerSearchSteps;
        RValue r = VM_RunSource("push.d " + std::to_string(depth) + "\nconv.d.v\ncall.i 100000 1\nret.v");
        const uint64_t steps = g_VMHandlerSearchSteps - before;
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find("Unable to find a handler for exception 9"), std::string::npos)
            << depth << ": " << (reported.empty() ? Describe(r) : reported);
        RValue_Release(&r);
        // Each of the depth + 2 calls throws once and is searched once for
        // its own throw; the last throw walks them all, each with its record.
        EXPECT_LE(steps, uint64_t(8 * (depth + 2))) << depth;
        EXPECT_FALSE(JS_Unwinding());
        EXPECT_FALSE(JS_ExceptionPending());
    }
}

TEST_F(VMTry, MalformedTryFormsAreRefusedBeforeTheyRun)
{
    const struct {
        const char* what;
        std::string source;
        const char* reason;
    } cases[] = {
        {"positions from variables", "push.v -13 0\npush.v -13 0\ncall.i @@try_hook@@ 2\npopz.v\n" + kEnd,
         "a try block's handlers are not constant positions"},
        {"a position inside an instruction", "push.int -1\nconv.i.v\npush.int 6\nconv.i.v\ncall.i @@try_hook@@ 2\n"
                                             "popz.v\n" + kEnd,
         "a branch lands outside the instructions"},
        {"a handler reached with another stack", Hook("@c", "-1") + "@c:\npush.d 0\nconv.d.v\nret.v",
         "paths meet with different stacks"},
        // The body moves a 5 under the block's stack where the hook saw the
        // -9, so the handler's access would take the object entry for a 5.
        {"an object target below the block", "push.d 0\nconv.d.v\npush.int -9\n" + Hook("@c", "-1") +
                                                 "push.int 5\npop.e.i 2 2\n" + Throw("1") + Call("@@try_unhook@@") +
                                                 "push.v stack 100000\nret.v\n@c:\npopz.v\n" +
                                                 Call("@@finish_catch@@") + "push.v stack 100000\nret.v",
         "a try block is entered with an object target on the stack"},
    };
    for (const auto& c : cases) {
        RValue r = VM_RunSource(c.source);
        const std::string reported = errors.Take();
        EXPECT_NE(reported.find("malformed"), std::string::npos) << c.what << ": " << reported;
        EXPECT_NE(reported.find(c.reason), std::string::npos) << c.what << ": " << reported;
        RValue_Release(&r);
    }
}

// A dispose routine that throws while the collector frees its object: the
// exception stays with the collector, which drops it; the try block around
// the collection in the run that asked for it never sees it.
TEST_F(VMTry, AThrowInsideTheCollectorsCallbacksStaysThere)
{
    g_ObjectModelFlag = true;
    std::unique_ptr<CCode> throws = VM_MakeCode(VM_Assemble(Throw("1") + "push.d 0\nconv.d.v\nret.v"));
    RValue args[1];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, GC_Collect());
    }, 0));
    GC_FrameRoots kept(args, 1);
    for (int i = 0; i < 3; ++i) {
        VVObjectBase* garbage = JS_NewPlainObject();
        RValue dispose;
        JS_SetObjectValue(&dispose, JS_MakeScriptFunction(nullptr, throws.get(), 0, nullptr));
        JS_Put(garbage, &dispose, "dispose", false);
    }
    RValue r = VM_RunSource(kStart + Hook("@c", "-1") + "push.v -13 0\npush.v -13 0\ncall.v 0 0\n"
                                "pop.v.v local 100000\n" + Call("@@try_unhook@@") + kEnd +
                                "@c:\npopz.v\npush.d -1\nconv.d.v\nret.v",
                            nullptr, nullptr, {args[0]});
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(r.val, 9) << "three objects, their dispose functions and those functions' prototypes went; no catch ran";
    EXPECT_FALSE(JS_Unwinding());
}

} // namespace
