/*
 * Spreads Ogg playback channels over a set of worker threads, keeps the sync groups, and decodes
 * whole Ogg sounds into mixer buffers. Channel c belongs to thread c % s_threadCount at slot c /
 * s_threadCount. Requests go through GetThread, which starts that thread when first needed, while
 * the queries leave a thread that has not started alone. COggAudio_Init has to come first, since
 * without it no channel is in range. COggAudio_Tick then does the regular upkeep: it prints the
 * threads' messages, releases voices whose channel has gone quiet and deletes failed groups.
 */
#include "audio/Ogg_Audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "audio/Audio_DebugOverlay.h"
#include "audio/Audio_Main.h"
#include "audio/Ogg_Channel.h"
#include "audio/Ogg_SyncThread.h"
#include "audio/Ogg_Thread.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"

namespace {

// Created by COggAudio_Init without starting anything; each thread's own started flag tells
// whether its channels may be used.
std::unique_ptr<COggThread[]> s_threads;
int32_t s_threadCount = 0;
int32_t s_channelCount = 0;
// The sync groups; an empty slot is a destroyed group and serves the next one.
std::vector<std::unique_ptr<COggSyncThread>> s_groups;
// The group COggAudio_DrawDebug shows in detail. At -1, or with the number of a destroyed group,
// only the count of groups is drawn.
int32_t s_debugGroup = -1;

// The most PCM one sound may decode to: what a mixer buffer can hold. The
// block grows as samples arrive, so a header that claims more than the data
// holds costs nothing until the decoder really yields it.
constexpr int64_t kMaxDecodedBytes = 0x7FFFFFFF;
// The first allocation is at most this 1 MiB, and DecompressOgg doubles it as needed.
constexpr int64_t kFirstDecodeBlock = 1 << 20;

// The thread and slot of a channel index; the thread is started on first use.
COggThread* GetThread(int32_t channel, int32_t& slot)
{
    // An index out of range leaves the slot at -1, which COggAudio_PlaySound hands back as its
    // answer. With 4 threads, channel 10 is slot 2 of thread 2.
    slot = -1;
    if (s_threadCount == 0 || channel < 0 || channel >= s_channelCount) return nullptr;
    slot = channel / s_threadCount;
    COggThread* thread = &s_threads[channel % s_threadCount];
    if (!thread->started &&
        !COggThread_Start(thread, channel % s_threadCount, s_threadCount, s_channelCount / s_threadCount))
        return nullptr;
    return thread;
}

COggSyncThread* GroupAt(int32_t group)
{
    // The sign is tested before the cast to size_t, which would turn a negative number into a huge
    // one. A destroyed group's slot gives null just like an index out of range.
    return group >= 0 && size_t(group) < s_groups.size() ? s_groups[size_t(group)].get() : nullptr;
}

void DeleteGroup(size_t slot)
{
    // The group is shut down before its object is freed. The slot itself stays in the vector, so
    // the numbers of the other groups do not shift.
    COggSyncThread_Shutdown(s_groups[slot].get());
    s_groups[slot].reset();
}

} // namespace

void COggAudio_Init(int32_t threadCount, int32_t channelCount)
{
    // Ends the threads of an earlier setup first, so calling this again starts afresh and also
    // removes all sync groups.
    COggAudio_Shutdown();
    s_threadCount = threadCount;
    // Rounded down to a multiple of the thread count so that each thread has equally many slots:
    // 128 channels on 3 threads become 126, 42 each. The thread count must be at least 1, as it is
    // the divisor.
    s_channelCount = threadCount * (channelCount / threadCount);
    s_threads = std::make_unique<COggThread[]>(size_t(threadCount));
}

void COggAudio_Shutdown()
{
    // Each thread is shut down before the array that holds it is freed. With the counts at 0
    // afterwards, a second call finds nothing to do and channel calls are turned away.
    for (int32_t t = 0; t < s_threadCount; ++t) COggThread_Shutdown(&s_threads[t]);
    s_threads.reset();
    s_threadCount = 0;
    s_channelCount = 0;
    for (size_t slot = 0; slot < s_groups.size(); ++slot)
        if (s_groups[slot] != nullptr) DeleteGroup(slot);
}

int32_t COggAudio_ChannelCount()
{
    return s_channelCount;
}

