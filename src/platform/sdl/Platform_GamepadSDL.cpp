/*
 * Keeps attached game controllers and joysticks in a fixed set of numbered slots and turns their
 * state into button and axis readings on request. Start has to succeed before anything is found;
 * each Refresh then updates SDL's joystick state, releases slots whose device has gone and fills
 * free ones with new devices. Reads, names and rumble go by slot number, while the joystick query
 * goes by SDL's device index and keeps its own list of opened devices. Stop closes both sets
 * before it leaves the SDL subsystem. The shared state has no locking.
 */
#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/Platform_Gamepad.h"

namespace {

// One held device. When controller is set, joystick is borrowed from it and is not a second open
// handle. An id of -1 marks an empty slot, and Refresh skips negative ids, so an empty slot can't
// pass for a held device.
struct Slot {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // null: read raw
    SDL_JoystickID id = -1;
};

std::array<Slot, kPlatformPadSlots> s_slots;
std::vector<int> s_free;  // the top is the back
// Devices the joystick queries opened that no slot holds.
std::vector<SDL_Joystick*> s_queried;
bool s_started = false;

// Closes just one handle: closing a game controller also closes the joystick it owns. The reset to
// a default Slot clears the id as well, so a device that comes back isn't taken as still held.
void Close(Slot& slot)
{
    if (slot.controller != nullptr) SDL_GameControllerClose(slot.controller);
    else if (slot.joystick != nullptr) SDL_JoystickClose(slot.joystick);
    slot = Slot{};
}

// Dividing by 32767 makes full positive travel exactly 1. The negative side reaches -32768, which
// would give slightly less than -1, hence the lower bound.
float Axis(int16_t raw)
{
    return std::max(-1.0f, float(raw) / 32767.0f);
}

bool Live(const Slot& slot)
{
    return slot.joystick != nullptr && SDL_JoystickGetAttached(slot.joystick) == SDL_TRUE;
}

const Slot* SlotOf(int slot)
{
    if (slot < 0 || slot >= kPlatformPadSlots) return nullptr;
    return &s_slots[size_t(slot)];
}

// Reports a device without a controller mapping in its own button and axis order. With 10 buttons
// and one hat, the hat becomes buttons 10 to 13.
void ReadRaw(SDL_Joystick* joystick, PlatformPadReading& r)
{
    const int buttons = std::clamp(SDL_JoystickNumButtons(joystick), 0, kPlatformPadMaxButtons);
    const int axes = std::clamp(SDL_JoystickNumAxes(joystick), 0, kPlatformPadMaxAxes);
    const int hats = std::max(SDL_JoystickNumHats(joystick), 0);
    r.buttonCount = 0;
    for (int i = 0; i < buttons; ++i) r.buttons[r.buttonCount++] = SDL_JoystickGetButton(joystick, i) ? 1.0f : 0.0f;
    // Each hat reads as four buttons: up, right, down, left.
    static const uint8_t kHatBits[4] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};
    // A hat goes in whole or not at all: it is dropped when fewer than four places are left.
    for (int h = 0; h < hats && r.buttonCount + 4 <= kPlatformPadMaxButtons; ++h) {
        const uint8_t hat = SDL_JoystickGetHat(joystick, h);
        for (uint8_t bit : kHatBits) r.buttons[r.buttonCount++] = (hat & bit) != 0 ? 1.0f : 0.0f;
    }
    r.axisCount = axes;
    for (int i = 0; i < axes; ++i) r.axes[i] = Axis(SDL_JoystickGetAxis(joystick, i));
}

