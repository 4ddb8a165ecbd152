/*
 * Reads and changes the gain, pitch, length and track position behind an id, which names either
 * one playing voice or a sound that several voices may share. A gain or pitch set on a sound is
 * kept there and pushed to the voices playing it. A gain fade is only set up here, as a frame
 * count and a step per frame: Audio_TickFades moves the fades of sounds, while Audio_Tick moves
 * those of voices and sends the product to the sources. With the engine off the setters do nothing
 * and the getters answer fixed defaults.
 */
#include <algorithm>
#include <cmath>

#include "audio/Audio_Main.h"
#include "audio/Ogg_Audio.h"
#include "audio/Ogg_Channel.h"
#include "audio/mixer/Mixer_AL.h"
#include "code/GameData_Info.h"
#include "foundation/Console.h"
#include "foundation/FrameTimer.h"
#include "world/Room_Main.h"

int32_t Audio_FramesPerSecond()
{
    if (g_GameDataHeader.newerRuntimeModel) return FrameTimer_WholeRate(g_ProcessFrameTimer);
    // Without a running room the rate is taken as 30, so a fade asked for then still gets a
    // length.
    return Run_Room != nullptr ? Room_GetSpeed(Run_Room) : 30;
}

int32_t Audio_FadeFrames(int32_t milliseconds, int32_t framesPerSecond)
{
    // A rate below 1 runs at one frame a second, as the frame loop runs it.
    const int32_t fps = std::max(framesPerSecond, 1);
    // Whole milliseconds per frame, so a fade may run slightly long: at 60 frames a second this is
    // 16, and 1000 ms become 62 frames. Above 1000 frames a second the quotient is 0, and the
    // lower bound keeps the next line from dividing by it.
    const int32_t msPerFrame = std::max(1000 / fps, 1);
    // At least one frame even for a negative or tiny time, because SetOrFadeGain divides by the
    // result.
    return std::max(milliseconds / msPerFrame, 1);
}

void CAudioVoice_ApplyGain(CAudioVoice* voice)
{
    // A stopping voice is not usable: its source was set to silence, and a gain written now would
    // make it heard again.
    if (!CAudioVoice_IsUsable(voice)) return;
    const CAudioSound* sound = Audio_GetSound(voice->soundId);
    // The source gets the product of three gains: a voice at 0.5 of a sound at 0.8 on an emitter
    // at 0.5 plays at 0.2. A missing sound or emitter counts as 1.
    float gain = voice->gain * (sound != nullptr ? sound->gain : 1.0f);
    if (voice->emitter != nullptr) gain *= voice->emitter->gain;
    alSourcef(Audio_VoiceSource(voice), AL_GAIN, gain);
}

namespace {

// A voice's or a sound's new gain: a fade towards it over the milliseconds,
// else the gain at once (ending any fade). True when the gain changed at once
// and the sources that play it must be told.
template <typename Item>
bool SetOrFadeGain(Item& item, float gain, int32_t milliseconds)
{
    gain = std::max(gain, 0.0f);
    if (milliseconds != 0) {
        item.gainFadeFrames = Audio_FadeFrames(milliseconds, Audio_FramesPerSecond());
        // The step starts from the present gain, so a new fade replaces a running one without a
        // jump. From 1.0 to 0.25 over 500 ms at 60 frames a second it is -0.75 / 31, about -0.024
        // a frame.
        item.gainFadeStep = (gain - item.gain) / float(item.gainFadeFrames);
        return false;
    }
    // An equal gain is only a no-op when no fade runs; otherwise the fade has to be ended here or
    // it would carry the gain away again.
    if (gain == item.gain && item.gainFadeFrames == 0) return false;
    item.gain = gain;
    item.gainFadeFrames = 0;
    return true;
}

} // namespace

void CAudioVoice_SetGain(CAudioVoice* voice, float gain, int32_t milliseconds)
{
    if (voice != nullptr && SetOrFadeGain(*voice, gain, milliseconds)) CAudioVoice_ApplyGain(voice);
}

