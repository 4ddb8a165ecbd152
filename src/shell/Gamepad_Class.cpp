/*
 * Keeps a table of pads, each with the current and previous values of its buttons and axes, and
 * turns those values into down, pressed, released and axis readings. New values come in through
 * Gamepad_SetCounts and then Gamepad_Update; Gamepad_PostConnectionEvent turns a change of
 * connection into an event for the game. A gp_* constant must go through Gamepad_ButtonIndex or
 * Gamepad_AxisIndex before a test, since the tests take the translated index. Mapping lines are
 * parsed into a separate list and also passed to the platform's controller system; the button and
 * axis tests here do not consult that list.
 */
#include "shell/Gamepad_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "data/Ds_Map.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "platform/Platform_Gamepad.h"
#include "shell/Async_Queue.h"

namespace {

// An entry may be null, so walks over the table test for it. The pads are held by pointer, so a
// pad keeps its address when the table grows.
std::vector<std::unique_ptr<Gamepad>> s_pads;
// Newest first: each mapping goes in at the front, in constant time, so a
// long mapping file loads in time linear in its lines.
std::deque<GamepadMapping> s_mappings;

constexpr int32_t kAsyncGamepadEvent = 75;
constexpr int32_t kConstantFirst = 32769;  // gp_face1
constexpr int32_t kConstantLastButton = 32784;  // gp_padr
constexpr int32_t kConstantFirstAxis = 32785;   // gp_axislh
constexpr int32_t kConstantLastAxis = 32788;    // gp_axisrv
// Flag bits above the plain index. As a button index, 4096 + 2 reads axis 2 and 4096 + 8192 + 2
// its negative half; as an axis index, 4096 + 2 reads button 2.
constexpr int32_t kAxisAsButton = 4096, kNegativeHalf = 8192, kIgnored = 16384, kNegated = 32768;

// The first-party pads number their buttons by the bits of their button word.
constexpr int32_t kFirstPartyButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};

// The position of a key here is its index in GamepadMapping::entries, for parsing and writing
// alike, so the order and the count must stay in step with kGamepadMappingKeys.
const char* const kMappingKeys[kGamepadMappingKeys] = {
    "a", "b", "x", "y", "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger", "guide", "start",
    "leftstick", "rightstick", "dpup", "dpdown", "dpleft", "dpright", "leftx", "lefty", "rightx", "righty",
    "back"};

bool FirstParty(int32_t pad)
{
    return pad >= 0 && pad < kGamepadFirstPoolPad;
}

// Reads one direction of an axis as a button value that is never negative. With index 4096 + 8192
// + 1 and a dead zone of 0.2, an axis 1 value of -0.8 gives 0.8 and +0.8 gives 0. Unlike
// Gamepad_AxisValue, it does not rescale what lies past the dead zone.
float AxisHalf(const std::vector<float>& axes, int32_t index, float deadzone)
{
    const bool negative = (index & kNegativeHalf) != 0;
    const int32_t j = index & ~(kAxisAsButton | kNegativeHalf | kIgnored);
    if (j < 0 || j >= int32_t(axes.size())) return 0.0f;
    const float v = axes[size_t(j)];
    if (negative) return v < -deadzone ? std::fabs(v) : 0.0f;
    return v > deadzone ? v : 0.0f;
}

// The value and the value before of a translated button index.
bool ButtonValues(const Gamepad& pad, int32_t index, float& now, float& before)
{
    if (index < 0) return false;
    if ((index & kAxisAsButton) != 0) {
        now = AxisHalf(pad.axes, index, pad.axisDeadzone);
        before = AxisHalf(pad.previousAxes, index, pad.axisDeadzone);
        return true;
    }
    if (index >= pad.ButtonCount()) return false;
    now = pad.buttons[size_t(index)];
    before = pad.previousButtons[size_t(index)];
    return true;
}

