/*
 * Plays WAV sounds from memory, and music by file name through the MCI functions. Sound_Init
 * builds the table of sounds from the data file, and Wave_Init, which must follow it, ties them to
 * their WAV bytes. Sound_GetBackendId makes a playable entry in s_backends on first use and stores
 * its index in the sound; play, stop and volume calls go by that entry. Fades are set up by the
 * volume calls and carried out by SoundHardware_Tick. SoundHardware_Quit frees the entries but
 * keeps the sounds, so they can be prepared again.
 */
#include "audio/Sound_Legacy.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/MCI_Main.h"
#include "audio/mixer/Mixer_AL.h"
#include "data/LoadSave.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"

namespace {

constexpr int kSampleSources = 4;

// One WAV buffer shared by four sources that are used in turn, so that a sound can overlap itself
// up to four times. fadeFrames counts the ticks left in a volume fade, and volumeStep is added in
// each.
struct Sample {
    ALuint buffer = 0;
    ALuint sources[kSampleSources] = {};
    int next = 0;
    float volume = 1.0f;
    float volumeStep = 0.0f;
    int32_t fadeFrames = 0;
};

// The index in s_backends is the handle that sounds keep, so slots are reused but not removed
// until SoundHardware_Quit. Music entries, kind 1, have no sample; neither has an entry whose WAV
// failed to load. Destroying sample does not release its AL objects: FreeSample has to come first.
struct Backend {
    bool inUse = false;
    int32_t kind = 0;
    std::unique_ptr<Sample> sample;
};

std::vector<std::unique_ptr<CSound>> s_sounds;
// Runs parallel to s_sounds, so both have to grow together.
std::vector<std::string> s_names;
std::vector<Backend> s_backends;
float s_masterVolume = 1.0f;
std::string s_musicFile;   // the music playing, empty when none
std::string s_musicSound;  // the file name of the sound whose music plays
float s_musicStep = 0.0f;
int32_t s_musicFadeFrames = 0;

void CheckError()
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("AL Error : %08x(%d)\n", error, error);
}

std::unique_ptr<Sample> LoadSample(const uint8_t* bytes, uint32_t length, const std::string& label)
{
    const ALuint buffer = Mixer_CreateBufferFromWav(bytes, length);
    if (buffer == 0) {
        g_pDebugConsole->Output("error on loading sfx\n");
        return nullptr;
    }
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        g_pDebugConsole->Output("AL error on load %08x(%d)\n", error, error);
        return nullptr;
    }
    auto sample = std::make_unique<Sample>();
    sample->buffer = buffer;
    alGenSources(kSampleSources, sample->sources);
    CheckError();
    for (ALuint source : sample->sources) {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        CheckError();
    }
    alBufferLabel(buffer, label.c_str());
    return sample;
}

void FreeSample(Sample& sample)
{
    // A buffer still attached to a source cannot be deleted.
    for (ALuint source : sample.sources) alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(kSampleSources, sample.sources);
    alDeleteBuffers(1, &sample.buffer);
}

int32_t AllocBackend(int32_t kind)
{
    auto free = std::find_if(s_backends.begin(), s_backends.end(), [](const Backend& b) { return !b.inUse; });
    // The insert may move the whole vector, so a Backend pointer must not be held across this
    // call.
    if (free == s_backends.end()) free = s_backends.insert(s_backends.end(), Backend{});
    free->inUse = true;
    free->kind = kind == 3 ? 1 : kind;
    free->sample.reset();
    return int32_t(free - s_backends.begin());
}

Backend* BackendAt(int32_t entry)
{
    return entry >= 0 && size_t(entry) < s_backends.size() && s_backends[size_t(entry)].inUse
               ? &s_backends[size_t(entry)]
               : nullptr;
}

bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

void PlayMusic(const std::string& file, bool loop, bool midi)
{
    if (!s_musicFile.empty()) {
        s_musicFile.clear();
        MCIMusic_Stop();
    }
    s_musicFile = file;
    // A MIDI sound plays from the MP3 file of the same name.
    if (midi && s_musicFile.size() >= 3) s_musicFile.replace(s_musicFile.size() - 3, 3, "mp3");
    MCIMusic_Play(s_musicFile.c_str(), loop);
}

void StopSample(Sample* sample)
{
    if (sample == nullptr) return;
    for (ALuint source : sample->sources) {
        alSourceStop(source);
        CheckError();
    }
}

