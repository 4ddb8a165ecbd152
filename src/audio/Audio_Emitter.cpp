/*
 * Keeps the one listener and the table of emitters, and carries their state to the mixer's
 * sources. Most setters only store: CAudioListener_Apply sends the listener's placement, and
 * Audio_EmitterTick sends each active emitter's position and velocity to its live voices. Pitch,
 * falloff and master gain go to the mixer at once. An emitter and its voices point at each other,
 * so both links have to be cleared together. Audio_ResetListener must run before the listener's
 * setters have any effect.
 */
#include <memory>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/mixer/Mixer_AL.h"
#include "data/Ds_Map.h"
#include "foundation/Console.h"

namespace {

struct CAudioListener {
    float position[3] = {};
    float velocity[3] = {};
    // Audio_ResetListener, which makes the listener, overwrites this direction and the up vector
    // at once; velocity and gain keep the defaults given here.
    float lookAt[3] = {0, 0, -1};
    float up[3] = {0, 0, 1};
    float gain = 1.0f;
};

// Null until Audio_ResetListener and again after Audio_FreeEmitters; the functions that use it
// then do nothing or return their fallback.
std::unique_ptr<CAudioListener> s_listener;
// Indexed by the emitter's number; a slot may be null or hold an inactive emitter. Voices keep raw
// pointers to emitters, which stay good when the vector grows because each emitter is allocated on
// its own.
std::vector<std::unique_ptr<CAudioEmitter>> s_emitters;
// The game's number for the model, an index into kFalloffModels, not the mixer's constant.
int32_t s_falloffModel = 0;

// The order is the game's numbering, so model 3 is AL_LINEAR_DISTANCE. A change of size has to be
// matched in the range checks of Audio_SetFalloffModel and Audio_GetFalloffModel.
const ALenum kFalloffModels[7] = {
    AL_NONE, AL_INVERSE_DISTANCE, AL_INVERSE_DISTANCE_CLAMPED, AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED, AL_EXPONENT_DISTANCE, AL_EXPONENT_DISTANCE_CLAMPED,
};

bool Off()
{
    return !Audio_EngineOn();
}

void LogMixerError(const char* text)
{
    // Reading the error also clears it, so a call made before a group of mixer calls keeps an
    // older error from being reported as theirs.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("%s %d\n", text, error);
}

CAudioListener* Listener(int32_t index)
{
    // Index 0 is the sole listener; any other number gives null, which callers treat as nothing to
    // do.
    return index == 0 ? s_listener.get() : nullptr;
}

} // namespace

// Puts the listener at the origin, facing positive z with positive y up. A listener that already
// exists keeps its velocity and gain. The mixer hears of the new placement only through
// CAudioListener_Apply.
void Audio_ResetListener()
{
    if (s_listener == nullptr) s_listener = std::make_unique<CAudioListener>();
    CAudioListener& l = *s_listener;
    l.position[0] = l.position[1] = l.position[2] = 0.0f;
    l.lookAt[0] = 0; l.lookAt[1] = 0; l.lookAt[2] = 1;
    l.up[0] = 0; l.up[1] = 1; l.up[2] = 0;
}

void CAudioListener_Apply()
{
    if (s_listener == nullptr) return;
    const CAudioListener& l = *s_listener;
    alListener3f(AL_POSITION, l.position[0], l.position[1], l.position[2]);
    LogMixerError("Error setting listener position");
    alListener3f(AL_VELOCITY, l.velocity[0], l.velocity[1], l.velocity[2]);
    LogMixerError("Error setting listener velocity");
    // OpenAL takes the orientation as six floats in one call, the look-at direction first and the
    // up vector after it.
    const float orientation[6] = {l.lookAt[0], l.lookAt[1], l.lookAt[2], l.up[0], l.up[1], l.up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    LogMixerError("Error setting listener orientation");
}

void Audio_SetListenerPosition(int32_t listener, float x, float y, float z)
{
    // Stored only, as are velocity and orientation, so several changes can be sent together by one
    // CAudioListener_Apply.
    CAudioListener* l = Audio_NoAudio() ? nullptr : Listener(listener);
    if (l == nullptr) return;
    l->position[0] = x; l->position[1] = y; l->position[2] = z;
}

void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z)
{
    CAudioListener* l = Audio_NoAudio() ? nullptr : Listener(listener);
    if (l == nullptr) return;
    l->velocity[0] = x; l->velocity[1] = y; l->velocity[2] = z;
}

