// A test fixture for the built-in objects: a global object with every
// built-in object made on it, calls of the built-ins by their global names
// through JS_Call, and what they answer or throw as text.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/JS_Globals.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "code/Variable_Names.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

class ScriptGlobalsFixture : public ObjectModelFixture {
protected:
    // What a call gave: its result, or the "Name: message" of what it threw.
    struct Outcome {
        RValue value;
        std::string thrown;
    };

    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        // "prototype" names instance variable 0, the slot a function object
        // keeps its prototype in; slot 1 is an Array's element store, so no
        // property name may take it.
        Variable_InitNameTables(0, 2);
        Variable_RegisterName("prototype", kVariableScopeInstance, 0);
        Variable_RegisterName("[[ElementStore]]", kVariableScopeInstance, 1);
        m_savedGlobal = g_pGlobalObject;
        g_pGlobalObject = VVObjectBase_Alloc(0, VALUE_UNSET, false);
        g_ObjectModelFlag = true;
        JS_InitGlobals();
    }

    void TearDown() override
    {
        for (RValue& value : m_held) RValue_Release(&value);
        m_held.clear();
        g_pJSObjectPrototype = g_pJSFunctionPrototype = nullptr;
        g_pJSBooleanPrototype = g_pJSNumberPrototype = g_pJSStringPrototype = nullptr;
        for (const char* kind : {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError",
                                 "TypeError", "URIError"})
            JS_ErrorPrototype(kind) = nullptr;
        g_pJSHostObject = nullptr;
        RValue_SetReal(&JS_NaNValue, 0);
        g_pGlobalObject = m_savedGlobal;
        ObjectModelFixture::TearDown();
    }

    // A value the fixture releases at the end of the test.
    RValue Hold(RValue value)
    {
        m_held.push_back(value);
        return value;
    }
    RValue Num(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    RValue Str(const char* text)
    {
        RValue v;
        RValue_MakeString(&v, text);
        return Hold(v);
    }
    static RValue Undefined()
    {
        RValue v;
        RValue_SetUndefined(&v);
        return v;
    }
    static RValue Null()
    {
        RValue v = Undefined();
        v.kind = VALUE_NULL;
        return v;
    }
    static RValue Obj(VVObjectBase* object)
    {
        RValue v;
        JS_SetObjectValue(&v, object);
        return v;
    }

    static uint32_t KindOf(const RValue& value) { return RValue_Kind(&value); }

    // The property of the object (undefined when absent); a.b.c paths too.
    RValue Get(const RValue& from, const char* path)
    {
        RValue at = from;
        std::string rest = path;
        while (!rest.empty()) {
            const size_t dot = rest.find('.');
            const std::string name = rest.substr(0, dot);
            rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
            if (RValue_Kind(&at) != VALUE_OBJECT || at.pObj == nullptr) return Undefined();
            RValue next;
            RValue_SetUndefined(&next);
            JS_Get(at.pObj, &next, name.c_str());
            if (RValue_Kind(&next) == VALUE_UNSET) RValue_SetUndefined(&next);
            at = Hold(next);
        }
        return at;
    }
    RValue Global(const char* path) { return Get(Obj(g_pGlobalObject), path); }

    // Calls the function value with `self` as this.
    Outcome CallValue(const RValue& function, VVObjectBase* self, std::vector<RValue> args)
    {
        Outcome outcome;
        RValue_SetUndefined(&outcome.value);
        if (!JS_IsCallable(&function)) {
            outcome.thrown = "(not callable)";
            return outcome;
        }
        JS_Call(self, &outcome.value, static_cast<CScriptRef*>(function.pObj), int(args.size()), args.data());
        return Finish(outcome);
    }
    // Calls a global path such as "Math.max" with its holder as this.
    Outcome Call(const char* path, std::vector<RValue> args = {})
    {
        std::string holder = path;
        const size_t dot = holder.rfind('.');
        RValue self = dot == std::string::npos ? Obj(g_pGlobalObject) : Global(holder.substr(0, dot).c_str());
        return CallValue(Global(path), RValue_Kind(&self) == VALUE_OBJECT ? self.pObj : nullptr,
                         std::move(args));
    }
    // Calls the method that the value (an object, or a primitive's wrapper)
    // reaches by name.
    Outcome CallOn(const RValue& value, const char* method, std::vector<RValue> args = {})
    {
        RValue object = value;
        if (RValue_Kind(&value) != VALUE_OBJECT) {
            RValue_SetUndefined(&object);
            F_JS_ToObject(&object, &value);
        }
        return CallValue(Get(object, method), object.pObj, std::move(args));
    }
    // A new object through the constructor's construct hook.
    Outcome Construct(const char* path, std::vector<RValue> args = {})
    {
        RValue constructor = Global(path);
        Outcome outcome;
        RValue_SetUndefined(&outcome.value);
        auto* function = static_cast<CScriptRef*>(constructor.pObj);
        function->m_construct(outcome.value, VVObjectBase_AsSelf(function), VVObjectBase_AsSelf(function),
                              int(args.size()), args.data());
        return Finish(outcome);
    }

    // Holds the result and takes what the call threw.
    Outcome Finish(Outcome outcome)
    {
        Hold(outcome.value);
        if (JS_Unwinding()) {
            RValue exception;
            JS_Catch(&exception);
            Hold(exception);
            outcome.thrown = Describe(exception);
        }
        return outcome;
    }

    // The text of a value as ToString gives it; an error object as its
    // name and message.
    std::string Text(const RValue& value)
    {
        RValue text;
        RValue_SetUndefined(&text);
        if (JS_ToString(&text, &value) != JS_RESULT_DONE) {
            RValue_Release(&text);
            if (JS_Unwinding()) {
                RValue dropped;
                JS_Catch(&dropped);
                RValue_Release(&dropped);
            }
            return "(no text)";
        }
        const char* chars = RValue_GetStringPtr(&text);
        std::string out = chars != nullptr ? chars : "(null)";
        RValue_Release(&text);
        return out;
    }
    std::string Describe(const RValue& exception)
    {
        if (RValue_Kind(&exception) != VALUE_OBJECT) return "thrown " + Text(exception);
        RValue name = Undefined(), message = Undefined();
        JS_Get(exception.pObj, &name, "name");
        JS_Get(exception.pObj, &message, "message");
        std::string out = std::string(RValue_GetStringPtr(&name) ? RValue_GetStringPtr(&name) : "?") + ": " +
                          (RValue_GetStringPtr(&message) ? RValue_GetStringPtr(&message) : "?");
        RValue_Release(&name);
        RValue_Release(&message);
        return out;
    }

    VVObjectBase* m_savedGlobal = nullptr;
    std::vector<RValue> m_held;
};
