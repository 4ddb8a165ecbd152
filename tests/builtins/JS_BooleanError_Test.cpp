/*
 * Checks the boolean and error objects as a script sees them: what the constructors make when
 * called or constructed, which prototype the results get, and how they turn into text. Every step
 * gives an outcome holding either a value or the text of a thrown error, so failures are compared
 * like ordinary results. The last test starts from an error thrown by the runtime itself, which
 * must end up with the same prototype as one made by a script.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ScriptGlobalsFixture.h"

namespace {

class ScriptBooleanError : public ScriptGlobalsFixture {};

TEST_F(ScriptBooleanError, BooleanToStringAndValueOf)
{
    // The prototype can itself be used as a boolean object and stands for false.
    const RValue prototype = Global("Boolean.prototype");
    EXPECT_EQ(Text(CallOn(prototype, "toString").value), "false");
    const Outcome fromOne = Construct("Boolean", {Num(1)});
    EXPECT_EQ(Text(CallOn(fromOne.value, "toString").value), "true");
    const Outcome value = CallOn(fromOne.value, "valueOf");
    EXPECT_EQ(KindOf(value.value), VALUE_BOOL);
    EXPECT_EQ(value.value.val, 1);
    // Without construction the result is a plain boolean and not an object around one.
    EXPECT_EQ(KindOf(Call("Boolean", {Num(0)}).value), VALUE_BOOL);

    VVObjectBase* plain = JS_NewPlainObject();
    // The method is called with a plain object as its this value, which it must refuse by name.
    EXPECT_EQ(CallValue(Global("Boolean.prototype.toString"), plain, {}).thrown,
              "TypeError: Boolean.toString : object is not a Boolean");
    EXPECT_EQ(CallValue(Global("Boolean.prototype.valueOf"), plain, {}).thrown,
              "TypeError: Boolean.valueOf : object is not a Boolean");
}

TEST_F(ScriptBooleanError, ErrorsAreMadeCalledOrConstructedAndPrintThemselves)
{
    const struct {
        const char* type;
        std::vector<RValue> args;
        const char* text;
    } cases[] = {
        {"TypeError", {Str("x")}, "TypeError: x"},
        {"TypeError", {}, "TypeError"},
        {"Error", {Num(5)}, "Error: 5"},
        {"RangeError", {Undefined()}, "RangeError"},
        {"URIError", {Str("bad")}, "URIError: bad"},
    };
    // An undefined message counts as none, so RangeError(undefined) prints without a colon, while
    // the number 5 becomes the text "5".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const Outcome& made : {Construct(c.type, c.args), Call(c.type, c.args)}) {
            ASSERT_EQ(made.thrown, "");
            ASSERT_EQ(KindOf(made.value), VALUE_OBJECT);
            EXPECT_TRUE(JS_IsClass(made.value.pObj, "Error"));
            EXPECT_EQ(made.value.pObj->m_pPrototype, Global((std::string(c.type) + ".prototype").c_str()).pObj);
            EXPECT_EQ(Text(CallOn(made.value, "toString").value), c.text);
        }
    }
    // The error kinds inherit from Error.prototype; a missing name is empty.
    EXPECT_EQ(Global("SyntaxError.prototype").pObj->m_pPrototype, Global("Error.prototype").pObj);
    const Outcome unnamed = Construct("TypeError", {Str("x")});
    VVObjectBase_SetStringVar(unnamed.value.pObj, "name", "", 7);
    EXPECT_EQ(Text(CallOn(unnamed.value, "toString").value), "x");
    // The prototypes are no error objects.
    EXPECT_EQ(CallOn(Global("Error.prototype"), "toString").thrown, "TypeError: NoMessage");
}

TEST_F(ScriptBooleanError, ErrorsTheRuntimeThrowsGetTheirPrototypes)
{
    JS_ThrowRangeError("deep");
    RValue exception;
    JS_Catch(&exception);
    Hold(exception);
    EXPECT_EQ(exception.pObj->m_pPrototype, Global("RangeError.prototype").pObj);
    EXPECT_EQ(Text(CallOn(exception, "toString").value), "RangeError: deep");
}

} // namespace
