// Runs, calls, returns, branches and the stack of the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "code/Code_Function.h"
#include "code/vm/VM_Lines.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/VMGame.h"
#include "support/VMPrograms.h"
#include "support/VMRun.h"

namespace {

class VMExec : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override { Function_Free(); }

    VMScope vm;
    ErrorCapture errors;
};

TEST_F(VMExec, ArithmeticLoopReturnsItsSum)
{
    RValue r = VM_RunSource(VM_SumLoopSource(10));
    EXPECT_EQ(RValue_Kind(&r), VALUE_REAL) << errors.Take();
    EXPECT_EQ(r.val, 45.0);
}

TEST_F(VMExec, ScriptsCallEachOtherAndReturn)
{
    // fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2); the others return in every way a script can.
    VMGame game({
        {"fib", R"(
            push.v -13 0
            push.int 2
            conv.i.v
            set.v.v lt
            bf @recurse
            push.v -13 0
            ret.v
        @recurse:
            push.v -13 0
            push.int 1
            sub.i.v
            call.i 100000 1
            push.v -13 0
            push.int 2
            sub.i.v
            call.i 100000 1
            add.v.v
            ret.v
        )"},
        {"falls_off", "push.int 1\npopz.i"},
        {"exits", "push.int 1\nconv.i.v\nexit.i"},
        {"gives_undefined", "ret.e"},
        {"gives_int", "push.int 6\nret.i"},
    });
    ASSERT_TRUE(game.ok);
    RValue fib = VM_RunSource("push.int 15\nconv.i.v\ncall.i 100000 1\nret.v");
    EXPECT_EQ(fib.val, 610.0) << errors.Take();

    struct Case {
        const char* script;
        uint32_t kind;
        double value;
    } cases[] = {
        {"100001", VALUE_REAL, 0.0}, {"100002", VALUE_REAL, 0.0}, {"100003", VALUE_UNDEFINED, 0.0},
        {"100004", VALUE_REAL, 6.0},
    };
    for (const Case& c : cases) {
        RValue r = VM_RunSource(std::string("call.i ") + c.script + " 0\nret.v");
        EXPECT_TRUE(errors.Empty()) << c.script << ": " << errors.Take();
        EXPECT_EQ(RValue_Kind(&r), c.kind) << c.script;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(r.val, c.value) << c.script;
        }
    }

    // script_execute(5-1, "a") runs script 4 with "a" as its only argument: here
    // script 0 (fib) with 9.
    RValue viaExecute = VM_RunSource("push.int 9\nconv.i.v\npush.int 0\nconv.i.v\ncall.i 499999 2\nret.v");
    EXPECT_EQ(viaExecute.val, 34.0) << errors.Take();
}

