// The audio engine: the sounds of the game data, a fixed pool of mixer
// sources with one voice each, emitters and the listener, and the per-frame
// update. Main thread only; the mixer guards its own state. The engine owns
// its sound, voice and emitter tables; sounds point into the game data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;

struct CAudioEmitter;

struct CAudioSound {
    std::string fileName;
    std::string streamPath;  // the file a streamed sound plays, resolved at its first play
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* dataBlock = nullptr;  // u32 byte count, then the bytes
    int32_t gameBufferIndex = -1;
    // A buffer sound plays these bytes of its game buffer, where they lie.
    int32_t gameBufferOffset = 0;
    int32_t gameBufferBytes = 0;
    int32_t blockIndex = 0;
    int32_t mixerBuffer = -1;
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool streamDestroyed = false;
    float length = 0.0f;
    int32_t frequency = 0;
    int32_t channels = 1;
    int64_t totalFrames = 0;
    float startPosition = 0.0f;
    int32_t audioGroup = 0;
    // Play queues: the game buffer type (1 u8, 4 s16) and the channel layout
    // (0 mono, 1 stereo, 2 3D) of the buffers queued on them.
    int32_t queueSampleType = 0;
    int32_t queueChannelLayout = 0;
    bool isPlayQueue = false;

    bool UsesOgg() const { return streamed || compressed; }
};

struct CAudioVoice {
    bool loop = false;
    bool active = false;
    int32_t stopping = 0;
    bool usesOgg = false;
    bool finished = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    int32_t channelGroup = -1;
    uint32_t listenerMask = 1;
    CAudioEmitter* emitter = nullptr;
};

constexpr int32_t kAudioBufferSoundBase = 100000;
constexpr int32_t kAudioPlayQueueBase = 200000;
constexpr int32_t kAudioStreamBase = 300000;
constexpr int32_t kAudioVoiceBase = 400000;
constexpr int32_t kAudioMaxSources = 1024;

// Engine settings.
struct AudioSettings {
    uint32_t defaultListenerMask = 1;
    int32_t voiceIdBase = kAudioVoiceBase;
    float defaultMaxDistance = 100000.0f;
    int32_t sourceCount = 128;
};
extern AudioSettings g_AudioSettings;

// What the engine needs of the shell: the asynchronous events it posts. The
// shell installs it at start-up; while it is null events are dropped (their
// maps destroyed).
struct AudioServices {
    // Queues an event of the subtype with the map; a buffer index other than
    // -1 is deleted once the event has been delivered.
    void (*postEvent)(int32_t map, int32_t subtype, int32_t buffer) = nullptr;
};
extern AudioServices g_AudioServices;
void Audio_PostEvent(int32_t map, int32_t subtype, int32_t buffer);

// Ids from the voice base up name voices; those below it name sounds.
inline bool Audio_IsVoiceId(int32_t id)
{
    return id >= g_AudioSettings.voiceIdBase;
}

// "-noaudio": every operation does nothing and gives its neutral value.
void Audio_SetNoAudio(bool off);
bool Audio_NoAudio();
// The game data selects the engine; without it the engine stays off.
void Audio_SetNewSystem(bool on);
int Audio_IsNewSystem();
// The engine runs: selected, not silenced, and started by Audio_Init.
bool Audio_EngineOn();

// Loading and life cycle.
bool Audio_Load(ByteReader& body);
bool Audio_WAVs(ByteReader& body, const uint8_t* base, size_t baseSize, int32_t group);
// An AUDO block (a u32 byte count, then the bytes) at the offset lies wholly
// inside its file.
bool Audio_BlockFits(const uint8_t* base, size_t baseSize, uint32_t offset);
void Audio_PrepareSounds();
void CAudioSound_Prepare(CAudioSound* sound, int32_t group);
void Audio_Init();
void Audio_Tick();
void Audio_Quit();

// Queries and control.
CAudioSound* Audio_GetSound(int32_t id);
CAudioVoice* Audio_FindVoice(int32_t voiceId);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);
int32_t Audio_FindByName(const char* name);
const char* Audio_GetName(int32_t id);
int32_t Audio_GetCount();
const char* Audio_GetNameAt(int32_t index);
int32_t Audio_PlaySound(int32_t soundId, float priority, int32_t loop);
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool hard);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
void Audio_SetChannelCount(int32_t count);
const char* Audio_GetDeviceName();

// Within the engine.
CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
// The common start of every play: the sound (checked, with its group), then a
// voice set up fresh for it, heard by the default listeners and on no emitter.
// Null, with the log line, when the play cannot go on.
CAudioVoice* Audio_PrepareVoice(int32_t soundId, float priority, int32_t loop, CAudioSound*& sound);
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice);
// A plain voice's source: relative to the listener and at it, with the
// sound's gain and pitch.
void Audio_PlaceAtListener(const CAudioVoice* voice, const CAudioSound* sound);
void CAudioVoice_Stop(CAudioVoice* voice, bool hard);
void CAudioVoice_Release(CAudioVoice* voice);
// Frees a sound's mixer buffer when the mixer still knows it.
void CAudioSound_Release(CAudioSound* sound);
// The first voice, not stopping, whose sound id is the id: a play queue's voice.
CAudioVoice* Audio_FindQueueVoice(int32_t id);
bool CAudioVoice_IsLive(const CAudioVoice* voice);
// Active on a source and not fading out to its stop: its source may be set.
bool CAudioVoice_IsUsable(const CAudioVoice* voice);
uint32_t Audio_VoiceSource(const CAudioVoice* voice);  // 0 without one
// The source pool: the source of a channel index, 0 past the pool.
uint32_t Audio_SourceAt(int32_t index);
int32_t Audio_SourceCount();
// Maps a streamed sound's file name to its path beside the game when it has
// none yet; false when no such file exists.
bool Audio_ResolveStreamPath(CAudioSound* sound);
int32_t Audio_NextVoiceId();
void Audio_CheckError(const char* label);
int32_t Audio_VoiceCount();
CAudioVoice* Audio_VoiceAt(int32_t index);

