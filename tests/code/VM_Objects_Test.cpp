// The interpreter's script-object forms: comparisons of the object model,
// property reads and writes through objects, calls through function values,
// and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/vm/VM_Handlers.h"
#include "code/vm/VM_Image.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/Shell_Services.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/BuiltinRegistry.h"
#include "support/ErrorCapture.h"
#include "support/VMCompareCase.h"
#include "support/ObjectModelFixture.h"
#include "support/VMProgramTable.h"
#include "support/VMRun.h"

namespace {

class VMObjects : public ObjectModelFixture {
protected:
    VMScope vm;
    ErrorCapture errors;
};

using Case = VMCompareCase;

// Makes a new object with x = 5 that refers to itself.
void MakeFive(RValue& r, CInstance*, CInstance*, int, RValue*)
{
    VVObjectBase* object = JS_NewPlainObject();
    RValue value;
    RValue_SetReal(&value, 5);
    JS_Put(object, &value, "x", false);
    JS_SetObjectValue(&value, object);
    JS_Put(object, &value, "self", false);
    JS_SetObjectValue(&r, object);
}

void Collect(RValue& r, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&r, GC_Collect());
}

// The object model's kinds: 7 <, 8 >, 9 <=, 10 >=, 11 in, 12 ==, 13 !=, 14 ===, 15 !==.
TEST_F(VMObjects, ComparisonKindsFollowTheObjectModel)
{
    // Arguments: 0 the text "x", 1 an object with "x" whose valueOf gives 5, 2 the text "1".
    VVObjectBase* object = JS_NewPlainObject();
    RValue five;
    JS_SetObjectValue(&five, new CScriptRef(0, VALUE_UNSET));
    static_cast<CScriptRef*>(five.pObj)->m_pNativeRoutine = [](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, 5);
    };
    five.flags = 7;
    JS_DefineOwnProperty(object, "valueOf", &five, false);
    RValue one;
    RValue_SetReal(&one, 1);
    JS_Put(object, &one, "x", false);
    const Case cases[] = {
        {"1 < 2", "push.d 1\npush.d 2", "d.d", "7", true},
        {"1 > 2", "push.d 1\npush.d 2", "d.d", "8", false},
        {"2 <= 2", "push.d 2\npush.d 2", "d.d", "9", true},
        {"1 >= 2", "push.d 1\npush.d 2", "d.d", "10", false},
        {"NaN <= 1", "push.d 0\npush.d 0\ndiv.d.d\npush.d 1", "d.d", "9", false},
        {"NaN >= 1", "push.d 0\npush.d 0\ndiv.d.d\npush.d 1", "d.d", "10", false},
        {"object(5) < 6", "push.v -13 1\npush.int 6", "i.v", "7", true},
        {"'x' in object", "push.v -13 0\npush.v -13 1", "v.v", "11", true},
        {"'1' in object", "push.v -13 2\npush.v -13 1", "v.v", "11", false},
        {"'1' == 1", "push.v -13 2\npush.d 1", "d.v", "12", true},
        {"object(5) == 5", "push.v -13 1\npush.int 5", "i.v", "12", true},
        {"'1' != 1", "push.v -13 2\npush.d 1", "d.v", "13", false},
        {"'1' === 1", "push.v -13 2\npush.d 1", "d.v", "14", false},
        {"1 === true", "push.d 1\npush.bool 1", "b.d", "14", true},
        {"object !== object", "push.v -13 1\npush.v -13 1", "v.v", "15", false},
    };
    RValue args[3];
    RValue_MakeString(&args[0], "x");
    JS_SetObjectValue(&args[1], object);
    RValue_MakeString(&args[2], "1");
    for (const Case& c : cases) {
        const std::string source = VM_ComparisonSource(c);
        RValue result = VM_RunSource(source, nullptr, nullptr, {args[0], args[1], args[2]});
        EXPECT_TRUE(errors.Empty()) << c.what << ": " << errors.Take();
        EXPECT_EQ(result.val != 0.0, c.expected) << c.what;
    }

    // A thrown error that no handler takes ends the run with its message.
    VM_RunSource("push.v -13 0\npush.v -13 0\nset.v.v 11\nret.b", nullptr, nullptr, {args[0]});
    EXPECT_NE(errors.Take().find("Unable to find a handler for exception right-hand side of in operator must be an object"),
              std::string::npos);
    EXPECT_FALSE(JS_Unwinding());
    for (RValue& a : args) RValue_Release(&a);
}

