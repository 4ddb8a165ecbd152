// The game-structure packet: the code objects with their bytecode, the
// scripts and the names of builtins and variables, as tagged sections.
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VMBuffer.h"
#include "debugger/Debug_Internal.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "foundation/Variable_Slots.h"

namespace {

constexpr uint32_t kProtocolVersion = 9;
constexpr uint32_t kLinuxOSType = 6;

constexpr uint32_t Tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

uint64_t ReferenceOf(const CCode* code)
{
    if (code == nullptr || code->m_pVM == nullptr) return 0;
    return uint64_t(reinterpret_cast<uintptr_t>(code->m_pVM->m_pCode));
}

void WriteCode(DebugReply& reply)
{
    reply.U32(uint32_t(g_CodeListCount));
    int32_t written = 0;
    for (const CCode* code = g_pCodeList; code != nullptr; code = code->m_pNext) {
        reply.U32(uint32_t(code->m_codeIndex));
        reply.Text(code->m_pName);
        const VMBuffer* vm = code->m_pVM;
        // Code that starts inside a block shared with other code is sent with that block.
        if (vm == nullptr || vm->m_pCode == nullptr || code->m_entryOffset != 0) reply.U32(0);
        else reply.BytesPadded(vm->m_pCode, uint32_t(vm->m_size));
        ++written;
    }
    g_pDebugConsole->Output("%d code buffers added (%d)\n", written, int(reply.Size()));
}

void WriteScripts(DebugReply& reply)
{
    const int count = Script_Count();
    reply.U32(uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const CScript* script = Script_Get(i);
        const CCode* code = script != nullptr ? script->m_pCode : nullptr;
        const int32_t index = code != nullptr ? code->m_codeIndex : -1;
        reply.U32(uint32_t(index));
        if (index >= 0) {
            const uint64_t start = ReferenceOf(code);
            reply.U64(start);
            reply.U64(start != 0 ? start + uint64_t(code->m_entryOffset) : 0);
        }
        reply.Text(script != nullptr ? script->m_pName : nullptr);
    }
}

void WriteNameTable(DebugReply& reply, const VariableNameTable& table, int32_t base)
{
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    for (int i = 0; i < table.GetCount(); ++i) {
        const char* name = table.Get(i);
        if (name == nullptr) continue;
        reply.S32(base + i);
        reply.Text(name);
        ++written;
    }
    reply.PatchU32(count, written);
}

void WriteNames(DebugReply& reply)
{
    const int functions = Function_Count();
    reply.U32(uint32_t(functions));
    for (int i = 0; i < functions; ++i) {
        const char* name = nullptr;
        Function_GetInfo(i, &name, nullptr, nullptr, nullptr);
        reply.Text(name);
    }
    if (!g_NewerRuntimeModel) reply.U32(0);  // builtin variables are named by the debugger itself
    WriteNameTable(reply, g_GlobalVariableNames, 0);
    WriteNameTable(reply, g_InstanceVariableNames, kVariableSlotBase);
    reply.U32(uint32_t(g_LocalVariableNameCount));
    for (int t = 0; t < g_LocalVariableNameCount; ++t) {
        const LocalVariableNames& table = g_pLocalVariableNames[t];
        reply.Text(table.codeName);
        reply.U32(uint32_t(table.count));
        for (int i = 0; i < table.count; ++i) {
            reply.S32(200000 + i);
            reply.Text(table.names[i]);
        }
    }
    if (!g_NewerRuntimeModel) {
        reply.U64(0);  // no string table is sent
        reply.U32(0);
    }
}

} // namespace

void Debug_WriteGameStructure(DebugReply& reply)
{
    reply.U32(Tag("VER_"));
    reply.U32(kProtocolVersion);
    reply.U32(kLinuxOSType);
    reply.U32(Tag("CODE"));
    WriteCode(reply);
    reply.U32(Tag("OBJ_"));
    reply.U32(0);
    reply.U32(Tag("SCRT"));
    WriteScripts(reply);
    reply.U32(Tag("FUNC"));
    WriteNames(reply);
    reply.U32(Tag("CCOD"));
    reply.U32(0);
    reply.U32(Tag("TMLN"));
    reply.U32(0);
}