// Emitters, the listener and falloff.
struct CAudioEmitter {
    float position[3] = {};
    float velocity[3] = {};
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<CAudioVoice*> voices;  // not owned; slots may be empty
};
void Audio_SetListenerPosition(int32_t listener, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z);
void Audio_SetListenerOrientation(int32_t listener, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t listener);
int32_t Audio_GetListenerCount();
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetFalloffModel();
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
CAudioEmitter* Audio_GetEmitter(int32_t index);  // any slot of the table, active or not
void Audio_SetEmitterPosition(int32_t index, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z);
void Audio_SetEmitterGain(int32_t index, float gain);
float Audio_GetEmitterGain(int32_t index);
void Audio_SetEmitterPitch(int32_t index, float pitch);
float Audio_GetEmitterPitch(int32_t index);
void Audio_SetEmitterFalloff(int32_t index, float reference, float max, float factor);
uint32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask);
uint32_t Audio_GetVoiceListenerMask(int32_t voiceId);
void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask);
void CAudioEmitter_AddVoice(CAudioEmitter* emitter, CAudioVoice* voice);
void CAudioEmitter_RemoveVoice(CAudioEmitter* emitter, CAudioVoice* voice);
void CAudioEmitter_Reset(CAudioEmitter* emitter);
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t soundId, int32_t loop, float priority);
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float max, float factor,
                          int32_t loop, float priority);
void CAudioListener_Apply();
void Audio_EmitterTick();
void Audio_ClearEmitterVoices();
void Audio_ResetListener();
void Audio_FreeEmitters();

// Buffer sounds (ids from kAudioBufferSoundBase) play the bytes of a game
// buffer in place; play queues (ids from kAudioPlayQueueBase) play buffer
// sounds one after another and post an event for each one played.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout);
int32_t Audio_FreeBufferSound(int32_t id);
CAudioSound* Audio_GetBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout);
int32_t Audio_FreePlayQueue(int32_t id);
CAudioSound* Audio_GetPlayQueue(int32_t id);
inline bool Audio_IsPlayQueueId(int32_t id)
{
    return id >= kAudioPlayQueueBase && id < kAudioStreamBase;
}
int32_t Audio_QueueSound(int32_t queueId, int32_t buffer, int32_t offset, int32_t length);
// Takes the played buffers off the voice's source, frees their buffer sounds
// and, for a play queue's voice, posts an event for each.
void CAudioVoice_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown);
// Per frame: every queue gives back what it has played.
void Audio_TickPlayQueues();
// The slots of the buffer-sound and play-queue tables (for the fades).
int32_t Audio_BufferSoundSlots();
int32_t Audio_PlayQueueSlots();
// Empties both tables (engine shutdown).
void Audio_FreeBufferSounds();

// Recorders: capture devices that hand the game buffers of 16-bit mono audio.
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t device);
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t recorder);
void Audio_TickRecorders();
void Audio_StopRecorders();

// Audio groups: the sounds of group k above 0 live in "audiogroup<k>.dat"
// and are prepared by a loader thread when the game asks for them.
bool AudioGroup_Load(ByteReader& body);  // the AGRP chunk
void AudioGroups_ListSounds();
bool AudioGroup_LoadFile(int32_t group);
bool AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
float AudioGroups_GetLoadProgress(int32_t group);
const char* AudioGroup_GetName(int32_t group);
void AudioGroup_StopAll(int32_t group);
void AudioGroup_SetGain(int32_t group, float gain, int32_t milliseconds);
bool AudioGroup_IsIdle(int32_t group);
int32_t AudioGroup_Count();
void AudioGroups_Update();
void AudioGroups_Destroy();
// The sound table, for the groups.
CAudioSound* Audio_SoundAt(int32_t index);

// Streams: Ogg files named at run time, ids from kAudioStreamBase.
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t id);
CAudioSound* Audio_GetStream(int32_t id);  // null for a destroyed stream
// Deletes the destroyed streams that no channel plays any more.
void Audio_CollectStreams();
void Audio_FreeStreams();

// Sync groups: compressed sounds mixed in lock-step by a thread of their own.
int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t group);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
float Audio_GetSyncGroupTrackPos(int32_t group);
bool Audio_IsSyncGroupPlaying(int32_t group);
void Audio_SetSyncGroupDebug(int32_t group);
// Shows the audio debug overlay alone, or turns every overlay off.
void Audio_SetDebug(bool enable);

// Gain, pitch, fades and track position.
void Audio_SetGain(int32_t id, float gain, int32_t milliseconds);
float Audio_GetGain(int32_t id);
float Audio_GetAssetGain(int32_t id);
void CAudioVoice_SetGain(CAudioVoice* voice, float gain, int32_t milliseconds);
void CAudioVoice_ApplyGain(CAudioVoice* voice);
void Audio_SetPitch(int32_t id, float pitch);
float Audio_GetPitch(int32_t id);
void Audio_SetMasterGain(int32_t listener, float gain);
float Audio_GetMasterGain(int32_t listener);
float Audio_GetSoundLength(int32_t id);
void Audio_SetTrackPos(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);
// Frames a fade of the given milliseconds lasts at the game's frame rate.
int32_t Audio_FadeFrames(int32_t milliseconds, int32_t framesPerSecond);
int32_t Audio_FramesPerSecond();
void Audio_TickFades();