// Calls through values: the callee on top, the receiver below it, then the
// arguments. A native function sees the receiver as `this`; a script-backed one
// runs as its own run, its missing declared arguments undefined.
TEST_F(VMObjects, CallsThroughFunctionValues)
{
    VVObjectBase* receiver = JS_NewPlainObject();
    RValue seven;
    RValue_SetReal(&seven, 7);
    JS_Put(receiver, &seven, "x", false);
    CScriptRef* method =
        JS_MakeBuiltinFunction([](RValue& r, CInstance* self, CInstance*, int argc, RValue* args) {
            RValue x;
            RValue_SetUndefined(&x);
            JS_Get(VVObjectBase_FromSelf(self), &x, "x");
            RValue_SetReal(&r, x.val * 10 + (argc > 0 ? args[0].val : 0));
        }, 1);
    std::unique_ptr<CCode> second = VM_MakeCode(VM_Assemble("push.v -13 1\nret.v"));
    CScriptRef* script = JS_MakeBuiltinFunction(nullptr, 2);
    script->m_pCode = second.get();
    CScriptRef* empty = JS_MakeBuiltinFunction(nullptr, 0);

    RValue args[4];
    JS_SetObjectValue(&args[0], method);
    JS_SetObjectValue(&args[1], receiver);
    JS_SetObjectValue(&args[2], script);
    JS_SetObjectValue(&args[3], empty);
    struct Call {
        const char* what;
        const char* source;
        uint32_t kind;
        double value;
        const char* error;
    } calls[] = {
        {"method with this", "push.v -13 1\npush.v -13 0\ncall.v 0 0\nret.v", VALUE_REAL, 70, nullptr},
        {"method with an argument", "push.d 3\nconv.d.v\npush.v -13 1\npush.v -13 0\ncall.v 0 1\nret.v",
         VALUE_REAL, 73, nullptr},
        {"script, second argument padded", "push.d 3\nconv.d.v\npush.v -13 1\npush.v -13 2\ncall.v 0 1\nret.v",
         VALUE_UNDEFINED, 0, nullptr},
        {"script, second argument given",
         "push.d 4\nconv.d.v\npush.d 3\nconv.d.v\npush.v -13 1\npush.v -13 2\ncall.v 0 2\nret.v", VALUE_REAL, 4,
         nullptr},
        // The declared count read again where the calls above left it remembered.
        {"script, padded once more", "push.d 3\nconv.d.v\npush.v -13 1\npush.v -13 2\ncall.v 0 1\nret.v",
         VALUE_UNDEFINED, 0, nullptr},
        {"a number", "push.v -13 1\npush.d 3\nconv.d.v\ncall.v 0 0\nret.v", 0, 0, "Invalid callv target #2"},
        {"nothing to run", "push.v -13 1\npush.v -13 3\ncall.v 0 0\nret.v", 0, 0, "Invalid callv target #1"},
    };
    for (const Call& c : calls) {
        RValue result = VM_RunSource(c.source, nullptr, nullptr, {args[0], args[1], args[2], args[3]});
        const std::string reported = errors.Take();
        if (c.error != nullptr) {
            EXPECT_NE(reported.find(std::string("Unable to find a handler for exception ") + c.error),
                      std::string::npos)
                << c.what << ": " << reported;
            RValue_Release(&result);
            continue;
        }
        EXPECT_EQ(reported, "") << c.what;
        EXPECT_EQ(RValue_Kind(&result), c.kind) << c.what;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.val, c.value) << c.what;
        }
        RValue_Release(&result);
    }
}

