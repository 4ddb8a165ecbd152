// Function objects on the interpreter: closures that read the arguments of
// the call that made them, arguments objects, bound receivers and arguments,
// `new` and `instanceof`; each program runs fused and kept apart, alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/VMGame.h"
#include "support/VMObjectModelFixture.h"
#include "support/VMProgramTable.h"

namespace {

using VMFunctions = VMObjectModelFixture;

std::string Describe(const RValue& r)
{
    switch (RValue_Kind(&r)) {
    case VALUE_REAL: return std::to_string(int(r.val));
    case VALUE_BOOL: return r.val != 0 ? "true" : "false";
    default: return "kind " + std::to_string(RValue_Kind(&r));
    }
}

TEST_F(VMFunctions, ClosuresArgumentsBindingNewAndInstanceOf)
{
    // Script 0 reads argument 1 of the call whose locals enclose its own;
    // script 1 is a constructor that returns a number, which `new` drops.
    VMGame game({
        {"inner", "push.v -13 257\nret.v"},
        {"ctor", "push.d 5\nconv.d.v\nret.v"},
    });
    ASSERT_TRUE(game.ok);
    errors.Take(); // the scripts ran once as the game's set-up, outside any call
    // Argument 0: a function of two arguments that asks for an arguments
    // object and returns a function of script 0; argument 1: one that returns
    // its arguments object (local 0).
    std::unique_ptr<CCode> makesInner =
        VM_MakeCode(VM_Assemble("push.int 100000\nconv.i.v\ncall.i @@script_ref@@ 1\nret.v"));
    makesInner->m_codeFlags = 1;
    std::unique_ptr<CCode> givesArguments = VM_MakeCode(VM_Assemble("push.v local 100000\nret.v"));
    givesArguments->m_codeFlags = 1;
    // Argument 2: a receiver with x = 7; argument 3: a native function of
    // this.x * 100 + a0 * 10 + a1, bound to the receiver and to a0 = 3.
    VVObjectBase* receiver = JS_NewPlainObject();
    RValue seven;
    RValue_SetReal(&seven, 7);
    JS_Put(receiver, &seven, "x", false);
    CScriptRef* target = JS_MakeBuiltinFunction([](RValue& r, CInstance* self, CInstance*, int argc, RValue* args) {
        RValue x;
        RValue_SetUndefined(&x);
        JS_Get(VVObjectBase_FromSelf(self), &x, "x");
        RValue_SetReal(&r, x.val * 100 + (argc > 0 ? args[0].val * 10 : 0) + (argc > 1 ? args[1].val : 0));
    }, 2);
    RValue args[4];
    JS_SetObjectValue(&args[0], JS_MakeScriptFunction(nullptr, makesInner.get(), 2, nullptr));
    JS_SetObjectValue(&args[1], JS_MakeScriptFunction(nullptr, givesArguments.get(), 0, nullptr));
    JS_SetObjectValue(&args[2], receiver);
    RValue three;
    RValue_SetReal(&three, 3);
    JS_SetObjectValue(&args[3], JS_MakeBoundFunction(target, &args[2], 1, &three));
    const std::string length = std::to_string(100000 + Variable_Find(receiver, "length"));
    const std::string ctor = "push.int 100001\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v local 100001\n";
    const std::string made = ctor + "push.v local 100001\ncall.i @@new@@ 1\npop.v.v local 100002\n";

    const std::vector<VMProgramCase> programs = {
        {"a closure reads its maker's second argument",
         "push.v -13 2|push.d 20|conv.d.v|push.d 10|conv.d.v|push.v -13 2|push.v -13 0|call.v 0 2|call.v 0 0|ret.v",
         "20"},
        {"an arguments object's length", "push.d 9|conv.d.v|push.d 8|conv.d.v|push.d 7|conv.d.v|push.v -13 2|"
                                         "push.v -13 1|call.v 0 3|push.v -9 " + length + "|ret.v",
         "3"},
        {"an arguments object's element", "push.d 1|conv.d.v|push.d 9|conv.d.v|push.d 8|conv.d.v|push.v -13 2|"
                                          "push.v -13 1|call.v 0 2|push.v -10 100000|ret.v",
         "9"},
        {"a bound receiver and argument come first",
         "push.d 4|conv.d.v|push.d 1|conv.d.v|push.v -13 3|call.v 0 1|ret.v", "734"},
        {"new makes an instance of the constructor",
         made + "push.v local 100002|push.v local 100001|call.i @@instanceof@@ 2|ret.v", "true"},
        {"a plain object is none", ctor + "push.v -13 2|push.v local 100001|call.i @@instanceof@@ 2|ret.v",
         "false"},
        {"new of a number", "push.d 1|conv.d.v|call.i @@new@@ 1|ret.v",
         "Trying to construct something which isn't an object"},
        {"new of a function without a constructor", "push.v -13 3|call.i @@new@@ 1|ret.v",
         "does not have a constructor"},
        {"instanceof a function without a prototype", "push.v -13 2|push.v -13 3|call.i @@instanceof@@ 2|ret.v",
         "Left-hand side of instanceof is not an object"},
    };
    VM_ExpectPrograms(programs, {args[0], args[1], args[2], args[3]}, errors, Describe);
}

} // namespace
