// The legacy sound system: the sound table of game data whose options do not
// select the audio engine. Each sound plays as a sample on the mixer (four
// sources, so four overlapping plays) or, for MP3 and MIDI names, as music
// through the media control layer. Main thread only; nothing runs with
// "-noaudio".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader;

struct CSound {
    int32_t kind = 0;  // 0 normal, 1 background music, 2 3D, 3 multimedia player
    std::string extension;
    std::string fileName;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t backend = -1;
    const uint8_t* dataBlock = nullptr;  // u32 byte count, then a WAV image
    int32_t blockIndex = -1;
};

// Chunk readers (SOND and AUDO of game data without the audio engine).
bool Sound_Init(ByteReader& body);
bool Wave_Init(ByteReader& body, const uint8_t* base, size_t baseSize);
void Sound_FreeAll();
int32_t Sound_Count();
CSound* Sound_Get(int32_t index);
const char* Sound_GetName(int32_t index);
// Prepares every sound with the preload flag.
void Sound_PrepareAll();
// The sound's back-end entry, made on first use.
int32_t Sound_GetBackendId(CSound* sound);

void Sound_Play(const std::string& file, int32_t entry, bool loop);
void Sound_Stop(const std::string& file, int32_t entry);
bool Sound_IsPlaying(const std::string& file, int32_t entry);
void Sound_StopAll();
void Sound_SetVolume(int32_t entry, double volume, int32_t milliseconds);
void Sound_SetMasterVolume(float volume);
// Per frame: sample and music fades.
void SoundHardware_Tick();
// At sound shutdown, while the mixer context still exists.
void SoundHardware_Quit();
