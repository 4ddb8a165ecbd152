// The platform's audio output: a device that plays interleaved blocks queued
// to it in order. The mixer's output device keeps a few blocks queued ahead
// and tops the queue up from its own thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlatformAudioOut;  // opaque open output

// Starts the audio system and lists the output devices by name. False when
// the system has no audio output at all; an output that can only be reached
// as the default device lists one empty name.
bool Platform_AudioListDevices(std::vector<std::string>& names);
// Opens an output (an empty name is the default device) for signed 16-bit,
// 32-bit float or unsigned 8-bit samples. Null with the reason in error.
PlatformAudioOut* Platform_AudioOpen(const std::string& name, int frequency, int channels, int bytesPerSample,
                                     int blockFrames, std::string& error);
// Bytes queued and not yet played.
uint32_t Platform_AudioQueuedBytes(PlatformAudioOut* out);
bool Platform_AudioQueue(PlatformAudioOut* out, const void* data, uint32_t bytes);
// Stops playback and closes the output; the audio system stays started.
void Platform_AudioClose(PlatformAudioOut* out);

// The calls above go to SDL unless another output stands in for it (a
// scripted one in tests). Swap only while no output is open.
struct PlatformAudioBackend {
    bool (*listDevices)(std::vector<std::string>& names);
    PlatformAudioOut* (*open)(const std::string& name, int frequency, int channels, int bytesPerSample,
                              int blockFrames, std::string& error);
    uint32_t (*queuedBytes)(PlatformAudioOut* out);
    bool (*queue)(PlatformAudioOut* out, const void* data, uint32_t bytes);
    void (*close)(PlatformAudioOut* out);
};
// Null puts SDL back.
void Platform_AudioSetBackend(const PlatformAudioBackend* backend);
