// Script functions that a built-in method calls back, and that call the same
// method again without end: each callback is a run of its own on the native
// stack. The recursion is caught before the native stack runs out, reported
// as a stack overflow naming the callback's code, and ends the game with
// exit code 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "builtins/JS_Array.h"
#include "code/Code_Error.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "support/ErrorCapture.h"
#include "support/ScriptGlobalsFixture.h"
#include "support/VMRun.h"

namespace {

class ScriptReentry : public ScriptGlobalsFixture {
protected:
    VMScope vm;
    ErrorCapture errors;
};

// A function of the method, bound to the receiver and to one first argument.
RValue BoundMethod(VVObjectBase* receiver, const char* method, const RValue& first)
{
    RValue function;
    RValue_SetUndefined(&function);
    JS_Get(receiver, &function, method);
    RValue self;
    JS_SetObjectValue(&self, receiver);
    RValue bound;
    JS_SetObjectValue(&bound, JS_MakeBoundFunction(static_cast<CScriptRef*>(function.pObj), &self, 1, &first));
    RValue_Release(&self);
    RValue_Release(&function);
    return bound;
}

// f = a.method.bind(a, callback) for a new Array a = [1, ...] of `count` elements.
RValue BoundArrayMethod(const char* method, const RValue& callback, uint32_t count)
{
    RValue a;
    RValue_SetUndefined(&a);
    VVObjectBase* array = JS_Array_Create(&a, count);
    RValue one;
    RValue_SetReal(&one, 1);
    for (uint32_t i = 0; i < count; ++i) JS_ArrayStore_Write(array, i, &one);
    RValue f = BoundMethod(array, method, callback);
    RValue_Release(&a);
    return f;
}

TEST_F(ScriptReentry, EndlessCallbacksFromBuiltinMethodsAreReportedAsAStackOverflow)
{
    // The callback calls f(f), f being the variable its scope holds in slot
    // 30, whatever it is given; so does the program that starts the
    // recursion, with f its argument 0.
    const std::string f = "100030";
    std::unique_ptr<CCode> code = VM_MakeCode(
        VM_Assemble("push.v -12 " + f + "\npush.v -12 " + f + "\npush.v -12 " + f + "\ncall.v 0 1\npopz.v\n"),
        "fsl_Script_anon_again");
    const char* const start = "push.v -13 0\npush.v -13 0\npush.v -13 0\ncall.v 0 1\nret.v\n";
    struct Route {
        const char* what;
        std::function<RValue(const RValue& callback)> f;
    } routes[] = {
        {"Array.prototype.forEach: f = [1].forEach.bind(.., callback)",
         [](const RValue& callback) { return BoundArrayMethod("forEach", callback, 1); }},
        {"Array.prototype.sort: f = [1, 1].sort.bind(.., callback)",
         [](const RValue& callback) { return BoundArrayMethod("sort", callback, 2); }},
        {"Function.prototype.call: f = callback.call.bind(callback, 0)",
         [](const RValue& callback) {
             RValue zero;
             RValue_SetReal(&zero, 0);
             return BoundMethod(callback.pObj, "call", zero);
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        VVObjectBase* scope = VVObjectBase_Alloc(31, VALUE_UNDEFINED, true);
        RValue args[2];
        JS_SetObjectValue(&args[1], JS_MakeScriptFunction(nullptr, code.get(), 1, scope));
        args[0] = r.f(args[1]);
        RValue_Assign(VVObjectBase_GetSlotByIndex(scope, 30), &args[0]);
        GC_FrameRoots kept(args, 2, nullptr);
        RValue result = VM_RunSource(start, nullptr, nullptr, {args[0]});
        EXPECT_EQ(g_ErrorExitCode, kErrorFatalExitCode);
        const std::string report = errors.Take();
        EXPECT_NE(report.find("Stack overflow detected - fsl_Script_anon_again"), std::string::npos) << report;
        EXPECT_FALSE(JS_Unwinding());
        RValue_Release(&result);
        for (RValue& a : args) RValue_Release(&a);
        GC_Collect();
    }
}

} // namespace
