// A stand-in for the storefront library, built with the tests: it answers the
// flat calls from a folder of plain files (statistics, leaderboards, cloud
// files, workshop items), so the runner's storefront layer runs every path
// (callbacks, call results, uploads) without the real service. The folder is
// named by STOREFRONT_STANDIN_DIR when the layer starts. Built a second time
// without two calls, for the loader's test of a library that lacks some.
// (Not a .cpp file: the test program gathers those of its folder.)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/Storefront_Abi.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kAppId = 480;
// The signed-in player. SF_Stats_UploadScore recognises the player's own leaderboard line by this
// number, so a board file that should already hold a score for the player must use it.
constexpr uint64_t kUserId = 76561190000000001ull;

// One message waiting for SF_RunCallbacks. A non-zero call goes to the one receiver bound to that
// call; zero goes to the listeners registered for id.
struct Posted {
    int32_t id;
    uint64_t call;  // 0: a callback
    // A copy of the payload struct, so the poster's own value may go out of scope before delivery.
    // Its length is the size the receiver is told.
    std::vector<uint8_t> bytes;
    // Handed on for call results only; listeners of plain callbacks have no parameter for it.
    int32_t ioFailure;
};

// A listener for a callback id. The context doubles as its identity when SF_UnregisterCallback
// looks for it.
struct Registered {
    SF_CallbackFn fn;
    void* context;
};
struct Bound {
    int32_t id;
    SF_CallResultFn fn;
    void* context;
};

std::string s_folder;
// A multimap, because several listeners may wait for the same callback id.
std::multimap<int32_t, Registered> s_callbacks;
std::map<uint64_t, Bound> s_bound;
std::vector<Posted> s_posted;
// Starts at 1 because call 0 marks a plain callback in Posted. Query handles are drawn from the
// same counter, and neither Standin_Reset nor SF_Shutdown rewinds it, so a number is not handed
// out twice in a run.
uint64_t s_nextCall = 1;
// Knobs set by Standin_SetOption. A key that is not here makes Option fall back to the default its
// caller names.
std::map<std::string, int32_t> s_options;
int s_self;  // every interface is this address

// Working copy of stats.txt. Setters change this map alone; SF_Stats_Store writes it out, and
// SF_Stats_RequestCurrent replaces it with the file's contents.
std::map<std::string, std::string> s_stats;  // "ach:NAME", "int:NAME", "float:NAME" -> text
// Shared by SF_Friends_GetFriendPersonaName and SF_Stats_GetLeaderboardName, so a pointer from
// either lasts only until the next call of one of them.
std::string s_text;                           // storage of the last text handed out

int32_t Option(const char* key, int32_t fallback)
{
    const auto it = s_options.find(key);
    return it != s_options.end() ? it->second : fallback;
}

std::string Path(const std::string& name)
{
    return s_folder + "/" + name;
}

// A file that can't be opened reads as an empty string, not as an error. The readers below rely on
// this: no stats file means no stats, and no board file means an empty board.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders and replaces the old contents. The stream is a temporary, so the
// file is closed by the end of the statement and can be read back at once.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Queues a call result and returns its call number. Nothing is delivered here, which leaves the
// caller time to pass the number to SF_RegisterCallResult before the next SF_RunCallbacks. T is
// copied byte by byte, so it has to be a plain struct without pointers to owned data.
template <typename T> uint64_t Answer(int32_t id, const T& value, int32_t ioFailure = 0)
{
    const uint64_t call = s_nextCall++;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    s_posted.push_back(Posted{id, call, std::vector<uint8_t>(bytes, bytes + sizeof(T)), ioFailure});
    return call;
}

// The callback counterpart of Answer: call 0 sends the bytes to the listeners of id.
template <typename T> void Post(int32_t id, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    s_posted.push_back(Posted{id, 0, std::vector<uint8_t>(bytes, bytes + sizeof(T)), 0});
}

// Splits on white space, so neither a key nor a value may contain a space. Clearing first drops
// changes that were not stored.
void LoadStats()
{
    s_stats.clear();
    std::istringstream in(ReadFile(Path("stats.txt")));
    std::string key, value;
    while (in >> key >> value) s_stats[key] = value;
}

// Its one caller, SF_Stats_Store, is compiled out under STANDIN_LACKS_CALLS; the attribute keeps
// that build from warning about an unused function.
[[maybe_unused]] void SaveStats()
{
    std::string text;
    for (const auto& [key, value] : s_stats) text += key + " " + value + "\n";
    WriteFile(Path("stats.txt"), text);
}

