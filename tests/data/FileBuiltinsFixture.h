// What the tests of the file builtins share: the registry filled, a game
// folder and a save area of their own, runtime errors and debug-console lines
// collected, and every file, handle and container let go afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Ds_Tables.h"
#include "data/File_Handles.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "support/BuiltinCall.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

class FileBuiltinsTest : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override
    {
        File_CloseAll();
        Ds_DestroyAll();
        Function_Free();
    }

    static void Call(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments));
        RValue_Release(&result);
    }
    // A string result's bytes; "<kind>" for any other kind.
    static std::string Text(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments));
        std::string text;
        if (RValue_Kind(&result) == VALUE_STRING) {
            text = RValue_GetStringPtr(&result);
        } else {
            text.push_back('<');
            text += RValue_KindName(&result);
            text.push_back('>');
        }
        RValue_Release(&result);
        return text;
    }
    // A real result; NaN for any other kind.
    static double Real(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments));
        const double value = RValue_Kind(&result) == VALUE_REAL ? result.val : NAN;
        RValue_Release(&result);
        return value;
    }

    FileRulesScope files{"file_builtins"};
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
};
