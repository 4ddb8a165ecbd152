// The gesture step, the touch tracks, the one-finger recognisers (undecided,
// tap, double tap, drag) and the event queue with its dispatch.
#include "shell/IO_Gesture.h"

#include <algorithm>
#include <cmath>

#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "shell/IO_GestureClass.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "world/Collision_Main.h"
#include "world/Event_Perform.h"
#include "world/Instance_Main.h"

// Turns the held state and position of each pointer device into gesture events and performs them
// on instances. Gesture_StepAt drives it in a fixed order: old events are dropped, touches are
// sampled into tracks, each gesture's Update advances a small state machine and queues events, the
// queue is dispatched, finished gestures are erased, and only then are new ones begun. A press
// starts undecided and becomes a tap or a drag; a gesture appended during the update loop still
// runs in that step. Everything shares s_gestures, and queued events name instances by id, not by
// pointer.
GestureSettings g_GestureSettings;

namespace {

struct GestureModule {
    std::vector<std::unique_ptr<TouchTrack>> tracks;
    std::vector<std::unique_ptr<CGesture>> gestures;
    std::vector<GestureEventRecord> queue;
    int32_t nextTouchId = 0;
    int32_t nextGestureId = 0;
    int32_t eventData = -1;
    float dpiX = 96.0f, dpiY = 96.0f;
};
GestureModule s_gestures;

bool Held(int32_t device)
{
    return IO_MouseButtonDown(1, device);
}

// Each queued event owns its own map, so the maps must be destroyed before the records that name
// them are cleared.
void DropQueue()
{
    for (const GestureEventRecord& event : s_gestures.queue) DsMap_DestroyIndex(event.map);
    s_gestures.queue.clear();
}

// What the one-finger gestures share: the device, their positions and the
// event map.
class CSingleFingerGesture : public CGesture {
public:
    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

    void TrackTouch(int64_t now)
    {
        // After a release the positions and deltas stay as the last held step left them. The
        // drag's flick test and the end events rely on that.
        if (!Held(device)) return;
        prevX = curX;
        prevY = curY;
        curX = IO_GetMouseX(device);
        curY = IO_GetMouseY(device);
        deltaX = curX - prevX;
        deltaY = curY - prevY;
        // A gesture appended during the update loop gets its first update with lastTime equal to
        // now, so the check keeps that step from dividing by zero.
        if (now > lastTime)
            speed = Gesture_InchDistance(float(deltaX), float(deltaY)) / (float(now - lastTime) / 1000000.0f);
        // The first view found is kept for the gesture's whole life, so a touch that crosses into
        // another view is still converted through the first one.
        if (view == -1) view = Gesture_ViewAt(curX, curY);
    }

    // Builds the map for one event from a current, a previous and the start position, all
    // converted through the same view. The caller must hand the map to Gesture_Post, whose queue
    // destroys it.
    int32_t MakeEventMap(int32_t cx, int32_t cy, int32_t px, int32_t py) const
    {
        float rx, ry, gx, gy, prx, pry, pgx, pgy, srx, sry, sgx, sgy;
        Gesture_ConvertPoint(cx, cy, view, rx, ry, gx, gy);
        Gesture_ConvertPoint(px, py, view, prx, pry, pgx, pgy);
        Gesture_ConvertPoint(startX, startY, view, srx, sry, sgx, sgy);
        const int32_t map = DsMap_CreateIndex();
        const std::pair<const char*, double> values[] = {
            {"gesture", gestureId}, {"touch", device},        {"posX", rx},          {"posY", ry},
            {"rawposX", cx},        {"rawposY", cy},          {"guiposX", gx},       {"guiposY", gy},
            {"diffX", rx - prx},    {"diffY", ry - pry},      {"rawdiffX", cx - px}, {"rawdiffY", cy - py},
            {"guidiffX", gx - pgx}, {"guidiffY", gy - pgy},   {"rawstartposX", startX},
            {"rawstartposY", startY}, {"guistartposX", sgx},  {"guistartposY", sgy},
            {"viewstartposX", srx}, {"viewstartposY", sry},
        };
        for (const auto& [key, value] : values) DsMap_AddReal(map, key, value);
        return map;
    }

