// The per-frame event passes. Each takes its own pass number (instances made
// after it began are left out) and walks the prebuilt object lists of its
// events rather than every instance. The step loop calls them in order and
// applies the pending instance changes after each. Main thread only.
#pragma once

#include <cstdint>

// What the passes read of the input layer: the key tables (virtual keys
// 0-255), the mouse (buttons 1-3) and the two legacy joysticks. Until the
// input layer installs itself, nothing is held, the window is not visible and
// no joystick answers.
class IEventInput {
public:
    virtual ~IEventInput() = default;
    virtual bool KeyHeld(int32_t) { return false; }
    virtual bool KeyPressed(int32_t) { return false; }
    virtual bool KeyReleased(int32_t) { return false; }

    virtual bool WindowVisible() { return false; }
    virtual bool MouseButtonDown(int32_t) { return false; }
    virtual bool MouseButtonPressed(int32_t) { return false; }
    virtual bool MouseButtonReleased(int32_t) { return false; }
    virtual bool MouseWheelUp() { return false; }
    virtual bool MouseWheelDown() { return false; }
    // The pointer in room coordinates.
    virtual int32_t MouseRoomX() { return 0; }
    virtual int32_t MouseRoomY() { return 0; }
    // The touch-gesture update (newer runtime model only).
    virtual void UpdateGestures() {}

    // A rescan of the joysticks was asked for; Clear drops the request.
    virtual bool JoystickRescanRequested() { return false; }
    virtual void ClearJoystickRescan() {}
    // Joystick 1 or 2 answers a position query.
    virtual bool JoystickAnswers(int32_t) { return false; }
    // The joystick's state; false when it cannot be read.
    virtual bool JoystickState(int32_t, uint32_t& x, uint32_t& y, uint32_t& buttons)
    {
        x = y = buttons = 0;
        return false;
    }
};
// Null goes back to the idle input.
void Event_SetInput(IEventInput* input);
// The input the passes read now.
IEventInput& Event_Input();

// The mouse position the mouse pass read last, and the one before.
extern int32_t g_EventMouseX, g_EventMouseY;
extern int32_t g_EventMousePreviousX, g_EventMousePreviousY;

// Subtype 0 step, 1 begin step, 2 end step.
void Event_StepPass(int32_t subtype);
// Alarms 0-11 count down on instances whose object has the handler; 0 fires.
void Event_AlarmPass();
void Event_KeyboardPass();
void Event_KeyboardKey(int32_t key);
void Event_KeyPressKey(int32_t key);
void Event_KeyReleaseKey(int32_t key);
void Event_JoystickPass();
void Event_MousePass();
// Every listed instance of mouse subtype, or only those whose shape holds
// the mouse point.
void Event_MouseGlobal(int32_t subtype);
void Event_MouseUnderCursor(int32_t subtype);
// Outside room (once per excursion), intersect boundary, and outside and
// boundary of each visible view while the room has views enabled.
void Event_OtherPass();

// The time-line pass: advances the time lines of the running room's
// instances and performs their due moments. Time lines install their stepper;
// until then the pass does nothing.
using EventTimeLineStepper = void (*)();
void Event_SetTimeLineStepper(EventTimeLineStepper stepper);
void Event_TimeLinePass();

// Forgets the joystick decisions (tests, game restart).
void Event_ResetJoysticks();
