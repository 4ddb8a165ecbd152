// The interpreter's script-object forms: comparisons of the object model,
// property reads and writes through objects, calls through function values,
// and exceptions.
#include <gtest/gtest.h>

#include <string>

#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ErrorCapture.h"
#include "support/ObjectModelFixture.h"
#include "support/VMRun.h"

namespace {

class VMObjects : public ObjectModelFixture {
protected:
    void TearDown() override
    {
        if (JS_Unwinding()) {
            RValue dropped;
            JS_Catch(&dropped);
            RValue_Release(&dropped);
        }
        ObjectModelFixture::TearDown();
    }

    VMScope vm;
    ErrorCapture errors;
};

struct Case {
    const char* what;
    const char* operands; // pushes A, then B
    const char* types;    // the set's suffix: B's type, then A's
    const char* kind;
    bool expected;
};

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
        const std::string source = std::string(c.operands) + "\nset." + c.types + " " + c.kind + "\nret.b";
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

} // namespace