    // An event from the current and previous positions, for the instances
    // under the current one.
    void Post(int32_t eventKind, const char* extraKey = nullptr, double extra = 0)
    {
        const int32_t map = MakeEventMap(curX, curY, prevX, prevY);
        if (extraKey != nullptr) DsMap_AddReal(map, extraKey, extra);
        std::vector<int32_t> list;
        Gesture_FindInstances(eventKind, curX, curY, list, false);
        Gesture_Post(eventKind, map, std::move(list));
    }

    // A new gesture of this device at the given position.
    template <typename G>
    void Spawn(int32_t x, int32_t y, int64_t now)
    {
        // Current, previous and start all begin at one point, so the first step distance is
        // measured from there. Gesture_Append sets the id, the state and the times.
        auto next = std::make_unique<G>();
        next->device = device;
        next->curX = next->prevX = next->startX = x;
        next->curY = next->prevY = next->startY = y;
        Gesture_Append(std::move(next), now);
    }

    // The inch length of this step's movement.
    float StepDistance() const { return Gesture_InchDistance(float(deltaX), float(deltaY)); }
    float DistanceFromStart() const
    {
        return Gesture_InchDistance(float(curX - startX), float(curY - startY));
    }

    int32_t device = 0;
    int32_t view = -1;
    int32_t curX = 0, curY = 0, prevX = 0, prevY = 0, startX = 0, startY = 0;
    int32_t deltaX = 0, deltaY = 0;
    float speed = 0.0f;
};

// A drag looks for its instances once, at the start point, and keeps sending to them even when the
// pointer has left them.
class CGestureDrag final : public CSingleFingerGesture {
public:
    CGestureDrag() { kind = 3; }
    void Update(int64_t now) override
    {
        TrackTouch(now);
        if (state == 0) {
            Gesture_FindInstances(kGestureDragStart, startX, startY, instances, false);
            // The list also takes instances that have only a later drag event or the flick event.
            // Each event is posted to the whole list, and DispatchEvents leaves out instances
            // whose object lacks that event.
            for (int32_t k : {kGestureDragging, kGestureDragEnd, kGestureFlick})
                Gesture_FindInstances(k, startX, startY, instances, true);
            Gesture_Post(kGestureDragStart, MakeEventMap(startX, startY, startX, startY), instances);
            state = 1;
            return;
        }
        if (Held(device)) {
            if (curX != prevX || curY != prevY)
                Gesture_Post(kGestureDragging, MakeEventMap(curX, curY, prevX, prevY), instances);
            return;
        }
        // The time runs from the previous step to the step that saw the release, while the
        // distance is that of the last held step. With 96 dpi and 16 ms between steps, 4 pixels
        // give 250 pixels or about 2.6 inches per second, above the default limit of 2; 3 pixels
        // give about 1.95 and are no flick.
        const double t = double(now - lastTime) / 1000000.0;
        const double vx = t != 0 ? (curX - prevX) / t : 0.0;
        const double vy = t != 0 ? (curY - prevY) / t : 0.0;
        const bool flick = Gesture_InchDistance(float(vx), float(vy)) > g_GestureSettings.flickSpeed;
        const int32_t map = MakeEventMap(curX, curY, prevX, prevY);
        DsMap_AddReal(map, "isflick", flick ? 1 : 0);
        Gesture_Post(kGestureDragEnd, map, instances);
        if (flick) {
            // The flick goes to the drag's instances and also to those under the release point
            // that have the flick event. It needs a map of its own, because the queue destroys one
            // map per event.
            std::vector<int32_t> list = instances;
            Gesture_FindInstances(kGestureFlick, curX, curY, list, true);
            Gesture_Post(kGestureFlick, MakeEventMap(curX, curY, prevX, prevY), std::move(list));
        }
        state = -1;
    }
};

class CGestureDoubleTap;

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap() { kind = 1; }
    void Update(int64_t now) override;
    int32_t tapCount = 0;
};

