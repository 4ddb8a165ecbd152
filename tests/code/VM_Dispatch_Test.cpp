// The dispatch loop's fast and fused entries against the general routines:
// each program runs as written, where runs of its instructions are fused,
// and with a branch to the next instruction in every gap, which keeps them
// apart; both runs must give the same result and the same errors for every
// kind of value and every epsilon.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "code/Function_Math.h"
#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "foundation/RefString.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/VMGame.h"
#include "support/VMRun.h"

namespace {

class VMDispatch : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override
    {
        g_MathEpsilon = 1e-10;
        Function_Free();
    }

    VMScope vm;
    ErrorCapture errors;
};

std::string Describe(const RValue& r)
{
    const uint32_t kind = RValue_Kind(&r);
    if (kind == VALUE_STRING) return "string " + std::string(r.pRefString ? r.pRefString->text : "");
    if (kind == VALUE_INT64) return "int64 " + std::to_string(r.v64);
    if (kind == VALUE_INT32) return "int32 " + std::to_string(r.v32);
    return "kind " + std::to_string(kind) + " " + std::to_string(r.val);
}

TEST_F(VMDispatch, FusedEntriesAgreeWithTheGeneralRoutines)
{
    // Local 100000 is argument 0, local 100001 argument 1.
    const std::string prologue = "push.v -13 0\npop.v.v local 100000\npush.v -13 1\npop.v.v local 100001\n";
    const std::vector<std::pair<const char*, std::string>> programs = {
        {"local <cmp> int constant, branch", R"(
            push.v local 100000|push.int 3|conv.i.v|set.v.v lt|bf @no
            push.int 1
            conv.i.v
            ret.v
        @no:
            push.int 0
            conv.i.v
            ret.v)"},
        {"local <cmp> local, branch", R"(
            push.v local 100000|push.v local 100001|set.v.v eq|bt @yes
            push.int 0
            conv.i.v
            ret.v
        @yes:
            push.int 1
            conv.i.v
            ret.v)"},
        {"local = local + local", "push.v local 100000|push.v local 100001|add.v.v|pop.v.v local 100001\n"
                                  "push.v local 100001\nret.v"},
        {"local = local - local", "push.v local 100001|push.v local 100000|sub.v.v|pop.v.v local 100000\n"
                                  "push.v local 100000\nret.v"},
        {"local = local * int", "push.v local 100000|push.int 3|mul.i.v|pop.v.v local 100001\n"
                                "push.v local 100001\nret.v"},
        {"local = local + double", "push.v local 100000|push.d 0.25|add.d.v|pop.v.v local 100000\n"
                                   "push.v local 100000\nret.v"},
        {"variable - int", "push.v local 100000|push.int 1|sub.i.v|ret.v"},
        {"store and branch", "push.v local 100001|pop.v.v local 100000|b @on\n@on:\npush.v local 100000\nret.v"},
        {"argument pushed", "push.v -13 1|push.int 2|add.i.v\nret.v"},
        // The object model's comparisons are never fused; both runs still agree.
        {"local == local, branch", R"(
            push.v local 100000|push.v local 100001|set.v.v 12|bt @yes
            push.int 0
            conv.i.v
            ret.v
        @yes:
            push.int 1
            conv.i.v
            ret.v)"},
        {"local < local as a value", "push.v local 100000|push.v local 100001|set.v.v 7|conv.b.v\nret.v"},
    };
    RValue text, real, almost, int64, int32, boolean, undefined;
    RValue_SetReal(&real, 2.5);
    RValue_SetReal(&almost, 3.0 + 1e-11);
    RValue_SetInt64(&int64, 3);
    RValue_SetInt32(&int32, 3);
    RValue_SetBool(&boolean, true);
    RValue_SetUndefined(&undefined);
    RValue_SetString(&text, "ab");
    const std::vector<std::pair<const char*, RValue>> values = {
        {"real", real},   {"3 within epsilon", almost}, {"int64", int64},           {"int32", int32},
        {"bool", boolean}, {"undefined", undefined},     {"string", text},
    };
    for (double epsilon : {1e-10, 0.0, -1.0}) {
        g_MathEpsilon = epsilon;
        for (const auto& [name, source] : programs) {
            for (const auto& [firstName, first] : values) {
                for (const auto& [secondName, second] : values) {
                    std::string results[2];
                    for (int apart = 0; apart < 2; ++apart) {
                        RValue r = VM_RunSource(prologue + VM_Gaps(source, apart != 0), nullptr, nullptr,
                                                {first, second});
                        results[apart] = Describe(r) + " / " + errors.Take();
                        RValue_Release(&r);
                    }
                    EXPECT_EQ(results[0], results[1]) << name << " with " << firstName << ", " << secondName
                                                      << ", epsilon " << epsilon;
                }
            }
        }
    }
    RValue_Release(&text);
}