void Audio_SetListenerOrientation(int32_t listener, float lx, float ly, float lz, float ux, float uy, float uz)
{
    CAudioListener* l = Audio_NoAudio() ? nullptr : Listener(listener);
    if (l == nullptr) return;
    l->lookAt[0] = lx; l->lookAt[1] = ly; l->lookAt[2] = lz;
    l->up[0] = ux; l->up[1] = uy; l->up[2] = uz;
}

int32_t Audio_GetListenerData(int32_t listener)
{
    const CAudioListener* l = Audio_NoAudio() ? nullptr : Listener(listener);
    if (l == nullptr) return -1;
    // Each entry is a name, a number and a string, with a null string for a numeric value. The
    // leading count must equal the number of such triples, here 12, as the variable arguments
    // carry no count of their own.
    return DsMap_CreateWithPairs(12, "x", double(l->position[0]), nullptr, "y", double(l->position[1]), nullptr,
                                 "z", double(l->position[2]), nullptr, "vx", double(l->velocity[0]), nullptr, "vy",
                                 double(l->velocity[1]), nullptr, "vz", double(l->velocity[2]), nullptr,
                                 "lookat_x", double(l->lookAt[0]), nullptr, "lookat_y", double(l->lookAt[1]),
                                 nullptr, "lookat_z", double(l->lookAt[2]), nullptr, "up_x", double(l->up[0]),
                                 nullptr, "up_y", double(l->up[1]), nullptr, "up_z", double(l->up[2]), nullptr);
}

int32_t Audio_GetListenerInfo(int32_t listener)
{
    if (Audio_NoAudio() || listener != 0) return -1;
    // The name is the one text value, so its number is a mere placeholder. The mask has the
    // listener's own bit set, which for listener 0 is 1.
    return DsMap_CreateWithPairs(3, "name", 0.0, "default", "mask", double(1u << listener), nullptr, "index",
                                 double(listener), nullptr);
}

int32_t Audio_GetListenerCount()
{
    return 1;
}

uint32_t Audio_GetListenerMask()
{
    return g_AudioSettings.defaultListenerMask;
}

void Audio_SetListenerMask(uint32_t mask)
{
    // Changes the default that CAudioEmitter_Reset copies into an emitter; emitters that already
    // exist keep the mask they have.
    if (!Audio_NoAudio()) g_AudioSettings.defaultListenerMask = mask;
}

void Audio_SetFalloffModel(int32_t model)
{
    if (Audio_NoAudio()) return;
    s_falloffModel = model;
    if (model >= 0 && model <= 6)
        alDistanceModel(kFalloffModels[model]);
    else
        g_pDebugConsole->Output("Attempting to set audio falloff to unknown model\n");
}

// Returns the mixer's constant, not the number given to Audio_SetFalloffModel: after model 1 it is
// AL_INVERSE_DISTANCE. The play functions hand it straight to a source.
int32_t Audio_GetFalloffModel()
{
    if (s_falloffModel >= 0 && s_falloffModel <= 6) return kFalloffModels[s_falloffModel];
    g_pDebugConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}

// ---- emitters -------------------------------------------------------------

CAudioEmitter* Audio_GetEmitter(int32_t index)
{
    if (index < 0 || size_t(index) >= s_emitters.size()) return nullptr;
    // May be null within the range, for a slot never filled, and may be an emitter already freed;
    // a caller that cares tests active.
    return s_emitters[size_t(index)].get();
}

void CAudioEmitter_Reset(CAudioEmitter* emitter)
{
    *emitter = CAudioEmitter{};
    // The mask comes from a setting that can change at run time, so it is copied after the fields'
    // own defaults are restored.
    emitter->listenerMask = g_AudioSettings.defaultListenerMask;
}

// Takes the lowest slot that is empty or inactive, so the number of a freed emitter is given out
// again. Only when every slot is active does the table grow, by eight.
int32_t Audio_CreateEmitter()
{
    if (Off()) return -1;
    for (size_t i = 0; i < s_emitters.size(); ++i) {
        if (s_emitters[i] == nullptr) s_emitters[i] = std::make_unique<CAudioEmitter>();
        if (!s_emitters[i]->active) {
            CAudioEmitter_Reset(s_emitters[i].get());
            s_emitters[i]->active = true;
            return int32_t(i);
        }
    }
    const size_t index = s_emitters.size();
    // From 8 full slots the table goes to 16 and the new emitter is number 8; slots 9 to 15 stay
    // null until the loop above fills them.
    s_emitters.resize(index + 8);
    s_emitters[index] = std::make_unique<CAudioEmitter>();
    CAudioEmitter_Reset(s_emitters[index].get());
    s_emitters[index]->active = true;
    return int32_t(index);
}

