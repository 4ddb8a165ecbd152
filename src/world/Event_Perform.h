// Performing one event on an instance: the handler found along the parent
// chain runs with the event context set (the current-event globals), nested
// at most kEventNestingLimit deep; and the filters that hold back events
// while a room change is pending. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "world/Event_Lists.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"

class CEvent;

constexpr int32_t kEventNestingLimit = 32;
constexpr int32_t EVENT_TIMELINE = 100000;
// How many places ahead of the instance being handled a walk starts loading one.
// A short handler takes a few nanoseconds while a line from memory takes a
// hundred or more: in a room too large for the caches a load started only a
// few places ahead is still on its way when its instance comes up.
constexpr size_t kEventWalkAhead = 16;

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

// A relative setting of an action lasts until the end of the event that made
// it: each handler starts with the flag clear, and the flag is what it was
// before once the handler (or a listed pass) ends.
class RelativeFlagScope {
public:
    RelativeFlagScope() : m_saved(g_ArgumentRelative) { g_ArgumentRelative = false; }
    ~RelativeFlagScope() { g_ArgumentRelative = m_saved; }
    RelativeFlagScope(const RelativeFlagScope&) = delete;
    RelativeFlagScope& operator=(const RelativeFlagScope&) = delete;

private:
    const bool m_saved;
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

// A walk over the object's instances, in list order: live ones not made
// after the pass began. Instances appended during the walk are left out by
// the stamp test, so the list is walked as it stands. The walk keeps its view
// of the list while the event walks' epoch stays where it was (every change of
// an object's instances moves it on), and looks again after it moved:
//     for (EventInstanceWalk walk(definition, pass); CInstance* instance = walk.Next();) {
//         ...handle the instance...
//         walk.Handled(instance);
//     }
class EventInstanceWalk {
public:
    EventInstanceWalk(const CObject* definition, int64_t pass)
        : m_listed(definition->instance_array), m_pass(pass), m_seen(g_EventWalkEpoch),
          m_items(m_listed.Data()), m_at(m_items)
    {
        Ends(m_listed.GetCount());
    }
    EventInstanceWalk(const EventInstanceWalk&) = delete;
    EventInstanceWalk& operator=(const EventInstanceWalk&) = delete;

    // The next instance to handle; null at the end of the list.
    CInstance* Next()
    {
        for (;;) {
            // Instances a few places on are fetched while this one's handler
            // runs; only the last few places can be the end.
            if (m_at < m_aheadEnd) [[likely]] Instance_Prefetch(m_at[kEventWalkAhead]);
            else if (m_at >= m_end) return nullptr;
            CInstance* instance = *m_at++;
            if (Instance_IsLive(instance) && !Instance_MadeAfterPass(instance, m_pass)) return instance;
        }
    }

    // Nothing moved the epoch on since the walk last looked at the list.
    bool Unchanged() const { return g_EventWalkEpoch == m_seen; }

    // After the instance Next gave was handled.
    void Handled(const CInstance* instance)
    {
        if (Unchanged()) return;
        // A handler that makes an instance may move the array; when it took
        // this instance or one before it off the list, the next one has moved
        // into this place.
        m_seen = g_EventWalkEpoch;
        size_t next = size_t(m_at - m_items);
        m_items = m_listed.Data();
        const size_t count = m_listed.GetCount();
        if (next > count || m_items[next - 1] != instance) --next;
        m_at = m_items + std::min(next, count);
        Ends(count);
    }

private:
    // The end of the list, and the end of the places that have one
    // kEventWalkAhead places on.
    void Ends(size_t count)
    {
        m_end = m_items + count;
        m_aheadEnd = m_items + (count > kEventWalkAhead ? count - kEventWalkAhead : 0);
    }

