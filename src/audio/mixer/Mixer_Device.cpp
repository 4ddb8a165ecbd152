/*
 * Opens and closes the mixer's device and runs the thread that feeds it. alcOpenDevice takes the
 * platform output through Open, panning setup, Reset and Start, checking the error code after each
 * step, and falls back to the null device if one fails. Each device's thread mixes a block of
 * updateSize frames and then advances the sources by as many; the output thread is paced by how
 * full its queue is, the null thread by the clock. Format and block sizes are read when a thread
 * starts, so they must be settled before Start. The capture calls only forward to the device's
 * virtual methods.
 */
#include "audio/mixer/Mixer_Device.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Thread.h"
#include "foundation/Timing.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Clock.h"

namespace {

bool s_outputDisabled = false;
bool s_silenceTold = false;

// The platform's audio output, fed through a ring of update-count blocks that
// the mixing thread keeps topped up ahead of the play position.
struct ALCdevice_output : ALCdevice_struct {
    ALCdevice_output() { updateCount = 4; }
    ~ALCdevice_output() override
    {
        // Joined before the output closes, because the thread uses the handle until it ends. The
        // base destructor joins too, but by then this class's members are gone.
        JoinThread();
        Platform_AudioClose(out);
    }
    void Open(const char* name) override;
    void Reset() override;
    void Start() override;
    void Stop() override
    {
        JoinThread();
        Platform_AudioClose(out);
        // Cleared so that the destructor, which runs after Stop when a device is closed, does not
        // pass on the closed handle again.
        out = nullptr;
    }

