// The user's statistics and achievements, and the leaderboards: names mapped
// to handles found by an asynchronous call, uploads and downloads that wait
// for their handle, and their results as storefront events.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/Digest.h"
#include "data/Ds_EventMaps.h"
#include "data/IBuffer.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/Service_Async.h"
#include "services/Storefront_Main.h"

namespace {

// Runs the game's statistics, achievements and leaderboards against the storefront's stats
// interface. Successful setters mark the statistics as changed and the per-step update stores
// them, but not before the received callback has raised s_received. A leaderboard request first
// turns its name into a handle through s_slots; while the handle is missing it waits in s_pending,
// and the find's answer either sends it on or removes it. Uploads and downloads sent out have heap
// handlers that turn the answer into an event and then delete themselves. Init creates the
// callbacks and asks for the current values; Shutdown drops the callbacks and both tables.
constexpr size_t kNameField = 128;
// Upper bound on the rows put into one download event; the count from the library is held to the
// range 0 to 100.
constexpr int32_t kMaxEntries = 100;
constexpr int32_t kMaxDetails = 64;
// Equal to kMaxDetails words of 4 bytes each (64 * 4 = 256); the two have to be changed together.
constexpr int32_t kMaxDetailBytes = 256;

// Raised by the received callback on result 1 and cleared by Init. Until it is set the setters
// fail and the getters answer 0 without asking the library.
bool s_received = false;
// Set when a setter or a reset has altered the statistics; the update clears it once the library
// accepts a store call.
bool s_changed = false;

// Names are compared on their first 128 bytes, as the fixed field holds them.
std::string FieldName(const char* name)
{
    // strnlen stops at the terminator or after 128 bytes, so a 200-byte name is cut to 128 and a
    // shorter one stays whole. Slots, waiting requests and find handlers are matched by this cut
    // text, so a name from a script has to pass through here before any lookup. The pointer must
    // not be null.
    return std::string(name, strnlen(name, kNameField));
}

// One leaderboard name met in this run. It starts without a handle, is marked found by the find's
// answer, and is removed when the storefront reports no such board.
struct LeaderboardSlot {
    uint64_t handle = 0;
    std::string name;
    bool found = false;
    // Keeps repeated create calls for one name from issuing a second create while the first is
    // unanswered.
    bool createRequested = false;
};

// An upload or download held back until its leaderboard has a handle. Uploads use score, postId
// and details; downloads use kind, start, end and requestId.
struct PendingRequest {
    std::string name;
    bool upload = false;
    int32_t kind = 0;
    int32_t score = 0;
    int32_t start = 0, end = 0;
    int32_t requestId = -1;  // downloads
    int32_t postId = 0;      // uploads
    std::vector<int32_t> details;
};

// Slots move when the vector grows or when a removed slot is replaced by the last one. No pointer
// or reference into it may be kept past such a change, which is why the find handler remembers the
// name instead.
std::vector<LeaderboardSlot> s_slots;
// A list, so that entries can be erased in the middle of a walk without upsetting the rest.
std::list<PendingRequest> s_pending;  // newest first
int32_t s_postId = 1;

void* Stats()
{
    return g_SFInterfaces.stats;
}

// Null means that the name has not been met or that its slot was removed. The pointer is good only
// until s_slots next changes.
LeaderboardSlot* FindSlot(const std::string& name)
{
    for (LeaderboardSlot& slot : s_slots)
        if (slot.name == name) return &slot;
    return nullptr;
}

// ---- statistics callbacks ----

struct UserStatCallbacks {
    // Constructing this struct registers the three callbacks and deleting it ends them, so Init
    // creates it once the library can be called, instead of it being a static object.
    StorefrontCallback stored{kSF_UserStatsStored, &OnStored, nullptr};
    StorefrontCallback achievement{kSF_UserAchievementStored, &OnAchievementStored, nullptr};
    StorefrontCallback received{kSF_UserStatsReceived, &OnReceived, nullptr};