// Leaderboards: lb/<handle>.txt holds "name" on its first line, then one
// "user score detail..." line per entry; handles are the line numbers of
// lb/names.txt.
std::vector<std::string> BoardNames()
{
    std::vector<std::string> names;
    std::istringstream in(ReadFile(Path("lb/names.txt")));
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

// Handles are one-based positions in names.txt, which leaves 0 to mean "no such board". With "a"
// and "b" listed, "b" gives 2, and creating "c" appends it and gives 3. New names must go at the
// end, or existing handles would point at other boards.
uint64_t BoardHandle(const char* name, bool create)
{
    std::vector<std::string> names = BoardNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i + 1;
    if (!create) return 0;
    names.push_back(name);
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    WriteFile(Path("lb/names.txt"), text);
    return names.size();
}

struct Entry {
    uint64_t user;
    int32_t score;
    std::vector<int32_t> details;
};

// Reads each line, from the first on, as an entry, and keeps the order of the file.
std::vector<Entry> BoardEntries(uint64_t handle)
{
    std::vector<Entry> entries;
    std::istringstream in(ReadFile(Path("lb/" + std::to_string(handle) + ".txt")));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Entry e{};
        fields >> e.user >> e.score;
        // Takes numbers until the line runs out, so entries may carry different numbers of
        // details.
        for (int32_t d; fields >> d;) e.details.push_back(d);
        entries.push_back(e);
    }
    return entries;
}

// Rewrites the whole board in the order given. That order matters: SF_Stats_DownloadEntries takes
// positions in the file as ranks.
void SaveEntries(uint64_t handle, const std::vector<Entry>& entries)
{
    std::string text;
    for (const Entry& e : entries) {
        text += std::to_string(e.user);
        text += ' ';
        text += std::to_string(e.score);
        for (int32_t d : e.details) {
            text += ' ';
            text += std::to_string(d);
        }
        text += '\n';
    }
    WriteFile(Path("lb/" + std::to_string(handle) + ".txt"), text);
}

// Kept apart from the board file, so a later upload does not alter entries already downloaded.
std::map<uint64_t, std::vector<Entry>> s_downloads;  // entries handle -> entries

// Workshop items: items/<id>.txt with "key value" lines.
std::map<uint64_t, std::map<std::string, std::string>> s_updates;  // update handle -> pending fields
// The query settings that affect the outcome. The other setters just check that the handle exists.
struct Query {
    bool totalOnly = false;
    std::string search;
};
std::map<uint64_t, Query> s_queries;
// Filled by SF_UGC_SendQuery, read by index in SF_UGC_GetQueryResult and dropped by
// SF_UGC_ReleaseQuery.
std::map<uint64_t, std::vector<uint64_t>> s_queryResults;

// Returns an empty map for an item without a file, so callers that need to tell the two apart must
// check for the file themselves.
std::map<std::string, std::string> ReadItem(uint64_t id)
{
    std::map<std::string, std::string> item;
    std::istringstream in(ReadFile(Path("items/" + std::to_string(id) + ".txt")));
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        // Splits at the first space only, so values may contain spaces: "title Red Sky" becomes
        // title = "Red Sky". "title " gives an empty value, and a line without a space is skipped.
        if (space != std::string::npos) item[line.substr(0, space)] = line.substr(space + 1);
    }
    return item;
}