    std::string requestedName;
    std::string chosenName;
    PlatformAudioOut* out = nullptr;
};

void ALCdevice_output::Open(const char* name)
{
    std::vector<std::string> devices;
    Platform_AudioListDevices(devices);
    if (devices.empty()) {
        g_pDebugConsole->Output("No audio output devices found.  Will fallback to use dummy output.\n");
        Mixer_SetError(AL_INVALID_VALUE);
        return;
    }
    // Devices are listed by their description "<name> via SDL2 audio". A
    // name that matches none opens the system's default device (an empty
    // name): the output its user chose, which need not be the first listed.
    chosenName.clear();
    bool found = false;
    for (size_t i = 0; name != nullptr && i < devices.size() && !found; ++i) {
        // The suffix is part of the comparison, so a bare device name does not match. Neither does
        // the "null" that alcOpenDevice passes, which therefore leads to the default device.
        if (devices[i] + " via SDL2 audio" == name) {
            chosenName = devices[i];
            found = true;
        }
    }
    if (name != nullptr && !found)
        g_pDebugConsole->Output("Unable to find output device \"%s\" defaulting to \"default\"\n", name);
    requestedName = name != nullptr ? name : "";
}

void ALCdevice_output::Reset()
{
    // A failure is reported only through the error code, which alcOpenDevice tests right after
    // this call to decide on the fallback.
    std::string error;
    const int channels = Mixer_FormatChannels(format);
    const int bytes = Mixer_FormatBytes(format);
    out = Platform_AudioOpen(chosenName, int(frequency), channels, bytes, int(updateSize), error);
    if (out == nullptr) {
        g_pDebugConsole->Output("Unable to create audio output for device \"%s\": %s\n", requestedName.c_str(),
                                error.c_str());
        Mixer_SetError(AL_INVALID_VALUE);
    }
}

uint32_t OutputMixThread(Thread* thread)
{
    auto* device = static_cast<ALCdevice_output*>(thread->m_pArgument);
    const uint32_t frameSize = uint32_t(Mixer_FormatChannels(device->format) * Mixer_FormatBytes(device->format));
    const uint32_t blockBytes = device->updateSize * frameSize;
    const uint32_t ringBytes = device->updateCount * blockBytes;
    std::vector<uint8_t> block(blockBytes);
    // Unsigned 8-bit samples rest at their midpoint, 128; the wider formats rest at 0.
    const uint8_t silence = Mixer_FormatBytes(device->format) == 1 ? 128 : 0;
    while (!thread->m_stop.load()) {
        const uint32_t queued = Platform_AudioQueuedBytes(device->out);
        // A block is queued only when it fits whole. With 1600 frames of 16-bit stereo a block is
        // 6400 bytes and four make 25600: at 19200 bytes queued one more goes in, at 19201 the
        // thread sleeps and looks again.
        if (queued + blockBytes > ringBytes) {
            Platform_Sleep(1);
            continue;
        }
        ALCcontext* context = g_MixerContext.load();
        if (context != nullptr) {
            // One guard spans both calls, so no API call that takes the lock can change a source
            // between mixing a block and advancing past it.
            MutexGuard guard(context->lock);
            Mixer_MixUpdate(device, block.data(), device->updateSize);
            Mixer_AdvanceSources(device, device->updateSize);
        } else {
            // With no current context the ring is still kept full, so the output goes on with
            // silence rather than running dry.
            std::memset(block.data(), silence, block.size());
        }
        if (!Platform_AudioQueue(device->out, block.data(), blockBytes))
            g_pDebugConsole->Output("Buffer lock error: %#lx\n", 0ul);
    }
    return 0;
}

void ALCdevice_output::Start()
{
    thread = new Thread;
    Thread_Start(*thread, OutputMixThread, this, 2);
}

uint32_t NullMixThread(Thread* thread)
{
    auto* device = static_cast<ALCdevice_struct*>(thread->m_pArgument);
    const size_t bytes = size_t(Mixer_FormatChannels(device->format)) * size_t(Mixer_FormatBytes(device->format)) *
                         device->updateSize;
    // Stored in the device, whose base destructor frees it after joining this thread. At least one
    // byte is requested, even for an empty block.
    device->blockMemory = MEMORY_ALLOC(bytes > 0 ? bytes : 1);
    int64_t base = Timing_Time();
    while (!thread->m_stop.load()) {
        // Elapsed microseconds become frames owed: 40000 us at 48000 Hz gives 1920, enough for one
        // block of 1600.
        int64_t due = (Timing_Time() - base) * int64_t(device->frequency) / 1000000;
        if (due < int64_t(device->updateSize)) {
            Platform_Sleep(1);
            continue;
        }
        // Catches up after a late wake-up: 100 ms owes 4800 frames, so three blocks are mixed in a
        // row. The stop flag is tested here as well, so a long backlog does not delay shutdown.
        while (due >= int64_t(device->updateSize) && !thread->m_stop.load()) {
            Mixer_MixUpdate(device, device->blockMemory, device->updateSize);
            Mixer_AdvanceSources(device, device->updateSize);
            due -= device->updateSize;
            // The base moves on by the length of one block instead of jumping to the present, so
            // leftover time carries over. In the 40000 us case it advances 33333 us, and the other
            // 320 frames stay owed.
            base += int64_t(device->updateSize) * 1000000 / int64_t(device->frequency);
        }
    }
    return 0;
}

} // namespace

ALCdevice_struct::ALCdevice_struct() = default;

ALCdevice_struct::~ALCdevice_struct()
{
    JoinThread();
    MemoryManager_Free(blockMemory);
}

void ALCdevice_struct::JoinThread()
{
    // A null pointer means never started or already joined, which lets Stop and the destructors
    // each call this in turn.
    if (thread == nullptr) return;
    {
        // The mutex is held only to set the flag and is released before the wait; waiting with it
        // held would block a thread that needs it to finish.
        MutexGuard guard(thread->m_termMutex);
        thread->m_stop.store(true);
    }
    Thread_Wait(*thread);
    delete thread;
    thread = nullptr;
}

ALCdevice_null::~ALCdevice_null()
{
    JoinThread();
}

void ALCdevice_null::Start()
{
    thread = new Thread;
    Thread_Start(*thread, NullMixThread, this, 1);
}

