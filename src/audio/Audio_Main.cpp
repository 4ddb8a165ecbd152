/*
 * Runs the sound engine around three lists: the sounds read from the game data, a pool of voices
 * and the sources that voices play on. Loading fills the sound table, then gives sounds their data
 * blocks, then builds the mixer buffers that can be made ahead. A play resolves the id, takes a
 * free voice or one of lower priority, sets it up and starts its source or its Ogg channel;
 * Audio_Tick then advances fades and completes soft stops. A voice keeps the same source index
 * throughout its life, so replacing the sources means dropping the voices too. Nothing plays until
 * Audio_Init has run with the engine selected.
 */
#include "audio/Audio_Main.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/Ogg_Audio.h"
#include "audio/mixer/Mixer_AL.h"
#include "audio/mixer/Mixer_Device.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/LoadSave.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Timing.h"

AudioSettings g_AudioSettings;
AudioServices g_AudioServices;

namespace {

bool s_noAudio = false;
bool s_newSystem = false;
bool s_engineOn = false;  // Audio_Init ran with the engine selected

// The index is the sound's id, and an entry may be null. The name list has the same length and
// order, which the lookups by name rely on.
std::vector<std::unique_ptr<CAudioSound>> s_sounds;
std::vector<std::string> s_names;
// Held by pointer, because emitters keep voice addresses that must survive the growth of the pool.
std::vector<std::unique_ptr<CAudioVoice>> s_voices;
std::vector<ALuint> s_sources;
int32_t s_voiceCounter = 0;

// The sources the engine starts with, until the game asks for another count.
constexpr int32_t kStartSources = 128;

bool EngineOff()
{
    return s_noAudio || !s_engineOn;
}

ALuint SourceOf(const CAudioVoice* voice)
{
    // Answers 0, which names no source, for a null voice or an index outside the source list;
    // callers test for it.
    if (voice == nullptr || voice->sourceIndex < 0 || size_t(voice->sourceIndex) >= s_sources.size()) return 0;
    return s_sources[size_t(voice->sourceIndex)];
}

ALint SourceState(const CAudioVoice* voice)
{
    const ALuint source = SourceOf(voice);
    if (source == 0) return AL_INITIAL;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void SetFlagsFromKind(CAudioSound& sound, int32_t kind)
{
    // Below 100, any positive kind is both streamed and compressed and the rest are plain. From
    // 100 up only the listed kinds set a flag; the others keep the defaults.
    if (kind < 100) {
        sound.streamed = sound.compressed = kind > 0;
    } else if (kind == 100) {
        sound.streamed = sound.compressed = true;
    } else if (kind == 102) {
        sound.compressed = true;
    } else if (kind == 103) {
        sound.decompressOnLoad = true;
    }
}

void DeleteSources()
{
    // Buffers are detached first, as a buffer still attached to a source cannot be deleted.
    for (ALuint source : s_sources) alSourcei(source, AL_BUFFER, 0);
    if (!s_sources.empty()) alDeleteSources(ALsizei(s_sources.size()), s_sources.data());
    s_sources.clear();
}

void CreateSources(int32_t count)
{
    g_AudioSettings.sourceCount = count;
    // Filled with zeros, so a source that could not be created reads as no source in SourceOf.
    s_sources.assign(size_t(count), 0);
    alGenSources(count, s_sources.data());
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error creating audio sources %d\n", error);
    // The Ogg player gets the same count, since a voice's source index also names its channel.
    COggAudio_Init(4, count);
    Audio_CheckError("Audio_CreateSources");
}

} // namespace

void CAudioSound_Release(CAudioSound* sound)
{
    if (sound == nullptr) return;
    // Zero and -1 both mean that there is no buffer, so releasing a sound twice does no harm.
    if (sound->mixerBuffer > 0 && alIsBuffer(ALuint(sound->mixerBuffer)) != 0) {
        const ALuint id = ALuint(sound->mixerBuffer);
        alDeleteBuffers(1, &id);
    }
    sound->mixerBuffer = -1;
}

void Audio_PostEvent(int32_t map, int32_t subtype, int32_t buffer)
{
    // The map and buffer pass to the callback. With no callback nobody else would take them, so
    // they are freed here.
    if (g_AudioServices.postEvent != nullptr) {
        g_AudioServices.postEvent(map, subtype, buffer);
        return;
    }
    DsMap_DestroyIndex(map);
    Buffer_FreeIndex(buffer);
}

void Audio_SetNoAudio(bool off)
{
    s_noAudio = off;
}

bool Audio_NoAudio()
{
    return s_noAudio;
}

void Audio_SetNewSystem(bool on)
{
    s_newSystem = on;
}

bool Audio_EngineOn()
{
    return !EngineOff();
}

int Audio_IsNewSystem()
{
    return s_newSystem ? 1 : 0;
}

void Audio_CheckError(const char* label)
{
    // Reading the error also clears it, so each check reports on the calls made since the previous
    // one.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    if (label != nullptr)
        g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, label);
    else
        g_pDebugConsole->Output("OpenAL error: %d\n", error);
}