// File names in the items folder must start with a number, since stoull throws on anything else.
// The ids are sorted because a directory is listed in no particular order, and query results
// should not depend on it.
std::vector<uint64_t> ItemIds()
{
    std::vector<uint64_t> ids;
    if (!fs::exists(Path("items"))) return ids;
    for (const auto& entry : fs::directory_iterator(Path("items"))) ids.push_back(std::stoull(entry.path().stem()));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// N is deduced from the array. Text that is too long is cut to N - 1 characters and still gets its
// terminator.
template <size_t N> void Copy(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

} // namespace

extern "C" {

// Test controls: a callback posted with these very bytes, and knobs.
__attribute__((visibility("default"))) void Standin_Post(int32_t id, const void* data, int32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    s_posted.push_back(Posted{id, 0, std::vector<uint8_t>(bytes, bytes + size), 0});
}
__attribute__((visibility("default"))) void Standin_SetOption(const char* key, int32_t value)
{
    s_options[key] = value;
}
// Clears knobs, queue and registrations. Loaded stats, downloads, queries, pending updates and the
// folder stay as they were.
__attribute__((visibility("default"))) void Standin_Reset()
{
    s_options.clear();
    s_posted.clear();
    s_bound.clear();
    s_callbacks.clear();
}

bool SF_Init()
{
    return true;
}

// Fails when the environment variable is not set. Messages left from an earlier session are
// dropped; stats are not read until SF_Stats_RequestCurrent.
bool SF_InitSafe()
{
    const char* folder = std::getenv("STOREFRONT_STANDIN_DIR");
    if (folder == nullptr) return false;
    s_folder = folder;
    s_posted.clear();
    return true;
}

void* SF_Client()
{
    return &s_self;
}

// Delivers the queued messages in the order they were posted. This is the one place where the
// runner's functions are called.
void SF_RunCallbacks()
{
    std::vector<Posted> posted;
    // Takes the queue away first, so handlers may post or make new calls while the loop runs;
    // those messages wait for the next run.
    posted.swap(s_posted);
    for (Posted& p : posted) {
        if (p.call != 0) {
            const auto it = s_bound.find(p.call);
            // An answer without a receiver is thrown away, not kept, so a call result has to be
            // registered before the next run.
            if (it == s_bound.end()) continue;
            const Bound bound = it->second;
            // Removed before the call because a call result is delivered once, and the handler is
            // then free to change s_bound. The copy in bound stays valid after the erase.
            s_bound.erase(it);
            bound.fn(bound.context, p.bytes.data(), int32_t(p.bytes.size()), p.ioFailure);
        } else {
            // Works on a copy of the listeners, since a handler that registers or unregisters
            // would otherwise change the map under the iteration.
            std::vector<Registered> targets;
            const auto range = s_callbacks.equal_range(p.id);
            for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second);
            for (const Registered& r : targets) r.fn(r.context, p.bytes.data(), int32_t(p.bytes.size()));
        }
    }
}

// Drops undelivered messages and call bindings; listeners stay registered until they are removed
// or Standin_Reset runs.
void SF_Shutdown()
{
    s_posted.clear();
    s_bound.clear();
}

int32_t SF_GetUser()
{
    return 1;
}

int32_t SF_GetPipe()
{
    return 1;
}

void SF_RegisterCallback(int32_t id, SF_CallbackFn fn, void* context)
{
    s_callbacks.emplace(id, Registered{fn, context});
}

// Removes the first listener with this id and context. It returns right after the erase, as the
// iterator is no longer valid then.
void SF_UnregisterCallback(int32_t id, void* context)
{
    const auto range = s_callbacks.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.context == context) {
            s_callbacks.erase(it);
            return;
        }
}

// Binding the same call again replaces the earlier receiver.
void SF_RegisterCallResult(uint64_t call, int32_t id, SF_CallResultFn fn, void* context)
{
    s_bound[call] = Bound{id, fn, context};
}

void SF_UnregisterCallResult(uint64_t call, void*)
{
    s_bound.erase(call);
}

// The version string itself is the option key: setting it to 0 makes that one interface
// unavailable while the others still answer.
void* SF_Client_GetInterface(void*, int32_t, int32_t, const char* version)
{
    return Option(version, 1) != 0 ? &s_self : nullptr;
}

void SF_Client_SetWarningHook(void*, SF_WarningFn) {}

bool SF_User_LoggedOn(void*)
{
    return Option("logged_on", 1) != 0;
}

uint64_t SF_User_GetId(void*)
{
    return kUserId;
}

uint32_t SF_Utils_GetAppId(void*)
{
    return kAppId;
}

bool SF_Utils_IsOverlayEnabled(void*)
{
    return true;
}

const char* SF_Friends_GetPersonaName(void*)
{
    return "Standin Pilot";
}

const char* SF_Friends_GetFriendPersonaName(void*, uint64_t user)
{
    // Other users get a name with double quotes in it and the last three digits of their id: an id
    // ending in 042 gives Ace "Quick" 42.
    s_text = user == kUserId ? "Standin Pilot" : "Ace \"Quick\" " + std::to_string(user % 1000);
    return s_text.c_str();
}

bool SF_Friends_RequestUserInformation(void*, uint64_t, bool)
{
    return false;
}