// Puts the mapped controls first in a fixed order, then appends the raw buttons and axes that were
// not marked as used, so extra controls stay reachable without reporting a marked one twice.
void ReadMapped(SDL_GameController* pad, SDL_Joystick* joystick, PlatformPadReading& r)
{
    bool usedButton[kPlatformPadMaxButtons] = {};
    bool usedAxis[kPlatformPadMaxAxes] = {};
    static const int kTrigger = -1;
    static const int kButtons[kPlatformPadStandardButtons] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kTrigger, kTrigger,
        SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_BACK};
    auto markButton = [&](const SDL_GameControllerButtonBind& bind) {
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button >= 0 &&
            bind.value.button < kPlatformPadMaxButtons)
            usedButton[bind.value.button] = true;
    };
    for (int i = 0; i < kPlatformPadStandardButtons; ++i) {
        // The two trigger entries sit at 6 and 7 in the table, and the test for 6 tells left from
        // right; moving them means changing that test too. Their axis value becomes an analogue
        // button from 0 to 1.
        if (kButtons[i] == kTrigger) {
            const auto axis = i == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            r.buttons[i] = std::clamp(float(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, 0.0f, 1.0f);
            markButton(SDL_GameControllerGetBindForAxis(pad, axis));
        } else {
            const auto button = SDL_GameControllerButton(kButtons[i]);
            r.buttons[i] = SDL_GameControllerGetButton(pad, button) ? 1.0f : 0.0f;
            markButton(SDL_GameControllerGetBindForButton(pad, button));
        }
    }
    static const SDL_GameControllerAxis kAxes[kPlatformPadStandardAxes] = {
        SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
        SDL_CONTROLLER_AXIS_RIGHTY};
    for (int i = 0; i < kPlatformPadStandardAxes; ++i) {
        r.axes[i] = Axis(SDL_GameControllerGetAxis(pad, kAxes[i]));
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(pad, kAxes[i]);
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS && bind.value.axis >= 0 &&
            bind.value.axis < kPlatformPadMaxAxes)
            usedAxis[bind.value.axis] = true;
    }
    r.buttonCount = kPlatformPadStandardButtons;
    r.axisCount = kPlatformPadStandardAxes;
    const int buttons = std::clamp(SDL_JoystickNumButtons(joystick), 0, kPlatformPadMaxButtons);
    for (int i = 0; i < buttons && r.buttonCount < kPlatformPadMaxButtons; ++i)
        if (!usedButton[i]) r.buttons[r.buttonCount++] = SDL_JoystickGetButton(joystick, i) ? 1.0f : 0.0f;
    const int axes = std::clamp(SDL_JoystickNumAxes(joystick), 0, kPlatformPadMaxAxes);
    for (int i = 0; i < axes && r.axisCount < kPlatformPadMaxAxes; ++i)
        if (!usedAxis[i]) r.axes[r.axisCount++] = Axis(SDL_JoystickGetAxis(joystick, i));
}

} // namespace

bool Platform_Gamepad_Start()
{
    if (s_started) return true;
    // Pads keep reading while another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Starts are not counted: a repeated Start returns early above, so a single Stop ends them
    // all.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // The state is polled; no joystick events pile up in the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    s_free.clear();
    // Pushed from the highest down, so that slot 0 is on top and the first pad gets it.
    for (int i = kPlatformPadSlots - 1; i >= 0; --i) s_free.push_back(i);
    s_started = true;
    return true;
}

void Platform_Gamepad_Stop()
{
    if (!s_started) return;
    for (Slot& slot : s_slots) Close(slot);
    for (SDL_Joystick* joystick : s_queried) SDL_JoystickClose(joystick);
    s_queried.clear();
    s_free.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_started = false;
}

bool Platform_Gamepad_Started()
{
    return s_started;
}

bool Platform_Gamepad_AddMapping(const char* line)
{
    // SDL answers 1 for a new mapping and 0 for an updated one; both count as success. A pad
    // already held raw stays raw, because the choice is made when its slot is filled.
    return s_started && line != nullptr && SDL_GameControllerAddMapping(line) >= 0;
}

void Platform_Gamepad_Refresh(std::vector<PlatformPadChange>& changes)
{
    changes.clear();
    if (!s_started) return;
    SDL_JoystickUpdate();
    // Departures come before arrivals, so a slot freed here can be filled again in the same call;
    // changes then lists its removal ahead of its arrival.
    for (int i = 0; i < kPlatformPadSlots; ++i) {
        Slot& slot = s_slots[size_t(i)];
        if (slot.joystick == nullptr || Live(slot)) continue;
        Close(slot);
        s_free.push_back(i);
        changes.push_back({i, false});
    }
    const int count = SDL_NumJoysticks();
    // With no slot free, remaining devices are left alone and looked at again on the next Refresh.
    for (int device = 0; device < count && !s_free.empty(); ++device) {
        // Device indices shift as devices come and go, so slots are matched by instance id, which
        // stays the same while a device is connected.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        if (id < 0) continue;
        const bool held = std::any_of(s_slots.begin(), s_slots.end(), [&](const Slot& s) { return s.id == id; });
        if (held) continue;
        Slot slot;
        if (SDL_IsGameController(device)) {
            slot.controller = SDL_GameControllerOpen(device);
            slot.joystick = slot.controller != nullptr ? SDL_GameControllerGetJoystick(slot.controller) : nullptr;
        } else {
            slot.joystick = SDL_JoystickOpen(device);
        }
        // A device that fails to open uses up no slot and is tried again next time.
        if (slot.joystick == nullptr) continue;
        slot.id = id;
        const int index = s_free.back();
        s_free.pop_back();
        s_slots[size_t(index)] = slot;
        changes.push_back({index, true});
    }
}