// ---- loading --------------------------------------------------------------

bool Audio_Load(ByteReader& body)
{
    g_pDebugConsole->Output("Audio_Load()\n");
    uint32_t count = 0;
    // The count is checked before the lists are sized by it, so a damaged count is refused before
    // it can ask for a huge allocation.
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("sound count");
    s_sounds.clear();
    s_names.clear();
    s_sounds.resize(count);
    s_names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        if (!body.u32(offset)) return body.fail("sound %u offset", i);
        // An empty entry stays as a null sound, which keeps the ids of the sounds after it
        // unchanged.
        if (offset == 0) continue;
        ByteReader entry = body.Window(0, 0, "SOND").From(offset, "SOND entry");
        uint32_t nameOffset = 0, fileOffset = 0, skip = 0, effects = 0;
        int32_t kind = 0, group = 0, blockIndex = -1;
        float volume = 1.0f, unused = 0.0f;
        // The reads follow the order of the stored fields; skip and unused are read only to move
        // past their places.
        if (!entry.ok() || !entry.u32(nameOffset) || !entry.s32(kind) || !entry.u32(skip) ||
            !entry.u32(fileOffset) || !entry.u32(effects) || !entry.f32(volume) || !entry.f32(unused) ||
            !entry.s32(group) || !entry.s32(blockIndex))
            return body.fail("sound %u entry at %u", i, offset);
        const char* name = nullptr;
        const char* file = nullptr;
        if (!body.textAt(nameOffset, name) || !body.textAt(fileOffset, file))
            return body.fail("sound %u texts", i);
        auto sound = std::make_unique<CAudioSound>();
        sound->fileName = file != nullptr ? file : "";
        sound->gain = volume;
        sound->blockIndex = blockIndex;
        sound->mixerBuffer = 0;
        // Negative marks a length not yet measured, the value Audio_GetSoundLength tests for.
        sound->length = -1.0f;
        sound->audioGroup = group;
        SetFlagsFromKind(*sound, kind);
        s_sounds[i] = std::move(sound);
        s_names[i] = name != nullptr ? name : "";
    }
    return true;
}

bool Audio_BlockFits(const uint8_t* base, size_t baseSize, uint32_t offset)
{
    uint32_t length = 0;
    // Added in 64 bits, as an offset near the top of the 32-bit range would wrap round and seem to
    // fit. A block at offset 100 with a length of 50 needs a file of at least 154 bytes, four of
    // them for the length itself.
    if (uint64_t(offset) + 4 > baseSize) return false;
    std::memcpy(&length, base + offset, 4);
    return uint64_t(offset) + 4 + length <= baseSize;
}