// Follows the second press of a double tap: a release posts the event, while a long hold or a fast
// move turns the press into a drag.
class CGestureDoubleTap final : public CGestureTap {
public:
    CGestureDoubleTap() { kind = 2; }
    void Update(int64_t now) override
    {
        TrackTouch(now);
        if (!Held(device)) {
            Post(kGestureDoubleTap);
            state = -1;
            return;
        }
        // Movement is measured over a single step, not from the start. At 96 dpi the default 0.1
        // inch is 9.6 pixels in one step, so a slow movement becomes a drag only through the time
        // limit.
        if (now - startTime <= g_GestureSettings.dragTime && StepDistance() <= g_GestureSettings.dragDistance)
            return;
        // Without tap counting the first tap was held back to wait for this press, so it is posted
        // now, at the start point, along with the new drag. With tap counting CGestureTap has
        // already posted it and starts the drag itself, and doing so here too would make two
        // drags.
        if (!g_GestureSettings.tapCount) {
            Spawn<CGestureDrag>(startX, startY, now);
            const int32_t map = MakeEventMap(startX, startY, prevX, prevY);
            DsMap_AddReal(map, "tapcount", 1);
            std::vector<int32_t> list;
            Gesture_FindInstances(kGestureTap, startX, startY, list, false);
            Gesture_Post(kGestureTap, map, std::move(list));
        }
        state = -1;
    }
};

// Runs after the first release in one of two modes. Without tap counting the tap is held back
// until a double tap is ruled out; with it each tap is posted at once with its number in the run.
void CGestureTap::Update(int64_t now)
{
    TrackTouch(now);
    const GestureSettings& s = g_GestureSettings;
    const bool held = Held(device);
    if (!s.tapCount) {
        const bool inTime = now - startTime <= s.doubleTapTime;
        // Still time for a second press, so nothing is decided yet. By default this wait lasts up
        // to 100 ms after the first release.
        if (inTime && !held) return;
        if (inTime && DistanceFromStart() < s.doubleTapDistance) {
            Spawn<CGestureDoubleTap>(curX, curY, now);
        } else {
            Post(kGestureTap, "tapcount", 1);
        }
        state = -1;
        return;
    }
    // State 0 posts the first tap, state 1 waits for the next press, and state 2 follows that
    // press until it is released or becomes a drag. startTime is reset on each change, so the
    // limits apply to one phase and not to the whole run.
    if (state == 0) {
        tapCount = 1;
        Post(kGestureTap, "tapcount", 1);
        startTime = now;
        state = 1;
    } else if (state == 1) {
        if (now - startTime > s.doubleTapTime) {
            state = -1;
        } else if (held) {
            // The start point is that of the first press, so every later press in a run is
            // measured against it and the run cannot creep across the screen.
            if (DistanceFromStart() < s.doubleTapDistance) {
                startTime = now;
                state = 2;
                // Only the second tap of a run can be a double tap; a third or later press just
                // raises tapcount. The new gesture watches the same press as state 2 does and gets
                // the same startTime, so both end in the same step.
                if (tapCount == 1) Spawn<CGestureDoubleTap>(curX, curY, now);
            } else {
                state = -1;
            }
        }
    } else if (state == 2) {
        if (held) {
            if (now - startTime > s.dragTime || StepDistance() > s.dragDistance) {
                Spawn<CGestureDrag>(startX, startY, now);
                state = -1;
            }
        } else {
            // On the second release this posts a tap with tapcount 2, and the double tap gesture,
            // which comes later in the list, then posts its own event in the same step.
            ++tapCount;
            Post(kGestureTap, "tapcount", tapCount);
            startTime = now;
            state = 1;
        }
    }
}

// The state of a fresh press: it waits until the touch is released, which makes a tap, or is held
// beyond dragTime or moved fast enough, which makes a drag. A finger that rests without moving
// therefore also starts a drag, after 160 ms by default.
class CGestureUnknown final : public CSingleFingerGesture {
public:
    void Update(int64_t now) override
    {
        TrackTouch(now);
        if (Held(device)) {
            if (now - startTime <= g_GestureSettings.dragTime && StepDistance() <= g_GestureSettings.dragDistance)
                return;
            Spawn<CGestureDrag>(startX, startY, now);
        } else {
            // Spawn is not used because it would put start and current at one point; the tap needs
            // the press position as its start and the release position as its current one.
            auto tap = std::make_unique<CGestureTap>();
            tap->device = device;
            tap->curX = tap->prevX = curX;
            tap->curY = tap->prevY = curY;
            tap->startX = startX;
            tap->startY = startY;
            Gesture_Append(std::move(tap), now);
        }
        state = -1;
    }
};

