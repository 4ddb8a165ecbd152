// The flat calls between the runner and the storefront library, which is
// loaded at run time and never linked: every export by name and type, the
// callback and call-result ids and the plain structures they carry. The
// stand-in library the tests build implements the same list. Interfaces are
// opaque pointers the library hands out; every call on one takes it first.
#pragma once

#include <cstdint>

extern "C" {

// A registered callback or call result runs with its context and the
// library's bytes; the runner checks the size before it reads them.
typedef void (*SF_CallbackFn)(void* context, const void* data, int32_t size);
// Takes one argument more than SF_CallbackFn, so the two types cannot stand in for each other.
// SF_RegisterCallResult ties it to a call handle as well as an id, while SF_UnregisterCallResult
// is given the handle and the context but not the id.
typedef void (*SF_CallResultFn)(void* context, const void* data, int32_t size, int32_t ioFailure);
// There is no context argument, so a handler cannot be handed its object and has to reach any
// state through globals or statics.
typedef void (*SF_WarningFn)(int32_t severity, const char* text);

// Callback ids (posted whenever the library has news) and call-result ids
// (one answer to one call handle).
enum : int32_t {
    // Each value is written out, so adding or moving a line does not renumber the others. The
    // numbers cross to the library as plain int32_t in the id argument of both register calls, so
    // the two sides must be built with the same values.
    kSF_OverlayActivated = 331,
    // The three user stats ids share SF_UserStats, and a callback is not told its id. Neither the
    // bytes nor their size tell them apart, so each needs its own function or context.
    kSF_UserStatsReceived = 1101,
    kSF_UserStatsStored = 1102,
    kSF_UserAchievementStored = 1103,
    // The find has to be answered before scores can be uploaded or downloaded, because both of
    // those calls take the leaderboard handle that SF_LeaderboardFind brings.
    kSF_LeaderboardFindResult = 1104,
    kSF_LeaderboardScoresDownloaded = 1105,
    kSF_LeaderboardScoreUploaded = 1106,
    kSF_FileShareResult = 1307,
    kSF_PublishFileResult = 1309,
    kSF_SubscribeItemResult = 1313,
    kSF_UnsubscribeItemResult = 1315,
    kSF_DownloadUGCResult = 1317,
    // Not to be confused with the subscribe and unsubscribe results above: those carry
    // SF_ItemResult, while this news carries SF_ItemNews, which has no result code. Both have a
    // 32-bit field first, so reading one as the other would take an app id for a result.
    kSF_ItemSubscribed = 1321,
    kSF_ItemUnsubscribed = 1322,
    kSF_ScreenshotRequested = 2302,
    kSF_UGCQueryCompleted = 3401,
    kSF_UGCDetailsResult = 3402,
    kSF_CreateItemResult = 3403,
    kSF_SubmitItemUpdateResult = 3404,
    kSF_ItemInstalled = 3405,
};

// Fixed text fields end inside their arrays; the runner checks that they do.
struct SF_OverlayActivated { uint8_t active; };
// With uint64_t aligned to 8 bytes, gameId fills bytes 0 to 7 and result 8 to 11, and the size is
// rounded up to 16, not 12. Compare sizes with sizeof, not with a sum of the fields.
struct SF_UserStats { uint64_t gameId; int32_t result; };  // received, stored and achievement stored
// Flags in these structures are uint8_t and not bool, so whatever byte the library writes is a
// valid value to read. Test them against zero, not against 1.
struct SF_LeaderboardFind { uint64_t leaderboard; uint8_t found; };
// entries is a handle, not the rows themselves: SF_Stats_GetDownloadedEntry takes it with an index
// and copies out one row at a time, count of them in all.
struct SF_LeaderboardDownloaded { uint64_t leaderboard; uint64_t entries; int32_t count; };
// The order of the fields is part of the contract. With 8-byte alignment 7 padding bytes follow
// success, leaderboard starts at 8, score at 16 and changed at 20, and the size is 24; moving a
// field on one side only would garble the rest.
struct SF_LeaderboardUploaded { uint8_t success; uint64_t leaderboard; int32_t score; uint8_t changed; };
// Filled through a pointer by SF_Stats_GetDownloadedEntry, not sent to a callback, so no size
// comes with it to compare and both sides must agree on the layout beforehand. The details field
// is a single number; the detail values go to that call's separate array, whose room is given by
// maxDetails.
struct SF_LeaderboardEntry { uint64_t user; int32_t rank; int32_t score; int32_t details; uint64_t ugc; };
// Holds nothing but the code, so a handler that needs to know which file was meant has to keep
// that with its context.
struct SF_Result { int32_t result; };  // file share and publish
// After a create, file is the id that SF_UGC_StartItemUpdate takes, so the first update of a new
// item has to wait for this answer.
struct SF_ItemResult { int32_t result; uint64_t file; uint8_t agreement; };  // create, update, (un)subscribe
struct SF_ItemNews { uint32_t appId; uint64_t file; };  // subscribed, unsubscribed, installed
// fileName holds at most 259 bytes of text and the terminator. With 8-byte alignment it runs from
// byte 24 to 283, and the size is rounded up from 284 to 288.
struct SF_DownloadUGC { int32_t result; uint64_t handle; uint32_t appId; int32_t size; char fileName[260]; };
// The items are not in here: SF_UGC_GetQueryResult copies them out one by one from the query
// handle, so SF_UGC_ReleaseQuery belongs after the last read. Queries are created for one page, so
// total may be larger than returned.
struct SF_QueryCompleted { uint64_t query; int32_t result; uint32_t returned; uint32_t total; uint8_t cached; };
// One item in full. It travels inside SF_DetailsResult, where a size comes with it, and is also
// written through a pointer by SF_UGC_GetQueryResult, where none does. With 8-byte alignment it
// takes 9776 bytes, so copies and arrays of it weigh on the stack.
struct SF_UGCDetails {
    uint64_t file;
    // The item's own code, separate from the one in SF_QueryCompleted, so it needs its own check
    // for each item read from a query.
    int32_t result;
    int32_t fileType;
    // Both calls that create a query take this same pair of app ids, creator first. They are
    // separate values and must not be swapped.
    uint32_t creatorApp;
    uint32_t consumerApp;
    // At most 128 bytes of text and the terminator. The limit counts bytes, so text in a
    // multi-byte encoding such as UTF-8 fits fewer characters.
    char title[129];
    // At most 7999 bytes of text. The array ends at byte 8153, so with 8-byte alignment 7 padding
    // bytes follow and owner starts at 8160.
    char description[8000];
    uint64_t owner;
    uint32_t created, updated, added;
    int32_t visibility;
    uint8_t banned, accepted, tagsTruncated;
    // The tags come as one string of at most 1024 bytes, while SF_UGC_SetItemTags takes an array
    // of pointers and a count, so this field cannot be passed back as it is. When tagsTruncated is
    // set, a tag not found here may still belong to the item.
    char tags[1025];
    // Handles to the contents, not the contents: SF_Storage_UGCDownloadToLocation takes such a
    // handle with a path, and SF_DownloadUGC reports the outcome.
    uint64_t fileHandle, previewHandle;
    char fileName[260];
    // Signed 32-bit sizes, so they reach 2147483647 at most, whereas SF_UGC_GetItemInstallInfo
    // reports its size in 64 bits. Widen these before adding or comparing the two.
    int32_t fileSize, previewSize;
    char url[256];
    uint32_t votesUp, votesDown;
    float score;
    // Ends at byte 9772; 4 padding bytes bring the size to a multiple of 8.
    uint32_t children;
};
// details comes first, so the start of the data is also the start of the item. cached follows the
// whole record, so a change to any array length in SF_UGCDetails can move it.
struct SF_DetailsResult { SF_UGCDetails details; uint8_t cached; };

// Every export: name, result type and parameters. The loader resolves them in
// this order; one missing leaves the layer off.
#define SF_EXPORTS(X)                                                                                         \
    X(SF_Init, bool, (void))                                                                                  \
    X(SF_InitSafe, bool, (void))                                                                              \
    X(SF_Client, void*, (void))                                                                               \
    X(SF_RunCallbacks, void, (void))                                                                          \
    X(SF_Shutdown, void, (void))                                                                              \
    X(SF_GetUser, int32_t, (void))                                                                            \
    X(SF_GetPipe, int32_t, (void))                                                                            \
    X(SF_RegisterCallback, void, (int32_t id, SF_CallbackFn fn, void* context))                               \
    X(SF_UnregisterCallback, void, (int32_t id, void* context))                                               \
    X(SF_RegisterCallResult, void, (uint64_t call, int32_t id, SF_CallResultFn fn, void* context))            \
    X(SF_UnregisterCallResult, void, (uint64_t call, void* context))                                          \
    X(SF_Client_GetInterface, void*, (void* client, int32_t user, int32_t pipe, const char* version))         \
    X(SF_Client_SetWarningHook, void, (void* client, SF_WarningFn hook))                                      \
    X(SF_User_LoggedOn, bool, (void* self))                                                                   \
    X(SF_User_GetId, uint64_t, (void* self))                                                                  \
    X(SF_Utils_GetAppId, uint32_t, (void* self))                                                              \
    X(SF_Utils_IsOverlayEnabled, bool, (void* self))                                                          \
    X(SF_Friends_GetPersonaName, const char*, (void* self))                                                   \
    X(SF_Friends_GetFriendPersonaName, const char*, (void* self, uint64_t user))                              \
    X(SF_Friends_RequestUserInformation, bool, (void* self, uint64_t user, bool namesOnly))                   \
    X(SF_Friends_ActivateOverlay, void, (void* self, const char* dialog))                                     \
    X(SF_Friends_ActivateOverlayToUser, void, (void* self, const char* dialog, uint64_t user))                \
    X(SF_Friends_ActivateOverlayToWebPage, void, (void* self, const char* url))                               \
    X(SF_Friends_ActivateOverlayToStore, void, (void* self, uint32_t appId, int32_t flag))                    \
    X(SF_Apps_GetCurrentGameLanguage, const char*, (void* self))                                              \
    X(SF_Apps_GetAvailableGameLanguages, const char*, (void* self))                                           \
    X(SF_Screenshots_Hook, void, (void* self, bool hook))                                                     \
    X(SF_Screenshots_AddToLibrary, uint32_t, (void* self, const char* file, const char* thumb, int32_t w,     \
                                               int32_t h))                                                    \
    X(SF_Stats_RequestCurrent, bool, (void* self))                                                            \
    X(SF_Stats_GetInt, bool, (void* self, const char* name, int32_t* value))                                  \
    X(SF_Stats_GetFloat, bool, (void* self, const char* name, float* value))                                  \
    X(SF_Stats_SetInt, bool, (void* self, const char* name, int32_t value))                                   \
    X(SF_Stats_SetFloat, bool, (void* self, const char* name, float value))                                   \
    X(SF_Stats_UpdateAvgRate, bool, (void* self, const char* name, float count, double duration))             \
    X(SF_Stats_GetAchievement, bool, (void* self, const char* name, bool* unlocked))                          \
    X(SF_Stats_SetAchievement, bool, (void* self, const char* name))                                          \
    X(SF_Stats_ClearAchievement, bool, (void* self, const char* name))                                        \
    X(SF_Stats_Store, bool, (void* self))                                                                     \
    X(SF_Stats_ResetAll, bool, (void* self, bool achievementsToo))                                            \
    X(SF_Stats_FindLeaderboard, uint64_t, (void* self, const char* name))                                     \
    X(SF_Stats_FindOrCreateLeaderboard, uint64_t, (void* self, const char* name, int32_t sort,                \
                                                    int32_t display))                                         \
    X(SF_Stats_GetLeaderboardName, const char*, (void* self, uint64_t leaderboard))                           \
    X(SF_Stats_UploadScore, uint64_t, (void* self, uint64_t leaderboard, int32_t method, int32_t score,       \
                                       const int32_t* details, int32_t count))                                \
    X(SF_Stats_DownloadEntries, uint64_t, (void* self, uint64_t leaderboard, int32_t kind, int32_t start,     \
                                           int32_t end))                                                      \
    X(SF_Stats_GetDownloadedEntry, bool, (void* self, uint64_t entries, int32_t index,                        \
                                          SF_LeaderboardEntry* entry, int32_t* details, int32_t maxDetails))  \
    X(SF_Storage_FileWrite, bool, (void* self, const char* name, const void* data, int32_t size))             \
    X(SF_Storage_FileRead, int32_t, (void* self, const char* name, void* data, int32_t size))                 \
    X(SF_Storage_FileForget, bool, (void* self, const char* name))                                            \
    X(SF_Storage_FileDelete, bool, (void* self, const char* name))                                            \
    X(SF_Storage_FileShare, uint64_t, (void* self, const char* name))                                         \
    X(SF_Storage_SetSyncPlatforms, bool, (void* self, const char* name, int32_t platforms))                   \
    X(SF_Storage_FileExists, bool, (void* self, const char* name))                                            \
    X(SF_Storage_FilePersisted, bool, (void* self, const char* name))                                         \
    X(SF_Storage_GetFileSize, int32_t, (void* self, const char* name))                                        \
    X(SF_Storage_GetQuota, bool, (void* self, int32_t* total, int32_t* available))                            \
    X(SF_Storage_IsCloudEnabledForAccount, bool, (void* self))                                                \
    X(SF_Storage_IsCloudEnabledForApp, bool, (void* self))                                                    \
    X(SF_Storage_PublishWorkshopFile, uint64_t, (void* self, const char* file, const char* preview,           \
                                                 uint32_t appId, const char* title, const char* description,  \
                                                 int32_t visibility, int32_t fileType))                       \
    X(SF_Storage_UGCDownloadToLocation, uint64_t, (void* self, uint64_t handle, const char* path,             \
                                                   uint32_t priority))                                        \
    X(SF_UGC_CreateItem, uint64_t, (void* self, uint32_t appId, int32_t fileType))                            \
    X(SF_UGC_StartItemUpdate, uint64_t, (void* self, uint32_t appId, uint64_t file))                          \
    X(SF_UGC_SetItemTitle, bool, (void* self, uint64_t update, const char* text))                             \
    X(SF_UGC_SetItemDescription, bool, (void* self, uint64_t update, const char* text))                       \
    X(SF_UGC_SetItemVisibility, bool, (void* self, uint64_t update, int32_t visibility))                      \
    X(SF_UGC_SetItemTags, bool, (void* self, uint64_t update, const char* const* tags, int32_t count))        \
    X(SF_UGC_SetItemContent, bool, (void* self, uint64_t update, const char* folder))                         \
    X(SF_UGC_SetItemPreview, bool, (void* self, uint64_t update, const char* file))                           \
    X(SF_UGC_SubmitItemUpdate, uint64_t, (void* self, uint64_t update, const char* note))                     \
    X(SF_UGC_GetItemUpdateProgress, int32_t, (void* self, uint64_t update, uint64_t* done, uint64_t* total))  \
    X(SF_UGC_SubscribeItem, uint64_t, (void* self, uint64_t file))                                            \
    X(SF_UGC_UnsubscribeItem, uint64_t, (void* self, uint64_t file))                                          \
    X(SF_UGC_GetNumSubscribedItems, uint32_t, (void* self))                                                   \
    X(SF_UGC_GetSubscribedItems, uint32_t, (void* self, uint64_t* files, uint32_t max))                       \
    X(SF_UGC_GetItemState, uint32_t, (void* self, uint64_t file))                                             \
    X(SF_UGC_GetItemInstallInfo, bool, (void* self, uint64_t file, uint64_t* size, char* folder,              \
                                        int32_t folderSize, uint32_t* stamp))                                 \
    X(SF_UGC_GetItemDownloadInfo, bool, (void* self, uint64_t file, uint64_t* done, uint64_t* total))         \
    X(SF_UGC_CreateQueryUser, uint64_t, (void* self, uint32_t account, int32_t list, int32_t matching,        \
                                         int32_t sort, uint32_t creatorApp, uint32_t consumerApp,             \
                                         uint32_t page))                                                      \
    X(SF_UGC_CreateQueryAll, uint64_t, (void* self, int32_t query, int32_t matching, uint32_t creatorApp,     \
                                        uint32_t consumerApp, uint32_t page))                                 \
    X(SF_UGC_SetCloudFileNameFilter, bool, (void* self, uint64_t query, const char* text))                    \
    X(SF_UGC_SetMatchAnyTag, bool, (void* self, uint64_t query, bool any))                                    \
    X(SF_UGC_SetSearchText, bool, (void* self, uint64_t query, const char* text))                             \
    X(SF_UGC_SetRankedByTrendDays, bool, (void* self, uint64_t query, uint32_t days))                         \
    X(SF_UGC_AddRequiredTag, bool, (void* self, uint64_t query, const char* tag))                             \
    X(SF_UGC_AddExcludedTag, bool, (void* self, uint64_t query, const char* tag))                             \
    X(SF_UGC_SetReturnLongDescription, bool, (void* self, uint64_t query, bool on))                           \
    X(SF_UGC_SetReturnTotalOnly, bool, (void* self, uint64_t query, bool on))                                 \
    X(SF_UGC_SetAllowCachedResponse, bool, (void* self, uint64_t query, uint32_t maxAge))                     \
    X(SF_UGC_SendQuery, uint64_t, (void* self, uint64_t query))                                               \
    X(SF_UGC_GetQueryResult, bool, (void* self, uint64_t query, uint32_t index, SF_UGCDetails* details))      \
    X(SF_UGC_ReleaseQuery, bool, (void* self, uint64_t query))                                                \
    X(SF_UGC_RequestDetails, uint64_t, (void* self, uint64_t file, uint32_t maxAge))

// The parameter list arrives with its own parentheses, which keeps its commas from splitting the
// macro's arguments: the entry for SF_GetUser becomes int32_t SF_GetUser (void);.
#define SF_DECLARE(name, result, params) result name params;
// Has to stand after the function types and structures, since the parameters name them, and inside
// extern "C", so that the exports have plain unmangled names to look up. A declaration alone needs
// no linking, but calling one of these names directly would; calls have to go through the pointers
// resolved at run time.
SF_EXPORTS(SF_DECLARE)
#undef SF_DECLARE

} // extern "C"