    static void OnStored(void*, const void* data, int32_t size)
    {
        const auto* r = Storefront_Payload<SF_UserStats>(data, size, "stats stored");
        // Results that carry another game's id are dropped here.
        if (r == nullptr || !Storefront_IsOurGame(r->gameId)) return;
        if (r->result == 1) g_pDebugConsole->Output("StoreStats - success\n");
        else if (r->result == 8) g_pDebugConsole->Output("StoreStats - some failed to validate\n");
        else g_pDebugConsole->Output("Error storing stats\n");
    }
    static void OnAchievementStored(void*, const void* data, int32_t size)
    {
        const auto* r = Storefront_Payload<SF_UserStats>(data, size, "achievement stored");
        if (r == nullptr || !Storefront_IsOurGame(r->gameId)) return;
        g_pDebugConsole->Output("achievement store SUCCESS\n");
    }
    static void OnReceived(void*, const void* data, int32_t size)
    {
        const auto* r = Storefront_Payload<SF_UserStats>(data, size, "stats received");
        if (r == nullptr || !Storefront_IsOurGame(r->gameId)) return;
        if (r->result == 1) {
            g_pDebugConsole->Output("Received stats and achievements from the storefront\n");
            // From here on the setters, the getters and the per-step store are let through. A
            // failed request leaves the flag as it was.
            s_received = true;
        } else {
            g_pDebugConsole->Output("RequestStats - failed: %d\n", int(r->result));
        }
    }
};
UserStatCallbacks* s_callbacks = nullptr;

// ---- leaderboard results ----

void SendPending();
void IssueFind(LeaderboardSlot& slot, bool create, int32_t sort, int32_t display);

// Waits for the answer to one score upload. SendUpload creates it with new and OnResult deletes
// it, so no other code may keep a pointer to it.
struct UploadHandler : StorefrontOneShot {
    int32_t postId;
    // The call result holds this object's address as its context, so the handler must stay at one
    // place in memory until the answer has run.
    StorefrontCallResult result{kSF_LeaderboardScoreUploaded, &OnResult, this};
    explicit UploadHandler(int32_t id) : postId(id) {}

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<UploadHandler*>(context);
        const auto* r = Storefront_Payload<SF_LeaderboardUploaded>(data, size, "score upload");
        if (r != nullptr) {
            // The name in the log and the event is asked from the library by handle, so it is the
            // storefront's spelling, cut at 128 bytes, and not the text the script passed.
            const std::string name = Storefront_Text(g_SF.SF_Stats_GetLeaderboardName(Stats(), r->leaderboard),
                                                     kNameField);
            // The failed transfer is tested first, then success, then whether the stored score
            // changed. The four formats take the same two arguments in the same order, the score
            // and then the name.
            const char* format = ioFailure != 0   ? "IO Error uploading score %d to \"%s\"\n"
                                 : !r->success    ? "Failed to upload score %d to \"%s\"\n"
                                 : r->changed     ? "uploaded score %d to lb %s - score was updated\n"
                                                  : "uploaded score %d to lb %s - score was not updated\n";
            g_pDebugConsole->Output(format, int(r->score), name.c_str());
            const bool success = ioFailure == 0 && r->success != 0;
            const int32_t map = Storefront_EventMap("leaderboard_upload");
            DsMap_AddString(map, "lb_name", name.c_str());
            DsMap_AddReal(map, "success", success ? 1 : 0);
            // A failed upload reports 0 here even if the payload's changed flag is set.
            DsMap_AddReal(map, "updated", success && r->changed != 0 ? 1 : 0);
            DsMap_AddReal(map, "post_id", self->postId);
            DsMap_AddReal(map, "score", r->score);
            Storefront_PostEvent(map);
        }
        // Has to be the last step: the call result is a member and goes with the handler.
        delete self;
    }
};