// obj.name (target -9, the name by slot id) and obj[key] (target -10, the key
// below the object) read and write along the prototype chain, through accessors.
TEST_F(VMObjects, PropertyTargetsReadAndWriteThroughTheChain)
{
    VVObjectBase* base = JS_NewPlainObject();
    VVObjectBase* object = JS_NewPlainObject();
    object->m_pPrototype = base;
    RValue value;
    RValue_SetReal(&value, 1);
    JS_Put(object, &value, "own", false);
    RValue_SetReal(&value, 2);
    JS_Put(base, &value, "inherited", false);
    // "doubled" reads own * 2 and writes own.
    RValue pair;
    JS_SetObjectValue(&pair, JS_MakeAccessorPair(
        JS_MakeBuiltinFunction([](RValue& r, CInstance* self, CInstance*, int, RValue*) {
            RValue own;
            RValue_SetUndefined(&own);
            JS_Get(VVObjectBase_FromSelf(self), &own, "own");
            RValue_SetReal(&r, own.val * 2);
        }, 0),
        JS_MakeBuiltinFunction([](RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
            if (argc > 0) JS_Put(VVObjectBase_FromSelf(self), &args[0], "own", false);
        }, 1)));
    pair.flags = 7;
    JS_DefineOwnProperty(base, "doubled", &pair, false);
    Variable_FindOrAdd(object, "fresh");
    auto id = [&](const char* name) { return std::to_string(100000 + Variable_Find(object, name)); };

    RValue args[2];
    JS_SetObjectValue(&args[0], object);
    RValue_MakeString(&args[1], "inherited");
    struct Program {
        const char* what;
        std::string source;
        uint32_t kind;
        double value;
    } programs[] = {
        {"own", "push.v -13 0\npush.v -9 " + id("own") + "\nret.v", VALUE_REAL, 1},
        {"inherited", "push.v -13 0\npush.v -9 " + id("inherited") + "\nret.v", VALUE_REAL, 2},
        {"absent", "push.v -13 0\npush.v -9 " + id("fresh") + "\nret.v", VALUE_UNDEFINED, 0},
        {"getter", "push.v -13 0\npush.v -9 " + id("doubled") + "\nret.v", VALUE_REAL, 2},
        {"by key", "push.v -13 1\npush.v -13 0\npush.v -10 100000\nret.v", VALUE_REAL, 2},
        {"store then read", "push.d 5\nconv.d.v\npush.v -13 0\npop.v.v -9 " + id("fresh") +
                                "\npush.v -13 0\npush.v -9 " + id("fresh") + "\nret.v", VALUE_REAL, 5},
        {"store through the setter", "push.d 8\nconv.d.v\npush.v -13 0\npop.v.v -9 " + id("doubled") +
                                         "\npush.v -13 0\npush.v -9 " + id("own") + "\nret.v", VALUE_REAL, 8},
        {"store by key shadows", "push.d 9\nconv.d.v\npush.v -13 1\npush.v -13 0\npop.v.v -10 100000"
                                 "\npush.v -13 0\npush.v -9 " + id("inherited") + "\nret.v", VALUE_REAL, 9},
        {"delete", "push.v -13 0\npop.v.~ -9 " + id("own") + "\nret.v", VALUE_BOOL, 1},
    };
    for (const Program& p : programs) {
        RValue result = VM_RunSource(p.source, nullptr, nullptr, {args[0], args[1]});
        EXPECT_EQ(errors.Take(), "") << p.what;
        EXPECT_EQ(RValue_Kind(&result), p.kind) << p.what;
        if (p.kind != VALUE_UNDEFINED) {
            EXPECT_EQ(result.val, p.value) << p.what;
        }
        RValue_Release(&result);
    }
    RValue own;
    JS_GetOwnProperty(base, &own, "inherited");
    EXPECT_EQ(own.val, 2) << "the prototype keeps its own value";
    JS_GetOwnProperty(object, &own, "own");
    EXPECT_EQ(RValue_Kind(&own), VALUE_UNSET) << "deleted";

    // Reading through undefined throws, and no handler takes it.
    VM_RunSource("push.v -13 0\npush.v -9 " + id("own") + "\nret.v", nullptr, nullptr, {RValue{{0}, 0, VALUE_UNDEFINED}});
    EXPECT_NE(errors.Take().find("cannot be resolved."), std::string::npos);
    RValue_Release(&args[1]);
}