// Decodes the sound in full on the calling thread, using a channel of its own and none of the
// workers'. Returns the new mixer buffer, or 0 when there is no data, the stream cannot be opened,
// the size is refused or no buffer could be made.
uint32_t DecompressOgg(CAudioSound* sound)
{
    uint32_t dataLength = 0;
    // The first four bytes of the block hold the data length; they are copied out so that the
    // block's alignment does not matter.
    if (sound->dataBlock != nullptr) std::memcpy(&dataLength, sound->dataBlock, 4);
    if (sound->dataBlock == nullptr || dataLength == 0) return 0;
    const char* name = sound->fileName.c_str();
    g_pDebugConsole->Output("Decoding ogg %s ...\n", name);
    SOggChannel channel;
    // The decoder's callbacks receive this channel as their data source, so the sound and the
    // offset are set before the open call starts reading.
    channel.sound = sound;
    channel.readOffset = 0;
    int opened = ov_open_callbacks(&channel, &channel.decoder, nullptr, 0, kOggMemoryCallbacks);
    char problem[kOggProblemSize] = "";
    if (opened == 0) {
        opened = Ogg_SettleOpened(&channel.decoder, channel.format, problem);
        // The stream was already open when settling it failed, and streamState is not set yet, so
        // the decoder is cleared here by hand.
        if (opened != 0) ov_clear(&channel.decoder);
    }
    if (opened != 0) {
        g_pDebugConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        if (problem[0] != '\0') g_pDebugConsole->Output("Ogg %s: %s\n", name, problem);
        return 0;
    }
    const vorbis_info* info = channel.format;
    channel.streamState = kOggOnce;  // the channel's destructor clears the decoder
    const ALenum format = Ogg_FormatOf(info);
    // One frame is a 16-bit sample for each output channel, so 44100 stereo frames are expected to
    // take 176400 bytes.
    const int64_t frameBytes = format == AL_FORMAT_MONO16 ? 2 : 4;
    const ogg_int64_t total = ov_pcm_total(&channel.decoder, -1);
    int64_t expected = total > 0 ? int64_t(total) * frameBytes : 0;
    // ov_pcm_total answers a negative code when it cannot tell the length. The upper bound also
    // keeps the later cast to ALsizei from overflowing.
    if (total < 0 || expected > kMaxDecodedBytes) {
        g_pDebugConsole->Output("ERROR: failed to allocate buffer of %lld bytes for sound %s\n",
                                static_cast<long long>(expected), name);
        return 0;
    }
    int64_t capacity = std::min(expected, kFirstDecodeBlock);
    // At least one byte is requested, so a stream of no frames does not ask for a block of size 0.
    uint8_t* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(std::max<int64_t>(capacity, 1)), __FILE__,
                                                               __LINE__, false));
    int64_t decoded = 0;
    while (decoded < expected) {
        if (decoded == capacity) {
            // Doubles up to the expected size: a sound of 3 MiB goes through 1, 2 and 3 MiB. As
            // decoded is still below expected, the block always gains room and the chunk below is
            // never empty.
            capacity = std::min(expected, capacity * 2);
            block = static_cast<uint8_t*>(MemoryManager_Realloc(block, size_t(capacity), __FILE__, __LINE__));
        }
        // At most 64 KiB per read and never more than the room left, so a read cannot run past the
        // block.
        const int chunk = int(std::min<int64_t>(capacity - decoded, 1 << 16));
        const long got = SOggChannel_Read(&channel, reinterpret_cast<char*>(block + decoded), chunk);
        // Zero is the end of the data and a negative value an error. Either way the loop ends and
        // what was decoded so far still goes into the buffer.
        if (got == 0) break;
        if (got < 0) {
            g_pDebugConsole->Output("ov_read error: %ld\n", got);
            break;
        }
        decoded += got;
    }
    if (decoded != expected)
        g_pDebugConsole->Output("Ogg unexpected decompressed size: %lld (expected: %lld)\n",
                                static_cast<long long>(decoded), static_cast<long long>(expected));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Only the decoded bytes are passed on, not the whole capacity, so a stream that ends early
    // does not play unset memory.
    alBufferData(buffer, format, block, ALsizei(decoded), ALsizei(info->rate));
    Audio_CheckError("DecompressOgg: alBufferData");
    // The block is freed here only when no buffer was made. Otherwise it stays allocated along
    // with the buffer.
    if (buffer == 0) MemoryManager_Free(block);
    return buffer;
}