// Puts a backslash before quotes and backslashes, because player names are pasted into the
// hand-built entries text. A player called Al"x comes out as Al\"x and does not end the string
// early.
std::string EscapeName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Answers a download that cannot deliver. The keys are those of a successful event, but status is
// -1 instead of 0, and lb_name and entries are numbers instead of texts, so a script has to test
// status first.
void PostDownloadFailure(int32_t requestId)
{
    const int32_t map = Storefront_EventMap("leaderboard_download");
    DsMap_AddReal(map, "id", requestId);
    DsMap_AddReal(map, "status", -1);
    DsMap_AddReal(map, "lb_name", 0);
    DsMap_AddReal(map, "num_entries", 0);
    DsMap_AddReal(map, "entries", 0);
    Storefront_PostEvent(map);
}

// Waits for one download's answer and builds one text of all its rows, which goes out under the
// "entries" key of a single event.
struct DownloadHandler : StorefrontOneShot {
    int32_t requestId;
    StorefrontCallResult result{kSF_LeaderboardScoresDownloaded, &OnResult, this};
    explicit DownloadHandler(int32_t id) : requestId(id) {}

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<DownloadHandler*>(context);
        const auto* r = Storefront_Payload<SF_LeaderboardDownloaded>(data, size, "score download");
        // A missing or wrongly sized payload is treated like a failed transfer, so the game still
        // gets an event for the id it was given.
        if (ioFailure != 0 || r == nullptr) {
            g_pDebugConsole->Output("Download leaderboard scores: IO Failure\n");
            PostDownloadFailure(self->requestId);
            delete self;
            return;
        }
        // Bounded before it drives the loop: 250 rows become 100, and a negative count becomes 0
        // and gives an empty list.
        const int32_t count = std::clamp(r->count, 0, kMaxEntries);
        const std::string name = Storefront_Text(g_SF.SF_Stats_GetLeaderboardName(Stats(), r->leaderboard),
                                                 kNameField);
        g_pDebugConsole->Output("got scores for lb:%s %d entries\n", name.c_str(), int(count));
        std::string text = "{\n\"entries\": [\n";
        for (int32_t i = 0; i < count; ++i) {
            SF_LeaderboardEntry entry{};
            int32_t details[kMaxDetails] = {};
            // A row that cannot be read is reset to zeros and not skipped, so the text has exactly
            // as many rows as num_entries says.
            if (!g_SF.SF_Stats_GetDownloadedEntry(Stats(), r->entries, i, &entry, details, kMaxDetails))
                entry = {};
            // The library's count of detail words is held to the size of the array above before it
            // is used as a loop limit.
            const int32_t detailCount = std::clamp(entry.details, 0, kMaxDetails);
            const std::string player =
                EscapeName(Storefront_Text(g_SF.SF_Friends_GetFriendPersonaName(g_SFInterfaces.friends, entry.user)));
            // With two values of 11 characters, such as -2147483648, the text is 44 characters
            // long, so 64 bytes are enough.
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d", int(entry.score),
                          int(entry.rank));
            text += "{ \"name\":\"" + player + numbers;
            if (detailCount > 0) {
                // The extra byte is for the terminator, since the result is read back as a C
                // string below.
                std::vector<char> encoded(Base64_EncodedLength(size_t(detailCount) * 4) + 1);
                uint8_t bytes[kMaxDetails * 4];
                // Words are split low byte first, the reverse of the packing in Upload: 0x04030201
                // gives the bytes 1, 2, 3, 4 on a machine of either byte order.
                for (int32_t w = 0; w < detailCount; ++w)
                    for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = uint8_t(uint32_t(details[w]) >> (8 * b));
                Base64_Encode(bytes, size_t(detailCount) * 4, encoded.data());
                text += ", \"data\":\"" + std::string(encoded.data()) + "\"";
            }
            // The last row gets no comma, because JSON does not allow one before the closing
            // bracket.
            text += i + 1 < count ? " },\n" : " }\n";
        }
        text += "]}";
        const int32_t map = Storefront_EventMap("leaderboard_download");
        DsMap_AddReal(map, "id", self->requestId);
        DsMap_AddReal(map, "status", 0);
        DsMap_AddString(map, "lb_name", name.c_str());
        DsMap_AddReal(map, "num_entries", count);
        DsMap_AddString(map, "entries", text.c_str());
        Storefront_PostEvent(map);
        delete self;
    }
};

