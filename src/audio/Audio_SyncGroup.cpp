// The engine's side of sync groups: it checks the sounds, resolves streamed
// files and forwards the group operations to the Ogg streaming system. Sync
// groups use no voice of the pool and no voice id.
#include "audio/Audio_Main.h"
#include "audio/Ogg_Audio.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"

int32_t Audio_CreateSyncGroup(bool looping)
{
    if (!Audio_EngineOn()) return -1;
    const int32_t group = COggAudio_CreateSyncGroup(looping);
    Audio_CheckError("Audio_CreateSyncGroup");
    return group;
}

void Audio_DestroySyncGroup(int32_t group)
{
    if (Audio_EngineOn()) COggAudio_DestroySyncGroup(group);
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId)
{
    if (!Audio_EngineOn()) return -1;
    CAudioSound* sound = Audio_IsVoiceId(soundId) ? nullptr : Audio_GetSound(soundId);
    if (sound == nullptr) {
        g_pDebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->UsesOgg()) {
        g_pDebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->audioGroup)) {
        g_pDebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->audioGroup);
        return -1;
    }
    if (sound->streamed) Audio_ResolveStreamPath(sound);
    return COggAudio_PlaySound(-1, sound, false, 0.0f, 1, group);
}

void Audio_StartSyncGroup(int32_t group)
{
    if (Audio_EngineOn()) COggAudio_PlaySyncGroup(group);
}

void Audio_StopSyncGroup(int32_t group)
{
    if (Audio_EngineOn()) COggAudio_StopSyncGroup(group);
}

void Audio_PauseSyncGroup(int32_t group)
{
    if (Audio_EngineOn()) COggAudio_PauseSyncGroup(group);
}

void Audio_ResumeSyncGroup(int32_t group)
{
    if (Audio_EngineOn()) COggAudio_ResumeSyncGroup(group);
}

float Audio_GetSyncGroupTrackPos(int32_t group)
{
    return Audio_EngineOn() ? COggAudio_GetSyncGroupTrackPos(group) : -1.0f;
}

bool Audio_IsSyncGroupPlaying(int32_t group)
{
    return Audio_EngineOn() && COggAudio_IsSyncGroupPlaying(group);
}

void Audio_SetSyncGroupDebug(int32_t group)
{
    // The whole flag word: the sync-group view alone, or nothing at all.
    g_DebugOverlayFlags = group == -1 ? 0 : kDebugOverlaySyncGroup;
    COggAudio_SetDebugSyncGroup(group);
}

void Audio_SetDebug(bool enable)
{
    g_DebugOverlayFlags = enable ? kDebugOverlayAudio : 0;
}