void Audio_SetGain(int32_t id, float gain, int32_t milliseconds)
{
    if (!Audio_EngineOn()) return;
    if (Audio_IsVoiceId(id)) {
        CAudioVoice_SetGain(Audio_FindVoice(id), gain, milliseconds);
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    // A fade ends the call here, since Audio_Tick applies the gain of each usable voice every
    // frame anyway.
    if (sound == nullptr || !SetOrFadeGain(*sound, gain, milliseconds)) return;
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        CAudioVoice* voice = Audio_VoiceAt(i);
        if (voice->soundId == id) CAudioVoice_ApplyGain(voice);
    }
}

// Answers the item's own gain, in mid-fade the value reached so far, and not the product that the
// source plays at.
float Audio_GetGain(int32_t id)
{
    if (!Audio_EngineOn()) return 0.0f;
    if (Audio_IsVoiceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->gain : 0.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->gain : 0.0f;
}

float Audio_GetAssetGain(int32_t id)
{
    const CAudioSound* sound = Audio_EngineOn() ? Audio_GetSound(id) : nullptr;
    return sound != nullptr ? sound->gain : 1.0f;
}

void Audio_TickFades()
{
    // Assets, buffer sounds and play queues fade; streams do not.
    const struct {
        int32_t base, count;
    } tables[] = {{0, Audio_GetCount()},
                  {kAudioBufferSoundBase, Audio_BufferSoundSlots()},
                  {kAudioPlayQueueBase, Audio_PlayQueueSlots()}};
    for (const auto& table : tables) {
        for (int32_t id = table.base; id < table.base + table.count; ++id) {
            CAudioSound* sound = Audio_GetSound(id);
            if (sound == nullptr || sound->gainFadeFrames <= 0) continue;
            // The frame count alone ends the fade. The clamp means a fade cannot carry a sound
            // above 1, though a gain set at once can be higher.
            sound->gain = std::clamp(sound->gain + sound->gainFadeStep, 0.0f, 1.0f);
            --sound->gainFadeFrames;
        }
    }
}

void Audio_SetPitch(int32_t id, float pitch)
{
    // NaN is no pitch at all (and would pass the clamp untouched): the pitch
    // stays as it was, as an emitter's does.
    if (!Audio_EngineOn() || std::isnan(pitch)) return;
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (Audio_IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        voice->pitch = pitch;
        if (Audio_VoiceSource(voice) != 0) alSourcef(Audio_VoiceSource(voice), AL_PITCH, pitch);
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    // Kept on the sound as well, because Audio_PlaceAtListener reads it for voices started later.
    sound->pitch = pitch;
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        CAudioVoice* voice = Audio_VoiceAt(i);
        if (voice->soundId != id || !CAudioVoice_IsUsable(voice)) continue;
        const float emitterPitch = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
        alSourcef(Audio_VoiceSource(voice), AL_PITCH, pitch * emitterPitch);
    }
}

float Audio_GetPitch(int32_t id)
{
    if (!Audio_EngineOn()) return 1.0f;
    if (Audio_IsVoiceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->pitch : 1.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->pitch : 1.0f;
}

float Audio_GetSoundLength(int32_t id)
{
    if (!Audio_EngineOn()) return -1.0f;
    if (Audio_IsVoiceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return -1.0f;
        id = voice->soundId;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return -1.0f;
    // An Ogg sound's length comes from its stream, read once.
    if (sound->UsesOgg() && sound->frequency < 1) COggAudio_ProbeStream(sound);
    // A negative length means not yet measured, as Audio_Load leaves it. The result is stored, so
    // the buffer is asked only once.
    if (sound->length < 0.0f && !sound->UsesOgg() && sound->mixerBuffer > 0) {
        ALint size = 0, bits = 0, channels = 0, frequency = 0;
        const ALuint buffer = ALuint(sound->mixerBuffer);
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        // The checks keep the divisions below from a zero divisor. On failure the stored length
        // stays negative and a later call measures again.
        if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
        // Bytes become frames, then seconds: 176400 bytes in 2 channels of 16 bits are 44100
        // frames, which at 44100 Hz last one second.
        sound->length = float(size / channels / (bits / 8)) / float(frequency);
    }
    return sound->length;
}

void Audio_SetTrackPos(int32_t id, float seconds)
{
    if (!Audio_EngineOn()) return;
    seconds = std::max(seconds, 0.0f);
    if (Audio_IsVoiceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (voice != nullptr && voice->usesOgg) {
            COggAudio_SetTrackPos(voice->sourceIndex, seconds);
            return;
        }
        if (voice == nullptr || !CAudioVoice_IsLive(voice)) return;
        alSourcef(Audio_VoiceSource(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
        return;
    }
    if (id >= kAudioPlayQueueBase && id < kAudioStreamBase) {
        g_pDebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    CAudioSound* sound = id >= 0 ? Audio_GetSound(id) : nullptr;
    // On a sound this only sets where later plays begin. A position at or past the end is dropped
    // and the old one stays; an unknown length of -1 refuses every position.
    if (sound != nullptr && seconds < Audio_GetSoundLength(id)) sound->startPosition = seconds;
}

namespace {

// A streamed voice: the blocks its channel has played and refilled, the
// offset into the block now playing, and where the stream started.
float StreamedTrackPos(const CAudioVoice* voice, CAudioSound* sound)
{
    if (voice->finished) return 0.0f;
    if (sound->frequency < 1) COggAudio_ProbeStream(sound);
    const SOggChannel* channel = COggAudio_GetChannel(voice->sourceIndex, voice->channelGroup);
    if (channel == nullptr || sound->frequency < 1 || sound->channels < 1) return 0.0f;
    ALint offset = 0, processed = 0;
    int32_t refilled = 0;
    {
        // The streaming thread counts a refill under the same lock.
        const MixerBatch batch;
        alGetSourcei(channel->source, AL_SAMPLE_OFFSET, &offset);
        alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
        refilled = channel->refillCount.load();
    }
    Audio_CheckError("Audio_GetTrackPos");
    // The product below is made in 64 bits, so a long-running stream does not overflow it.
    const int64_t framesPerBuffer = kOggHalfSize / (2 * sound->channels);
    // With 4096 frames a block, 3 refilled, 1 processed and an offset of 100 at 44100 Hz, this is
    // 16484 / 44100, about 0.37 seconds after the requested start.
    double position = double(framesPerBuffer * (refilled + processed) + offset) / sound->frequency +
                      channel->requestedPosition;
    const double length = sound->length;
    // In a sound of 10 seconds, position 23 reads as 3 when looping and as 10 when not. An unknown
    // length leaves the position unbounded.
    if (length > 0.0 && position > length) position = voice->loop ? std::fmod(position, length) : length;
    return float(position);
}

} // namespace

float Audio_GetTrackPos(int32_t id)
{
    if (!Audio_EngineOn()) return 0.0f;
    const CAudioVoice* voice = nullptr;
    if (Audio_IsVoiceId(id)) {
        voice = Audio_FindVoice(id);
    } else if (Audio_IsPlayQueueId(id)) {
        voice = Audio_FindQueueVoice(id);
    } else {
        const CAudioSound* sound = id >= 0 ? Audio_GetSound(id) : nullptr;
        // A sound has no playing position of its own, so this is the start position that
        // Audio_SetTrackPos stored.
        return sound != nullptr ? sound->startPosition : 0.0f;
    }
    CAudioSound* sound = voice != nullptr ? Audio_GetSound(voice->soundId) : nullptr;
    if (sound == nullptr) return 0.0f;
    if (sound->UsesOgg()) return StreamedTrackPos(voice, sound);
    float seconds = 0.0f;
    alGetSourcef(Audio_VoiceSource(voice), AL_SEC_OFFSET, &seconds);
    return seconds;
}