void SF_Friends_ActivateOverlay(void*, const char*) {}
void SF_Friends_ActivateOverlayToUser(void*, const char*, uint64_t) {}
void SF_Friends_ActivateOverlayToWebPage(void*, const char*) {}
void SF_Friends_ActivateOverlayToStore(void*, uint32_t, int32_t) {}

const char* SF_Apps_GetCurrentGameLanguage(void*)
{
    return "english";
}

const char* SF_Apps_GetAvailableGameLanguages(void*)
{
    return "english,german";
}

void SF_Screenshots_Hook(void*, bool) {}

uint32_t SF_Screenshots_AddToLibrary(void*, const char* file, const char*, int32_t, int32_t)
{
    return fs::exists(file) ? 7 : 0;
}

// Reloads the stats from disk and queues the callback, so the values can be read at once even
// though the announcement comes with the next SF_RunCallbacks.
bool SF_Stats_RequestCurrent(void*)
{
    LoadStats();
    // The high 32 bits come from one knob and the low 32 from another: high 1 with app 480 gives
    // 4294967776. Going through uint32_t first keeps a negative low knob from spreading its sign
    // into the high half.
    const uint64_t gameId = uint64_t(uint32_t(Option("stats_game_high", 0))) << 32 |
                           uint32_t(Option("stats_app_id", int32_t(kAppId)));
    Post(kSF_UserStatsReceived, SF_UserStats{gameId, 1});
    return true;
}

// An unknown name returns false and leaves value untouched. The "int:" prefix keeps integer stats
// apart from floats and achievements of the same name.
bool SF_Stats_GetInt(void*, const char* name, int32_t* value)
{
    const auto it = s_stats.find(std::string("int:") + name);
    if (it == s_stats.end()) return false;
    *value = std::stoi(it->second);
    return true;
}

bool SF_Stats_GetFloat(void*, const char* name, float* value)
{
    const auto it = s_stats.find(std::string("float:") + name);
    if (it == s_stats.end()) return false;
    *value = std::stof(it->second);
    return true;
}

bool SF_Stats_SetInt(void*, const char* name, int32_t value)
{
    s_stats[std::string("int:") + name] = std::to_string(value);
    return true;
}

// to_string writes six decimals, so finer digits are lost: 0.1234567 is kept as 0.123457.
bool SF_Stats_SetFloat(void*, const char* name, float value)
{
    s_stats[std::string("float:") + name] = std::to_string(value);
    return true;
}

// Each call replaces the stored value with count / duration: 30 over 60 seconds stores 0.500000. A
// duration of zero or less stores 0 instead of dividing.
bool SF_Stats_UpdateAvgRate(void*, const char* name, float count, double duration)
{
    s_stats[std::string("float:") + name] = std::to_string(duration > 0 ? count / duration : 0);
    return true;
}

bool SF_Stats_GetAchievement(void*, const char* name, bool* unlocked)
{
    const auto it = s_stats.find(std::string("ach:") + name);
    if (it == s_stats.end()) return false;
    *unlocked = it->second == "1";
    return true;
}

// Works only for achievements already in the loaded stats, whereas SF_Stats_SetInt and
// SF_Stats_SetFloat create a missing entry. The change reaches the disk with SF_Stats_Store.
bool SF_Stats_SetAchievement(void*, const char* name)
{
    const auto it = s_stats.find(std::string("ach:") + name);
    if (it == s_stats.end()) return false;
    it->second = "1";
    return true;
}

bool SF_Stats_ClearAchievement(void*, const char* name)
{
    const auto it = s_stats.find(std::string("ach:") + name);
    if (it == s_stats.end()) return false;
    it->second = "0";
    return true;
}

#ifndef STANDIN_LACKS_CALLS
bool SF_Stats_Store(void*)
{
    SaveStats();
    Post(kSF_UserStatsStored, SF_UserStats{kAppId, 1});
    return true;
}
#endif

// Values become "0" but the keys stay, so achievements remain known and can be set again. The
// rfind at position 0 is a prefix test that spares "ach:" keys unless they are to be reset too.
// Nothing is written until SF_Stats_Store.
bool SF_Stats_ResetAll(void*, bool achievementsToo)
{
    for (auto& [key, value] : s_stats)
        if (achievementsToo || key.rfind("ach:", 0) != 0) value.assign(1, '0');
    return true;
}

