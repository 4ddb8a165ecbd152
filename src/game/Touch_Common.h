// What the on-screen controls share: the layout's reference screen and its
// placement in view 0, the eight touch devices (device 0 is the mouse), the
// vibration pulse, the layout file the player arranges, and the sets of
// controls each ship model puts up. The code runs in the frame of the event
// that calls it.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// The reference screen the controls are laid out on, scaled by global.zoom.
constexpr double kTouchLayoutWidth = 2560, kTouchLayoutHeight = 1440;
constexpr int32_t kTouchDevices = 8;
// The file of the save area where the layout editor keeps the places the
// player gave the controls: one section per control's thruster, keys x and y.
inline constexpr const char* kTouchLayoutFile = "UIEditor";

// device_mouse_check_button_pressed / _button / _released(device, left).
bool Touch_Pressed(CInstance* self, CInstance* other, int32_t device);
bool Touch_Held(CInstance* self, CInstance* other, int32_t device);
bool Touch_Released(CInstance* self, CInstance* other, int32_t device);
// device_mouse_x / _y(device), room coordinates.
double Touch_X(CInstance* self, CInstance* other, int32_t device);
double Touch_Y(CInstance* self, CInstance* other, int32_t device);
// point_in_rectangle with the device's point, edges included.
bool Touch_In(CInstance* self, CInstance* other, int32_t device, double left, double top, double right,
              double bottom);
// The instance's bounding box as (left, top, right, bottom).
bool Touch_InBox(CInstance* self, CInstance* other, int32_t device, double margin = 0);

// One vibration pulse; its result is dropped.
void Touch_Pulse(CInstance* self, CInstance* other, double length, double kind);
bool Touch_VibrationOn();

// Begin step of an anchored control: the layout file's place when the player's
// layout is on, then the zoom scale and the room point of (drawx, drawy).
void Touch_PlaceAnchor(CInstance* self, CInstance* other);
// The player's layout reread for the control (the begin step's first part):
// only for a control the file places, and never from a damaged file, which is
// reported once on the debug console and leaves the model's places in force.
void Touch_ReloadLayout(CInstance* self, CInstance* other);

// A thrust button (touch zone or sprite button). Create: idle, its alarm 0
// set for the step after its creator has bound and placed it.
void Touch_ButtonCreate(CInstance* self, CInstance* other);
// Step: a press of any device inside the room rectangle takes the button
// (the highest device of one step wins); only the release of the holding
// device lets it go. While held the command thrust[tid] is written, and 0 once
// more on the release; a button never held writes nothing.
void Touch_ButtonStep(CInstance* self, CInstance* other, double left, double top, double right, double bottom);

// The fire controls (obj_fire_energizer, obj_fire_gun): create and begin
// step. Their anchor is centred on the bottom edge, or at the left for the
// ships whose bottom strip is full.
void Touch_FireCreate(CInstance* self);
void Touch_FirePlace(CInstance* self, CInstance* other);

// A direction marker for a control: at layout point (drawx, drawy), pushing
// along angle and turning by rot.
void Touch_AddIndicator(double drawx, double drawy, const RValue* angle, const RValue* rot);

// The ship model's on-screen controls, when they are in use (a system other
// than Windows, or global.androidDebug 1): the overlay and a zone per
// thruster, or the set that global.controls_type picks.
void Touch_PutUpControls(CInstance* ship, CInstance* other, int32_t objectIndex);
