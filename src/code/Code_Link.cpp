#include "code/Code_Link.h"

#include <cstdio>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Names.h"
#include "foundation/Console.h"

namespace {

GameLinkRecord* s_pLinkRecord = nullptr;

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

void Code_BuiltinNotImplemented(RValue& result, CInstance* self, CInstance* other, int argc,
                                RValue* args)
{
    char message[128];
    std::snprintf(message, sizeof(message), "builtin %s is not implemented",
                  Function_CurrentName());
    Error_ReportRuntime(message, false);
}
