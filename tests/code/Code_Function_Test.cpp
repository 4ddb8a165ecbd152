/*
 * Tests the registry of builtin functions and the way a builtin is called by its index. A fixture
 * empties the registry around each test, so the ids used here are just the order of the
 * Function_Add calls, starting at 0. The call tests register small probe routines, run them
 * through Code_CallBuiltinByIndex and compare what the probes left in file-level variables with
 * the state after the call returns. Together they pin down who owns string references, which
 * routine counts as the current one while calls nest, and how long temporary texts live.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/Code_Function.h"
#include "code/Script_Main.h"
#include "code/VM_Mode.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"
#include "foundation/VM_Context.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

// Two routines with the same empty body, so that a test can tell by address which of them a record
// holds.
void NoOp(RValue&, CInstance*, CInstance*, int, RValue*) {}
void OtherNoOp(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Every test starts and ends with an empty registry and no current builtin.
class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        Function_Free();
        m_savedFunction = g_pCurrentFunction;
        g_pCurrentFunction = nullptr;
    }
    void TearDown() override
    {
        Function_Free();
        g_pCurrentFunction = m_savedFunction;
    }

    // The id starts at -2 because a failed lookup writes -1; a -2 coming back means that
    // Function_Find wrote nothing.
    static int IdOf(const char* name)
    {
        int id = -2;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        return id;
    }

private:
    const FunctionRecord* m_savedFunction = nullptr;
};

// The returned value holds the only reference to its new string, so the calling test has to
// release it or see it given up.
RValue String(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

} // namespace

TEST_F(Registry, GrowsByFiveHundredRecords)
{
    // Capacity moves in steps of 500 and only when a record no longer fits: 500 adds still fit in
    // 500, the 501st raises it to 1000 and the 1001st to 1500. An empty registry has no capacity
    // at all.
    struct Case { int adds, capacity; } cases[] = {
        {0, 0}, {1, 500}, {500, 500}, {501, 1000}, {1001, 1500},
    };
    for (const Case& c : cases) {
        // Each case has to start from capacity 0; without this the records of the earlier cases
        // would add to its count.
        Function_Free();
        for (int i = 0; i < c.adds; ++i) {
            const std::string name = std::string(1, 'f').append(std::to_string(i));
            Function_Add(name.c_str(), NoOp, i % 3 - 1, uint8_t(i & 1));
        }
        EXPECT_EQ(Function_Count(), c.adds) << c.adds << " adds";
        EXPECT_EQ(Function_Capacity(), c.capacity) << c.adds << " adds";
        if (c.adds > 0) {
            // The records written before the last growth survive it.
            EXPECT_EQ(IdOf("f0"), 0) << c.adds << " adds";
            // With 501 adds this looks up "f500", the first record written after the second
            // growth, and expects id 500.
            EXPECT_EQ(IdOf(("f" + std::to_string(c.adds - 1)).c_str()), c.adds - 1) << c.adds << " adds";
        }
    }
}

TEST_F(Registry, GetInfoReadsOnlyRecordsOfTheRegistry)
{
    Function_Add("draw_sprite_ext", NoOp, 9, 0);
    Function_Add("show_debug_message", OtherNoOp, -1, 1);

    const char* name = nullptr;
    TRoutine routine = nullptr;
    int argumentCount = 0, flags = 0;
    Function_GetInfo(1, &name, &routine, &argumentCount, &flags);
    EXPECT_STREQ(name, "show_debug_message");
    EXPECT_EQ(routine, OtherNoOp);
    EXPECT_EQ(argumentCount, -1);
    EXPECT_EQ(flags, 1);

    // With two records, -1 lies just below the valid range, 2 just above it, and 100000 far beyond
    // the allocated capacity. The outputs are filled beforehand so that any write to them would
    // show.
    for (int index : {-1, 2, 100000}) {
        const char* untouchedName = "kept";
        TRoutine untouchedRoutine = NoOp;
        int untouchedCount = 42, untouchedFlags = 7;
        Function_GetInfo(index, &untouchedName, &untouchedRoutine, &untouchedCount, &untouchedFlags);
        EXPECT_STREQ(untouchedName, "kept") << index;
        EXPECT_EQ(untouchedRoutine, NoOp) << index;
        EXPECT_EQ(untouchedCount, 42) << index;
        EXPECT_EQ(untouchedFlags, 7) << index;
    }
}

TEST_F(Registry, FindMatchesWholeNamesOfBuiltins)
{
    // The one registered name of 64 characters is kept and found whole.
    const char* kLongName = "switch_irsensor_moment_config_set_preprocess_intensity_threshold";
    // Guards the literal itself: with its terminator the name needs 65 bytes, so a copy limited to
    // 64 would cut it and the lookup below would fail.
    ASSERT_EQ(std::strlen(kLongName), 64u);
    Function_Add("draw_text", NoOp, 3, 0);
    Function_Add("script_execute", NoOp, -1, 0);
    Function_Add(kLongName, NoOp, 2, 0);
    Function_Add("draw_text", OtherNoOp, 3, 0);  // a later duplicate is never found

    // The loop switches this global and the fixture does not put it back, so the test does.
    const bool savedCompiled = g_CompiledCode;
    // The answer for script_execute depends on the mode: its registry index 1 in compiled mode, a
    // fixed id in bytecode mode. The failing rows cover a difference in case, a mere prefix, an
    // empty name and a null one, and each expects the id to be set to -1.
    struct Case { const char* name; bool compiled; bool found; int id; } cases[] = {
        {"draw_text", true, true, 0},
        {kLongName, true, true, 2},
        {"script_execute", true, true, 1},
        {"script_execute", false, true, kFunctionIdScriptExecute},
        {"Draw_Text", true, false, -1},
        {"draw_tex", true, false, -1},
        {"", true, false, -1},
        {nullptr, true, false, -1},
    };
    for (const Case& c : cases) {
        g_CompiledCode = c.compiled;
        int id = -2;
        EXPECT_EQ(Function_Find(c.name, &id), c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)") << (c.compiled ? " compiled" : " bytecode");
    }
    g_CompiledCode = savedCompiled;

    const char* name = nullptr;
    // Outputs the caller does not want may be passed as null.
    Function_GetInfo(2, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, kLongName);
}

TEST_F(Registry, ReplaceSetsTheRoutineOfTheFirstRecordOfTheName)
{
    Function_Add("ds_grid_get", NoOp, 3, 0);
    Function_Add("ds_grid_get", NoOp, 3, 0);
    Function_Replace("ds_grid_get", OtherNoOp);
    // Replacing an unknown name is ignored; the count of 2 at the end shows that no record was
    // added for it.
    Function_Replace("ds_grid_unknown", OtherNoOp);

    TRoutine first = nullptr, second = nullptr;
    Function_GetInfo(0, nullptr, &first, nullptr, nullptr);
    Function_GetInfo(1, nullptr, &second, nullptr, nullptr);
    EXPECT_EQ(first, OtherNoOp);
    EXPECT_EQ(second, NoOp);
    EXPECT_EQ(Function_Count(), 2);
}

TEST_F(Registry, InitRunsTheRegistrarsOnceAnnouncingEachCategory)
{
    ScopedConsoleCapture trace(g_pTraceConsole);
    InitFSLFunctions();
    // The whole text is compared, so the order of the categories and the closing newline count
    // too; a new category needs a change here.
    EXPECT_EQ(trace.Text(), "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle.."
                            "Misc..DS..Sound..Physics..Gamepad..Buffers..Networking..Shaders..Tavi..Fini\n");
    const int count = Function_Count();
    EXPECT_GT(count, 0);
    int id = -1;
    EXPECT_TRUE(Function_Find("debug_get_callstack", &id));
    InitFSLFunctions();
    EXPECT_EQ(Function_Count(), count) << "a restart's second call adds nothing";
}

namespace {

// What the probe builtin saw while it ran.
struct CallSeen {
    uint32_t resultKindOnEntry = 0;
    // Kept to compare addresses; the test does not read through it once the call is over.
    RValue* args = nullptr;
    int argc = -1;
    RValue* currentArgs = nullptr;
    int currentArgCount = -1;
    std::string currentName;
    // A bit copy that holds no reference of its own, so it must not be released.
    RValue firstArg{};
};
CallSeen s_seen;

// Records both what it was passed and what the globals say during the call, because the globals
// are put back before the test can look at them.
void F_Probe(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    s_seen.resultKindOnEntry = RValue_Kind(&result);
    s_seen.args = args;
    s_seen.argc = argc;
    s_seen.currentArgs = Script_CurrentArgs;
    s_seen.currentArgCount = Script_CurrentArgCount;
    s_seen.currentName = Function_CurrentName();
    if (argc > 0) s_seen.firstArg = args[0];
    RValue_SetReal(&result, 7.0);
}

} // namespace

TEST_F(Registry, CallByIndexCopiesArgumentsAndRestoresTheCallState)
{
    Function_Add("draw_text", NoOp, 3, 0);
    Function_Add("probe_call", F_Probe, -1, 0);

    RValue text = String("argument");
    RValue number = Real(2.5);
    RValue* args[] = {&text, &number};
    RValue result = String("old result");
    // The string's count is 1 here, 2 with the test's own hold, and 1 again once the call has
    // dropped the result's reference.
    RefString* oldRecord = result.pRefString;
    RefString_Inc(oldRecord);  // kept alive to watch the release

    // From here to the call, the test poses as a builtin that is already running with one
    // argument. These values differ from those of the probe's call, so a missing restore would
    // show.
    RValue savedArgs[1];
    Script_CurrentArgs = savedArgs;
    Script_CurrentArgCount = 1;
    FunctionRecord outer{"outer_builtin", NoOp, 0, 0};
    g_pCurrentFunction = &outer;

    // The 2 is the argument count and the 1 is the registry index of probe_call.
    RValue& answer = Code_CallBuiltinByIndex(nullptr, nullptr, result, 2, 1, args);

    EXPECT_EQ(&answer, &result);
    // The old string is gone before the routine starts, so a routine that writes no result leaves
    // undefined rather than a stale value.
    EXPECT_EQ(s_seen.resultKindOnEntry, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(oldRecord->count, 1) << "the result's previous string was released";
    EXPECT_EQ(s_seen.argc, 2);
    EXPECT_NE(s_seen.args, &text) << "the routine works on copies";
    EXPECT_EQ(s_seen.currentArgs, s_seen.args);
    EXPECT_EQ(s_seen.currentArgCount, 2);
    EXPECT_EQ(s_seen.currentName, "probe_call");
    EXPECT_EQ(s_seen.firstArg.pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->count, 1) << "bit copies take no reference";
    EXPECT_EQ(RValue_Kind(&result), uint32_t(VALUE_REAL));
    EXPECT_EQ(result.val, 7.0);

    EXPECT_EQ(g_pCurrentFunction, &outer);
    EXPECT_EQ(Script_CurrentArgs, savedArgs);
    EXPECT_EQ(Script_CurrentArgCount, 1);

    // The fixture restores only the current function; left alone, the argument pointer would still
    // refer to this test's local array.
    Script_CurrentArgs = nullptr;
    Script_CurrentArgCount = 0;
    RefString_Dec(oldRecord);
    RValue_Release(&text);
}

namespace {

// Both overwrite their first argument with a number: the reader as a routine
// converts its own copy (taking nothing from the caller), the giver after
// releasing what it held.
void F_ConvertFirst(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    RValue_SetReal(&args[0], 1.0);
}

void F_GiveUpFirst(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // The release has to come first: storing a number over the string would lose the reference
    // without lowering its count.
    RValue_Release(&args[0]);
    RValue_SetReal(&args[0], 2.0);
}

} // namespace

// Only a routine bound as giving up its arguments leaves its copies as the
// caller's values; every other routine's changes stay on its copies.
TEST_F(Registry, CallByIndexHandsOverOnlyWhatARoutineGivesUp)
{
    Function_Add("convert_first", F_ConvertFirst, 1, 0);
    Function_Add("give_up_first", F_GiveUpFirst, 1, 0);
    ASSERT_TRUE(Function_Bind("convert_first", F_ConvertFirst));
    // Function_Bind finds the record by name, so the Function_Add calls have to come before it.
    // The third argument marks the routine as one that gives up its arguments; the binding above
    // goes without it.
    ASSERT_TRUE(Function_Bind("give_up_first", F_GiveUpFirst, BuiltinArguments::GivenUp));
    struct Case { const char* name; bool givenUp; } cases[] = {
        {"convert_first", false},
        {"give_up_first", true},
    };
    for (const Case& c : cases) {
        RValue text = String("held");
        RefString* record = text.pRefString;
        // The count is now 2, one for the argument and one for the test. It falls to 1 if the
        // routine's release stands for the caller's, and stays at 2 otherwise.
        RefString_Inc(record);  // watched
        RValue* args[] = {&text};
        RValue result;
        RValue_SetUndefined(&result);
        Code_CallBuiltinByIndex(nullptr, nullptr, result, 1, IdOf(c.name), args);
        if (c.givenUp) {
            EXPECT_EQ(RValue_Kind(&text), uint32_t(VALUE_REAL)) << c.name;
            EXPECT_EQ(text.val, 2.0) << c.name;
            EXPECT_EQ(record->count, 1) << c.name << ": the caller's reference was given up once";
        } else {
            EXPECT_EQ(RValue_Kind(&text), uint32_t(VALUE_STRING)) << c.name;
            EXPECT_EQ(text.pRefString, record) << c.name;
            EXPECT_EQ(record->count, 2) << c.name << ": the caller keeps its reference";
            // Needed only in this branch: in the other one the argument has become a number and
            // holds no reference.
            RValue_Release(&text);
        }
        RefString_Dec(record);
    }
}

namespace {

// The outer builtin calls the inner one by index, then reads its own argument;
// both read an undefined value where a number belongs.
ErrorCapture* s_pErrors = nullptr;
std::string s_innerReport;
int s_innerId = -1;

void F_Inner(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    VVGetReal(args, 0);
}

void F_Outer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue inner;
    RValue_SetUndefined(&inner);
    RValue* innerArgs[] = {&argv[0]};
    Code_CallBuiltinByIndex(self, other, inner, 1, s_innerId, innerArgs);
    // Taken before the outer routine's own getter fails, so that this text can hold only what the
    // nested call reported.
    s_innerReport = s_pErrors->Take();
    // By now the nested call must have made the outer builtin current again, or this message would
    // carry the wrong name. The position counts from 0 here and from 1 in the message, so 1 is
    // reported as argument 2.
    VVGetReal(args, 1);
}

} // namespace

TEST_F(Registry, GetterMessagesNameTheBuiltinBeingCalled)
{
    ErrorCapture errors;
    s_pErrors = &errors;
    Function_Add("sprite_outer", F_Outer, 2, 0);
    Function_Add("sprite_inner", F_Inner, 1, 0);
    // The index of sprite_inner, the second record added; F_Outer reads it during the call, so it
    // has to be set first.
    s_innerId = 1;

    RValue first, second;
    RValue_SetUndefined(&first);
    RValue_SetUndefined(&second);
    RValue* args[] = {&first, &second};
    RValue result;
    RValue_SetUndefined(&result);
    Code_CallBuiltinByIndex(nullptr, nullptr, result, 2, 0, args);

    EXPECT_NE(s_innerReport.find("sprite_inner argument 1 incorrect type (undefined)"), std::string::npos)
        << s_innerReport;
    const std::string outerReport = errors.Take();
    EXPECT_NE(outerReport.find("sprite_outer argument 2 incorrect type (undefined)"), std::string::npos)
        << outerReport;
    EXPECT_EQ(g_pCurrentFunction, nullptr);
    // The capture is a local of this test, so the pointer must not outlive it.
    s_pErrors = nullptr;
}

namespace {

// Texts that VVGetString made for number arguments. They are small pool
// blocks, and a pool hands out the block it took back last first: a text that
// has been freed comes back from the next allocations of its size.
constexpr size_t kTextBlockSize = 16;
const char* s_outerText = nullptr;
const char* s_innerText = nullptr;
// Starts as true so that the test also fails if the outer routine never gets as far as checking.
bool s_freedByTheNestedCall = true;
std::string s_textsAfterInner;
int s_textInnerId = -1;

void F_TextInner(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Keeps the bare pointer without copying the text, so that the outer routine can check whether
    // the block outlives this call.
    s_innerText = VVGetString(args, 0);
}

void F_TextOuter(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    s_outerText = VVGetString(args, 0);
    RValue inner;
    RValue_SetUndefined(&inner);
    RValue* innerArgs[] = {&argv[0]};
    Code_CallBuiltinByIndex(self, other, inner, 1, s_textInnerId, innerArgs);
    // If the nested return had freed a text, this allocation of the same size would get that very
    // block.
    void* probe = MEMORY_ALLOC(kTextBlockSize);
    s_freedByTheNestedCall = probe == s_outerText || probe == s_innerText;
    // Given back before the outer call ends, so that the two texts are freed after it and are the
    // first blocks handed out again.
    MemoryManager_Free(probe);
    // The texts are copied now because their blocks are taken back when the outer call returns,
    // and they are read only if still alive.
    if (!s_freedByTheNestedCall) s_textsAfterInner = std::string(s_outerText) + "|" + s_innerText;
}

} // namespace

TEST_F(Registry, TemporaryTextsLiveUntilTheOutermostCallReturns)
{
    Function_Add("string_outer", F_TextOuter, 1, 0);
    Function_Add("string_inner", F_TextInner, 1, 0);
    s_textInnerId = 1;

    RValue number = Real(12.0);
    RValue* args[] = {&number};
    RValue result;
    RValue_SetUndefined(&result);
    Code_CallBuiltinByIndex(nullptr, nullptr, result, 1, 0, args);

    ASSERT_NE(s_outerText, nullptr);
    // The reuse check relies on the pool's last-in, first-out order, so it means nothing for
    // blocks from elsewhere.
    ASSERT_NE(MemoryManager_PoolBlockSize(s_outerText), 0) << "the texts are pool blocks";
    EXPECT_FALSE(s_freedByTheNestedCall) << "a nested call's return frees no temporary";
    EXPECT_EQ(s_textsAfterInner, "12|12");
    // Both blocks are held at once so that the second allocation cannot return the first one
    // again. Either order is accepted, as the order in which the texts are freed does not matter.
    void* first = MEMORY_ALLOC(kTextBlockSize);
    void* second = MEMORY_ALLOC(kTextBlockSize);
    EXPECT_TRUE((first == s_innerText && second == s_outerText) ||
                (first == s_outerText && second == s_innerText))
        << "the outermost return took both texts back";
    MemoryManager_Free(first);
    MemoryManager_Free(second);
}

TEST_F(Registry, ExtensionCallsAreReportedAsUnavailable)
{
    ErrorCapture errors;
    RValue argument = Real(1.0);
    RValue* args[] = {&argument};
    RValue result = Real(3.0);
    // The message gives the id as its distance from the extension base, hence 4. The result keeps
    // its 3.0, whereas a builtin call clears the result first.
    Code_CallExtension(nullptr, nullptr, result, 1, kFunctionIdExtensionBase + 4, args);

    const std::string report = errors.Take();
    EXPECT_NE(report.find("extension function 4 is not available"), std::string::npos) << report;
    EXPECT_EQ(result.val, 3.0);
}
