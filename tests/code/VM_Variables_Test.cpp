// Pushes and pops of constants, locals, globals, builtin variables and the
// variables of instances, and the stack rearrangements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/GameData_Block.h"
#include "code/GameData_Info.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "support/ByteBuilder.h"
#include "support/ErrorCapture.h"
#include "support/VMRun.h"
#include "support/WorldBuilder.h"

namespace {

// Instance variable "hp" is id 100000; global "score" is id 100000 of the
// global object; locals are the run's own.
class VMVariables : public testing::Test {
protected:
    // Both names sit at slot 0, so both ids come out as 100000. The current global object is set
    // aside because each test gets a fresh one with two unset slots. obj_a (index 0) has two
    // instances and obj_b (index 1) one, while obj_none (index 2) stays empty for the error cases.
    void SetUp() override
    {
        Variable_InitNameTables(2, 2);
        Variable_RegisterName("hp", kVariableScopeInstance, 0);
        Variable_RegisterName("score", kVariableScopeGlobal, 0);
        m_savedGlobal = g_pGlobalObject;
        g_pGlobalObject = new VVObjectBase(2, VALUE_UNSET);
        World_Build({{"obj_a", -100}, {"obj_b", -100}, {"obj_none", -100}});
        a1 = World_AddToRoom(100001, 0);
        a2 = World_AddToRoom(100002, 0);
        b = World_AddToRoom(100003, 1);
    }
    // The fresh global object is deleted before the saved pointer goes back, or the delete would
    // hit the saved one. The object model flag is cleared because one test turns it on.
    void TearDown() override
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
        delete g_pGlobalObject;
        g_pGlobalObject = m_savedGlobal;
        Variable_FreeNameStorage();
        g_ObjectModelFlag = false;
    }

    // Reads slot 0 straight from the instance, past the bytecode under test. A missing cell or one
    // without a real gives -1.0, a number no test here stores in hp, so an unwritten hp cannot
    // pass for a written one.
    static double Hp(CInstance* instance)
    {
        RValue* cell = Variable_SlotCell(instance, 0);
        return cell != nullptr && RValue_Kind(cell) == VALUE_REAL ? cell->val : -1.0;
    }

    VMScope vm;
    ErrorCapture errors;
    CInstance* a1 = nullptr;
    CInstance* a2 = nullptr;
    CInstance* b = nullptr;

private:
    VVObjectBase* m_savedGlobal = nullptr;
};

TEST_F(VMVariables, InstanceTargetsReadAndWrite)
{
    // self.hp = 5; other.hp = 7; obj_a.hp (every instance of obj_a) = 9 when run for b.
    VM_RunSource(R"(
        push.int 5
        conv.i.v
        pop.v.v self 100000
        push.int 7
        conv.i.v
        pop.v.v other 100000
    )", b, a1);
    EXPECT_EQ(Hp(b), 5.0);
    EXPECT_EQ(Hp(a1), 7.0);
    // Target 0 is the object index of obj_a, so one pop reaches both a1 and a2. b belongs to obj_b
    // and keeps its 5 even though the code runs for it.
    VM_RunSource("push.int 9\nconv.i.v\npop.v.v 0 100000", b, b);
    EXPECT_EQ(Hp(a1), 9.0);
    EXPECT_EQ(Hp(a2), 9.0);
    EXPECT_EQ(Hp(b), 5.0);

    // Reads: an instance id with bit 30 of the reference, the target from the stack.
    RValue byId = VM_RunSource("push.int 100003\npush.v stack 100000\nret.v", a1, a1);
    // The reads run for a1, whose hp is 9 by now, so a 5 can only have come from b through the
    // target given.
    EXPECT_EQ(byId.val, 5.0) << errors.Take();
    RValue byObject = VM_RunSource("push.v 1 100000\nret.v", a1, a1);
    EXPECT_EQ(byObject.val, 5.0) << errors.Take();
}

