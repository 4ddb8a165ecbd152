#include "world/Event_Perform.h"

#include <iterator>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "foundation/Shell_Services.h"
#include "world/Event_Class.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

int32_t g_EventNesting = 0;

namespace {

bool RunningRoomPersistent()
{
    return Run_Room != nullptr && Run_Room->m_Persistent;
}

bool PassesRoomChangeFilter(const CInstance* self, int32_t type)
{
    if (g_PendingRoomChange == kRoomChangeNone) return true;
    if (!(self != nullptr && self->persistent) && !RunningRoomPersistent()) return false;
    switch (type) {
    case EVENT_CREATE:
    case EVENT_DESTROY:
    case EVENT_ALARM:
    case EVENT_OTHER:
    case EVENT_PRECREATE:
        return true;
    default:
        return false;
    }
}

bool IsDeliveredAsyncSubtype(int32_t subtype)
{
    return (subtype >= 60 && subtype <= 64) || subtype == 67 || (subtype >= 69 && subtype <= 75);
}

} // namespace

void CEvent_Execute(CEvent* handler, CInstance* self, CInstance* other)
{
    RValue result{};
    Code_ExecuteAndReport(self, other, handler->m_pCode, &result, 0);
    RValue_Release(&result);
}

namespace {

// A handler found for an object, with the compiled function of its code
// when it has one.
struct FoundHandler {
    CEvent* handler = nullptr;
    int32_t owner = -1;
    CompiledEventFn compiled = nullptr;
};

FoundHandler FindHandler(int32_t objectIndex, int32_t type, int32_t subtype)
{
    FoundHandler found;
    found.owner = objectIndex;
    found.handler = Event_FindHandler(objectIndex, type, subtype, &found.owner);
    if (found.handler != nullptr) found.compiled = Code_CompiledEvent(found.handler->m_pCode);
    return found;
}

// Runs a found handler, nested at most kEventNestingLimit deep, with the
// current-event globals naming its owner for the time it runs.
inline void RunHandler(const FoundHandler& found, CInstance* self, CInstance* other, int32_t type,
                       int32_t subtype)
{
    if (++g_EventNesting > kEventNestingLimit) {
        Error_ReportRuntime(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
        --g_EventNesting;
        return;
    }
    const CurrentEventScope event(found.owner, type, subtype);
    const RelativeFlagScope relative;
    if (found.compiled != nullptr) Code_ExecuteCompiled(found.compiled, self, other);
    else CEvent_Execute(found.handler, self, other);
    --g_EventNesting;
}

// What the filter of Event_PerformFiltered lets through.
bool PassesFilter(const CInstance* self, int32_t type)
{
    if (type == EVENT_CLEANUP) return !g_ErrorFlag;
    return PassesRoomChangeFilter(self, type);
}

} // namespace

namespace {

// The handlers found lately, by object and event, kept while no definition
// changes: the passes over all instances perform the same few events (the
// end of an animation, a path's end) on instances of the same few objects,
// most often finding no handler at all.
struct RecentHandler {
    int32_t objectIndex = -1;
    int32_t type = -1;
    int32_t subtype = -1;
    uint32_t version = 0;
    CEvent* handler = nullptr;
    int32_t owner = -1;
};
RecentHandler s_recent[64];

FoundHandler FindRecentHandler(int32_t objectIndex, int32_t type, int32_t subtype)
{
    // A wrong event argument is reported by every lookup.
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0) return FindHandler(objectIndex, type, subtype);
    RecentHandler& slot =
        s_recent[(uint32_t(objectIndex) * 31u + uint32_t(type) * 7u + uint32_t(subtype)) % std::size(s_recent)];
    if (slot.objectIndex != objectIndex || slot.type != type || slot.subtype != subtype ||
        slot.version != g_ObjectHandlerVersion) {
        const FoundHandler found = FindHandler(objectIndex, type, subtype);
        slot = {objectIndex, type, subtype, g_ObjectHandlerVersion, found.handler, found.owner};
        return found;
    }
    // The code a handler runs is read afresh: only the lookup is kept.
    FoundHandler found;
    found.handler = slot.handler;
    found.owner = slot.owner;
    if (found.handler != nullptr) found.compiled = Code_CompiledEvent(found.handler->m_pCode);
    return found;
}

} // namespace

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    const FoundHandler found = FindRecentHandler(objectIndex, type, subtype);
    if (found.handler != nullptr) RunHandler(found, self, other, type, subtype);
}

void Event_PerformFiltered(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type,
                           int32_t subtype)
{
    if (PassesFilter(self, type)) PerformEvent(self, other, objectIndex, type, subtype);
}

void Event_PerformOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (self == nullptr) return;
    Event_PerformFiltered(self, other, self->object_index, type, subtype);
}

