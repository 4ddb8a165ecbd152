/*
 * Runs the call, apply, bind and toString methods of script functions, and the Function
 * constructor, against small native routines. One routine answers with a text of the receiver and
 * arguments it was handed, the other throws, and the fixture's helpers turn them into callable
 * script values. The tests send these through CallOn, CallValue, Call or Construct and compare the
 * value or the thrown text of the Outcome. A wrong receiver, a shifted argument or a lost
 * exception therefore shows up as a different string.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

// Answers a text of this's "tag" and its arguments, e.g. "t:1,2".
void TagAndArguments(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    // Stays "none:" only when no object can be had from self, which sets that case apart from an
    // object without a tag.
    std::string text = "none:";
    if (VVObjectBase* object = VVObjectBase_FromSelf(self)) {
        RValue tag;
        RValue_SetUndefined(&tag);
        JS_Get(object, &tag, "tag");
        // Without a string tag the class name stands in. The expected texts "Object:" for the
        // global object and "Number:" for a wrapped 5 come from this branch.
        text = RValue_Kind(&tag) == VALUE_STRING ? std::string(RValue_GetStringPtr(&tag)) + ":"
               : object->m_className != nullptr ? std::string(object->m_className) + ":"
                                                : "?:";
        // Released only now, because the line above still reads the characters the tag holds.
        RValue_Release(&tag);
    }
    for (int i = 0; i < argc; ++i) {
        if (i > 0) text += ",";
        // Reals are cut to whole numbers, so the tests pass whole ones. An undefined argument
        // prints as "u", which makes a gap in an argument list visible.
        text += RValue_Kind(&args[i]) == VALUE_REAL ? std::to_string(int(args[i].val))
                : RValue_Kind(&args[i]) == VALUE_UNDEFINED ? "u"
                                                           : "?";
    }
    RValue_Release(&result);
    RValue_MakeString(&result, text.c_str());
}

// Leaves the result slot alone, so the exception is the one thing a caller can get from it.
void ThrowsRange(RValue&, CInstance*, CInstance*, int, RValue*)
{
    JS_ThrowRangeError("inner");
}

class ScriptFunction : public ScriptGlobalsFixture {
protected:
    RValue Tagged(const char* tag)
    {
        VVObjectBase* object = JS_NewPlainObject();
        VVObjectBase_SetStringVar(object, "tag", tag, 7);
        return Obj(object);
    }
    RValue Native(TRoutine routine, int length)
    {
        return Obj(JS_MakeBuiltinFunction(routine, length));
    }
};

TEST_F(ScriptFunction, CallAndApplyPassThisAndArguments)
{
    const RValue f = Native(TagAndArguments, 2);
    const RValue receiver = Tagged("t");
    VVObjectBase* list = JS_NewPlainObject();
    // Length 3 with only "0" and "2" set leaves a gap at index 1. apply has to go by length and
    // hand the gap on as undefined, hence "t:1,u,3".
    VVObjectBase_SetRealVar(list, "length", 3, 7);
    VVObjectBase_SetRealVar(list, "0", 1, 7);
    VVObjectBase_SetRealVar(list, "2", 3, 7);
    const struct {
        const char* method;
        std::vector<RValue> args;
        const char* expected;
    } cases[] = {
        {"call", {receiver, Num(1), Num(2)}, "t:1,2"},
        {"call", {receiver}, "t:"},
        {"apply", {receiver, Obj(list)}, "t:1,u,3"},
        {"apply", {receiver, Null()}, "t:"},
        {"apply", {receiver, Undefined()}, "t:"},
        {"apply", {receiver}, "t:"},
        // No receiver or a primitive: the global object, a wrapper.
        {"call", {}, "Object:"},
        {"call", {Undefined(), Num(4)}, "Object:4"},
        {"call", {Num(5)}, "Number:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.expected);
        const Outcome outcome = CallOn(f, c.method, c.args);
        ASSERT_EQ(outcome.thrown, "");
        EXPECT_EQ(Text(outcome.value), c.expected);
    }
    // A number is refused as the argument list, whereas the null and undefined of the table count
    // as an empty one.
    EXPECT_EQ(CallOn(f, "apply", {receiver, Num(5)}).thrown,
              "TypeError: Second argument to Function.prototype.apply is not an object");
    // An exception of the called function comes out of call and apply.
    EXPECT_EQ(CallOn(Native(ThrowsRange, 0), "call", {receiver}).thrown, "RangeError: inner");
    EXPECT_EQ(CallOn(Native(ThrowsRange, 0), "apply", {receiver, Null()}).thrown, "RangeError: inner");
}

TEST_F(ScriptFunction, MethodsRefuseSelvesThatAreNoFunctions)
{
    const RValue plain = Tagged("p");
    const struct {
        const char* method;
        const char* expected;
    } cases[] = {
        {"Function.prototype.call", "TypeError: Using Function.prototype.call on a non-callable object"},
        {"Function.prototype.apply", "TypeError: Using Function.prototype.apply on a non-callable object"},
        {"Function.prototype.bind", "TypeError: Using Function.prototype.bind on a non-callable object"},
        {"Function.prototype.toString", "TypeError: NoMessage"},
    };
    // The methods are fetched by their path and given the plain object as self, since a plain
    // object would not find them through its own prototype.
    for (const auto& c : cases) EXPECT_EQ(CallValue(Global(c.method), plain.pObj, {}).thrown, c.expected);
    // Function.prototype is a function, but not of class "Function".
    EXPECT_EQ(CallValue(Global("Function.prototype.toString"), g_pJSFunctionPrototype, {}).thrown,
              "TypeError: NoMessage");
    const Outcome text = CallOn(Native(TagAndArguments, 0), "toString");
    // rfind from position 0 is a prefix test. Only the start and the last five characters are
    // fixed, so the text between them may vary.
    EXPECT_EQ(Text(text.value).rfind("function ", 0), 0u);
    EXPECT_EQ(Text(text.value).substr(Text(text.value).size() - 5), "() {}");
}

TEST_F(ScriptFunction, BindFixesThisAndLeadingArguments)
{
    const RValue f = Native(TagAndArguments, 3);
    const Outcome bound = CallOn(f, "bind", {Tagged("b"), Num(5)});
    ASSERT_EQ(bound.thrown, "");
    // Declared length 3 less the one bound argument gives 2; the receiver handed to bind does not
    // count.
    EXPECT_EQ(Get(bound.value, "length").val, 2);
    const RValue boundArgs = Get(bound.value, "[[BoundArgs]]");
    EXPECT_EQ(Get(boundArgs, "length").val, 1);
    EXPECT_EQ(Get(boundArgs, "0").val, 5);
    // The bound receiver wins over the one the call gives.
    EXPECT_EQ(Text(CallOn(bound.value, "call", {Tagged("other"), Num(6)}).value), "b:5,6");
    // Five bound arguments against a declared length of 3 would give -2, but the length stops at
    // 0.
    EXPECT_EQ(Get(CallOn(f, "bind", {Undefined(), Num(1), Num(2), Num(3), Num(4), Num(5)}).value, "length").val,
              0);
    // With only a receiver given, the list of bound arguments still exists and is empty, so code
    // that reads its length needs no special case.
    const Outcome noArguments = CallOn(f, "bind", {Tagged("n")});
    EXPECT_EQ(Get(Get(noArguments.value, "[[BoundArgs]]"), "length").val, 0);
    // caller and arguments of a bound function throw when read.
    for (const char* name : {"caller", "arguments"}) {
        RValue read = Undefined();
        // The throw shows in the return code and not in the value read. The exception is then
        // caught within the same round, so that it is not left for the next name.
        EXPECT_EQ(JS_Get(bound.value.pObj, &read, name), JS_RESULT_UNWINDING) << name;
        RValue exception;
        JS_Catch(&exception);
        EXPECT_EQ(Describe(exception), "TypeError: NoMessage");
        RValue_Release(&exception);
        RValue_Release(&read);
    }
}

TEST_F(ScriptFunction, TheFunctionConstructorMakesNothing)
{
    // The body text would give 1 if it were compiled and run; undefined from both the plain call
    // and the construction shows that it is not.
    const Outcome called = Call("Function", {Str("return 1")});
    EXPECT_EQ(called.thrown, "");
    EXPECT_EQ(RValue_Kind(&called.value), VALUE_UNDEFINED);
    const Outcome made = Construct("Function", {Str("return 1")});
    EXPECT_EQ(RValue_Kind(&made.value), VALUE_UNDEFINED);
    // Calling Function.prototype gives undefined.
    EXPECT_EQ(KindOf(CallValue(Obj(g_pJSFunctionPrototype), nullptr, {}).value), VALUE_UNDEFINED);
}

} // namespace
