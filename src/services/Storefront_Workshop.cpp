// Workshop items: creating an item and uploading an update of it, following
// the upload, subscribing, listing subscriptions with their install and
// download state, downloading a shared file into the save area, the news of
// items subscribed, unsubscribed and installed (installed folders join the
// read whitelist), and queries of items with their details.
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Tables.h"
#include "data/LoadSave.h"
#include "data/Save_Area.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "services/Service_Async.h"
#include "services/Storefront_Main.h"

namespace {

// Connects the game's workshop builtins to the storefront's UGC interface. A builtin whose answer
// comes later takes a request id, binds a heap handler to the library's call and returns the id;
// the handler then posts an event map with that id and deletes itself. The other builtins answer
// at once, some by filling a map or list that the script supplies. Three callbacks bring news of
// items, and an installed item's folder is put on g_ReadWhitelist before the game hears of it.
// Init creates the callbacks and does the same for the items already subscribed.
constexpr uint32_t kStateLegacy = 2, kStateInstalled = 4, kStateNeedsUpdate = 8, kStateDownloading = 16,
                   kStateDownloadPending = 32;
// Indexed by the library's status code, so the order matters: 3 gives "UploadingContent".
// F_UpdateProgress checks the range before it indexes.
constexpr const char* kUpdateStatus[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                         "UploadingPreviewFile", "CommittingChanges"};

void* UGC()
{
    return g_SFInterfaces.ugc;
}

// Lets the game read files from an item's folder. It may be called again for the same item, as a
// folder already covered by the whitelist is not added twice.
void WhitelistFolder(const char* folderText, uint32_t state)
{
    std::string path = folderText;
    // For a legacy item the reported path is reduced to its directory part, so for a path ending
    // in a file name it is the folder holding that file that gets whitelisted.
    if ((state & kStateLegacy) != 0) path = File_GetDirectoryPart(path.c_str());
    if (LoadSave_IsUnderWhitelistedFolder(g_ReadWhitelist, path)) return;
    g_pDebugConsole->Output("Adding Workshop Item to whitelist: %s\n", path.c_str());
    LoadSave_AddToWhitelist(g_ReadWhitelist, path.c_str(), true);
}

// Asks the library for an item's state and folder and whitelists the folder. An item without
// install information, such as one subscribed but not yet downloaded, is left alone.
void WhitelistItem(uint64_t file)
{
    const uint32_t state = g_SF.SF_UGC_GetItemState(UGC(), file);
    char folder[1024] = {};
    uint64_t size = 0;
    uint32_t stamp = 0;
    if (g_SF.SF_UGC_GetItemInstallInfo(UGC(), file, &size, folder, int32_t(sizeof folder), &stamp))
        WhitelistFolder(Storefront_FieldText(folder, sizeof folder).c_str(), state);
}

// ---- results with an event ----

struct ItemHandler : StorefrontOneShot {
    int32_t requestId;
    // Chooses both how the answer is read and which event type is posted.
    int32_t kind;  // the call-result id
    // Path given by the script, set for downloads only; it is handed back in the event.
    std::string destination;
    StorefrontCallResult result;

    // The call result is declared last, so the other members are already set when it receives this
    // object's address.
    ItemHandler(int32_t id, int32_t resultId, std::string dest)
        : requestId(id), kind(resultId), destination(std::move(dest)), result(resultId, &OnResult, this)
    {
    }

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<ItemHandler*>(context);
        if (self->kind == kSF_DownloadUGCResult) self->Download(data, size, ioFailure);
        else self->Item(data, size, ioFailure);
        // The one place where the handler ends, after either kind of answer; Item and Download
        // must not delete it themselves.
        delete self;
    }

    // Posts the event for creating, updating, subscribing and unsubscribing. The request id in the
    // map lets the script match it to the number the builtin returned.
    void Item(const void* data, int32_t size, int32_t ioFailure)
    {
        const auto* r = Storefront_Payload<SF_ItemResult>(data, size, "workshop item result");
        const SF_ItemResult empty{};
        // A payload that failed the size check is replaced by an all-zero one, so the fields below
        // can be read without a test each. The address of the replacement marks the case, and the
        // event then reports result 0.
        if (r == nullptr) r = &empty;
        const char* type = kind == kSF_CreateItemResult         ? "ugc_create_item"
                           : kind == kSF_SubmitItemUpdateResult ? "ugc_update_item"
                           : kind == kSF_SubscribeItemResult    ? "ugc_subscribe_item"
                                                                : "ugc_unsubscribe_item";
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddReal(map, "id", requestId);
        DsMap_AddString(map, "event_type", type);
        DsMap_AddReal(map, "result", ioFailure != 0 || r == &empty ? 0 : r->result);
        // The agreement flag is added only for creating and updating an item; scripts will not
        // find the key in the two subscription events.
        if (kind == kSF_CreateItemResult || kind == kSF_SubmitItemUpdateResult)
            DsMap_AddReal(map, "legal_agreement_required", r->agreement != 0 ? 1 : 0);
        // An update's event carries no item id, so the script has to remember which item the
        // request was for.
        if (kind != kSF_SubmitItemUpdateResult) DsMap_AddInt64(map, "published_file_id", int64_t(r->file));
        Storefront_PostEvent(map);
    }