// Looks up one leaderboard name. It keeps the arguments of its call, so that after an IO failure
// the same call can be made again.
struct FindHandler : StorefrontOneShot {
    std::string name;
    bool create;
    int32_t sort, display;
    StorefrontCallResult result{kSF_LeaderboardFindResult, &OnResult, this};
    FindHandler(std::string board, bool isCreate, int32_t sortMethod, int32_t displayType)
        : name(std::move(board)), create(isCreate), sort(sortMethod), display(displayType)
    {
    }

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<FindHandler*>(context);
        // Searched by name because the slot may have moved since the call was made. Without a slot
        // there is nowhere to put the handle.
        LeaderboardSlot* slot = FindSlot(self->name);
        if (slot == nullptr) {
            g_pDebugConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", self->name.c_str());
            delete self;
            return;
        }
        const auto* r = Storefront_Payload<SF_LeaderboardFind>(data, size, "leaderboard find");
        if (ioFailure != 0 || r == nullptr) {
            g_pDebugConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", self->name.c_str());
            const uint64_t call = self->create ? g_SF.SF_Stats_FindOrCreateLeaderboard(Stats(), self->name.c_str(),
                                                                                      self->sort, self->display)
                                               : g_SF.SF_Stats_FindLeaderboard(Stats(), self->name.c_str());
            // The same handler now waits for the new call, so this path must return without
            // deleting it. The slot stays unfound and the waiting requests stay queued.
            self->result.Bind(call);
            return;
        }
        if (r->found != 0) {
            g_pDebugConsole->Output("found leaderboard: %s\n", self->name.c_str());
            slot->handle = r->leaderboard;
            slot->found = true;
            // Can go before the queue is sent, since SendPending works from s_slots and s_pending
            // and needs nothing from this object.
            delete self;
            SendPending();
            return;
        }
        g_pDebugConsole->Output("Failed to find leaderboard \"%s\"\n", self->name.c_str());
        // The board does not exist, so the requests waiting for it leave the queue. A download is
        // answered with a failure event first, because the game is holding its request id.
        for (auto it = s_pending.begin(); it != s_pending.end();) {
            if (it->name != self->name) {
                ++it;
                continue;
            }
            if (!it->upload) PostDownloadFailure(it->requestId);
            it = s_pending.erase(it);
        }
        *slot = std::move(s_slots.back());
        // The last slot has been moved into the gap, which is cheaper than shifting the rest; the
        // order of slots has no meaning. A later request for the name starts a new find.
        s_slots.pop_back();
        delete self;
    }
};

// Expects a slot that is already in s_slots, since the answer is matched to it by name. The sort
// and display values are passed on only when creating.
void IssueFind(LeaderboardSlot& slot, bool create, int32_t sort, int32_t display)
{
    auto* handler = new FindHandler(slot.name, create, sort, display);
    handler->result.Bind(create ? g_SF.SF_Stats_FindOrCreateLeaderboard(Stats(), slot.name.c_str(), sort, display)
                                : g_SF.SF_Stats_FindLeaderboard(Stats(), slot.name.c_str()));
}

// The handle of a found leaderboard; 0 while it is being found (a find is
// started for a name met for the first time).
uint64_t FindLeaderboard(const std::string& name)
{
    // A name already in the table starts no second find, so three uploads in a row to a new board
    // cost one find and wait together.
    if (const LeaderboardSlot* slot = FindSlot(name)) return slot->found ? slot->handle : 0;
    s_slots.push_back(LeaderboardSlot{0, name, false, false});
    IssueFind(s_slots.back(), false, 0, 0);
    return 0;
}

// Without details the library is given a null pointer and a count of 0. The new handler belongs to
// itself from here on.
void SendUpload(uint64_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details, int32_t postId)
{
    auto* handler = new UploadHandler(postId);
    handler->result.Bind(g_SF.SF_Stats_UploadScore(Stats(), handle, method, score,
                                                   details.empty() ? nullptr : details.data(),
                                                   int32_t(details.size())));
}