// Gives the sounds of one group their blocks within the file at base. The pointers are not copies,
// so the file's bytes must outlive them.
bool Audio_WAVs(ByteReader& body, const uint8_t* base, size_t baseSize, int32_t group)
{
    g_pDebugConsole->Output("Audio_WAVs()\n");
    uint32_t count = 0;
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("block count");
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!body.u32(offsets[i])) return body.fail("block %u offset", i);
    for (std::unique_ptr<CAudioSound>& sound : s_sounds) {
        if (sound == nullptr) continue;
        // Without any groups every sound belongs to group 0, whatever its entry says.
        if (AudioGroup_Count() == 0) sound->audioGroup = 0;
        if (sound->audioGroup != group) continue;
        // Cleared first, so a sound that fails a check below does not keep a pointer from an
        // earlier load.
        sound->dataBlock = nullptr;
        if (sound->blockIndex < 0) continue;
        // An index past the list or a block that does not fit its file would
        // read outside it: such a sound keeps no block and does not play.
        if (uint32_t(sound->blockIndex) >= count) {
            g_pDebugConsole->Output("AUDO: sound block %d is not in the chunk\n", sound->blockIndex);
            continue;
        }
        const uint32_t offset = offsets[size_t(sound->blockIndex)];
        if (offset == 0) continue;
        if (!Audio_BlockFits(base, baseSize, offset)) {
            g_pDebugConsole->Output("AUDO: sound block %d lies outside its file\n", sound->blockIndex);
            continue;
        }
        sound->dataBlock = base + offset;
    }
    return true;
}

CAudioSound* Audio_SoundAt(int32_t index)
{
    return index >= 0 && size_t(index) < s_sounds.size() ? s_sounds[size_t(index)].get() : nullptr;
}

// Turns a sound's block into what playing needs: a decoded buffer, a stream path to be found
// later, or a buffer made from wave data. It runs on the main thread for group 0 and on a group's
// loader thread for the others.
void CAudioSound_Prepare(CAudioSound* sound, int32_t group)
{
    if (s_noAudio || sound == nullptr || sound->dataBlock == nullptr) return;
    if (AudioGroup_Count() == 0)
        sound->audioGroup = 0;
    else if (sound->audioGroup != group)
        return;
    uint32_t length = 0;
    std::memcpy(&length, sound->dataBlock, 4);
    if (sound->decompressOnLoad) {
        // A result of 0 leaves mixerBuffer as it was.
        const ALuint buffer = DecompressOgg(sound);
        if (buffer != 0) {
            sound->mixerBuffer = int32_t(buffer);
            alBufferOwnsData(buffer);
        }
        return;
    }
    if (sound->UsesOgg()) {
        sound->streamPath.clear();  // resolved at the first play
        return;
    }
    // The block begins with its four-byte length, which the wave data follows.
    const ALuint buffer = Mixer_CreateBufferFromWav(sound->dataBlock + 4, length);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return;
    sound->mixerBuffer = int32_t(buffer);
    // Named once, with the buffer: the name never changes from play to play.
    alBufferLabel(buffer, sound->fileName.c_str());
}

void Audio_PrepareSounds()
{
    if (EngineOff()) return;
    // The lists come first because AudioGroup_LoadFile refuses a group that has no sounds listed.
    AudioGroups_ListSounds();
    for (std::unique_ptr<CAudioSound>& sound : s_sounds)
        if (sound != nullptr && sound->audioGroup == 0) CAudioSound_Prepare(sound.get(), 0);
}

// ---- ids ------------------------------------------------------------------

CAudioSound* Audio_GetSound(int32_t id)
{
    // The id picks the table: sounds count from 0, and buffer sounds, play queues and streams
    // follow, each range ending where the next begins. Streams end at voiceIdBase, so a voice id
    // beyond the sound table finds no sound here.
    if (id >= 0 && size_t(id) < s_sounds.size()) return s_sounds[size_t(id)].get();
    if (id >= kAudioStreamBase && id < g_AudioSettings.voiceIdBase) return Audio_GetStream(id);
    if (id >= kAudioPlayQueueBase && id < kAudioStreamBase) return Audio_GetPlayQueue(id);
    if (id >= kAudioBufferSoundBase && id < kAudioPlayQueueBase) return Audio_GetBufferSound(id);
    return nullptr;
}