    // Posts the event for a finished or failed file download. The keys are the same in both cases;
    // without a payload the file name is empty, and the result and the handle are 0.
    void Download(const void* data, int32_t size, int32_t ioFailure)
    {
        const auto* r = Storefront_Payload<SF_DownloadUGC>(data, size, "workshop download result");
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddReal(map, "id", requestId);
        DsMap_AddString(map, "event_type", "ugc_download");
        DsMap_AddReal(map, "result", ioFailure != 0 || r == nullptr ? 0 : r->result);
        const std::string original = r != nullptr ? Storefront_FieldText(r->fileName, sizeof r->fileName) : "";
        DsMap_AddString(map, "original_filename", original.c_str());
        DsMap_AddString(map, "dest_filename", destination.c_str());
        DsMap_AddInt64(map, "ugc_handle", r != nullptr ? int64_t(r->handle) : 0);
        Storefront_PostEvent(map);
    }
};

// Common end of the builtins that start an item call. The library call has already been made when
// this runs, because it is an argument; here it gets its handler and the id that both the script
// and the event will carry.
int32_t IssueItemCall(int32_t resultId, uint64_t call, std::string destination = {})
{
    const int32_t id = Service_TakeRequestId();
    auto* handler = new ItemHandler(id, resultId, std::move(destination));
    handler->result.Bind(call);
    return id;
}

// The details of one item into a map (a key present keeps its value).
void AddDetails(int32_t map, const SF_UGCDetails& d)
{
    // Ids and handles are added as 64-bit integers, since a real represents whole numbers exactly
    // only up to 2^53.
    DsMap_AddInt64(map, "published_file_id", int64_t(d.file));
    DsMap_AddReal(map, "result", d.result);
    DsMap_AddReal(map, "file_type", d.fileType);
    DsMap_AddReal(map, "creator_app_id", d.creatorApp);
    DsMap_AddReal(map, "consumer_app_id", d.consumerApp);
    // The texts are fixed fields in the library's struct; one that is not terminated inside its
    // field comes out empty instead of being read past its end.
    DsMap_AddString(map, "title", Storefront_FieldText(d.title, sizeof d.title).c_str());
    DsMap_AddString(map, "description", Storefront_FieldText(d.description, sizeof d.description).c_str());
    DsMap_AddInt64(map, "steam_id_owner", int64_t(d.owner));
    DsMap_AddReal(map, "time_created", d.created);
    DsMap_AddReal(map, "time_updated", d.updated);
    DsMap_AddReal(map, "time_added_to_user_list", d.added);
    DsMap_AddReal(map, "visibility", d.visibility);
    DsMap_AddReal(map, "banned", d.banned != 0 ? 1 : 0);
    DsMap_AddReal(map, "accepted_for_use", d.accepted != 0 ? 1 : 0);
    DsMap_AddReal(map, "tags_truncated", d.tagsTruncated != 0 ? 1 : 0);
    DsMap_AddString(map, "tags", Storefront_FieldText(d.tags, sizeof d.tags).c_str());
    DsMap_AddInt64(map, "handle_file", int64_t(d.fileHandle));
    DsMap_AddInt64(map, "handle_preview_file", int64_t(d.previewHandle));
    DsMap_AddString(map, "filename", Storefront_FieldText(d.fileName, sizeof d.fileName).c_str());
    DsMap_AddReal(map, "file_size", d.fileSize);
    DsMap_AddReal(map, "preview_file_size", d.previewSize);
    DsMap_AddString(map, "url", Storefront_FieldText(d.url, sizeof d.url).c_str());
    DsMap_AddReal(map, "votes_up", d.votesUp);
    DsMap_AddReal(map, "votes_down", d.votesDown);
    DsMap_AddReal(map, "score", d.score);
    DsMap_AddReal(map, "num_children", d.children);
    // The low 32 bits of the owner's 64-bit id, which are the account number: 0x0110000100000005
    // gives 5.
    DsMap_AddReal(map, "account_id_owner", int32_t(uint32_t(d.owner)));
}

