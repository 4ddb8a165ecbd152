// The operator builtins of the script-object model run from programs: typeof
// and delete, self, other, null and the global object, array and object
// literals with accessors, and for-in loops over own and inherited names;
// each program runs fused and kept apart, alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/RefArray.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/VMObjectModelFixture.h"
#include "support/VMProgramTable.h"

namespace {

class VMOperators : public VMObjectModelFixture {
protected:
    void TearDown() override
    {
        g_pGlobalObject = nullptr;
        g_pJSArrayPrototype = nullptr;
        VMObjectModelFixture::TearDown();
    }
};

std::string Describe(const RValue& r);

// An object as its class, then its own enumerable properties in order; an
// Array object on the Array prototype says so first.
std::string DescribeObject(VVObjectBase* object)
{
    std::string text;
    if (object->m_pPrototype != nullptr && object->m_pPrototype == g_pJSArrayPrototype) text += "Array.prototype ";
    text += std::string(object->m_className != nullptr ? object->m_className : "?") + "{";
    JS_ForInIterator it;
    JS_ForInInit(&it, object, VALUE_FLAG_ENUMERABLE);
    RValue name;
    RValue_SetUndefined(&name);
    for (bool first = true; JS_ForInNext(&it, &name); first = false) {
        RValue value;
        RValue_SetUndefined(&value);
        JS_Get(object, &value, RValue_GetStringPtr(&name));
        text += std::string(first ? "" : ",") + RValue_GetStringPtr(&name) + "=" + Describe(value);
        RValue_Release(&value);
        RValue_Release(&name);
    }
    JS_ForInRelease(&it);
    return text + "}";
}

std::string Describe(const RValue& r)
{
    char number[32];
    switch (RValue_Kind(&r)) {
    case VALUE_REAL: std::snprintf(number, sizeof number, "%g", r.val); return number;
    case VALUE_BOOL: return r.val != 0 ? "true" : "false";
    case VALUE_STRING: return "'" + std::string(RValue_GetStringPtr(&r)) + "'";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_NULL: return "null";
    case VALUE_ARRAY: {
        std::string text = "[";
        const RefArrayRow* row = Array_FirstRow(&r);
        for (int32_t i = 0; row != nullptr && i < row->length; ++i)
            text += (i > 0 ? "," : "") + Describe(row->elements[i]);
        return text + "]";
    }
    case VALUE_OBJECT: return r.pObj != nullptr ? DescribeObject(r.pObj) : "no object";
    default: return "kind " + std::to_string(RValue_Kind(&r));
    }
}

// A for-in loop over the object `pushObject` pushes: its names joined into
// local 2 (starting from argument 4, the empty text) while their typeof is a
// text's, `eachRound` run first in every round; the joined names are the result.
std::string ForInLoop(const std::string& pushObject, const std::string& eachRound = "")
{
    return pushObject + "|call.i @@ForInIterator@@ 1|pop.v.v local 100001|push.v -13 4|pop.v.v local 100002|"
                        "@next:|" + eachRound + "push.v local 100001|call.i @@ForInIteratorGetNext@@ 1|"
                        "pop.v.v local 100003|push.v local 100003|call.i @@typeof@@ 1|push.v -13 4|"
                        "call.i @@typeof@@ 1|set.v.v eq|bf @done|push.v local 100002|push.v local 100003|add.v.v|"
                        "pop.v.v local 100002|b @next|@done:|push.v local 100001|call.i @@ForInIteratorDelete@@ 1|"
                        "popz.v|push.v local 100002|ret.v";
}

TEST_F(VMOperators, TypeOfDeleteSelfOtherNullAndGlobal)
{
    // Arguments: 0 the text "x", 1 the number 5, 2 an object with x = 7,
    // 3 a function of no arguments that answers this.x + other.x.
    RValue args[4];
    RValue_SetString(&args[0], "x");
    RValue_SetReal(&args[1], 5);
    VVObjectBase* receiver = JS_NewPlainObject();
    RValue seven;
    RValue_SetReal(&seven, 7);
    JS_Put(receiver, &seven, "x", false);
    JS_SetObjectValue(&args[2], receiver);
    const std::string x = std::to_string(100000 + Variable_Find(receiver, "x"));
    std::unique_ptr<CCode> sum = VM_MakeCode(VM_Assemble("call.i @@This@@ 0\npush.v -9 " + x +
                                                         "\ncall.i @@Other@@ 0\npush.v -9 " + x + "\nadd.v.v\nret.v"));
    JS_SetObjectValue(&args[3], JS_MakeScriptFunction(nullptr, sum.get(), 0, nullptr));
    // The global object, with x = 3.
    g_pGlobalObject = JS_NewPlainObject();
    RValue three;
    RValue_SetReal(&three, 3);
    JS_Put(g_pGlobalObject, &three, "x", false);

    const std::vector<VMProgramCase> programs = {
        {"typeof a number", "push.v -13 1|call.i @@typeof@@ 1|ret.v", "'number'"},
        {"typeof a text", "push.v -13 0|call.i @@typeof@@ 1|ret.v", "'string'"},
        {"typeof an object", "push.v -13 2|call.i @@typeof@@ 1|ret.v", "'object'"},
        {"typeof a function", "push.v -13 3|call.i @@typeof@@ 1|ret.v", "'function'"},
        {"typeof null", "call.i @@Null@@ 0|call.i @@typeof@@ 1|ret.v", "'object'"},
        {"null", "call.i @@Null@@ 0|ret.v", "null"},
        {"delete gives undefined", "push.v -13 0|call.i @@delete@@ 1|ret.v", "undefined"},
        {"this and other are the receiver of a method call",
         "push.v -13 2|push.v -13 3|call.v 0 0|ret.v", "14"},
        {"the global scope", "call.i @@GlobalScope@@ 0|push.v -9 " + x + "|ret.v", "3"},
    };
    VM_ExpectPrograms(programs, {args[0], args[1], args[2], args[3]}, errors, Describe);
    RValue_Release(&args[0]);
}

TEST_F(VMOperators, LiteralsAndForInLoops)
{
    // Arguments: 0 "x", 1 "y", 2 the number 5, 3 a function answering 42,
    // 4 the empty text, 5 an object {b, a} whose prototype has {a, c}
    // (its own a, of another value, shadows the prototype's).
    RValue args[6];
    RValue_SetString(&args[0], "x");
    RValue_SetString(&args[1], "y");
    RValue_SetReal(&args[2], 5);
    std::unique_ptr<CCode> answer = VM_MakeCode(VM_Assemble("push.d 42\nconv.d.v\nret.v"));
    JS_SetObjectValue(&args[3], JS_MakeScriptFunction(nullptr, answer.get(), 0, nullptr));
    RValue_SetString(&args[4], "");
    VVObjectBase* prototype = JS_NewPlainObject();
    VVObjectBase* object = JS_NewPlainObject();
    object->m_pPrototype = prototype;
    RValue one, two;
    RValue_SetReal(&one, 1);
    RValue_SetReal(&two, 2);
    for (const char* name : {"a", "c"}) JS_Put(prototype, &two, name, false);
    for (const char* name : {"b", "a"}) JS_Put(object, &one, name, false);
    JS_SetObjectValue(&args[5], object);
    g_pJSArrayPrototype = JS_NewPlainObject();
    const std::string x = std::to_string(100000 + Variable_FindOrAdd(object, "x"));
    const std::vector<VMProgramCase> programs = {
        {"an engine array of the arguments",
         "push.v -13 1|push.v -13 2|push.v -13 0|call.i @@NewFSLArray@@ 3|ret.v", "['x',5,'y']"},
        {"an empty engine array", "call.i @@NewFSLArray@@ 0|ret.v", "[]"},
        {"an Array object of the arguments", "push.v -13 1|push.v -13 2|call.i @@NewArray@@ 2|ret.v",
         "Array.prototype Array{0=5,1='y'}"},
        {"an object literal of pairs, the odd name left out",
         "push.v -13 0|push.v -13 2|push.v -13 1|push.v -13 2|push.v -13 0|call.i @@NewObject@@ 5|ret.v",
         "Object{x=5,y=5}"},
        {"a getter defined in a literal runs on reading",
         "push.v -13 3|call.i @@Null@@ 0|call.i @@NewProperty@@ 2|push.v -13 0|call.i @@NewObject@@ 2|"
         "push.v -9 " + x + "|ret.v",
         "42"},
        {"for-in over own names, then inherited ones not shadowed", ForInLoop("push.v -13 5"), "'abc'"},
        {"for-in over null makes no iterator", "call.i @@Null@@ 0|call.i @@ForInIterator@@ 1|ret.v", "undefined"},
        {"ending a loop that made no iterator",
         "call.i @@Null@@ 0|call.i @@ForInIterator@@ 1|call.i @@ForInIteratorDelete@@ 1|ret.v", "undefined"},
        {"the next name of what is no iterator", "push.v -13 2|call.i @@ForInIteratorGetNext@@ 1|ret.v",
         "For-in loop stack inbalance"},
        {"a test script's failure", "push.v -13 0|call.i $FAIL 1|ret.v", "x"},
    };
    VM_ExpectPrograms(programs, {args[0], args[1], args[2], args[3], args[4], args[5]}, errors, Describe);
    for (RValue* text : {&args[0], &args[1], &args[4]}) RValue_Release(text);
}

// The object a loop walks, which only its iterator holds, lives through a
// collection in the loop's body.
TEST_F(VMOperators, AForInLoopKeepsWhatItWalks)
{
    // Arguments: 0 makes an object {p, q} that nothing else holds; 1
    // collects; 4 the empty text.
    RValue args[5];
    JS_SetObjectValue(&args[0], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        VVObjectBase* object = JS_NewPlainObject();
        RValue one;
        RValue_SetReal(&one, 1);
        for (const char* name : {"p", "q"}) JS_Put(object, &one, name, false);
        JS_SetObjectValue(&r, object);
    }, 0));
    JS_SetObjectValue(&args[1], JS_MakeBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, GC_Collect());
    }, 0));
    RValue_SetUndefined(&args[2]);
    RValue_SetUndefined(&args[3]);
    RValue_SetString(&args[4], "");
    GC_FrameRoots kept(args, 5);
    VM_ExpectPrograms({{"a collection in every round",
                        ForInLoop("push.v -13 0|push.v -13 0|call.v 0 0", "push.v -13 1|push.v -13 1|call.v 0 0|popz.v|"),
                        "'pq'"}},
                      {args[0], args[1], args[2], args[3], args[4]}, errors, Describe);
    RValue_Release(&args[4]);
}

