// The Array built-in object: its names, the constructor's lengths, the
// element store near its limits, and the methods on holes, on generic
// objects and with callbacks that change the array under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/JS_Array.h"
#include "builtins/JS_Globals.h"
#include "support/ScriptBuiltins.h"

namespace {

class ScriptArray : public ScriptObjectsWith<JS_InitArray> {
protected:
    // An Array of these values; an unset value leaves a hole.
    RValue Make(std::vector<RValue> values)
    {
        RValue out = Undefined();
        VVObjectBase* array = JS_Array_Create(&out, 0);
        for (size_t i = 0; i < values.size(); ++i) JS_ArrayStore_Write(array, uint32_t(i), &values[i]);
        // A second pass, after the writes have sized the store, puts the holes straight into the
        // slots. A hole is then exactly what Hole() gives, whatever the write made of an unset
        // value.
        for (size_t i = 0; i < values.size(); ++i)
            if (RValue_Kind(&values[i]) == VALUE_UNSET) JS_Array_Store(array)->m_pSlots[i] = Hole();
        return out;
    }
    static RValue Hole()
    {
        RValue v;
        v.v64 = 0;
        v.flags = 0;
        v.kind = VALUE_UNSET;
        return v;
    }
    // The elements as "a|b|<hole>|...".
    std::string Elements(const RValue& array)
    {
        std::string out;
        VVObjectBase* store = JS_Array_Store(array.pObj);
        // Reads the slots directly and not through properties, so a hole can be told from a stored
        // undefined. A missing store gives the same empty text as a store without elements.
        for (int32_t i = 0; store != nullptr && i < store->m_slotCount; ++i) {
            if (i > 0) out += "|";
            const RValue& v = store->m_pSlots[i];
            out += RValue_Kind(&v) == VALUE_UNSET ? "<hole>" : Str(v);
        }
        return out;
    }
    // Asks for the property as a script would, while Elements looks into the store. Checking both
    // catches a length that no longer agrees with the slots.
    double Length(const RValue& value) { return Get(value, "length").val; }
};

// Native callbacks record their calls here.
std::vector<std::string> g_calls;

// The methods are looked up on the prototype by name, and "length" is the argument count each
// function declares. Both are visible to scripts, so a changed table entry shows here.
TEST_F(ScriptArray, EveryNameOfTheTablesIsThereWithItsLength)
{
    const struct {
        const char* name;
        double length;
    } methods[] = {
        {"toString", 0}, {"toLocaleString", 0}, {"concat", 1},  {"join", 0},        {"pop", 0},
        {"push", 1},     {"reverse", 0},        {"shift", 0},   {"slice", 2},       {"sort", 1},
        {"splice", 2},   {"unshift", 1},        {"indexOf", 1}, {"lastIndexOf", 1}, {"every", 1},
        {"some", 1},     {"forEach", 1},        {"map", 1},     {"filter", 1},      {"reduce", 1},
        {"reduceRight", 1},
    };
    const RValue prototype = Object(g_pJSArrayPrototype);
    EXPECT_STREQ(g_pJSArrayPrototype->m_className, "[[Array]]");
    for (const auto& m : methods) {
        const RValue method = Get(prototype, m.name);
        EXPECT_TRUE(JS_IsCallable(&method)) << m.name;
        EXPECT_EQ(Get(method, "length").val, m.length) << m.name;
    }
    const RValue constructor = Global("Array");
    ASSERT_TRUE(JS_IsCallable(&constructor));
    EXPECT_EQ(Get(constructor, "length").val, 0);
    EXPECT_EQ(Get(prototype, "constructor").pObj, constructor.pObj);
    const RValue isArray = Get(constructor, "isArray");
    EXPECT_TRUE(JS_IsCallable(&isArray));
    EXPECT_TRUE(Call(constructor, "isArray", {Make({Real(1)})}).val);
    // The prototype carries the class name checked above, yet isArray must refuse it, so that name
    // alone cannot be what decides.
    EXPECT_FALSE(Call(constructor, "isArray", {prototype}).val) << "the prototype is not an array";
    const RValue array = Make({Real(1)});
    EXPECT_EQ(array.pObj->m_pPrototype, g_pJSArrayPrototype);
}

TEST_F(ScriptArray, TheConstructorTakesOneNumberAsTheLength)
{
    // One number is a length, while one text or several arguments become elements: 3 makes three
    // holes and "3" makes one element. 2^32 is no length at all and fails with NoMessage, whereas
    // 2^32-1 is a proper length that fails later, when the store is resized.
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* thrown;
        double length;
        const char* elements;
    } cases[] = {
        {"new Array(3)", {Real(3)}, "", 3, "<hole>|<hole>|<hole>"},
        {"new Array(0)", {Real(0)}, "", 0, ""},
        {"new Array(-1)", {Real(-1)}, "RangeError: NoMessage", 0, ""},
        {"new Array(1.5)", {Real(1.5)}, "RangeError: NoMessage", 0, ""},
        {"new Array(NaN)", {Real(kJSNaN)}, "RangeError: NoMessage", 0, ""},
        {"new Array(2^32)", {Real(4294967296.0)}, "RangeError: NoMessage", 0, ""},
        // A length the memory cannot hold is an error, not an abort.
        {"new Array(2^32-1)", {Real(4294967295.0)}, "RangeError: Unable to resize array", 0, ""},
        {"new Array(\"3\")", {Text("3")}, "", 1, "3"},
        {"new Array(1, 2)", {Real(1), Real(2)}, "", 2, "1|2"},
        {"new Array()", {}, "", 0, ""},
    };
    for (const auto& c : cases) {
        const RValue made = New("Array", c.args);
        EXPECT_EQ(Thrown(), c.thrown) << c.what;
        // A constructor that threw leaves no array to look at, so the last two columns mean
        // nothing for those cases.
        if (*c.thrown != '\0') continue;
        EXPECT_EQ(Length(made), c.length) << c.what;
        EXPECT_EQ(Elements(made), c.elements) << c.what;
    }
    // Called as a function it does the same.
    const RValue called = Call(Object(g_pGlobalObject), "Array", {Real(2)});
    EXPECT_EQ(Length(called), 2);
}

