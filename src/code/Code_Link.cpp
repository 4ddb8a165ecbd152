#include "code/Code_Link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Names.h"
#include "foundation/Console.h"

namespace {

GameLinkRecord* s_pLinkRecord = nullptr;
CodeBindingRefusals s_refusals;

void NoteRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NoteRefusal(const char* format, ...)
{
    if (s_refusals.count++ > 0) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_refusals.first = text;
}

// A binding of a kind, and an entry of that kind, as the refusals name them.
const char* BindingName(LinkCodeKind kind)
{
    switch (kind) {
    case LinkCodeKind::ObjectEvent: return "an object event";
    case LinkCodeKind::RoomCreation: return "room creation code";
    case LinkCodeKind::InstanceCreation: return "instance creation code";
    case LinkCodeKind::GlobalInit: return "global initialisation";
    case LinkCodeKind::Script: return "a script";
    }
    return "code";
}

const char* EntryName(LinkCodeKind kind)
{
    switch (kind) {
    case LinkCodeKind::ObjectEvent: return "the object event";
    case LinkCodeKind::RoomCreation: return "the room creation code";
    case LinkCodeKind::InstanceCreation: return "the instance creation code";
    case LinkCodeKind::GlobalInit: return "the global initialisation";
    case LinkCodeKind::Script: return "the script";
    }
    return "the code of unknown kind";
}

// The compiled code numbers global and instance variables in one slot space,
// and the global-name table holds a name for every slot: a name's first
// position there is its slot, also for an instance variable that shares a
// global's name. (The flat list of the older layout would number names by
// first use instead, and drift by one after each shared name.)
// -1 for a name that is neither a builtin variable nor one of the slots: the
// compiled code would reach a variable nobody keeps.
int32_t LinkVariableId(const char* name)
{
    if (name == nullptr) return -1;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) return builtin;
    const int position = Variable_FindGlobalName(name);
    if (position >= 0) return kVariableSlotBase + position;
    return -1;
}

// -1 for a name that is no script, extension function or builtin: the
// compiled code would call something nobody provides.
int32_t LinkFunctionId(const char* name)
{
    int id = -1;
    return Function_Find(name, &id) ? id : -1;
}

} // namespace

void Code_SetLinkRecord(GameLinkRecord* record)
{
    s_pLinkRecord = record;
    CallFrame_SetHeadAddress(record != nullptr ? record->callStackHead : nullptr);
    if (record != nullptr) g_CodeCount = record->codeCount;
}

GameLinkRecord* Code_LinkRecord()
{
    return s_pLinkRecord;
}

bool Code_ResolveLinkNames(GameLinkRecord* record)
{
    if (record == nullptr) return true;
    bool resolved = true;
    if (record->variableNames != nullptr) {
        for (LinkNameEntry** entry = record->variableNames; *entry != nullptr; ++entry) {
            (*entry)->id = LinkVariableId((*entry)->name);
            if ((*entry)->id >= 0) continue;
            g_pDebugConsole->Output("The compiled game's variable %s is not known to the runner\n",
                                    (*entry)->name != nullptr ? (*entry)->name : "");
            resolved = false;
        }
    }
    if (record->builtinNames != nullptr) {
        for (LinkNameEntry** entry = record->builtinNames; *entry != nullptr; ++entry) {
            (*entry)->id = LinkFunctionId((*entry)->name);
            if ((*entry)->id >= 0) continue;
            g_pDebugConsole->Output("The compiled game's function %s is not known to the runner\n",
                                    (*entry)->name != nullptr ? (*entry)->name : "");
            resolved = false;
        }
    }
    return resolved;
}

const LinkCodeEntry* Code_CompiledEntry(int32_t codeIndex, LinkCodeKind kind)
{
    const GameLinkRecord* record = s_pLinkRecord;
    if (record == nullptr || record->codeTable == nullptr || codeIndex < 0) return nullptr;
    const char* bound = BindingName(kind);
    if (codeIndex >= record->codeCount) {
        NoteRefusal("%s is bound to code index %d, past the executable's %d code entries", bound,
                    codeIndex, record->codeCount);
        return nullptr;
    }
    const LinkCodeEntry* entry = &record->codeTable[codeIndex];
    if (entry->kind != kind) {
        NoteRefusal("%s is bound to code index %d, %s %s", bound, codeIndex,
                    EntryName(entry->kind), entry->name != nullptr ? entry->name : "");
        return nullptr;
    }
    return entry;
}

CodeBindingRefusals Code_TakeBindingRefusals()
{
    return std::exchange(s_refusals, CodeBindingRefusals{});
}

std::string Code_ChunkMismatch(const GameLinkRecord* record)
{
    if (!g_CompiledCode || record == nullptr || record->codeTable == nullptr ||
        !Code_ChunkPresent())
        return {};
    char text[320];
    const int32_t count = Code_ChunkCount();
    if (count != record->codeCount) {
        std::snprintf(text, sizeof(text), "it has %d code entries, the executable %d", count,
                      record->codeCount);
        return text;
    }
    for (int32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (!Code_ChunkEntryName(i, &name)) {
            std::snprintf(text, sizeof(text), "its code entry %d lies outside the game data", i);
            return text;
        }
        const char* own = record->codeTable[i].name != nullptr ? record->codeTable[i].name : "";
        if (name == nullptr) name = "";
        if (std::strcmp(name, own) == 0) continue;
        std::snprintf(text, sizeof(text), "code entry %d is %s, the executable's %s", i, name, own);
        return text;
    }
    return {};
}

void Code_BuiltinNotImplemented(RValue& result, CInstance* self, CInstance* other, int argc,
                                RValue* args)
{
    char message[128];
    std::snprintf(message, sizeof(message), "builtin %s is not implemented",
                  Function_CurrentName());
    Error_ReportRuntime(message, false);
}