// Waits for a query's answer and posts all its items in one event, as a list of maps under
// "results_list".
struct QueryHandler : StorefrontOneShot {
    int32_t requestId;
    StorefrontCallResult result{kSF_UGCQueryCompleted, &OnResult, this};
    explicit QueryHandler(int32_t id) : requestId(id) {}

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<QueryHandler*>(context);
        const auto* r = Storefront_Payload<SF_QueryCompleted>(data, size, "workshop query result");
        const SF_QueryCompleted empty{};
        if (r == nullptr) r = &empty;
        // 0 stands for a failed transfer or an unusable payload; otherwise it is the library's own
        // code, and 1 is the one that leads to a list.
        const int32_t result = ioFailure != 0 || r == &empty ? 0 : r->result;
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddReal(map, "id", self->requestId);
        DsMap_AddString(map, "event_type", "ugc_query");
        DsMap_AddReal(map, "result", result);
        DsMap_AddReal(map, "num_results", r->returned);
        DsMap_AddReal(map, "total_matching", r->total);
        DsMap_AddInt64(map, "ugc_query_handle", int64_t(r->query));
        DsMap_AddReal(map, "cached_data", r->cached != 0 ? 1 : 0);
        // Without success or without items there is no "results_list" key at all, so a script has
        // to check for it before use.
        if (result == 1 && r->returned > 0) {
            const int32_t list = DsList_CreateIndex();
            // The list hangs in the event map, and each item map hangs in the list, so the script
            // reaches everything through the one event map.
            DsMap_AddList(map, "results_list", list);
            for (uint32_t i = 0; i < r->returned; ++i) {
                // Allocated on the heap because the struct holds several fixed text fields, which
                // would take a lot of stack. A fresh one for each row also keeps an earlier item's
                // values out of the next.
                auto details = std::make_unique<SF_UGCDetails>();
                // A row that cannot be read is skipped, so the list can be shorter than
                // "num_results".
                if (!g_SF.SF_UGC_GetQueryResult(UGC(), r->query, i, details.get())) continue;
                const int32_t item = DsMap_CreateIndex();
                AddDetails(item, *details);
                DsList_AddMap(list, item);
            }
        }
        // Has to come after the loop, since the rows are read through the query's handle. By the
        // time the script sees "ugc_query_handle" the query has been released, so the number
        // serves only to tell queries apart.
        if (r != &empty) g_SF.SF_UGC_ReleaseQuery(UGC(), r->query);
        Storefront_PostEvent(map);
        delete self;
    }
};

// Waits for the details of a single item. Unlike a query's rows, the details go straight into the
// event map, beside the id and the event type.
struct DetailsHandler : StorefrontOneShot {
    int32_t requestId;
    StorefrontCallResult result{kSF_UGCDetailsResult, &OnResult, this};
    explicit DetailsHandler(int32_t id) : requestId(id) {}

    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<DetailsHandler*>(context);
        const auto* r = Storefront_Payload<SF_DetailsResult>(data, size, "workshop details result");
        // The result comes from inside the details, as this answer has no separate code; 0 covers
        // a failed transfer and a missing payload.
        const int32_t result = ioFailure != 0 || r == nullptr ? 0 : r->details.result;
        const int32_t map = DsMap_CreateIndex();
        DsMap_AddReal(map, "id", self->requestId);
        DsMap_AddString(map, "event_type", "ugc_item_details");
        DsMap_AddReal(map, "result", result);
        DsMap_AddReal(map, "cached_data", r != nullptr && r->cached != 0 ? 1 : 0);
        // Result 1 implies that there is a payload, so r is not null here. The "result" key is
        // already in the map and keeps its value.
        if (result == 1) AddDetails(map, r->details);
        Storefront_PostEvent(map);
        delete self;
    }
};

// ---- news ----

void PostNews(const char* type, uint64_t file)
{
    const int32_t map = Storefront_EventMap(type);
    DsMap_AddInt64(map, "published_file_id", int64_t(file));
    Storefront_PostEvent(map);
}