// Does not ask whether the voice is active, so a queue whose voice is not playing but still holds
// buffers is found as well.
CAudioVoice* Audio_FindQueueVoice(int32_t id)
{
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->stopping == 0 && voice->soundId == id) return voice.get();
    return nullptr;
}

CAudioVoice* Audio_FindVoice(int32_t voiceId)
{
    // A voice in a soft stop no longer answers to its id, so to the game it has ended from the
    // moment of the stop.
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active && voice->stopping == 0 && voice->voiceId == voiceId) return voice.get();
    return nullptr;
}

bool CAudioVoice_IsLive(const CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active) return false;
    const CAudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound == nullptr) return false;
    // An Ogg voice is judged by its active flag alone; only a plain voice's source state is asked.
    if (sound->UsesOgg()) return true;
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool CAudioVoice_IsUsable(const CAudioVoice* voice)
{
    return voice != nullptr && voice->active && voice->stopping == 0 && SourceOf(voice) != 0;
}

uint32_t Audio_VoiceSource(const CAudioVoice* voice)
{
    return SourceOf(voice);
}

uint32_t Audio_SourceAt(int32_t index)
{
    return index >= 0 && size_t(index) < s_sources.size() ? s_sources[size_t(index)] : 0;
}

int32_t Audio_SourceCount()
{
    return int32_t(s_sources.size());
}

bool Audio_ResolveStreamPath(CAudioSound* sound)
{
    // A path once found is kept, and later plays skip the search until CAudioSound_Prepare clears
    // it.
    if (!sound->streamPath.empty()) return true;
    if (!LoadSave_ReadPathExists(sound->fileName.c_str())) return false;
    sound->streamPath = LoadSave_MapReadPath(sound->fileName.c_str());
    return !sound->streamPath.empty();
}

int32_t Audio_NextVoiceId()
{
    // Counted up before use, so the first voice after Audio_Init gets voiceIdBase + 1.
    return g_AudioSettings.voiceIdBase + ++s_voiceCounter;
}

int32_t Audio_VoiceCount()
{
    return int32_t(s_voices.size());
}

CAudioVoice* Audio_VoiceAt(int32_t index)
{
    return index >= 0 && size_t(index) < s_voices.size() ? s_voices[size_t(index)].get() : nullptr;
}

bool Audio_Exists(int32_t id)
{
    if (s_noAudio) return false;
    if (Audio_IsVoiceId(id)) return CAudioVoice_IsLive(Audio_FindVoice(id));
    // Every play-queue and stream id counts, whether or not its slot holds
    // one; buffer-sound ids never do.
    if (id >= kAudioPlayQueueBase) return true;
    if (id >= kAudioBufferSoundBase) return false;
    return Audio_GetSound(id) != nullptr;
}

int32_t Audio_GetType(int32_t id)
{
    if (s_noAudio) return -1;
    const CAudioSound* sound = Audio_IsVoiceId(id) ? nullptr : Audio_GetSound(id);
    if (sound == nullptr) return -1;
    return sound->streamed ? 1 : 0;
}

int32_t Audio_FindByName(const char* name)
{
    int32_t found = -1;
    if (name == nullptr) return found;
    // The loop runs on after a match, so among equal names the last sound wins.
    for (size_t i = 0; i < s_names.size(); ++i)
        if (s_sounds[i] != nullptr && s_names[i] == name) found = int32_t(i);
    return found;
}

const char* Audio_GetName(int32_t id)
{
    if (Audio_IsVoiceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        // A voice that has ended becomes -1, which the range check below turns into the undefined
        // name.
        id = voice != nullptr ? voice->soundId : -1;
    }
    if (s_noAudio || !s_newSystem || id < 0 || size_t(id) >= s_names.size() || s_sounds[size_t(id)] == nullptr)
        return "<undefined>";
    return s_names[size_t(id)].c_str();
}

int32_t Audio_GetCount()
{
    return int32_t(s_names.size());
}