void Audio_FreeEmitter(int32_t index)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    for (CAudioVoice* voice : emitter->voices)
        if (CAudioVoice_IsUsable(voice)) Audio_StopSound(voice->voiceId);
    // The object stays in its slot, so voices that still point at it do not dangle. Inactive, it
    // is skipped by Audio_EmitterTick and can be reused by Audio_CreateEmitter.
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t index)
{
    const CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    return emitter != nullptr && emitter->active;
}

void Audio_SetEmitterPosition(int32_t index, float x, float y, float z)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    emitter->position[0] = x; emitter->position[1] = y; emitter->position[2] = z;
}

void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    emitter->velocity[0] = x; emitter->velocity[1] = y; emitter->velocity[2] = z;
}

void Audio_SetEmitterGain(int32_t index, float gain)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    // No source is touched here; Audio_PlaySoundOn multiplies the gain in when it starts a voice.
    // Negative values and NaN fail the comparison and leave the old gain.
    if (emitter != nullptr && gain >= 0.0f) emitter->gain = gain;
}

float Audio_GetEmitterGain(int32_t index)
{
    const CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    return emitter != nullptr ? emitter->gain : 0.0f;
}

void Audio_SetEmitterPitch(int32_t index, float pitch)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    // Written as a negation so that NaN is refused along with negative values.
    if (emitter == nullptr || !(pitch >= 0.0f)) return;
    emitter->pitch = pitch;
    for (CAudioVoice* voice : emitter->voices) {
        const CAudioSound* sound = CAudioVoice_IsUsable(voice) ? Audio_GetSound(voice->soundId) : nullptr;
        // The source takes the product of both pitches: a sound at 2.0 on an emitter at 0.5 plays
        // at 1.0. Audio_PlaySoundOn uses the same product for new voices.
        if (sound != nullptr) alSourcef(Audio_VoiceSource(voice), AL_PITCH, sound->pitch * pitch);
    }
}

float Audio_GetEmitterPitch(int32_t index)
{
    const CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

void Audio_SetEmitterFalloff(int32_t index, float reference, float max, float factor)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    emitter->falloffReference = reference;
    emitter->falloffMax = max;
    emitter->falloffFactor = factor;
    // Voices already playing get the new distances now, because Audio_EmitterTick refreshes only
    // position and velocity.
    for (CAudioVoice* voice : emitter->voices) {
        if (!CAudioVoice_IsLive(voice)) continue;
        const ALuint source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, max);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        LogMixerError("Error updating emitter");
    }
}

uint32_t Audio_GetEmitterListenerMask(int32_t index)
{
    const CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    return emitter != nullptr ? emitter->listenerMask : 1u;
}

void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask)
{
    CAudioEmitter* emitter = Off() ? nullptr : Audio_GetEmitter(index);
    // Reaches voices added from now on, through CAudioEmitter_AddVoice; those already on the
    // emitter keep their own mask.
    if (emitter != nullptr) emitter->listenerMask = mask;
}

uint32_t Audio_GetVoiceListenerMask(int32_t voiceId)
{
    const CAudioVoice* voice = Off() || !Audio_IsVoiceId(voiceId) ? nullptr : Audio_FindVoice(voiceId);
    // With no such voice the answer is 1, the bit of listener 0.
    return voice != nullptr ? voice->listenerMask : 1u;
}

void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask)
{
    CAudioVoice* voice = Off() || !Audio_IsVoiceId(voiceId) ? nullptr : Audio_FindVoice(voiceId);
    if (voice == nullptr) return;
    voice->listenerMask = mask;
    alSourceListenerMask(Audio_VoiceSource(voice), mask);
}

// Links both ways and gives the voice the emitter's mask, replacing the one it had. The first slot
// that is null or whose voice is inactive is reused, so the list grows only when all its voices
// are active.
void CAudioEmitter_AddVoice(CAudioEmitter* emitter, CAudioVoice* voice)
{
    voice->emitter = emitter;
    voice->listenerMask = emitter->listenerMask;
    for (CAudioVoice*& slot : emitter->voices) {
        if (slot == nullptr || !slot->active) {
            slot = voice;
            return;
        }
    }
    emitter->voices.push_back(voice);
}