TEST_F(VMDispatch, AFusedLoopThatNeverEndsStopsAtTheBranchLimit)
{
    g_VMBranchCounter = 0;
    g_VMBranchLimit = 1000;
    VM_RunSource(R"(
        push.int 0
        conv.i.v
        pop.v.v local 100000
    @forever:
        push.v local 100000
        push.int 1
        conv.i.v
        set.v.v lt
        bt @forever
    )");
    g_VMBranchLimit = UINT64_MAX;
    EXPECT_GE(g_VMBranchCounter, 1000u);
    EXPECT_LT(g_VMBranchCounter, 1010u);
}

TEST_F(VMDispatch, ScriptsWithAndWithoutLocalsReturnToTheirCallersLocals)
{
    // "twice" has no locals; "keeps" has one of its own, which must not be the caller's.
    VMGame game({
        {"twice", "push.v -13 0\npush.int 2\nmul.i.v\nret.v"},
        {"keeps", "push.int 7\nconv.i.v\npop.v.v local 100000\npush.v local 100000\nret.v"},
    });
    RValue r = VM_RunSource(R"(
        push.int 5
        conv.i.v
        pop.v.v local 100000
        push.v local 100000
        call.i 100000 1
        call.i 100001 0
        add.v.v
        push.v local 100000
        add.v.v
        ret.v
    )");
    EXPECT_EQ(Describe(r), "kind 0 22.000000") << errors.Take();
}

// Code that calls script 0 and answers its result, described.
struct ScriptZeroCaller {
    std::unique_ptr<CCode> caller = VM_MakeCode(VM_Assemble("call.i 100000 0\nret.v"));
    std::string operator()() const
    {
        RValue r;
        RValue_SetUndefined(&r);
        VM_Exec(caller.get(), nullptr, nullptr, &r, nullptr, 0, nullptr, 0, nullptr);
        return Describe(r);
    }
};

TEST_F(VMDispatch, ACallSiteFollowsItsScriptToOtherCode)
{
    // The call remembers the code it entered; once the script has other code,
    // or none, the call runs what the script has now.
    VMGame game({
        {"one", "push.int 1\nconv.i.v\nret.v"},
        {"two", "push.int 2\nconv.i.v\nret.v"},
    });
    ScriptZeroCaller run;
    CScript* one = Script_Get(0);
    CCode* own = one->m_pCode;
    EXPECT_EQ(run(), "kind 0 1.000000");
    EXPECT_EQ(run(), "kind 0 1.000000");
    one->m_pCode = Script_Get(1)->m_pCode;
    VM_CodeChanged();
    EXPECT_EQ(run(), "kind 0 2.000000");
    one->m_pCode = nullptr;
    VM_CodeChanged();
    EXPECT_EQ(run(), "kind 0 0.000000") << "a script without code gives the real 0";
    one->m_pCode = own;
    VM_CodeChanged();
    EXPECT_EQ(run(), "kind 0 1.000000") << errors.Take();
}

TEST_F(VMDispatch, ACallSiteEntersNoBufferMadeAgainAtTheSameAddress)
{
    // The script and its code stay; the code's buffer is freed and another one
    // made in its place, as a reload that gets the same memory back would do.
    VMGame game(VMGame::Scripts{{"one", "push.int 1\nconv.i.v\nret.v"}});
    ScriptZeroCaller run;
    EXPECT_EQ(run(), "kind 0 1.000000");
    CCode* code = Script_Get(0)->m_pCode;
    VMBuffer* buffer = code->m_pVM;
    const std::vector<uint8_t> words = VM_Assemble("push.int 3\nconv.i.v\nret.v");
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size()));
    std::memcpy(block, words.data(), words.size());
    const int32_t locals = buffer->m_localsCount, argumentWord = buffer->m_argumentWord;
    buffer->~VMBuffer();
    new (buffer) VMBuffer(block, int32_t(words.size()), locals, argumentWord);
    ASSERT_EQ(code->m_pVM, buffer);
    EXPECT_EQ(run(), "kind 0 3.000000") << errors.Take();
}

} // namespace
