// Performing one event on an instance: the handler found along the parent
// chain runs with the event context set (the current-event globals), nested
// at most kEventNestingLimit deep; and the filters that hold back events
// while a room change is pending. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code/Code_Error.h"
#include "world/Event_Lists.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"

class CEvent;

constexpr int32_t kEventNestingLimit = 32;
constexpr int32_t EVENT_TIMELINE = 100000;
// How many places ahead of the instance being handled a walk starts loading one.
constexpr size_t kEventWalkAhead = 4;

// PerformEvent calls in progress.
extern int32_t g_EventNesting;

// Names an event in the current-event globals for the scope's life and puts
// the names it found back at its end, so that nested events leave the outer
// one's context as they found it.
class CurrentEventScope {
public:
    CurrentEventScope(int32_t object, int32_t type, int32_t number)
        : m_object(g_CurrentEventObject), m_type(g_CurrentEventType), m_number(g_CurrentEventNumber)
    {
        g_CurrentEventObject = object;
        g_CurrentEventType = type;
        g_CurrentEventNumber = number;
    }
    ~CurrentEventScope()
    {
        g_CurrentEventObject = m_object;
        g_CurrentEventType = m_type;
        g_CurrentEventNumber = m_number;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    const int32_t m_object, m_type, m_number;
};

// Runs the handler's code for (self, other); its result is discarded.
void CEvent_Execute(CEvent* handler, CInstance* self, CInstance* other);

// Runs the handler of (type, subtype) found from the object index for
// (self, other), with the event context set and restored around it.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent, except clean-up while the error flag is raised, and, while a
// room change is pending, anything but create, destroy, alarm, other and
// pre-create, or for an instance that is not persistent in a room that is not.
void Event_PerformFiltered(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type,
                           int32_t subtype);
// Event_PerformFiltered with self's object; nothing for a null self.
void Event_PerformOnInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// Every live instance of the running room, each as its own other; nothing
// while a room change is pending.
void Event_PerformOnAll(int32_t type, int32_t subtype);
// Event_PerformOnInstance(instance, instance, type, subtype) for each
// instance Event_ForEachListed visits, finding each object's handler once.
void Event_PerformListed(int32_t type, int32_t subtype, int64_t pass);
// Delivers an asynchronous result (other 60-64, 67, 69-75) to every listed
// instance, unfiltered; any other subtype is not delivered here.
void Async_DispatchEvent(int32_t subtype);

// Calls fn(instance) for the object's instances, in list order: live ones
// not made after the pass began. Instances appended during the walk are left
// out by the stamp test, so the list is walked as it stands. The walk keeps
// its view of the list while no handler changes it, and looks again after
// one did.
template <typename Fn>
void Event_ForEachInstanceOf(const CObject* definition, int64_t pass, Fn&& fn)
{
    const SPackedList<CInstance>& listed = definition->instance_array;
    uint32_t seen = listed.Changes();
    CInstance* const* items = listed.Data();
    size_t count = listed.GetCount();
    for (size_t n = 0; n < count; ++n) {
        CInstance* instance = items[n];
        // Instances a few places on are fetched while this one's handler runs.
        if (n + kEventWalkAhead < count) Instance_Prefetch(items[n + kEventWalkAhead]);
        if (!Instance_IsLive(instance) || Instance_MadeAfterPass(instance, pass)) continue;
        fn(instance);
        if (listed.Changes() == seen) continue;
        // A handler that makes an instance may move the array; when it took
        // this instance or one before it off the list, the next one has moved
        // into this place.
        seen = listed.Changes();
        items = listed.Data();
        count = listed.GetCount();
        if (n >= count || items[n] != instance) --n;
    }
}

// Calls fn(instance) for the instances of each object listed for (type,
// subtype), in list order, as Event_ForEachInstanceOf walks them. Objects
// without a definition are skipped.
template <typename Fn>
void Event_ForEachListed(int32_t type, int32_t subtype, int64_t pass, Fn&& fn)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= kEventSubtypeCount) return;
    // Read afresh each round: a handler may rebuild the lists.
    for (int32_t i = 0; i < EventObjectList[type][subtype].count; ++i) {
        const CObject* definition = Object_Get(EventObjectList[type][subtype].objects[i]);
        if (definition != nullptr) Event_ForEachInstanceOf(definition, pass, fn);
    }
}

// Installs Event_PerformOnInstance as the world's event performer.
void Event_InstallPerformer();