// Opens the sound briefly to fill in its rate, channel count, frames and length, without playing
// it. If it cannot be opened the fields keep their old values, so callers check the frequency
// afterwards.
void COggAudio_ProbeStream(CAudioSound* sound)
{
    if (sound == nullptr) return;
    // A streamed sound needs its path resolved before it can be opened; other sounds skip this
    // step.
    if (sound->streamed && !Audio_ResolveStreamPath(sound)) {
        g_pDebugConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(),
                                LoadSave_MapReadPath(sound->fileName.c_str()).c_str());
        return;
    }
    SOggChannel channel;
    if (!SOggChannel_Open(&channel, sound, true)) return;
    const ogg_int64_t total = ov_pcm_total(&channel.decoder, -1);
    sound->frequency = int32_t(channel.format->rate);
    sound->channels = Ogg_DecodedChannels(channel.format);  // what plays: more than two are mixed down
    sound->totalFrames = int64_t(total);
    // The length is in seconds, so 88200 frames at 44100 Hz give 2.0; an unknown total gives 0.
    sound->length = total == OV_EINVAL || total < 0 ? 0.0f : float(double(total) / double(channel.format->rate));
}

// Returns -1 for a streamed sound without a resolved path, the result of COggSyncThread_AddSound
// for a group, and otherwise the slot within the channel's thread, not the channel index.
int32_t COggAudio_PlaySound(int32_t channel, CAudioSound* sound, bool loop, float position, uint32_t listenerMask,
                            int32_t group)
{
    if (sound->streamed && sound->streamPath.empty()) {
        g_pDebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                                sound->fileName.c_str());
        return -1;
    }
    // In a group the channel, loop, position and listener mask passed here are not used; looping
    // was fixed when the group was created. A group that does not exist answers 0.
    if (group != -1) {
        COggSyncThread* owner = GroupAt(group);
        return owner != nullptr ? COggSyncThread_AddSound(owner, sound) : 0;
    }
    int32_t slot = -1;
    COggThread* thread = GetThread(channel, slot);
    // This only leaves a request with the thread, so the sound need not be playing yet when the
    // call returns.
    if (thread != nullptr) COggThread_RequestPlay(thread, slot, sound, loop, position, listenerMask);
    return slot;
}

void COggAudio_StopSound(int32_t channel)
{
    int32_t slot = -1;
    if (COggThread* thread = GetThread(channel, slot)) COggThread_RequestStop(thread, slot);
}

void COggAudio_SetTrackPos(int32_t channel, float seconds)
{
    int32_t slot = -1;
    if (COggThread* thread = GetThread(channel, slot)) COggThread_RequestSeek(thread, slot, seconds);
}

namespace {

// Pause and resume act on a playing or paused source; before the thread has
// started the stream, they mark or unmark its start as paused.
void SetChannelPaused(int32_t channel, bool paused)
{
    const ALuint source = Audio_SourceAt(channel);
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) {
        if (paused && state == AL_PLAYING) alSourcePause(source);
        if (!paused && state == AL_PAUSED) alSourcePlay(source);
        // A source that is playing or paused has been dealt with directly, so the mark for a
        // paused start is left alone.
        return;
    }
    int32_t slot = -1;
    // The source is not sounding yet, or has stopped, so the wish is left with the thread. Without
    // it, a pause right after COggAudio_PlaySound would be lost.
    if (COggThread* thread = GetThread(channel, slot)) COggThread_SetStartPaused(thread, slot, paused);
}

} // namespace

void COggAudio_PauseSound(int32_t channel)
{
    SetChannelPaused(channel, true);
}

void COggAudio_ResumeSound(int32_t channel)
{
    SetChannelPaused(channel, false);
}

SOggChannel* COggAudio_GetChannel(int32_t channel, int32_t group)
{
    if (group != -1) {
        COggSyncThread* owner = GroupAt(group);
        // Members are searched by their channel index, as their order in the group says nothing
        // about it. The bound is the smaller of added and capacity, which keeps the search inside
        // the array whatever added has reached.
        for (int32_t k = 0; owner != nullptr && owner->started && k < std::min(owner->added, owner->capacity); ++k)
            if (owner->members[k].channelIndex == channel) return &owner->members[k];
        return nullptr;
    }
    if (s_threadCount == 0 || channel < 0 || channel >= s_channelCount) return nullptr;
    COggThread* thread = &s_threads[channel % s_threadCount];
    // Uses the same mapping as GetThread but does not start the thread, so a plain lookup has no
    // side effect and gives null before first use.
    return thread->started ? &thread->channels[channel / s_threadCount] : nullptr;
}

bool COggAudio_IsChannelActive(int32_t channel)
{
    if (s_threadCount == 0 || channel < 0 || channel >= s_channelCount) return false;
    COggThread* thread = &s_threads[channel % s_threadCount];
    return thread->started && COggThread_IsActive(thread, channel / s_threadCount);
}