TEST_F(ScriptArray, ElementWritesGrowTheStoreAndLengthsNearTheLimitsAreErrors)
{
    RValue array = Make({});
    VVObjectBase* object = array.pObj;
    const RValue x = Text("x");
    // Writing index 5 into an empty array makes the length 5 + 1 = 6. The skipped indices 0 to 4
    // read as undefined and not as holes, unlike the ones added through "length" further down.
    ASSERT_EQ(JS_Put(object, &x, "5", false), JS_RESULT_DONE);
    VVObjectBase* store = JS_Array_Store(object);
    EXPECT_EQ(Length(array), 6);
    EXPECT_EQ(store->m_slotCapacity, 6) << "grown to the index, not by half of one";
    EXPECT_EQ(Elements(array), "undefined|undefined|undefined|undefined|undefined|x");
    // "length" shortens and lengthens the store; the dropped elements go.
    const RValue two = Real(2), four = Real(4);
    // Cutting to 2 drops the "x" at index 5. Lengthening to 4 must then give holes at 2 and 3, so
    // no old values come back.
    ASSERT_EQ(JS_Put(object, &two, "length", false), JS_RESULT_DONE);
    EXPECT_EQ(Elements(array), "undefined|undefined");
    ASSERT_EQ(JS_Put(object, &four, "length", false), JS_RESULT_DONE);
    EXPECT_EQ(Elements(array), "undefined|undefined|<hole>|<hole>");

    // The first two are not array lengths. The other two are well formed but too large to store:
    // 2^32-1 as a length, and index 2147483647, which would need a length of 2147483648.
    const struct {
        const char* what;
        const char* name;
        RValue value;
        const char* thrown;
    } bad[] = {
        {"length 2^32", "length", Real(4294967296.0), "RangeError: Invalid array length"},
        {"length 1.5", "length", Real(1.5), "RangeError: Invalid array length"},
        {"length 2^32-1", "length", Real(4294967295.0), "RangeError: Unable to resize array"},
        {"element 2^31-1", "2147483647", Real(1), "RangeError: Unable to resize array"},
    };
    for (const auto& c : bad) {
        // The result of the put is ignored, because the exception tells what happened. The length
        // must still be the 4 set above, so a refused resize may not leave the array half changed.
        JS_Put(object, &c.value, c.name, false);
        EXPECT_EQ(Thrown(), c.thrown) << c.what;
        EXPECT_EQ(Length(array), 4) << c.what << ": nothing changed";
    }
    // Past the element indices a name is an ordinary property.
    ASSERT_EQ(JS_Put(object, &x, "4294967294", false), JS_RESULT_DONE);
    EXPECT_EQ(Str(Get(array, "4294967294")), "x");
    EXPECT_EQ(Length(array), 4);
    EXPECT_EQ(Thrown(), "");
}