// Reports a new subscription to the game. The folder is not whitelisted here but in OnInstalled,
// when the item is on disk.
void OnSubscribed(void*, const void* data, int32_t size)
{
    const auto* r = Storefront_Payload<SF_ItemNews>(data, size, "item subscribed");
    // News about another application's items is dropped, as is a payload of the wrong size.
    if (r == nullptr || !Storefront_IsOurApp(r->appId)) return;
    g_pDebugConsole->Output("Storefront UGC - an item was subscribed (%llu)\n", (unsigned long long)r->file);
    PostNews("ugc_item_subscribed", r->file);
}

void OnUnsubscribed(void*, const void* data, int32_t size)
{
    const auto* r = Storefront_Payload<SF_ItemNews>(data, size, "item unsubscribed");
    if (r == nullptr || !Storefront_IsOurApp(r->appId)) return;
    g_pDebugConsole->Output("Storefront UGC - an item was unsubscribed (%llu)\n", (unsigned long long)r->file);
    PostNews("ugc_item_unsubscribed", r->file);
}

void OnInstalled(void*, const void* data, int32_t size)
{
    const auto* r = Storefront_Payload<SF_ItemNews>(data, size, "item installed");
    if (r == nullptr || !Storefront_IsOurApp(r->appId)) return;
    g_pDebugConsole->Output("StorefrontUGC - an item was installed (%llx)\n", (unsigned long long)r->file);
    // Done before the event is posted, so that the game can open the item's files as soon as it
    // handles the event.
    WhitelistItem(r->file);
    PostNews("ugc_item_installed", r->file);
}

struct UGCCallbacks {
    // The registrations last as long as this object, so it is created in Init and deleted in
    // Shutdown and is not a static object.
    StorefrontCallback subscribed{kSF_ItemSubscribed, &OnSubscribed, nullptr};
    StorefrontCallback unsubscribed{kSF_ItemUnsubscribed, &OnUnsubscribed, nullptr};
    StorefrontCallback installed{kSF_ItemInstalled, &OnInstalled, nullptr};
};
UGCCallbacks* s_callbacks = nullptr;

// ---- builtins ----

using Args = BuiltinArgs;

// Item ids and handles are unsigned in the library but travel through scripts as signed 64-bit
// integers; the conversion keeps all the bits in both directions.
uint64_t U64(const Args& args, int at)
{
    return uint64_t(VVGetInt64(args, at));
}

void Answer(RValue& result, bool yes)
{
    RValue_SetReal(&result, yes ? 1 : 0);
}

// Returns a request id; the new item's own id arrives in the "ugc_create_item" event.
void F_CreateItem(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const auto app = uint32_t(VVGetInt32(args, 0));
    const int32_t type = VVGetInt32(args, 1);
    RValue_SetReal(&result, IssueItemCall(kSF_CreateItemResult, g_SF.SF_UGC_CreateItem(UGC(), app, type)));
}

// Opens an update of an item and returns its handle, which the setters and the submit below take
// as their first argument. It is a 64-bit integer because a real could lose low bits of it.
void F_StartItemUpdate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (!g_bStorefrontInitialised) return;
    const Args args(argc, argv);
    const auto app = uint32_t(VVGetInt32(args, 0));
    const uint64_t file = U64(args, 1);
    RValue_SetInt64(&result, int64_t(g_SF.SF_UGC_StartItemUpdate(UGC(), app, file)));
}

// Shared body of the title and description setters. A pointer in g_SF is not a compile-time
// constant, so the wrappers below serve as the template argument.
template <bool (*Call)(void*, uint64_t, const char*)>
void F_SetItemText(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    Answer(result, Call(UGC(), update, VVGetString(args, 1)));
}

bool SetTitle(void* self, uint64_t update, const char* text)
{
    return g_SF.SF_UGC_SetItemTitle(self, update, text);
}
bool SetDescription(void* self, uint64_t update, const char* text)
{
    return g_SF.SF_UGC_SetItemDescription(self, update, text);
}

void F_SetItemVisibility(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    Answer(result, g_SF.SF_UGC_SetItemVisibility(UGC(), update, VVGetInt32(args, 1)));
}

// Sends the strings of the array's first row as the item's tags. Elements of other kinds are
// skipped: ["map", 5, "hard"] sends "map" and "hard".
void F_SetItemTags(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    std::vector<const char*> tags;
    if (const RefArrayRow* row = Array_FirstRow(&args[1])) {
        for (int32_t i = 0; i < row->length; ++i)
            if (RValue_Kind(&row->elements[i]) == VALUE_STRING) {
                // Only pointers are collected, not copies, so the script's array has to stay
                // unchanged until the library call below has returned.
                const char* text = RValue_GetStringPtr(&row->elements[i]);
                tags.push_back(text != nullptr ? text : "");
            }
    }
    // With no usable tag the library is not called and the answer is 0, so an empty array does not
    // clear an item's tags.
    if (tags.empty()) return Answer(result, false);
    Answer(result, g_SF.SF_UGC_SetItemTags(UGC(), update, tags.data(), int32_t(tags.size())));
}

