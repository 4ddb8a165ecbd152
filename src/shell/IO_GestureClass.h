// The pieces of the gesture system shared by its one-finger and two-finger
// recognisers: touch tracks, the gesture base, the event queue and the point
// conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kTouchSamples = 64;

struct TouchSample {
    int64_t time = 0;
    int32_t x = 0, y = 0;      // window client coordinates
    float ix = 0.0f, iy = 0.0f;  // the same in inches
};

// One touch from the step it was first seen to the step after its release.
// The samples are a ring: the newest at head - 1, the oldest at tail; when
// the ring is full the oldest is dropped.
struct TouchTrack {
    int32_t device = 0;
    int32_t touchId = 0;
    TouchSample start;
    TouchSample samples[kTouchSamples];
    int32_t head = 0, tail = 0;
    bool released = false;
    int64_t releaseTime = -1;

    void AddSample(const TouchSample& sample);
    // Slot of the newest sample, or -1 for none; the slot before one, or -1.
    int32_t Newest() const;
    int32_t Before(int32_t slot) const;
};

class CGesture {
public:
    virtual ~CGesture() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t gestureId = 0;
    int32_t kind = 0;  // 0 undecided, 1 tap, 2 double tap, 3 drag, 4 pinch, 5 rotate
    std::vector<int32_t> instances;
    int32_t state = 0;  // 0 new, 1 and 2 going on, -1 finished
    int64_t startTime = 0, lastTime = 0;
};

// Gives the gesture the next id and its times, and appends it to the list;
// the step's update loop reaches it in the same step.
void Gesture_Append(std::unique_ptr<CGesture> gesture, int64_t now);
const std::vector<std::unique_ptr<TouchTrack>>& Gesture_Tracks();
// Null when no track has the id.
const TouchTrack* Gesture_FindTrack(int32_t touchId);
const std::vector<std::unique_ptr<CGesture>>& Gesture_List();

TouchSample Gesture_MakeSample(int64_t now, int32_t x, int32_t y);
// The ids of the live instances under the raw point whose object has the
// gesture event of the kind; without extend the list is emptied first, with
// it an id already there is not added again.
void Gesture_FindInstances(int32_t kind, int32_t x, int32_t y, std::vector<int32_t>& list, bool extend);
// The room position through the view (-1: the view under the point) and the
// GUI position of a raw point.
void Gesture_ConvertPoint(int32_t x, int32_t y, int32_t view, float& roomX, float& roomY, float& guiX,
                          float& guiY);
int32_t Gesture_ViewAt(int32_t x, int32_t y);
// Queues an event; the queue owns the map from now on.
void Gesture_Post(int32_t kind, int32_t map, std::vector<int32_t> instances);

// Two-finger detection, run at the end of each step.
void Gesture_DetectPinch(int64_t now);
void Gesture_DetectRotate(int64_t now);