// The references held on a string's or an array's record; -1 for other kinds.
int32_t References(const RValue& value)
{
    switch (RValue_Kind(&value)) {
    case VALUE_STRING: return value.pRefString != nullptr ? value.pRefString->count : -1;
    case VALUE_ARRAY: return value.pRefArray != nullptr ? value.pRefArray->count : -1;
    default: return -1;
    }
}

// A builtin called by index on one value the test holds, the result dropped.
void CallByIndex(const char* name, RValue* argument, RValue* result = nullptr)
{
    int id = -1;
    ASSERT_TRUE(Function_Find(name, &id)) << name;
    RValue scratch;
    RValue_SetUndefined(&scratch);
    RValue* args[] = {argument};
    Code_CallBuiltinByIndex(nullptr, nullptr, result != nullptr ? *result : scratch, 1, id, args);
    RValue_Release(&scratch);
}

// delete and the end of a for-in loop give up the value they are given, alike
// whether the interpreter calls them on its stack slot or compiled code calls
// them by index on its variable, each of which holds a reference and releases
// it later: the argument is undefined afterwards, and what it held is given up
// once, so a watcher's reference is the only one left.
TEST_F(VMOperators, DeleteAndForInEndGiveUpTheirArgumentOnBothPaths)
{
    enum class Made { kText, kArray, kObject, kIterator };
    struct Case { const char* name; Made made; } cases[] = {
        {"a text", Made::kText},
        {"an array", Made::kArray},
        {"a struct", Made::kObject},
        {"a for-in iterator", Made::kIterator},
    };
    for (bool inPlace : {true, false}) {
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (inPlace ? " in place" : " by index");
            RValue variable;
            RValue_SetUndefined(&variable);
            RValue element;
            RValue_SetReal(&element, 1);
            switch (c.made) {
            case Made::kText: RValue_MakeString(&variable, "given up"); break;
            case Made::kArray: CallByIndex("@@NewFSLArray@@", &element, &variable); break;
            case Made::kObject: JS_SetObjectValue(&variable, JS_NewPlainObject()); break;
            case Made::kIterator: {
                RValue object;
                JS_SetObjectValue(&object, JS_NewPlainObject());
                CallByIndex("@@ForInIterator@@", &object, &variable);
                break;
            }
            }
            const char* ender = c.made == Made::kIterator ? "@@ForInIteratorDelete@@" : "@@delete@@";
            // A second holder of a counted value sees its count drop by one.
            RValue watcher;
            RValue_CopyConstruct(&watcher, &variable);
            const int32_t before = References(variable);

            if (inPlace) {
                int id = -1;
                ASSERT_TRUE(Function_Find(ender, &id)) << label;
                RValue result;
                RValue_SetUndefined(&result);
                ASSERT_TRUE(Code_CallBuiltinInPlace(nullptr, nullptr, result, 1, id, &variable)) << label;
                RValue_Release(&result);
            } else {
                CallByIndex(ender, &variable);
            }
            EXPECT_EQ(RValue_Kind(&variable), uint32_t(VALUE_UNDEFINED)) << label;
            if (before >= 0) {
                EXPECT_EQ(References(watcher), before - 1) << label;
            }
            RValue_Release(&watcher);
        }
    }
    EXPECT_EQ(errors.Take(), "");
}

} // namespace
