// The resource builtins about no one asset kind: an asset's index and kind by
// name, and script_execute, which calls a script chosen at run time.
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"

namespace {

// The most values a script is given by script_execute, script included.
constexpr int kScriptExecuteValues = 16;

// asset_get_index(name)
void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Constant_FindByName(VVGetString(args, 0), &result);
}

// asset_get_type(name): the first kind, in this order, that has the name;
// -1 for none. An object's name wins over a sprite of the same name.
void F_AssetGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const ConstantServices& s = g_ConstantServices;
    const struct {
        ConstantAssetFind find;
        int kind;
    } kinds[] = {
        {s.objectFind, 0},     {s.spriteFind, 1}, {s.soundFind, 2},   {s.audioFind, 2},
        {s.backgroundFind, 4}, {s.pathFind, 5},   {s.fontFind, 7},    {s.timeLineFind, 8},
        {s.scriptFind, 6},     {s.roomFind, 3},   {s.shaderFind, 10},
    };
    double type = -1.0;
    if (name != nullptr) {
        for (const auto& k : kinds) {
            if (k.find != nullptr && k.find(name) >= 0) {
                type = k.kind;
                break;
            }
        }
    }
    RValue_SetReal(&result, type);
}

// script_execute(script, arguments...): the script's result. With the object
// model a function object is called as it is; otherwise the first argument is
// a script index, and the script receives at most 15 arguments.
void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    if (argc < 1) {
        Error_ReportRuntime("Trying to execute non-existing script.", false);
        return;
    }
    if (g_ObjectModelFlag && JS_IsCallable(&argv[0])) {
        JS_CallIfCallable(VVObjectBase_FromSelf(self), &result, &argv[0], argc - 1, argv + 1);
        return;
    }
    const int32_t script = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (!Script_Exists(script)) {
        Error_ReportRuntime("Trying to execute non-existing script.", false);
        return;
    }
    const int count = argc < kScriptExecuteValues ? argc - 1 : kScriptExecuteValues - 1;
    RValue arguments[kScriptExecuteValues - 1];
    for (int i = 0; i < kScriptExecuteValues - 1; ++i) {
        if (i < count)
            RValue_CopyConstruct(&arguments[i], &argv[i + 1]);
        else
            RValue_SetReal(&arguments[i], 0.0);
    }
    RValue answer;
    RValue_SetUndefined(&answer);
    Script_Perform(script, self, other, count, &answer, arguments);
    // A script run releases what it is given; one that does not run leaves
    // them to the caller.
    for (RValue& argument : arguments) RValue_Release(&argument);
    RValue_Release(&result);
    result = answer;
}

} // namespace

// Binds the asset queries and script_execute of the "Resource.." table.
void Function_Resource_Register()
{
    Function_Bind("asset_get_index", F_AssetGetIndex);
    Function_Bind("asset_get_type", F_AssetGetType);
    Function_Bind("script_execute", F_ScriptExecute);
}