// A property read and a store each remember the cell they found for the
// object's variable map. The same instructions, as the loop runs them on
// their own and joined with the argument's push and an operation, meet
// objects of other layouts in turn, a grown map, a map replaced and an
// object freed with another made in its place (their old cells taken by
// other properties), a property added after the first access, turned into
// an accessor, frozen or deleted, and a value that is no object: each time
// they do what a lookup would.
TEST_F(VMObjects, PropertyInstructionsForgetTheCellsOfOtherMaps)
{
    NameInternalSlots();
    auto put = [](VVObjectBase* object, const char* name, double number) {
        RValue value;
        RValue_SetReal(&value, number);
        JS_Put(object, &value, name, false);
    };
    auto cellOf = [](VVObjectBase* object, const char* name) {
        return *VarMap_Find(object->m_pVarMap, Variable_Find(object, name));
    };
    auto ownValue = [](VVObjectBase* object, const char* name) {
        RValue own;
        JS_GetOwnProperty(object, &own, name);
        return RValue_Kind(&own) == VALUE_REAL ? own.val : -1.0;
    };
    // Getter answers 11, setter stores its value as y.
    auto accessor = [](VVObjectBase* object) {
        RValue pair;
        JS_SetObjectValue(&pair, JS_MakeAccessorPair(
            JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&r, 11); }, 0),
            JS_MakeBuiltinFunction([](RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
                if (argc > 0) JS_Put(VVObjectBase_FromSelf(self), &args[0], "y", false);
            }, 1)));
        pair.flags = 7;
        JS_DefineOwnProperty(object, "x", &pair, false);
    };
    auto freeze = [](VVObjectBase* object) {
        RValue frozen;
        RValue_SetReal(&frozen, 1);
        frozen.flags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE;
        JS_DefineOwnProperty(object, "x", &frozen, false);
    };
    // A new map for the object with x and y in it: x comes first, into the
    // cell the pool gives back last, which is not the old x's.
    auto remake = [&](VVObjectBase* object, double x, double y) {
        const RValue* old = cellOf(object, "x");
        VVObjectBase_CreateVarMap(object);
        put(object, "x", x);
        put(object, "y", y);
        EXPECT_NE(cellOf(object, "x"), old) << "x must move for the step to tell";
        return object;
    };
    // The object freed and another made in its place, y first, so that y
    // takes the old x's cell.
    VVObjectBase* passing = nullptr;
    auto replacePassing = [&](double x, double y) {
        VVObjectBase* gone = passing;
        VVObjectBase_Free(gone);
        passing = JS_NewPlainObject();
        EXPECT_EQ(passing, gone) << "the pool gives the place back";
        put(passing, "y", y);
        put(passing, "x", x);
        return passing;
    };

    VVObjectBase* first = JS_NewPlainObject();
    put(first, "x", 1);
    VVObjectBase* second = JS_NewPlainObject();
    put(second, "y", 20);
    put(second, "x", 2);
    VVObjectBase* base = JS_NewPlainObject();
    put(base, "x", 7);
    VVObjectBase* heir = JS_NewPlainObject();
    heir->m_pPrototype = base;
    put(heir, "y", 30);
    const std::string x = std::to_string(100000 + Variable_Find(first, "x"));
    // Arguments: 0 the object, 1 the value stored.
    auto make = [&](const std::string& source) { return VM_MakeCode(VM_Assemble(VM_Gaps(source, true))); };
    std::unique_ptr<CCode> programs[] = {
        make("push.v -13 0\npush.v -9 " + x + "\nret.v"),
        make("push.v -13 0|push.v -9 " + x + "\nret.v"),
        make("push.v -13 1\npush.v -13 0\npop.v.v -9 " + x),
        make("push.v -13 1\npush.v -13 0|pop.v.v -9 " + x),
        make("push.v -13 0\npush.v -9 " + x + "\npush.int 1\nadd.i.v\npush.v -13 0\npop.v.v -9 " + x),
    };
    enum Kind { kRead, kStore, kAdd };
    const std::vector<CCode*> forms[] = {{programs[0].get(), programs[1].get()},
                                         {programs[2].get(), programs[3].get()},
                                         {programs[4].get()}};

    struct Step {
        const char* what;
        std::function<VVObjectBase*()> object;  // makes the step's change and gives the object
        Kind kind;
        double stored;
        const char* seenIn;  // the object's property a store or an addition shows in
        double expected;
    } steps[] = {
        {"an object", [&] { return first; }, kRead, 0, nullptr, 1},
        {"another layout", [&] { return second; }, kRead, 0, nullptr, 2},
        {"its map replaced", [&] { return remake(second, 3, 40); }, kRead, 0, nullptr, 3},
        {"the first again", [&] { return first; }, kRead, 0, nullptr, 1},
        {"its map grown", [&] {
             for (int i = 0; i < 16; ++i) put(first, ("pad" + std::to_string(i)).c_str(), i);
             EXPECT_GT(first->m_pVarMap->GetCapacity(), kVarMapInitialCapacity);
             return first;
         }, kRead, 0, nullptr, 1},
        {"only the prototype has it", [&] { return heir; }, kRead, 0, nullptr, 7},
        {"added after the first access", [&] { put(heir, "x", 8); return heir; }, kRead, 0, nullptr, 8},
        {"turned into an accessor", [&] { accessor(heir); return heir; }, kRead, 0, nullptr, 11},
        {"deleted", [&] {
             RValue answer;
             JS_CallDelete(heir, &answer, "x", false);
             return heir;
         }, kRead, 0, nullptr, 7},
        {"a short-lived object", [&] {
             passing = JS_NewPlainObject();
             put(passing, "x", 5);
             return passing;
         }, kRead, 0, nullptr, 5},
        {"another object in its place", [&] { return replacePassing(6, 60); }, kRead, 0, nullptr, 6},
        {"store", [&] { return first; }, kStore, 100, "x", 100},
        {"store, another layout", [&] { return second; }, kStore, 200, "x", 200},
        {"store, its map replaced", [&] { return remake(second, 0, 41); }, kStore, 300, "x", 300},
        {"store, another object in its place", [&] { return replacePassing(0, 70); }, kStore, 400, "x", 400},
        {"store, through a setter", [&] { accessor(second); return second; }, kStore, 500, "y", 500},
        {"add", [&] { return passing; }, kAdd, 0, "x", 401},
        {"add, another layout", [&] { return first; }, kAdd, 0, "x", 101},
        {"add, its map replaced", [&] { return remake(first, 10, 80); }, kAdd, 0, "x", 11},
        {"add, another object in its place", [&] { return replacePassing(20, 90); }, kAdd, 0, "x", 21},
        {"add, inherited: the sum becomes its own", [&] { return heir; }, kAdd, 0, "x", 8},
        {"add, through the accessor", [&] { return second; }, kAdd, 0, "y", 12},
        {"store, frozen", [&] { freeze(first); return first; }, kStore, 600, "x", 1},
        {"add, frozen", [&] { return first; }, kAdd, 0, "x", 1},
    };
    for (const Step& step : steps) {
        VVObjectBase* object = step.object();
        for (CCode* code : forms[step.kind]) {
            RValue args[2];
            JS_SetObjectValue(&args[0], object);
            RValue_SetReal(&args[1], step.stored);
            RValue result;
            RValue_SetUndefined(&result);
            VM_Exec(code, nullptr, nullptr, &result, nullptr, 2, args, 0, nullptr);
            EXPECT_EQ(errors.Take(), "") << step.what;
            if (step.kind == kRead) {
                EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << step.what;
                EXPECT_EQ(result.val, step.expected) << step.what;
            } else {
                EXPECT_EQ(ownValue(object, step.seenIn), step.expected) << step.what;
            }
            RValue_Release(&result);
        }
    }

    // A value that is no object goes the way it always went.
    for (const auto& code : programs) {
        RValue args[2] = {RValue{{0}, 0, VALUE_UNDEFINED}, RValue{{0}, 0, VALUE_UNDEFINED}};
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 2, args, 0, nullptr);
        EXPECT_NE(errors.Take().find("cannot be resolved."), std::string::npos);
        RValue_Release(&result);
    }
}

