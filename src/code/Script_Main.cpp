/*
 * Keeps the game's scripts and its global-initialisation entries from loading to running. The
 * loaders fill the table and the entry list from their chunks; Script_Prepare then binds each
 * script to its code, runs the entries on the global object and, under the object-model flag,
 * performs the scripts that start a bytecode block. Scripts are looked up by index or by name, and
 * Script_Perform turns an index into a call. Loading has to come before preparation. Scripts and
 * names lie in separate arrays that are built and emptied together under one count.
 */
#include "code/Script_Main.h"

#include <alloca.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Link.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/Script_Class.h"
#include "code/VM_Mode.h"
#include "code/Variable_Global.h"
#include "code/vm/VMBuffer.h"
#include "code/Variable_Names.h"
#include "code/vm/VMBuffer.h"
#include "foundation/ByteReader.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

// Two parallel arrays of g_ScriptTableCount slots (memory manager): the
// scripts, and below their names.
CScript** g_ppScriptTable = nullptr;
int g_ScriptTableCount = 0;

namespace {

char** s_ppNames = nullptr;

std::vector<int32_t> s_globalInitCodes;

constexpr char kUndefinedName[] = "<undefined>";
constexpr char kScriptCodePrefix[] = "fsl_Script_";

char* CopyName(const char* name)
{
    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MEMORY_ALLOC(size));
    std::memcpy(copy, name, size);
    return copy;
}

// For the variable-name tables: the code entry of a script is named after the
// script, and a script whose body holds others names their locals for them.
const char* SharedScriptName(const char* codeEntryName)
{
    // sizeof counts the literal's terminating zero, hence the minus one: the prefix is 11
    // characters, and "fsl_Script_jump" leads to a lookup of "jump".
    const size_t prefix = sizeof(kScriptCodePrefix) - 1;
    if (std::strncmp(codeEntryName, kScriptCodePrefix, prefix) != 0) return nullptr;
    const CScript* container = Script_FindContainer(codeEntryName + prefix);
    return container != nullptr ? container->m_pName : nullptr;
}

// Deletes every script and name; the global-initialisation entries stay, as
// the GLOB chunk may come before the SCPT chunk.
void ClearTable()
{
    for (int i = 0; i < g_ScriptTableCount; ++i) {
        delete g_ppScriptTable[i];
        MemoryManager_Free(s_ppNames[i]);
    }
    MemoryManager_Free(g_ppScriptTable);
    MemoryManager_Free(s_ppNames);
    g_ppScriptTable = nullptr;
    s_ppNames = nullptr;
    g_ScriptTableCount = 0;
    // The notice goes out after table and count are reset, so nothing it sets off can find a
    // deleted script here.
    VM_CodeChanged();
}

// A result value that the step hands from code to code and lets go at the end.
class PrepareResult {
public:
    explicit PrepareResult(uint32_t kind)
    {
        RValue_SetUndefined(&value);
        value.kind = kind;
    }
    ~PrepareResult() { RValue_Release(&value); }
    PrepareResult(const PrepareResult&) = delete;
    PrepareResult& operator=(const PrepareResult&) = delete;
    RValue value;
};

} // namespace

bool Script_Load(ByteReader& chunk)
{
    ClearTable();
    uint32_t count = 0;
    if (!chunk.u32(count)) return chunk.fail("no script count");
    // Asks for 4 bytes per offset before allocating, so a corrupt count cannot size the arrays and
    // the reads in the loop need no check of their own.
    if (!chunk.require(count, 4)) return chunk.fail("%u scripts do not fit the chunk", count);

    // The extra slot keeps the request above zero bytes for a count of 0. The memory must be
    // zeroed, since a slot with offset 0 is skipped and has to read as null.
    g_ppScriptTable = static_cast<CScript**>(MEMORY_ALLOC_CLEAR(sizeof(CScript*) * (size_t(count) + 1)));
    s_ppNames = static_cast<char**>(MEMORY_ALLOC_CLEAR(sizeof(char*) * (size_t(count) + 1)));
    // Set before the slots are filled, so that ClearTable reaches the scripts already stored when
    // a later one fails.
    g_ScriptTableCount = int(count);
    g_pSharedScriptName = SharedScriptName;

    // A second reader over the same block follows the offsets, so `chunk` keeps its place in the
    // offset list.
    const ByteReader data(chunk.block(), chunk.blockSize(), "SCPT");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.u32(offset);
        if (offset == 0) continue;
        CScript* script = new CScript();
        if (const char* problem = script->LoadFromChunk(data, offset)) {
            const char* name = script->m_pName;
            delete script;
            ClearTable();
            return chunk.fail("script %u%s%s (entry at %u): %s", i, name != nullptr ? " " : "",
                              name != nullptr ? name : "", offset, problem);
        }
        g_ppScriptTable[i] = script;
        s_ppNames[i] = CopyName(script->m_pName);
    }
    return true;
}

bool GlobalInit_Load(ByteReader& chunk)
{
    s_globalInitCodes.clear();
    uint32_t count = 0;
    if (!chunk.u32(count)) return chunk.fail("no entry count");
    if (!chunk.require(count, 4)) return chunk.fail("%u entries do not fit the chunk", count);
    s_globalInitCodes.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        chunk.s32(s_globalInitCodes[i]);
        // One negative index drops the whole list. It is copied out first, because clearing the
        // vector ends its elements and the message still needs the number.
        if (s_globalInitCodes[i] < 0) {
            const int32_t code = s_globalInitCodes[i];
            s_globalInitCodes.clear();
            return chunk.fail("entry %u: code index %d is no code entry", i, code);
        }
        // Run on the global object at preparation; a code index that cannot
        // bind as global initialisation is noted now, so that the loader
        // refuses the game.
        if (g_CompiledCode) Code_CompiledEntry(s_globalInitCodes[i], LinkCodeKind::GlobalInit);
    }
    return true;
}