// Only asks the thread to end and does not wait. The thread object stays, and the join happens in
// the destructor, so the thread may still finish a block after this returns.
void ALCdevice_null::Stop()
{
    if (thread == nullptr) return;
    MutexGuard guard(thread->m_termMutex);
    thread->m_stop.store(true);
}

void Mixer_SetOutputDisabled(bool disabled)
{
    s_outputDisabled = disabled;
}

void Mixer_ResetSilenceNoticeForTests()
{
    s_silenceTold = false;
}

// The requested name is ignored. A caller gets a device even when no sound output exists, so a
// null result is not how silence shows.
ALCdevice* alcOpenDevice(const char*)
{
    if (!s_outputDisabled) {
        auto* device = new ALCdevice_output;
        device->Open("null");
        // alGetError also clears the code, so each step is judged on its own and a failed attempt
        // leaves no error behind for the caller.
        bool ok = alGetError() == AL_NO_ERROR;
        if (ok) {
            Mixer_SetupPanning(device);
            ok = alGetError() == AL_NO_ERROR;
        }
        if (ok) {
            device->Reset();
            ok = alGetError() == AL_NO_ERROR;
        }
        if (ok) {
            device->Start();
            ok = alGetError() == AL_NO_ERROR;
        }
        if (ok) return device;
        delete device;
    }
    g_pOutputConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    // The player's terminal hears of it once, in words that say what it means.
    if (!std::exchange(s_silenceTold, true))
        std::fprintf(stderr, "No sound device was found: the game plays silent.\n");
    auto* device = new ALCdevice_null;
    device->Open("null");
    Mixer_SetupPanning(device);
    device->Reset();
    device->Start();
    return device;
}

// The order matters: Stop ends the mixing or asks it to end, and the delete then joins a thread
// that is still running before the device's memory goes.
bool alcCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return true;
    device->Stop();
    device->Close();
    delete device;
    return true;
}

// Always reports success; failures while opening a device go through Mixer_SetError instead.
ALenum alcGetError(ALCdevice*)
{
    return ALC_NO_ERROR;
}

const char* alcGetString(ALCdevice* device, ALenum param)
{
    // A device list is a run of NUL-ended names closed by one more NUL, so an empty list is given
    // two. It is static because the caller keeps the pointer after the return.
    static const char kEmptyList[2] = {'\0', '\0'};
    switch (param) {
    case ALC_DEVICE_SPECIFIER: return device != nullptr ? "VVOpenAL Device" : nullptr;
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        if (device == nullptr) return kEmptyList;
        g_pDebugConsole->Output(
            "VVOpenAl alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    default:
        g_pDebugConsole->Output("VVOpenAl alcGetString currently does not support parameter %d\n", param);
        return nullptr;
    }
}

void alcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* values)
{
    if (param == ALC_CAPTURE_SAMPLES) {
        // Writes only if the caller gave room for a value. Without a device the count is 0, so a
        // polling loop finds nothing to read.
        if (values != nullptr && size > 0) values[0] = device != nullptr ? device->CaptureAvailable() : 0;
        return;
    }
    g_pDebugConsole->Output("VVOpenAl alcGetIntegerv currently does not support parameter %d\n", param);
}

// Capture is not offered: callers always get null, which the capture functions below accept and
// ignore.
ALCdevice* alcCaptureOpenDevice(const char*, ALuint, ALenum, ALsizei)
{
    return nullptr;
}

bool alcCaptureCloseDevice(ALCdevice* device)
{
    if (device != nullptr) {
        device->CaptureStop();
        device->CaptureClose();
    }
    return true;
}

void alcCaptureStart(ALCdevice* device)
{
    if (device != nullptr) device->CaptureStart();
}

void alcCaptureStop(ALCdevice* device)
{
    if (device != nullptr) device->CaptureStop();
}

void alcCaptureSamples(ALCdevice* device, void* buffer, ALsizei frames)
{
    if (device != nullptr) device->CaptureRead(buffer, frames);
}

void Mixer_MusicStart() {}
void Mixer_MusicStop() {}