// A missing board still yields a valid call number; the miss shows in the answer, as handle 0 and
// a found flag of 0.
uint64_t SF_Stats_FindLeaderboard(void*, const char* name)
{
    const uint64_t handle = BoardHandle(name, false);
    return Answer(kSF_LeaderboardFindResult, SF_LeaderboardFind{handle, uint8_t(handle != 0)});
}

uint64_t SF_Stats_FindOrCreateLeaderboard(void*, const char* name, int32_t, int32_t)
{
    return Answer(kSF_LeaderboardFindResult, SF_LeaderboardFind{BoardHandle(name, true), 1});
}

const char* SF_Stats_GetLeaderboardName(void*, uint64_t leaderboard)
{
    const std::vector<std::string> names = BoardNames();
    s_text = leaderboard >= 1 && leaderboard <= names.size() ? names[leaderboard - 1] : "";
    return s_text.c_str();
}

// Keeps one line for the player. Method 2 always overwrites; any other method keeps the higher
// score. With 500 stored, uploading 400 changes nothing, while method 2 stores 400.
uint64_t SF_Stats_UploadScore(void*, uint64_t leaderboard, int32_t method, int32_t score, const int32_t* details,
                              int32_t count)
{
    std::vector<Entry> entries = BoardEntries(leaderboard);
    Entry* mine = nullptr;
    for (Entry& e : entries)
        if (e.user == kUserId) mine = &e;
    bool changed = false;
    if (mine == nullptr) {
        entries.push_back(Entry{kUserId, score, {}});
        // Taken after push_back, which may move the vector's storage. The pointer must not be used
        // after the sort below, which moves entries about.
        mine = &entries.back();
        changed = true;
    } else if (method == 2 || score > mine->score) {
        mine->score = score;
        changed = true;
    }
    // Details belong to the score they came with, so they are replaced only when the score was
    // accepted.
    if (changed) mine->details.assign(details, details + count);
    // Highest score first. The stable sort leaves equal scores in their old order, so a newly
    // appended entry ranks behind those it ties with.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    SaveEntries(leaderboard, entries);
    // Carries the score that was sent, even when the board kept a better one; the changed flag
    // tells the two cases apart.
    return Answer(kSF_LeaderboardScoreUploaded, SF_LeaderboardUploaded{1, leaderboard, score, uint8_t(changed)});
}

uint64_t SF_Stats_DownloadEntries(void*, uint64_t leaderboard, int32_t, int32_t start, int32_t end)
{
    std::vector<Entry> entries = BoardEntries(leaderboard);
    // Differs from one download to the next because Answer below advances s_nextCall. With the
    // counter at 7 the entries handle is 1007 and the call is 7.
    const uint64_t handle = s_nextCall + 1000;
    // Start and end are one-based and inclusive: 2 to 3 of five entries copies positions 1 and 2.
    // When the condition does not hold, the board is returned whole.
    if (start >= 1 && end >= start && size_t(end) < entries.size())
        entries = std::vector<Entry>(entries.begin() + (start - 1), entries.begin() + end);
    s_downloads[handle] = entries;
    // The knob can announce more entries than were downloaded; SF_Stats_GetDownloadedEntry copes
    // by wrapping the index.
    const int32_t reported = Option("entries_reported", int32_t(entries.size()));
    return Answer(kSF_LeaderboardScoresDownloaded, SF_LeaderboardDownloaded{leaderboard, handle, reported});
}

bool SF_Stats_GetDownloadedEntry(void*, uint64_t entries, int32_t index, SF_LeaderboardEntry* entry,
                                 int32_t* details, int32_t maxDetails)
{
    const auto it = s_downloads.find(entries);
    if (it == s_downloads.end() || index < 0) return false;
    const std::vector<Entry>& list = it->second;
    // Wraps the index so that an overstated count still finds data: with three entries, index 4
    // gives entry 1, reported as rank 5.
    const Entry& e = list[size_t(index) % (list.empty() ? 1 : list.size())];
    if (list.empty()) return false;
    *entry = SF_LeaderboardEntry{e.user, index + 1, e.score, Option("details_reported", int32_t(e.details.size())), 0};
    // Copies no more than the caller's room and the entry's real details, even if details_reported
    // claims a larger number.
    for (int32_t i = 0; i < maxDetails && size_t(i) < e.details.size(); ++i) details[i] = e.details[size_t(i)];
    return true;
}

