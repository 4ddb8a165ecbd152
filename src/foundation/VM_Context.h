// The interpreter's globals that the object model and the compiled game code
// share: the owner context stack that tells copy-on-write arrays who writes
// them, the argument globals of the running call, and the trace switch. All of
// it belongs to the main thread.
#pragma once

#include "foundation/RValue.h"

class VVObjectBase;

// The interpreter's trace switch ("-vmtrace", debug_event "VMTraceOn").
extern bool VM_TraceFlag;
// The interpreter's bad-reference switch (debug_event "VMBadRefsIgnore"):
// while set, script-object accesses through bad references give undefined
// instead of throwing.
extern bool VM_IgnoreBadRefs;

// The object whose variable is being written. Pushes happen only while the
// object-model flag is set; a pop on an empty stack does nothing.
void ContextStack_Push(VVObjectBase* object);
void ContextStack_Pop();
VVObjectBase* ContextStack_Top();

// Pushes on construction and pops on destruction, also when an exception unwinds.
class ContextStackScope {
public:
    explicit ContextStackScope(VVObjectBase* object) { ContextStack_Push(object); }
    ~ContextStackScope() { ContextStack_Pop(); }
    ContextStackScope(const ContextStackScope&) = delete;
    ContextStackScope& operator=(const ContextStackScope&) = delete;
};

// The arguments of the running script or builtin call: the address of
// argument 0 and the count. Every call saves them and puts them back.
extern RValue* Script_CurrentArgs;
extern int Script_CurrentArgCount;

// Makes the given arguments current for its lifetime.
class ArgumentGlobalsScope {
public:
    ArgumentGlobalsScope(RValue* args, int count)
        : m_pSavedArgs(Script_CurrentArgs), m_savedCount(Script_CurrentArgCount)
    {
        Script_CurrentArgs = args;
        Script_CurrentArgCount = count;
    }
    ~ArgumentGlobalsScope()
    {
        Script_CurrentArgs = m_pSavedArgs;
        Script_CurrentArgCount = m_savedCount;
    }
    ArgumentGlobalsScope(const ArgumentGlobalsScope&) = delete;
    ArgumentGlobalsScope& operator=(const ArgumentGlobalsScope&) = delete;

private:
    RValue* m_pSavedArgs;
    int m_savedCount;
};