void F_SetItemContent(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    const char* folder = VVGetString(args, 1);
    // The save area is tried first and the game's read location second, so a folder written by the
    // game wins over a shipped one of the same name. The library gets the mapped path, not the
    // script's.
    std::string path = LoadSave_MapSavePath(folder);
    if (!Directory_Exists(path.c_str())) path = LoadSave_MapReadPath(folder);
    if (!Directory_Exists(path.c_str())) {
        g_pDebugConsole->Output("ERROR:failed to find content directory %s\n", folder);
        return Answer(result, false);
    }
    g_pDebugConsole->Output("Found content directory: %s\n", path.c_str());
    const bool ok = g_SF.SF_UGC_SetItemContent(UGC(), update, path.c_str());
    g_pDebugConsole->Output("SetItemContent result=%d\n", ok ? 1 : 0);
    Answer(result, ok);
}

void F_SetItemPreview(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    const char* file = VVGetString(args, 1);
    // An empty path means that the file was not found; the update is then left as it was and the
    // answer is 0.
    const std::string path = LoadSave_FindToRead(file);
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR:failed to find preview file %s\n", file);
        return Answer(result, false);
    }
    g_pDebugConsole->Output("found preview file: %s\n", path.c_str());
    const bool ok = g_SF.SF_UGC_SetItemPreview(UGC(), update, path.c_str());
    g_pDebugConsole->Output("SetItemPreview result=%d\n", ok ? 1 : 0);
    Answer(result, ok);
}

// Sends off everything set on the update handle, together with the change note. The setters only
// prepare the update, so this has to be called last; the outcome comes in an "ugc_update_item"
// event.
void F_SubmitItemUpdate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    const char* note = VVGetString(args, 1);
    RValue_SetReal(&result,
                   IssueItemCall(kSF_SubmitItemUpdateResult, g_SF.SF_UGC_SubmitItemUpdate(UGC(), update, note)));
}

// Meant to be polled while an update is uploading. The map is emptied first, because adding does
// not replace a key, and old numbers would otherwise stay.
void F_UpdateProgress(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t update = U64(args, 0);
    const int32_t map = VVGetInt32(args, 1);
    uint64_t done = 0, total = 0;
    const int32_t status = g_SF.SF_UGC_GetItemUpdateProgress(UGC(), update, &done, &total);
    if (map >= 0) {
        DsMap_ClearIndex(map);
        DsMap_AddReal(map, "status_code", status);
        // Codes 0 to 5 have a name in the table; any other, such as 6 or -1, gives "unknown".
        DsMap_AddString(map, "status_string",
                        status >= 0 && status < int32_t(std::size(kUpdateStatus)) ? kUpdateStatus[status] : "unknown");
        DsMap_AddReal(map, "bytes_processed", double(done));
        DsMap_AddReal(map, "bytes_total", double(total));
    }
    RValue_SetReal(&result, 1);
}

// Only the chosen side of the conditional runs, so one call goes to the library. The result id
// decides the type of the event that follows.
template <bool Subscribe> void F_Subscription(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const uint64_t file = U64(Args(argc, argv), 0);
    RValue_SetReal(&result, Subscribe ? IssueItemCall(kSF_SubscribeItemResult, g_SF.SF_UGC_SubscribeItem(UGC(), file))
                                      : IssueItemCall(kSF_UnsubscribeItemResult,
                                                      g_SF.SF_UGC_UnsubscribeItem(UGC(), file)));
}

void F_NumSubscribed(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, g_SF.SF_UGC_GetNumSubscribedItems(UGC()));
}

// The subscribed ids, never more than the count said first.
std::vector<uint64_t> SubscribedItems()
{
    // Sizes the array for the second call, which is told the same count and so cannot write past
    // its end.
    const uint32_t count = g_SF.SF_UGC_GetNumSubscribedItems(UGC());
    std::vector<uint64_t> files(count);
    if (count == 0) return files;
    const uint32_t got = g_SF.SF_UGC_GetSubscribedItems(UGC(), files.data(), count);
    // The second call may return fewer ids than were counted. With a count of 5 and 3 returned,
    // the vector is cut to 3, so no zero ids are passed on.
    files.resize(got < count ? got : count);
    return files;
}