// A decimal number from the start of the text, stopping at the first other
// character; 0 when there is none.
int32_t LeadingNumber(const char* text)
{
    int64_t value = 0;
    // The cap at every digit keeps the 64-bit product from overflowing, however long the run of
    // digits is.
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min<int64_t>(value * 10 + (*text - '0'), INT32_MAX);
    return int32_t(value);
}

void ReadValue(GamepadMapping& mapping, const std::string& key, const std::string& value)
{
    // An empty value leaves the entry unmapped without a message, as does an unknown key below.
    if (value.empty()) return;
    int32_t k = 0;
    while (k < kGamepadMappingKeys && strcasecmp(kMappingKeys[k], key.c_str()) != 0) ++k;
    if (k == kGamepadMappingKeys) return;
    GamepadMappingEntry& entry = mapping.entries[k];
    switch (value[0]) {
    case 'a': entry = {1, LeadingNumber(value.c_str() + 1), -1}; break;
    case 'b': entry = {2, LeadingNumber(value.c_str() + 1), -1}; break;
    case 'h':
        // The mask is read from the fourth character on: "h0.4" gives hat 0 with mask 4, while
        // "h0" gets mask 0.
        entry = {3, LeadingNumber(value.c_str() + 1), value.size() > 3 ? LeadingNumber(value.c_str() + 3) : 0};
        break;
    default: g_pOutputConsole->Output("Unable to parse gamepad mapping value - %s\n", value.c_str());
    }
}

} // namespace

Gamepad::Gamepad(int32_t buttonCapacity, int32_t axisCapacity)
    : buttons(size_t(buttonCapacity)), previousButtons(size_t(buttonCapacity)), axes(size_t(axisCapacity)),
      previousAxes(size_t(axisCapacity))
{
}

void Gamepad_SetCount(int32_t n)
{
    // Shrinking destroys the pads cut off, so pointers from Gamepad_Get to them must not be kept.
    // A negative count empties the table.
    s_pads.resize(size_t(std::max(n, 0)));
}

int32_t Gamepad_Count()
{
    return int32_t(s_pads.size());
}

Gamepad* Gamepad_Get(int32_t index)
{
    if (index < 0 || index >= Gamepad_Count()) return nullptr;
    return s_pads[size_t(index)].get();
}

void Gamepad_Set(int32_t index, std::unique_ptr<Gamepad> pad)
{
    // The pad that was in the entry is destroyed. With an index outside the table, the new pad is
    // destroyed instead when the parameter goes away.
    if (index >= 0 && index < Gamepad_Count()) s_pads[size_t(index)] = std::move(pad);
}

int32_t Gamepad_IndexOf(const Gamepad* pad)
{
    for (size_t i = 0; i < s_pads.size(); ++i)
        if (s_pads[i].get() == pad) return int32_t(i);
    return -1;
}

void Gamepad_SetCounts(Gamepad& pad, int32_t buttons, int32_t axes)
{
    if (buttons != pad.ButtonCount()) {
        pad.buttons.resize(size_t(std::max(buttons, 0)));
        // The previous values follow the size of the current ones, because ButtonValues checks an
        // index against the current count alone and then reads both. Added values start at zero.
        pad.previousButtons.resize(pad.buttons.size());
    }
    if (axes != pad.AxisCount()) {
        pad.axes.resize(size_t(std::max(axes, 0)));
        pad.previousAxes.resize(pad.axes.size());
    }
}

void Gamepad_Update(Gamepad& pad, const float* buttons, const float* axes)
{
    // The old values must be saved before the copies below, or a press or release could not be
    // told from a held state. Both arrays passed in must hold at least as many values as the pad's
    // vectors.
    pad.previousButtons = pad.buttons;
    pad.previousAxes = pad.axes;
    std::copy(buttons, buttons + pad.buttons.size(), pad.buttons.begin());
    std::copy(axes, axes + pad.axes.size(), pad.axes.begin());
}

