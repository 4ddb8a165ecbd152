/*
 * Lets scripts call functions in native libraries by number. DLL_Define resolves the library path,
 * and DLL_DefineAt checks the signature, loads or reuses the library, finds the symbol and returns
 * its index in s_definitions. DLL_Call uses that index, splits the arguments into texts and reals,
 * and picks a matching function type through the Invoke templates. DLL_Free unloads a library but
 * keeps its definitions in place, so other indexes stay valid; DLL_FreeAll empties the list, and
 * numbering starts again at 0.
 */
#include "services/DLL_Main.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "platform/Platform_Library.h"

DllServices g_DllServices;
bool g_DllCallsOff = false;

namespace {

struct DLLDefinition {
    std::string library;  // the resolved path
    // Shared by the definitions of one library; null once it has been freed, which is what stops
    // DLL_Call from using entry.
    PlatformLibrary* module = nullptr;
    std::string function;
    void* entry = nullptr;
    bool decorated = false;
    int32_t argumentCount = 0;
    int32_t argumentTypes[kDllMaxArguments] = {};
    int32_t resultType = 0;
};

std::vector<std::unique_ptr<DLLDefinition>> s_definitions;

// A library in the save area or the game folder is taken from there; any
// other name goes to the system's search as it is.
std::string ResolveLibrary(const char* library)
{
    std::string path = LoadSave_FindToRead(library);
    return path.empty() ? std::string(library) : path;
}

// The entry is called with its text arguments first and its reals after, in
// their own orders. The platforms this builds for pass texts and reals in
// separate register files, each in argument order, and a function's stack
// arguments beyond the registers are all reals here, so this is the entry's
// own signature as far as the call is concerned.
template <size_t> using TextArgument = const char*;
template <size_t> using RealArgument = double;

// The index numbers only set how many parameters of each type there are: two text and one real
// index make a function taking (const char*, const char*, double).
template <typename Result, size_t... Texts, size_t... Reals>
Result Invoke(void* entry, const char* const* texts, const double* reals, std::index_sequence<Texts...>,
              std::index_sequence<Reals...>)
{
    using Entry = Result (*)(TextArgument<Texts>..., RealArgument<Reals>...);
    return reinterpret_cast<Entry>(entry)(texts[Texts]..., reals[Reals]...);
}

template <typename Result, size_t TextCount, size_t... Reals>
Result InvokeWithReals(void* entry, const char* const* texts, const double* reals, size_t realCount,
                       std::index_sequence<Reals...>)
{
    // Remains zero or null if no signature fits the count.
    Result answer{};
    // One signature per count of reals that may follow TextCount texts.
    ((realCount == Reals ? (answer = Invoke<Result>(entry, texts, reals, std::make_index_sequence<TextCount>(),
                                                    std::make_index_sequence<Reals>()),
                            0)
                         : 0),
     ...);
    return answer;
}

template <typename Result>
Result InvokeAny(void* entry, size_t textCount, const char* const* texts, const double* reals, size_t realCount)
{
    using AllReals = std::make_index_sequence<kDllMaxArguments + 1>;
    using FewReals = std::make_index_sequence<5>;
    // Signatures are fixed at compile time, so each permitted mix needs its own. Without texts, up
    // to kDllMaxArguments reals are possible; with a text, DLL_DefineAt allows four arguments in
    // all, so 0 to 4 reals are enough and the default case means four texts.
    switch (textCount) {
    case 0: return InvokeWithReals<Result, 0>(entry, texts, reals, realCount, AllReals());
    case 1: return InvokeWithReals<Result, 1>(entry, texts, reals, realCount, FewReals());
    case 2: return InvokeWithReals<Result, 2>(entry, texts, reals, realCount, FewReals());
    case 3: return InvokeWithReals<Result, 3>(entry, texts, reals, realCount, FewReals());
    default: return InvokeWithReals<Result, 4>(entry, texts, reals, realCount, FewReals());
    }
}

// A real argument's number: reals, texts and the integer kinds count; other
// kinds and numbers that are not finite pass as 0.
double ArgumentReal(const RValue& value)
{
    switch (RValue_Kind(&value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const double number = RValue_ToReal(const_cast<RValue*>(&value));
        return std::isfinite(number) ? number : 0.0;
    }
    default: return 0.0;
    }
}

} // namespace

int32_t DLL_Define(const char* library, const char* function, int32_t convention, int32_t argumentCount,
                   const int32_t* argumentTypes, int32_t resultType)
{
    if (library == nullptr || function == nullptr) return -1;
    return DLL_DefineAt(ResolveLibrary(library).c_str(), function, convention, argumentCount, argumentTypes,
                        resultType);
}

