#include "code/Code_Main.h"

#include "code/Code_Error.h"
#include "code/Code_Link.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "code/vm/VMBuffer.h"
#include "foundation/ByteReader.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"

bool g_CompiledCode = true;
CCode* g_pCodeList = nullptr;
int32_t g_CodeListCount = 0;
int32_t g_CodeCount = 0;
bool g_CodeExecutionFlag = true;
CodeVMExecHook g_pCodeVMExec = nullptr;
CodeDebugInfoServices g_CodeDebugInfo;

namespace {

// The head the chain uses while no compiled game has given its own.
CallFrame* s_pRunnerCallFrameHead = nullptr;

// The CODE chunk as the loader handed it over: the game data it lies in and
// where, in that data, its table of entry offsets begins.
struct CodeChunk {
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t tableOffset = 0;
    uint32_t count = 0;
    bool present = false;
};
CodeChunk s_chunk;

CCode** s_ppTable = nullptr;  // memory manager
int32_t s_tableCount = 0;
int32_t s_tableCapacity = 0;

// Entries above this format version carry locals, argument word, a relative
// bytecode address and an entry offset.
constexpr int kCodeEntryNewFormatVersion = 14;

// A code object takes only an entry of the table of the kind its owner runs
// it as (a refused binding leaves it without a body, and the loader refuses
// the game).
void BindCompiledEntry(CCode* code, int32_t index, LinkCodeKind binding)
{
    code->m_pCompiledEntry = Code_CompiledEntry(index, binding);
    if (code->m_pCompiledEntry != nullptr) code->m_pName = code->m_pCompiledEntry->name;
}

// The head of CODE entry `index`: where it lies, its name and its bytecode
// length, with `fields` left past them over the rest of its fixed fields. Bad
// data is reported.
bool ReadEntryHead(int32_t index, uint32_t& entry, ByteReader& fields, const char*& name,
                   uint32_t& length)
{
    ByteReader data(s_chunk.data, s_chunk.dataSize, "CODE");
    ByteReader table = data.Window(s_chunk.tableOffset + size_t(index) * 4, 4, "CODE");
    if (!table.u32(entry)) return table.fail("entry %d: no offset", index);

    const bool newFormat = g_GameDataVersion > kCodeEntryNewFormatVersion;
    fields = data.Window(entry, newFormat ? 20 : 8, "CODE");
    uint32_t nameOffset = 0;
    if (!fields.u32(nameOffset) || !fields.u32(length))
        return data.fail("entry %d at %u lies outside the game data", index, entry);
    if (!fields.textAt(nameOffset, name))
        return fields.fail("entry %d: bad name offset %u", index, nameOffset);
    return true;
}

// Reads CODE entry `index` into the code object; bad data is reported and
// leaves the object without bytecode.
bool ReadCodeEntry(CCode* code, int32_t index)
{
    ByteReader data(s_chunk.data, s_chunk.dataSize, "CODE");
    ByteReader r = data;
    uint32_t entry = 0, length = 0;
    const char* name = nullptr;
    if (!ReadEntryHead(index, entry, r, name, length)) return false;

    const bool newFormat = g_GameDataVersion > kCodeEntryNewFormatVersion;
    uint16_t localsCount = 0, argumentWord = 0;
    int64_t start = int64_t(entry) + 8;
    uint32_t entryOffset = 0;
    if (newFormat) {
        int32_t relative = 0;
        r.u16(localsCount);
        r.u16(argumentWord);
        r.s32(relative);
        r.u32(entryOffset);
        start = int64_t(entry) + 12 + relative;
    } else {
        // The old entry has no such fields: the buffer takes the first bytecode
        // bytes in their place, as the data stores them.
        ByteReader first = data.Window(size_t(entry) + 8, 4, "CODE");
        first.u16(localsCount);
        first.u16(argumentWord);
    }
    const uint8_t* words = nullptr;
    if (start < 0 || length > uint32_t(INT32_MAX) || !r.spanAt(uint64_t(start), length, words))
        return r.fail("entry %d: bytecode of %u bytes at %lld lies outside the game data", index,
                      length, static_cast<long long>(start));
    if (entryOffset > length)
        return r.fail("entry %d: entry offset %u lies past its %u bytes of bytecode", index,
                      entryOffset, length);

    code->m_pName = name;
    code->m_pVM = new VMBuffer(words, int32_t(length), localsCount, argumentWord);
    if (newFormat) {
        code->m_localsCount = localsCount;
        code->m_argumentCount = argumentWord & 0x1FFF;
        code->m_entryOffset = int32_t(entryOffset);
    }
    code->m_codeFlags = argumentWord >> 13;
    return true;
}

// Source text and line table of a bytecode entry, when the debug-information
// file is loaded; both stay empty otherwise.
void TakeDebugInfo(CCode* code, int32_t index)
{
    if (g_CodeDebugInfo.source != nullptr) {
        if (const char* source = g_CodeDebugInfo.source(index)) code->m_pSource = source;
    }
    const uint8_t* words = nullptr;
    uint32_t count = 0;
    if (g_CodeDebugInfo.lineTable != nullptr && g_CodeDebugInfo.lineTable(index, &words, &count) &&
        words != nullptr && count / 2 <= uint32_t(INT32_MAX)) {
        code->m_lineTable.entries = words;
        code->m_lineTable.count = int32_t(count / 2);
    }
}

bool ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue* result, int callFlag,
                 int argc, RValue* args)
{
    if (!g_CodeExecutionFlag) return true;
    g_ErrorFlag = false;
    if (code == nullptr) return true;

    switch (code->m_kind) {
    case CODE_KIND_CODE:
    case CODE_KIND_CODE_FLAGGED:
        if (code->m_pCompiledEntry != nullptr) {
            if (code->m_pCompiledEntry->function.event != nullptr)
                code->m_pCompiledEntry->function.event(self, other);
        } else if (code->m_pVM != nullptr && code->m_pVM->m_size > 0 && g_pCodeVMExec != nullptr) {
            g_pCodeVMExec(code, self, other, result, callFlag, argc, args);
        }
        break;
    case CODE_KIND_CONSTANT:
        if (result != nullptr) {
            RValue_Release(result);
            RValue_CopyConstruct(result, &code->m_value);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace

CallFrame** g_ppCallFrameHead = &s_pRunnerCallFrameHead;

void CallFrame_SetHeadAddress(CallFrame** head)
{
    g_ppCallFrameHead = head != nullptr ? head : &s_pRunnerCallFrameHead;
}

CCode::CCode(int32_t codeIndex, int kindFlag, LinkCodeKind binding) : m_codeIndex(codeIndex)
{
    m_value.v64 = 0;
    m_value.flags = 0;
    m_value.kind = VALUE_REAL;

    if (g_CompiledCode)
        BindCompiledEntry(this, codeIndex, binding);
    else if (codeIndex >= 0 && s_chunk.present && uint32_t(codeIndex) < s_chunk.count)
        ReadCodeEntry(this, codeIndex);
    if (m_pVM != nullptr) TakeDebugInfo(this, codeIndex);
    m_pVMSource = m_pSource;
    m_kind = kindFlag == 1 ? CODE_KIND_CODE_FLAGGED : CODE_KIND_CODE;

    if (codeIndex >= 0) {
        m_pNext = g_pCodeList;
        g_pCodeList = this;
        ++g_CodeListCount;
    }
}

CCode::~CCode()
{
    for (CCode** link = &g_pCodeList; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            --g_CodeListCount;
            break;
        }
    }
    delete m_pVM;
    // A constant holding a string or an array would otherwise keep it forever.
    if (RValue_NeedsFree(&m_value)) RValue_Free(&m_value);
}

bool Code_SetChunk(const ByteReader& body)
{
    Code_ClearChunk();
    ByteReader r = body;
    uint32_t count = 0;
    if (!r.u32(count)) return r.fail("no code count");
    if (!r.require(count, 4)) return r.fail("%u code entries do not fit the chunk", count);
    if (count > uint32_t(INT32_MAX)) return r.fail("%u code entries", count);
    s_chunk.data = r.block();
    s_chunk.dataSize = r.blockSize();
    s_chunk.tableOffset = r.blockOffset();
    s_chunk.count = count;
    s_chunk.present = true;
    g_CodeCount = int32_t(count);
    return true;
}

void Code_ClearChunk()
{
    s_chunk = CodeChunk{};
}

bool Code_ChunkPresent()
{
    return s_chunk.present;
}

int32_t Code_ChunkCount()
{
    return int32_t(s_chunk.count);
}

bool Code_ChunkEntryName(int32_t index, const char** name)
{
    if (!s_chunk.present || index < 0 || uint32_t(index) >= s_chunk.count) return false;
    uint32_t entry = 0, length = 0;
    ByteReader fields(s_chunk.data, s_chunk.dataSize, "CODE");
    return ReadEntryHead(index, entry, fields, *name, length);
}

int32_t Code_AddToTable(int32_t codeIndex, int kindFlag, LinkCodeKind binding)
{
    if (s_tableCount == s_tableCapacity) {
        int64_t capacity = (3 * int64_t(s_tableCapacity) + 1) / 2;
        if (capacity == 0) capacity = g_CodeCount;
        // A game without code entries still gets places for its instances.
        if (capacity <= s_tableCapacity) capacity = int64_t(s_tableCapacity) + 1;
        if (capacity > INT32_MAX) return 0;
        void* grown = MEMORY_REALLOC(s_ppTable, size_t(capacity) * sizeof(CCode*));
        if (grown == nullptr) return 0;
        s_ppTable = static_cast<CCode**>(grown);
        s_tableCapacity = int32_t(capacity);
    }
    CCode* code = nullptr;
    if (codeIndex != -1 && (g_CompiledCode || s_chunk.present)) code = new CCode(codeIndex, kindFlag, binding);
    s_ppTable[s_tableCount] = code;
    return s_tableCount++;
}

CCode* Code_GetByIndex(int32_t position)
{
    if (position < 0 || position >= s_tableCount) return nullptr;
    return s_ppTable[position];
}

int32_t Code_TableCount()
{
    return s_tableCount;
}

int32_t Code_TableCapacity()
{
    return s_tableCapacity;
}

void Code_ResetTable()
{
    for (int32_t i = 0; i < s_tableCount; ++i) delete s_ppTable[i];
    MemoryManager_Free(s_ppTable);
    s_ppTable = nullptr;
    s_tableCount = 0;
    s_tableCapacity = 0;
}

CompiledEventFn Code_CompiledEvent(const CCode* code)
{
    if (code == nullptr || (code->m_kind != CODE_KIND_CODE && code->m_kind != CODE_KIND_CODE_FLAGGED) ||
        code->m_pCompiledEntry == nullptr)
        return nullptr;
    return code->m_pCompiledEntry->function.event;
}

CompiledEventWalkFn Code_CompiledEventWalk(const CCode* code)
{
    return Code_CompiledEvent(code) != nullptr ? code->m_pCompiledEntry->walk : nullptr;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int callFlag)
{
    return ExecuteCode(self, other, code, result, callFlag, 0, nullptr);
}

bool Code_ExecuteAndReport(CInstance* self, CInstance* other, CCode* code, RValue* result,
                           int callFlag)
{
    return Code_Execute(self, other, code, result, callFlag);
}

bool Code_ExecuteForValue(CInstance* self, CInstance* other, CCode* code, RValue* result,
                          int callFlag)
{
    // A script run as a code object takes the arguments its caller made current.
    return ExecuteCode(self, other, code, result, callFlag, Script_CurrentArgCount,
                       Script_CurrentArgs);
}

void Code_Free()
{
}

const char* CallStack_GetCreationSite()
{
    return "";
}