// Refills the script's list from scratch and returns how many ids were added. With a negative list
// index nothing is read and the answer is 0.
void F_GetSubscribed(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const int32_t list = VVGetInt32(Args(argc, argv), 0);
    if (list < 0) return RValue_SetReal(&result, 0);
    DsList_ClearIndex(list);
    const std::vector<uint64_t> files = SubscribedItems();
    for (uint64_t file : files) DsList_AddInt64(list, int64_t(file));
    RValue_SetReal(&result, double(files.size()));
}

void F_InstallInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t file = U64(args, 0);
    const int32_t map = VVGetInt32(args, 1);
    const uint32_t state = g_SF.SF_UGC_GetItemState(UGC(), file);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[512] = {};
    const bool got = g_SF.SF_UGC_GetItemInstallInfo(UGC(), file, &size, folder, int32_t(sizeof folder), &stamp);
    const std::string folderText = Storefront_FieldText(folder, sizeof folder);
    if (map >= 0) {
        // Cleared even when the item is not installed, so the script cannot mistake an earlier
        // item's data for this one's.
        DsMap_ClearIndex(map);
        if (got) {
            DsMap_AddReal(map, "size_on_disk", double(size));
            DsMap_AddReal(map, "legacy_item", (state & kStateLegacy) != 0 ? 1 : 0);
            DsMap_AddString(map, "folder", folderText.c_str());
        }
    }
    // Done whether or not the script passed a map, so asking for the install information is also a
    // way to make the folder readable.
    if (got) WhitelistFolder(folderText.c_str(), state);
    Answer(result, got);
}

// Reports an item's download progress and state flags. The answer is 0 and the map stays empty
// when the library has no download information for the item.
void F_UpdateInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t file = U64(args, 0);
    const int32_t map = VVGetInt32(args, 1);
    uint64_t done = 0, total = 0;
    const bool got = g_SF.SF_UGC_GetItemDownloadInfo(UGC(), file, &done, &total);
    const uint32_t state = g_SF.SF_UGC_GetItemState(UGC(), file);
    // Turns one state flag into 0 or 1. The flags are separate bits, so several can be set: a
    // state of 12 is installed (4) and in need of an update (8).
    auto bit = [state](uint32_t mask) { return (state & mask) != 0 ? 1.0 : 0.0; };
    if (map >= 0) {
        DsMap_ClearIndex(map);
        if (got) {
            DsMap_AddReal(map, "needs_update", bit(kStateNeedsUpdate));
            DsMap_AddReal(map, "is_downloading", bit(kStateDownloading));
            DsMap_AddReal(map, "bytes_downloaded", double(done));
            DsMap_AddReal(map, "bytes_total", double(total));
            DsMap_AddReal(map, "is_legacy", bit(kStateLegacy));
            DsMap_AddReal(map, "is_download_pending", bit(kStateDownloadPending));
            DsMap_AddReal(map, "is_installed", bit(kStateInstalled));
        }
    }
    Answer(result, got);
}

void F_Download(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t handle = U64(args, 0);
    std::string destination = VVGetString(args, 1);
    // The name is cut before the path is built from it, and the event later reports this cut name,
    // relative to the save folder.
    if (destination.size() > 1023) destination.resize(1023);
    // The download goes into the save area; the handler keeps only the name relative to it.
    std::string path = SaveArea_GetFolder() + "/" + destination;
    if (path.size() > 2047) path.resize(2047);
    RValue_SetReal(&result, IssueItemCall(kSF_DownloadUGCResult,
                                          g_SF.SF_Storage_UGCDownloadToLocation(g_SFInterfaces.storage, handle,
                                                                                path.c_str(), 0),
                                          destination));
}

// ---- queries ----

void F_CreateQueryUser(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (!g_bStorefrontInitialised) return RValue_SetInt64(&result, -1);
    const Args args(argc, argv);
    const int32_t list = VVGetInt32(args, 0), matching = VVGetInt32(args, 1), sort = VVGetInt32(args, 2);
    const auto page = uint32_t(VVGetInt32(args, 3));
    // The library wants the 32-bit account number, which is the low half of the user's 64-bit id.
    const auto account = uint32_t(g_SF.SF_User_GetId(g_SFInterfaces.user));
    const uint32_t app = g_SF.SF_Utils_GetAppId(g_SFInterfaces.utils);
    // The creator application is passed as 0 and this game's own id as the consumer; the extended
    // form below lets the script choose both.
    RValue_SetInt64(&result, int64_t(g_SF.SF_UGC_CreateQueryUser(UGC(), account, list, matching, sort, 0, app, page)));
}

