// The game-structure packet: the code objects with their bytecode, the
// objects with their event handlers, the scripts, the names of builtins,
// variables and strings, the rooms' creation codes and the time lines, as
// tagged sections.
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "code/Variable_Names.h"
#include "code/GameData_Block.h"
#include "code/GameData_Info.h"
#include "code/vm/VMBuffer.h"
#include "code/vm/VM_Image.h"
#include "debugger/Debug_Internal.h"
#include "debugger/Debug_Views.h"
#include "foundation/Hash.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "foundation/Variable_Slots.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Class.h"
#include "world/TimeLine_Main.h"

namespace {

// Written right after the VER_ tag, ahead of the sections.
constexpr uint32_t kProtocolVersion = 9;
constexpr uint32_t kLinuxOSType = 6;
// The flags of an object that the packet sends: solid, visible, persistent.
constexpr uint32_t kObjectFlagsSent = OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT;
// Read as a signed 32-bit number this is -1, the index sent where there is no code.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Packs four letters into one number, the first in the top byte: "VER_" becomes 0x5645525F. The
// array size of 5 counts the closing NUL, so a literal of another length does not compile. The
// uint8_t casts keep a negative char from spreading its sign over the higher bytes.
constexpr uint32_t Tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

// The reference is the address in this process where the code's bytecode block begins, or 0 when
// there is no code, no buffer or no bytecode. Code that shares a block gets the block's start
// here, not its own entry; WriteScripts adds the entry offset itself.
uint64_t ReferenceOf(const CCode* code)
{
    if (code == nullptr || code->m_pVM == nullptr) return 0;
    return uint64_t(reinterpret_cast<uintptr_t>(code->m_pVM->m_pCode));
}

void WriteCode(DebugReply& reply)
{
    // This count goes out before the walk and is not patched afterwards, so g_CodeListCount must
    // equal the length of the list. The local tally serves the log line only.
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
    if (Debug_TellsOfRequest()) g_pDebugConsole->Output("%d code buffers added (%d)\n", written, int(reply.Size()));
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
        // An index of -1 is followed directly by the name. Otherwise two addresses come in
        // between, the block's start and the script's own entry: a block at 0x1000 with an entry
        // offset of 0x40 sends 0x1000 and 0x1040. Code without bytecode sends 0 twice, so that a
        // bare offset is not taken for an address.
        if (index >= 0) {
            const uint64_t start = ReferenceOf(code);
            reply.U64(start);
            reply.U64(start != 0 ? start + uint64_t(code->m_entryOffset) : 0);
        }
        reply.Text(script != nullptr ? script->m_pName : nullptr);
    }
}

// u32 index, u64 reference and the name of a code object; index -1 and
// reference 0 for none.
void WriteCodeRef(DebugReply& reply, const CCode* code)
{
    reply.U32(code != nullptr ? uint32_t(code->m_codeIndex) : kNone);
    reply.U64(ReferenceOf(code));
}

void WriteObjects(DebugReply& reply)
{
    // The number of objects is known only after the hash has been walked, so a word is held open
    // here and patched at the end. Without a hash it becomes 0.
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    HashIterator<CObject> it;
    for (CObject* object = ObjectHash != nullptr ? HashIterator_Begin(it, ObjectHash) : nullptr; object != nullptr;
         object = HashIterator_Next(it)) {
        reply.U32(uint32_t(object->index));
        reply.U32(object->flags & kObjectFlagsSent);
        reply.U32(uint32_t(object->sprite_index));
        reply.U32(uint32_t(object->mask_index));
        reply.U32(uint32_t(object->depth));
        reply.U32(uint32_t(object->parent_index));
        reply.Text(object->name);
        // Each kind of event is sent as a counted list of its own, empty ones included: a list
        // carries no kind number and is told apart by its place alone. Subtypes may be sparse, so
        // with handlers only at 0 and 10 the list is a count of 2 and the entries for 0 and 10.
        for (const CObjectEventArray& events : object->events) {
            const size_t handlers = reply.Placeholder();
            uint32_t present = 0;
            for (int32_t subtype = 0; subtype < events.count; ++subtype) {
                const CEvent* event = events.events[subtype];
                if (event == nullptr || !event->HasCode() || event->m_pCode == nullptr) continue;
                reply.U32(uint32_t(subtype));
                WriteCodeRef(reply, event->m_pCode);
                reply.Text(event->m_pCode->m_pName);
                ++present;
            }
            reply.PatchU32(handlers, present);
        }
        ++written;
    }
    reply.PatchU32(count, written);
}

// Per named slot s32 base + slot and the name; the globals sent are recorded.
void WriteNameTable(DebugReply& reply, const VariableNameTable& table, int32_t base, bool globals)
{
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    // The record has to exist before the loop marks slots in it, as Debug_MarkGlobalNameSent
    // stores nothing without one.
    if (globals) Debug_ResetGlobalNamesSent(table.GetCount());
    for (int i = 0; i < table.GetCount(); ++i) {
        const char* name = table.Get(i);
        // Unnamed slots are left out, hence the patched count. They also stay unmarked, so under
        // the newer runtime model Debug_WriteGlobals still looks up the name when it first sends
        // the value.
        if (name == nullptr) continue;
        // The base keeps the two tables apart: slot 7 goes out as 7 for a global and as 100007 for
        // an instance variable.
        reply.S32(base + i);
        reply.Text(name);
        if (globals) Debug_MarkGlobalNameSent(i);
        ++written;
    }
    reply.PatchU32(count, written);
}