// A target taken from the stack: -9 and -10 take their object entries from
// below it as the instruction's own -9 and -10 do, any other target none.
// The check of the code counts those entries where the target is a constant;
// a stack that lacks them never runs, and an object target that only the run
// computes is reported rather than read past.
TEST_F(VMObjects, ObjectTargetsTakenFromTheStack)
{
    g_ObjectModelFlag = true;
    NameInternalSlots();
    VVObjectBase* object = JS_NewPlainObject();
    VVObjectBase* self = JS_NewPlainObject();
    RValue value;
    for (const char* name : {"own", "spare"}) {
        RValue_SetReal(&value, 1);
        JS_Put(object, &value, name, false);
    }
    RValue_SetReal(&value, 3);
    JS_Put(self, &value, "own", false);
    auto id = [&](const char* name) { return std::to_string(100000 + Variable_FindOrAdd(object, name)); };
    const std::string own = id("own"), list = id("list"), spare = id("spare");
    // Arguments: 0 the object, 1 the key "own", 2 the number -9, 3 a function
    // that makes an object with x = 5, 4 one that collects, 5 self.
    RValue args[6];
    JS_SetObjectValue(&args[0], object);
    RValue_MakeString(&args[1], "own");
    RValue_SetReal(&args[2], -9);
    JS_SetObjectValue(&args[3], JS_MakeBuiltinFunction(MakeFive, 0));
    JS_SetObjectValue(&args[4], JS_MakeBuiltinFunction(Collect, 0));
    JS_SetObjectValue(&args[5], self);
    GC_FrameRoots kept(args, 6);
    // object.list[1] = 20, through the instruction's own target.
    VM_RunSource("push.d 20\nconv.d.v\npush.v -13 0\npush.int 1\npop.v.v -9 " + list + " [index]", nullptr, nullptr,
                 {args[0]});
    ASSERT_EQ(errors.Take(), "");
    const std::string readOwn = "\npush.v -13 0\npush.v -9 " + own + "\nret.v";
    const std::string x = std::to_string(100000 + Variable_FindOrAdd(object, "x"));

    struct Program {
        const char* what;
        std::string source;
        double value;
    } programs[] = {
        {"-9 read", "push.v -13 0\npush.int -9\npush.v stack " + own + "\nret.v", 1},
        {"-9 read, index", "push.v -13 0\npush.i -9\npush.int 1\npush.v stack " + list + " [index]\nret.v", 20},
        {"-10 read", "push.v -13 1\npush.v -13 0\npush.e -10\npush.v stack 100000\nret.v", 1},
        {"-10 read, index", "push.v -13 1\npush.v -13 0\npush.int -10\npush.int 0\npush.v stack 100000 [index]\nret.v",
         1},
        {"-9 store", "push.d 5\nconv.d.v\npush.v -13 0\npush.int -9\npop.v.v stack " + own + readOwn, 5},
        {"-9 store, index",
         "push.d 6\nconv.d.v\npush.v -13 0\npush.int -9\npush.int 2\npop.v.v stack " + list +
             " [index]\npush.v -13 0\npush.int 2\npush.v -9 " + list + " [index]\nret.v",
         6},
        {"-10 store", "push.d 7\nconv.d.v\npush.v -13 1\npush.v -13 0\npush.i -10\npop.v.v stack 100000" + readOwn, 7},
        {"-10 store, index",
         "push.d 8\nconv.d.v\npush.v -13 1\npush.v -13 0\npush.int -10\npush.int 0\npop.v.v stack 100000 [index]" +
             readOwn,
         8},
        {"-9 store, the value on top", "push.v -13 0\npush.int -9\npush.d 9\npop.i.d stack " + own + readOwn, 9},
        {"-9 delete", "push.v -13 0\npush.int -9\npop.v.~ stack " + spare + "\nret.v", 1},
        {"-9 on both paths that meet",
         "push.v -13 0\npush.bool 1\nbt @a\npush.int -9\nb @join\n@a:\npush.i -9\n@join:\npush.v stack " + own +
             "\nret.v",
         9},
        {"-9 kept across a collection",
         "push.v -13 3\npush.v -13 3\ncall.v 0 0\npush.int -9\npush.v -13 0\npush.v -13 4\ncall.v 0 0\npopz.v\n"
         "push.v stack " + x + "\nret.v",
         5},
        // Self in the same word: the object below stays for the read after it.
        {"self read, the object below kept", "push.v -13 0\npush.int -1\npush.v stack " + own +
                                                 "\npopz.v\npush.v -9 " + own + "\nret.v",
         9},
        {"self read", "push.int -1\npush.v stack " + own + "\nret.v", 3},
        {"self store", "push.d 4\nconv.d.v\npush.int -1\npop.v.v stack " + own + "\npush.v self " + own + "\nret.v",
         4},
    };
    for (const Program& p : programs) {
        RValue result =
            VM_RunSource(p.source, VVObjectBase_AsSelf(self), nullptr, {args[0], args[1], args[2], args[3], args[4]});
        EXPECT_EQ(errors.Take(), "") << p.what;
        EXPECT_EQ(result.val, p.value) << p.what;
        RValue_Release(&result);
    }
    RValue gone;
    JS_GetOwnProperty(object, &gone, "spare");
    EXPECT_EQ(RValue_Kind(&gone), VALUE_UNSET) << "deleted through the target from the stack";

    struct Refused {
        const char* what;
        std::string source;
        const char* reason;
    } refused[] = {
        {"-9 without its object", "push.int -9\npush.v stack " + own + "\nret.v",
         "Bytecode of test_code is malformed"},
        {"-10 without its key", "push.v -13 0\npush.int -10\npush.v stack 100000\nret.v",
         "Bytecode of test_code is malformed"},
        {"-9 store over an int", "push.d 1\nconv.d.v\npush.int 1\npush.int -9\npop.v.v stack " + own,
         "Bytecode of test_code is malformed"},
        {"-9 on one path, self on the other",
         "push.v -13 0\npush.bool 1\nbt @a\npush.int -9\nb @join\n@a:\npush.int -1\n@join:\npush.v stack " + own +
             "\nret.v",
         "paths meet with different stacks"},
        {"-9 computed by the run", "push.v -13 0\npush.v -13 2\nconv.v.i\npush.v stack " + own + "\nret.v",
         "object target -9 taken from the stack is not a constant of the code"},
        {"-9 computed by the run, stored",
         "push.d 1\nconv.d.v\npush.v -13 0\npush.v -13 2\nconv.v.i\npop.v.v stack " + own,
         "object target -9 taken from the stack is not a constant of the code"},
        // A word without a reference has no object entries counted below it.
        {"-9 in a word without a reference", "push.v -13 0\nword 0x0005FFF7\nret.v",
         "object target -9 without a variable reference"},
        {"-9 in a word without a reference, stored", "push.v -13 0\npush.d 1\nword 0x0502FFF7",
         "object target -9 without a variable reference"},
    };
    for (const Refused& r : refused) {
        RValue result =
            VM_RunSource(r.source, VVObjectBase_AsSelf(self), nullptr, {args[0], args[1], args[2], args[3], args[4]});
        const std::string report = errors.Take();
        EXPECT_NE(report.find(r.reason), std::string::npos) << r.what << ": " << report;
        RValue_Release(&result);
    }
    RValue_Release(&args[1]);
}