// Like the plain form, but the account and both application ids come from arguments 4 to 6, so
// another user's items can be asked for.
void F_CreateQueryUserEx(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (!g_bStorefrontInitialised) return RValue_SetInt64(&result, -1);
    const Args args(argc, argv);
    const int32_t list = VVGetInt32(args, 0), matching = VVGetInt32(args, 1), sort = VVGetInt32(args, 2);
    const auto page = uint32_t(VVGetInt32(args, 3));
    const auto account = uint32_t(VVGetInt32(args, 4));
    const auto creator = uint32_t(VVGetInt32(args, 5)), consumer = uint32_t(VVGetInt32(args, 6));
    RValue_SetInt64(&result, int64_t(g_SF.SF_UGC_CreateQueryUser(UGC(), account, list, matching, sort, creator,
                                                                 consumer, page)));
}

// The plain form reads three arguments and uses this game's id as the consumer. The extended one
// also reads arguments 3 and 4, which the plain form must not touch because its scripts do not
// pass them.
template <bool Extended> void F_CreateQueryAll(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (!g_bStorefrontInitialised) return RValue_SetInt64(&result, -1);
    const Args args(argc, argv);
    const int32_t query = VVGetInt32(args, 0), matching = VVGetInt32(args, 1);
    const auto page = uint32_t(VVGetInt32(args, 2));
    const uint32_t creator = Extended ? uint32_t(VVGetInt32(args, 3)) : 0;
    const uint32_t consumer =
        Extended ? uint32_t(VVGetInt32(args, 4)) : g_SF.SF_Utils_GetAppId(g_SFInterfaces.utils);
    RValue_SetInt64(&result, int64_t(g_SF.SF_UGC_CreateQueryAll(UGC(), query, matching, creator, consumer, page)));
}

// A query setting of a text, a flag or a number.
enum class Setting { Text, Flag, Number };
// One body for the query settings. Call is a pointer to a member of StorefrontApi, which is a
// compile-time constant; the function pointer stored there is read at each call, after the library
// has been loaded.
template <Setting Kind, auto Call> void F_QuerySet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t query = U64(args, 0);
    bool ok = false;
    // Chosen at compile time: the branches not taken are discarded, so a number is never compiled
    // against a function that takes a text.
    if constexpr (Kind == Setting::Text) ok = (g_SF.*Call)(UGC(), query, VVGetString(args, 1));
    else if constexpr (Kind == Setting::Flag) ok = (g_SF.*Call)(UGC(), query, VVGetInt32(args, 1) != 0);
    else ok = (g_SF.*Call)(UGC(), query, uint32_t(VVGetInt32(args, 1)));
    Answer(result, ok);
}

// Sends a query made by one of the create builtins. The settings have to be made before this, and
// the handler releases the query after reading its answer, so a handle serves for one send.
void F_SendQuery(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const uint64_t query = U64(Args(argc, argv), 0);
    const int32_t id = Service_TakeRequestId();
    auto* handler = new QueryHandler(id);
    handler->result.Bind(g_SF.SF_UGC_SendQuery(UGC(), query));
    RValue_SetReal(&result, id);
}

void F_RequestDetails(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const uint64_t file = U64(args, 0);
    // The greatest age of a cached answer that the caller accepts; the event's "cached_data" tells
    // whether the answer came from the cache.
    const auto age = uint32_t(VVGetInt32(args, 1));
    const int32_t id = Service_TakeRequestId();
    auto* handler = new DetailsHandler(id);
    handler->result.Bind(g_SF.SF_UGC_RequestDetails(UGC(), file, age));
    RValue_SetReal(&result, id);
}

} // namespace

void Storefront_UGC_Init()
{
    // Made before the interface is tested, so Shutdown has the same object to delete whether Init
    // ran to its end or stopped early.
    s_callbacks = new UGCCallbacks;
    if (g_SF.SF_User_LoggedOn(g_SFInterfaces.user))
        g_pDebugConsole->Output("Logged in storefront user id %llu\n",
                                (unsigned long long)g_SF.SF_User_GetId(g_SFInterfaces.user));
    // The item calls below need the interface, so start-up of this module ends here without it.
    if (UGC() == nullptr) {
        g_pDebugConsole->Output("Storefront UGC is NULL, stopping init\n");
        return;
    }
    const std::vector<uint64_t> files = SubscribedItems();
    g_pDebugConsole->Output("Found %d subscribed items\n", int(files.size()));
    // Items installed in an earlier run bring no new installed news, so their folders are
    // whitelisted here. Those not yet on disk are caught by OnInstalled later.
    for (uint64_t file : files) WhitelistItem(file);
}

