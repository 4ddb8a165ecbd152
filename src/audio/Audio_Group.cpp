// Audio groups: group 0 is the game data's own sounds; the blocks of group k
// above 0 live in "audiogroup<k>.dat" beside the game. Loading reads the file
// on the main thread and prepares the group's sounds on a loader thread of
// the group's own; the per-frame update sees the thread end, marks the group
// loaded and posts its event. Unloading silences the group's voices at once
// and frees the data in the first frame in which none of them plays.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/Audio_Main.h"
#include "data/Ds_Map.h"
#include "data/LoadSave.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/Thread.h"

namespace {

// The order must match kStateNames, which SetState indexes by the state's value.
enum GroupState : int32_t { kUnloaded, kLoading, kLoaded, kUnloading };
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

constexpr int32_t kEventGroupLoaded = 72;

struct CAudioGroup {
    GroupState state = kUnloaded;
    int32_t index = 0;
    int32_t soundsPrepared = 0;
    int32_t percentage = 0;  // written by the loader thread under its lock
    // The sounds' dataBlock pointers lead into these bytes, so they must stay until every sound of
    // the group has been released.
    LoadSaveBlock fileBytes;
    std::string name;
    std::unique_ptr<Thread> loader;
    std::vector<CAudioSound*> sounds;  // not owned

    ~CAudioGroup()
    {
        // The thread reads the group's sound list and writes its counters, so it must have ended
        // before the members are destroyed.
        if (loader != nullptr) Thread_Wait(*loader);
    }
};

// Held by pointer, so a group's address, which its loader thread keeps, does not move with the
// vector.
std::vector<std::unique_ptr<CAudioGroup>> s_groups;

CAudioGroup* GroupAt(int32_t index)
{
    return index >= 0 && size_t(index) < s_groups.size() ? s_groups[size_t(index)].get() : nullptr;
}

void SetState(CAudioGroup& group, GroupState state)
{
    group.state = state;
    g_pDebugConsole->Output("Audio group %d -> %s\n", group.index, kStateNames[state]);
}

uint32_t LoadThreadMain(Thread* thread)
{
    auto* group = static_cast<CAudioGroup*>(thread->m_pArgument);
    const int32_t count = int32_t(group->sounds.size());
    for (CAudioSound* sound : group->sounds) {
        // Prepared outside the lock, so a progress query on the main thread never waits for a
        // whole sound to be decoded.
        CAudioSound_Prepare(sound, group->index);
        MutexGuard guard(thread->m_termMutex);
        ++group->soundsPrepared;
        // Rounded down: 3 of 8 sounds give 37. The count cannot be 0 here, as the loop body runs
        // only when there are sounds.
        group->percentage = group->soundsPrepared * 100 / count;
    }
    return 0;
}

} // namespace

bool AudioGroup_Load(ByteReader& body)
{
    g_pDebugConsole->Output("AudioGroup_Load()\n");
    // Destroying the old groups first waits for any loader thread of theirs.
    s_groups.clear();
    uint32_t count = 0;
    if (!body.u32(count) || !body.require(count, 4)) return body.fail("audio group count");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0, nameOffset = 0;
        const char* name = nullptr;
        if (!body.u32(offset)) return body.fail("audio group %u offset", i);
        ByteReader entry = body.Window(0, 0, "AGRP").From(offset, "AGRP entry");
        if (!entry.ok() || !entry.u32(nameOffset) || !body.textAt(nameOffset, name))
            return body.fail("audio group %u entry at %u", i, offset);
        auto group = std::make_unique<CAudioGroup>();
        group->index = int32_t(i);
        group->name = name != nullptr ? name : "";
        s_groups.push_back(std::move(group));
    }
    return true;
}

int32_t AudioGroup_Count()
{
    return int32_t(s_groups.size());
}

void AudioGroups_ListSounds()
{
    // The lists hold plain pointers into the sound table and are rebuilt whole, so this must run
    // again whenever that table is replaced. A sound whose group index is out of range lands in no
    // list.
    for (std::unique_ptr<CAudioGroup>& group : s_groups) group->sounds.clear();
    for (int32_t i = 0; i < Audio_GetCount(); ++i) {
        CAudioSound* sound = Audio_SoundAt(i);
        if (CAudioGroup* group = sound != nullptr ? GroupAt(sound->audioGroup) : nullptr; group != nullptr)
            group->sounds.push_back(sound);
    }
}

