/*
 * Builds the table that turns a horizontal direction into speaker gains, and supplies the lookup
 * into it. Mixer_SetupPanning starts from a built-in speaker layout for the device format, lets a
 * configuration text move speakers, and fills each row with gains for the two speakers on either
 * side of that row's angle. Mixer_PanIndexToAngle gives the angle of a row and
 * Mixer_DirectionToPanRow goes the other way, so the two must change together. A configuration
 * lookup has to be set before the setup runs to have an effect on it.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/mixer/Mixer_Device.h"
#include "foundation/Console.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

struct ChannelName {
    const char* shortName;
    const char* longName;
    int channel;
};

const ChannelName kChannelNames[] = {
    {"fl", "front-left", kChannelFrontLeft},   {"fr", "front-right", kChannelFrontRight},
    {"fc", "front-center", kChannelFrontCenter}, {"bl", "back-left", kChannelBackLeft},
    {"br", "back-right", kChannelBackRight},   {"bc", "back-center", kChannelBackCenter},
    {"sl", "side-left", kChannelSideLeft},     {"sr", "side-right", kChannelSideRight},
};

MixerConfigLookup s_configLookup = nullptr;

float Degrees(float degrees)
{
    return degrees * kPi / 180.0f;
}

struct Layout {
    int count = 0;       // speakers that receive a gain
    int tableCount = 0;  // speakers that take part in the panning table
    int channels[9] = {};
    float angles[9] = {};
};

Layout BuiltInLayout(uint32_t format)
{
    Layout l;
    auto add = [&](int channel, float degrees) {
        l.channels[l.count] = channel;
        l.angles[l.count] = Degrees(degrees);
        ++l.count;
    };
    // The speakers that take part in the table are added in ascending angle, because
    // Mixer_SetupPanning searches neighbouring pairs in that order. An unlisted channel count
    // leaves the layout empty.
    switch (Mixer_FormatChannels(format)) {
    case 1: add(kChannelFrontCenter, 0); break;
    case 2: add(kChannelFrontLeft, -90); add(kChannelFrontRight, 90); break;
    case 4:
        add(kChannelBackLeft, -135); add(kChannelFrontLeft, -45);
        add(kChannelFrontRight, 45); add(kChannelBackRight, 135);
        break;
    case 6:
        add(kChannelBackLeft, -110); add(kChannelFrontLeft, -30); add(kChannelFrontCenter, 0);
        add(kChannelFrontRight, 30); add(kChannelBackRight, 110);
        break;
    case 7:
        add(kChannelSideLeft, -90); add(kChannelFrontLeft, -30); add(kChannelFrontCenter, 0);
        add(kChannelFrontRight, 30); add(kChannelSideRight, 90); add(kChannelBackCenter, 180);
        break;
    case 8:
        add(kChannelBackLeft, -150); add(kChannelSideLeft, -90); add(kChannelFrontLeft, -30);
        add(kChannelFrontCenter, 0); add(kChannelFrontRight, 30); add(kChannelSideRight, 90);
        add(kChannelBackRight, 150); add(kChannelLowFrequency, 0);
        break;
    default: break;
    }
    l.tableCount = Mixer_FormatChannels(format) == 8 ? 7 : l.count;
    return l;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void Mixer_SetConfigLookup(MixerConfigLookup lookup)
{
    s_configLookup = lookup;
}

std::string Mixer_GetConfigString(const char* name, const char* defaultValue)
{
    if (s_configLookup != nullptr) {
        std::string value;
        if (s_configLookup(name, value)) return value;
    }
    // The default must not be null, as a std::string is built from it.
    return defaultValue;
}

void Mixer_ApplySpeakerLayout(float* angles, int* channels, const char* optionName, int count)
{
    std::string text = Mixer_GetConfigString(optionName, "");
    if (text.size() > 255) text.resize(255);
    if (text.empty()) return;
    size_t pos = 0;
    // Reads items such as "fl=-40, fr=40". An item without a name and '=', with an unknown name,
    // with a speaker the layout lacks or with an angle beyond 180 degrees is skipped, and the
    // others still apply.
    while (pos < text.size()) {
        while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == ',')) ++pos;
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        pos = end;
        const size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        std::string name = item.substr(0, equals);
        while (!name.empty() && IsBlank(name.back())) name.pop_back();
        int channel = -1;
        for (const ChannelName& entry : kChannelNames)
            if (name == entry.shortName || name == entry.longName) channel = entry.channel;
        if (channel < 0) {
            g_pDebugConsole->Output("Unknown speaker for %s: \"%s\"\n", optionName, name.c_str());
            continue;
        }
        const long value = std::strtol(item.c_str() + equals + 1, nullptr, 10);
        int speaker = -1;
        for (int s = 0; s < count && speaker < 0; ++s)
            if (channels[s] == channel) speaker = s;
        if (speaker < 0) continue;
        if (value < -180 || value > 180) {
            g_pDebugConsole->Output("Invalid angle for speaker \"%s\": %ld\n", name.c_str(), value);
            continue;
        }
        angles[speaker] = float(value) * kPi / 180.0f;
    }
    // An override can move one speaker past another, so angles and channels are sorted together to
    // restore the ascending order.
    for (int i = 0; i < count; ++i) {
        int smallest = i;
        for (int j = i + 1; j < count; ++j)
            if (angles[j] < angles[smallest]) smallest = j;
        std::swap(angles[i], angles[smallest]);
        std::swap(channels[i], channels[smallest]);
    }
}

// Each branch covers a quarter turn of 128 rows: row 64 is 45 degrees, 128 is 90, 256 is -180 and
// 384 is -90. Angles grow clockwise from straight ahead.
float Mixer_PanIndexToAngle(int i)
{
    if (i < 128) return std::atan(float(i) / float(128 - i));
    if (i < 256) return kHalfPi + std::atan(float(i - 128) / float(256 - i));
    if (i < 384) return std::atan(float(i - 256) / float(384 - i)) - kPi;
    return std::atan(float(i - 384) / float(512 - i)) - kHalfPi;
}

int Mixer_DirectionToPanRow(float x, float z)
{
    const float re = -z;
    const float im = x;
    const float d = std::fabs(re) + std::fabs(im);
    // The share of |x| gives the place within a quarter, and the signs then mirror it into the
    // right one: ahead is 0, right 128, behind 256 and left 384. x = 1, z = -1 gives 64. A zero
    // direction counts as ahead.
    int row = d == 0.0f ? 0 : int(128.0f * std::fabs(im) / d + 0.5f);
    if (re < 0) row = 256 - row;
    if (im < 0) row = 512 - row;
    return row % kPanRows;
}

void Mixer_SetupPanning(ALCdevice_struct* device)
{
    Layout l = BuiltInLayout(device->format);
    if (l.count > 1) Mixer_ApplySpeakerLayout(l.angles, l.channels, "layout", l.count);
    device->speakerCount = l.count;
    for (int s = 0; s < 9; ++s) device->speakerChannels[s] = s < l.count ? l.channels[s] : 0;
    const int n = l.tableCount;
    for (int row = 0; row < kPanRows; ++row) {
        float* gains = device->panning[row];
        for (int c = 0; c < 9; ++c) gains[c] = 0.0f;
        if (n <= 0) continue;
        // A single speaker has no neighbour to share with and takes the full gain in every row.
        if (n == 1) {
            gains[l.channels[0]] = 1.0f;
            continue;
        }
        float theta = Mixer_PanIndexToAngle(row);
        bool done = false;
        for (int s = 0; s + 1 < n && !done; ++s) {
            // The upper bound is exclusive, so two speakers at the same angle never match and the
            // division below cannot be by zero.
            if (l.angles[s] <= theta && theta < l.angles[s + 1]) {
                // Cosine and sine keep the sum of the squared gains at 1. Halfway between two
                // speakers both get 0.707.
                const float alpha = kHalfPi * (theta - l.angles[s]) / (l.angles[s + 1] - l.angles[s]);
                gains[l.channels[s]] = std::cos(alpha);
                gains[l.channels[s + 1]] = std::sin(alpha);
                done = true;
            }
        }
        if (done) continue;
        // What remains is the gap from the last speaker round the back to the first. With speakers
        // at -90 and 90, an angle of -180 becomes 180, and alpha is 90 * 90 / 180 = 45 degrees, so
        // both get 0.707.
        if (theta < l.angles[0]) theta += kTwoPi;
        const float last = l.angles[n - 1];
        const float alpha = kHalfPi * (theta - last) / (kTwoPi + l.angles[0] - last);
        gains[l.channels[n - 1]] = std::cos(alpha);
        gains[l.channels[0]] = std::sin(alpha);
    }
}
