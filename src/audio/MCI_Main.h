// The runtime's own media control layer: command strings for MP3 music and
// CD audio, as the legacy sound system and the CD builtins send them. MP3
// files are decoded whole and played on a mixer source of their own; there
// is no CD drive, so every "cdaudio" command fails and the CD queries answer
// 0 or false. Main thread only.
#pragma once

#include <cstdint>

// Carries out one command; 0 on success, else an error code for
// mciGetErrorStringA. A reply (cut to replySize - 1 characters) goes to
// reply when one is given; it is emptied first.
int32_t mciSendStringA(const char* command, char* reply, int32_t replySize);
// The text of an error code; false for an unknown code.
bool mciGetErrorStringA(int32_t code, char* text, int32_t size);
// Closes every open music alias (sound shutdown, tests).
void MCI_CloseAll();

// Music of the legacy sound system: one file at a time under the alias
// "MediaFile<n>".
extern float g_MusicVolume;  // 1.0 at start; the legacy system fades it
void MCIMusic_Play(const char* fileName, bool loop);
void MCIMusic_Stop();
bool MCIMusic_IsPlaying();
bool MCIMusic_IsActive();
void MCIMusic_SetVolume(float volume);
void MCIMusic_Quit();
int32_t MCIMusic_AliasNumber();

// CD audio.
void CD_Init();
bool CD_IsPresent();
int32_t CD_GetTrackCount();
bool CD_IsPlaying();
bool CD_IsPaused();
int32_t CD_GetTrack();
int32_t CD_GetLength();
int32_t CD_GetTrackLength(int32_t track);
int32_t CD_GetPosition();
int32_t CD_GetTrackPosition();
void CD_Play(int32_t first, int32_t last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int32_t milliseconds);
void CD_SetTrackPosition(int32_t milliseconds);
void CD_OpenDoor();
void CD_CloseDoor();
