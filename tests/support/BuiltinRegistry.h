// Fills the builtin registry as start-up does: the camera builtins, every
// category's names, then every module's routines, for a game of this kind
// (older runtime model) or of the newer one; and calls a builtin by name as compiled code does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "code/GameData_Info.h"
#include "draw/Camera_Class.h"
#include "foundation/Shell_Services.h"

inline void Builtins_RegisterAll(bool newerModel = false)
{
    const bool savedHeader = g_GameDataHeader.newerRuntimeModel;
    const bool savedFlag = g_NewerRuntimeModel;
    g_GameDataHeader.newerRuntimeModel = newerModel;
    g_NewerRuntimeModel = newerModel;
    Function_Free();
    // Start-up registers the camera builtins before the categories.
    Camera_RegisterFunctions();
    InitFSLFunctions();
    g_GameDataHeader.newerRuntimeModel = savedHeader;
    g_NewerRuntimeModel = savedFlag;
}

inline RValue Builtin_Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

inline RValue Builtin_Text(const char* text)
{
    RValue v;
    RValue_MakeString(&v, text);
    return v;
}

// The builtin of that name called with the arguments (released afterwards)
// and `self` as both self and other; the caller releases the result.
inline RValue Builtin_Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    RValue result;
    RValue_SetUndefined(&result);
    int id = -1;
    if (!Function_Find(name, &id)) {
        ADD_FAILURE() << "no builtin " << name;
        return result;
    }
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    Code_CallBuiltinByIndex(self, self, result, int(args.size()), id, pointers.data());
    for (RValue& a : args) RValue_Release(&a);
    return result;
}