void CAudioEmitter_RemoveVoice(CAudioEmitter* emitter, CAudioVoice* voice)
{
    for (CAudioVoice*& slot : emitter->voices) {
        if (slot == voice) {
            // The slot is emptied rather than erased, which keeps iterators into the list valid
            // and leaves a place for CAudioEmitter_AddVoice.
            slot = nullptr;
            break;
        }
    }
    voice->emitter = nullptr;
}

// Starts a sound that follows an emitter. The voice is prepared first, then linked, then its
// source is given the emitter's state, and only then started, so that it is not heard with
// settings left from before.
int32_t Audio_PlaySoundOn(int32_t index, int32_t soundId, int32_t loop, float priority)
{
    if (Off()) return -1;
    LogMixerError("Error prior to playing sample 2");
    if (index < 0 || size_t(index) >= s_emitters.size()) return -1;
    CAudioEmitter* emitter = s_emitters[size_t(index)].get();
    if (emitter == nullptr || !emitter->active) {
        g_pDebugConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", index);
        return -1;
    }
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = Audio_PrepareVoice(soundId, priority, loop, sound);
    if (voice == nullptr) return -1;
    CAudioEmitter_AddVoice(emitter, voice);
    LogMixerError("Error prior to playing sample");
    const ALuint source = Audio_VoiceSource(voice);
    // Not relative to the listener: the position below is in world coordinates.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMax);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    // Sound and emitter gains multiply, so 0.5 and 0.5 give 0.25.
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
    alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
    Audio_StartVoice(sound, voice);
    LogMixerError("Error playing sample");
    return voice->voiceId;
}

// Plays at a fixed point with no emitter. The voice joins no emitter's list, so Audio_EmitterTick
// does not move it, and distances and position come from the arguments alone.
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float max, float factor,
                          int32_t loop, float priority)
{
    if (Off()) return -1;
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = Audio_PrepareVoice(soundId, priority, loop, sound);
    if (voice == nullptr) return -1;
    LogMixerError("Error prior to playing sample");
    const ALuint source = Audio_VoiceSource(voice);
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    LogMixerError("Error setting sample buffer");
    alSourcef(source, AL_MAX_DISTANCE, max);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    LogMixerError("Error playing sample");
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    alSource3f(source, AL_POSITION, x, y, z);
    // A source keeps its properties until they are written again, so the zero stops an earlier
    // velocity from shifting the pitch.
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    LogMixerError("Error updating sample position");
    Audio_StartVoice(sound, voice);
    return voice->voiceId;
}

void Audio_EmitterTick()
{
    for (std::unique_ptr<CAudioEmitter>& emitter : s_emitters) {
        if (emitter == nullptr || !emitter->active) continue;
        // Taken by reference, since the slot itself is emptied when its voice has ended.
        for (CAudioVoice*& voice : emitter->voices) {
            if (voice == nullptr) continue;
            if (CAudioVoice_IsLive(voice)) {
                const ALuint source = Audio_VoiceSource(voice);
                alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
                alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
                LogMixerError("Error updating emitter");
            } else {
                // The voice's own fields are reset while the slot still points at it; clearing the
                // slot has to come last.
                voice->active = false;
                voice->stopping = 0;
                voice->finished = false;
                voice->emitter = nullptr;
                voice = nullptr;
            }
        }
    }
}

// Unlinks voices from all emitters, inactive ones included, without stopping their sources.
void Audio_ClearEmitterVoices()
{
    for (std::unique_ptr<CAudioEmitter>& emitter : s_emitters) {
        if (emitter == nullptr) continue;
        for (CAudioVoice* voice : emitter->voices)
            if (voice != nullptr) voice->emitter = nullptr;
        emitter->voices.clear();
    }
}

void Audio_FreeEmitters()
{
    // Must come before the emitters are destroyed, or voices would be left pointing at freed
    // memory.
    Audio_ClearEmitterVoices();
    s_emitters.clear();
    s_listener.reset();
    s_falloffModel = 0;
}

float Audio_GetMasterGain(int32_t listener)
{
    const CAudioListener* l = Off() ? nullptr : Listener(listener);
    return l != nullptr ? l->gain : 0.0f;
}

void Audio_SetMasterGain(int32_t listener, float gain)
{
    CAudioListener* l = Off() ? nullptr : Listener(listener);
    if (l == nullptr) return;
    // A negative gain becomes silence: -0.5 is stored and sent as 0. It is sent here because
    // CAudioListener_Apply does not carry the gain.
    l->gain = gain < 0.0f ? 0.0f : gain;
    alListenerf(AL_GAIN, l->gain);
}
