/*
 * Exercises the script object model from native code: property reads and writes along prototype
 * chains, attribute rules, accessors, enumeration, conversions and comparisons. Small native
 * routines stand in for script methods, and the fixture's helpers build objects from them and wrap
 * the put, get and for-in calls. A script exception is a pending state, not a C++ throw: calls
 * report it as JS_RESULT_UNWINDING, JS_Unwinding shows it, and it stays until JS_Catch takes it.
 * Texts are reference-counted, so whoever makes or reads one has to release it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/JS_Operators.h"
#include "foundation/RValue.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

namespace {

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

RValue Object(VVObjectBase* object)
{
    RValue v;
    JS_SetObjectValue(&v, object);
    return v;
}

// The value holds a reference to its text. Put releases it for the caller; in a table or a local
// variable it must be released by hand.
RValue Text(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

// Copies the text, so the result outlives the value. A null pointer becomes "(none)", because
// building a std::string from null is undefined.
std::string TextOf(const RValue& v)
{
    const char* text = RValue_GetStringPtr(&v);
    return text != nullptr ? text : "(none)";
}

// Routines of the native function objects below: they read self's "x", or
// write it, or throw.
void GetDoubledX(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    RValue x;
    RValue_SetUndefined(&x);
    JS_Get(VVObjectBase_FromSelf(self), &x, "x");
    // The x read belongs to self, the receiver of the call, which need not be the object the
    // getter was defined on.
    RValue_SetReal(&result, x.val * 2);
    RValue_Release(&x);
}
void SetX(RValue&, CInstance* self, CInstance*, int argc, RValue* args)
{
    // Writes to self as well, so a setter inherited from a prototype leaves its mark on the
    // receiver. Called without an argument it writes nothing.
    if (argc > 0) VVObjectBase_SetValueVar(VVObjectBase_FromSelf(self), "x", &args[0], 7);
}
// As valueOf or toString this gives an object, which is no primitive, so a conversion has to turn
// to the other method or fail.
void ReturnSelf(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    result = Object(VVObjectBase_FromSelf(self));
}
void ReturnFive(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 5);
}
// The text is no number: a conversion to text gives "seven", a conversion to a number gives NaN.
void ReturnSeven(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, "seven");
}
void ThrowRange(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // Leaves the exception pending and returns in the ordinary way. The result is not written, so
    // callers must check for unwinding before using it.
    JS_ThrowRangeError("out of range");
}

class ScriptObjects : public ObjectModelFixture {
protected:
    // An object whose named methods are native function objects.
    static VVObjectBase* WithMethods(std::initializer_list<std::pair<const char*, TRoutine>> methods)
    {
        // Methods are defined as own properties through JS_DefineOwnProperty, so the conversions
        // find them by name as they would find a script's own.
        VVObjectBase* object = JS_NewPlainObject();
        for (const auto& [name, routine] : methods) {
            RValue function = Object(NewFunction(routine));
            function.flags = 7;
            JS_DefineOwnProperty(object, name, &function, false);
        }
        return object;
    }

    // Takes over the caller's reference: the value is released once it is stored, so a fresh Text
    // can be passed in directly.
    static void Put(VVObjectBase* object, const char* name, RValue value)
    {
        JS_Put(object, &value, name, false);
        RValue_Release(&value);
    }

    // A text that comes back carries a reference, which the caller has to release.
    static RValue Get(VVObjectBase* object, const char* name)
    {
        RValue out;
        RValue_SetUndefined(&out);
        JS_Get(object, &out, name);
        return out;
    }

    // Collects the names in the order the iterator gives them. With walk false the list stops at
    // the object's own names; with walk true it goes on along the prototypes.
    static std::vector<std::string> ForIn(VVObjectBase* object, bool walk)
    {
        JS_ForInIterator it;
        JS_ForInInit(&it, object, VALUE_FLAG_ENUMERABLE);
        // Set between the init and the first step, since the walk has to know from its first name
        // on whether it will go past the object itself.
        it.walkPrototypes = walk;
        std::vector<std::string> names;
        RValue name;
        // One value serves all the steps. TextOf copies each name out before the next step writes
        // over it, and the last one is released after the loop.
        RValue_SetUndefined(&name);
        while (JS_ForInNext(&it, &name)) names.push_back(TextOf(name));
        RValue_Release(&name);
        JS_ForInRelease(&it);
        return names;
    }
};

TEST_F(ScriptObjects, GetPutAndDeleteAlongThePrototypeChain)
{
    VVObjectBase* base = JS_NewPlainObject();
    VVObjectBase* derived = JS_NewPlainObject();
    // The link is made by hand, so derived has no properties of its own and whatever it answers at
    // first comes from base.
    derived->m_pPrototype = base;
    Put(base, "shared", Real(1));
    Put(base, "label", Text("base"));

    EXPECT_EQ(Get(derived, "shared").val, 1) << "inherited";
    // Unset is a kind of its own, apart from undefined, so a caller can tell a missing property
    // from one that holds undefined.
    RValue missing = Get(derived, "missing");
    EXPECT_EQ(RValue_Kind(&missing), VALUE_UNSET) << "a name that exists nowhere is unset";

    Put(derived, "shared", Real(2)); // shadows, the prototype keeps its own
    EXPECT_EQ(Get(derived, "shared").val, 2);
    EXPECT_EQ(Get(base, "shared").val, 1);

    RValue label = Get(derived, "label");
    EXPECT_EQ(TextOf(label), "base");
    RValue_Release(&label);

    RValue gone;
    // The answer goes into gone as 1 for true or 0 for false. Only the own property is removed,
    // which uncovers the 1 that base has held all along.
    JS_CallDelete(derived, &gone, "shared", false);
    EXPECT_EQ(gone.val, 1.0);
    EXPECT_EQ(Get(derived, "shared").val, 1) << "the inherited value shows again";

    // A non-configurable property stays; a name never defined deletes as true.
    RValue fixed = Real(3);
    // The configurable flag is left out, and it is this flag that decides whether a property may
    // be deleted.
    fixed.flags = VALUE_FLAG_WRITABLE | VALUE_FLAG_ENUMERABLE;
    ASSERT_EQ(JS_DefineOwnProperty(derived, "fixed", &fixed, false), 1);
    JS_CallDelete(derived, &gone, "fixed", false);
    EXPECT_EQ(gone.val, 0.0);
    EXPECT_FALSE(JS_Unwinding());
    JS_CallDelete(derived, &gone, "fixed", true);
    EXPECT_TRUE(JS_Unwinding()) << "strict delete of a fixed property throws";
    // The exception from the strict delete is still pending here, as nothing has caught it, and
    // deleting an unknown name answers true all the same.
    JS_CallDelete(derived, &gone, "never", false);
    EXPECT_EQ(gone.val, 1.0);
}

// A read looks names up and never enters them: a name that exists nowhere
// (an index read of a generic object, a probe for an optional property) would
// otherwise grow the name table for good with every distinct name read.
TEST_F(ScriptObjects, ReadsOfMissingNamesEnterNoNames)
{
    VVObjectBase* base = JS_NewPlainObject();
    VVObjectBase* derived = JS_NewPlainObject();
    derived->m_pPrototype = base;
    Put(base, "present", Real(1));
    Put(derived, "own", Real(2));
    // Counted after both writes, because those enter "present" and "own" themselves.
    const int before = g_InstanceVariableNames.GetCount();
    // The names cover an ordinary word, two that look like indexes, and the empty name. Each goes
    // through four ways of looking up: along the chain, own property, presence test and slot
    // search.
    for (const char* name : {"missing", "0", "79999", ""}) {
        const RValue read = Get(derived, name);
        EXPECT_EQ(RValue_Kind(&read), VALUE_UNSET) << name;
        RValue own;
        JS_GetOwnProperty(derived, &own, name);
        EXPECT_EQ(RValue_Kind(&own), VALUE_UNSET) << name;
        EXPECT_FALSE(VVObjectBase_HasVar(derived, name)) << name;
        EXPECT_EQ(Variable_Find(derived, name), -1) << name;
    }
    EXPECT_EQ(g_InstanceVariableNames.GetCount(), before);
    EXPECT_EQ(Get(derived, "present").val, 1) << "names that exist are still found";

    Put(derived, "missing", Real(3));
    EXPECT_EQ(g_InstanceVariableNames.GetCount(), before + 1) << "a write enters the name";
    EXPECT_EQ(Get(derived, "missing").val, 3);
}

TEST_F(ScriptObjects, DefineFollowsTheAttributeRules)
{
    constexpr uint32_t E = VALUE_FLAG_ENUMERABLE, C = VALUE_FLAG_CONFIGURABLE, W = VALUE_FLAG_WRITABLE;
    // A row gives the property as it stands, whether the object may gain properties, the
    // descriptor to define over it, the answer expected, and the value and flags that should be
    // there afterwards.
    struct Case {
        const char* what;
        RValue current;
        bool extensible;
        RValue descriptor;
        int expected;
        double after;
        uint32_t afterFlags;
    };
    // Takes its value by copy, so one RValue such as boolTrue can appear in several places with
    // different flags.
    auto with = [](RValue v, uint32_t flags) { v.flags = flags; return v; };
    RValue undefinedValue;
    RValue_SetUndefined(&undefinedValue);
    RValue boolTrue;
    RValue_SetBool(&boolTrue, true);
    // The rows differ in direction as well as in flags. A fixed property going from E | W to W is
    // accepted with 1 and ends at W; going from W to E | W is refused with 0 and stays at W. A
    // changed value needs the writable flag: 4 to 6 passes with W, 4 to 5 without it does not.
    const Case cases[] = {
        {"own undefined on a closed object", undefinedValue, false, with(Real(1), 7), 0, 0, 0},
        {"own undefined on an open object", with(undefinedValue, 0), true, with(Real(1), 7), 1, 1, 7},
        {"fixed, same value and flags", with(Real(4), 0), true, with(Real(4), 0), 1, 4, 0},
        {"fixed, another value", with(Real(4), 0), true, with(Real(5), 0), 0, 4, 0},
        {"fixed bool, the same bool", with(boolTrue, 0), true, with(boolTrue, 0), 0, 1, 0},
        {"fixed may lose enumerable", with(Real(4), E | W), true, with(Real(4), W), 1, 4, W},
        {"fixed may not gain enumerable", with(Real(4), W), true, with(Real(4), E | W), 0, 4, W},
        {"fixed may not become configurable", with(Real(4), W), true, with(Real(4), C | W), 0, 4, W},
        {"fixed writable takes a new value", with(Real(4), W), true, with(Real(6), W), 1, 6, W},
    };
    for (const Case& c : cases) {
        VVObjectBase* object = JS_NewPlainObject();
        if (RValue_Kind(&c.current) != VALUE_UNDEFINED || c.current.flags == 0) {
            // The cell is filled directly and not through a define, so the starting state does not
            // depend on the rules being tested.
            RValue* cell = VVObjectBase_FindOrAddVarByName(object, "p");
            *cell = c.current;
        }
        // Cleared only after the cell exists, so that closing the object cannot get in the way of
        // preparing it.
        if (!c.extensible) object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &c.descriptor, false), c.expected) << c.what;
        // The same define runs again with the throw flag. A refusal that answered 0 above must now
        // answer something other than 0, and an accepted define must be accepted again on its own
        // result. The checks below therefore see the state after both attempts, which also shows
        // that a refusal changes nothing.
        EXPECT_EQ(JS_DefineOwnProperty(object, "p", &c.descriptor, true) != 0, true) << c.what;
        RValue own;
        JS_GetOwnProperty(object, &own, "p");
        // After a refusal the property may still be undefined, and then val carries no meaning and
        // is not compared.
        if (c.expected == 1 || RValue_Kind(&own) != VALUE_UNDEFINED) {
            EXPECT_EQ(own.val, c.after) << c.what;
            EXPECT_EQ(own.flags, c.afterFlags) << c.what;
        }
    }

    // Data to accessor: enumerable and configurable only where both had them.
    VVObjectBase* object = JS_NewPlainObject();
    RValue data = with(Real(1), C | W);
    JS_DefineOwnProperty(object, "q", &data, false);
    // Configurable is set on both sides and stays. Enumerable is set only here, and writable only
    // on the data property, so neither survives and the flags end as C alone.
    RValue accessor = with(Object(JS_MakeAccessorPair(NewFunction(ReturnFive), nullptr)), E | C);
    EXPECT_EQ(JS_DefineOwnProperty(object, "q", &accessor, false), 1);
    RValue own;
    JS_GetOwnProperty(object, &own, "q");
    EXPECT_EQ(own.flags, C) << "enumerable dropped: the data property lacked it";
    EXPECT_EQ(Get(object, "q").val, 5) << "read through the getter";
}

TEST_F(ScriptObjects, AccessorsRunWithTheReceiverAsThis)
{
    VVObjectBase* base = JS_NewPlainObject();
    RValue pair = Object(JS_MakeAccessorPair(NewFunction(GetDoubledX), NewFunction(SetX)));
    pair.flags = 7;
    JS_DefineOwnProperty(base, "doubled", &pair, false);
    VVObjectBase* derived = JS_NewPlainObject();
    derived->m_pPrototype = base;

    // The name is found on base, but the setter runs with derived as self. Had it run on base, the
    // value would still be readable through the chain, so the accessors must take the receiver
    // they are given.
    Put(derived, "doubled", Real(21)); // the setter writes derived.x
    EXPECT_EQ(Get(derived, "x").val, 21);
    EXPECT_EQ(Get(derived, "doubled").val, 42);
    RValue own;
    // This looks at derived alone and does not follow the prototype, so it shows whether the write
    // made an own property beside the inherited accessor.
    JS_GetOwnProperty(derived, &own, "doubled");
    EXPECT_EQ(RValue_Kind(&own), VALUE_UNSET) << "a setter call defines nothing";

    // An inherited getter without a setter: the write is refused whatever the
    // extensible bit, and [[Put]] with the throw flag throws.
    RValue readOnly = Object(JS_MakeAccessorPair(NewFunction(ReturnFive), nullptr));
    readOnly.flags = 7;
    JS_DefineOwnProperty(base, "five", &readOnly, false);
    // JS_CanPut answers from the extensible bit of the receiver here, so true does not promise
    // that the write will succeed: this accessor has no setter.
    EXPECT_TRUE(JS_CanPut(derived, "five")) << "extensible receiver";
    derived->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(derived, "five"));
    RValue one = Real(1);
    EXPECT_EQ(JS_Put(derived, &one, "five", true), JS_RESULT_UNWINDING);
    RValue error;
    // Takes the pending exception into error, and the error object is then read like any other.
    JS_Catch(&error);
    RValue name = Get(error.pObj, "name");
    EXPECT_EQ(TextOf(name), "TypeError");
    RValue_Release(&name);
}

TEST_F(ScriptObjects, ForInListsOwnNamesThenUnshadowedInheritedOnes)
{
    VVObjectBase* base = JS_NewPlainObject();
    VVObjectBase* derived = JS_NewPlainObject();
    derived->m_pPrototype = base;
    Put(base, "inherited", Real(1));
    Put(base, "hidden", Real(1));
    Put(derived, "b", Real(1));
    Put(derived, "a", Real(1));
    Put(derived, "[[PrimitiveValue]]", Real(1));
    // The name is enumerable on base and not on derived. The own property still counts as the one
    // that is seen, so "hidden" must be missing from both lists below.
    RValue shadow = Real(2); // own, not enumerable: hides the inherited name
    shadow.flags = VALUE_FLAG_WRITABLE;
    JS_DefineOwnProperty(derived, "hidden", &shadow, false);

    // Names come in the order they were put, "b" before "a", not sorted. "[[PrimitiveValue]]" was
    // put like the others but is internal and is not listed.
    EXPECT_EQ(ForIn(derived, false), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(ForIn(derived, true), (std::vector<std::string>{"b", "a", "inherited"}));

    // An object made before any name existed still lists what it gains.
    VVObjectBase* early = JS_NewPlainObject();
    Put(early, "late", Real(1));
    EXPECT_EQ(ForIn(early, false), (std::vector<std::string>{"late"}));
}

TEST_F(ScriptObjects, DeepAndCyclicChainsDoNotCrash)
{
    VVObjectBase* top = JS_NewPlainObject();
    Put(top, "root", Real(1));
    VVObjectBase* object = top;
    // With 20000 links, a lookup or a listing that called itself once per link could exhaust the
    // stack. The name sits on the far end, so both have to travel the whole chain.
    for (int i = 0; i < 20000; ++i) {
        VVObjectBase* next = JS_NewPlainObject();
        next->m_pPrototype = object;
        object = next;
    }
    EXPECT_EQ(Get(object, "root").val, 1);
    EXPECT_EQ(ForIn(object, true), (std::vector<std::string>{"root"}));

    // A chain that comes back on itself, and an object holding itself.
    VVObjectBase* a = JS_NewPlainObject();
    VVObjectBase* b = JS_NewPlainObject();
    a->m_pPrototype = b;
    b->m_pPrototype = a;
    // The object also holds itself as a value, a second kind of cycle beside the one through the
    // prototypes.
    Put(a, "self", Object(a));
    // A missing name is the hard case: no hit ends the search early, so the lookup has to stop by
    // itself once the chain comes round.
    RValue nothing = Get(a, "nothing");
    EXPECT_EQ(RValue_Kind(&nothing), VALUE_UNSET);
    // "self" appears once, although the walk passes from a to b and would then come back to a.
    EXPECT_EQ(ForIn(a, true), (std::vector<std::string>{"self"}));
}

TEST_F(ScriptObjects, NumbersFromValuesByTheConversionRules)
{
    VVObjectBase* valueOfFive = WithMethods({{"valueOf", ReturnFive}});
    VVObjectBase* textOnly = WithMethods({{"toString", ReturnSeven}});
    VVObjectBase* objectsOnly = WithMethods({{"valueOf", ReturnSelf}, {"toString", ReturnSelf}});
    // The number columns hold the answers of ToNumber, ToInteger, ToInt32, ToUint32 and ToUint16
    // in turn. The code is what ToNumber returns; where it is not 0 there is no number, and the
    // columns are not used.
    struct Case {
        const char* what;
        RValue value;
        int code;
        double number, integer, int32, uint32, uint16;
    };
    const double nan = std::nan("");
    // The integer conversions cut towards zero and then wrap. -3.7 becomes -3, which is 2^32 - 3 =
    // 4294967293 as uint32 and 65536 - 3 = 65533 as uint16. 2^31 does not fit int32 and wraps to
    // -2^31, and 2^32 + 5 leaves 5. Infinity and NaN have no remainder and give 0 in the fixed
    // widths, though ToInteger keeps Infinity.
    const Case cases[] = {
        {"3.7", Real(3.7), 0, 3.7, 3, 3, 3, 3},
        {"-3.7", Real(-3.7), 0, -3.7, -3, -3, 4294967293.0, 65533},
        {"2^31", Real(2147483648.0), 0, 2147483648.0, 2147483648.0, -2147483648.0, 2147483648.0, 0},
        {"2^32+5", Real(4294967301.0), 0, 4294967301.0, 4294967301.0, 5, 5, 5},
        {"2^64", Real(18446744073709551616.0), 0, 18446744073709551616.0, 18446744073709551616.0, 0, 0, 0},
        {"Infinity", Real(INFINITY), 0, INFINITY, INFINITY, 0, 0, 0},
        {"NaN", Real(nan), 0, nan, 0, 0, 0, 0},
        {"text ' 0x1F '", Text(" 0x1F "), 0, 31, 31, 31, 31, 31},
        {"text '12abc'", Text("12abc"), 0, nan, 0, 0, 0, 0},
        {"valueOf 5", Object(valueOfFive), 0, 5, 5, 5, 5, 5},
        {"toString 'seven'", Object(textOnly), 0, nan, 0, 0, 0, 0},
        {"no primitive", Object(objectsOnly), 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RValue number = Real(0);
        EXPECT_EQ(JS_ToNumber(&number, &c.value), c.code) << c.what;
        if (c.code != 0) {
            // Starts at -1 so that any write would show, a written 0 included.
            RValue untouched = Real(-1);
            EXPECT_EQ(JS_ToInt32(&untouched, &c.value), c.code) << c.what;
            EXPECT_EQ(untouched.val, -1) << c.what << ": a failed ToInt32 writes nothing";
            // JS_ToInteger returns its number directly and has no code to report, so here a
            // failure looks the same as a true 0.
            EXPECT_EQ(JS_ToInteger(&c.value), 0) << c.what;
            continue;
        }
        // NaN is not equal to itself, so EXPECT_EQ would fail on the very answer that is expected.
        if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(number.val)) << c.what;
        else EXPECT_EQ(number.val, c.number) << c.what;
        EXPECT_EQ(JS_ToInteger(&c.value), c.integer) << c.what;
        RValue out = Real(-1);
        EXPECT_EQ(JS_ToInt32(&out, &c.value), 0) << c.what;
        EXPECT_EQ(out.val, c.int32) << c.what;
        EXPECT_EQ(JS_ToUint32(&out, &c.value), 0) << c.what;
        EXPECT_EQ(out.val, c.uint32) << c.what;
        JS_ToUint16(&out, &c.value);
        EXPECT_EQ(out.val, c.uint16) << c.what;
    }
    for (const Case& c : cases) {
        // The table is const, so a copy is released. The copy holds the same text pointer, which
        // makes this drop the table's own reference.
        RValue v = c.value;
        RValue_Release(&v);
    }
    // -0 and 0 compare as equal, so only the sign bit can tell them apart.
    const RValue minusZero = Real(-0.0);
    EXPECT_TRUE(std::signbit(JS_ToInteger(&minusZero))) << "-0 stays -0";
}

TEST_F(ScriptObjects, TextsAndPrimitivesThroughToStringAndValueOf)
{
    // Here toString answers an object, so a conversion to text has to go on to valueOf, which
    // gives 5 and with it the text "5".
    VVObjectBase* both = WithMethods({{"toString", ReturnSelf}, {"valueOf", ReturnFive}});
    VVObjectBase* date = WithMethods({{"toString", ReturnSeven}, {"valueOf", ReturnFive}});
    // The date and the plain object have the same two methods, so the class name alone accounts
    // for the different answers below.
    date->m_className = "Date";
    VVObjectBase* plain = WithMethods({{"toString", ReturnSeven}, {"valueOf", ReturnFive}});
    struct Case {
        const char* what;
        RValue value;
        const char* text;
    };
    RValue yes, none, undefinedValue;
    RValue_SetBool(&yes, true);
    none.v64 = 0, none.flags = 0, none.kind = VALUE_NULL;
    RValue_SetUndefined(&undefinedValue);
    // The small numbers sit on either side of the switch to exponent form: 1e-6 is still written
    // out, 1e-7 is not. At the large end 1e21 already has an exponent, with a plus sign. -0 loses
    // its sign as text.
    const Case cases[] = {
        {"1e21", Real(1e21), "1e+21"},       {"1e-6", Real(1e-6), "0.000001"},
        {"1e-7", Real(1e-7), "1e-7"},        {"-0", Real(-0.0), "0"},
        {"-Infinity", Real(-INFINITY), "-Infinity"},
        {"true", yes, "true"},               {"null", none, "null"},
        {"undefined", undefinedValue, "undefined"},
        {"toString gives an object, valueOf 5", Object(both), "5"},
        {"an object with both", Object(plain), "seven"},
    };
    for (const Case& c : cases) {
        RValue out;
        RValue_SetUndefined(&out);
        EXPECT_EQ(JS_ToString(&out, &c.value), 0) << c.what;
        EXPECT_EQ(TextOf(out), c.text) << c.what;
        RValue_Release(&out);
    }
    // Without a hint a "Date" asks toString first, any other object valueOf.
    RValue primitive;
    RValue_SetUndefined(&primitive);
    RValue dateValue = Object(date), plainValue = Object(plain);
    // VALUE_UNDEFINED in the last argument stands for no hint, which leaves the order of the two
    // methods to the object's class.
    F_JS_ToPrimitive(&primitive, &dateValue, VALUE_UNDEFINED);
    EXPECT_EQ(TextOf(primitive), "seven");
    F_JS_ToPrimitive(&primitive, &plainValue, VALUE_UNDEFINED);
    EXPECT_EQ(primitive.val, 5);
    RValue_Release(&primitive);
}

TEST_F(ScriptObjects, ExceptionsFromMethodsTravelThroughTheConversions)
{
    VVObjectBase* throwing = WithMethods({{"valueOf", ThrowRange}});
    RValue value = Object(throwing);
    RValue number = Real(0);
    EXPECT_EQ(JS_ToNumber(&number, &value), JS_RESULT_UNWINDING);
    RValue compared = Real(0);
    RValue two = Real(2);
    // The object is on the left and has to become a primitive before anything is compared, so its
    // valueOf throws inside the comparison. The exception from ToNumber above has not been caught
    // at this point.
    EXPECT_EQ(JS_RelationalComparison(&compared, &value, &two, true), JS_RESULT_UNWINDING);
    ASSERT_TRUE(JS_Unwinding());
    RValue error;
    // One catch is enough to clear the state, although two conversions have thrown since the start
    // of the test.
    JS_Catch(&error);
    EXPECT_FALSE(JS_Unwinding());
    RValue message = Get(error.pObj, "message");
    EXPECT_EQ(TextOf(message), "out of range");
    RValue_Release(&message);

    // A getter that throws answers 2 from the read.
    VVObjectBase* object = JS_NewPlainObject();
    RValue pair = Object(JS_MakeAccessorPair(NewFunction(ThrowRange), nullptr));
    pair.flags = 7;
    JS_DefineOwnProperty(object, "bad", &pair, false);
    RValue out;
    RValue_SetUndefined(&out);
    // The getter runs inside the read, so even a plain JS_Get can end in an exception and its
    // answer has to be checked.
    EXPECT_EQ(JS_Get(object, &out, "bad"), JS_RESULT_UNWINDING);
}

TEST_F(ScriptObjects, EqualityOrderAndTypeOf)
{
    RValue yes, none, undefinedValue;
    RValue_SetBool(&yes, true);
    none.v64 = 0, none.flags = 0, none.kind = VALUE_NULL;
    RValue_SetUndefined(&undefinedValue);
    RValue int32;
    RValue_SetInt32(&int32, 1);
    VVObjectBase* five = WithMethods({{"valueOf", ReturnFive}});
    // Each row is put to strict equality, loose equality and "less than" with a on the left. The
    // object of value 5 shows the difference: it is never strictly equal to 5, but it converts to
    // 5 for the other two.
    struct Case {
        const char* what;
        RValue a, b;
        bool strict, loose;
        double less; // 1, 0, or -1 for undefined (NaN)
    };
    // Texts are ordered by unsigned bytes, and a text that is the start of another comes first, so
    // "ab" is not less than "a". The bytes \xc3\xa9 lie above 'z', which is 0x7A; read as signed
    // they would be negative and come before it.
    const Case cases[] = {
        {"1, true", Real(1), yes, true, true, 0},
        {"'1', 1", Text("1"), Real(1), false, true, 0},
        {"int32 1, 1", int32, Real(1), true, false, 0},
        {"1, int32 1", Real(1), int32, true, false, 0},
        {"null, undefined", none, undefinedValue, false, true, 0},
        {"NaN, NaN", Real(NAN), Real(NAN), false, false, -1},
        {"object 5, 5", Object(five), Real(5), false, true, 0},
        {"object 5, 6", Object(five), Real(6), false, false, 1},
        {"'a', 'b'", Text("a"), Text("b"), false, false, 1},
        {"'ab', 'a'", Text("ab"), Text("a"), false, false, 0},
        {"'\xc3\xa9', 'z'", Text("\xc3\xa9"), Text("z"), false, false, 0},
        {"-0, +0", Real(-0.0), Real(0.0), true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JS_StrictEquals(&c.a, &c.b), c.strict) << c.what;
        RValue out = Real(-1);
        EXPECT_EQ(JS_EqualityComparison(&out, &c.a, &c.b), 0) << c.what;
        EXPECT_EQ(out.val, c.loose ? 1.0 : 0.0) << c.what;
        EXPECT_EQ(JS_RelationalComparison(&out, &c.a, &c.b, true), 0) << c.what;
        // A comparison with NaN has no answer and gives undefined, so the kind is checked in place
        // of the value.
        if (c.less < 0) EXPECT_EQ(RValue_Kind(&out), VALUE_UNDEFINED) << c.what;
        else EXPECT_EQ(out.val, c.less) << c.what;
    }
    for (const Case& c : cases) {
        // The copies share their text pointers with the table, so releasing them gives back the
        // references made by Text in the rows.
        RValue a = c.a, b = c.b;
        RValue_Release(&a);
        RValue_Release(&b);
    }

    RValue unset{};
    // The kind is set by hand, since this is what a read of a missing property yields, and typeof
    // must name it without failing.
    unset.kind = VALUE_UNSET;
    RValue function = Object(NewFunction(ReturnFive));
    RValue object = Object(five);
    // A function is an object too, so typeof has to look past the value's kind to tell the two
    // apart. Null answers "object", as the language has it.
    EXPECT_STREQ(JS_TypeOf(&function), "function");
    EXPECT_STREQ(JS_TypeOf(&object), "object");
    EXPECT_STREQ(JS_TypeOf(&none), "object");
    EXPECT_STREQ(JS_TypeOf(&unset), "undefined");
    EXPECT_STREQ(JS_TypeOf(&int32), "number");
    EXPECT_STREQ(JS_TypeOf(&yes), "boolean");
}

// ToObject wraps primitives in objects of their class holding the value, and
// refuses undefined and null.
TEST_F(ScriptObjects, ToObjectWrapsPrimitives)
{
    // Slot 0 carries a Boolean object's own internal object: no name here takes it.
    Variable_FindOrAdd(NewObject(), "first game variable");
    VVObjectBase* plain = JS_NewPlainObject();
    RValue undefined, null, yes;
    RValue_SetUndefined(&undefined);
    RValue_SetBool(&yes, true);
    // The payload is a null pointer, and the kind is then changed from object to null, so the
    // value no longer counts as an object.
    null = Object(nullptr);
    null.kind = VALUE_NULL;
    const struct {
        const char* what;
        RValue value;
        int code;
        const char* className;
    } cases[] = {
        {"a number", Real(3), JS_RESULT_DONE, "Number"},
        {"a text", Text("ab"), JS_RESULT_DONE, "String"},
        {"a bool", yes, JS_RESULT_DONE, "Boolean"},
        {"an object", Object(plain), JS_RESULT_DONE, "Object"},
        {"undefined", undefined, JS_RESULT_FAILED, nullptr},
        {"null", null, JS_RESULT_FAILED, nullptr},
    };
    for (const auto& c : cases) {
        RValue out;
        RValue_SetUndefined(&out);
        EXPECT_EQ(F_JS_ToObject(&out, &c.value), c.code) << c.what;
        // A refused value has no wrapper to look at, so the checks on out end here for undefined
        // and null.
        if (c.className == nullptr) continue;
        // An ASSERT and not an EXPECT, because the lines below follow pObj and must not run on a
        // value that is no object.
        ASSERT_EQ(RValue_Kind(&out), uint32_t(VALUE_OBJECT)) << c.what;
        EXPECT_STREQ(out.pObj->m_className, c.className) << c.what;
        // An object is handed back as it is, the same pointer and no wrapper, so it has no inner
        // value to compare.
        if (out.pObj == plain) continue;
        RValue inside;
        RValue_SetUndefined(&inside);
        JS_Get(out.pObj, &inside, "[[PrimitiveValue]]");
        EXPECT_TRUE(JS_StrictEquals(&inside, &c.value)) << c.what;
        RValue_Release(&inside);
    }
    // Row 1 is the text, the one value in the table that holds a counted reference. The table is
    // const, hence the cast.
    RValue_Release(const_cast<RValue*>(&cases[1].value));
}

// A call's argument check reads the declared count where the function keeps
// it: the count follows the function's variables when their map is replaced,
// and the name "length" when it comes to stand for another slot.
TEST_F(ScriptObjects, TheDeclaredCountFollowsTheFunctionsVariables)
{
    NameInternalSlots();
    CScriptRef* f = JS_MakeBuiltinFunction(ReturnFive, 2);
    // Asks for the cell anew at each call and keeps no pointer, since the steps below free and
    // replace the cells. -1 stands for no cell or one that is not a real, and no step stores that
    // value.
    auto declared = [f]() -> double {
        const RValue* cell = JS_OwnFunctionLength(f);
        return cell != nullptr && RValue_Kind(cell) == VALUE_REAL ? cell->val : -1.0;
    };
    // This is the count given to JS_MakeBuiltinFunction, so the lookup starts from a known good
    // answer before anything is moved.
    EXPECT_EQ(declared(), 2);
    // The cells are freed and others made in their place.
    VVObjectBase_CopyVarMap(f, JS_MakeBuiltinFunction(ReturnFive, 5));
    EXPECT_EQ(declared(), 5);
    // Another variable may take the freed cells.
    VVObjectBase_CreateVarMap(f);
    // 9 and 8 differ from each other and from the earlier counts, so an answer read from a cell
    // that now belongs to another variable would be seen at once. The function has no "length" at
    // this point, which makes -1 the right answer.
    VVObjectBase_SetRealVar(f, "arity", 9, 0);
    VVObjectBase_SetRealVar(f, "prototype", 8, 0);
    EXPECT_EQ(declared(), -1.0);
    VVObjectBase_SetRealVar(f, "length", 3, 0);
    EXPECT_EQ(declared(), 3);
    // The name moves to the slot of another variable of the function.
    const int lengthSlot = Variable_Find(f, "length");
    // The mapping takes no object, so it is shared by every user of the name. With "length" now
    // leading to the slot of "arity", the count is read as 9.
    Variable_MapInstanceName("length", Variable_Find(f, "arity"));
    EXPECT_EQ(declared(), 9);
    // The saved slot is needed because a search for "length" would now find the slot of "arity".
    // Putting the name back brings up the 3 again, as the cell itself was never touched.
    Variable_MapInstanceName("length", lengthSlot);
    EXPECT_EQ(declared(), 3);
}

} // namespace
