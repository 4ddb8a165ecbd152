// A fixture for the built-in objects of the script-object model: a global
// object to hold the constructors, method calls as a program makes them, and
// the thrown error as "Kind: message". The prototypes the set-up routines
// fill are cleared afterwards with the objects.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/RefString.h"
#include "foundation/Variable_Slots.h"
#include "support/ObjectModelFixture.h"

class ScriptBuiltinsFixture : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        // Slots 0 and 1 carry internal values (an Array's element store).
        Variable_FindOrAdd(NewObject(), "first game variable");
        Variable_FindOrAdd(NewObject(), "second game variable");
        g_pGlobalObject = JS_NewPlainObject();
    }
    void TearDown() override
    {
        for (RValue& v : m_held) RValue_Release(&v);
        m_held.clear();
        g_pGlobalObject = nullptr;
        for (VVObjectBase** prototype : {&g_pJSArrayPrototype, &g_pJSStringPrototype, &g_pJSDatePrototype,
                                         &g_pJSRegExpPrototype, &g_pJSObjectPrototype, &g_pJSFunctionPrototype})
            *prototype = nullptr;
        ObjectModelFixture::TearDown();
    }

    // Values the test makes; released at the end.
    RValue Text(const std::string& text)
    {
        RValue v;
        v.pRefString = RefString_CreateN(text.data(), int32_t(text.size()));
        v.flags = 0;
        v.kind = VALUE_STRING;
        m_held.push_back(v);
        return v;
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Undefined()
    {
        RValue v;
        RValue_SetUndefined(&v);
        return v;
    }
    static RValue Object(VVObjectBase* object)
    {
        RValue v;
        JS_SetObjectValue(&v, object);
        return v;
    }

    // The property of the object (of its wrapper for a primitive).
    RValue Get(const RValue& target, const char* name)
    {
        RValue object = Undefined(), out = Undefined();
        EXPECT_EQ(F_JS_ToObject(&object, &target), JS_RESULT_DONE) << name;
        if (RValue_Kind(&object) == VALUE_OBJECT) JS_Get(object.pObj, &out, name);
        m_held.push_back(out);
        return out;
    }
    RValue Global(const char* name) { return Get(Object(g_pGlobalObject), name); }

    // target.method(args...), with the target wrapped as a program's call
    // of a method on a primitive wraps it.
    RValue Call(const RValue& target, const char* method, std::vector<RValue> args = {})
    {
        RValue object = Undefined(), function = Get(target, method), out = Undefined();
        F_JS_ToObject(&object, &target);
        EXPECT_TRUE(JS_IsCallable(&function)) << method;
        if (JS_IsCallable(&function))
            JS_Call(object.pObj, &out, static_cast<CScriptRef*>(function.pObj), int(args.size()), args.data());
        m_held.push_back(out);
        return out;
    }
    // new Constructor(args...) through its construct hook.
    RValue New(const char* constructor, std::vector<RValue> args = {})
    {
        RValue function = Global(constructor), out = Undefined();
        EXPECT_TRUE(JS_IsCallable(&function)) << constructor;
        auto* ref = static_cast<CScriptRef*>(function.pObj);
        if (ref != nullptr && ref->m_construct != nullptr)
            ref->m_construct(out, VVObjectBase_AsSelf(ref), nullptr, int(args.size()), args.data());
        m_held.push_back(out);
        return out;
    }

    // The text of a value by ToString ("<object>" style values included).
    std::string Str(const RValue& value)
    {
        RValue text = Undefined();
        if (JS_ToString(&text, &value) != JS_RESULT_DONE) return "<no text>";
        const char* bytes = RValue_GetStringPtr(&text);
        std::string out = bytes != nullptr ? bytes : "";
        RValue_Release(&text);
        return out;
    }
    static std::string KindOf(const RValue& value) { return RValue_KindName(&value); }

    // The exception travelling now as "Name: message", taken; "" when none.
    std::string Thrown()
    {
        if (!JS_Unwinding()) return "";
        RValue error = Undefined();
        JS_Catch(&error);
        JS_FinishCatch();
        if (RValue_Kind(&error) != VALUE_OBJECT) {
            const std::string text = Str(error);
            RValue_Release(&error);
            return "value: " + text;
        }
        return Str(Get(error, "name")) + ": " + Str(Get(error, "message"));
    }

    std::vector<RValue> m_held;
};

// The fixture with these set-up routines run in order.
template <void (*... Inits)()>
class ScriptObjectsWith : public ScriptBuiltinsFixture {
protected:
    void SetUp() override
    {
        ScriptBuiltinsFixture::SetUp();
        (Inits(), ...);
    }
};