bool AudioGroup_LoadFile(int32_t index)
{
    CAudioGroup* group = index == 0 ? nullptr : GroupAt(index);
    // Only an unloaded group may start. During a load or an unload, new bytes would replace those
    // that the thread or playing voices still use.
    if (group == nullptr || group->sounds.empty() || group->state != kUnloaded) return false;
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", index);
    size_t size = 0;
    LoadSaveBlock bytes = LoadSave_ReadFromReadPath(fileName, &size);
    if (bytes == nullptr) {
        g_pDebugConsole->Output("Failed to load %s\n", fileName);
        return false;
    }
    uint32_t chunkSize = 0;
    if (size >= 16) std::memcpy(&chunkSize, bytes.get() + 12, 4);
    // Sixteen header bytes are needed: the tag is at 8, the chunk's size at 12 and its contents
    // start at 16.
    if (size < 16 || std::memcmp(bytes.get() + 8, "AUDO", 4) != 0 || chunkSize == 0) {
        g_pDebugConsole->Output("Format error loading %s\n", fileName);
        return false;
    }
    group->fileBytes = std::move(bytes);
    SetState(*group, kLoading);
    group->soundsPrepared = 0;
    // Taken from the group, because the local block gave up its bytes in the move.
    group->percentage = 0;
    // The chunk may claim more than the file holds; the reader keeps to the file.
    const uint8_t* base = group->fileBytes.get();
    // The smaller size wins: a chunk claiming 5000 bytes in a file of 1016 is read as 1000.
    ByteReader chunk(base + 16, std::min<size_t>(chunkSize, size - 16), "AUDO");
    // Sounds get their blocks before the thread starts, since CAudioSound_Prepare skips a sound
    // without one. Block offsets count from the start of the file, hence the whole file's base and
    // size.
    Audio_WAVs(chunk, base, size, index);
    if (group->loader == nullptr) group->loader = std::make_unique<Thread>();
    if (!Thread_Start(*group->loader, &LoadThreadMain, group, 1)) {
        // No thread: the sounds are prepared here, and the next frame sees
        // the load finished as if the thread had ended.
        LoadThreadMain(group->loader.get());
    }
    // True means the load has begun; AudioGroup_IsLoaded stays false until AudioGroups_Update has
    // seen the thread end.
    return true;
}

void AudioGroups_Update()
{
    for (size_t i = 1; i < s_groups.size(); ++i) {
        CAudioGroup& group = *s_groups[i];
        // Voices stopped by the unload stay active for a few frames, and the data has to outlast
        // them.
        if (group.state == kUnloading && AudioGroup_IsIdle(group.index)) {
            for (CAudioSound* sound : group.sounds) {
                // The mixer buffers go before the file bytes they were made from.
                CAudioSound_Release(sound);
                sound->dataBlock = nullptr;  // it pointed into the file's bytes
            }
            group.fileBytes.reset();
            SetState(group, kUnloaded);
        } else if (group.state == kLoading && group.loader != nullptr && !group.loader->m_running.load()) {
            Thread_Wait(*group.loader);
            SetState(group, kLoaded);
            Audio_PostEvent(DsMap_CreateWithPairs(2, "type", 0.0, "audiogroup_load", "group_id",
                                                  double(group.index), nullptr),
                            kEventGroupLoaded, -1);
        }
    }
}

bool AudioGroup_Unload(int32_t index)
{
    CAudioGroup* group = index == 0 ? nullptr : GroupAt(index);
    if (group == nullptr || group->state != kLoaded) return false;
    // The state changes before the voices stop, so Audio_PrepareVoice refuses new plays of the
    // group from here on.
    SetState(*group, kUnloading);
    AudioGroup_StopAll(index);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index)
{
    if (index == 0) return true;
    const CAudioGroup* group = GroupAt(index);
    return group != nullptr && group->state == kLoaded;
}

float AudioGroups_GetLoadProgress(int32_t index)
{
    if (index == 0) return 100.0f;
    CAudioGroup* group = GroupAt(index);
    if (group == nullptr) return 0.0f;
    if (group->state == kLoaded) return 100.0f;
    if (group->state != kLoading || group->loader == nullptr) return 0.0f;
    // The same lock the loader thread holds while it writes the percentage.
    MutexGuard guard(group->loader->m_termMutex);
    return float(group->percentage);
}

const char* AudioGroup_GetName(int32_t index)
{
    const CAudioGroup* group = GroupAt(index);
    return group != nullptr ? group->name.c_str() : "<undefined>";
}

namespace {

template <typename Action>
void ForActiveVoicesOfGroup(int32_t index, Action action)
{
    // Inactive voices are skipped because they still carry the id of the sound they last played.
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        CAudioVoice* voice = Audio_VoiceAt(i);
        if (!voice->active) continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->audioGroup == index) action(voice);
    }
}

} // namespace

void AudioGroup_StopAll(int32_t index)
{
    // A soft stop: the voices fall silent now and are released by later ticks.
    ForActiveVoicesOfGroup(index, [](CAudioVoice* voice) { CAudioVoice_Stop(voice, false); });
}

bool AudioGroup_IsIdle(int32_t index)
{
    // A voice in a soft stop is still active and so counts as busy, which is what holds back the
    // freeing in AudioGroups_Update.
    bool idle = true;
    ForActiveVoicesOfGroup(index, [&idle](CAudioVoice*) { idle = false; });
    return idle;
}

void AudioGroup_SetGain(int32_t index, float gain, int32_t milliseconds)
{
    for (int32_t i = 0; i < Audio_GetCount(); ++i) {
        const CAudioSound* sound = Audio_SoundAt(i);
        // Each sound gets its own step towards the shared target, so sounds at 1.0 and 0.5 fading
        // to 0 arrive in the same frame. The table index doubles as the sound id.
        if (sound != nullptr && sound->audioGroup == index) Audio_SetGain(i, gain, milliseconds);
    }
}

void AudioGroups_Destroy()
{
    s_groups.clear();  // each group waits for its loader thread first
}
