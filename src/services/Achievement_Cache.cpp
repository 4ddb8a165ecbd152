/*
 * Keeps a linked list of pending posts, writes it to a save file when it changes, and sends one
 * entry at a time. Achievement_Queue adds at the tail, and Achievement_CacheTick posts the head
 * through g_AchievementService. The answer comes back through Achievement_SetTickState, and the
 * following tick removes the entry or moves it to the tail and waits. The tick and the state
 * setter take the cache lock themselves; the list functions do not, so a caller on another thread
 * must hold Achievement_Lock around them.
 */
#include "services/Achievement_Cache.h"

#include <cstring>
#include <vector>

#include "data/LoadSave.h"
#include "foundation/Mutex.h"

AchievementService g_AchievementService;

namespace {

// The user prefix of this platform, joined to the file name without a separator.
constexpr const char* kCacheFile = "playerachievementcache.dat";

AchievementEntry* s_head = nullptr;
AchievementEntry* s_tail = nullptr;
int32_t s_count = 0;
bool s_available = false;
int32_t s_state = kAchievementIdle;
// Points at an entry that is still linked in the queue, so a post awaiting its answer is still
// written by each save.
AchievementEntry* s_inFlight = nullptr;
int32_t s_backOff = 0;

Mutex& CacheLock()
{
    // Built on first use, so the lock is ready even if another file's static setup needs it.
    static Mutex s_lock("comsachievementcache");
    return s_lock;
}

void PutWord(std::vector<uint8_t>& out, int32_t value)
{
    const auto word = uint32_t(value);
    // Lowest byte first whatever the machine's order: 300 is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

int32_t GetWord(const uint8_t* at)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not
    // overflow a signed int.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

} // namespace

void Achievement_Lock()
{
    CacheLock().Lock();
}

void Achievement_Unlock()
{
    CacheLock().Unlock();
}

void Achievement_Queue(int32_t kind, const char* name, int32_t value)
{
    if (s_count > kAchievementQueueLimit) return;
    auto* entry = new AchievementEntry;
    entry->kind = kind;
    entry->name = name != nullptr ? name : "";
    entry->value = value;
    Achievement_Append(entry);
    Achievement_SaveCache();
}

// Takes the entry out without freeing it; the caller then owns it. The entry must be in the queue,
// or the ends and the count go wrong.
void Achievement_Unlink(AchievementEntry* entry)
{
    if (entry->prev != nullptr) entry->prev->next = entry->next;
    else s_head = entry->next;
    if (entry->next != nullptr) entry->next->prev = entry->prev;
    else s_tail = entry->prev;
    entry->next = entry->prev = nullptr;
    --s_count;
}

void Achievement_Append(AchievementEntry* entry)
{
    entry->next = nullptr;
    entry->prev = s_tail;
    if (s_tail != nullptr) s_tail->next = entry;
    else s_head = entry;
    s_tail = entry;
    ++s_count;
}

void Achievement_Remove(AchievementEntry* entry)
{
    Achievement_Unlink(entry);
    // Cleared before the delete so that the tick never follows a pointer to a freed entry.
    if (s_inFlight == entry) s_inFlight = nullptr;
    delete entry;
    Achievement_SaveCache();
}

void Achievement_SaveCache()
{
    // An empty queue writes nothing: the file keeps what it last held.
    std::vector<uint8_t> block;
    // Each record is kind, name, a zero byte and value: the name "win" takes 4 + 3 + 1 + 4 = 12
    // bytes.
    for (const AchievementEntry* e = s_head; e != nullptr; e = e->next) {
        PutWord(block, e->kind);
        block.insert(block.end(), e->name.begin(), e->name.end());
        block.push_back(0);
        PutWord(block, e->value);
    }
    if (!block.empty()) LoadSave_WriteToSaveArea(kCacheFile, block.data(), block.size());
}

void Achievement_LoadCache()
{
    if (s_head != nullptr) return;
    size_t size = 0;
    LoadSaveBlock file = LoadSave_ReadFromSaveArea(kCacheFile, &size);
    if (file == nullptr) return;
    const uint8_t* bytes = file.get();
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) break;
        const int32_t kind = GetWord(bytes + at);
        const auto* name = reinterpret_cast<const char*>(bytes + at + 4);
        // The search stops at the end of the file, so a name cut short is noticed. A broken record
        // ends the load and the ones before it stay queued.
        const void* end = std::memchr(name, 0, size - at - 4);
        if (end == nullptr) break;
        const size_t nameLength = static_cast<const char*>(end) - name;
        const size_t valueAt = at + 4 + nameLength + 1;
        // The zero byte was found inside the file, so valueAt is at most size and this subtraction
        // cannot wrap.
        if (size - valueAt < 4) break;
        Achievement_Queue(kind, name, GetWord(bytes + valueAt));
        at = valueAt + 4;
    }
}

void Achievement_ClearQueue()
{
    while (s_head != nullptr) {
        AchievementEntry* entry = s_head;
        Achievement_Unlink(entry);
        delete entry;
    }
    s_inFlight = nullptr;
    s_state = kAchievementIdle;
    s_backOff = 0;
}

AchievementEntry* Achievement_Head()
{
    return s_head;
}

int32_t Achievement_Count()
{
    return s_count;
}

void Achievement_SetAvailable(bool available)
{
    s_available = available;
}

bool Achievement_Available()
{
    return s_available;
}

int32_t Achievement_TickState()
{
    return s_state;
}

void Achievement_SetTickState(int32_t state)
{
    MutexGuard guard(CacheLock());
    s_state = state;
}

AchievementEntry* Achievement_InFlight()
{
    return s_inFlight;
}

void Achievement_CacheTick()
{
    if (!s_available || s_head == nullptr) return;
    MutexGuard guard(CacheLock());
    switch (s_state) {
    case kAchievementIdle: {
        AchievementEntry* entry = s_head;
        s_inFlight = entry;
        // Set before the callback runs, so a service that answers at once through
        // Achievement_SetTickState is not overwritten. Such an answer also relies on the lock
        // being re-entrant.
        s_state = kAchievementInFlight;
        if (entry->kind == 1) {
            if (g_AchievementService.postAchievement != nullptr)
                g_AchievementService.postAchievement(entry->name.c_str(), float(entry->value));
        } else if (entry->kind == 2 || entry->kind == 3) {
            if (g_AchievementService.postScore != nullptr)
                g_AchievementService.postScore(entry->kind, entry->name.c_str(), entry->value);
        } else {
            Achievement_Remove(entry);
            s_backOff = kAchievementBackOff;
            s_state = kAchievementWaiting;
        }
        break;
    }
    case kAchievementInFlight:
        break;
    case kAchievementDelivered:
        if (s_inFlight != nullptr) Achievement_Remove(s_inFlight);
        s_state = kAchievementIdle;
        break;
    case kAchievementFailed:
        s_backOff = kAchievementBackOff;
        s_state = kAchievementWaiting;
        if (s_inFlight != nullptr) {
            // Moving the failed entry to the tail turns A, B, C into B, C, A, so one bad post does
            // not block the others.
            Achievement_Unlink(s_inFlight);
            Achievement_Append(s_inFlight);
            Achievement_SaveCache();
        }
        s_inFlight = nullptr;
        break;
    case kAchievementWaiting:
        // The count goes down only on ticks that pass the check at the top, so time with the
        // service unavailable does not shorten the wait.
        if (s_backOff > 0) --s_backOff;
        else s_state = kAchievementIdle;
        break;
    default:
        s_state = kAchievementIdle;
        break;
    }
}