void StopMusic()
{
    s_musicFile.clear();
    MCIMusic_Stop();
}

} // namespace

bool Sound_Init(ByteReader& body)
{
    g_pDebugConsole->Output("Sound_Init()\n");
    uint32_t count = 0;
    // The count is checked against the data, at 4 bytes an offset, before the tables are sized by
    // it.
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("sound count");
    s_sounds.clear();
    s_sounds.resize(count);
    s_names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        if (!body.u32(offset)) return body.fail("sound %u offset", i);
        // Offset 0 marks an unused index. Its slot stays null so that later sounds keep their
        // numbers.
        if (offset == 0) continue;
        ByteReader entry = body.Window(0, 0, "SOND").From(offset, "SOND entry");
        uint32_t nameOffset = 0, extensionOffset = 0, fileOffset = 0, preload = 0;
        int32_t kind = 0, effects = 0, block = -1;
        float volume = 1.0f, pan = 0.0f;
        if (!entry.ok() || !entry.u32(nameOffset) || !entry.s32(kind) || !entry.u32(extensionOffset) ||
            !entry.u32(fileOffset) || !entry.s32(effects) || !entry.f32(volume) || !entry.f32(pan) ||
            !entry.u32(preload) || !entry.s32(block))
            return body.fail("sound %u entry at %u", i, offset);
        const char* name = nullptr;
        const char* extension = nullptr;
        const char* file = nullptr;
        if (!body.textAt(nameOffset, name) || !body.textAt(extensionOffset, extension) ||
            !body.textAt(fileOffset, file))
            return body.fail("sound %u texts", i);
        auto sound = std::make_unique<CSound>();
        sound->kind = kind;
        sound->extension = extension != nullptr ? extension : "";
        sound->fileName = file != nullptr ? file : "";
        sound->effects = effects;
        sound->volume = volume;
        sound->pan = pan;
        sound->preload = preload != 0;
        sound->blockIndex = block;
        s_sounds[i] = std::move(sound);
        s_names[i] = name != nullptr ? name : "";
    }
    return true;
}

bool Wave_Init(ByteReader& body, const uint8_t* base, size_t baseSize)
{
    g_pDebugConsole->Output("Wave_Init()\n");
    uint32_t count = 0;
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("block count");
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!body.u32(offsets[i])) return body.fail("block %u offset", i);
    // The sounds get pointers into the caller's memory and nothing is copied, so that memory has
    // to last as long as sounds may still be prepared. A sound without a usable block is left with
    // a null pointer, which PrepareBackend tests for.
    for (std::unique_ptr<CSound>& sound : s_sounds) {
        if (sound == nullptr) continue;
        sound->dataBlock = nullptr;
        if (sound->blockIndex < 0 || uint32_t(sound->blockIndex) >= count) continue;
        const uint32_t offset = offsets[size_t(sound->blockIndex)];
        // A block that does not fit the file would be read outside it.
        if (offset == 0 || !Audio_BlockFits(base, baseSize, offset)) continue;
        sound->dataBlock = base + offset;
    }
    return true;
}

void Sound_FreeAll()
{
    // Entries in s_backends are not freed here; SoundHardware_Quit does that.
    s_sounds.clear();
    s_names.clear();
}

int32_t Sound_Count()
{
    return int32_t(s_sounds.size());
}

CSound* Sound_Get(int32_t index)
{
    return index >= 0 && size_t(index) < s_sounds.size() ? s_sounds[size_t(index)].get() : nullptr;
}

const char* Sound_GetName(int32_t index)
{
    return Sound_Get(index) != nullptr ? s_names[size_t(index)].c_str() : "<undefined>";
}

namespace {

int32_t PrepareBackend(CSound& sound)
{
    // Tests whether the extension starts with .mp3. Such a sound gets an entry without a sample,
    // since Sound_Play hands the music on by file name.
    if (sound.kind != 0 && sound.extension.rfind(".mp3", 0) == 0) return AllocBackend(sound.kind);
    int32_t entry = -1;
    if (sound.kind >= 0 && sound.kind != 3) {
        if (sound.dataBlock == nullptr) return -1;
        entry = AllocBackend(sound.kind);
        if (s_backends[size_t(entry)].kind != 1) {
            uint32_t length = 0;
            // A block is a 4-byte length followed by the WAV image. It is copied out because the
            // block need not be aligned for a 32-bit read.
            std::memcpy(&length, sound.dataBlock, 4);
            // On failure the entry stays in use with a null sample, and playing it does nothing.
            s_backends[size_t(entry)].sample = LoadSample(sound.dataBlock + 4, length, sound.fileName);
        }
    } else if (sound.kind == 3) {
        entry = AllocBackend(3);
    }
    // Effects and pan have no effect.
    if (entry >= 0) Sound_SetVolume(entry, sound.volume, 0);
    return entry;
}

} // namespace