const char* Audio_GetNameAt(int32_t index)
{
    return index >= 0 && size_t(index) < s_names.size() ? s_names[size_t(index)].c_str() : nullptr;
}

// ---- voices ---------------------------------------------------------------

CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority)
{
    const CAudioSound* wanted = Audio_GetSound(soundId);
    const bool newUsesOgg = wanted != nullptr && wanted->UsesOgg();
    if (Audio_IsPlayQueueId(soundId)) {
        // A queue stays on one voice, because its waiting buffers sit on that voice's source.
        if (CAudioVoice* voice = Audio_FindQueueVoice(soundId); voice != nullptr) return voice;
    }
    for (std::unique_ptr<CAudioVoice>& voice : s_voices) {
        // A queue's voice keeps its source while buffers wait on it.
        if (Audio_IsPlayQueueId(voice->soundId)) {
            ALint queued = 0;
            alGetSourcei(SourceOf(voice.get()), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->active) return voice.get();
        if (!voice->usesOgg) {
            const ALint state = SourceState(voice.get());
            // A plain voice whose sound ran out is still marked active; it is released here so
            // that its buffer and emitter are let go before reuse.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                CAudioVoice_Release(voice.get());
                return voice.get();
            }
        } else if (voice->finished && newUsesOgg && voice->stopping == 0) {
            if (voice->emitter != nullptr) CAudioEmitter_RemoveVoice(voice->emitter, voice.get());
            return voice.get();
        }
    }
    // One voice per source: the pool grows up to the source count.
    if (s_voices.size() < s_sources.size()) {
        auto voice = std::make_unique<CAudioVoice>();
        // The new index is the next unused source, and it stays with the voice for good.
        voice->sourceIndex = int32_t(s_voices.size());
        s_voices.push_back(std::move(voice));
        return s_voices.back().get();
    }
    CAudioVoice* candidate = nullptr;
    for (std::unique_ptr<CAudioVoice>& voice : s_voices) {
        if (voice->usesOgg && !newUsesOgg) continue;
        // The priority must be strictly lower, and among equals the first voice wins. With voices
        // at 5, 2 and 2, a new sound at 4 takes the second voice, and one at 2 takes none.
        if (voice->priority < priority && (candidate == nullptr || voice->priority < candidate->priority))
            candidate = voice.get();
    }
    // The hard stop releases a plain voice at once, so the caller may fill it in again straight
    // away.
    if (candidate != nullptr) CAudioVoice_Stop(candidate, true);
    return candidate;
}

bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice)
{
    if (s_noAudio) return false;
    bool started = false;
    const ALuint source = SourceOf(voice);
    // A queue's buffers already wait on the source, so it only has to be started.
    if (sound->isPlayQueue) {
        alListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    } else if (!sound->UsesOgg() && sound->mixerBuffer > 0 && source != 0) {
        alSourcei(source, AL_BUFFER, sound->mixerBuffer);
        if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? 1 : 0);
        {
            // Starting a source rewinds it, so its start position follows the
            // start; both in one hold of the mixer's lock, or a mixing pass
            // between them would play the sound's beginning.
            const MixerBatch batch;
            alListenerMask(voice->listenerMask);
            alSourcePlay(source);
            if (sound->startPosition > 0.0f) alSourcef(source, AL_SEC_OFFSET, sound->startPosition);
        }
        if (sound->startPosition > 0.0f) Audio_CheckError("set track position offset failed");
        started = true;
    } else if (sound->UsesOgg()) {
        if (sound->streamed) Audio_ResolveStreamPath(sound);
        started = COggAudio_PlaySound(voice->sourceIndex, sound, voice->loop, sound->startPosition,
                                      voice->listenerMask, -1) != -1;
    }
    // The voice becomes active only after a successful start. On failure its emitter lets go of
    // it, so no emitter holds a voice that plays nothing for it.
    if (started) {
        voice->finished = false;
        voice->usesOgg = sound->UsesOgg();
        voice->active = true;
    } else if (voice->emitter != nullptr) {
        CAudioEmitter_RemoveVoice(voice->emitter, voice);
    }
    return started;
}