void SendDownload(uint64_t handle, int32_t kind, int32_t start, int32_t end, int32_t requestId)
{
    auto* handler = new DownloadHandler(requestId);
    handler->result.Bind(g_SF.SF_Stats_DownloadEntries(Stats(), handle, kind, start, end));
}

// Called after a board has been found. It walks the whole queue and sends each request whose board
// has a handle, leaving the others in place. The walk starts at the front, so the newest request
// goes out first.
void SendPending()
{
    for (auto it = s_pending.begin(); it != s_pending.end();) {
        const LeaderboardSlot* slot = FindSlot(it->name);
        if (slot == nullptr || !slot->found) {
            ++it;
            continue;
        }
        const std::string name = Storefront_Text(g_SF.SF_Stats_GetLeaderboardName(Stats(), slot->handle), kNameField);
        if (it->upload) {
            g_pDebugConsole->Output("Sending queued LB post: %s, %d \n", name.c_str(), int(it->score));
            SendUpload(slot->handle, 1, it->score, it->details, it->postId);
        } else {
            g_pDebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", it->name.c_str(),
                                    int(it->requestId), int(it->kind), int(it->start), int(it->end));
            SendDownload(slot->handle, it->kind, it->start, it->end, it->requestId);
        }
        // Erased only after its fields have been used; erase returns the next entry, so the loop
        // does not advance by itself here.
        it = s_pending.erase(it);
    }
}

bool LoggedOn()
{
    return g_SF.SF_User_LoggedOn(g_SFInterfaces.user);
}

// Returns the post id at once, or -1 when the user is not logged on. The outcome comes later in a
// "leaderboard_upload" event with the same number as "post_id". A negative buffer means no
// details.
int32_t Upload(const char* nameText, int32_t score, int32_t buffer, bool force)
{
    if (!LoggedOn()) {
        g_pDebugConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details;
    if (buffer >= 0) {
        IBuffer* source = Buffer_FromIndex(buffer);
        // An unknown buffer index costs only the details; the score itself is still uploaded.
        if (source == nullptr) {
            g_pDebugConsole->Output("buffer index %d does not exist - no data will be uploaded\n", int(buffer));
        } else {
            // The bytes sent run from the buffer's start to its current position, so a buffer
            // rewound to 0 sends none.
            int32_t bytes = std::clamp(source->m_position, 0, source->m_size);
            if (bytes > kMaxDetailBytes) {
                g_pDebugConsole->Output(
                    "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n",
                    int(bytes));
                bytes = kMaxDetailBytes;
            }
            // Zero-filled so that the padding of the last word is 0. For example, 5 bytes give (5
            // + 3) / 4 = 2 words, and the last three bytes of the second are 0.
            uint8_t block[kMaxDetailBytes] = {};
            if (bytes > 0) std::memcpy(block, source->m_pData, size_t(bytes));
            details.resize(size_t((bytes + 3) / 4));
            for (size_t w = 0; w < details.size(); ++w)
                details[w] = int32_t(uint32_t(block[w * 4]) | uint32_t(block[w * 4 + 1]) << 8 |
                                     uint32_t(block[w * 4 + 2]) << 16 | uint32_t(block[w * 4 + 3]) << 24);
        }
    }
    const std::string name = FieldName(nameText);
    const int32_t postId = s_postId++;
    if (const uint64_t handle = FindLeaderboard(name)) {
        SendUpload(handle, force ? 2 : 1, score, details, postId);
    } else {
        PendingRequest request;
        request.name = name;
        request.upload = true;
        request.score = score;
        request.postId = postId;
        request.details = std::move(details);
        s_pending.push_front(std::move(request));
    }
    return postId;
}

// Returns a request id at once, and the rows follow in a "leaderboard_download" event with that
// id. When the user is not logged on it returns -1 and no event follows.
int32_t Download(const char* nameText, int32_t kind, int32_t start, int32_t end)
{
    if (!LoggedOn()) {
        g_pDebugConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    const int32_t requestId = Service_TakeRequestId();
    const std::string name = FieldName(nameText);
    if (const uint64_t handle = FindLeaderboard(name)) {
        SendDownload(handle, kind, start, end, requestId);
    } else {
        PendingRequest request;
        request.name = name;
        request.kind = kind;
        request.start = start;
        request.end = end;
        request.requestId = requestId;
        s_pending.push_front(std::move(request));
    }
    return requestId;
}

// ---- builtins ----

using Args = BuiltinArgs;

// Shared body of setting and clearing an achievement. The pointers in g_SF are filled at run time
// and cannot be template arguments, hence the two small wrappers below.
template <bool (*Call)(void*, const char*)> void F_AchievementCall(RValue& result, CInstance*, CInstance*, int argc,
                                                                    RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const char* name = VVGetString(Args(argc, argv), 0);
    bool ok = s_received && Call(Stats(), name);
    if (ok) s_changed = true;
    RValue_SetReal(&result, ok ? 1 : 0);
}

bool SetAchievement(void* self, const char* name)
{
    return g_SF.SF_Stats_SetAchievement(self, name);
}

bool ClearAchievement(void* self, const char* name)
{
    return g_SF.SF_Stats_ClearAchievement(self, name);
}

// A locked achievement, a failed lookup and values not yet received all give 0; -1 means that the
// layer is off.
void F_GetAchievement(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const char* name = VVGetString(Args(argc, argv), 0);
    bool unlocked = false;
    const bool ok = s_received && g_SF.SF_Stats_GetAchievement(Stats(), name, &unlocked);
    RValue_SetReal(&result, ok && unlocked ? 1 : 0);
}

// Common end of the statistic setters. Success only marks the change, so several setters in one
// step lead to a single store in the next update.
void Changed(RValue& result, bool ok)
{
    if (ok) s_changed = true;
    RValue_SetReal(&result, ok ? 1 : 0);
}

void F_SetStatInt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t value = VVGetInt32(args, 1);
    Changed(result, s_received && g_SF.SF_Stats_SetInt(Stats(), name, value));
}

void F_SetStatFloat(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const double value = VVGetReal(args, 1);
    Changed(result, s_received && g_SF.SF_Stats_SetFloat(Stats(), name, float(value)));
}

void F_SetStatAvgRate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const double count = VVGetReal(args, 1);
    const double duration = VVGetReal(args, 2);
    Changed(result, s_received && g_SF.SF_Stats_UpdateAvgRate(Stats(), name, float(count), duration));
}

