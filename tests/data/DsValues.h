// Values for the data-structure tests: makers, a text that names a value's
// kind, marks and content, and a string whose references a test can count.
#pragma once

#include <cstdio>
#include <string>

#include "data/Ds_Containers.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"

inline RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

inline RValue Text(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

inline RValue Int32(int32_t n)
{
    RValue v;
    RValue_SetInt32(&v, n);
    return v;
}

inline RValue Undefined()
{
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

// "real 1.5", "string ab", "int32 5", "undefined", with " +list" / " +map" for
// the nested marks and "none" for a missing slot.
inline std::string Describe(const RValue* v)
{
    if (v == nullptr) return "none";
    std::string text;
    switch (RValue_Kind(v)) {
    case VALUE_REAL: {
        char number[64];
        std::snprintf(number, sizeof number, "real %.10g", v->val);
        text = number;
        break;
    }
    case VALUE_STRING: {
        const char* chars = RValue_GetStringPtr(v);
        text = std::string("string ") + (chars != nullptr ? chars : "");
        break;
    }
    case VALUE_INT32: text = "int32 " + std::to_string(v->v32); break;
    case VALUE_INT64: text = "int64 " + std::to_string(v->v64); break;
    case VALUE_BOOL: text = v->val != 0.0 ? "bool true" : "bool false"; break;
    case VALUE_UNDEFINED: text = "undefined"; break;
    default: text = RValue_KindName(v); break;
    }
    if ((v->kind & kDsMarkList) != 0) text += " +list";
    if ((v->kind & kDsMarkMap) != 0) text += " +map";
    return text;
}

// A string value the test keeps a reference to, so it can see how many more
// the containers hold.
class CountedText {
public:
    explicit CountedText(const char* text) { RValue_MakeString(&m_value, text); }
    ~CountedText() { RValue_Release(&m_value); }
    CountedText(const CountedText&) = delete;
    CountedText& operator=(const CountedText&) = delete;
    const RValue* Value() const { return &m_value; }
    // References held by others than the test.
    int32_t Others() const { return m_value.pRefString->count - 1; }

private:
    RValue m_value;
};
