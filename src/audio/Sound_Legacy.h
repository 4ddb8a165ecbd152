// The legacy sound system: the sound table of game data whose options do not
// select the audio engine. Each sound plays as a sample on the mixer (four
// sources, so four overlapping plays) or, for MP3 and MIDI names, as music
// through the media control layer. Main thread only; nothing runs with
// "-noaudio".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // A sound added at run time holds its own block; dataBlock points into it.
    std::vector<uint8_t> ownedBlock;
};

// Chunk readers (SOND and AUDO of game data without the audio engine).
bool Sound_Init(ByteReader& body);
bool Wave_Init(ByteReader& body, const uint8_t* base, size_t baseSize);
void Sound_FreeAll();
int32_t Sound_Count();
CSound* Sound_Get(int32_t index);
const char* Sound_GetName(int32_t index);
// Run-time changes of the table. A sound added from a file is named
// "__newsound<index>" and appended; its file is found where game files are
// read (the save area first). Add gives -1 and Replace false when the file
// cannot be read; Replace and Delete are false for a missing sound.
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
// Lets go of the sound's back-end entry (it is made again on its next use).
void CSound_Discard(CSound* sound);
// Makes the sound's back-end entry now.
void Sound_PrepareBackend(CSound* sound);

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