TEST_F(VMExec, ScriptExecuteOfANumberThatNamesNoScriptReportsIt)
{
    VMGame game(VMGame::Scripts{{"seven", "push.int 7\nconv.i.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    struct Case {
        const char* index;
        bool runs;
    } cases[] = {
        {"0", true},     {"0.9", true},    {"-0.5", true},        {"1", false},          {"-1", false},
        {"nan", false},  {"inf", false},   {"-inf", false},       {"1e10", false},       {"-1e10", false},
        {"2147483647", false}, {"2147483648", false}, {"-2147483648", false}, {"4294967296", false},
    };
    for (const Case& c : cases) {
        RValue r = VM_RunSource(std::string("push.d ") + c.index + "\nconv.d.v\ncall.i 499999 1\nret.v");
        const std::string report = errors.Take();
        if (c.runs) {
            EXPECT_TRUE(report.empty()) << c.index << ": " << report;
            EXPECT_EQ(r.val, 7.0) << c.index;
        } else {
            EXPECT_NE(report.find("call to non-existent script"), std::string::npos) << c.index << ": " << report;
            EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED) << c.index;
        }
    }
}

TEST_F(VMExec, AScriptPerformedByTheRunnerGetsItsArguments)
{
    VMGame game(VMGame::Scripts{{"sum", "push.v -13 0\npush.v -13 1\nadd.v.v\nret.v"}});
    ASSERT_TRUE(game.ok);
    RValue args[2];
    RValue_SetReal(&args[0], 2.0);
    RValue_SetReal(&args[1], 3.0);
    RValue result;
    RValue_SetUndefined(&result);
    ASSERT_TRUE(Script_Perform(0, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(result.val, 5.0) << errors.Take();
    EXPECT_EQ(RValue_Kind(&args[0]), VALUE_UNDEFINED) << "a script call consumes its arguments";
}

// A run's arguments are the caller's values: a write to one replaces the
// run's copy and leaves the caller's reference alone, and what the run wrote
// there goes with the run.
TEST_F(VMExec, WritingAnArgumentOfARunLeavesTheCallersValue)
{
    const char* const writes[] = {
        "push.v -13 1\npop.v.v -13 0\npush.v -13 0\nret.v",      // a text over the caller's text
        "push.d 1.5\nconv.d.v\npop.v.v -13 0\npush.v -13 0\nret.v", // a number over it
    };
    for (const char* source : writes) {
        RValue args[2];
        RValue_MakeString(&args[0], "the caller's");
        RValue_MakeString(&args[1], "the run's");
        RValue r = VM_RunSource(source, nullptr, nullptr, {args[0], args[1]});
        EXPECT_NE(RValue_Kind(&r), VALUE_UNDEFINED) << source << ": " << errors.Take();
        RValue_Release(&r);
        ASSERT_EQ(RValue_Kind(&args[0]), VALUE_STRING) << source;
        EXPECT_EQ(args[0].pRefString->count, 1) << source;
        EXPECT_STREQ(args[0].pRefString->text, "the caller's") << source;
        EXPECT_EQ(args[1].pRefString->count, 1) << source;
        RValue_Release(&args[0]);
        RValue_Release(&args[1]);
    }
}

// The argument target has no elements: a write through it with an index
// takes the index from the stack and replaces the run's copy of the argument
// whole, as a read through it gives the whole argument.
TEST_F(VMExec, AnIndexedWriteThroughTheArgumentTargetReplacesTheArgument)
{
    RValue args[1];
    RValue_MakeString(&args[0], "the caller's");
    RValue r = VM_RunSource("push.d 1.5\nconv.d.v\npush.int 1\npop.v.v -13 0 [index]\npush.v -13 0\nret.v", nullptr,
                            nullptr, {args[0]});
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ASSERT_EQ(RValue_Kind(&r), VALUE_REAL);
    EXPECT_EQ(r.val, 1.5);
    ASSERT_EQ(RValue_Kind(&args[0]), VALUE_STRING);
    EXPECT_EQ(args[0].pRefString->count, 1);
    EXPECT_STREQ(args[0].pRefString->text, "the caller's");
    RValue_Release(&args[0]);
}

// A run ends once, whichever way reaches its end: an exit or a return at
// depth 0 takes the result, and the end of the code, which another path
// reaches with a variable on top, takes nothing more. Each program gives the
// caller's text back and leaves the caller its one reference.
TEST_F(VMExec, ARunEndsOnceWhicheverPathReachesTheEnd)
{
    const char* const skip = "push.v -13 0\npush.int 0\nbt @end\n";
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"exit", std::string(skip) + "exit.i\n@end:"},
        {"a return", std::string(skip) + "push.v -13 0\nret.v\n@end:"},
        {"a return inside a with", std::string(skip) +
                                       "push.int -1\npushenv @done\n@body:\npush.v -13 0\nret.v\n@done:\n"
                                       "popenv @body\n@end:"},
        {"a catch handler that falls off the end",
         "push.v -13 0\npush.int -1\nconv.i.v\npush.int @catch\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
         "push.d 1\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb @end\n"
         "@catch:\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\n@end:"},
    };
    for (const auto& c : cases) {
        for (int run = 0; run < 2; ++run) {
            RValue args[1];
            RValue_MakeString(&args[0], "the caller's");
            RValue r = VM_RunSource(c.source, nullptr, nullptr, {args[0]});
            EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
            ASSERT_EQ(RValue_Kind(&r), VALUE_STRING) << c.what;
            EXPECT_EQ(r.pRefString, args[0].pRefString) << c.what;
            EXPECT_EQ(args[0].pRefString->count, 2) << c.what << ": the result and the caller's";
            RValue_Release(&r);
            EXPECT_EQ(args[0].pRefString->count, 1) << c.what;
            EXPECT_STREQ(args[0].pRefString->text, "the caller's") << c.what;
            RValue_Release(&args[0]);
        }
    }
}

TEST_F(VMExec, DeepRecursionGrowsTheStackAndRunawayRecursionIsReported)
{
    // down(n) = n <= 0 ? 0 : down(n - 1) + 1; forever(n) = forever(n + 1).
    VMGame game(VMGame::Scripts{
        {"down", R"(
            push.v -13 0
            push.int 0
            conv.i.v
            set.v.v le
            bf @more
            push.int 0
            conv.i.v
            ret.v
        @more:
            push.v -13 0
            push.int 1
            sub.i.v
            call.i 100000 1
            push.int 1
            add.i.v
            ret.v
        )"},
        {"forever", "push.v -13 0\npush.int 1\nadd.i.v\ncall.i 100001 1\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    // Far past one 32 KB block, and past a hundred thousand calls.
    for (int depth : {3000, 100000}) {
        RValue r = VM_RunSource("push.int " + std::to_string(depth) + "\nconv.i.v\ncall.i 100000 1\nret.v");
        EXPECT_EQ(r.val, double(depth)) << errors.Take();
    }
    // A recursion without end meets the stack's limit and is reported; every
    // call is left again (the sanitizers see their arguments released).
    RValue r = VM_RunSource("push.int 0\nconv.i.v\ncall.i 100001 1\nret.v");
    EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode) << "as a native stack overflow ends the game";
    const std::string report = errors.Take();
    EXPECT_NE(report.find("Stack overflow detected - fsl_Script_forever"), std::string::npos) << report;
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
}

TEST_F(VMExec, CallsAndWithFramesSitAboveEntriesOfEveryWidth)
{
    // Stack entries come in 8-byte slots, so a saved frame or a with-frame
    // may start on any 8-byte boundary: one, two or three entries of each
    // type lie below the call, the with, and an exit out of a with.
    const std::string exitInWith = "push.int -1\npushenv @end\n@body:\nexit.i\n@end:\npopenv @body\n";
    VMGame game(VMGame::Scripts{
        {"twice", "push.v -13 0\npush.int 2\nmul.i.v\nret.v"},
        {"exits_in_with", "push.int 1\n" + exitInWith + "popz.i\npush.int 9\nconv.i.v\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    struct Program {
        const char* what;
        const char* source;  // {push} and {pop}: the entries below
        double expected;  // NaN: the run gives no result
    } programs[] = {
        {"x = twice(3) with the entries below", R"(
            {push}
            push.int 3
            conv.i.v
            call.i 100000 1
            pop.v.v local 100000
            {pop}
            push.v local 100000
            ret.v
        )", 6},
        {"a call in a repeat loop", R"(
            {push}
            push.int 0
            conv.i.v
            pop.v.v local 100000
            push.int 3
        @loop:
            dup.i 0
            push.int 0
            set.i.i le
            bt @done
            push.v local 100000
            push.int 1
            add.i.v
            call.i 100000 1
            pop.v.v local 100000
            push.int 1
            sub.i.i
            b @loop
        @done:
            popz.i
            {pop}
            push.v local 100000
            ret.v
        )", 14},
        {"a call inside a with", R"(
            {push}
            push.int -1
            pushenv @end
        @body:
            push.int 4
            conv.i.v
            call.i 100000 1
            pop.v.v local 100000
        @end:
            popenv @body
            {pop}
            push.v local 100000
            ret.v
        )", 8},
        {"exit inside a with of a called script", R"(
            {push}
            call.i 100001 0
            pop.v.v local 100000
            {pop}
            push.v local 100000
            ret.v
        )", 0},
        {"exit inside a with of the run", "{push}\n{with exit}{pop}", std::nan("")},
    };
    struct Entry {
        const char* push;
        const char* type;
    } entries[] = {
        {"push.int 7", "i"}, {"push.d 1.5", "d"}, {"push.bool 1", "b"}, {"push.s 7", "s"},
        {"push.int 7\nconv.i.v", "v"},
    };
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        return text;
    };
    for (const Program& p : programs) {
        for (const Entry& e : entries) {
            for (int count = 0; count <= 3; ++count) {
                std::string push, pop;
                for (int i = 0; i < count; ++i) {
                    push += std::string(e.push) + "\n";
                    pop += std::string("popz.") + e.type + "\n";
                }
                const std::string source =
                    replace(replace(replace(p.source, "{push}", push), "{pop}", pop), "{with exit}", exitInWith);
                RValue result = VM_RunSource(source);
                const std::string where = std::string(p.what) + ", " + std::to_string(count) + " x " + e.type;
                EXPECT_TRUE(errors.Empty()) << where << ": " << errors.Take();
                if (std::isnan(p.expected)) {
                    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << where;
                } else {
                    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << where;
                    EXPECT_EQ(result.val, p.expected) << where;
                }
                RValue_Release(&result);
            }
        }
    }
}

TEST_F(VMExec, BuiltinsReplaceTheirArgumentsWithTheResult)
{
    // make_colour_rgb(1, 2, 3) with a marker below: the marker stays.
    RValue r = VM_RunSource(R"(
        push.int 7
        push.int 3
        conv.i.v
        push.int 2
        conv.i.v
        push.int 1
        conv.i.v
        call.i make_colour_rgb 3
        conv.v.i
        add.i.i
        ret.i
    )");
    EXPECT_EQ(r.val, 7.0 + 1 + 2 * 256 + 3 * 65536) << errors.Take();
}

TEST_F(VMExec, ABuiltinCalledFromBytecodeIsOnTheCallStack)
{
    static std::string s_stack;
    Function_Replace("show_debug_message", [](RValue& result, CInstance*, CInstance*, int, RValue*) {
        s_stack.clear();
        for (const CallFrame* frame = CallFrame_Head(); frame != nullptr; frame = frame->pPrev)
            s_stack += std::string(frame->pName) + ":" + std::to_string(frame->line) + ";";
        RValue_SetReal(&result, 0.0);
    });
    VM_RunSource("call.i show_debug_message 0\npopz.v");
    EXPECT_EQ(s_stack, "show_debug_message:-1;");
}

TEST_F(VMExec, EveryFourThousandNinetySixthBranchPumpsTheWindow)
{
    static int s_pumps;
    s_pumps = 0;
    Shell_SetMessagePump([] { ++s_pumps; });
    g_VMBranchCounter = 0;
    // 4095 branches, then one more.
    const char* loop = R"(
        push.int %d
        conv.i.v
        pop.v.v local 100000
    @loop:
        push.v local 100000
        push.int 1
        sub.i.v
        dup.v 0
        pop.v.v local 100000
        push.int 0
        conv.i.v
        set.v.v gt
        bt @loop
    )";
    char source[512];
    std::snprintf(source, sizeof source, loop, 4095);
    VM_RunSource(source);
    EXPECT_EQ(s_pumps, 0);
    VM_RunSource("b @next\n@next:");
    EXPECT_EQ(s_pumps, 1);
    Shell_SetMessagePump(nullptr);
}

TEST_F(VMExec, TheBranchLimitStopsARunThatNeverEnds)
{
    g_VMBranchCounter = 0;
    g_VMBranchLimit = 1000;
    VM_RunSource("@forever:\nb @forever");
    g_VMBranchLimit = UINT64_MAX;
    EXPECT_GE(g_VMBranchCounter, 1000u);
    EXPECT_LT(g_VMBranchCounter, 1010u);

    // A loop without a branch: each pass enters a try block whose catch
    // handler is the start of the pass, and throws. Resuming there counts.
    g_VMBranchCounter = 0;
    g_VMBranchLimit = 1000;
    VM_RunSource("push.d 0\nconv.d.v\n@again:\npopz.v\npush.int -1\nconv.i.v\npush.int @again\nconv.i.v\n"
                 "call.i @@try_hook@@ 2\npopz.v\npush.d 1\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npush.d 0\n"
                 "conv.d.v\nret.v");
    g_VMBranchLimit = UINT64_MAX;
    EXPECT_GE(g_VMBranchCounter, 1000u);
    EXPECT_LT(g_VMBranchCounter, 1010u);
    EXPECT_FALSE(JS_Unwinding()) << "the exception ends with the run";
}

TEST_F(VMExec, MalformedCodeNeverRuns)
{
    struct Case {
        const char* what;
        const char* source;
        const char* reason;
    } cases[] = {
        {"a branch into an operand", "push.d 1\nword 0x16FFFFFE\nret.d", "a branch lands outside the instructions"},
        {"a branch past the code", "word 0x16000010", "a branch lands outside the instructions"},
        {"an operand past the code", "word 0x40000000", "an operand runs past the code"},
        {"a string discarded from an int", "push.int 1\npopz.s", "a discard does not find its entry"},
        {"a pop from an empty stack", "popz.v", "a discard does not find its entry"},
        {"paths that meet with different stacks", "push.bool 1\nbt @join\npush.int 1\n@join:\nexit.i",
         "paths meet with different stacks"},
        {"a popenv without its frame", "popenv drop", "a with-statement ends without its frame"},
        {"too few arguments for a call", "call.i make_colour_rgb 3\npopz.v", "a call lacks its arguments"},
        // The copy finds its entry by the size of its type.
        {"a copy from below an entry of another size", "push.int 1\nconv.i.v\npush.int 2\ndup.v at 1\nret.v",
         "a duplication does not find its entries"},
    };
    for (const Case& c : cases) {
        RValue r = VM_RunSource(c.source);
        const std::string report = errors.Take();
        EXPECT_NE(report.find(c.reason), std::string::npos) << c.what << ": " << report;
        EXPECT_NE(report.find("Bytecode of test_code is malformed"), std::string::npos) << c.what;
        EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED) << c.what;
    }
}

TEST_F(VMExec, ErrorsReportTheSourceLineFromTheDebugInformation)
{
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(R"(
        push.int 1
        conv.i.v
        pop.v.v local 100000
        push.int 1
        push.int 0
        div.i.i
        popz.i
    )"), "fsl_Object_obj_a_Step_0");
    // Line entries {position, source offset}: the division is on the second line.
    const char source[] = "\n#line obj_a_Step_0 10\nx = 1;\ny = 1 div 0;\n";
    const uint32_t table[] = {0, 24, 20, 31};
    code->m_pVMSource = source;
    code->m_lineTable.entries = reinterpret_cast<const uint8_t*>(table);
    code->m_lineTable.count = 2;
    VM_Exec(code.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
    const std::string report = errors.Take();
    EXPECT_NE(report.find("DoDiv :: Divide by zero"), std::string::npos) << report;
    EXPECT_NE(report.find(" at obj_a_Step_0 (line 11) - y = 1 div 0;"), std::string::npos) << report;
}

} // namespace

namespace {

// Random words shaped like instructions (valid handler indices and data
// types, small immediates and operands): whatever passes the check runs, and
// neither a refused nor a running program may touch memory it does not own.
TEST_F(VMExec, RandomProgramsRunOrAreRefusedSafely)
{
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint32_t(seed);
    };
    const uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 15};
    g_VMBranchLimit = g_VMBranchCounter + 200000;
    int ran = 0;
    for (int program = 0; program < 3000; ++program) {
        std::vector<uint8_t> words;
        const int count = 1 + int(next() % 12);
        for (int i = 0; i < count; ++i) {
            const uint32_t r = next();
            const uint32_t index = r % 31;
            uint32_t word = (index << 24) | (uint32_t(types[(r >> 5) % 8]) << 16) |
                            (uint32_t(types[(r >> 8) % 8]) << 20) | ((r >> 11) & 0x0F03);
            if (index >= 22 && index <= 24) word = (word & 0xFF800000u) | ((r >> 16) & 7);
            if ((r >> 29) & 1) word |= 1u << 30;
            for (int b = 0; b < 4; ++b) words.push_back(uint8_t(word >> (8 * b)));
            if (word & (1u << 30)) {
                const uint32_t operand = (r >> 20) & 1 ? 100000 + (next() % 4) : next() % 3;
                for (int b = 0; b < 4; ++b) words.push_back(uint8_t(operand >> (8 * b)));
            }
        }
        std::unique_ptr<CCode> code = VM_MakeCode(words);
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        RValue_Release(&result);
        if (errors.Empty()) ++ran;
        errors.Take();
    }
    g_VMBranchLimit = UINT64_MAX;
    EXPECT_GT(ran, 0) << "some programs pass the check and run to their end";
    // The script errors that programs of the object model's forms threw are
    // garbage once their runs ended; a collection takes them.
    const bool savedModel = g_ObjectModelFlag;
    g_ObjectModelFlag = true;
    GC_Collect();
    g_ObjectModelFlag = savedModel;
    EXPECT_EQ(g_ObjectTable.count, 0);
}

} // namespace