bool SF_Storage_FileWrite(void*, const char* name, const void* data, int32_t size)
{
    // Built with an explicit length, so zero bytes in the data are kept.
    WriteFile(Path(std::string("cloud/") + name), std::string(static_cast<const char*>(data), size_t(size)));
    return true;
}

// Returns the number of bytes copied, which is the smaller of file and buffer; a missing file
// gives 0.
int32_t SF_Storage_FileRead(void*, const char* name, void* data, int32_t size)
{
    const std::string text = ReadFile(Path(std::string("cloud/") + name));
    const size_t n = std::min(text.size(), size_t(size));
    std::memcpy(data, text.data(), n);
    return int32_t(n);
}

bool SF_Storage_FileForget(void*, const char*)
{
    return true;
}

// False when there was no such file, as fs::remove reports it.
bool SF_Storage_FileDelete(void*, const char* name)
{
    return fs::remove(Path(std::string("cloud/") + name));
}

// Failure is chosen per file by the knob "share_fails:" plus its name. It arrives as result 2 in
// the answer; the call itself is still issued.
uint64_t SF_Storage_FileShare(void*, const char* name)
{
    const int32_t fail = Option((std::string("share_fails:") + name).c_str(), 0);
    return Answer(kSF_FileShareResult, SF_Result{fail != 0 ? 2 : 1});
}

bool SF_Storage_SetSyncPlatforms(void*, const char*, int32_t)
{
    return true;
}

bool SF_Storage_FileExists(void*, const char* name)
{
    return fs::exists(Path(std::string("cloud/") + name));
}

bool SF_Storage_FilePersisted(void*, const char* name)
{
    return SF_Storage_FileExists(nullptr, name);
}

int32_t SF_Storage_GetFileSize(void*, const char* name)
{
    const std::string path = Path(std::string("cloud/") + name);
    return fs::exists(path) ? int32_t(fs::file_size(path)) : 0;
}

bool SF_Storage_GetQuota(void*, int32_t* total, int32_t* available)
{
    *total = 1000000;
    *available = 999000;
    return true;
}

bool SF_Storage_IsCloudEnabledForAccount(void*)
{
    return true;
}

bool SF_Storage_IsCloudEnabledForApp(void*)
{
    return true;
}

uint64_t SF_Storage_PublishWorkshopFile(void*, const char* file, const char* preview, uint32_t, const char* title,
                                        const char* description, int32_t, int32_t)
{
    // Numbered by how many items exist, of either kind: with two in the folder the new one is
    // 9002. SF_UGC_CreateItem counts the same way from 5000.
    const uint64_t id = 9000 + ItemIds().size();
    WriteFile(Path("items/" + std::to_string(id) + ".txt"), std::string("title ") + title + "\ndescription " +
                                                                description + "\nfile " + file + "\npreview " +
                                                                preview + "\n");
    return Answer(kSF_PublishFileResult, SF_Result{1});
}

uint64_t SF_Storage_UGCDownloadToLocation(void*, uint64_t handle, const char* path, uint32_t)
{
    const std::string source = Path("ugc/" + std::to_string(handle));
    SF_DownloadUGC result{};
    // Result 1 means the source exists under ugc/; otherwise 9 is answered and nothing is written
    // to path.
    result.result = fs::exists(source) ? 1 : 9;
    result.handle = handle;
    result.appId = kAppId;
    if (result.result == 1) {
        WriteFile(path, ReadFile(source));
        result.size = int32_t(fs::file_size(source));
    }
    Copy(result.fileName, "shared_" + std::to_string(handle) + ".dat");
    // Fills the whole array and leaves no terminator, so a reader has to stop at the array's size.
    if (Option("unterminated_name", 0) != 0) std::memset(result.fileName, 'x', sizeof result.fileName);
    return Answer(kSF_DownloadUGCResult, result);
}

uint64_t SF_UGC_CreateItem(void*, uint32_t, int32_t)
{
    const uint64_t id = 5000 + ItemIds().size();
    // The empty title is enough to make the item exist, so ItemIds counts it before any update is
    // submitted.
    WriteFile(Path("items/" + std::to_string(id) + ".txt"), "title \n");
    return Answer(kSF_CreateItemResult, SF_ItemResult{1, id, 0});
}

// The handle is the item id plus 100000, so item 5001 gives 105001, and SF_UGC_SubmitItemUpdate
// subtracts it again. Starting a second update of the same item discards the fields gathered so
// far.
uint64_t SF_UGC_StartItemUpdate(void*, uint32_t, uint64_t file)
{
    s_updates[file + 100000] = {};
    return file + 100000;
}

