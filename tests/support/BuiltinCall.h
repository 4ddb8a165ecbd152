// Calls a builtin by name through the registry, as compiled code does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"

inline RValue Builtin_Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// The arguments are released afterwards; the result is undefined when the
// builtin sets none.
inline RValue Builtin_Call(const char* name, CInstance* self, CInstance* other,
                           std::vector<RValue> arguments = {})
{
    int id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    for (RValue& argument : arguments)
        pointers.push_back(&argument);
    RValue result;
    RValue_SetUndefined(&result);
    if (id >= 0)
        Code_CallBuiltinByIndex(self, other, result, int(arguments.size()), id, pointers.data());
    for (RValue& argument : arguments)
        RValue_Release(&argument);
    return result;
}

// The same with real arguments.
inline RValue Builtin_CallReals(const char* name, CInstance* self, std::vector<double> reals = {})
{
    std::vector<RValue> arguments;
    for (double d : reals)
        arguments.push_back(Builtin_Real(d));
    return Builtin_Call(name, self, self, std::move(arguments));
}