int32_t Sound_GetBackendId(CSound* sound)
{
    if (sound == nullptr) return -1;
    // Made once and remembered. A result of -1 does not count as made, so the next call tries
    // again, for instance after a data block was set.
    if (sound->backend < 0 && !Audio_NoAudio()) sound->backend = PrepareBackend(*sound);
    return sound->backend;
}

namespace {

// A sound of the file, its WAV image in a block of its own; null when the
// file cannot be read.
std::unique_ptr<CSound> SoundFromFile(const char* fileName, int32_t kind, bool preload)
{
    if (fileName == nullptr) return nullptr;
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadFound(fileName, &size);
    // The length stored in front of the image has 32 bits, so a larger file cannot be described.
    if (data == nullptr || size > UINT32_MAX) return nullptr;
    auto sound = std::make_unique<CSound>();
    sound->kind = kind;
    sound->fileName = fileName;
    const char* dot = std::strrchr(fileName, '.');
    sound->extension = dot != nullptr ? dot : "";
    // PrepareBackend compares with lower case, so .MP3 has to become .mp3. The unsigned char
    // matters: tolower is undefined for most negative values.
    std::transform(sound->extension.begin(), sound->extension.end(), sound->extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    sound->preload = preload;
    const uint32_t length = uint32_t(size);
    // Same layout as a block of the data file: a 1000-byte WAV gives 1004 bytes. dataBlock points
    // into this vector, which must not be resized afterwards.
    sound->ownedBlock.resize(4 + size);
    std::memcpy(sound->ownedBlock.data(), &length, 4);
    std::memcpy(sound->ownedBlock.data() + 4, data.get(), size);
    sound->dataBlock = sound->ownedBlock.data();
    if (preload) Sound_GetBackendId(sound.get());
    return sound;
}

} // namespace

int32_t Sound_Add(const char* fileName, int32_t kind, bool preload)
{
    std::unique_ptr<CSound> sound = SoundFromFile(fileName, kind, preload);
    if (sound == nullptr) return -1;
    const int32_t index = int32_t(s_sounds.size());
    s_sounds.push_back(std::move(sound));
    s_names.push_back("__newsound" + std::to_string(index));
    return index;
}

bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload)
{
    if (Sound_Get(index) == nullptr) return false;
    // Loaded before the old sound is touched, so a file that cannot be read leaves it in place.
    std::unique_ptr<CSound> sound = SoundFromFile(fileName, kind, preload);
    if (sound == nullptr) return false;
    CSound_Discard(Sound_Get(index));
    s_sounds[size_t(index)] = std::move(sound);
    return true;
}

bool Sound_Delete(int32_t index)
{
    CSound* sound = Sound_Get(index);
    if (sound == nullptr) return false;
    CSound_Discard(sound);
    // The slot is emptied, not erased, so the indexes of later sounds stay valid.
    s_sounds[size_t(index)].reset();
    s_names[size_t(index)].clear();
    return true;
}

// Releases the playing side only; the CSound itself stays with its owner. Its entry becomes free
// for another sound, so an entry number kept from before must not be used any more.
void CSound_Discard(CSound* sound)
{
    if (sound == nullptr) return;
    if (Backend* backend = BackendAt(sound->backend)) {
        if (backend->sample != nullptr) {
            StopSample(backend->sample.get());
            FreeSample(*backend->sample);
        }
        *backend = Backend{};
    }
    sound->backend = -1;
}

void Sound_PrepareBackend(CSound* sound)
{
    Sound_GetBackendId(sound);
}

void Sound_PrepareAll()
{
    for (std::unique_ptr<CSound>& sound : s_sounds)
        if (sound != nullptr && sound->preload) Sound_GetBackendId(sound.get());
}