// Shared by the item setters. Fields only collect in s_updates here; the item's file is untouched
// until the update is submitted.
bool SetField(uint64_t update, const char* key, const std::string& value)
{
    const auto it = s_updates.find(update);
    if (it == s_updates.end()) return false;
    it->second[key] = value;
    return true;
}

bool SF_UGC_SetItemTitle(void*, uint64_t update, const char* text)
{
    return SetField(update, "title", text);
}

bool SF_UGC_SetItemDescription(void*, uint64_t update, const char* text)
{
    return SetField(update, "description", text);
}

bool SF_UGC_SetItemVisibility(void*, uint64_t update, int32_t visibility)
{
    return SetField(update, "visibility", std::to_string(visibility));
}

bool SF_UGC_SetItemTags(void*, uint64_t update, const char* const* tags, int32_t count)
{
    std::string joined;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) joined += ',';
        joined += tags[i];
    }
    return SetField(update, "tags", joined);
}

bool SF_UGC_SetItemContent(void*, uint64_t update, const char* folder)
{
    return SetField(update, "content", folder);
}

bool SF_UGC_SetItemPreview(void*, uint64_t update, const char* file)
{
    return SetField(update, "preview", file);
}

// Merges the pending fields over the saved item, so fields that were not set keep their old
// values. An unknown handle is answered with result 9.
uint64_t SF_UGC_SubmitItemUpdate(void*, uint64_t update, const char* note)
{
    const auto it = s_updates.find(update);
    if (it == s_updates.end()) return Answer(kSF_SubmitItemUpdateResult, SF_ItemResult{9, 0, 0});
    const uint64_t id = update - 100000;
    std::map<std::string, std::string> item = ReadItem(id);
    for (const auto& [key, value] : it->second) item[key] = value;
    item["note"] = note;
    std::string text;
    for (const auto& [key, value] : item) text += key + " " + value + "\n";
    WriteFile(Path("items/" + std::to_string(id) + ".txt"), text);
    // The handle ends here; setters called with it afterwards return false until a new update is
    // started.
    s_updates.erase(it);
    return Answer(kSF_SubmitItemUpdateResult, SF_ItemResult{1, id, 0});
}

int32_t SF_UGC_GetItemUpdateProgress(void*, uint64_t, uint64_t* done, uint64_t* total)
{
    *done = 10;
    *total = 40;
    return Option("update_status", 3);
}

uint64_t SF_UGC_SubscribeItem(void*, uint64_t file)
{
    return Answer(kSF_SubscribeItemResult, SF_ItemResult{1, file, 0});
}

uint64_t SF_UGC_UnsubscribeItem(void*, uint64_t file)
{
    return Answer(kSF_UnsubscribeItemResult, SF_ItemResult{1, file, 0});
}

uint32_t SF_UGC_GetNumSubscribedItems(void*)
{
    // Independent of subscribed_given below, so the announced number and the number delivered can
    // be made to differ.
    return uint32_t(Option("subscribed_reported", 0));
}

uint32_t SF_UGC_GetSubscribedItems(void*, uint64_t* files, uint32_t max)
{
    // Answers more than asked for when told to: the runner must not trust it.
    const uint32_t count = uint32_t(Option("subscribed_given", int32_t(max)));
    // Writes stay within max whatever count says. With max 2 and subscribed_given 5, the ids 5000
    // and 5001 are written and 5 is returned.
    for (uint32_t i = 0; i < count && i < max; ++i) files[i] = 5000 + i;
    return count;
}

uint32_t SF_UGC_GetItemState(void*, uint64_t)
{
    return uint32_t(Option("item_state", 5));
}

bool SF_UGC_GetItemInstallInfo(void*, uint64_t file, uint64_t* size, char* folder, int32_t folderSize,
                               uint32_t* stamp)
{
    *size = 1234;
    *stamp = 1;
    // Bit 2 of item_state decides between a folder and a single file: the default 5 lacks it and
    // gives installed/<id>, while 7 has it and adds /legacy.bin.
    std::snprintf(folder, size_t(folderSize), "%s/installed/%llu%s", s_folder.c_str(), (unsigned long long)file,
                  Option("item_state", 5) & 2 ? "/legacy.bin" : "");
    return true;
}