TEST_F(ScriptArray, JoinConcatAndToStringOnHoles)
{
    const RValue null = [] {
        RValue v;
        v.v64 = 0;
        v.flags = 0;
        v.kind = VALUE_NULL;
        return v;
    }();
    // A hole is skipped together with its separator, so 1, hole, 3 gives "1,3". Undefined and null
    // become empty texts but keep their places, so 1, undefined, null, 4 gives "1,,,4".
    const struct {
        const char* what;
        std::vector<RValue> elements;
        std::vector<RValue> args;
        const char* joined;
    } cases[] = {
        {"a hole in the middle loses one separator", {Real(1), Hole(), Real(3)}, {}, "1,3"},
        {"undefined and null keep theirs", {Real(1), Undefined(), null, Real(4)}, {}, "1,,,4"},
        {"an undefined separator is its text", {Real(1), Real(2)}, {Undefined()}, "1undefined2"},
        {"a separator of its own", {Text("a"), Text("b")}, {Text(" - ")}, "a - b"},
        {"empty", {}, {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(Call(Make(c.elements), "join", c.args)), c.joined) << c.what;
    EXPECT_EQ(Str(Call(Make({Real(1), Real(2)}), "toString")), "1,2");

    // An array argument is spread into the result and other arguments are appended whole. With the
    // hole dropped, the five places 1, 2, 3, hole and 5 become four elements.
    const RValue joined = Call(Make({Real(1)}), "concat", {Real(2), Make({Real(3), Hole(), Real(5)})});
    EXPECT_EQ(Elements(joined), "1|2|3|5") << "holes closed up";
    // The text "2" and the number 2 look the same in Elements, so the kind of the slot has to be
    // checked by itself.
    EXPECT_EQ(KindOf(JS_Array_Store(joined.pObj)->m_pSlots[1]), KindOf(Text(""))) << "a number item is its text";
}

// A fixed text that no default conversion would give. When it appears in the joined result, the
// element's own toLocaleString must have been called.
void LocaleText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_MakeString(&result, "L");
}

// An array met again inside its own join (directly or through another array)
// joins as the empty text, whichever method began the join; arrays nested past
// the bound throw a RangeError the script can catch, and the next join works.
TEST_F(ScriptArray, JoinCutsCyclesAndBoundsTheNesting)
{
    VVObjectBase* localised = JS_NewPlainObject();
    VVObjectBase_SetObjectVar(localised, "toLocaleString", JS_MakeBuiltinFunction(LocaleText, 0), 6);
    const RValue self = Make({Real(1), Text("x")}), local = Make({Object(localised)});
    // An array cannot be listed as its own element while it is being made, so the cycles are
    // closed by pushing afterwards. The values refer to the same object, so the cases below see
    // the change.
    Call(self, "push", {self});
    Call(local, "push", {local});
    // After the push, outer is [1, inner] and inner is [2, outer]. Joining outer gives "1,", then
    // "2," from inner, then nothing for outer met again: "1,2,". Starting at inner gives "2,1,".
    const RValue outer = Make({Real(1)}), inner = Make({Real(2), outer});
    Call(outer, "push", {inner});
    const struct {
        const char* what;
        RValue array;
        const char* method;
        std::vector<RValue> args;
        const char* joined;
    } cases[] = {
        {"join", self, "join", {Text("-")}, "1-x-"},
        {"toString", self, "toString", {}, "1,x,"},
        {"toLocaleString", local, "toLocaleString", {}, "L,"},
        {"a cycle through another array", outer, "join", {}, "1,2,"},
        {"the other way round", inner, "toString", {}, "2,1,"},
    };
    for (const auto& c : cases) {
        // The repeated array adds an empty text but keeps the separator before it, which is why
        // every expected text ends in one.
        EXPECT_EQ(Str(Call(c.array, c.method, c.args)), c.joined) << c.what;
        EXPECT_EQ(Thrown(), "") << c.what;
    }
    EXPECT_EQ(Str(self), "1,x,") << "String(a)";

    // Wraps an array around "core" as often as asked. Each level has a single element and so adds
    // no separator, and the joined text stays "core" at any depth that is allowed.
    const auto nest = [&](int depth) {
        RValue array = Make({Text("core")});
        for (int i = 0; i < depth; ++i) array = Make({array});
        return array;
    };
    EXPECT_EQ(Str(Call(nest(200), "join")), "core");
    EXPECT_EQ(Thrown(), "");
    // The tests fix the bound only roughly: 200 levels must work and 20000 must fail, for each of
    // the three methods that join.
    const RValue deep = nest(20000);
    for (const char* method : {"join", "toString", "toLocaleString"}) {
        Call(deep, method);
        // Searching backwards from position 0 finds the text only at the very start, so this
        // checks the error type and leaves the message open.
        EXPECT_EQ(Thrown().rfind("RangeError: ", 0), 0u) << method;
        EXPECT_EQ(Str(Call(self, "join")), "1,x,") << "nothing of the cut join is left behind";
    }
}

TEST_F(ScriptArray, PropertyMethodsWorkOnHolesAndOnGenericObjects)
{
    // The result column is the return value as text and the after column is the array's slots. An
    // array returned as text loses its holes, so reverse shows "4,3,1" on the left and
    // "4|3|<hole>|1" on the right. push and unshift return the new length.
    const struct {
        const char* what;
        std::vector<RValue> elements;
        const char* method;
        std::vector<RValue> args;
        const char* result;
        const char* after;
    } cases[] = {
        {"pop", {Real(1), Real(2)}, "pop", {}, "2", "1"},
        {"pop of empty", {}, "pop", {}, "undefined", ""},
        {"shift keeps holes", {Real(1), Hole(), Real(3)}, "shift", {}, "1", "<hole>|3"},
        {"reverse moves holes", {Real(1), Hole(), Real(3), Real(4)}, "reverse", {}, "4,3,1", "4|3|<hole>|1"},
        {"slice from the end", {Real(1), Real(2), Real(3)}, "slice", {Real(-2)}, "2,3", "1|2|3"},
        {"slice keeps the hole's place", {Real(1), Hole(), Real(3)}, "slice", {Real(0), Real(2)}, "1", "1|<hole>|3"},
        {"splice of one argument", {Real(1), Real(2)}, "splice", {Real(0)}, "", "1|2"},
        {"splice(1, 1, x, y)", {Text("a"), Text("b"), Text("c")}, "splice", {Real(1), Real(1), Text("x"), Text("y")},
         "b", "a|x|y|c"},
        {"splice removes more than it adds", {Real(1), Real(2), Real(3), Real(4)}, "splice", {Real(1), Real(2)},
         "2,3", "1|4"},
        {"splice counts past the end", {Real(1), Real(2)}, "splice", {Real(-1), Real(9)}, "2", "1"},
        {"push of one", {Real(1)}, "push", {Real(2)}, "2", "1|2"},
        {"push of two", {Real(1)}, "push", {Real(2), Real(3)}, "3", "1|2|3"},
        {"unshift", {Real(2)}, "unshift", {Real(1)}, "2", "1|2"},
    };
    for (const auto& c : cases) {
        const RValue array = Make(c.elements);
        const RValue result = Call(array, c.method, c.args);
        EXPECT_EQ(Thrown(), "") << c.what;
        EXPECT_EQ(Str(result), c.result) << c.what;
        EXPECT_EQ(Elements(array), c.after) << c.what;
        // The expected length is worked out from the text: the number of bars, plus one unless the
        // text is empty. "4|3|<hole>|1" has three bars and gives 4, and "" gives 0.
        EXPECT_EQ(Length(array), double(std::count(c.after, c.after + std::strlen(c.after), '|') + (*c.after != 0)))
            << c.what;
    }

    // On an object that is no Array the methods go through "length" and the
    // names of the indices, which can pass 2^32 - 1.
    VVObjectBase* generic = JS_NewPlainObject();
    const RValue object = Object(generic);
    VVObjectBase_SetRealVar(generic, "length", 4294967295.0, 7);
    VVObjectBase_SetRealVar(generic, "4294967294", 8, 7);
    // A plain object has no push of its own, so the method is taken from the Array prototype and
    // called with the plain object as its this value.
    const RValue pushMethod = Get(Object(g_pJSArrayPrototype), "push");
    RValue pushed = Undefined(), arg = Text("last");
    JS_Call(generic, &pushed, static_cast<CScriptRef*>(pushMethod.pObj), 1, &arg);
    // The new item goes to index 4294967295 and the length becomes 4294967296, one more than 32
    // bits can hold. The arithmetic must therefore be wider than that.
    EXPECT_EQ(pushed.val, 4294967296.0);
    EXPECT_EQ(Str(Get(object, "4294967295")), "last") << "no wrap to index 0";
    const RValue zero = Get(object, "0");
    EXPECT_EQ(RValue_Kind(&zero), VALUE_UNSET);
    const RValue popMethod = Get(Object(g_pJSArrayPrototype), "pop");
    // The length is set back so that pop takes the 8 at index 4294967294. With the length that
    // push left, it would take "last" instead.
    VVObjectBase_SetRealVar(generic, "length", 4294967295.0, 7);
    RValue popped = Undefined();
    JS_Call(generic, &popped, static_cast<CScriptRef*>(popMethod.pObj), 0, nullptr);
    EXPECT_EQ(popped.val, 8);
    EXPECT_EQ(Get(object, "length").val, 4294967294.0);
}

// Gives a hundredth of the difference between the two numbers: 3 against 1 gives 0.02. For the
// small numbers it is used with, the result lies strictly between -1 and 1.
void RecordCompare(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue a, b;
    RValue_SetReal(&a, 0);
    RValue_SetReal(&b, 0);
    JS_ToNumber(&a, &args[0]);
    JS_ToNumber(&b, &args[1]);
    (void)argc;
    RValue_SetReal(&result, (a.val - b.val) / 100.0);
}

// g_calls serves as the counter, so it must be cleared before the sort starts. A number is
// returned even on the call that throws, so the sort has to notice the pending exception and
// cannot go by the result.
void ThrowOnThirdCompare(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    g_calls.push_back("compare");
    if (g_calls.size() == 3) JS_ThrowTypeError("stop");
    RValue_SetReal(&result, -1);
}

TEST_F(ScriptArray, SortOrdersTextsUndefinedLastAndStopsOnAThrow)
{
    const RValue array = Make({Real(9), Undefined(), Real(10), Text("b"), Hole(), Text("a")});
    // sort works in place and returns the same array. Without a function it compares texts, so 10
    // comes before 9, then undefined follows the values and the hole comes last.
    EXPECT_EQ(Call(array, "sort").pObj, array.pObj);
    EXPECT_EQ(Elements(array), "10|9|a|b|undefined|<hole>");

    // Fractions of a comparison count as equal: nothing moves past another.
    const RValue fractions = Make({Real(3), Real(1), Real(2)});
    Call(fractions, "sort", {Object(JS_MakeBuiltinFunction(RecordCompare, 2))});
    EXPECT_EQ(Elements(fractions), "1|3|2") << "only the quicksort's move of the middle element";

    // An array of one element needs no comparison, yet the bad argument must still be refused, so
    // it is checked before any sorting.
    Call(Make({Real(1)}), "sort", {Real(3)});
    EXPECT_EQ(Thrown(), "TypeError: Could not call comparison function from Array.prototype.sort");

    g_calls.clear();
    const RValue thrown = Make({Real(1), Real(2), Real(3), Real(4), Real(5)});
    Call(thrown, "sort", {Object(JS_MakeBuiltinFunction(ThrowOnThirdCompare, 2))});
    EXPECT_EQ(Thrown(), "TypeError: stop");
    // How far the sort got is left open, so the characters are sorted instead. Digits order before
    // the bar, which gives the five digits and then four bars; a lost or doubled element would
    // change that text.
    std::string sorted = Elements(thrown);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "12345||||") << "every element is still there: " << Elements(thrown);
}

