// Streams: Ogg files named at run time (audio_create_stream), played through
// the Ogg streaming system like any streamed sound. A destroyed stream keeps
// its slot until no streaming channel plays it any more; then the per-frame
// update deletes it and its slot and id serve the next stream.
#include <memory>
#include <vector>

#include "audio/Audio_Main.h"
#include "audio/Ogg_Audio.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"

namespace {

// The id of a stream is kAudioStreamBase plus its slot. The pointers keep each CAudioSound at one
// address when the list grows.
std::vector<std::unique_ptr<CAudioSound>> s_streams;

} // namespace

CAudioSound* Audio_GetStream(int32_t id)
{
    // Taken in 64 bits so that a large negative id cannot overflow; it ends as a negative slot and
    // gives null.
    const int64_t slot = int64_t(id) - kAudioStreamBase;
    if (slot < 0 || size_t(slot) >= s_streams.size() || s_streams[size_t(slot)] == nullptr) return nullptr;
    CAudioSound* stream = s_streams[size_t(slot)].get();
    // A destroyed stream may still exist for the channels that play it, but its id no longer finds
    // it.
    return stream->streamDestroyed ? nullptr : stream;
}

int32_t Audio_CreateStream(const char* name)
{
    if (Audio_NoAudio() || name == nullptr) return -1;
    std::string path;
    // The save area is asked first, so a saved file hides one of the same name in the read area.
    if (LoadSave_SavePathExists(name))
        path = LoadSave_MapSavePathToRead(name);
    else if (LoadSave_ReadPathExists(name))
        path = LoadSave_MapReadPath(name);
    if (path.empty()) {
        g_pDebugConsole->Output("audio_create_stream : could not find file '%s'\n", name);
        return -1;
    }
    // A destroyed stream still in use is not null, so its slot is passed over and its id is not
    // given out twice.
    size_t slot = 0;
    while (slot < s_streams.size() && s_streams[slot] != nullptr) ++slot;
    if (slot == s_streams.size()) s_streams.emplace_back();
    auto stream = std::make_unique<CAudioSound>();
    stream->streamed = stream->compressed = true;
    stream->fileName = stream->streamPath = path;
    stream->mixerBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    s_streams[slot] = std::move(stream);
    const int32_t id = kAudioStreamBase + int32_t(slot);
    g_pDebugConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (Audio_NoAudio()) return -1;
    if (id < kAudioStreamBase || id >= g_AudioSettings.voiceIdBase) {
        g_pDebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = size_t(id - kAudioStreamBase);
    if (slot >= s_streams.size() || s_streams[slot] == nullptr) return -1;
    // The voices are stopped while Audio_GetStream still answers the id; the flag set below ends
    // that.
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        CAudioVoice* voice = Audio_VoiceAt(i);
        if (voice->active && voice->soundId == id) CAudioVoice_Stop(voice, true);
    }
    s_streams[slot]->streamDestroyed = true;
    return 1;
}

void Audio_CollectStreams()
{
    // Slots are emptied, not erased, because erasing one would shift the ids of the streams behind
    // it.
    for (size_t slot = s_streams.size(); slot-- > 0;) {
        CAudioSound* stream = s_streams[slot].get();
        if (stream != nullptr && stream->streamDestroyed && !COggAudio_SoundInUse(stream)) s_streams[slot].reset();
    }
}

// Drops every stream without asking whether a channel still plays it, unlike Audio_CollectStreams.
void Audio_FreeStreams()
{
    s_streams.clear();
}
