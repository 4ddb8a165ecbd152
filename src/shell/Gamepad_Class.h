// The pads the game addresses by index, and the controller mappings the
// player and the game add. Entries 0 to 3 of the pad table are the
// first-party slots, which have no device on this platform; entries 4 and up
// are the pool that every controller found is fed into (Gamepad_Devices).
// The table owns its pads. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kGamepadFirstPoolPad = 4;
constexpr int32_t kGamepadPoolSize = 8;

struct Gamepad {
    Gamepad(int32_t buttonCapacity, int32_t axisCapacity);

    bool connected = false;
    std::vector<float> buttons, previousButtons;  // buttonCount values each
    std::vector<float> axes, previousAxes;        // axisCount values each
    float buttonThreshold = 0.5f;
    float axisDeadzone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;
    std::string description;

    int32_t ButtonCount() const { return int32_t(buttons.size()); }
    int32_t AxisCount() const { return int32_t(axes.size()); }
};

// The table: resized to n entries (new ones empty); the pad at an index, null
// outside the table or for an empty entry.
void Gamepad_SetCount(int32_t n);
int32_t Gamepad_Count();
Gamepad* Gamepad_Get(int32_t index);
void Gamepad_Set(int32_t index, std::unique_ptr<Gamepad> pad);
int32_t Gamepad_IndexOf(const Gamepad* pad);

void Gamepad_SetCounts(Gamepad& pad, int32_t buttons, int32_t axes);
// Values before become the previous ones, then the new values are copied in.
void Gamepad_Update(Gamepad& pad, const float* buttons, const float* axes);
void Gamepad_ClearValues(Gamepad& pad);
// Sets the flag; a change posts "gamepad discovered" or "gamepad lost" with
// the pad's index as an asynchronous event. A disconnected pad reads zeros.
void Gamepad_PostConnectionEvent(Gamepad& pad, bool connected);
// Announces every connected pad again (a restart of the game).
void Gamepad_RepostConnected();

// The translation of the gp_* constants: XInput-style numbering on pads 0 to
// 3, the standard layout on the pool pads.
int32_t Gamepad_ButtonIndex(int32_t pad, int32_t value);
int32_t Gamepad_AxisIndex(int32_t pad, int32_t value);
// The tests on a translated index (an index past the pad reads nothing).
bool Gamepad_ButtonDown(const Gamepad& pad, int32_t index);
bool Gamepad_ButtonPressed(const Gamepad& pad, int32_t index);
bool Gamepad_ButtonReleased(const Gamepad& pad, int32_t index);
float Gamepad_ButtonValue(const Gamepad& pad, int32_t index);
float Gamepad_AxisValue(const Gamepad& pad, int32_t index);

// Controller mappings: one line of the public mapping format, the newest
// first. Parse returns false (and stores nothing) for a line with fewer than
// two commas; values it cannot read are reported and left unmapped.
constexpr int32_t kGamepadMappingKeys = 21;
struct GamepadMappingEntry {
    int32_t kind = 0;  // 0 none, 1 axis, 2 button, 3 hat
    int32_t index = -1;
    int32_t mask = -1;
};
struct GamepadMapping {
    std::string guid, name;
    int32_t platform = -1;  // 0 Windows, 1 Mac OS X, 6 linux
    GamepadMappingEntry entries[kGamepadMappingKeys];
};
bool GamepadMapping_Parse(const std::string& line);
// Lines of a text block; lines starting with '#' are skipped. The number parsed.
int32_t GamepadMapping_ParseBlock(const char* text, size_t length);
// The file from the save area, else from the game's folder; lines parsed.
int32_t GamepadMapping_LoadFile(const char* name);
const std::deque<GamepadMapping>& GamepadMapping_List();  // newest first
// Every mapping written back as text, the newest first.
std::string GamepadMapping_Text();
void GamepadMapping_Clear();