// 0 can be the stored value or a failed read; steam_stats_ready tells a script whether the values
// have arrived.
void F_GetStatInt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const char* name = VVGetString(Args(argc, argv), 0);
    int32_t value = 0;
    RValue_SetReal(&result, s_received && g_SF.SF_Stats_GetInt(Stats(), name, &value) ? value : 0);
}

void F_GetStatFloat(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const char* name = VVGetString(Args(argc, argv), 0);
    float value = 0;
    RValue_SetReal(&result, s_received && g_SF.SF_Stats_GetFloat(Stats(), name, &value) ? double(value) : 0.0);
}

// Gives the script no result, so it tests the layer's flag itself instead of calling
// Storefront_Off, which would write one.
template <bool AchievementsToo> void F_ResetAll(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (!g_bStorefrontInitialised || !s_received || Stats() == nullptr) return;
    (void)g_SF.SF_Stats_ResetAll(Stats(), AchievementsToo);
    s_changed = true;
}

void F_StatsReady(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, s_received ? 1 : 0);
}

// The answer 1 means that the board is known or has been asked for, not that it exists yet. A
// board already found causes no further call.
void F_CreateLeaderboard(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const std::string name = FieldName(VVGetString(args, 0));
    const int32_t sort = VVGetInt32(args, 1);
    const int32_t display = VVGetInt32(args, 2);
    if (!LoggedOn()) {
        g_pDebugConsole->Output("Create leaderboard failed: must be logged on\n");
        RValue_SetReal(&result, 0);
        return;
    }
    LeaderboardSlot* slot = FindSlot(name);
    if (slot == nullptr) {
        s_slots.push_back(LeaderboardSlot{0, name, false, true});
        IssueFind(s_slots.back(), true, sort, display);
    } else if (!slot->found && !slot->createRequested) {
        slot->createRequested = true;
        IssueFind(*slot, true, sort, display);
    }
    RValue_SetReal(&result, 1);
}