void TrackTouches(int64_t now)
{
    auto& tracks = s_gestures.tracks;
    std::erase_if(tracks, [now](std::unique_ptr<TouchTrack>& track) {
        // A released track stays for one more step, so a two-finger gesture can still read its
        // last samples when it posts its end event.
        if (track->released) return true;
        if (Held(track->device)) {
            track->AddSample(Gesture_MakeSample(now, IO_GetMouseX(track->device), IO_GetMouseY(track->device)));
        } else {
            track->released = true;
            track->releaseTime = now;
        }
        return false;
    });
    for (int32_t device = 0; device < kIOMouseDevices; ++device) {
        if (!Held(device)) continue;
        const bool used = std::any_of(tracks.begin(), tracks.end(),
                                      [device](const auto& track) { return track->device == device; });
        // Runs after the erasing above, so a device pressed again gets a new track with a new
        // touch id, and gestures holding the old id do not pick it up.
        if (used) continue;
        auto track = std::make_unique<TouchTrack>();
        track->device = device;
        track->touchId = s_gestures.nextTouchId++;
        track->start = Gesture_MakeSample(now, IO_GetMouseX(device), IO_GetMouseY(device));
        track->AddSample(track->start);
        tracks.push_back(std::move(track));
    }
}

void StartSingleFinger(int64_t now)
{
    for (int32_t device = 0; device < kIOMouseDevices; ++device) {
        if (!Held(device)) continue;
        // Two-finger gestures count as well, so a finger left over while its pinch or rotation
        // lives gets no new one-finger gesture.
        const bool used = std::any_of(s_gestures.gestures.begin(), s_gestures.gestures.end(),
                                      [device](const auto& g) { return g->UsesDevice(device); });
        if (used) continue;
        auto gesture = std::make_unique<CGestureUnknown>();
        gesture->device = device;
        gesture->curX = gesture->prevX = gesture->startX = IO_GetMouseX(device);
        gesture->curY = gesture->prevY = gesture->startY = IO_GetMouseY(device);
        Gesture_Append(std::move(gesture), now);
    }
}

void DispatchEvents()
{
    for (const GestureEventRecord& event : s_gestures.queue) {
        // Each event takes its own pass number, which keeps instances made by its own handlers out
        // of both the listed and the global performance.
        const int64_t pass = PassCounter_Take();
        s_gestures.eventData = event.map;
        for (int32_t id : event.instances) {
            // Looked up afresh for every event, since an earlier handler may have destroyed the
            // instance after its id was queued.
            CInstance* instance = Instance_FindById(id);
            if (instance == nullptr || !Instance_IsLive(instance) || Instance_MadeAfterPass(instance, pass)) continue;
            if (!Object_HasEvent(instance->object, EVENT_GESTURE, event.kind)) continue;
            Event_PerformOnInstance(instance, instance, EVENT_GESTURE, event.kind);
        }
        // The global form is performed once per event, even when no instance was under the touch.
        // A drag end, kind 4, becomes subtype 68.
        Event_PerformListed(EVENT_GESTURE, kGestureGlobalBase + event.kind, pass);
        s_gestures.eventData = -1;
    }
}

}  // namespace

void TouchTrack::AddSample(const TouchSample& sample)
{
    samples[head] = sample;
    head = (head + 1) % kTouchSamples;
    // Equal head and tail mean an empty ring, so a full one gives up its oldest slot and holds 63
    // samples, not 64. The 64th sample goes to slot 63, head wraps to 0 and tail moves on to 1.
    if (head == tail) tail = (tail + 1) % kTouchSamples;
}

int32_t TouchTrack::Newest() const
{
    return head == tail ? -1 : (head + kTouchSamples - 1) % kTouchSamples;
}

int32_t TouchTrack::Before(int32_t slot) const
{
    // Stops at tail, so a walk backwards ends at the oldest sample. Otherwise slot 0 is preceded
    // by slot 63.
    return slot < 0 || slot == tail ? -1 : (slot + kTouchSamples - 1) % kTouchSamples;
}

void Gesture_Append(std::unique_ptr<CGesture> gesture, int64_t now)
{
    gesture->gestureId = s_gestures.nextGestureId++;
    gesture->state = 0;
    gesture->startTime = gesture->lastTime = now;
    // The vector may reallocate while a gesture's Update is running, but the gesture itself stays
    // where it is because the vector holds only pointers.
    s_gestures.gestures.push_back(std::move(gesture));
}

const std::vector<std::unique_ptr<TouchTrack>>& Gesture_Tracks()
{
    return s_gestures.tracks;
}

const TouchTrack* Gesture_FindTrack(int32_t touchId)
{
    for (const auto& track : s_gestures.tracks)
        if (track->touchId == touchId) return track.get();
    return nullptr;
}