TEST_F(VMVariables, GlobalsAndLocals)
{
    // The 3 goes out to the global and is read back, then the 4 makes the same trip through a
    // local, so the sum 3 + 4 = 7 fails if either trip loses its value.
    RValue r = VM_RunSource(R"(
        push.int 3
        conv.i.v
        pop.v.v global 100000
        push.g 100000
        push.int 4
        conv.i.v
        pop.v.v local 100001
        push.l 100001
        add.v.v
        ret.v
    )");
    EXPECT_EQ(r.val, 7.0) << errors.Take();
    EXPECT_EQ(VVObjectBase_GetSlotByIndex(g_pGlobalObject, 0)->val, 3.0);

    // Deleting a local: true when it holds undefined, false for a number.
    RValue undefinedArgument;
    RValue_SetUndefined(&undefinedArgument);
    // The undefined value arrives as argument 0, is popped into the local and then deleted there;
    // the delete leaves its answer on the stack for ret.v.
    RValue deleted = VM_RunSource("push.v -13 0\npop.v.v local 100000\npop.v.~ local 100000\nret.v", nullptr,
                                  nullptr, {undefinedArgument});
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(RValue_Kind(&deleted), VALUE_BOOL);
    EXPECT_EQ(deleted.val, 1.0);
    RValue kept = VM_RunSource("push.int 1\nconv.i.v\npop.v.v local 100000\npop.v.~ local 100000\nret.v");
    EXPECT_EQ(kept.val, 0.0);
}

struct ErrorCase {
    const char* what;
    const char* source;
    const char* message;
};

TEST_F(VMVariables, BadReadsAndWritesAreReported)
{
    // Worked numbers for the harder rows: a write at element 2 makes the local array 3 long, so
    // reading element 5 reports [0,5] against [1,3]. The last two rows add 100000 to 2147483647,
    // and 2147583647 less 2^32 is -2147383649.
    const ErrorCase cases[] = {
        {"a local never assigned", "push.l 100003\nret.v", "(100003, -2147483648) not set before reading it."},
        {"a global never assigned", "push.g 100000\nret.v", "global variable name 'score' index (100000) not set before reading it."},
        {"a builtin past the registry", "push.b 499\nret.v", "DoPushBuiltin :: variable index is out of range 499 max is"},
        {"noone", "push.v noone 100000\nret.v", "Unable to find any instance for object index '-4'"},
        {"an object without instances", "push.v 2 100000\nret.v", "Unable to find any instance for object index '2' name 'obj_none'"},
        {"a write to all", "push.int 1\nconv.i.v\npop.v.v all 100000", "Pop :: Execution Error - Variable references invalid object (-3)."},
        {"an element past a local array",
         "push.int 1\nconv.i.v\npush.int 2\npop.v.v local 100000 [index]\npush.int 5\npush.v local 100000 [index]\nret.v",
         "Push :: Execution Error - Variable Index [0,5] out of range [1,3]"},
        {"an unset instance variable", "push.v self 100000\nret.v", "Variable obj_a.hp(100000, -2147483648) not set before reading it."},
        // Bit 30 of the reference adds the instance offset to a target from
        // the stack, here the largest int: the sum wraps as the 32-bit target
        // it is, and names nothing.
        {"a read by an instance id past the last int", "push.int 2147483647\nword 0x40050000\nword 0xC00186A0\nret.v",
         "-2147383649"},
        {"a write by an instance id past the last int",
         "push.int 1\nconv.i.v\npush.int 2147483647\nword 0x45550000\nword 0xC00186A0",
         "Variable references invalid object (-2147383649)."},
    };
    for (const ErrorCase& c : cases) {
        // a1 is both self and other, which is why the unset read names obj_a.hp. No row may store
        // into a1's hp, or that read would find a value.
        VM_RunSource(c.source, a1, a1);
        // Taking the report also empties the capture, so a row is judged by its own messages.
        const std::string report = errors.Take();
        EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
    }
}

TEST_F(VMVariables, UnsetValuesAreStoredOnlyWithoutTheObjectModel)
{
    const char* source = "push.v -14 0\npop.v.v global 100000";
    VM_RunSource(source);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    RValue* global = VVObjectBase_GetSlotByIndex(g_pGlobalObject, 0);
    // A known number is placed in the slot by hand, so that a refused write can be told from one
    // that stored: the slot must still read 8 afterwards.
    RValue_SetReal(global, 8.0);
    g_ObjectModelFlag = true;
    VM_RunSource(source);
    EXPECT_NE(errors.Take().find("Attempting to set variable score to an invalid value"), std::string::npos);
    EXPECT_EQ(global->val, 8.0);
}