    const SPackedList<CInstance>& m_listed;
    const int64_t m_pass;
    uint64_t m_seen;
    CInstance* const* m_items;
    CInstance* const* m_at;
    CInstance* const* m_end = nullptr;
    CInstance* const* m_aheadEnd = nullptr;
};

// Calls fn(instance) for each instance an EventInstanceWalk of the object visits.
template <typename Fn>
void Event_ForEachInstanceOf(const CObject* definition, int64_t pass, Fn&& fn)
{
    for (EventInstanceWalk walk(definition, pass); CInstance* instance = walk.Next();) {
        fn(instance);
        walk.Handled(instance);
    }
}

// A listed pass's walk over one object's instances calls the handler it found
// last straight, with no lookup, for every instance of that object while no
// definition changes, no room change is pending and code runs; any other
// instance goes the whole way, as Event_PerformOnInstance would take it.
// Compiled handlers may come with a walk of their own, made by
// Event_WalkCompiled, which calls the handler directly.
class EventListedRun;
struct EventHandlerFound {
    int32_t index;             // the object it was found for
    bool current;              // false when handlers changed since it was found
    CompiledEventFn compiled;  // null: no straight call
};
EventHandlerFound Event_ListedFound(const EventListedRun* run);
// The whole way for one instance; what was found after it.
EventHandlerFound Event_ListedPerform(EventListedRun* run, CInstance* instance);

// Call::Takes(compiled) tells the compiled functions Call::Call(compiled,
// instance) calls straight.
// Whether a found handler is called straight is settled once, when it is
// found: the walk keeps the object index then (-1, no object's, for no
// straight calls), so that each instance needs one test besides its place in
// the list. Anything that could end the straight calls, or move the list,
// moves the event walks' epoch on: one test after each straight call tells
// both. The code-execution flag is a start-up setting that no handler changes.
template <typename Call>
void Event_WalkListed(EventListedRun* run, const CObject* definition, int64_t pass)
{
    auto straightFor = [](const EventHandlerFound& found) -> int32_t {
        const bool straight = found.current && Call::Takes(found.compiled) && g_CodeExecutionFlag &&
                              g_PendingRoomChange == kRoomChangeNone;
        return straight ? found.index : -1;
    };
    EventHandlerFound found = Event_ListedFound(run);
    // Kept apart so that each instance's test reads them as they are.
    int32_t index = straightFor(found);
    CompiledEventFn compiled = found.compiled;
    for (EventInstanceWalk walk(definition, pass); CInstance* instance = walk.Next();) {
        if (instance->object_index == index) [[likely]] {
            g_ErrorFlag = false;
            g_ArgumentRelative = false;
            Call::Call(compiled, instance);
            if (walk.Unchanged()) [[likely]] continue;
            // The next instance goes the whole way, which finds afresh.
            index = -1;
        } else {
            found = Event_ListedPerform(run, instance);
            index = straightFor(found);
            compiled = found.compiled;
        }
        walk.Handled(instance);
    }
}

// The walk of a compiled event handler (a CompiledEventWalkFn).
template <CompiledEventFn Handler>
void Event_WalkCompiled(EventListedRun* run, const CObject* definition, int64_t pass)
{
    struct Direct {
        static bool Takes(CompiledEventFn compiled) { return compiled == Handler; }
        static void Call(CompiledEventFn, CInstance* instance) { Handler(instance, instance); }
    };
    Event_WalkListed<Direct>(run, definition, pass);
}

// Calls fn(definition) for each object listed for (type, subtype), in list
// order. Objects without a definition are skipped.
template <typename Fn>
void Event_ForEachListedObject(int32_t type, int32_t subtype, Fn&& fn)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= kEventSubtypeCount) return;
    // Read afresh each round: a handler may rebuild the lists.
    for (int32_t i = 0; i < EventObjectList[type][subtype].count; ++i) {
        const CObject* definition = Object_Get(EventObjectList[type][subtype].objects[i]);
        if (definition != nullptr) fn(definition);
    }
}

// Calls fn(instance) for the instances of each object listed for (type,
// subtype), in list order, as Event_ForEachInstanceOf walks them.
template <typename Fn>
void Event_ForEachListed(int32_t type, int32_t subtype, int64_t pass, Fn&& fn)
{
    Event_ForEachListedObject(type, subtype,
                              [&](const CObject* definition) { Event_ForEachInstanceOf(definition, pass, fn); });
}

// Installs Event_PerformOnInstance as the world's event performer.
void Event_InstallPerformer();
