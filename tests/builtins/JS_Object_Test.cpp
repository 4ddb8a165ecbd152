/*
 * Exercises the script-visible Object constructor, its static functions and the methods on its
 * prototype, checking results, thrown texts and property attributes. Fixture helpers build the
 * argument objects, the base fixture's Call, Construct, CallValue and CallOn run the script
 * function, and each gives an Outcome holding a value and the thrown text. Tests assert that
 * thrown is empty before they follow a pointer in the value, since a failed call has no object to
 * look at. Property state is then read back through Get, through descriptors, or straight from the
 * engine object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

// Ignores its receivers and arguments and answers a fixed number that no property in these tests
// stores, so reading 10 proves that the getter ran.
void AnswerTen(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 10);
}

class ScriptObjectBuiltins : public ScriptGlobalsFixture {
protected:
    // A plain object with enumerable, configurable, writable reals.
    RValue Plain(std::initializer_list<std::pair<const char*, double>> members)
    {
        // An empty list is allowed and gives an object without own properties, which several tests
        // use as a blank receiver.
        VVObjectBase* object = JS_NewPlainObject();
        for (const auto& [name, value] : members) VVObjectBase_SetRealVar(object, name, value, 7);
        return Obj(object);
    }
    // An attributes object: {value: v, enumerable: e, ...} from the pairs.
    RValue Attributes(std::initializer_list<std::pair<const char*, RValue>> fields)
    {
        // Nests for property lists: the outer names are then the properties to define and each
        // inner object is one descriptor, as in {x: {value: 3, enumerable: true}}. The fields get
        // flags 7 so that they are enumerable, because Object.create and Object.defineProperties
        // take only enumerable entries from such a list.
        VVObjectBase* object = JS_NewPlainObject();
        for (const auto& [name, value] : fields) VVObjectBase_SetValueVar(object, name, &value, 7);
        return Obj(object);
    }
    static RValue Bool(bool b)
    {
        RValue v;
        RValue_SetBool(&v, b);
        return v;
    }
    // The names of an Array, sorted and joined with commas (objects list
    // their properties in the order of their variable maps).
    std::string Names(const RValue& array)
    {
        // The length can arrive as an int32 or as a real, and the two live in different members of
        // RValue, so the kind decides which one is read.
        const RValue count = Get(array, "length");
        const int length = KindOf(count) == VALUE_INT32 ? count.v32 : int(count.val);
        std::vector<std::string> names;
        for (int i = 0; i < length; ++i) names.push_back(Text(Get(array, std::to_string(i).c_str())));
        std::sort(names.begin(), names.end());
        std::string out;
        // The comma goes in front of a name once something has been written, so a and b give "a,b"
        // and an empty array gives "".
        for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
        return out;
    }
    // A value of another kind counts as not true, so EXPECT_TRUE on this also proves that a real
    // bool came back. propertyIsEnumerable answers with a real and is therefore compared by its
    // val instead.
    bool Truth(const Outcome& outcome) { return KindOf(outcome.value) == VALUE_BOOL && outcome.value.val != 0; }
};

TEST_F(ScriptObjectBuiltins, CreateSetsThePrototypeAndDefinesTheProperties)
{
    // A null prototype is accepted and leaves the engine's prototype pointer null, rather than
    // falling back to the default Object prototype.
    const Outcome bare = Call("Object.create", {Null()});
    ASSERT_EQ(bare.thrown, "");
    EXPECT_EQ(bare.value.pObj->m_pPrototype, nullptr);

    const RValue prototype = Plain({{"inherited", 1}});
    // One property x, whose descriptor gives the value 3 and makes it enumerable.
    const RValue properties = Attributes({{"x", Attributes({{"value", Num(3)}, {"enumerable", Bool(true)}})}});
    const Outcome made = Call("Object.create", {prototype, properties});
    ASSERT_EQ(made.thrown, "");
    EXPECT_EQ(made.value.pObj->m_pPrototype, prototype.pObj);
    EXPECT_EQ(Get(made.value, "x").val, 3);
    // This value is found through the prototype link, while the next check makes sure that x was
    // defined on the new object and not on the object it inherits from.
    EXPECT_EQ(Get(made.value, "inherited").val, 1);
    EXPECT_FALSE(VVObjectBase_HasVar(prototype.pObj, "x"));

    // The second argument is judged by whether it was passed: leaving it out is fine, but an
    // explicit undefined is refused because it is not an object. A first argument that is neither
    // an object nor null throws, and so does a missing one.
    const struct {
        std::vector<RValue> args;
        const char* thrown;
    } cases[] = {
        {{Num(5)}, "TypeError: NoMessage"},
        {{prototype, Undefined()}, "TypeError: NoMessage"},
        {{prototype}, ""},
        {{}, "TypeError: NoMessage"},
    };
    for (const auto& c : cases) EXPECT_EQ(Call("Object.create", c.args).thrown, c.thrown);
}

TEST_F(ScriptObjectBuiltins, ObjectCalledAndConstructed)
{
    const RValue o = Plain({});
    // Given an object, Object hands back that same object, with or without new, so the pointers
    // are compared rather than the contents.
    EXPECT_EQ(Construct("Object", {o}).value.pObj, o.pObj);
    EXPECT_EQ(Call("Object", {o}).value.pObj, o.pObj);
    // Null and a missing argument both give a fresh object with the standard prototype, whichever
    // way Object is invoked.
    for (const Outcome& fresh : {Construct("Object"), Call("Object", {Null()}), Call("Object"),
                                 Construct("Object", {Null()})}) {
        ASSERT_EQ(KindOf(fresh.value), VALUE_OBJECT);
        EXPECT_TRUE(JS_IsClass(fresh.value.pObj, "Object"));
        EXPECT_EQ(fresh.value.pObj->m_pPrototype, g_pJSObjectPrototype);
    }
    // A primitive is wrapped in an object of its own type, so the number 5 gives class Number and
    // not class Object.
    const Outcome wrapped = Construct("Object", {Num(5)});
    ASSERT_EQ(KindOf(wrapped.value), VALUE_OBJECT);
    EXPECT_TRUE(JS_IsClass(wrapped.value.pObj, "Number"));
}

TEST_F(ScriptObjectBuiltins, KeysAndOwnNamesListEnumerableAndAllOwnProperties)
{
    const RValue o = Plain({{"a", 1}, {"b", 2}, {"c", 3}});
    // Stored with the same flags 7 as a, b and c, yet expected in neither list below, so it is the
    // bracketed name and not an attribute that keeps it out.
    VVObjectBase_SetRealVar(o.pObj, "[[Hidden]]", 9, 7);
    const Outcome keys = Call("Object.keys", {o});
    ASSERT_EQ(keys.thrown, "");
    EXPECT_TRUE(JS_IsClass(keys.value.pObj, "Array"));
    EXPECT_EQ(Names(keys.value), "a,b,c");

    // The descriptor gives only a value, so the new property d is not enumerable. It must be
    // missing from keys but present among the own property names.
    ASSERT_EQ(Call("Object.defineProperty", {o, Str("d"), Attributes({{"value", Num(4)}})}).thrown, "");
    EXPECT_EQ(Names(Call("Object.keys", {o}).value), "a,b,c");
    EXPECT_EQ(Names(Call("Object.getOwnPropertyNames", {o}).value), "a,b,c,d");
    EXPECT_EQ(Call("Object.keys", {Num(1)}).thrown, "TypeError: NoMessage");
    EXPECT_EQ(Names(Call("Object.keys", {Plain({})}).value), "");
}

TEST_F(ScriptObjectBuiltins, DefinePropertyKeepsWhatTheAttributesLeaveOut)
{
    const RValue o = Plain({{"a", 1}});
    // Redefining an existing property changes only the attributes that are given. Here a was
    // created with all three set, so after this call only enumerable turns to 0, while the value 1
    // and the other two attributes remain.
    const Outcome defined = Call("Object.defineProperty", {o, Str("a"), Attributes({{"enumerable", Bool(false)}})});
    ASSERT_EQ(defined.thrown, "");
    EXPECT_EQ(defined.value.pObj, o.pObj);
    const RValue descriptor = Call("Object.getOwnPropertyDescriptor", {o, Str("a")}).value;
    EXPECT_EQ(Get(descriptor, "value").val, 1) << "the value stays";
    EXPECT_EQ(Get(descriptor, "writable").val, 1);
    EXPECT_EQ(Get(descriptor, "enumerable").val, 0);
    EXPECT_EQ(Get(descriptor, "configurable").val, 1);

    // A getter: read through, reported with get and set.
    const RValue getter = Obj(JS_MakeBuiltinFunction(AnswerTen, 0));
    // With only a getter given, the property becomes an accessor: reading it calls AnswerTen, and
    // its descriptor reports the getter itself, an undefined set and no value.
    ASSERT_EQ(Call("Object.defineProperty", {o, Str("g"), Attributes({{"get", getter}})}).thrown, "");
    EXPECT_EQ(Get(o, "g").val, 10);
    const RValue accessor = Call("Object.getOwnPropertyDescriptor", {o, Str("g")}).value;
    EXPECT_EQ(Get(accessor, "get").pObj, getter.pObj);
    EXPECT_EQ(KindOf(Get(accessor, "set")), VALUE_UNDEFINED);
    EXPECT_EQ(KindOf(Get(accessor, "value")), VALUE_UNDEFINED);

    // The last two rows use z, a name that o does not have, so the refusal can only come from the
    // attributes. A descriptor may describe a getter or a value but not both.
    const struct {
        const char* what;
        std::vector<RValue> args;
    } refused[] = {
        {"no object", {Num(1), Str("a"), Attributes({})}},
        {"attributes no object", {o, Str("a"), Num(1)}},
        {"get and value", {o, Str("z"), Attributes({{"get", getter}, {"value", Num(1)}})}},
        {"get not callable", {o, Str("z"), Attributes({{"get", Num(1)}})}},
    };
    for (const auto& c : refused) EXPECT_EQ(Call("Object.defineProperty", c.args).thrown, "TypeError: NoMessage") << c.what;
    // A fixed property refuses to become configurable again.
    ASSERT_EQ(Call("Object.defineProperty", {o, Str("f"), Attributes({{"value", Num(1)}})}).thrown, "");
    // The property f was made from a value alone, so configurable defaulted to false, and that
    // cannot be undone by a later definition.
    EXPECT_EQ(Call("Object.defineProperty", {o, Str("f"), Attributes({{"configurable", Bool(true)}})}).thrown,
              "TypeError: NoMessage");
}

TEST_F(ScriptObjectBuiltins, DefinePropertiesDefinesAllOrNothing)
{
    const RValue o = Plain({});
    // The entry for x is valid and the one for y is a number instead of a descriptor. Since x must
    // not exist afterwards, every entry has to be checked before the first one is defined.
    const RValue bad = Attributes({{"x", Attributes({{"value", Num(1)}})}, {"y", Num(5)}});
    EXPECT_EQ(Call("Object.defineProperties", {o, bad}).thrown, "TypeError: NoMessage");
    EXPECT_FALSE(VVObjectBase_HasVar(o.pObj, "x"));
    EXPECT_EQ(Call("Object.defineProperties", {o, Str("text")}).thrown, "TypeError: NoMessage");

    const RValue good = Attributes({{"x", Attributes({{"value", Num(1)}})}, {"y", Attributes({{"value", Num(2)}})}});
    ASSERT_EQ(Call("Object.defineProperties", {o, good}).thrown, "");
    // Adds 1 and 2, so one comparison covers both properties.
    EXPECT_EQ(Get(o, "x").val + Get(o, "y").val, 3);
}

TEST_F(ScriptObjectBuiltins, DescriptorsOfMissingAndUndefinedPropertiesAreUndefined)
{
    const RValue o = Plain({});
    // The cast binds the temporary to a const reference so that its address can be taken. The
    // temporary dies at the end of this statement, so the pointer must not be used later.
    VVObjectBase_SetValueVar(o.pObj, "u", &(const RValue&)Undefined(), 7);
    EXPECT_EQ(KindOf(Call("Object.getOwnPropertyDescriptor", {o, Str("missing")}).value), VALUE_UNDEFINED);
    // The property u exists but holds undefined, and it gets the same answer as a name that is not
    // there at all.
    EXPECT_EQ(KindOf(Call("Object.getOwnPropertyDescriptor", {o, Str("u")}).value), VALUE_UNDEFINED);
    EXPECT_EQ(Call("Object.getOwnPropertyDescriptor", {Str("o"), Str("u")}).thrown, "TypeError: NoMessage");
}

TEST_F(ScriptObjectBuiltins, SealFreezeAndTheirQuestions)
{
    const RValue o = Plain({{"a", 1}});
    EXPECT_FALSE(Truth(Call("Object.isFrozen", {o})));
    EXPECT_TRUE(Truth(Call("Object.isExtensible", {o})));
    ASSERT_EQ(Call("Object.freeze", {o}).thrown, "");
    EXPECT_TRUE(Truth(Call("Object.isFrozen", {o})));
    EXPECT_TRUE(Truth(Call("Object.isSealed", {o})));
    EXPECT_FALSE(Truth(Call("Object.isExtensible", {o})));
    const RValue two = Num(2);
    // With the last argument true, a refused write raises an exception and returns
    // JS_RESULT_UNWINDING. JS_Catch then takes the pending exception, which has to happen before
    // more script functions are called.
    EXPECT_EQ(JS_Put(o.pObj, &two, "a", true), JS_RESULT_UNWINDING);
    RValue exception;
    JS_Catch(&exception);
    EXPECT_EQ(Describe(exception), "TypeError: NoMessage");
    EXPECT_EQ(Get(o, "a").val, 1);

    // Sealed: fixed but still writable, so not frozen.
    const RValue s = Plain({{"a", 1}});
    ASSERT_EQ(Call("Object.seal", {s}).thrown, "");
    EXPECT_TRUE(Truth(Call("Object.isSealed", {s})));
    EXPECT_FALSE(Truth(Call("Object.isFrozen", {s})));
    // The same write that failed on the frozen object goes through here, because sealing leaves
    // the property writable.
    EXPECT_EQ(JS_Put(s.pObj, &two, "a", true), JS_RESULT_DONE);
    EXPECT_EQ(Get(s, "a").val, 2);

    // Only enumerable properties are asked about.
    const RValue hidden = Plain({});
    ASSERT_EQ(Call("Object.defineProperty",
                   {hidden, Str("h"), Attributes({{"value", Num(1)}, {"configurable", Bool(true)}})})
                  .thrown,
              "");
    ASSERT_EQ(Call("Object.preventExtensions", {hidden}).thrown, "");
    // The property h is still configurable, so the answer would be false if it were looked at. It
    // is not enumerable and is passed over, which leaves only the blocked extension to decide.
    EXPECT_TRUE(Truth(Call("Object.isSealed", {hidden})));
    EXPECT_EQ(Call("Object.seal", {Num(1)}).thrown, "TypeError: NoMessage");
}

TEST_F(ScriptObjectBuiltins, PrototypeMethods)
{
    const RValue prototype = Plain({{"inherited", 1}});
    const RValue o = Obj(Call("Object.create", {prototype}).value.pObj);
    VVObjectBase_SetRealVar(o.pObj, "own", 1, 7);
    VVObjectBase_SetValueVar(o.pObj, "u", &(const RValue&)Undefined(), 7);
    // The row for u separates the two questions: holding undefined it still counts as an own
    // property, but it is reported as not enumerable although it was stored with flags 7. An
    // inherited name fails both, as neither method looks up the prototype chain.
    const struct {
        const char* name;
        bool own;
        double enumerable;
    } cases[] = {{"own", true, 1}, {"u", true, 0}, {"inherited", false, 0}, {"missing", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is fetched by its global path and given o as receiver, so an own property
        // of o could not take its place.
        EXPECT_EQ(Truth(CallValue(Global("Object.prototype.hasOwnProperty"), o.pObj, {Str(c.name)})), c.own);
        const Outcome enumerable = CallValue(Global("Object.prototype.propertyIsEnumerable"), o.pObj, {Str(c.name)});
        EXPECT_EQ(KindOf(enumerable.value), VALUE_REAL);
        EXPECT_EQ(enumerable.value.val, c.enumerable);
    }
    // toLocaleString calls toString; an accessor toString is refused.
    const RValue plain = Plain({});
    EXPECT_EQ(Text(CallOn(plain, "toLocaleString").value), "[object Object]");
    const RValue getter = Obj(JS_MakeBuiltinFunction(AnswerTen, 0));
    ASSERT_EQ(Call("Object.defineProperty", {plain, Str("toString"), Attributes({{"get", getter}})}).thrown, "");
    EXPECT_EQ(CallOn(plain, "toLocaleString").thrown, "TypeError: NoMessage");
    // Object.getPrototypeOf must return the very object given to Object.create, and script null
    // for an object created without one.
    EXPECT_EQ(Call("Object.getPrototypeOf", {o}).value.pObj, prototype.pObj);
    EXPECT_EQ(KindOf(Call("Object.getPrototypeOf", {Obj(Call("Object.create", {Null()}).value.pObj)}).value),
              VALUE_NULL);
}

} // namespace