TEST_F(VMVariables, DuplicatesAndSwaps)
{
    // Subtraction shows the order of the entries. For dup 1 the stack is 10 2 10 2, giving 10 - 2
    // = 8, then 2 - 8 = -6, then 10 + 6 = 16. The swap rows turn 1 2 into 2 1, so 2 - 1 gives 1
    // where an unswapped stack would give -1.
    struct Case {
        const char* what;
        const char* source;
        double expected;
    } cases[] = {
        {"dup 0 copies the top", "push.int 3\ndup.i 0\nadd.i.i\nret.i", 6},
        {"dup 1 copies the top two in order", "push.int 10\npush.int 2\ndup.i 1\nsub.i.i\nsub.i.i\nsub.i.i\nret.i", 16},
        {"dup at 2 copies the entry two below", "push.int 1\npush.int 2\npush.int 3\ndup.i at 2\nret.i", 1},
        {"swap form exchanges two variables", "push.int 1\nconv.i.v\npush.int 2\nconv.i.v\ndup.v swap 1 1\nsub.v.v\nret.v", 1},
        {"pop rearrangement exchanges two variables", "push.int 1\nconv.i.v\npush.int 2\nconv.i.v\npop.e.v 4 0\nsub.v.v\nret.v", 1},
    };
    for (const Case& c : cases) {
        RValue r = VM_RunSource(c.source);
        EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
        EXPECT_EQ(r.val, c.expected) << c.what;
    }
    VM_RunSource("push.d 1\npush.d 2\ndup.d swap 1 1\npopz.d\npopz.d");
    EXPECT_NE(errors.Take().find("Argument type 0 currently unhandled by DoDup swap mode"), std::string::npos);

    // The rearrangement's dropped entries let go of what they held: the first
    // text goes under the second, or stays under a number, and is dropped
    // with what lies above it; the second is returned.
    RValue args[2];
    RValue_MakeString(&args[0], "dropped");
    RValue_MakeString(&args[1], "kept");
    const char* const drops[] = {
        "push.v -13 0\npush.v -13 1\npop.e.v 4 4\nret.v",
        "push.v -13 1\npush.v -13 0\npush.int 1\nconv.i.v\npop.e.v 0 8\nret.v",
    };
    for (const char* source : drops) {
        RValue kept = VM_RunSource(source, nullptr, nullptr, {args[0], args[1]});
        EXPECT_TRUE(errors.Empty()) << source << ": " << errors.Take();
        ASSERT_EQ(RValue_Kind(&kept), VALUE_STRING) << source;
        EXPECT_STREQ(kept.pRefString->text, "kept") << source;
        // The result holds a reference of its own. Once it is given up, a count of 1 means only
        // args still holds the text; a dropped entry that was not released would leave 2.
        RValue_Release(&kept);
        EXPECT_EQ(args[0].pRefString->count, 1) << source;
        EXPECT_EQ(args[1].pRefString->count, 1) << source;
    }
    RValue_Release(&args[0]);
    RValue_Release(&args[1]);
}

TEST_F(VMVariables, StringConstantsComeFromTheStringTable)
{
    // Two records: index 0 has no text (offset 0), index 1 is "hi".
    ByteBuilder data;
    // This filler word keeps the real record away from offset 0, which in the record list stands
    // for no text.
    data.u32(0);
    const size_t record = data.u32(2);
    data.text("hi");
    GameData_SetBlock(data.data.data(), data.data.size());
    g_GameDataHeader.stringRecords = {0, uint32_t(record)};
    RValue hi = VM_RunSource("push.s 1\nret.s");
    ASSERT_EQ(RValue_Kind(&hi), VALUE_STRING);
    EXPECT_STREQ(hi.pRefString->text, "hi");
    RValue_Release(&hi);
    // The first push and its discard check that a string without text can be popped; index 7 then
    // lies past the two records.
    RValue none = VM_RunSource("push.s 0\npopz.s\npush.s 7\nret.s");
    EXPECT_EQ(RValue_Kind(&none), VALUE_STRING);
    EXPECT_EQ(none.pRefString, nullptr) << "an index outside the table has no text either";
    // The table and block are global, so they are emptied before data goes out of scope and later
    // tests start without them.
    g_GameDataHeader.stringRecords.clear();
    GameData_SetBlock(nullptr, 0);
}

} // namespace