const std::vector<std::unique_ptr<CGesture>>& Gesture_List()
{
    return s_gestures.gestures;
}

TouchSample Gesture_MakeSample(int64_t now, int32_t x, int32_t y)
{
    // Inches are worked out with the dpi of this moment, so a later Gesture_SetDpi does not change
    // samples already stored.
    return TouchSample{now, x, y, float(x) / s_gestures.dpiX, float(y) / s_gestures.dpiY};
}

int32_t Gesture_ViewAt(int32_t x, int32_t y)
{
    return Window_FindViewAt(x, y);
}

void Gesture_ConvertPoint(int32_t x, int32_t y, int32_t view, float& roomX, float& roomY, float& guiX,
                          float& guiY)
{
    int32_t rx = 0, ry = 0;
    // Falls back to the plain window conversion when there is no view or the conversion through it
    // fails, so a room position is always filled in.
    if (view < 0 || !Window_ToRoomThroughView(view, x, y, rx, ry)) Window_ToRoom(x, y, rx, ry);
    roomX = float(rx);
    roomY = float(ry);
    // The GUI layer is the window until a GUI size is set.
    guiX = float(x);
    guiY = float(y);
}

void Gesture_FindInstances(int32_t kind, int32_t x, int32_t y, std::vector<int32_t>& list, bool extend)
{
    if (!extend) list.clear();
    int32_t rx = 0, ry = 0;
    Window_ToRoom(x, y, rx, ry);
    Event_ForEachListed(EVENT_GESTURE, kind, PassCounter_Take(), [&](CInstance* instance) {
        if (!Instance_CollisionPoint(instance, float(rx), float(ry), true)) return;
        // Keeps an instance that has several of a gesture's events from being listed, and so
        // performed, more than once per event.
        if (extend && std::find(list.begin(), list.end(), instance->id) != list.end()) return;
        list.push_back(instance->id);
    });
}

void Gesture_Post(int32_t kind, int32_t map, std::vector<int32_t> instances)
{
    s_gestures.queue.push_back({kind, map, std::move(instances)});
}

// Each axis is scaled by its own dpi before the length is taken. Given pixels per second it
// answers inches per second, which is how the drag tests for a flick.
float Gesture_InchDistance(float dx, float dy)
{
    const float x = dx / s_gestures.dpiX;
    const float y = dy / s_gestures.dpiY;
    return std::sqrt(x * x + y * y);
}

void Gesture_SetDpi(float x, float y)
{
    // Zero or negative values leave the old dpi in place, since both values are used as divisors.
    if (x > 0) s_gestures.dpiX = x;
    if (y > 0) s_gestures.dpiY = y;
}

void Gesture_Step()
{
    if (!g_NewerRuntimeModel) return;
    Gesture_StepAt(Timing_Time());
}

void Gesture_StepAt(int64_t now)
{
    if (!g_NewerRuntimeModel) return;
    // The last step's events stayed readable through Gesture_QueuedEvents until here; their maps
    // are gone from now on.
    DropQueue();
    TrackTouches(now);
    auto& gestures = s_gestures.gestures;
    // By position with the size read afresh: an update may append.
    for (size_t i = 0; i < gestures.size(); ++i) {
        CGesture* gesture = gestures[i].get();
        gesture->Update(now);
        // Set after Update, which needs the time of the previous step to work out speeds.
        gesture->lastTime = now;
    }
    DispatchEvents();
    // Must come before StartSingleFinger: a device still held when its gesture ends, as when a
    // second press lands too far from the first tap, is then free and gets a new undecided gesture
    // in this step.
    std::erase_if(gestures, [](const std::unique_ptr<CGesture>& g) { return g->state == -1; });
    StartSingleFinger(now);
    Gesture_DetectPinch(now);
    Gesture_DetectRotate(now);
}

void Gesture_Shutdown()
{
    DropQueue();
    // A newly built module supplies the starting ids. The dpi and the gesture settings are left as
    // they are.
    const GestureModule fresh;
    s_gestures.tracks.clear();
    s_gestures.gestures.clear();
    s_gestures.nextTouchId = fresh.nextTouchId;
    s_gestures.nextGestureId = fresh.nextGestureId;
    s_gestures.eventData = -1;
}

int32_t Gesture_EventDataMap()
{
    return s_gestures.eventData;
}

const std::vector<GestureEventRecord>& Gesture_QueuedEvents()
{
    return s_gestures.queue;
}