// An object with the property own = 1, and the arguments of the programs
// below: 0 the object, 1 the key "own". Made once the internal slots are named.
struct OwnProperty {
    OwnProperty()
    {
        g_ObjectModelFlag = true;
        object = JS_NewPlainObject();
        RValue value;
        RValue_SetReal(&value, 1);
        JS_Put(object, &value, "own", false);
        own = std::to_string(100000 + Variable_FindOrAdd(object, "own"));
        JS_SetObjectValue(&args[0], object);
        RValue_MakeString(&args[1], "own");
    }
    ~OwnProperty() { RValue_Release(&args[1]); }
    double Own() const
    {
        RValue read;
        JS_GetOwnProperty(object, &read, "own");
        return read.val;
    }
    // A loop that runs the access 3000 times, the key and the object pushed
    // before the target and the read dropped after it.
    std::string Loop(const std::string& target) const
    {
        return "push.int 0\nconv.i.v\npop.v.v local 100000\n@loop:\npush.v local 100000\npush.int 3000\nconv.i.v\n"
               "set.v.v lt\nbf @done\npush.v -13 1\npush.v -13 0\n" + target + "push.v stack " + own +
               "\npopz.v\npush.v local 100000\npush.int 1\nadd.i.v\npop.v.v local 100000\nb @loop\n"
               "@done:\npush.v local 100000\nret.v";
    }
    VVObjectBase* object = nullptr;
    std::string own;
    RValue args[2];
    GC_FrameRoots kept{args, 2};
};

// An object target that an operation changes on the stack is no constant of
// the code: -9 negated and inverted is -10, and -10 inverted and negated is
// -9. Each access ends in an error: a runtime error, or in a loop, whose
// stack the access would leave deeper at every pass, the check's refusal.
// None reads an entry below the code's own stack or leaves one behind.
TEST_F(VMObjects, AnObjectTargetChangedOnTheStackEndsInAnError)
{
    NameInternalSlots();
    OwnProperty o;
    struct Program {
        const char* what;
        std::string source;
        const char* report;
    } programs[] = {
        {"-9 negated and inverted, read", "push.v -13 0\npush.i -9\nneg.i\nnot.i\npush.v stack " + o.own + "\nret.v",
         "object target -10 taken from the stack is not a constant of the code"},
        {"-9 negated and inverted, stored",
         "push.d 2\nconv.d.v\npush.v -13 0\npush.i -9\nneg.i\nnot.i\npop.v.v stack " + o.own +
             "\npush.v -13 0\npush.v -9 " + o.own + "\nret.v",
         "object target -10 taken from the stack is not a constant of the code"},
        {"-10 inverted and negated, read 3000 times", o.Loop("push.i -10\nnot.i\nneg.i\n"),
         "paths meet with different stacks"},
    };
    for (const Program& p : programs) {
        RValue result = VM_RunSource(p.source, nullptr, nullptr, {o.args[0], o.args[1]});
        const std::string report = errors.Take();
        EXPECT_NE(report.find(p.report), std::string::npos) << p.what << ": " << report;
        RValue_Release(&result);
    }
    EXPECT_EQ(o.Own(), 1) << "nothing was stored";
}

