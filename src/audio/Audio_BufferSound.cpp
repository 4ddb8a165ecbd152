// Buffer sounds and play queues. A buffer sound plays the bytes of a game
// buffer in place, so it raises the buffer's use count for as long as it
// lives, which keeps the buffer from being deleted. The game may still resize
// or grow it: the bytes then move under the mixer's lock and the sound's
// mixer buffer follows them. A play queue is a source fed buffer sounds one
// after another; each buffer it has played comes back as an asynchronous
// event and its buffer sound is freed. One the game frees while a queue
// still holds it is played on, its game buffer held, until it comes back.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/mixer/Mixer_AL.h"
#include "code/Code_Error.h"
#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"

namespace {

using SoundTable = std::vector<std::unique_ptr<CAudioSound>>;
SoundTable s_bufferSounds;
SoundTable s_playQueues;
// Buffer sounds the game freed while a play queue still held their mixer
// buffer: out of the game's reach (their slots serve again), they keep their
// game buffer held until the queue gives the mixer buffer back.
SoundTable s_freedWhileQueued;

constexpr int32_t kBufferU8 = 1;
constexpr int32_t kBufferS16 = 4;
constexpr int32_t kEventQueuePlayed = 74;

CAudioSound* InTable(const SoundTable& table, int32_t id, int32_t base)
{
    const int64_t slot = int64_t(id) - base;
    return slot >= 0 && size_t(slot) < table.size() ? table[size_t(slot)].get() : nullptr;
}

// The first empty slot; with none the table grows (geometrically, from 16
// slots for buffer sounds) and the first new slot is taken.
size_t TakeSlot(SoundTable& table, size_t firstSize)
{
    for (size_t slot = 0; slot < table.size(); ++slot)
        if (table[slot] == nullptr) return slot;
    const size_t slot = table.size();
    table.resize(std::max(firstSize, slot * 2));
    return slot;
}

bool ValidLayout(int32_t layout)
{
    return layout >= 0 && layout <= 2;
}

void HardStopVoicesOf(int32_t id)
{
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        CAudioVoice* voice = Audio_VoiceAt(i);
        if (voice->active && voice->soundId == id) CAudioVoice_Stop(voice, true);
    }
}

// The move guard of game buffers. The mixer reads a held buffer's bytes on its
// own thread, always under the context's lock; holding that lock, the old
// block is given up and every buffer sound of the buffer pointed at the new
// one, so no pass of the mixer sees one step without the other. A sound keeps
// the bytes it was made over; those a smaller buffer no longer has are not
// played.
void MoveHeldBytes(IBuffer* buffer, const std::function<void()>& swap)
{
    const MixerBatch batch;
    swap();
    for (const SoundTable* table : {&s_bufferSounds, &s_freedWhileQueued}) {
        for (const std::unique_ptr<CAudioSound>& sound : *table) {
            if (sound == nullptr || Buffer_FromIndex(sound->gameBufferIndex) != buffer) continue;
            const int32_t offset = std::min(sound->gameBufferOffset, buffer->m_size);
            const int32_t bytes = std::min(sound->gameBufferBytes, buffer->m_size - offset);
            Mixer_MoveBufferData(ALuint(sound->mixerBuffer), buffer->m_pData + offset, bytes);
        }
    }
}

// Lets go of a buffer sound's game buffer and deletes its mixer buffer.
void ReleaseBufferSound(CAudioSound* sound)
{
    if (IBuffer* buffer = Buffer_FromIndex(sound->gameBufferIndex); buffer != nullptr && buffer->m_useCount > 0)
        --buffer->m_useCount;
    CAudioSound_Release(sound);
}

// A queue has let go of a mixer buffer: the buffer sound made for it is
// freed, whether the game had freed it already or not. Its game buffer, or
// -1 when no buffer sound had the mixer buffer.
int32_t FreeSoundOfMixerBuffer(ALuint mixerBuffer)
{
    for (size_t slot = 0; slot < s_bufferSounds.size(); ++slot) {
        const CAudioSound* sound = s_bufferSounds[slot].get();
        if (sound == nullptr || sound->mixerBuffer != int32_t(mixerBuffer)) continue;
        const int32_t gameBuffer = sound->gameBufferIndex;
        Audio_FreeBufferSound(kAudioBufferSoundBase + int32_t(slot));
        return gameBuffer;
    }
    for (auto sound = s_freedWhileQueued.begin(); sound != s_freedWhileQueued.end(); ++sound) {
        if ((*sound)->mixerBuffer != int32_t(mixerBuffer)) continue;
        const int32_t gameBuffer = (*sound)->gameBufferIndex;
        ReleaseBufferSound(sound->get());
        s_freedWhileQueued.erase(sound);
        return gameBuffer;
    }
    return -1;
}