bool SF_UGC_GetItemDownloadInfo(void*, uint64_t, uint64_t* done, uint64_t* total)
{
    *done = 5;
    *total = 50;
    return true;
}

// Takes the handle from the call counter, so it can't equal a call number. The entry lives until
// SF_UGC_ReleaseQuery.
uint64_t SF_UGC_CreateQueryUser(void*, uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t)
{
    s_queries[s_nextCall] = Query{};
    return s_nextCall++;
}

uint64_t SF_UGC_CreateQueryAll(void*, int32_t, int32_t, uint32_t, uint32_t, uint32_t)
{
    s_queries[s_nextCall] = Query{};
    return s_nextCall++;
}

bool SF_UGC_SetCloudFileNameFilter(void*, uint64_t query, const char*)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_SetMatchAnyTag(void*, uint64_t query, bool)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_SetSearchText(void*, uint64_t query, const char* text)
{
    const auto it = s_queries.find(query);
    if (it == s_queries.end()) return false;
    it->second.search = text;
    return true;
}

bool SF_UGC_SetRankedByTrendDays(void*, uint64_t query, uint32_t)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_AddRequiredTag(void*, uint64_t query, const char*)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_AddExcludedTag(void*, uint64_t query, const char*)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_SetReturnLongDescription(void*, uint64_t query, bool)
{
    return s_queries.count(query) != 0;
}

bool SF_UGC_SetReturnTotalOnly(void*, uint64_t query, bool on)
{
    const auto it = s_queries.find(query);
    if (it == s_queries.end()) return false;
    it->second.totalOnly = on;
    return true;
}

bool SF_UGC_SetAllowCachedResponse(void*, uint64_t query, uint32_t)
{
    return s_queries.count(query) != 0;
}

#ifndef STANDIN_LACKS_CALLS
// Matches the search text as a case-sensitive part of the title; a query without search text finds
// each item. Results come in ascending id order.
uint64_t SF_UGC_SendQuery(void*, uint64_t query)
{
    const auto it = s_queries.find(query);
    if (it == s_queries.end()) return Answer(kSF_UGCQueryCompleted, SF_QueryCompleted{query, 9, 0, 0, 0});
    std::vector<uint64_t> found;
    for (uint64_t id : ItemIds())
        if (ReadItem(id)["title"].find(it->second.search) != std::string::npos) found.push_back(id);
    // Counted before the list may be cleared: a total-only query with three matches reports 0
    // returned and 3 in total.
    const auto total = uint32_t(found.size());
    if (it->second.totalOnly) found.clear();
    s_queryResults[query] = found;
    return Answer(kSF_UGCQueryCompleted, SF_QueryCompleted{query, 1, uint32_t(found.size()), total, 0});
}
#endif

// Always sets result 1, even for an item without a file, whose texts come out empty. A caller that
// can meet a missing item must correct the result afterwards.
void FillDetails(uint64_t id, SF_UGCDetails* d)
{
    std::map<std::string, std::string> item = ReadItem(id);
    *d = SF_UGCDetails{};
    d->file = id;
    d->result = 1;
    d->consumerApp = kAppId;
    Copy(d->title, item["title"]);
    Copy(d->description, item["description"]);
    d->owner = kUserId;
    Copy(d->tags, item["tags"]);
    Copy(d->fileName, item["file"]);
    d->votesUp = 3;
    d->score = 0.5f;
}

// The query holds ids only, so details are read from the item's file now and show updates made
// since the query was sent.
bool SF_UGC_GetQueryResult(void*, uint64_t query, uint32_t index, SF_UGCDetails* details)
{
    const auto it = s_queryResults.find(query);
    if (it == s_queryResults.end() || index >= it->second.size()) return false;
    FillDetails(it->second[index], details);
    return true;
}

bool SF_UGC_ReleaseQuery(void*, uint64_t query)
{
    s_queryResults.erase(query);
    return s_queries.erase(query) != 0;
}

uint64_t SF_UGC_RequestDetails(void*, uint64_t file, uint32_t)
{
    SF_DetailsResult result{};
    FillDetails(file, &result.details);
    // Has to follow FillDetails, which would overwrite the 9 with its own result.
    if (!fs::exists(Path("items/" + std::to_string(file) + ".txt"))) result.details.result = 9;
    return Answer(kSF_UGCDetailsResult, result);
}

} // extern "C"
