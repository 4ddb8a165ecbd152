// Recorders: capture devices of the mixer that hand the game 16-bit mono
// audio at 16000 Hz in new buffers, one asynchronous event per delivery. The
// device list is what the mixer reports; a mixer without capture devices
// reports none, and every recording call then ends in its log line.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/mixer/Mixer_Device.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"

namespace {

// Asked of the mixer at open, reported by the info map, and copied into each recorder as the
// measure the tick tells time by.
constexpr int32_t kRecordRate = 16000;
// Frames the mixer can hold between two reads: 32000 / 16000 = 2 seconds of sound, or 64000 bytes.
constexpr int32_t kCaptureFrames = 32000;
constexpr int32_t kEventRecorded = 73;
constexpr int32_t kBufferFast = 3;

struct CAudioRecorder {
    int32_t frequency = kRecordRate;
    ALenum format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    ALCdevice* captureDevice = nullptr;
};

// Filled by Audio_GetRecorderCount alone. Until its first call the list is empty and no index
// passes DeviceListed.
std::vector<std::string> s_captureDevices;
// The position in this list is the recorder id the game holds, so a closed recorder leaves a null
// slot and nothing is erased.
std::vector<std::unique_ptr<CAudioRecorder>> s_recorders;

void CloseRecorder(size_t slot)
{
    CAudioRecorder& recorder = *s_recorders[slot];
    alcCaptureStop(recorder.captureDevice);
    alcCaptureCloseDevice(recorder.captureDevice);
    s_recorders[slot].reset();
}

// A device index the list names; else the first line for an index outside
// it, the second for one just past it or a slot without a name.
bool DeviceListed(int32_t device, const char* outside, const char* missing)
{
    // With two devices listed, 0 and 1 go on to the name test, 2 gets the second line, and 3 or -1
    // the first.
    if (device < 0 || size_t(device) > s_captureDevices.size()) {
        g_pDebugConsole->Output(outside, device);
        return false;
    }
    if (size_t(device) == s_captureDevices.size() || s_captureDevices[size_t(device)].empty()) {
        g_pDebugConsole->Output(missing, device);
        return false;
    }
    return true;
}

} // namespace

// Rebuilds the list on each call, so an index from an earlier call may name another device
// afterwards. Open recorders are not touched.
int32_t Audio_GetRecorderCount()
{
    s_captureDevices.clear();
    const char* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The names lie end to end, each closed by a zero byte, with an empty name as the end mark:
    // "A\0B\0\0" gives two entries. A null list gives none.
    for (const char* name = names; name != nullptr && *name != '\0'; name += std::strlen(name) + 1)
        s_captureDevices.emplace_back(name);
    return int32_t(s_captureDevices.size());
}

int32_t Audio_GetRecorderInfo(int32_t device)
{
    if (!DeviceListed(device, "audio_get_recorder_info: device %d not available\n",
                      "audio_get_recorder_info: device %d no longer attached\n"))
        return -1;
    return DsMap_CreateWithPairs(5, "name", 0.0, s_captureDevices[size_t(device)].c_str(), "index", double(device),
                                 nullptr, "data_format", 4.0, nullptr, "sample_rate", double(kRecordRate), nullptr,
                                 "channels", 0.0, nullptr);
}

// Returns the recorder's slot, not the device index; Audio_StopRecording expects this slot.
// Starting device 2 first of all returns 0.
int32_t Audio_StartRecording(int32_t device)
{
    if (!DeviceListed(device, "audio_start_recording: device %d out of range\n",
                      "audio_start_recording: device %d not available\n"))
        return -1;
    const std::string& name = s_captureDevices[size_t(device)];
    // Matched by name, since a new scan can move a device to another index while it is being
    // recorded.
    auto open = std::find_if(s_recorders.begin(), s_recorders.end(),
                             [&name](const auto& r) { return r != nullptr && r->deviceName == name; });
    if (open != s_recorders.end() && (*open)->recording) {
        g_pDebugConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    if (open == s_recorders.end()) {
        // The first free slot is taken before the list grows: with slots 0 and 2 in use, the new
        // recorder gets 1.
        open = std::find(s_recorders.begin(), s_recorders.end(), nullptr);
        if (open == s_recorders.end()) open = s_recorders.insert(s_recorders.end(), nullptr);
        // Opened before the recorder object is made, so a failure leaves the slot null and free
        // for the next start.
        ALCdevice* capture = alcCaptureOpenDevice(name.c_str(), kRecordRate, AL_FORMAT_MONO16, kCaptureFrames);
        Audio_CheckError("alcCaptureOpenDevice");
        if (capture == nullptr) {
            g_pDebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        *open = std::make_unique<CAudioRecorder>();
        (*open)->captureDevice = capture;
        (*open)->deviceName = name;
    }
    alcCaptureStart((*open)->captureDevice);
    Audio_CheckError("alcCaptureStart");
    (*open)->recording = true;
    return int32_t(open - s_recorders.begin());
}

int32_t Audio_StopRecording(int32_t index)
{
    if (index < 0 || size_t(index) >= s_recorders.size() || s_recorders[size_t(index)] == nullptr ||
        !s_recorders[size_t(index)]->recording) {
        g_pDebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    CloseRecorder(size_t(index));
    return 0;
}

void Audio_TickRecorders()
{
    for (size_t slot = 0; slot < s_recorders.size(); ++slot) {
        CAudioRecorder* recorder = s_recorders[slot].get();
        if (recorder == nullptr || !recorder->recording) continue;
        ALint frames = 0;
        alcGetIntegerv(recorder->captureDevice, ALC_CAPTURE_SAMPLES, 1, &frames);
        // At 16000 Hz, 1600 waiting frames are left to gather and 1601 are delivered.
        if (frames * 10 <= recorder->frequency) continue;  // a tenth of a second at least
        const int32_t bytes = frames * 2;
        const int32_t index = Buffer_Create(bytes, kBufferFast, 0);
        IBuffer* buffer = Buffer_FromIndex(index);
        // Nothing has been read yet at this point, so the frames stay with the device for a later
        // tick.
        if (buffer == nullptr) continue;
        alcCaptureSamples(recorder->captureDevice, buffer->m_pData, frames);
        // The samples went straight into the buffer's memory, so its used size has to be set by
        // hand.
        buffer->m_usedSize = std::min(bytes, buffer->m_size);
        Audio_PostEvent(DsMap_CreateWithPairs(3, "buffer_id", double(index), nullptr, "channel_index",
                                              double(slot), nullptr, "data_len", double(bytes), nullptr),
                        kEventRecorded, index);
    }
}

void Audio_StopRecorders()
{
    // Closing only empties the slot and the list keeps its length, so the loop can go on counting.
    for (size_t slot = 0; slot < s_recorders.size(); ++slot)
        if (s_recorders[slot] != nullptr && s_recorders[slot]->recording) CloseRecorder(slot);
}
