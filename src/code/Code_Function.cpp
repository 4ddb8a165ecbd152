#include "code/Code_Function.h"

#include <alloca.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Function_Table.h"
#include "code/Script_Main.h"
#include "code/VM_Mode.h"
#include "foundation/Console.h"
#include "foundation/JS_Call.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/VM_Context.h"

namespace {

constexpr int kFunctionRegistryGrowth = 500;

FunctionRecord* s_pFunctions = nullptr; // memory manager
int s_functionCount = 0;
int s_functionCapacity = 0;
// Name -> position of the first record of that name: the registrars bind some
// 800 routines by name at every start, and lookups by name must not scan
// 2,800 records each.
std::unordered_map<std::string, int> s_positionsByName;

// Builtin calls in progress through Code_CallBuiltinByIndex; the argument
// getters' temporary texts are freed when the outermost one returns.
int s_builtinCallDepth = 0;

// Restores the current builtin and the argument globals, and ends the call's
// nesting level, also when a script-object exception unwinds the call.
class BuiltinCallScope {
public:
    BuiltinCallScope(const FunctionRecord* record, RValue* args, int argc)
        : m_pSaved(g_pCurrentFunction), m_arguments(args, argc)
    {
        g_pCurrentFunction = record;
        ++s_builtinCallDepth;
    }
    ~BuiltinCallScope()
    {
        g_pCurrentFunction = m_pSaved;
        if (--s_builtinCallDepth == 0) VVGetString_FreeTemporaries();
    }
    BuiltinCallScope(const BuiltinCallScope&) = delete;
    BuiltinCallScope& operator=(const BuiltinCallScope&) = delete;

private:
    const FunctionRecord* m_pSaved;
    ArgumentGlobalsScope m_arguments;
};

// Writes a by-index call's copies back over the caller's values when the call
// ends: the routine gave up what they held, and the caller must not give it up
// again.
class GivenUpArguments {
public:
    GivenUpArguments(const RValue* copies, RValue** args, int argc)
        : m_pCopies(copies), m_ppArgs(args), m_argc(argc)
    {
    }
    ~GivenUpArguments()
    {
        for (int i = 0; i < m_argc; ++i) std::memcpy(m_ppArgs[i], &m_pCopies[i], sizeof(RValue));
    }
    GivenUpArguments(const GivenUpArguments&) = delete;
    GivenUpArguments& operator=(const GivenUpArguments&) = delete;

private:
    const RValue* m_pCopies;
    RValue** m_ppArgs;
    int m_argc;
};

// Compiled code has no handlers of its own: an exception still travelling when
// its outermost builtin call returns is one nobody takes, unless that call
// was made inside an interpreter run (whose handlers it reaches when the run's
// own call returns) or native code that keeps its calls' exceptions. It ends
// the game with a fatal error, as in the interpreter; and it ends here, taken
// off the exception state: left travelling, every later call of the frame the
// game still finishes would answer as unwinding, and the next run (or the
// next game, after a restart) would take it for its own.
void EndUncaught()
{
    ErrorVMPosition position;
    const bool interpreting = g_ErrorServices.vmGetPosition != nullptr && g_ErrorServices.vmGetPosition(position);
    if (interpreting || JS_CallBarrierDepth() > 0) return;
    const std::string report = JS_TakeUncaught();
    Error_Fatal("%s", report.c_str());
}

// The registry position of the builtin with the name, or -1.
int BuiltinIndex(const char* name)
{
    const auto found = s_positionsByName.find(name);
    return found != s_positionsByName.end() ? found->second : -1;
}

ExtensionHooks s_extensions;

} // namespace

void Code_InstallExtensions(const ExtensionHooks& hooks)
{
    s_extensions = hooks;
}

const FunctionRecord* g_pCurrentFunction = nullptr;

const char* Function_CurrentName()
{
    return g_pCurrentFunction != nullptr ? g_pCurrentFunction->name : "";
}

void Function_Add(const char* name, TRoutine routine, int argumentCount, uint8_t flags)
{
    if (name == nullptr) name = "";
    if (s_functionCount == s_functionCapacity) {
        s_functionCapacity += kFunctionRegistryGrowth;
        s_pFunctions = static_cast<FunctionRecord*>(
            MEMORY_REALLOC(s_pFunctions, sizeof(FunctionRecord) * size_t(s_functionCapacity)));
    }
    FunctionRecord& record = s_pFunctions[s_functionCount++];
    const size_t length = std::strlen(name);
    if (length >= sizeof(record.name)) {
        g_pDebugConsole->Output("Function_Add: the name %s is cut to %zu characters\n", name,
                                sizeof(record.name) - 1);
    }
    std::snprintf(record.name, sizeof(record.name), "%s", name);
    s_positionsByName.try_emplace(record.name, s_functionCount - 1);
    record.routine = routine;
    record.argumentCount = argumentCount;
    record.flags = flags;
    record.last = -1;
}

void Function_Replace(const char* name, TRoutine routine)
{
    if (name == nullptr) return;
    const int index = BuiltinIndex(name);
    if (index >= 0) s_pFunctions[index].routine = routine;
}

