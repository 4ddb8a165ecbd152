/*
 * Runs a small hand-written compiled game against the link record and the helpers that compiled
 * code calls. The fixture registers the game's names, resolves them into the static name entries,
 * and builds a room with two instances; the entries' ids are usable only after that. One test
 * executes the step event through a code object and then inspects the slots, the builtin variable
 * and the values the functions left in file statics. The CompiledForm tests need no world and
 * check conversions, comparisons, arithmetic and string joining on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/VVObjectBase.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"

namespace {

// A small compiled game. Slots: globals score (0) and zone (1); instance
// variables speed (2), zone (3, sharing the global's record) and fuel (4);
// one builtin variable, test_heading. Counts as the game gives them: both
// words hold the slot total.
constexpr int32_t kSlotCount = 5;
constexpr int32_t kScore = 0, kSpeed = 2, kFuel = 4;

LinkNameEntry s_score{"score", 0}, s_zone{"zone", 1}, s_speed{"speed", 2}, s_fuel{"fuel", 4};
LinkNameEntry s_heading{"test_heading", -1};
// The first five positions are the slots, test_heading follows them and a null ends the list.
// s_zone stands at 1 and 3, so resolving meets the same entry twice and its id must stay that of
// slot 1.
LinkNameEntry* s_variableNames[] = {&s_score, &s_zone, &s_speed, &s_zone, &s_fuel, &s_heading,
                                    nullptr};

LinkNameEntry s_callstackName{"debug_get_callstack", 0};
LinkNameEntry s_sumName{"test_link_sum", 0};
// Nothing registers this name, so resolving the record returns false and leaves this id at -1.
LinkNameEntry s_missingName{"test_link_missing", 0};
LinkNameEntry* s_builtinNames[] = {&s_callstackName, &s_sumName, &s_missingName, nullptr};

double s_heading_value = 0.0;

// The builtin the game calls by index: the sum of its arguments.
void F_TestLinkSum(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += args[i].val;
    RValue_SetReal(&result, sum);
}

// Receives the results of the builtins called below. Each use copies the value out and then
// releases it, which leaves the scratch undefined for the next call.
GAME_UNIT_SCRATCH(s_scratch);

// What the functions saw, for the test to read.
RValue s_seenStack;
RValue s_seenSum;

// script add(a, b): return a + b, after asking for the call stack on line 2.
RValue* fsl_Script_add(CInstance* self, CInstance* other, RValue* result, int argc,
                       RValue** args)
{
    GameFrame frame("fsl_Script_add");
    Game_ScriptResultInit(result);
    // Line numbers are passed counting from 0: the 2 here appears in the call stack as
    // "fsl_Script_add:3".
    frame.SetLine(2);
    Game_CallFunction(self, other, &s_scratch.value, &s_callstackName, 0, nullptr);
    // The copy must come before the release, or the array with the call stack could go away with
    // the scratch value.
    RValue_Assign(&s_seenStack, &s_scratch.value);
    s_scratch.Release();
    frame.SetLine(3);
    RValue_SetReal(result, Game_ToReal(args[0]) + Game_ToReal(args[1]));
    return result;
}

// Step event of obj_ship:
//   speed = 2; other.fuel = speed * 10; test_heading = 90;
//   global.score = add(speed, 3); test_link_sum(speed, 4, 0.5);
//   global.zone = "z" + "1";
void fsl_Object_obj_ship_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_Step_0", 4);
    RValue* speed = Game_SelfSlot(self, kSpeed);
    RValue number;
    RValue_SetReal(&number, 2.0);
    RValue_Assign(speed, &number);

    frame.SetLine(5);
    RValue_SetReal(&number, Game_ToReal(speed) * 10.0);
    // Goes by id and not by slot, so the test can check that both ways reach the same storage: 2 *
    // 10 gives 20 in the other instance's fuel.
    Variable_SetValue(other, s_fuel.id, ARRAY_INDEX_NONE, &number);
    RValue_SetReal(&number, 90.0);
    Variable_SetValue(self, s_heading.id, ARRAY_INDEX_NONE, &number);

    // The script asks for the stack while this frame stands at 6, so the event shows up there as
    // ":7".
    frame.SetLine(6);
    RValue three, sum;
    RValue_SetReal(&three, 3.0);
    RValue_SetUndefined(&sum);
    // The first argument is the address of the speed slot itself, not a copy; the script must not
    // write through it unless it means to change speed.
    RValue* addArgs[] = {speed, &three};
    // A script is called directly, not through Game_CallFunction. Its result goes to a local first
    // and reaches global.score only once the call is done: 2 + 3 = 5.
    fsl_Script_add(self, other, &sum, 2, addArgs);
    RValue_Assign(Game_GlobalSlot(kScore), &sum);

    frame.SetLine(7);
    RValue four, half;
    RValue_SetReal(&four, 4.0);
    RValue_SetReal(&half, 0.5);
    RValue* sumArgs[] = {speed, &four, &half};
    // The arguments go in as pointers, while the builtin indexes a plain array of values. The sum
    // is 2 + 4 + 0.5 = 6.5.
    Game_CallFunction(self, other, &s_scratch.value, &s_sumName, 3, sumArgs);
    RValue_Assign(&s_seenSum, &s_scratch.value);
    s_scratch.Release();

    frame.SetLine(8);
    ConcatBuffer join;
    ConcatBuffer_Append(&join, "z");
    ConcatBuffer_Append(&join, "1");
    // Taking the base off an id gives the slot: zone has the id kVariableSlotBase + 1, so the text
    // lands in global slot 1.
    ConcatBuffer_Take(&join, Game_GlobalSlot(s_zone.id - kVariableSlotBase));
}

// Code indices are positions in this table: CCode(1, 0) below picks the step event.
// record.codeCount must follow when rows are added.
LinkCodeEntry s_codeTable[] = {
    {"fsl_Script_add", {.script = fsl_Script_add}},
    {"fsl_Object_obj_ship_Step_0", {.event = fsl_Object_obj_ship_Step_0}},
};

bool GetHeading(VVObjectBase*, int32_t, RValue* value)
{
    RValue_SetReal(value, s_heading_value);
    return true;
}
bool SetHeading(VVObjectBase*, int32_t, RValue* value)
{
    s_heading_value = value->val;
    return true;
}

// What the loader does around the chunks, for this game: builtin variables
// and builtins registered, the name tables and the global object made from
// the record, then the record kept and, after the chunks, its names resolved.
class LinkedGame : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedCompiled = g_CompiledCode;
        g_CompiledCode = true;
        // The builtin variable has to be in place before the record is resolved, since
        // test_heading gets its id from there.
        Variable_InitWith({[] { Variable_BuiltInAdd("test_heading", GetHeading, SetHeading); }},
                          {});
        InitFSLFunctions();
        int id;
        // TearDown does not empty the function registry, so the builtin may still be there from an
        // earlier test; the check avoids a second entry.
        if (!Function_Find("test_link_sum", &id)) Function_Add("test_link_sum", F_TestLinkSum, -1, 0);

        record.globalCount = kSlotCount;
        record.instanceCount = kSlotCount;
        record.codeCount = 2;
        record.variableNames = s_variableNames;
        record.builtinNames = s_builtinNames;
        record.codeTable = s_codeTable;
        record.callStackHead = &CallStackHead;

        Variable_InitNameTables(kSlotCount, kSlotCount);
        // Each slot name is registered for instances and for the global object at the same index;
        // zone is therefore registered at both 1 and 3. The builtin variable at position 5 is left
        // out.
        for (int i = 0; i < kSlotCount; ++i) {
            Variable_RegisterName(s_variableNames[i]->name, kVariableScopeInstance, i);
            Variable_RegisterName(s_variableNames[i]->name, kVariableScopeGlobal, i);
        }
        g_pGlobalObject = new VVObjectBase(kSlotCount, VALUE_UNSET);
        Code_SetLinkRecord(&record);
        // The return value is not checked here: test_link_missing makes it false, yet the other
        // ids are filled in.
        Code_ResolveLinkNames(&record);

        World_Build({{"obj_ship", -100}});
        self = World_AddToRoom(100001, 0);
        other = World_AddToRoom(100002, 0);
        RValue_SetUndefined(&s_seenStack);
        RValue_SetUndefined(&s_seenSum);
    }
    void TearDown() override
    {
        RValue_Release(&s_seenStack);
        RValue_Release(&s_seenSum);
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        // The record is a member of the fixture, so the link to it must be cut before the fixture
        // is destroyed.
        Code_SetLinkRecord(nullptr);
        delete g_pGlobalObject;
        g_pGlobalObject = nullptr;
        Variable_FreeNameStorage();
        Variable_BuiltInFree();
        g_CompiledCode = m_savedCompiled;
    }

    GameLinkRecord record{};
    CInstance* self = nullptr;
    CInstance* other = nullptr;

private:
    bool m_savedCompiled = true;
};

// Building a std::string from a null pointer is undefined, so a value without text becomes a
// visible marker that simply fails the comparison.
std::string TextOf(const RValue* value)
{
    const char* text = RValue_GetStringPtr(value);
    return text != nullptr ? text : "<not a string>";
}

} // namespace

TEST_F(LinkedGame, VariableIdsAreTheSlotsOfTheCompiledCode)
{
    // A slot's id is the base plus its position, so score gets base + 0 and fuel base + 4.
    // test_heading has no slot and takes the id that the builtin variable table gives it.
    EXPECT_EQ(s_score.id, kVariableSlotBase + kScore);
    EXPECT_EQ(s_zone.id, kVariableSlotBase + 1) << "a shared name keeps its global slot";
    EXPECT_EQ(s_speed.id, kVariableSlotBase + kSpeed);
    EXPECT_EQ(s_fuel.id, kVariableSlotBase + kFuel) << "no drift after the shared name";
    EXPECT_EQ(s_heading.id, Variable_BuiltInFind("test_heading"));
    EXPECT_GE(s_heading.id, 0);
}

TEST_F(LinkedGame, BuiltinNamesResolveAndAMissingOneStopsTheLoad)
{
    int id = -1;
    ASSERT_TRUE(Function_Find("debug_get_callstack", &id));
    EXPECT_EQ(s_callstackName.id, id);
    ASSERT_TRUE(Function_Find("test_link_sum", &id));
    EXPECT_EQ(s_sumName.id, id);

    // A name nothing provides fails the resolution, named on the debug console,
    // and gets no registry entry of its own; the others still resolve.
    const int count = Function_Count();
    ScopedConsoleCapture debug{g_pDebugConsole};
    EXPECT_FALSE(Code_ResolveLinkNames(&record));
    EXPECT_EQ(s_missingName.id, -1);
    EXPECT_EQ(Function_Count(), count);
    // id still holds what Function_Find gave for test_link_sum above, so resolving a second time
    // must give the same id.
    EXPECT_EQ(s_sumName.id, id);
    EXPECT_NE(debug.Text().find("function test_link_missing is not known"), std::string::npos) << debug.Text();
    EXPECT_FALSE(Function_Find("test_link_missing", &id));
}

TEST_F(LinkedGame, CompiledEventRunsThroughTheCodeObject)
{
    CCode code(1, 0);
    ASSERT_STREQ(code.m_pName, "fsl_Object_obj_ship_Step_0");
    RValue result;
    RValue_SetUndefined(&result);
    ASSERT_TRUE(Code_ExecuteAndReport(self, other, &code, &result, 0));

    // Own slot, another instance's variable by id, a builtin variable.
    EXPECT_EQ(Game_SelfSlot(self, kSpeed)->val, 2.0);
    RValue fuel;
    ASSERT_TRUE(Variable_GetValue(other, s_fuel.id, ARRAY_INDEX_NONE, &fuel));
    EXPECT_EQ(fuel.val, 20.0);
    EXPECT_EQ(Game_SelfSlot(other, kFuel)->val, 20.0) << "the id names the slot the code uses";
    EXPECT_EQ(s_heading_value, 90.0);

    // The script's result, the builtin's result and the joined string.
    EXPECT_EQ(Game_GlobalSlot(kScore)->val, 5.0);
    EXPECT_EQ(RValue_Kind(&s_seenSum), VALUE_REAL);
    EXPECT_EQ(s_seenSum.val, 6.5);
    EXPECT_EQ(TextOf(Game_GlobalSlot(1)), "z1");
    EXPECT_EQ(RValue_Kind(&s_scratch.value), VALUE_UNDEFINED);

    // The script asked for the stack inside the event: innermost first,
    // statement numbers counted from 1.
    ASSERT_EQ(RValue_Kind(&s_seenStack), VALUE_ARRAY);
    // The row belongs to the array held by s_seenStack and is valid only until TearDown releases
    // that value. It has two frames, then a number as its last element.
    const RefArrayRow& row = s_seenStack.pRefArray->rows[0];
    ASSERT_EQ(row.length, 3);
    EXPECT_EQ(TextOf(&row.elements[0]), "fsl_Script_add:3");
    EXPECT_EQ(TextOf(&row.elements[1]), "fsl_Object_obj_ship_Step_0:7");
    EXPECT_EQ(RValue_Kind(&row.elements[2]), VALUE_REAL);
    EXPECT_EQ(CallStackHead, nullptr) << "the chain is empty between events";
    EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
}

TEST_F(LinkedGame, ScriptResultStartsAsZero)
{
    // A script without a return gives 0 whatever the result held.
    RValue result;
    RValue_MakeString(&result, "held");
    Game_ScriptResultInit(&result);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.val, 0.0);
}

TEST(CompiledForm, ConversionsAtThePointOfUse)
{
    // asInt drops the fraction, and whatever does not fit 32 signed bits, NaN included, becomes
    // INT32_MIN. asColour keeps values up to 32 unsigned bits, so 3000000000 survives; -3000000000
    // wraps to 4294967296 - 3000000000 = 1294967296.
    struct Case { double real; int32_t asInt; uint32_t asColour; } cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, uint32_t(-2)},
        {3000000000.0, INT32_MIN, 3000000000u},
        {2147483648.0, INT32_MIN, 0x80000000u},
        {-2147483648.0, INT32_MIN, 0x80000000u},
        {-1.0, -1, 0xFFFFFFFFu},
        {-3000000000.0, INT32_MIN, 1294967296u},  // the low 32 bits of the 64-bit integer
        {NAN, INT32_MIN, 0x80000000u},
    };
    for (const Case& c : cases) {
        RValue v;
        RValue_SetReal(&v, c.real);
        EXPECT_EQ(Game_ToInt32(&v), c.asInt) << c.real;
        EXPECT_EQ(Game_ToUint32(&v), c.asColour) << c.real;
    }
    RValue v;
    RValue_SetInt32(&v, 7);
    EXPECT_EQ(Game_ToReal(&v), 7.0);
    // A number is not turned into text: the answer is the empty string, not "7" and not null.
    EXPECT_STREQ(Game_ToText(&v), "");
    RValue_MakeString(&v, "text");
    EXPECT_STREQ(Game_ToText(&v), "text");
    RValue_Release(&v);
    // Both indices lose their fraction before they are combined: 2.7 and 3.9 become 2 and 3, which
    // gives 64003.
    EXPECT_EQ(Game_ArrayIndex(2.7, 3.9), 2 * 32000 + 3);
}

TEST(CompiledForm, ComparisonsWithinTheEpsilon)
{
    // The tolerance lies between 1e-11 and 1e-9: a difference of 1e-11 counts as equal, one of
    // 1e-9 as greater.
    EXPECT_FALSE(Game_RealGreater(1.0 + 1e-11, 1.0));
    EXPECT_TRUE(Game_RealGreater(1.0 + 1e-9, 1.0));
    EXPECT_TRUE(Game_RealGreaterEqual(1.0 - 1e-11, 1.0));
    EXPECT_FALSE(Game_RealLess(1.0 - 1e-11, 1.0));
    EXPECT_TRUE(Game_RealLessEqual(1.0 + 1e-11, 1.0));

    struct Case { const char* name; RValue value; bool matches; } cases[] = {
        {"real near", {{.val = 2.0 + 1e-11}, 0, VALUE_REAL}, true},
        {"real far", {{.val = 2.1}, 0, VALUE_REAL}, false},
        {"int32", {{.v32 = 2}, 0, VALUE_INT32}, true},
        {"int64", {{.v64 = 2}, 0, VALUE_INT64}, true},
        {"undefined", {{.v64 = 0}, 0, VALUE_UNDEFINED}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Game_EqualsNumber(&c.value, 2.0), c.matches) << c.name;
    RValue text;
    RValue_MakeString(&text, "2");
    EXPECT_FALSE(Game_EqualsNumber(&text, 2.0)) << "a string never matches";

    RValue one, alsoOne;
    RValue_SetReal(&one, 1.0);
    RValue_SetReal(&alsoOne, 1.0 + 1e-11);
    EXPECT_TRUE(Game_Equal(&one, &alsoOne));
    EXPECT_TRUE(Game_LessEqual(&one, &alsoOne));
    // Within the tolerance the strict comparisons are false in either direction while the
    // inclusive ones are true, so two near values never order both ways.
    EXPECT_FALSE(Game_Less(&one, &alsoOne));
    EXPECT_FALSE(Game_Greater(&alsoOne, &one));
    EXPECT_TRUE(Game_GreaterEqual(&one, &alsoOne));
    RValue_Release(&text);
}

TEST(CompiledForm, InPlaceArithmeticByKind)
{
    // The value keeps its kind whatever is added. A bool goes from 1 to 2 and is still a bool, an
    // int32 of 5 plus 2.7 gives 7, and INT32_MAX plus 1 wraps to INT32_MIN.
    struct Case { const char* name; RValue value; double add; RValue expected; } cases[] = {
        {"real", {{.val = 1.5}, 0, VALUE_REAL}, 2.25, {{.val = 3.75}, 0, VALUE_REAL}},
        {"bool", {{.val = 1.0}, 0, VALUE_BOOL}, 1.0, {{.val = 2.0}, 0, VALUE_BOOL}},
        {"int32", {{.v32 = 5}, 0, VALUE_INT32}, 2.7, {{.v32 = 7}, 0, VALUE_INT32}},
        {"int32 wraps", {{.v32 = INT32_MAX}, 0, VALUE_INT32}, 1.0, {{.v32 = INT32_MIN}, 0, VALUE_INT32}},
        {"int64", {{.v64 = INT64_C(1) << 40}, 0, VALUE_INT64}, 3.0,
         {{.v64 = (INT64_C(1) << 40) + 3}, 0, VALUE_INT64}},
        {"undefined", {{.v64 = 0}, 0, VALUE_UNDEFINED}, 1.0, {{.v64 = 0}, 0, VALUE_UNDEFINED}},
    };
    for (Case& c : cases) {
        Game_AddInPlace(&c.value, c.add);
        EXPECT_EQ(c.value.kind, c.expected.kind) << c.name;
        // This compares the stored bits, for reals too. That works for the real row because 1.5 +
        // 2.25 = 3.75 is exact in binary.
        EXPECT_EQ(c.value.v64, c.expected.v64) << c.name;
    }

    RValue counter;
    RValue_SetInt32(&counter, 41);
    Game_Increment(&counter);
    EXPECT_EQ(counter.v32, 42);
    RValue_SetReal(&counter, 0.5);
    Game_Increment(&counter);
    EXPECT_EQ(counter.val, 1.5);
}

TEST(CompiledForm, InPlaceArithmeticReportsWrongKinds)
{
    ErrorCapture errors;
    RValue text;
    RValue_MakeString(&text, "abc");
    Game_AddInPlace(&text, 1.0);
    std::string report = errors.Take();
    EXPECT_NE(report.find("unable to add a number to string"), std::string::npos) << report;
    EXPECT_EQ(TextOf(&text), "abc") << "left as it was";

    Game_Increment(&text);
    report = errors.Take();
    // The operator has a single operand, so the report shows the same value on both sides.
    EXPECT_NE(report.find("invalid type for ++ lhs=abc (type=1), rhs=abc (type=1)"),
              std::string::npos)
        << report;
    RValue_Release(&text);
}

TEST(CompiledForm, JoinedStringsReuseTheBuffer)
{
    ConcatBuffer join;
    RValue target, part, number;
    RValue_SetUndefined(&target);
    RValue_MakeString(&part, "cd");
    RValue_SetReal(&number, 3.0);

    // Growth: to 1.5 times what the text needs, then 1.5 times the old capacity.
    ConcatBuffer_Append(&join, "ab");
    // The expected capacities match 1.5 times the bytes needed with the terminator, rounded down:
    // "ab" needs 3, giving 4, and "abcd" needs 5, giving 7.
    EXPECT_EQ(join.capacity, 4);
    ConcatBuffer_AppendValue(&join, &part);
    EXPECT_EQ(join.capacity, 7);
    ConcatBuffer_AppendValue(&join, &number);  // not a string: adds nothing
    ConcatBuffer_Append(&join, "");
    ConcatBuffer_Take(&join, &target);
    EXPECT_EQ(TextOf(&target), "abcd");
    EXPECT_EQ(join.length, 0);
    EXPECT_EQ(join.capacity, 7) << "the block stays for the next join";

    // Joining only empty text gives the empty string, not undefined.
    ConcatBuffer_Append(&join, "");
    ConcatBuffer_Take(&join, &target);
    EXPECT_EQ(RValue_Kind(&target), VALUE_STRING);
    EXPECT_EQ(TextOf(&target), "");

    ConcatBuffer fresh;
    ConcatBuffer_Take(&fresh, &target);
    EXPECT_EQ(TextOf(&target), "") << "even with no block at all";

    RValue_Release(&target);
    RValue_Release(&part);
}

TEST(CompiledForm, StringArgumentLivesForTheCall)
{
    RefString* record;
    {
        GameStringArg literal("fnt_main");
        record = literal.Value()->pRefString;
        // The extra reference keeps the record alive past the inner block, so its count can still
        // be read there: 2 during the block, 1 after it. The RefString_Dec at the end gives up
        // this last one.
        RefString_Inc(record);
        EXPECT_EQ(TextOf(literal.Value()), "fnt_main");
        EXPECT_EQ(record->count, 2);
    }
    EXPECT_EQ(record->count, 1) << "released after the call";
    RefString_Dec(record);
}