bool COggAudio_SoundInUse(const CAudioSound* sound)
{
    for (int32_t t = 0; t < s_threadCount; ++t) {
        COggThread* thread = &s_threads[t];
        if (!thread->started) continue;
        // The thread's lock is held while its channels are compared and is let go before the next
        // thread's is taken, also on the early return.
        MutexGuard guard(thread->messages.lock);
        for (int32_t k = 0; k < thread->channelCount; ++k)
            if (thread->channels[k].active && thread->channels[k].sound == sound) return true;
    }
    return false;
}

int32_t COggAudio_CreateSyncGroup(bool loop)
{
    auto group = std::make_unique<COggSyncThread>();
    group->loop = loop;
    // Takes the first empty slot and grows the vector only when there is none, so the number of a
    // destroyed group can come to stand for a new one. Callers should drop a number once they have
    // destroyed its group.
    size_t slot = 0;
    while (slot < s_groups.size() && s_groups[slot] != nullptr) ++slot;
    if (slot == s_groups.size()) s_groups.emplace_back();
    s_groups[slot] = std::move(group);
    // The group is in its slot before it starts. The last argument is a quarter of all channels
    // but at least 1: 126 channels give 31, and none give 1.
    COggSyncThread_Start(s_groups[slot].get(), int32_t(slot), std::max(s_channelCount / 4, 1));
    return int32_t(slot);
}

void COggAudio_DestroySyncGroup(int32_t group)
{
    if (GroupAt(group) != nullptr) DeleteGroup(size_t(group));
}

void COggAudio_PlaySyncGroup(int32_t group)
{
    if (COggSyncThread* owner = GroupAt(group)) COggSyncThread_PlayGroup(owner);
}

void COggAudio_StopSyncGroup(int32_t group)
{
    if (COggSyncThread* owner = GroupAt(group)) COggSyncThread_StopGroup(owner);
}

void COggAudio_PauseSyncGroup(int32_t group)
{
    if (COggSyncThread* owner = GroupAt(group)) COggSyncThread_PauseGroup(owner);
}

void COggAudio_ResumeSyncGroup(int32_t group)
{
    if (COggSyncThread* owner = GroupAt(group)) COggSyncThread_ResumeGroup(owner);
}

bool COggAudio_IsSyncGroupPlaying(int32_t group)
{
    COggSyncThread* owner = GroupAt(group);
    return owner != nullptr && COggSyncThread_IsPlaying(owner);
}

// Gives the group's position in seconds, or -1 when there is no such group.
float COggAudio_GetSyncGroupTrackPos(int32_t group)
{
    COggSyncThread* owner = GroupAt(group);
    if (owner == nullptr) return -1.0f;
    ALint offset = 0;
    if (owner->source != 0) alGetSourcei(owner->source, AL_SAMPLE_OFFSET, &offset);
    CAudioSound* first = owner->started && owner->capacity > 0 ? owner->members[0].requestedSound : nullptr;
    // The rate may not be known yet, so the first member's file is probed once. If that fails too,
    // 44100 is assumed on the next line.
    if (first != nullptr && first->frequency < 1) COggAudio_ProbeStream(first);
    const double rate = first != nullptr && first->frequency >= 1 ? first->frequency : 44100.0;
    // Adds the source's offset to the frames counted in queuedEnd: 4410 and 39690 at 44100 Hz make
    // 1.0 second. The sum and the division are done in wider types, so only the final result is
    // rounded to float.
    return float(double(int64_t(offset) + owner->queuedEnd.load()) / rate);
}

void COggAudio_SetDebugSyncGroup(int32_t group)
{
    s_debugGroup = group;
}

int32_t COggAudio_GetDebugSyncGroup()
{
    return s_debugGroup;
}

namespace {

const char* MemberName(const CAudioSound* sound)
{
    if (sound == nullptr) return "NULL";
    // Looks for the sound in the asset table to show its asset name; a sound that is not in the
    // table is shown by its file name.
    for (int32_t i = 0; i < Audio_GetCount(); ++i)
        if (Audio_SoundAt(i) == sound) return Audio_GetNameAt(i);
    return sound->fileName.c_str();
}

uint32_t MemberColour(ALint state, const CAudioSound* sound)
{
    if (state == AL_INITIAL) return 0xFF00FFFFu;
    if (state == AL_PAUSED) return 0xFFFF0000u;
    if (state == AL_STOPPED) return 0xFFFF00FFu;
    // A member that plays at a gain of 0.01 or less gets a colour of its own, so silent members
    // stand out from audible ones.
    return sound != nullptr && sound->gain > 0.01f ? 0xFF00FF00u : 0xFF0000FFu;
}

} // namespace

