// The audio engine's gateway to Ogg Vorbis: decodes compressed sounds held in
// memory into one mixer buffer, plays streamed sounds on the channels of four
// streaming threads (channel c on thread c mod 4, slot c div 4), and owns the
// sync groups. One instance for the run; main thread only.
#pragma once

#include <cstdint>

struct CAudioSound;
struct CAudioVoice;
struct SOggChannel;
struct AudioOverlayDraw;

void COggAudio_Init(int32_t threadCount, int32_t channelCount);
void COggAudio_Shutdown();
int32_t COggAudio_ChannelCount();

// A new mixer buffer with the whole sound as 16-bit PCM, or 0.
uint32_t DecompressOgg(CAudioSound* sound);
// Reads the stream's length, rate, channel count and total frames into the sound.
void COggAudio_ProbeStream(CAudioSound* sound);

// -1 when the sound cannot be played; else the channel's slot in its thread,
// or the member index in the sync group.
int32_t COggAudio_PlaySound(int32_t channel, CAudioSound* sound, bool loop, float position, uint32_t listenerMask,
                            int32_t group);
void COggAudio_StopSound(int32_t channel);
void COggAudio_SetTrackPos(int32_t channel, float seconds);
void COggAudio_PauseSound(int32_t channel);
void COggAudio_ResumeSound(int32_t channel);
SOggChannel* COggAudio_GetChannel(int32_t channel, int32_t group);
// The channel's active flag: set by a play request, cleared when its stream ends.
bool COggAudio_IsChannelActive(int32_t channel);
// True while the sound plays on an active channel of any streaming thread.
bool COggAudio_SoundInUse(const CAudioSound* sound);

// Sync groups, by the slot index the table gives them; an index that names no
// group is ignored (its track position is -1).
int32_t COggAudio_CreateSyncGroup(bool loop);
void COggAudio_DestroySyncGroup(int32_t group);
void COggAudio_PlaySyncGroup(int32_t group);
void COggAudio_StopSyncGroup(int32_t group);
void COggAudio_PauseSyncGroup(int32_t group);
void COggAudio_ResumeSyncGroup(int32_t group);
bool COggAudio_IsSyncGroupPlaying(int32_t group);
float COggAudio_GetSyncGroupTrackPos(int32_t group);
void COggAudio_SetDebugSyncGroup(int32_t group);
int32_t COggAudio_GetDebugSyncGroup();
// The chosen group's line, its queued buffers and one line per member.
void COggAudio_DrawDebug(const AudioOverlayDraw& draw);

// Per-frame housekeeping over the engine's voices: prints the workers' text
// and releases the voices whose channel has ended.
void COggAudio_Tick();
