// Touch gestures made from the pointer devices: taps, double taps, drags,
// flicks, pinches and rotations. Each device 0 to 9 whose left button is held
// is one touch. Once a step, inside the mouse pass, the touches are sampled,
// every gesture is updated, and the gesture events this made are performed
// on their instances and on the instances of their global form, with
// event_data naming the event's ds_map. Only the newer runtime model has
// gestures; with the older one the step does nothing and the settings are
// merely kept. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// The settings: times in microseconds, distances in inches, angles in degrees.
struct GestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;  // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};
extern GestureSettings g_GestureSettings;

// Event kinds (the instance subtype of event type 13; the global form is
// kGestureGlobalBase + kind).
enum GestureEventKind : int32_t {
    kGestureTap = 0,
    kGestureDoubleTap,
    kGestureDragStart,
    kGestureDragging,
    kGestureDragEnd,
    kGestureFlick,
    kGesturePinchStart,
    kGesturePinchIn,
    kGesturePinchOut,
    kGesturePinchEnd,
    kGestureRotateStart,
    kGestureRotating,
    kGestureRotateEnd,
};
constexpr int32_t kGestureGlobalBase = 64;

// The whole step at the runner clock's time, or at a given time (tests).
void Gesture_Step();
void Gesture_StepAt(int64_t now);
// Deletes every touch, gesture and queued event with its map.
void Gesture_Shutdown();

// The map of the gesture event being performed; -1 outside one.
int32_t Gesture_EventDataMap();

// One queued event as the last step made it (its map lives until the next step).
struct GestureEventRecord {
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
};
const std::vector<GestureEventRecord>& Gesture_QueuedEvents();

// The screen's dots per inch that turn pixels into inches (96 until set).
void Gesture_SetDpi(float x, float y);
float Gesture_InchDistance(float dx, float dy);

// gesture_* setters and getters (newer runtime model only).
void Function_Gesture_Register();