void PostQueueEvent(int32_t queueId, int32_t gameBuffer, bool shutdown)
{
    const int32_t map = DsMap_CreateWithPairs(3, "queue_id", double(queueId), nullptr, "buffer_id",
                                              double(gameBuffer), nullptr, "queue_shutdown",
                                              shutdown ? 1.0 : 0.0, nullptr);
    Audio_PostEvent(map, kEventQueuePlayed, -1);
}

} // namespace

CAudioSound* Audio_GetBufferSound(int32_t id)
{
    return InTable(s_bufferSounds, id, kAudioBufferSoundBase);
}

CAudioSound* Audio_GetPlayQueue(int32_t id)
{
    return InTable(s_playQueues, id, kAudioPlayQueueBase);
}

int32_t Audio_BufferSoundSlots()
{
    return int32_t(s_bufferSounds.size());
}

int32_t Audio_PlayQueueSlots()
{
    return int32_t(s_playQueues.size());
}

int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout)
{
    if (Audio_NoAudio()) return -1;
    if (type != kBufferU8 && type != kBufferS16) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_FromIndex(bufferIndex);
    if (buffer == nullptr) {
        g_pDebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    const int32_t used = buffer->GetUsedSize();
    if (used == 0) {
        g_pDebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferIndex);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (!ValidLayout(layout)) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // A negative length can never fit: it would reach before the offset.
    if (length < 0 || int64_t(used) < int64_t(offset) + length) {
        g_pDebugConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d\n", offset,
            length);
        return -1;
    }
    if (length == 0) length = used - offset;

    const size_t slot = TakeSlot(s_bufferSounds, 16);
    auto sound = std::make_unique<CAudioSound>();
    ALuint mixerBuffer = 0;
    alGenBuffers(1, &mixerBuffer);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    const bool stereo = layout == 1;
    const bool wide = type == kBufferS16;
    const ALenum format = stereo ? (wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                 : (wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    // The mixer refers to the buffer's bytes; it refuses a length that is not
    // a whole number of frames, and the sound then stays without data.
    alBufferData(mixerBuffer, format, buffer->m_pData + offset, length, rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->mixerBuffer = int32_t(mixerBuffer);
    sound->channels = stereo ? 2 : 1;
    sound->frequency = rate;
    sound->length = float(length) / float(sound->channels * (wide ? 2 : 1)) / float(rate);
    sound->gameBufferIndex = bufferIndex;
    sound->gameBufferOffset = offset;
    sound->gameBufferBytes = length;
    IBuffer_InstallMoveGuard(MoveHeldBytes);  // from now on moves of held bytes wait for the mixer
    ++buffer->m_useCount;
    s_bufferSounds[slot] = std::move(sound);
    return kAudioBufferSoundBase + int32_t(slot);
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    CAudioSound* sound = Audio_GetBufferSound(id);
    if (sound == nullptr) return 0;
    HardStopVoicesOf(id);
    std::unique_ptr<CAudioSound>& slot = s_bufferSounds[size_t(id - kAudioBufferSoundBase)];
    if (Mixer_BufferInUse(ALuint(sound->mixerBuffer))) {
        // A play queue holds it and will play it: its mixer buffer cannot
        // go yet, nor the hold on the bytes it reads.
        s_freedWhileQueued.push_back(std::move(slot));
        return 1;
    }
    ReleaseBufferSound(sound);
    slot.reset();
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout)
{
    if (Audio_NoAudio()) return -1;
    if (!ValidLayout(layout)) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (type != kBufferU8 && type != kBufferS16) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = TakeSlot(s_playQueues, 1);
    auto queue = std::make_unique<CAudioSound>();
    queue->mixerBuffer = -1;
    queue->channels = 1;
    queue->length = 0.0f;
    queue->frequency = std::clamp(rate, 1000, 48000);
    queue->queueSampleType = type;
    queue->queueChannelLayout = layout;
    queue->isPlayQueue = true;
    s_playQueues[slot] = std::move(queue);
    const int32_t id = kAudioPlayQueueBase + int32_t(slot);
    g_pDebugConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length)
{
    if (!Audio_EngineOn()) return -1;
    const CAudioSound* queue = Audio_GetPlayQueue(queueId);
    if (queue == nullptr) {
        g_pDebugConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t soundId = Audio_CreateBufferSound(bufferIndex, queue->queueSampleType, queue->frequency, offset,
                                                    length, queue->queueChannelLayout);
    const CAudioSound* bufferSound = Audio_GetBufferSound(soundId);
    if (bufferSound == nullptr) {
        g_pDebugConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    CAudioVoice* voice = Audio_FindQueueVoice(queueId);
    if (voice == nullptr) {
        voice = Audio_AllocVoice(queueId, 10.0f);
        if (voice == nullptr) {
            // Every source is busy with something more important: the buffer
            // cannot be queued, so its sound goes again.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        voice->voiceId = Audio_NextVoiceId();
        voice->soundId = queueId;
        voice->gain = 1.0f;
        voice->gainFadeFrames = 0;
        voice->gainFadeStep = 0.0f;
        voice->listenerMask = g_AudioSettings.defaultListenerMask;
        voice->loop = false;
        voice->priority = 10.0f;
        voice->emitter = nullptr;
        Audio_PlaceAtListener(voice, queue);
        alSourcei(Audio_VoiceSource(voice), AL_DISTANCE_MODEL, AL_NONE);
    }
    const ALuint source = Audio_VoiceSource(voice);
    const ALuint mixerBuffer = ALuint(bufferSound->mixerBuffer);
    alSourceQueueBuffers(source, 1, &mixerBuffer);
    if (alGetError() != AL_NO_ERROR)
        g_pDebugConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    alSourcei(source, AL_LOOPING, 0);
    if (alGetError() != AL_NO_ERROR)
        g_pDebugConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

void CAudioVoice_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown)
{
    const ALuint source = Audio_VoiceSource(voice);
    if (source == 0) return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint mixerBuffer = 0;
        alSourceUnqueueBuffers(source, 1, &mixerBuffer);
        const int32_t gameBuffer = FreeSoundOfMixerBuffer(mixerBuffer);
        if (Audio_IsPlayQueueId(voice->soundId)) PostQueueEvent(queueId, gameBuffer, shutdown);
    }
}

void Audio_TickPlayQueues()
{
    for (size_t slot = 0; slot < s_playQueues.size(); ++slot) {
        if (s_playQueues[slot] == nullptr) continue;
        const int32_t id = kAudioPlayQueueBase + int32_t(slot);
        CAudioVoice_UnqueueProcessed(Audio_FindQueueVoice(id), id, false);
    }
}

int32_t Audio_FreePlayQueue(int32_t id)
{
    CAudioSound* queue = Audio_GetPlayQueue(id);
    if (queue == nullptr) return 0;
    if (CAudioVoice* voice = Audio_FindQueueVoice(id); voice != nullptr) {
        // Stopping a source counts every buffer it holds as played.
        const ALuint source = Audio_VoiceSource(voice);
        alSourcePlay(source);
        alSourceStop(source);
        CAudioVoice_UnqueueProcessed(voice, id, true);
        CAudioVoice_Stop(voice, true);
    }
    CAudioSound_Release(queue);
    s_playQueues[size_t(id - kAudioPlayQueueBase)].reset();
    return 1;
}

void Audio_FreeBufferSounds()
{
    for (size_t slot = 0; slot < s_bufferSounds.size(); ++slot)
        if (s_bufferSounds[slot] != nullptr) Audio_FreeBufferSound(kAudioBufferSoundBase + int32_t(slot));
    for (const std::unique_ptr<CAudioSound>& sound : s_freedWhileQueued) ReleaseBufferSound(sound.get());
    s_bufferSounds.clear();
    s_freedWhileQueued.clear();
    s_playQueues.clear();
}