void Gamepad_ClearValues(Gamepad& pad)
{
    // The previous values are cleared too, so a button held when the pad was lost does not read as
    // released afterwards.
    for (std::vector<float>* values : {&pad.buttons, &pad.previousButtons, &pad.axes, &pad.previousAxes})
        std::fill(values->begin(), values->end(), 0.0f);
}

void Gamepad_PostConnectionEvent(Gamepad& pad, bool connected)
{
    const bool changed = pad.connected != connected;
    pad.connected = connected;
    if (changed) {
        // The index comes from a search of the table, so a pad that is not in it would be
        // announced as -1.
        const int32_t map = DsMap_CreateWithPairs(2, "event_type", 0.0,
                                                  connected ? "gamepad discovered" : "gamepad lost", "pad_index",
                                                  double(Gamepad_IndexOf(&pad)), nullptr);
        Async_PostEvent(map, kAsyncGamepadEvent);
    }
    if (!connected) Gamepad_ClearValues(pad);
}

void Gamepad_RepostConnected()
{
    for (const std::unique_ptr<Gamepad>& pad : s_pads) {
        if (pad == nullptr || !pad->connected) continue;
        // Lowering the flag directly makes the next call see a change and post the event; the
        // pad's values are left as they are.
        pad->connected = false;
        Gamepad_PostConnectionEvent(*pad, true);
    }
}

int32_t Gamepad_ButtonIndex(int32_t pad, int32_t value)
{
    // Smaller values are taken as already translated and pass through. The constant 32769 becomes
    // 12 on pad 0 but 0 on pad 4.
    if (value < kConstantFirst - 1) return value;
    const bool named = value >= kConstantFirst && value <= kConstantLastButton;
    if (FirstParty(pad)) return named ? kFirstPartyButtons[value - kConstantFirst] : 0;
    return named ? value - kConstantFirst : value;
}

int32_t Gamepad_AxisIndex(int32_t pad, int32_t value)
{
    if (value < kConstantFirst - 1) return value;
    const bool named = value >= kConstantFirstAxis && value <= kConstantLastAxis;
    const int32_t axis = value - kConstantFirstAxis;
    // The first-party pads count their vertical axes upward.
    if (FirstParty(pad)) return named ? ((axis & 1) != 0 ? axis | kNegated : axis) : 0;
    return named ? axis : value;
}

bool Gamepad_ButtonDown(const Gamepad& pad, int32_t index)
{
    float now = 0, before = 0;
    return ButtonValues(pad, index, now, before) && now >= pad.buttonThreshold;
}

bool Gamepad_ButtonPressed(const Gamepad& pad, int32_t index)
{
    float now = 0, before = 0;
    // With a threshold of 0.5, going from 0.3 to 0.5 is a press; staying at 0.7 is not.
    return ButtonValues(pad, index, now, before) && now >= pad.buttonThreshold && before < pad.buttonThreshold;
}

bool Gamepad_ButtonReleased(const Gamepad& pad, int32_t index)
{
    float now = 0, before = 0;
    return ButtonValues(pad, index, now, before) && now < pad.buttonThreshold && before >= pad.buttonThreshold;
}

float Gamepad_ButtonValue(const Gamepad& pad, int32_t index)
{
    float now = 0, before = 0;
    return ButtonValues(pad, index, now, before) ? now : 0.0f;
}

float Gamepad_AxisValue(const Gamepad& pad, int32_t index)
{
    if (index < 0) return 0.0f;
    if ((index & kAxisAsButton) != 0) {
        const int32_t button = index & ~kAxisAsButton;
        // A button read as an axis gives its raw value, with no dead zone.
        return button < pad.ButtonCount() ? pad.buttons[size_t(button)] : 0.0f;
    }
    const float sign = (index & kNegated) != 0 ? -1.0f : 1.0f;
    index &= ~kNegated;
    if (index >= pad.AxisCount()) return 0.0f;
    const float v = pad.axes[size_t(index)], d = pad.axisDeadzone;
    if (d <= 0.0f) return sign * v;
    if (std::fabs(v) < d) return 0.0f;
    const float unit = v < 0.0f ? -1.0f : 1.0f;
    // Returns before the division below, whose divisor would be zero at a dead zone of 1.
    if (d >= 1.0f) return sign * unit;
    // Stretches the range past the dead zone back to 0 to 1, so there is no jump at its edge: with
    // d = 0.2, a value of -0.6 gives -(0.6 - 0.2) / 0.8 = -0.5.
    return sign * unit * (std::fabs(v) - d) / (1.0f - d);
}

