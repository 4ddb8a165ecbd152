#include "world/Event_Perform.h"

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

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    int32_t owner = objectIndex;
    CEvent* handler = Event_FindHandler(objectIndex, type, subtype, &owner);
    if (handler == nullptr) return;

    if (++g_EventNesting > kEventNestingLimit) {
        Error_ReportRuntime(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
        --g_EventNesting;
        return;
    }
    const int32_t savedObject = g_CurrentEventObject;
    const int32_t savedType = g_CurrentEventType;
    const int32_t savedNumber = g_CurrentEventNumber;
    g_CurrentEventObject = owner;
    g_CurrentEventType = type;
    g_CurrentEventNumber = subtype;

    CEvent_Execute(handler, self, other);

    --g_EventNesting;
    g_CurrentEventObject = savedObject;
    g_CurrentEventType = savedType;
    g_CurrentEventNumber = savedNumber;
}

void Event_PerformFiltered(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type,
                           int32_t subtype)
{
    if (type == EVENT_CLEANUP) {
        if (!g_ErrorFlag) PerformEvent(self, other, objectIndex, type, subtype);
        return;
    }
    if (PassesRoomChangeFilter(self, type)) PerformEvent(self, other, objectIndex, type, subtype);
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