void Event_PerformOnAll(int32_t type, int32_t subtype)
{
    if (g_PendingRoomChange != kRoomChangeNone || Run_Room == nullptr) return;
    CInstance* instance = Run_Room->m_Active.GetFirst();
    while (instance != nullptr) {
        CInstance* next = instance->room_list_next;
        if (Instance_IsLive(instance)) Event_PerformFiltered(instance, instance, instance->object_index, type, subtype);
        instance = next;
    }
}

// One listed pass of a handler kind at one nesting level. The nesting count
// and the current-event globals are set for the whole walk and restored after
// it: every handler leaves them as it found them. The handler found for the
// last object index is kept while no definition changes, since the instances
// of one object come together in the walk.
class EventListedRun {
public:
    EventListedRun(int32_t type, int32_t subtype)
        : m_type(type), m_subtype(subtype), m_event(g_CurrentEventObject, type, subtype)
    {
        ++g_EventNesting;
    }
    ~EventListedRun() { --g_EventNesting; }
    EventListedRun(const EventListedRun&) = delete;
    EventListedRun& operator=(const EventListedRun&) = delete;

    // Performs the event on the object's listed instances, through the walk
    // the handler's compiled code comes with when it has one.
    void Walk(const CObject* definition, int64_t pass)
    {
        // Found ahead for the object's own instances; nothing else sees the
        // event object until a handler runs, which finds its own.
        if (definition->index != m_index || m_version != g_ObjectHandlerVersion) Find(definition->index);
        if (m_walk != nullptr) {
            m_walk(this, definition, pass);
            return;
        }
        struct Indirect {
            static bool Takes(CompiledEventFn compiled) { return compiled != nullptr; }
            static void Call(CompiledEventFn compiled, CInstance* instance) { compiled(instance, instance); }
        };
        Event_WalkListed<Indirect>(this, definition, pass);
    }

    // The whole way for one instance: the filters, the lookup, any handler.
    void Perform(CInstance* instance)
    {
        if ((g_PendingRoomChange != kRoomChangeNone || m_type == EVENT_CLEANUP) && !PassesFilter(instance, m_type))
            return;
        if (instance->object_index != m_index || m_version != g_ObjectHandlerVersion) Find(instance->object_index);
        g_ArgumentRelative = false;
        if (m_found.compiled != nullptr) Code_ExecuteCompiled(m_found.compiled, instance, instance);
        else if (m_found.handler != nullptr) CEvent_Execute(m_found.handler, instance, instance);
    }

    // What an instance needs for the straight call; clean-up is filtered for
    // every instance, so it has no compiled function to call straight.
    EventHandlerFound Found() const
    {
        return {m_index, m_version == g_ObjectHandlerVersion, m_type != EVENT_CLEANUP ? m_found.compiled : nullptr};
    }

private:
    void Find(int32_t index)
    {
        m_found = FindHandler(index, m_type, m_subtype);
        m_index = index;
        m_version = g_ObjectHandlerVersion;
        m_walk = m_found.handler != nullptr ? Code_CompiledEventWalk(m_found.handler->m_pCode) : nullptr;
        g_CurrentEventObject = m_found.owner;
    }

    const int32_t m_type, m_subtype;
    // The object is named as each one's handler is found.
    const CurrentEventScope m_event;
    const RelativeFlagScope m_relative;
    int32_t m_index = -1;
    uint32_t m_version = 0;
    FoundHandler m_found;
    CompiledEventWalkFn m_walk = nullptr;
};

EventHandlerFound Event_ListedFound(const EventListedRun* run)
{
    return run->Found();
}

EventHandlerFound Event_ListedPerform(EventListedRun* run, CInstance* instance)
{
    run->Perform(instance);
    return run->Found();
}

void Event_PerformListed(int32_t type, int32_t subtype, int64_t pass)
{
    if (g_EventNesting >= kEventNestingLimit) {
        // Every handler would go past the bound: each is reported as it would be alone.
        Event_ForEachListed(type, subtype, pass,
                            [=](CInstance* instance) { Event_PerformOnInstance(instance, instance, type, subtype); });
        return;
    }
    EventListedRun run(type, subtype);
    Event_ForEachListedObject(type, subtype, [&](const CObject* definition) { run.Walk(definition, pass); });
}

void Async_DispatchEvent(int32_t subtype)
{
    if (!IsDeliveredAsyncSubtype(subtype)) return;
    Event_ForEachListed(EVENT_OTHER, subtype, PassCounter_Take(), [subtype](CInstance* instance) {
        PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, subtype);
    });
}

void Event_InstallPerformer()
{
    World_SetEventPerformer(&Event_PerformOnInstance);
}