int32_t DLL_DefineAt(const char* path, const char* function, int32_t, int32_t argumentCount,
                     const int32_t* argumentTypes, int32_t resultType, std::string* why)
{
    std::string ignored;
    std::string& reason = why != nullptr ? *why : ignored;
    if (path == nullptr || function == nullptr) return -1;
    if (argumentCount > kDllMaxArguments) {
        g_pDebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                                function, argumentCount);
        reason = "more than 16 arguments";
        return -1;
    }
    if (argumentCount < 0) argumentCount = 0;
    bool allReals = true;
    // Type 0 is a real; other types are passed as text.
    for (int32_t i = 0; i < argumentCount; ++i) allReals = allReals && argumentTypes[i] == 0;
    if (argumentCount > 4 && !allReals) {
        g_pDebugConsole->Output(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", function);
        reason = "more than 4 arguments, not all numbers";
        return -1;
    }
    PlatformLibrary* module = nullptr;
    // The last match wins. After a free and a new load, the older definitions of the path hold
    // null and the newer one holds the live library, so the live one is found.
    for (const auto& definition : s_definitions)
        if (definition->library == path) module = definition->module;
    if (module == nullptr) {
        std::string error;
        module = Platform_LoadLibrary(path, error);
        if (module == nullptr) {
            g_pOutputConsole->Output("LoadLibrary failed: %s\n", error.c_str());
            reason = "the library cannot be loaded: " + error;
            return -1;
        }
    }
    auto definition = std::make_unique<DLLDefinition>();
    definition->library = path;
    definition->module = module;
    definition->function = function;
    definition->entry = Platform_FindSymbol(module, function);
    if (definition->entry == nullptr) {
        int32_t size = 0;
        // The decorated name ends in the bytes of arguments under 32-bit stdcall, 8 for a real and
        // 4 for a pointer: Add with two reals is looked up as _Add@16, with a text and a real as
        // _Add@12.
        for (int32_t i = 0; i < argumentCount; ++i) size += argumentTypes[i] == 0 ? 8 : 4;
        char decorated[512];
        std::snprintf(decorated, sizeof decorated, "_%s@%d", function, size);
        definition->entry = Platform_FindSymbol(module, decorated);
        definition->decorated = true;
    }
    if (definition->entry == nullptr) {
        reason = std::string("the library exports no ") + function;
        // A library no definition holds is not kept loaded.
        bool held = false;
        for (const auto& other : s_definitions) held = held || other->module == module;
        if (!held) Platform_FreeLibrary(module);
        return -1;
    }
    definition->argumentCount = argumentCount;
    // The types are copied, so the caller's array need not outlive this call.
    for (int32_t i = 0; i < argumentCount; ++i) definition->argumentTypes[i] = argumentTypes[i];
    definition->resultType = resultType;
    // A function whose name contains this text is called right here, while being defined, to give
    // the library its four callbacks. With calls switched off it is defined but not called.
    if (std::strstr(function, "RegisterCallbacks") != nullptr) {
        using Register = double (*)(void*, void*, void*, void*);
        void* const* c = g_DllServices.callbacks;
        if (!g_DllCallsOff) reinterpret_cast<Register>(definition->entry)(c[0], c[1], c[2], c[3]);
    }
    s_definitions.push_back(std::move(definition));
    // The position in the list is the handle that DLL_Call expects.
    return int32_t(s_definitions.size()) - 1;
}

void DLL_Call(int32_t index, int32_t argc, const RValue* args, RValue* result)
{
    // Set first, so each refusal below leaves 0 as the answer.
    RValue_SetReal(result, 0.0);
    if (index < 0 || size_t(index) >= s_definitions.size()) return;
    const DLLDefinition& definition = *s_definitions[size_t(index)];
    // The count must match exactly, because the signature is chosen from it.
    if (argc != definition.argumentCount || definition.module == nullptr || g_DllCallsOff) return;
    const char* texts[kDllMaxArguments] = {};
    double reals[kDllMaxArguments] = {};
    size_t textCount = 0, realCount = 0;
    for (int32_t i = 0; i < argc; ++i) {
        if (definition.argumentTypes[i] == 0) {
            // Each kind is packed in its own order: the arguments "a", 5, "b", 7 become texts {a,
            // b} and reals {5, 7}, the split Invoke expects.
            reals[realCount++] = ArgumentReal(args[i]);
        } else {
            // A text argument takes a text's characters; anything else passes no text.
            texts[textCount++] = RValue_Kind(&args[i]) == VALUE_STRING ? RValue_GetStringPtr(&args[i]) : nullptr;
        }
    }
    if (definition.resultType == 0) {
        RValue_SetReal(result, InvokeAny<double>(definition.entry, textCount, texts, reals, realCount));
        return;
    }
    const char* answer = InvokeAny<const char*>(definition.entry, textCount, texts, reals, realCount);
    // A null answer becomes an empty text, so the script still gets a string.
    RValue_SetString(result, answer != nullptr ? answer : "");
}

void DLL_Free(const char* library)
{
    if (library == nullptr) return;
    PlatformLibrary* freed = nullptr;
    for (auto& definition : s_definitions) {
        if (definition->library != library || definition->module == nullptr) continue;
        // The library is unloaded once, at the first match; the other definitions that share it
        // only lose their pointer.
        if (freed == nullptr) {
            freed = definition->module;
            Platform_FreeLibrary(freed);
        }
        definition->module = nullptr;
    }
}

void DLL_FreeAll()
{
    std::vector<PlatformLibrary*> freed;
    for (auto& definition : s_definitions) {
        if (definition->module == nullptr) continue;
        bool seen = false;
        // Several definitions can share one library, and this list keeps it from being unloaded
        // twice.
        for (PlatformLibrary* library : freed) seen = seen || library == definition->module;
        if (!seen) {
            freed.push_back(definition->module);
            Platform_FreeLibrary(definition->module);
        }
    }
    s_definitions.clear();
}