// Ends only the news callbacks. Handlers still waiting for an answer are not known here; the
// layer's shutdown deletes them.
void Storefront_UGC_Shutdown()
{
    delete s_callbacks;
    s_callbacks = nullptr;
}

// Ties the script names to the functions above. The kind given to F_QuerySet has to fit the
// parameter of the library function beside it.
void Storefront_UGC_Register()
{
    Function_Bind("steam_ugc_create_item", F_CreateItem);
    Function_Bind("steam_ugc_start_item_update", F_StartItemUpdate);
    Function_Bind("steam_ugc_set_item_title", F_SetItemText<&SetTitle>);
    Function_Bind("steam_ugc_set_item_description", F_SetItemText<&SetDescription>);
    Function_Bind("steam_ugc_set_item_visibility", F_SetItemVisibility);
    Function_Bind("steam_ugc_set_item_tags", F_SetItemTags);
    Function_Bind("steam_ugc_set_item_content", F_SetItemContent);
    Function_Bind("steam_ugc_set_item_preview", F_SetItemPreview);
    Function_Bind("steam_ugc_submit_item_update", F_SubmitItemUpdate);
    Function_Bind("steam_ugc_get_item_update_progress", F_UpdateProgress);
    Function_Bind("steam_ugc_subscribe_item", F_Subscription<true>);
    Function_Bind("steam_ugc_unsubscribe_item", F_Subscription<false>);
    Function_Bind("steam_ugc_num_subscribed_items", F_NumSubscribed);
    Function_Bind("steam_ugc_get_subscribed_items", F_GetSubscribed);
    Function_Bind("steam_ugc_get_item_install_info", F_InstallInfo);
    Function_Bind("steam_ugc_get_item_update_info", F_UpdateInfo);
    Function_Bind("steam_ugc_download", F_Download);
    Function_Bind("steam_ugc_request_item_details", F_RequestDetails);
    Function_Bind("steam_ugc_create_query_user", F_CreateQueryUser);
    Function_Bind("steam_ugc_create_query_user_ex", F_CreateQueryUserEx);
    Function_Bind("steam_ugc_create_query_all", F_CreateQueryAll<false>);
    Function_Bind("steam_ugc_create_query_all_ex", F_CreateQueryAll<true>);
    Function_Bind("steam_ugc_query_set_cloud_filename_filter",
                  F_QuerySet<Setting::Text, &StorefrontApi::SF_UGC_SetCloudFileNameFilter>);
    Function_Bind("steam_ugc_query_set_match_any_tag", F_QuerySet<Setting::Flag, &StorefrontApi::SF_UGC_SetMatchAnyTag>);
    Function_Bind("steam_ugc_query_set_search_text", F_QuerySet<Setting::Text, &StorefrontApi::SF_UGC_SetSearchText>);
    Function_Bind("steam_ugc_query_set_ranked_by_trend_days",
                  F_QuerySet<Setting::Number, &StorefrontApi::SF_UGC_SetRankedByTrendDays>);
    Function_Bind("steam_ugc_query_add_required_tag", F_QuerySet<Setting::Text, &StorefrontApi::SF_UGC_AddRequiredTag>);
    Function_Bind("steam_ugc_query_add_excluded_tag", F_QuerySet<Setting::Text, &StorefrontApi::SF_UGC_AddExcludedTag>);
    Function_Bind("steam_ugc_query_set_return_long_description",
                  F_QuerySet<Setting::Flag, &StorefrontApi::SF_UGC_SetReturnLongDescription>);
    Function_Bind("steam_ugc_query_set_return_total_only",
                  F_QuerySet<Setting::Flag, &StorefrontApi::SF_UGC_SetReturnTotalOnly>);
    // A number and not a flag: the value is the accepted age of a cached answer.
    Function_Bind("steam_ugc_query_set_allow_cached_response",
                  F_QuerySet<Setting::Number, &StorefrontApi::SF_UGC_SetAllowCachedResponse>);
    Function_Bind("steam_ugc_send_query", F_SendQuery);
}