// Checks that the sound can be played, takes a voice and resets its settings, but starts nothing.
// On success both the voice and the sound reference are set; on null the caller must not use the
// voice.
CAudioVoice* Audio_PrepareVoice(int32_t soundId, float priority, int32_t loop, CAudioSound*& sound)
{
    sound = Audio_IsVoiceId(soundId) ? nullptr : Audio_GetSound(soundId);
    if (sound == nullptr) {
        g_pDebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(sound->audioGroup)) {
        g_pDebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->audioGroup);
        return nullptr;
    }
    CAudioVoice* voice = Audio_AllocVoice(soundId, priority);
    // For a queue, Audio_AllocVoice may have returned the voice it is playing on, and the resets
    // below would give that voice a new id in mid-play.
    if (voice == nullptr || (sound->isPlayQueue && SourceState(voice) == AL_PLAYING)) return nullptr;
    // A fresh id for every play, so an id kept from an earlier use of this voice no longer finds
    // it.
    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = soundId;
    voice->gain = 1.0f;
    voice->pitch = 1.0f;
    voice->gainFadeFrames = 0;
    voice->gainFadeStep = 0.0f;
    voice->listenerMask = g_AudioSettings.defaultListenerMask;
    voice->loop = loop >= 1;
    voice->priority = priority;
    voice->emitter = nullptr;
    return voice;
}

void Audio_PlaceAtListener(const CAudioVoice* voice, const CAudioSound* sound)
{
    const ALuint source = SourceOf(voice);
    alSourcef(source, AL_MAX_DISTANCE, g_AudioSettings.defaultMaxDistance);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // Relative to the listener with zero position and velocity, the sound stays on the listener
    // wherever it moves and is not weakened by distance.
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
}

int32_t Audio_PlaySound(int32_t soundId, float priority, int32_t loop)
{
    if (EngineOff()) return -1;
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = Audio_PrepareVoice(soundId, priority, loop, sound);
    if (voice == nullptr) return -1;
    // Taken before the start, so that an older error is not blamed on this play by the check after
    // it.
    const ALenum pending = alGetError();
    if (pending != AL_NO_ERROR) g_pDebugConsole->Output("Error before playing sample %d\n", pending);
    Audio_PlaceAtListener(voice, sound);
    Audio_StartVoice(sound, voice);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error playing simple sound %d\n", error);
    return voice->voiceId;
}

void CAudioVoice_Release(CAudioVoice* voice)
{
    if (voice == nullptr) return;
    voice->active = false;
    voice->stopping = 0;
    voice->finished = false;
    if (voice->emitter != nullptr) CAudioEmitter_RemoveVoice(voice->emitter, voice);
    const ALuint source = SourceOf(voice);
    if (source != 0) {
        // Stopped before the buffer is detached below, as OpenAL refuses to change the buffer of a
        // playing source.
        alSourceStop(source);
        // Only a queue's buffers go back: a buffer sound played on its own
        // stays for the game to play again.
        if (Audio_IsPlayQueueId(voice->soundId)) CAudioVoice_UnqueueProcessed(voice, voice->soundId, true);
        alSourcei(source, AL_BUFFER, 0);
    }
}

// Ends a voice in one of two ways. A hard stop acts now, while a soft one mutes the voice and
// leaves the hard stop to Audio_Tick two ticks later.
void CAudioVoice_Stop(CAudioVoice* voice, bool hard)
{
    // An inactive queue voice may still be stopped, because buffers can be waiting on its source.
    if (s_noAudio || voice == nullptr || (!voice->active && !Audio_IsPlayQueueId(voice->soundId))) return;
    if (hard) {
        voice->finished = true;
        if (voice->usesOgg) {
            // The channel closes on its thread; the per-frame update then
            // releases the voice.
            COggAudio_StopSound(voice->sourceIndex);
            return;
        }
        alSourceStop(SourceOf(voice));
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            g_pDebugConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        CAudioVoice_Release(voice);
        return;
    }
    if (voice->stopping != 0) return;
    voice->stopping = 1;
    voice->gain = 0.0f;
    // Far below ordinary priorities, so a muted voice is the first choice when Audio_AllocVoice
    // has to take one.
    voice->priority = -1e9f;
    // Sent straight to the source, because CAudioVoice_ApplyGain passes over a stopping voice.
    alSourcef(SourceOf(voice), AL_GAIN, 0.0f);
}