void COggAudio_DrawDebug(const AudioOverlayDraw& draw)
{
    constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
    int32_t used = 0;
    // Slots of destroyed groups stay in the vector, so its size would count too many.
    for (const std::unique_ptr<COggSyncThread>& group : s_groups) used += group != nullptr ? 1 : 0;
    char text[512];
    COggSyncThread* group = GroupAt(s_debugGroup);
    if (group == nullptr) {
        std::snprintf(text, sizeof text, "Audio Sync Count %d", used);
        draw.text(10, 100, kBlack, kWhite, text);
        return;
    }
    std::snprintf(text, sizeof text, "Audio Sync Count %d Debug %d, %d channels, %d fails", used, s_debugGroup,
                  group->added, group->restarts);
    draw.text(10, 100, kBlack, kWhite, text);
    // The source is found through this batch's context, so the batch stays in scope for as long as
    // the source and its queue are read.
    const MixerBatch batch;
    const MixerSource* source = batch.Context() != nullptr ? Mixer_FindSource(batch.Context(), group->source) : nullptr;
    float y = 100 + draw.lineHeight;
    int32_t queued = 0;
    float x = 10;
    // Draws one box per queued buffer, 100 wide and 105 apart, which leaves a gap of 5.
    for (const MixerBuffer* buffer = source != nullptr ? source->queueFirst : nullptr; buffer != nullptr;
         buffer = buffer->queueNext, ++queued, x += 105) {
        draw.rect(x, y, x + 100, y + draw.lineHeight, kWhite);
        if (queued == 0 && buffer->length > 0) {
            const float marker = x + float(source->readPosition) * 100.0f / float(buffer->length);
            draw.rect(marker, y, marker + 1, y + draw.lineHeight, 0xFFFF0000u);
        }
    }
    y += draw.lineHeight;
    std::snprintf(text, sizeof text, "%d buffers queued", queued);
    draw.text(10, y, kBlack, kWhite, text);
    const ALint state = source != nullptr ? ALint(source->state) : AL_INITIAL;
    const bool sounding = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    // Held to the end of the function, over the whole walk through the members.
    MutexGuard guard(group->messages.lock);
    for (int32_t k = 0; k < group->added && k < group->capacity; ++k) {
        const SOggChannel& member = group->members[size_t(k)];
        const CAudioSound* sound = member.requestedSound;
        // The largest int64_t marks a member without a known total. It is shown as 0, and the test
        // further down then skips the remainder, which would divide by zero.
        const long long total = member.totalSamples == std::numeric_limits<int64_t>::max() ? 0 : member.totalSamples;
        y += draw.lineHeight;
        std::snprintf(text, sizeof text, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", k,
                      MemberName(sound), sounding ? total : 0LL, sound != nullptr ? sound->channels : 1,
                      sound != nullptr ? sound->frequency : 44100, total,
                      total > 0 ? (long long)(group->mixPosition % total) : 0LL);
        draw.text(10, y, kBlack, MemberColour(state, sound), text);
    }
}

// Has to be called regularly: here finished streams give their voices back and messages collected
// by the threads reach the console.
void COggAudio_Tick()
{
    const int32_t voices = Audio_VoiceCount();
    for (int32_t t = 0; t < s_threadCount; ++t) {
        COggThread* thread = &s_threads[t];
        if (!thread->started) continue;
        thread->messages.Print(thread->firstChannel);
        for (int32_t k = 0; k < thread->channelCount; ++k) {
            const int32_t index = thread->channels[k].channelIndex;
            // Leaves the loop at the first channel beyond the voice list, which relies on channel
            // indices rising with the slot.
            if (index >= voices) break;
            CAudioVoice* voice = Audio_VoiceAt(index);
            if (voice == nullptr || !voice->active || !voice->usesOgg) continue;
            // The thread no longer has the channel active, so the voice that stood for it is
            // released. Voices that do not use Ogg were skipped above.
            if (!COggThread_IsActive(thread, k)) CAudioVoice_Release(voice);
        }
    }
    Audio_CollectStreams();
    for (size_t slot = 0; slot < s_groups.size(); ++slot) {
        COggSyncThread* group = s_groups[slot].get();
        if (group == nullptr) continue;
        group->messages.Print(group->groupIndex);
        // A failed group is deleted only after its messages are printed, since they go with it.
        // Its slot is then free for the next COggAudio_CreateSyncGroup.
        if (COggSyncThread_HasFailed(group)) DeleteGroup(slot);
    }
}
