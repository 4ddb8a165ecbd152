// Argument values for builtins, and calls of builtins by name as compiled
// code makes them (the registry must hold the names: see BuiltinRegistry.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"

inline RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

inline RValue Text(const std::string& text)
{
    RValue v;
    RValue_MakeString(&v, text.c_str());
    return v;
}

// Calls the builtin of that name as compiled code does; the arguments are
// released afterwards.
inline RValue CallBuiltin(const char* name, CInstance* self, CInstance* other,
                          std::vector<RValue> arguments = {})
{
    int id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    for (RValue& argument : arguments)
        pointers.push_back(&argument);
    RValue result;
    RValue_SetUndefined(&result);
    Code_CallBuiltinByIndex(self, other, result, int(arguments.size()), id, pointers.data());
    for (RValue& argument : arguments)
        RValue_Release(&argument);
    return result;
}