int GlobalInit_Count()
{
    return int(s_globalInitCodes.size());
}

int32_t GlobalInit_Get(int index)
{
    if (index < 0 || index >= GlobalInit_Count()) return -1;
    return s_globalInitCodes[size_t(index)];
}

int Script_Count()
{
    return g_ScriptTableCount;
}

bool Script_Exists(int index)
{
    return Script_Get(index) != nullptr;
}


const char* Script_GetName(int index)
{
    if (index < 0 || index >= g_ScriptTableCount || s_ppNames[index] == nullptr) return kUndefinedName;
    return s_ppNames[index];
}

int Script_Find(const char* name)
{
    if (name == nullptr) return -1;
    // Searching downwards makes the later of two equal names win: with "a" in slots 2 and 5 the
    // answer is 5.
    for (int i = g_ScriptTableCount - 1; i >= 0; --i) {
        if (s_ppNames[i] != nullptr && std::strcmp(s_ppNames[i], name) == 0) return i;
    }
    return -1;
}

CScript* Script_FindContainer(const char* name)
{
    const CScript* named = Script_Get(Script_Find(name));
    if (named == nullptr || named->m_pCode == nullptr || named->m_pCode->m_pVM == nullptr)
        return nullptr;
    // Scripts held in one body share its bytecode block and differ in entry offset. With A at
    // offset 0 and B at 64 of one block, asking for B gives A, and asking for A also gives A.
    // Blocks are compared by address, not by content.
    const uint8_t* block = named->m_pCode->m_pVM->m_pCode;
    for (int i = g_ScriptTableCount - 1; i >= 0; --i) {
        CScript* script = g_ppScriptTable[i];
        if (script == nullptr || script->m_pCode == nullptr || script->m_pCode->m_pVM == nullptr)
            continue;
        if (script->m_pCode->m_pVM->m_pCode == block && script->m_pCode->m_entryOffset == 0)
            return script;
    }
    return nullptr;
}

bool Script_Perform(int index, CInstance* self, CInstance* other, int argc, RValue* result,
                    RValue* args)
{
    CScript* script = Script_Get(index);
    if (script == nullptr) return false;
    CCode* code = script->m_pCode;
    if (code != nullptr &&
        (code->m_pCompiledEntry != nullptr || code->m_pVM == nullptr || code->m_pVM->m_size == 0))
        return true;
    // A null array or a negative count becomes a call without arguments, so that the scope, the
    // pointer list and the release loop agree on the count.
    if (argc < 0 || args == nullptr) argc = 0;

    {
        ArgumentGlobalsScope arguments(args, argc);
        if (code != nullptr) {
            Code_ExecuteForValue(self, other, code, result, self != nullptr);
        } else if (script->m_pCompiledEntry != nullptr &&
                   script->m_pCompiledEntry->function.script != nullptr) {
            // A compiled function takes an array of pointers, while the arguments lie in one run
            // of values. The list has at least one element, so the stack request is not empty when
            // there are no arguments.
            RValue** pointers =
                static_cast<RValue**>(alloca(sizeof(RValue*) * size_t(argc > 0 ? argc : 1)));
            for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
            script->m_pCompiledEntry->function.script(self, other, result, argc, pointers);
        }
    }
    for (int i = 0; i < argc; ++i) RValue_Release(&args[i]);
    return true;
}

void (*g_ScriptAwaitDebugger)() = nullptr;

bool Script_Prepare()
{
    for (int i = 0; i < g_ScriptTableCount; ++i) {
        // The first script that fails to bind ends the step before any global initialisation has
        // run; empty slots count as done.
        if (g_ppScriptTable[i] == nullptr || CScript_Compile(g_ppScriptTable[i])) continue;
        const char* name = s_ppNames[i];
        // The fixed text, the newline and the terminating zero take 31 bytes, so a name of 10
        // characters needs 41 of the 88 reserved.
        std::vector<char> text(2 * std::strlen(name) + 68);
        std::snprintf(text.data(), text.size(), "COMPILATION ERROR in Script: %s\n%s", name, "");
        Error_Show(text.data(), true);
        return false;
    }

    CInstance* global = VVObjectBase_AsSelf(g_pGlobalObject);
    {
        PrepareResult result(VALUE_UNDEFINED);
        for (int32_t codeIndex : s_globalInitCodes) {
            CCode* code = new CCode(codeIndex, 0, LinkCodeKind::GlobalInit);
            Code_ExecuteAndReport(global, global, code, &result.value, 0);
            delete code;
        }
    }

    if (g_ObjectModelFlag) {
        if (g_ScriptAwaitDebugger != nullptr) g_ScriptAwaitDebugger();
        for (int i = 0; i < g_ScriptTableCount; ++i) {
            const CScript* script = g_ppScriptTable[i];
            // A script entered further into a block is part of another script's body and is not
            // run by itself here.
            if (script == nullptr || script->m_pCode == nullptr || script->m_pCode->m_entryOffset != 0)
                continue;
            PrepareResult result(VALUE_UNSET);
            Script_Perform(i, global, global, 0, &result.value, nullptr);
        }
    }
    return true;
}

void Script_Clear()
{
    ClearTable();
    s_globalInitCodes.clear();
}

void Script_Free()
{
    Script_Clear();
    // Script_Clear leaves this pointer installed, which works because a lookup in the empty table
    // answers null; at shutdown it goes too.
    g_pSharedScriptName = nullptr;
}