// Does not update SDL's state itself, so values are as fresh as the last Refresh or joystick
// query. On false the reading is left untouched.
bool Platform_Gamepad_Read(int slot, PlatformPadReading& reading)
{
    const Slot* s = SlotOf(slot);
    if (s == nullptr || !Live(*s)) return false;
    if (s->controller != nullptr) ReadMapped(s->controller, s->joystick, reading);
    else ReadRaw(s->joystick, reading);
    return true;
}

std::string Platform_Gamepad_Name(int slot)
{
    const Slot* s = SlotOf(slot);
    if (s == nullptr || s->joystick == nullptr) return {};
    const char* name = s->controller != nullptr ? SDL_GameControllerName(s->controller) : SDL_JoystickName(s->joystick);
    return name != nullptr ? name : "";
}

void Platform_Gamepad_Rumble(int slot, float left, float right)
{
    const Slot* s = SlotOf(slot);
    if (s == nullptr || !Live(*s)) return;
    // Clamped before the conversion, since a float outside the range of uint16_t has no defined
    // result there.
    const auto strength = [](float v) { return uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // The effect lasts 1000 milliseconds, so a longer rumble needs repeated calls.
    SDL_JoystickRumble(s->joystick, strength(left), strength(right), 1000);
}

bool Platform_Joystick_Query(int which, PlatformJoystickState& state)
{
    if (!s_started || which < 0 || which >= SDL_NumJoysticks()) return false;
    SDL_JoystickUpdate();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(which);
    // Reuses a device that a slot or an earlier query has open. One opened here stays open until
    // Stop; SDL counts opens, so a slot may later open and close the same device independently.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    if (joystick == nullptr) {
        joystick = SDL_JoystickOpen(which);
        if (joystick == nullptr) return false;
        s_queried.push_back(joystick);
    }
    const char* name = SDL_JoystickName(joystick);
    state.name = name != nullptr ? name : "";
    state.axes = std::max(SDL_JoystickNumAxes(joystick), 0);
    state.buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
    state.hasPov = SDL_JoystickNumHats(joystick) > 0;
    state.buttonBits = 0;
    // Button 0 is the lowest bit. The mask holds 32 buttons, though the count in state.buttons may
    // be higher.
    for (int i = 0; i < std::min(state.buttons, 32); ++i)
        if (SDL_JoystickGetButton(joystick, i)) state.buttonBits |= 1u << i;
    // Shifts the signed range to an unsigned one: -32768 gives -1, clamped to 0, rest gives 32767
    // and 32767 gives 65534. Axes the device lacks read as centred.
    for (int i = 0; i < 6; ++i)
        state.position[i] =
            i < state.axes ? uint32_t(std::clamp(int32_t(SDL_JoystickGetAxis(joystick, i)) + 32767, 0, 65535)) : 32767u;
    // This value remains when there is no hat or the first hat is centred, as the table has no
    // entry for centre. Right and down together give 13500.
    state.pov = 65535;
    if (state.hasPov) {
        // Hundredths of a degree clockwise from up.
        static const struct { uint8_t hat; uint32_t angle; } kAngles[] = {
            {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},
            {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500},
            {SDL_HAT_LEFT, 27000},  {SDL_HAT_LEFTUP, 31500}};
        const uint8_t hat = SDL_JoystickGetHat(joystick, 0);
        for (const auto& a : kAngles)
            if (a.hat == hat) state.pov = a.angle;
    }
    return true;
}