// The run does not rest on the check alone: where the constant the check
// counted the object entries of is another when the code runs (here changed
// behind the check's back, as a gap in it would), the access takes the
// entries that were counted and ends the run with an error.
TEST_F(VMObjects, AnAccessRefusesAnObjectTargetOtherThanTheCheckedOne)
{
    NameInternalSlots();
    OwnProperty o;
    struct Gap {
        const char* what;
        std::string source;
        int32_t checked, run;
    } gaps[] = {
        {"-9 read as -10", "push.v -13 0\npush.i -9\npush.v stack " + o.own + "\nret.v", -9, -10},
        {"-10 read as -9", "push.v -13 1\npush.v -13 0\npush.i -10\npush.v stack 100000\nret.v", -10, -9},
        {"-10 read as -9, 3000 times", o.Loop("push.i -10\n"), -10, -9},
        {"-9 stored as -10",
         "push.d 2\nconv.d.v\npush.v -13 0\npush.i -9\npop.v.v stack " + o.own + "\npush.v -13 0\npush.v -9 " +
             o.own + "\nret.v",
         -9, -10},
        {"-10 stored as self", "push.d 2\nconv.d.v\npush.v -13 1\npush.v -13 0\npush.i -10\npop.v.v stack " + o.own,
         -10, -1},
        {"-9 deleted as -10", "push.v -13 0\npush.i -9\npop.v.~ stack " + o.own + "\nret.v", -9, -10},
    };
    for (const Gap& g : gaps) {
        std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(g.source));
        std::string reason;
        ASSERT_NE(VMBuffer_CheckedEntry(code->m_pVM, 0, &reason), nullptr) << g.what << ": " << reason;
        VMBuffer* buffer = code->m_pVM;
        int changed = 0;
        for (int32_t i = 0; i < buffer->m_instructionCount; ++i) {
            VMOp& op = buffer->m_pOps[i];
            if (VM_Index(op.word) != VM_OP_PUSHI || VM_Immediate(op.word) != g.checked) continue;
            op.word = (op.word & 0xFFFF0000u) | uint16_t(g.run);
            op.a = g.run;
            ++changed;
        }
        ASSERT_EQ(changed, 1) << g.what;
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 2, o.args, 0, nullptr);
        const std::string report = errors.Take();
        const std::string expected = "target " + std::to_string(g.run) +
                                     " taken from the stack is not the object target " + std::to_string(g.checked);
        EXPECT_NE(report.find(expected), std::string::npos) << g.what << ": " << report;
        RValue_Release(&result);
    }
    EXPECT_EQ(o.Own(), 1) << "nothing was stored or deleted";
}

// A collection while a run is under way keeps what only the run holds: its
// arguments and the receiver of the call in progress.
TEST_F(VMObjects, CollectionDuringARunKeepsWhatTheRunHolds)
{
    const bool saved = g_ObjectModelFlag;
    g_ObjectModelFlag = true;
    VVObjectBase* held = JS_NewPlainObject();
    RValue one;
    RValue_SetReal(&one, 1);
    JS_Put(held, &one, "x", false);
    RValue args[2];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, GC_Collect());
    }, 0));
    JS_SetObjectValue(&args[1], held);
    JS_NewPlainObject(); // reached by nothing
    const std::string id = std::to_string(100000 + Variable_Find(held, "x"));
    RValue result = VM_RunSource("push.v -13 1\npush.v -13 0\ncall.v 0 0\npopz.v\npush.v -13 1\npush.v -9 " + id +
                                     "\nret.v",
                                 nullptr, nullptr, {args[0], args[1]});
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(result.val, 1) << "the argument object survived the collection";
    EXPECT_EQ(g_ObjectTable.count, 2) << "only the stray object went";
    g_ObjectModelFlag = saved;
}