// Notes a call as argument count, value and index, with "+array" when the fourth argument is an
// object: "4:2@1+array" is the value 2 at index 1. The result is the running sum.
void RecordReduce(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    g_calls.push_back(std::to_string(argc) + ":" + std::to_string(int(args[1].val)) + "@" +
                      std::to_string(int(args[2].val)) + (RValue_Kind(&args[3]) == VALUE_OBJECT ? "+array" : ""));
    RValue_SetReal(&result, args[0].val + args[1].val);
}

void PushWhileVisited(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    g_calls.push_back(std::to_string(int(args[1].val)));
    // The third argument is the array: grow it under the walk.
    RValue more;
    RValue_SetReal(&more, 99);
    // Writing index 100 makes the length 101 on the first call. Later calls write the same slot
    // again, so the array grows once.
    JS_Put(args[argc - 1].pObj, &more, std::to_string(100).c_str(), false);
    (void)self;
    RValue_SetReal(&result, args[0].val * 2);
}

void IsEven(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    RValue_SetBool(&result, int(args[0].val) % 2 == 0);
}

TEST_F(ScriptArray, CallbackMethodsVisitTheElementsCountedAtTheStart)
{
    g_calls.clear();
    // Without an initial value the first element starts the sum, so the calls begin at index 1 and
    // there are two for three elements. 1 + 2 + 3 gives 6.
    const RValue sum = Call(Make({Real(1), Real(2), Real(3)}), "reduce", {Object(JS_MakeBuiltinFunction(RecordReduce, 4))});
    EXPECT_EQ(sum.val, 6);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"4:2@1+array", "4:3@2+array"}));
    g_calls.clear();
    // With 10 as the start value the walk goes from index 2 down to 0: 10 + 3 + 1 = 14.
    const RValue right = Call(Make({Real(1), Hole(), Real(3)}), "reduceRight",
                              {Object(JS_MakeBuiltinFunction(RecordReduce, 4)), Real(10)});
    EXPECT_EQ(right.val, 14);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"4:3@2+array", "4:1@0+array"})) << "the hole skipped";
    Call(Make({}), "reduce", {Object(JS_MakeBuiltinFunction(RecordReduce, 4))});
    EXPECT_EQ(Thrown(), "TypeError: Reduce of empty array with no initial value");

    g_calls.clear();
    // The callback lengthens the array during the walk, but map keeps to the three places it
    // counted first. Index 100 is not visited, the hole stays a hole in the result, and the new
    // array has three places while the old one has 101.
    const RValue grown = Make({Real(1), Hole(), Real(3)});
    const RValue mapped = Call(grown, "map", {Object(JS_MakeBuiltinFunction(PushWhileVisited, 3))});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(Elements(mapped), "2|<hole>|6");
    EXPECT_EQ(Length(grown), 101);

    const RValue numbers = Make({Real(1), Real(2), Real(3), Real(4)});
    const RValue even = Object(JS_MakeBuiltinFunction(IsEven, 1));
    EXPECT_EQ(Elements(Call(numbers, "filter", {even})), "2|4");
    EXPECT_FALSE(Call(numbers, "every", {even}).val);
    EXPECT_TRUE(Call(numbers, "some", {even}).val);
    EXPECT_EQ(KindOf(Call(numbers, "forEach", {even})), "undefined");

    // The number 1 cannot be called. All of these methods share one message and differ in the name
    // at its end, so a method that passes the wrong name is found here.
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        Call(numbers, method, {Real(1)});
        EXPECT_EQ(Thrown(), std::string("TypeError: Could not call comparison function from Array.prototype.") + method);
    }
}

TEST_F(ScriptArray, NewArrayOfTheCompilerKeepsEveryArgument)
{
    std::vector<RValue> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(Real(i));
    RValue made = Undefined();
    // The array is returned through the first parameter. Both instances may be null, and so may
    // the argument list when the count is 0, as in the call below.
    JS_Array_NewArray(made, nullptr, nullptr, int(twenty.size()), twenty.data());
    EXPECT_EQ(Length(made), 20);
    EXPECT_EQ(JS_Array_Store(made.pObj)->m_pSlots[19].val, 19);
    EXPECT_EQ(JS_Array_Store(made.pObj)->m_pSlots[19].flags, 7u);
    JS_Array_NewArray(made, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Length(made), 0);
    // An array made without arguments has length 0 but already has room for eight elements. Length
    // and capacity are separate numbers.
    EXPECT_EQ(JS_Array_Store(made.pObj)->m_slotCapacity, 8);
}

} // namespace
