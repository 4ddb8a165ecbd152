/*
 * Keeps the global list of time lines and moves each running instance along its own.
 * Event_TimelinePass walks the active instances of the room, StepInstance works out which moments
 * the position passes, and Timeline_PerformMoment runs them one at a time. The code of a moment
 * may delete time lines, moments or instances, so the list is asked again by index for each moment
 * and after the last one.
 */
#include "world/TimeLine_Main.h"

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Script_Main.h"
#include "foundation/ByteReader.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "world/Asset_List.h"
#include "world/Event_Passes.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Class.h"

namespace {

AssetList<CTimeLine> s_timeLines;

} // namespace

void TimeLine_Init()
{
    s_timeLines.Clear();
    Event_SetTimeLineStepper(Event_TimelinePass);
}

void TimeLine_FreeAll()
{
    s_timeLines.Clear();
}

bool TimeLine_Load(ByteReader& chunk)
{
    // Init comes first, so the pass is installed and the old list gone even when the load fails.
    TimeLine_Init();
    return s_timeLines.Load(chunk, "TMLN", [](ByteReader& record, const ByteReader& data, CTimeLine& timeLine) {
        return timeLine.LoadFromChunk(record, data);
    });
}

int32_t TimeLine_Count()
{
    return s_timeLines.Count();
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Get(index) != nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    return s_timeLines.Name(index);
}

int32_t TimeLine_Find(const char* name)
{
    return s_timeLines.Find(name);
}

CTimeLine* TimeLine_Get(int32_t index)
{
    return s_timeLines.Get(index);
}

int32_t TimeLine_Add()
{
    return s_timeLines.Append(std::make_unique<CTimeLine>(), "__newtimeline");
}

bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    auto& slots = s_timeLines.Slots();
    // With three time lines, deleting index 0 moves 1 to 0 and 2 to 1, and slot 2 becomes the
    // empty one.
    slots.erase(slots.begin() + index);
    slots.emplace_back();  // the list keeps its length
    return true;
}

void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t index, int32_t k)
{
    // Tested for each moment, so once one asks for a room change the rest of that step's moments
    // do nothing.
    if (g_PendingRoomChange != kRoomChangeNone) return;
    const CTimeLine* timeLine = TimeLine_Get(index);
    const TimeLineMoment* moment = timeLine != nullptr ? timeLine->GetMoment(k) : nullptr;
    if (moment == nullptr || (moment->event == nullptr && moment->script < 0)) return;
    const CurrentEventScope event(index, EVENT_TIMELINE, moment->time);
    // This copy is the second owner that keeps the handler alive; `moment` points into the vector
    // and may be stale once game code has run.
    const std::shared_ptr<CEvent> handler = moment->event;
    const int32_t script = moment->script;
    if (handler != nullptr) {
        CEvent_Execute(handler.get(), self, other);
    } else {
        RValue result;
        RValue_SetUndefined(&result);
        Script_Perform(script, self, other, 0, &result, nullptr);
        RValue_Release(&result);
    }
}

namespace {

void StepInstance(CInstance* instance)
{
    const int32_t index = instance->timeline_index;
    const CTimeLine* timeLine = TimeLine_Get(index);
    if (timeLine == nullptr || timeLine->GetMomentCount() == 0) return;
    const double p = instance->timeline_position;
    const double s = instance->timeline_speed;
    if (s > 0.0) {
        // Moving forward covers p up to but not including p + s: from 4 at speed 2, steps 4 and 5
        // run and 6 waits for the next pass. Both bounds are fixed before a moment runs.
        const int32_t end = timeLine->FirstMomentFrom(p + s);
        for (int32_t k = timeLine->FirstMomentFrom(p); k < end; ++k)
            Timeline_PerformMoment(instance, instance, index, k);
    } else if (s == 0.0) {
        const int32_t end = timeLine->FirstMomentFrom(p);
        for (int32_t k = timeLine->FirstMomentFrom(instance->timeline_positionprevious); k < end; ++k)
            Timeline_PerformMoment(instance, instance, index, k);
    } else {
        const int32_t end = timeLine->FirstMomentFrom(p + s);
        for (int32_t k = timeLine->LastMomentUpTo(p); k > end; --k)
            Timeline_PerformMoment(instance, instance, index, k);
    }
    // A moment may have moved the position itself; that move stands.
    if (double(instance->timeline_position) == p) instance->timeline_position = float(p + s);
    instance->timeline_positionprevious = float(p);
    // The moment's code may have deleted or emptied the time line.
    const CTimeLine* now = TimeLine_Get(index);
    if (instance->timeline_loop == 0 || now == nullptr || now->GetMomentCount() == 0) return;
    // The wrap needs the position beyond the last step, not on it: with the last step at 10 and
    // speed 1, position 10 stays so that its moment runs next pass, and 11 becomes 0.
    const float last = float(now->GetMomentTime(now->GetMomentCount() - 1));
    if (s < 0.0 && instance->timeline_position < 0.0f) instance->timeline_position = last;
    else if (s >= 0.0 && instance->timeline_position > last) instance->timeline_position = 0.0f;
}

} // namespace

void Event_TimelinePass()
{
    if (Run_Room == nullptr) return;
    // Instances that a moment creates during this pass are newer than this number and wait for the
    // next one.
    const int64_t pass = PassCounter_Take();
    for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;) {
        // Read before the step, because the moment's code may take the instance out of the list.
        CInstance* next = instance->room_list_next;
        if (Instance_IsLive(instance) && !Instance_MadeAfterPass(instance, pass) &&
            instance->timeline_running != 0 && instance->timeline_index >= 0)
            StepInstance(instance);
        instance = next;
    }
}