bool GamepadMapping_Parse(const std::string& line)
{
    const size_t first = line.find(',');
    const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos) return false;
    GamepadMapping mapping;
    mapping.guid = line.substr(0, first);
    mapping.name = line.substr(first + 1, second - first - 1);
    size_t at = second + 1;
    while (at <= line.size()) {
        size_t end = line.find(',', at);
        if (end == std::string::npos) end = line.size();
        const std::string field = line.substr(at, end - at);
        const size_t colon = field.find(':');
        // A field without a colon ends the line. The empty field after a trailing comma stops here
        // too, and what was read so far is kept.
        if (colon == std::string::npos) break;
        const std::string key = field.substr(0, colon), value = field.substr(colon + 1);
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping.platform = strcasecmp(value.c_str(), "mac os x") == 0 ? 1
                               : strcasecmp(value.c_str(), "linux") == 0 ? 6
                                                                         : 0;
        } else {
            ReadValue(mapping, key, value);
        }
        at = end + 1;
    }
    s_mappings.push_front(std::move(mapping));
    // The controller system reads the devices by the same line.
    Platform_Gamepad_AddMapping(line.c_str());
    return true;
}

int32_t GamepadMapping_ParseBlock(const char* text, size_t length)
{
    int32_t parsed = 0;
    size_t at = 0;
    while (text != nullptr && at < length) {
        size_t end = at;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // The length bounds the text, so it needs no closing NUL. The loop below swallows a whole
        // run of line ends, so "\r\n" and blank lines yield no extra lines.
        const std::string line(text + at, end - at);
        while (end < length && (text[end] == '\r' || text[end] == '\n')) ++end;
        at = end;
        if (line.empty() || line[0] == '#') continue;
        if (GamepadMapping_Parse(line)) ++parsed;
        else g_pOutputConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
    }
    return parsed;
}

int32_t GamepadMapping_LoadFile(const char* name)
{
    size_t size = 0;
    LoadSaveBlock block = LoadSave_ReadFound(name, &size);
    if (block == nullptr) return 0;
    return GamepadMapping_ParseBlock(reinterpret_cast<const char*>(block.get()), size);
}

const std::deque<GamepadMapping>& GamepadMapping_List()
{
    return s_mappings;
}

std::string GamepadMapping_Text()
{
    std::string text;
    for (const GamepadMapping& m : s_mappings) {
        text += m.guid + "," + m.name + ",platform:";
        // A mapping that named no platform still holds -1 and is written as Windows.
        text += m.platform == 1 ? "Mac OS X" : m.platform == 6 ? "linux" : "Windows";
        text += ",";
        for (int32_t k = 0; k < kGamepadMappingKeys; ++k) {
            const GamepadMappingEntry& e = m.entries[k];
            if (e.kind == 0) continue;
            text += kMappingKeys[k];
            text += ':';
            text += e.kind == 1 ? 'a' : e.kind == 2 ? 'b' : 'h';
            text += std::to_string(e.index);
            if (e.kind != 1 && e.kind != 2) {
                text += '.';
                text += std::to_string(e.mask);
            }
            text += ',';
        }
        text += "\n";
    }
    return text;
}

void GamepadMapping_Clear()
{
    // Empties this list only; nothing is withdrawn from the platform's controller system here.
    s_mappings.clear();
}