// What only the operand stack or a native frame holds survives a collection,
// and a loop that makes self-referencing objects run by run, with a
// collection after each run as a step would, stays within the same memory.
TEST_F(VMObjects, OperandStacksAndNativeFramesAreRootsAndMemoryStaysBounded)
{
    g_ObjectModelFlag = true;
    NameInternalSlots();
    // Makes an object that only it holds, hands it to the function given
    // (which collects) and reads it back.
    const TRoutine holds = [](RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
        RValue object;
        JS_SetObjectValue(&object, JS_NewPlainObject());
        RValue value;
        RValue_SetReal(&value, 5);
        JS_Put(object.pObj, &value, "x", false);
        RValue ignored;
        RValue_SetUndefined(&ignored);
        if (argc > 0) JS_CallIfCallable(nullptr, &ignored, &args[0], 1, &object);
        RValue_SetUndefined(&r);
        JS_Get(object.pObj, &r, "x");
    };
    RValue args[3];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction(MakeFive, 0));
    JS_SetObjectValue(&args[1], JS_MakeBuiltinFunction(Collect, 0));
    JS_SetObjectValue(&args[2], JS_MakeBuiltinFunction(holds, 1));
    GC_FrameRoots kept(args, 3);
    const std::string x = std::to_string(100000 + Variable_FindOrAdd(JS_NewPlainObject(), "x"));
    GC_Collect();
    const int32_t baseline = g_ObjectTable.count;

    RValue r = VM_RunSource("push.v -13 0\npush.v -13 0\ncall.v 0 0\npush.v -13 0\npush.v -13 1\ncall.v 0 0\npopz.v\n"
                            "push.v -9 " + x + "\nret.v",
                            nullptr, nullptr, {args[0], args[1], args[2]});
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(r.val, 5) << "the object on the operand stack survived";
    r = VM_RunSource("push.v -13 1\npush.v -13 0\npush.v -13 2\ncall.v 0 1\nret.v", nullptr, nullptr,
                     {args[0], args[1], args[2]});
    EXPECT_EQ(errors.Take(), "");
    EXPECT_EQ(r.val, 5) << "the native frame's object survived";

    const std::string loop = "push.d 0\nconv.d.v\npop.v.v local 100000\n@loop:\n"
                             "push.v -13 0\npush.v -13 0\ncall.v 0 0\npop.v.v local 100001\n"
                             "push.v local 100000\npush.d 1\nadd.d.v\npop.v.v local 100000\n"
                             "push.v local 100000\npush.d 500\nset.d.v lt\nbt @loop\n";
    int32_t widest = 0;
    for (int step = 0; step < 100; ++step) {
        RValue_Release(&r);
        r = VM_RunSource(loop, nullptr, nullptr, {args[0], args[1], args[2]});
        widest = std::max(widest, g_ObjectTable.count);
        GC_Collect();
        ASSERT_EQ(g_ObjectTable.count, baseline) << "step " << step;
    }
    EXPECT_EQ(errors.Take(), "");
    EXPECT_GE(widest, baseline + 500);
    EXPECT_LE(g_ObjectTable.capacity, 1024) << "the table grew for one step's objects only";
}

// A method call runs its code as a script call of the run: with the receiver
// as self, and the caller's self back after it; a collection inside it keeps
// the receiver, which only the call holds once it has begun, and reads no
// stack entry the call has taken.
TEST_F(VMObjects, MethodCallsRunWithTheirReceiverAndGiveTheCallersSelfBack)
{
    Builtins_RegisterAll();
    g_ObjectModelFlag = true;
    NameInternalSlots();
    // Argument 0 makes a new object with x = 5; argument 1 collects;
    // argument 2 is a method of one argument (a function it calls on
    // `this` before it answers this.x).
    const std::string x = std::to_string(100000 + Variable_FindOrAdd(JS_NewPlainObject(), "x"));
    std::unique_ptr<CCode> method = VM_MakeCode(VM_Assemble("call.i @@This@@ 0\npush.v -13 0\ncall.v 0 0\npopz.v\n"
                                                            "call.i @@This@@ 0\npush.v -9 " + x + "\nret.v"));
    RValue args[3];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction(MakeFive, 0));
    JS_SetObjectValue(&args[1], JS_MakeBuiltinFunction(Collect, 0));
    JS_SetObjectValue(&args[2], JS_MakeScriptFunction(nullptr, method.get(), 1, nullptr));
    // The caller's self, with x = 9.
    VVObjectBase* caller = JS_NewPlainObject();
    RValue nine;
    RValue_SetReal(&nine, 9);
    JS_Put(caller, &nine, "x", false);
    GC_FrameRoots kept(args, 3, caller);
    GC_Collect();
    const int32_t baseline = g_ObjectTable.count;

    const std::string source = "push.v -13 1|push.v -13 0|push.v -13 0|call.v 0 0|push.v -13 2|call.v 0 1|"
                               "push.v self " + x + "|add.v.v|ret.v";
    for (bool apart : {false, true}) {
        RValue r = VM_RunSource(VM_Gaps(source, apart), VVObjectBase_AsSelf(caller), VVObjectBase_AsSelf(caller),
                                {args[0], args[1], args[2]});
        EXPECT_EQ(errors.Take(), "");
        EXPECT_EQ(RValue_Kind(&r), uint32_t(VALUE_REAL));
        EXPECT_EQ(r.val, 14) << "the receiver's 5 and the caller's own 9, apart " << apart;
    }
    GC_Collect();
    EXPECT_EQ(g_ObjectTable.count, baseline) << "the receivers went once the calls were over";
    Function_Free();
}

} // namespace