void WriteStrings(DebugReply& reply)
{
    const std::vector<uint32_t>& records = g_GameDataHeader.stringRecords;
    // The texts below follow in record order, so the text at position i belongs to the record at
    // index i of the table at this address. An empty table sends 0 instead of whatever data()
    // gives for an empty vector.
    reply.U64(records.empty() ? 0 : uint64_t(reinterpret_cast<uintptr_t>(records.data())));
    reply.U32(uint32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) reply.Text(Bytecode_String(int32_t(i)));
}

void WriteRooms(DebugReply& reply)
{
    const int32_t rooms = Room_Count();
    reply.U32(uint32_t(rooms));
    // A missing room still takes its place, with no code and a count of 0, so that a position in
    // this list is the room's index.
    for (int32_t i = 0; i < rooms; ++i) {
        const CRoom* room = Room_Get(i);
        reply.Text(room != nullptr ? room->m_Name.c_str() : nullptr);
        // Only a room with numbered code gets index and address. Otherwise the index -1 stands
        // alone, without the 8-byte address that WriteCodeRef would add.
        if (room != nullptr && room->m_pCode != nullptr && room->m_pCode->m_codeIndex >= 0)
            WriteCodeRef(reply, room->m_pCode);
        else reply.U32(kNone);
        const size_t count = reply.Placeholder();
        uint32_t written = 0;
        if (room != nullptr) {
            for (const RoomInstanceRecord& record : room->m_InstanceRecords) {
                const CCode* code = Code_GetByIndex(record.creationCode);
                // Instances without an object or without creation code are skipped, so the count
                // is patched in after the loop.
                if (record.objectIndex < 0 || code == nullptr) continue;
                WriteCodeRef(reply, code);
                // The creation code's name comes with a debug-information
                // file, which this runner does not hand to the debugger.
                reply.Text(nullptr);
                reply.U32(uint32_t(record.objectIndex));
                ++written;
            }
        }
        reply.PatchU32(count, written);
    }
}

void WriteTimeLines(DebugReply& reply)
{
    const int32_t lines = TimeLine_Count();
    reply.U32(uint32_t(lines));
    for (int32_t i = 0; i < lines; ++i) {
        const CTimeLine* line = TimeLine_Get(i);
        reply.Text(TimeLine_GetName(i));
        const int32_t moments = line != nullptr ? line->GetMomentCount() : 0;
        reply.U32(uint32_t(moments));
        for (int32_t k = 0; k < moments; ++k) {
            const TimeLineMoment* moment = line->GetMoment(k);
            // The event of a moment takes precedence, and the script index is looked up only
            // without one. When neither leads to code, WriteCodeRef still sends index -1 and
            // address 0, so a moment takes 16 bytes either way.
            const CScript* script = moment->event == nullptr ? Script_Get(moment->script) : nullptr;
            reply.U32(uint32_t(moment->time));
            WriteCodeRef(reply, moment->event != nullptr ? moment->event->m_pCode
                                : script != nullptr        ? script->m_pCode
                                                           : nullptr);
        }
    }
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
    WriteNameTable(reply, g_GlobalVariableNames, 0, true);
    WriteNameTable(reply, g_InstanceVariableNames, kVariableSlotBase, false);
    reply.U32(uint32_t(g_LocalVariableNameCount));
    // Locals are numbered afresh for each code: the first of every table is 200000, the third
    // 200002. A number therefore identifies a variable only together with the code name sent ahead
    // of it.
    for (int t = 0; t < g_LocalVariableNameCount; ++t) {
        const LocalVariableNames& table = g_pLocalVariableNames[t];
        reply.Text(table.codeName);
        reply.U32(uint32_t(table.count));
        for (int i = 0; i < table.count; ++i) {
            reply.S32(200000 + i);
            reply.Text(table.names[i]);
        }
    }
    if (!g_NewerRuntimeModel) WriteStrings(reply);
}

} // namespace

// Sections follow one another as a tag and its content, with no length in between, so a reader
// must take each one apart completely to find the next. A changed field or order in any writer
// shifts everything behind it. Writing the packet also has a lasting effect: the FUNC section
// makes the record of sent global names anew, which later decides what Debug_WriteGlobals sends.
void Debug_WriteGameStructure(DebugReply& reply)
{
    reply.U32(Tag("VER_"));
    reply.U32(kProtocolVersion);
    reply.U32(kLinuxOSType);
    reply.U32(Tag("CODE"));
    WriteCode(reply);
    reply.U32(Tag("OBJ_"));
    WriteObjects(reply);
    reply.U32(Tag("SCRT"));
    WriteScripts(reply);
    reply.U32(Tag("FUNC"));
    WriteNames(reply);
    reply.U32(Tag("CCOD"));
    WriteRooms(reply);
    reply.U32(Tag("TMLN"));
    WriteTimeLines(reply);
}