void Sound_Play(const std::string& file, int32_t entry, bool loop)
{
    if (Audio_NoAudio()) return;
    // The file name alone decides here, whatever the entry's kind, and the comparison is
    // case-sensitive.
    if (EndsWith(file, ".mp3") || EndsWith(file, ".mid") || EndsWith(file, ".midi")) {
        s_musicSound = file;
        PlayMusic(file, loop, !EndsWith(file, ".mp3"));
        return;
    }
    Backend* backend = BackendAt(entry);
    Sample* sample = backend != nullptr ? backend->sample.get() : nullptr;
    if (sample == nullptr) return;
    const ALuint source = sample->sources[sample->next];
    // Sources are taken in the order 0, 1, 2, 3, 0: a fifth play while four are sounding restarts
    // the one started first.
    sample->next = (sample->next + 1) % kSampleSources;
    // Set on each play, because a fade changes the gain of playing sources only.
    alSourcef(source, AL_GAIN, sample->volume * s_masterVolume);
    CheckError();
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    CheckError();
    alSourcePlay(source);
    CheckError();
}

void Sound_Stop(const std::string& file, int32_t entry)
{
    if (Audio_NoAudio()) return;
    if (!s_musicSound.empty() && s_musicSound == file) {
        StopMusic();
        s_musicSound.clear();
        return;
    }
    if (Backend* backend = BackendAt(entry); backend != nullptr) StopSample(backend->sample.get());
}

bool Sound_IsPlaying(const std::string& file, int32_t entry)
{
    if (Audio_NoAudio()) return false;
    if (!s_musicSound.empty() && s_musicSound == file) return MCIMusic_IsPlaying();
    const Backend* backend = BackendAt(entry);
    if (backend == nullptr || backend->sample == nullptr) return false;
    for (ALuint source : backend->sample->sources) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void Sound_StopAll()
{
    if (Audio_NoAudio()) return;
    for (Backend& backend : s_backends) StopSample(backend.sample.get());
    StopMusic();
}

void Sound_SetVolume(int32_t entry, double volume, int32_t milliseconds)
{
    Backend* backend = BackendAt(entry);
    if (Audio_NoAudio() || backend == nullptr) return;
    // A new call replaces a fade in progress and starts from the volume reached so far. From 1.0
    // to 0.5 over 10 frames the step is -0.05.
    const int32_t frames = Audio_FadeFrames(milliseconds, Audio_FramesPerSecond());
    // Music has a single volume, so a call on one music entry changes it for whichever music
    // plays.
    if (backend->kind == 1) {
        s_musicStep = (float(volume) - g_MusicVolume) / float(frames);
        s_musicFadeFrames = frames;
    } else if (Sample* sample = backend->sample.get(); sample != nullptr) {
        sample->volumeStep = (float(volume) - sample->volume) / float(frames);
        sample->fadeFrames = frames;
    }
}

void Sound_SetMasterVolume(float volume)
{
    // Sources already playing keep their gain until a fade touches them or they are played again.
    if (!Audio_NoAudio()) s_masterVolume = volume;
}

// Fades are counted in calls, not in elapsed time, so this has to run once a frame.
void SoundHardware_Tick()
{
    Audio_CheckError("SoundHardware::Tick");
    for (Backend& backend : s_backends) {
        Sample* sample = backend.sample.get();
        if (!backend.inUse || sample == nullptr || sample->fadeFrames <= 0) continue;
        sample->volume = std::clamp(sample->volume + sample->volumeStep, 0.0f, 1.0f);
        --sample->fadeFrames;
        for (ALuint source : sample->sources) {
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcef(source, AL_GAIN, sample->volume * s_masterVolume);
        }
    }
    if (s_musicFadeFrames > 0) {
        --s_musicFadeFrames;
        g_MusicVolume += s_musicStep;
        MCIMusic_SetVolume(g_MusicVolume);
    }
}

void SoundHardware_Quit()
{
    for (Backend& backend : s_backends)
        if (backend.sample != nullptr) FreeSample(*backend.sample);
    s_backends.clear();
    // The sounds outlive the entries; -1 makes Sound_GetBackendId build new ones when the hardware
    // is started again.
    for (std::unique_ptr<CSound>& sound : s_sounds)
        if (sound != nullptr) sound->backend = -1;
    s_musicFile.clear();
    s_musicSound.clear();
    s_masterVolume = 1.0f;
    g_MusicVolume = 1.0f;
    s_musicFadeFrames = 0;
    MCIMusic_Quit();
}
