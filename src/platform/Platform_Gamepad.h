// Game controllers and joysticks as the input layer sees them. Up to eight
// devices are held in slots; a device that arrives takes the free slot given
// back last (the lowest one at first), and its slot is freed when it goes. A
// device the system knows a controller mapping for reads in the standard
// layout, any other in its raw layout. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kPlatformPadSlots = 8;
constexpr int kPlatformPadMaxButtons = 128;
constexpr int kPlatformPadMaxAxes = 40;
// The standard layout: buttons a, b, x, y, left and right shoulder, left and
// right trigger, guide, start, left and right stick, pad up, down, left,
// right, back; then the raw buttons no mapping uses. Axes left x, left y,
// right x, right y, then the raw axes no mapping uses.
constexpr int kPlatformPadStandardButtons = 17;
constexpr int kPlatformPadStandardAxes = 4;

struct PlatformPadReading {
    int buttonCount = 0;
    int axisCount = 0;
    float buttons[kPlatformPadMaxButtons] = {};  // 0 to 1
    float axes[kPlatformPadMaxAxes] = {};        // -1 to 1
};

struct PlatformPadChange {
    int slot = 0;
    bool connected = false;
};

// Starts the controller system and reads the player's mappings from the
// environment; false when it cannot be started (no devices then).
bool Platform_Gamepad_Start();
// Closes every device and stops the controller system.
void Platform_Gamepad_Stop();
bool Platform_Gamepad_Started();
// One mapping line in the public controller mapping format; false when the
// system refuses it.
bool Platform_Gamepad_AddMapping(const char* line);
// Follows devices plugged in and out since the last call: the slots that
// lost their device, in slot order, then those that took a new one.
void Platform_Gamepad_Refresh(std::vector<PlatformPadChange>& changes);
// The device's current values; false when the slot holds no device or the
// device went away since the last refresh.
bool Platform_Gamepad_Read(int slot, PlatformPadReading& reading);
// The mapping's name, or the device's own; empty for an empty slot.
std::string Platform_Gamepad_Name(int slot);
// Strength of the two motors, 0 to 1, held until the next call.
void Platform_Gamepad_Rumble(int slot, float left, float right);

// The joystick queries of the older builtins: the system's first (which 0)
// or second (which 1) device, positions as 0 to 65535 with the centre at
// 32767, the first hat in hundredths of a degree (65535 centred).
struct PlatformJoystickState {
    std::string name;
    int axes = 0;
    int buttons = 0;
    bool hasPov = false;
    uint32_t buttonBits = 0;  // buttons 0 to 31
    uint32_t position[6] = {32767, 32767, 32767, 32767, 32767, 32767};  // x y z r u v
    uint32_t pov = 65535;
};
bool Platform_Joystick_Query(int which, PlatformJoystickState& state);