bool Function_Bind(const char* name, TRoutine routine, BuiltinArguments arguments)
{
    const int index = name != nullptr ? BuiltinIndex(name) : -1;
    if (index < 0) {
        g_pDebugConsole->Output("Function_Bind: no builtin %s is registered\n",
                                name != nullptr ? name : "");
        return false;
    }
    s_pFunctions[index].routine = routine;
    s_pFunctions[index].givesUpArguments = arguments == BuiltinArguments::GivenUp;
    return true;
}

TRoutine Function_RoutineOf(const char* name)
{
    const int index = name != nullptr ? BuiltinIndex(name) : -1;
    return index >= 0 ? s_pFunctions[index].routine : nullptr;
}

bool Function_Find(const char* name, int* id)
{
    *id = -1;
    if (name == nullptr || name[0] == '\0') return false;

    const int script = Script_Find(name);
    if (script >= 0) {
        *id = kFunctionIdScriptBase + script;
        return true;
    }
    // Extension functions come between scripts and builtins.
    const int32_t extension = s_extensions.findFunctionId != nullptr ? s_extensions.findFunctionId(name) : -1;
    if (extension >= 0) {
        *id = kFunctionIdExtensionBase + extension;
        return true;
    }
    if (!g_CompiledCode && std::strcmp(name, "script_execute") == 0) {
        *id = kFunctionIdScriptExecute;
        return true;
    }
    *id = BuiltinIndex(name);
    return *id >= 0;
}

void Function_GetInfo(int index, const char** name, TRoutine* routine, int* argumentCount,
                      int* flags)
{
    if (index < 0 || index >= s_functionCount) return;
    const FunctionRecord& record = s_pFunctions[index];
    if (name != nullptr) *name = record.name;
    if (routine != nullptr) *routine = record.routine;
    if (argumentCount != nullptr) *argumentCount = record.argumentCount;
    if (flags != nullptr) *flags = record.flags;
}

int Function_Count()
{
    return s_functionCount;
}

int Function_Capacity()
{
    return s_functionCapacity;
}

void Function_Free()
{
    MemoryManager_Free(s_pFunctions);
    s_pFunctions = nullptr;
    s_functionCount = 0;
    s_functionCapacity = 0;
    s_positionsByName.clear();
    Function_ForgetCategories();
}

bool Code_CallBuiltinInPlace(CInstance* self, CInstance* other, RValue& result, int argc, int index,
                             RValue* args)
{
    if (index < 0 || index >= s_functionCount) return false;
    const FunctionRecord* record = &s_pFunctions[index];
    BuiltinCallScope scope(record, args, argc);
    CallFrameScope frame(g_ppCallFrameHead, record->name, -1);
    record->routine(result, self, other, argc < 0 ? 0 : argc, args);
    return true;
}

RValue& Code_CallBuiltinByIndex(CInstance* self, CInstance* other, RValue& result, int argc,
                                int index, RValue** args)
{
    // An id the load-time resolution could not find (-1) must not index the block.
    if (index < 0 || index >= s_functionCount) {
        Error_Fatal("Code_CallBuiltinByIndex: no builtin function with id %d", index);
        return result;
    }
    if (argc < 0) argc = 0;
    // Bit copies on this call's stack: the routine may read and convert them
    // freely while the caller keeps the references.
    RValue* copies = static_cast<RValue*>(alloca(sizeof(RValue) * size_t(argc > 0 ? argc : 1)));
    for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(RValue));

    RValue_Release(&result);
    const FunctionRecord* record = &s_pFunctions[index];
    BuiltinCallScope scope(record, copies, argc);
    if (!record->givesUpArguments) {
        record->routine(result, self, other, argc, copies);
    } else {
        // The caller's values go to the routine and come back as it left
        // them, also when a script-object exception unwinds the call.
        GivenUpArguments handedOver(copies, args, argc);
        record->routine(result, self, other, argc, copies);
    }
    if (s_builtinCallDepth == 1 && JS_Unwinding()) EndUncaught();
    return result;
}

RValue& Code_CallExtension(CInstance* self, CInstance* other, RValue& result, int argc, int id,
                           RValue** args)
{
    if (argc < 0) argc = 0;
    // Bit copies on this call's stack, as for a builtin: the caller keeps the values.
    RValue* copies = static_cast<RValue*>(alloca(sizeof(RValue) * size_t(argc > 0 ? argc : 1)));
    for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(RValue));
    // The result stays as it was when no function has the id.
    RValue answer;
    RValue_SetUndefined(&answer);
    if (s_extensions.callById != nullptr && s_extensions.callById(id, argc, copies, &answer)) {
        RValue_Release(&result);
        std::memcpy(&result, &answer, sizeof(RValue));
        return result;
    }
    char message[96];
    std::snprintf(message, sizeof(message), "extension function %d is not available",
                  id - kFunctionIdExtensionBase);
    Error_ReportRuntime(message, false);
    return result;
}
