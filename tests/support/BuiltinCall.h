// Calls builtins by name the way compiled code does (Code_CallBuiltinByIndex:
// the routine gets bit copies, the caller keeps its values), and makes the
// values the tables of builtin tests pass. BuiltinRegistryScope fills the
// registry for a test and frees it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "support/BuiltinRegistry.h"

class CInstance;

struct BuiltinRegistryScope {
    BuiltinRegistryScope() { Builtins_RegisterAll(); }
    ~BuiltinRegistryScope() { Function_Free(); }
    BuiltinRegistryScope(const BuiltinRegistryScope&) = delete;
    BuiltinRegistryScope& operator=(const BuiltinRegistryScope&) = delete;
};

inline RValue MakeReal(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// A string of exactly these bytes.
inline RValue MakeText(std::string_view text)
{
    RValue v;
    v.pRefString = RefString_CreateN(text.data(), int32_t(text.size()));
    v.flags = 0;
    v.kind = VALUE_STRING;
    return v;
}

// A one-row array of these reals.
inline RValue MakeRealArray(const std::vector<double>& values)
{
    RValue v;
    RValue_SetUndefined(&v);
    Array_CreateFromReals(v, int32_t(values.size()), values.data());
    return v;
}

inline RValue MakeUndefined()
{
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

// Calls the builtin with the caller's own values; the result is the caller's
// to release.
inline RValue CallBuiltinWith(const char* name, std::vector<RValue*> args, CInstance* self = nullptr,
                              CInstance* other = nullptr)
{
    int id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    RValue result = MakeUndefined();
    if (id < 0) return result;
    Code_CallBuiltinByIndex(self, other, result, int(args.size()), id, args.data());
    return result;
}

// Calls the builtin with values made for the call and released after it.
inline RValue CallBuiltin(const char* name, std::vector<RValue> args, CInstance* self = nullptr,
                          CInstance* other = nullptr)
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result = CallBuiltinWith(name, pointers, self, other);
    for (RValue& arg : args) RValue_Release(&arg);
    return result;
}

// Calls the builtin on self (as self and other) with real arguments.
inline RValue CallBuiltinReals(const char* name, CInstance* self, std::vector<double> reals = {})
{
    std::vector<RValue> args;
    for (double d : reals) args.push_back(MakeReal(d));
    return CallBuiltin(name, std::move(args), self, self);
}

// Calls the builtin with numbers on self and answers its real result; NaN
// (which no expectation equals) when the result is not a real.
inline double CallForReal(const char* name, const std::vector<double>& numbers, CInstance* self = nullptr)
{
    std::vector<RValue> args;
    for (double d : numbers) args.push_back(MakeReal(d));
    RValue result = CallBuiltin(name, std::move(args), self);
    const double value = RValue_Kind(&result) == VALUE_REAL ? result.val : std::nan("");
    RValue_Release(&result);
    return value;
}

// Calls the builtin and answers its result's number, releasing it.
inline double CallBuiltinReal(const char* name, std::vector<RValue> args)
{
    RValue result = CallBuiltin(name, std::move(args));
    const double value = result.val;
    RValue_Release(&result);
    return value;
}

// The result as a short text for table tests: numbers in full precision,
// strings quoted, other kinds by name.
inline std::string DescribeValue(const RValue& v)
{
    char text[64];
    switch (RValue_Kind(&v)) {
    case VALUE_REAL:
        std::snprintf(text, sizeof(text), "%.17g", v.val);
        return text;
    case VALUE_STRING: {
        const char* s = RValue_GetStringPtr(&v);
        std::string quoted(1, '\'');
        quoted.append(s != nullptr ? s : "");
        quoted.push_back('\'');
        return quoted;
    }
    case VALUE_BOOL:
        return v.val != 0.0 ? "true" : "false";
    case VALUE_INT64:
        return "int64:" + std::to_string(v.v64);
    default:
        return RValue_KindName(&v);
    }
}

// Calls the builtin and describes its result, releasing it.
inline std::string CallAndDescribe(const char* name, std::vector<RValue> args)
{
    RValue result = CallBuiltin(name, std::move(args));
    std::string described = DescribeValue(result);
    RValue_Release(&result);
    return described;
}