// Body of the four upload builtins. The force flag comes last, so it is argument 3 after a buffer
// and argument 2 without one.
template <bool WithBuffer, bool WithForce>
void F_UploadScore(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t score = VVGetInt32(args, 1);
    const int32_t buffer = WithBuffer ? VVGetInt32(args, 2) : -1;
    const bool force = WithForce && VVGetBool(args, WithBuffer ? 3 : 2);
    RValue_SetReal(&result, Upload(name, score, buffer, force));
}

// Kind goes to the library unchanged. Kind 2, the friends' scores, takes no range, so its
// arguments 1 and 2 are not read and 0 is passed for both.
template <int32_t Kind> void F_DownloadScores(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t start = Kind == 2 ? 0 : VVGetInt32(args, 1);
    const int32_t end = Kind == 2 ? 0 : VVGetInt32(args, 2);
    RValue_SetReal(&result, Download(name, Kind, start, end));
}

} // namespace

void Storefront_Stats_Init()
{
    // Made before the request at the end, so that its answer finds the received callback
    // registered.
    s_callbacks = new UserStatCallbacks;
    s_slots.clear();
    // Room for 64 boards; one more makes the vector grow and moves the slots.
    s_slots.reserve(64);
    s_received = false;
    s_changed = false;
    // A game's uploads are numbered from 1, whatever a game before it in
    // the process uploaded.
    s_postId = 1;
    g_SF.SF_Stats_RequestCurrent(Stats());
}

// Sends changed statistics in one store call. If the library refuses the call, s_changed stays set
// and the next update tries again.
void Storefront_Stats_Update()
{
    if (!s_received || !s_changed) return;
    g_pDebugConsole->Output("StoreStats called\n");
    if (g_SF.SF_Stats_Store(Stats())) s_changed = false;
}

// Queued requests are dropped without an event. Deleting the callbacks ends their registration, so
// no later statistics news reaches this module.
void Storefront_Stats_Shutdown()
{
    delete s_callbacks;
    s_callbacks = nullptr;
    s_slots.clear();
    s_pending.clear();
}

void Storefront_Stats_Register()
{
    Function_Bind("steam_set_achievement", F_AchievementCall<&SetAchievement>);
    Function_Bind("steam_clear_achievement", F_AchievementCall<&ClearAchievement>);
    Function_Bind("steam_get_achievement", F_GetAchievement);
    Function_Bind("steam_set_stat_int", F_SetStatInt);
    Function_Bind("steam_set_stat_float", F_SetStatFloat);
    Function_Bind("steam_set_stat_avg_rate", F_SetStatAvgRate);
    Function_Bind("steam_get_stat_int", F_GetStatInt);
    Function_Bind("steam_get_stat_float", F_GetStatFloat);
    // Average rates are read with the plain float getter; only setting one needs its own call.
    Function_Bind("steam_get_stat_avg_rate", F_GetStatFloat);
    Function_Bind("steam_reset_all_stats", F_ResetAll<false>);
    Function_Bind("steam_reset_all_stats_achievements", F_ResetAll<true>);
    Function_Bind("steam_stats_ready", F_StatsReady);
    Function_Bind("steam_create_leaderboard", F_CreateLeaderboard);
    Function_Bind("steam_upload_score", F_UploadScore<false, false>);
    Function_Bind("steam_upload_score_ext", F_UploadScore<false, true>);
    Function_Bind("steam_upload_score_buffer", F_UploadScore<true, false>);
    Function_Bind("steam_upload_score_buffer_ext", F_UploadScore<true, true>);
    Function_Bind("steam_download_scores", F_DownloadScores<0>);
    Function_Bind("steam_download_scores_around_user", F_DownloadScores<1>);
    Function_Bind("steam_download_friends_scores", F_DownloadScores<2>);
}
