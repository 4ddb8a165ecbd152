// The queue of achievement and score posts the online service could not
// deliver, kept in the save area as "playerachievementcache.dat" and retried
// once a step while the service is available. The queue owns its entries; the
// file mirrors the queue after every change.
#pragma once

#include <cstdint>
#include <string>

struct AchievementEntry {
    AchievementEntry* next = nullptr;
    AchievementEntry* prev = nullptr;
    int32_t kind = 0;  // 1 achievement post; 2 and 3 the score posts
    std::string name;
    int32_t value = 0;
};

// The tick's states: the service moves an entry in flight to delivered or
// failed under the cache lock.
enum : int32_t {
    kAchievementIdle = 0,
    kAchievementInFlight = 1,
    kAchievementDelivered = 2,
    kAchievementFailed = 3,
    kAchievementWaiting = 4,
};

// Entries past this many are not queued.
constexpr int32_t kAchievementQueueLimit = 2048;
// Steps to wait after a failed or unknown post.
constexpr int32_t kAchievementBackOff = 600;

// What the platform's online service does with a post; null members do
// nothing (this platform has no service).
struct AchievementService {
    void (*postAchievement)(const char* name, float value) = nullptr;
    void (*postIncrement)(const char* name, float value) = nullptr;
    void (*postScore)(int32_t kind, const char* name, int32_t value) = nullptr;
};
extern AchievementService g_AchievementService;

void Achievement_Queue(int32_t kind, const char* name, int32_t value);
void Achievement_Unlink(AchievementEntry* entry);
void Achievement_Append(AchievementEntry* entry);
void Achievement_Remove(AchievementEntry* entry);
void Achievement_SaveCache();
// Loads the cache file into an empty queue.
void Achievement_LoadCache();
// Frees every entry without touching the file.
void Achievement_ClearQueue();
AchievementEntry* Achievement_Head();
int32_t Achievement_Count();

void Achievement_SetAvailable(bool available);
bool Achievement_Available();

// The per-step state machine; the state is also what the service sets.
void Achievement_CacheTick();
int32_t Achievement_TickState();
void Achievement_SetTickState(int32_t state);
AchievementEntry* Achievement_InFlight();

// The cache lock "comsachievementcache"; re-entrant.
void Achievement_Lock();
void Achievement_Unlock();