void Audio_StopSound(int32_t id)
{
    if (EngineOff()) return;
    if (Audio_IsVoiceId(id)) {
        CAudioVoice_Stop(Audio_FindVoice(id), false);
        return;
    }
    // A sound's id stops every voice playing it; those already finished are left to the per-frame
    // update.
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active && voice->soundId == id && !voice->finished) CAudioVoice_Stop(voice.get(), false);
}

void Audio_StopAll(bool hard)
{
    if (EngineOff()) return;
    for (std::unique_ptr<CAudioVoice>& voice : s_voices) CAudioVoice_Stop(voice.get(), hard);
}

namespace {

void PauseVoice(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active || Audio_GetSound(voice->soundId) == nullptr) return;
    if (voice->usesOgg) {
        COggAudio_PauseSound(voice->sourceIndex);
        return;
    }
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(SourceOf(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void ResumeVoice(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active || Audio_GetSound(voice->soundId) == nullptr) return;
    if (voice->usesOgg) {
        COggAudio_ResumeSound(voice->sourceIndex);
        return;
    }
    // Only a paused source continues where it was. Starting one that plays would rewind it to its
    // beginning.
    if (SourceState(voice) != AL_PAUSED) return;
    alListenerMask(voice->listenerMask);
    alSourcePlay(SourceOf(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        g_pDebugConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

template <typename Action>
void ForVoicesOf(int32_t id, Action action)
{
    if (Audio_IsVoiceId(id)) {
        // The voice may be null here, so each action has to accept that.
        action(Audio_FindVoice(id));
        return;
    }
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active && voice->soundId == id) action(voice.get());
}

} // namespace

void Audio_PauseSound(int32_t id)
{
    if (!EngineOff()) ForVoicesOf(id, PauseVoice);
}

void Audio_ResumeSound(int32_t id)
{
    if (!EngineOff()) ForVoicesOf(id, ResumeVoice);
}

void Audio_PauseAll()
{
    if (EngineOff()) return;
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active) PauseVoice(voice.get());
}

void Audio_ResumeAll()
{
    if (EngineOff()) return;
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active) ResumeVoice(voice.get());
}

bool Audio_IsPlaying(int32_t id)
{
    if (EngineOff()) return false;
    if (Audio_IsVoiceId(id)) return CAudioVoice_IsLive(Audio_FindVoice(id));
    // Paused voices count as playing, since CAudioVoice_IsLive accepts both states. Voices in a
    // soft stop do not.
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->soundId == id && voice->stopping == 0 && CAudioVoice_IsLive(voice.get())) return true;
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (EngineOff()) return false;
    if (Audio_IsVoiceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && SourceState(voice) == AL_PAUSED;
    }
    for (std::unique_ptr<CAudioVoice>& voice : s_voices)
        if (voice->active && voice->soundId == id && SourceState(voice.get()) == AL_PAUSED) return true;
    return false;
}

void Audio_SetChannelCount(int32_t count)
{
    if (EngineOff()) return;
    // At least 2, then grown by its own remainder by four (3 gives 6, 7
    // gives 10), within what the pool can hold.
    if (count < 2) count = 2;
    if (count > kAudioMaxSources) count = kAudioMaxSources;
    count = std::min(count + count % 4, kAudioMaxSources);
    // An unchanged count returns before anything is stopped; any other count ends every sound.
    if (count == g_AudioSettings.sourceCount) return;
    g_pDebugConsole->Output("Audio setting channel count to %d\n", count);
    // The order matters: voices stop and the Ogg player shuts down while the sources still exist,
    // and the emitters drop their voice pointers before the voices are destroyed. The new pool
    // starts empty and grows with use. The voice counter runs on, so old ids are not handed out
    // again.
    Audio_StopAll(true);
    COggAudio_Shutdown();
    Audio_ClearEmitterVoices();
    DeleteSources();
    s_voices.clear();
    CreateSources(count);
}

const char* Audio_GetDeviceName()
{
    ALCcontext* context = alcGetCurrentContext();
    return alcGetString(context != nullptr ? alcGetContextsDevice(context) : nullptr, ALC_DEVICE_SPECIFIER);
}

// ---- life cycle -----------------------------------------------------------

void Audio_Init()
{
    if (s_noAudio) {
        s_newSystem = false;
        s_engineOn = false;
        return;
    }
    // Taken over once: a later Audio_SetNewSystem does not turn the running engine on or off
    // before the next Audio_Init.
    s_engineOn = s_newSystem;
    if (!s_engineOn) return;
    s_voiceCounter = 0;
    CreateSources(kStartSources);
    alDistanceModel(AL_INVERSE_DISTANCE);
    Audio_ResetListener();
    Audio_CheckError("Audio_Init");
}

void Audio_Tick()
{
    if (EngineOff()) return;
    const uint64_t now = uint64_t(Timing_Time());
    uint64_t expected = 0;
    // Sets the last mix time only while it is still 0, so a time already recorded is not
    // overwritten.
    g_MixerLastMixTime.compare_exchange_strong(expected, now);
    g_AudioFrameTime.store(now);
    AudioGroups_Update();
    CAudioListener_Apply();
    Audio_CheckError("Audio_Tick Start");
    COggAudio_Tick();
    // Sounds fade before the voices are visited, so the gains sent below already use this frame's
    // values.
    Audio_TickFades();
    for (std::unique_ptr<CAudioVoice>& voice : s_voices) {
        if (!voice->active) continue;
        if (voice->stopping != 0) {
            // A soft stop sets 1, the next tick makes it 2, and the one after reaches 3 and stops
            // hard. An Ogg voice may still be waiting for its channel then, and a further tick
            // sets the count back to 0.
            ++voice->stopping;
            if (voice->stopping > 3)
                voice->stopping = 0;
            else if (voice->stopping == 3)
                CAudioVoice_Stop(voice.get(), true);
            continue;
        }
        if (voice->gainFadeFrames > 0) {
            voice->gain = std::min(1.0f, std::max(0.0f, voice->gain + voice->gainFadeStep));
            --voice->gainFadeFrames;
        }
        // Applied every frame even without a fade of the voice's own, because the gain of its
        // sound or emitter may have changed.
        if (SourceOf(voice.get()) != 0) CAudioVoice_ApplyGain(voice.get());
    }
    Audio_EmitterTick();
    Audio_TickRecorders();
    Audio_TickPlayQueues();
    Audio_CheckError("Audio_Tick End");
}

void Audio_Quit()
{
    if (!EngineOff()) {
        Audio_StopRecorders();
        Audio_StopAll(true);
        COggAudio_Shutdown();
        // This waits for the loader threads, which may still be making buffers, before the sounds'
        // buffers are released below.
        AudioGroups_Destroy();
        Audio_ClearEmitterVoices();
        DeleteSources();
        for (std::unique_ptr<CAudioSound>& sound : s_sounds) CAudioSound_Release(sound.get());
    }
    // Reached with the engine off too, when the block above was skipped; after that block the list
    // is empty and this does nothing. Groups hold plain pointers to sounds, so they go before the
    // sound table.
    AudioGroups_Destroy();
    Audio_FreeBufferSounds();
    s_sounds.clear();
    s_voices.clear();
    s_names.clear();
    Audio_FreeStreams();
    // Cleared last, because the stops above do their work only while the engine counts as on.
    s_engineOn = false;
}
