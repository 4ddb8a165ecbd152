// The user's storefront cloud files: write, read, delete and query them,
// share one, and publish a cloud file to the workshop by sharing it (and its
// preview) first. Sharing and publishing are only logged.
#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/Storefront_Main.h"

namespace {

// All 32 bits are set in -1, so no platform is left out of the sync mask.
constexpr int32_t kAllPlatforms = -1;

// True from an accepted F_PublishWorkshopFile until OnPublished runs or the last share shows a
// failure. While it is set a second publish is refused, since the state below holds just one.
bool s_publishing = false;
// Collects a failure from either share; it is looked at when the last one has answered.
bool s_shareFailed = false;
// Chained shares still unanswered: 2 with a preview, 1 without.
int32_t s_pendingShares = 0;
// Copies kept because the publish call is made later, from a share's callback, when the script's
// arguments are out of reach.
std::string s_file, s_preview, s_title, s_description;

// Read afresh on each use, because Storefront_Shutdown clears the interfaces and a later start
// fills them again.
void* Storage()
{
    return g_SFInterfaces.storage;
}

// Last step of a publish. Result 1 counts as success; an IO failure, an unusable payload or
// another code is logged as an error.
void OnPublished(void*, const void* data, int32_t size, int32_t ioFailure)
{
    const auto* r = Storefront_Payload<SF_Result>(data, size, "publish result");
    // The null test must come before the result is read; with no payload the log shows code 0.
    if (ioFailure != 0 || r == nullptr || r->result != 1)
        g_pDebugConsole->Output("Error publishing to workshop - error code %d\n", r != nullptr ? int(r->result) : 0);
    else
        g_pDebugConsole->Output("workshop publish success\n");
    // Cleared on success and failure alike, or later publishes would stay refused.
    s_publishing = false;
}

// One object reused by each publish, unlike the shares, which get a handler each. It lives from
// Storefront_Cloud_Init to Storefront_Cloud_Shutdown.
StorefrontCallResult* s_publishResult = nullptr;

// Waits for the answer to one file share. It is made with new and deletes itself once answered;
// the one-shot base lets Storefront_Shutdown delete those still waiting. With chain set, it counts
// towards the running publish.
struct ShareHandler : StorefrontOneShot {
    bool chain;
    // Hands this object over as the context, which is how the static OnResult finds its handler
    // again.
    StorefrontCallResult result{kSF_FileShareResult, &OnResult, this};
    explicit ShareHandler(bool inChain) : chain(inChain) {}

    // Logs the outcome, frees the handler, then moves the publish on if chained. Example with two
    // shares where the first fails: the flag is set and the count goes from 2 to 1; the second
    // succeeds, the count reaches 0, the flag is seen and nothing is published.
    static void OnResult(void* context, const void* data, int32_t size, int32_t ioFailure)
    {
        auto* self = static_cast<ShareHandler*>(context);
        const auto* r = Storefront_Payload<SF_Result>(data, size, "file share result");
        bool failed = true;
        if (ioFailure != 0 || r == nullptr) g_pDebugConsole->Output(self->chain ? "File share failed: IO Failure\n"
                                                                                 : "File share failed : IO Failure\n");
        else if (r->result != 1) g_pDebugConsole->Output("File share failed with error: %d\n", int(r->result));
        else {
            g_pDebugConsole->Output("File share success\n");
            failed = false;
        }
        // Taken out first, because self is gone after the delete.
        const bool chain = self->chain;
        delete self;
        if (!chain) return;
        if (failed) s_shareFailed = true;
        // Whichever share answers last carries on, so the two may finish in either order.
        if (--s_pendingShares > 0) return;
        if (s_shareFailed) {
            // Only this flag needs a reset here; the count and the failure flag are set anew by
            // the next publish.
            s_publishing = false;
            return;
        }
        const uint32_t app = g_SF.SF_Utils_GetAppId(g_SFInterfaces.utils);
        // All shares succeeded. OnPublished now takes over and clears s_publishing; without a
        // preview, s_preview is passed as an empty string.
        s_publishResult->Bind(g_SF.SF_Storage_PublishWorkshopFile(Storage(), s_file.c_str(), s_preview.c_str(), app,
                                                                  s_title.c_str(), s_description.c_str(), 0, 0));
    }
};

// Starts the upload and returns at once. Nothing here keeps the handler: it frees itself in
// OnResult.
void Share(const char* name, bool chain)
{
    auto* handler = new ShareHandler(chain);
    handler->result.Bind(g_SF.SF_Storage_FileShare(Storage(), name));
}

// Used by both script write functions. The old cloud copy is forgotten before the write, even if
// the write then fails; the sync platforms are set only once the write succeeded.
bool Write(const char* name, const void* data, int32_t size)
{
    g_SF.SF_Storage_FileForget(Storage(), name);
    if (!g_SF.SF_Storage_FileWrite(Storage(), name, data, size)) return false;
    g_SF.SF_Storage_SetSyncPlatforms(Storage(), name, kAllPlatforms);
    return true;
}

using Args = BuiltinArgs;

void Answer(RValue& result, bool yes)
{
    RValue_SetReal(&result, yes ? 1 : 0);
}

// Gives -1 when the layer is off, 0 when the write fails and 1 when it succeeds. The size counts
// bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice.
void F_FileWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const char* data = VVGetString(args, 1);
    int32_t size = VVGetInt32(args, 2);
    // Never more bytes than the text holds: a larger size would read past it.
    const auto length = int32_t(std::char_traits<char>::length(data));
    if (size > length) size = length;
    // A negative size becomes an empty write. For "hello", a size of 10 gives 5 and a size of -3
    // gives 0.
    if (size < 0) size = 0;
    Answer(result, Write(name, data, size));
}

// Copies a local file into the cloud under another name. A file that can't be found or read gives
// 0, and the cloud file is then left as it was, since Write is not reached.
void F_FileWriteFile(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const char* local = VVGetString(args, 1);
    const std::string path = LoadSave_FindToRead(local);
    if (path.empty()) {
        g_pDebugConsole->Output("Failed to find local file %s\n", local);
        return Answer(result, false);
    }
    size_t size = 0;
    LoadSaveBlock block = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (block == nullptr) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return Answer(result, false);
    }
    // The block owns the bytes and is released at the end of this function, after Write has
    // returned.
    Answer(result, Write(name, block.get(), int32_t(size)));
}

// Hands back the file as text, so the script sees it only up to the first zero byte: the bytes
// "ab", 0, "cd" come back as "ab".
void F_FileRead(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Storefront_Off would answer with a number, while callers of this function expect a string.
    if (!g_bStorefrontInitialised) return RValue_SetString(&result, "");
    const char* name = VVGetString(Args(argc, argv), 0);
    // Set early so that each return below leaves an empty string behind.
    RValue_SetString(&result, "");
    if (!g_SF.SF_Storage_FileExists(Storage(), name)) {
        g_pDebugConsole->Output("File read failed: file does not exist\n");
        return;
    }
    const int32_t size = g_SF.SF_Storage_GetFileSize(Storage(), name);
    if (size <= 0) return;
    // One extra zero byte ends the text, as the file itself need not contain one.
    std::vector<char> data(size_t(size) + 1, '\0');
    // A short read counts as a failure and gives an empty string, not part of the file.
    if (g_SF.SF_Storage_FileRead(Storage(), name, data.data(), size) != size) return;
    RValue_SetString(&result, data.data());
}

// One body for the yes/no questions about a named file. The call is a template argument, so each
// use becomes a plain function that Function_Bind can take.
template <bool (*Call)(void*, const char*)> void F_NameQuery(RValue& result, CInstance*, CInstance*, int argc,
                                                              RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    Answer(result, Call(Storage(), VVGetString(Args(argc, argv), 0)));
}

// This wrapper and the two below exist because g_SF holds pointers filled in at run time, which
// can't be template arguments themselves.
bool FileDelete(void* self, const char* name)
{
    return g_SF.SF_Storage_FileDelete(self, name);
}
bool FileExists(void* self, const char* name)
{
    return g_SF.SF_Storage_FileExists(self, name);
}
bool FilePersisted(void* self, const char* name)
{
    return g_SF.SF_Storage_FilePersisted(self, name);
}

void F_FileSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, g_SF.SF_Storage_GetFileSize(Storage(), VVGetString(Args(argc, argv), 0)));
}

// One library call fills both numbers and the template flag picks one. They start at 0 in case the
// call leaves them untouched.
template <bool Total> void F_Quota(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    int32_t total = 0, available = 0;
    g_SF.SF_Storage_GetQuota(Storage(), &total, &available);
    RValue_SetReal(&result, Total ? total : available);
}

template <bool App> void F_CloudEnabled(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    Answer(result, App ? g_SF.SF_Storage_IsCloudEnabledForApp(Storage())
                       : g_SF.SF_Storage_IsCloudEnabledForAccount(Storage()));
}

// A 1 means that the upload was requested. How it ended is only logged, by ShareHandler.
void F_FileShare(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const char* name = VVGetString(Args(argc, argv), 0);
    if (!g_SF.SF_User_LoggedOn(g_SFInterfaces.user)) {
        g_pDebugConsole->Output("File share failed: must be logged on\n");
        return Answer(result, false);
    }
    if (!g_SF.SF_Storage_FileExists(Storage(), name)) {
        g_pDebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return Answer(result, false);
    }
    g_pDebugConsole->Output("Uploading %s to cloud...\n", name);
    // Not chained, so its answer leaves the publish's count and failure flag alone.
    Share(name, false);
    Answer(result, true);
}

// Makes every check before touching the shared state, so a refused call can't disturb a publish
// under way. A 1 means the uploads were started; the publish itself follows from
// ShareHandler::OnResult.
void F_PublishWorkshopFile(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const std::string file = VVGetString(args, 0);
    const std::string preview = VVGetString(args, 1);
    const std::string title = VVGetString(args, 2);
    const std::string description = VVGetString(args, 3);
    if (s_publishing) {
        g_pDebugConsole->Output("Workshop publish already in progress...\n");
        return Answer(result, false);
    }
    for (const std::string* name : {&file, &preview}) {
        // Only the preview may be left empty; the main file has to exist in the cloud.
        if (name == &preview && preview.empty()) continue;
        if (!g_SF.SF_Storage_FileExists(Storage(), name->c_str())) {
            g_pDebugConsole->Output("Write file \"%s\" to remote storage first\n", name->c_str());
            return Answer(result, false);
        }
    }
    if (!g_SF.SF_User_LoggedOn(g_SFInterfaces.user)) {
        g_pDebugConsole->Output("Workshop publish error - user must be logged on\n");
        return Answer(result, false);
    }
    g_pDebugConsole->Output("workshop publish - uploading to cloud...\n");
    s_publishing = true;
    s_shareFailed = false;
    s_file = file;
    s_preview = preview;
    s_title = title;
    s_description = description;
    // Must be set before the first Share, as the handlers count it down.
    s_pendingShares = preview.empty() ? 1 : 2;
    Share(file.c_str(), true);
    if (!preview.empty()) Share(preview.c_str(), true);
    Answer(result, true);
}

} // namespace

// Called by Startup once the interfaces are there. The flag is reset because the last session may
// have ended in the middle of a publish.
void Storefront_Cloud_Init()
{
    s_publishResult = new StorefrontCallResult(kSF_PublishFileResult, &OnPublished, nullptr);
    s_publishing = false;
}

// Storefront_Shutdown calls this with the library still loaded, and deletes the waiting share
// handlers soon after.
void Storefront_Cloud_Shutdown()
{
    delete s_publishResult;
    s_publishResult = nullptr;
    s_file.clear();
    s_preview.clear();
    s_title.clear();
    s_description.clear();
}

// Binding needs no running storefront: the functions test for it on each call.
void Storefront_Cloud_Register()
{
    Function_Bind("steam_file_write", F_FileWrite);
    Function_Bind("steam_file_write_file", F_FileWriteFile);
    Function_Bind("steam_file_read", F_FileRead);
    Function_Bind("steam_file_delete", F_NameQuery<&FileDelete>);
    Function_Bind("steam_file_exists", F_NameQuery<&FileExists>);
    Function_Bind("steam_file_persisted", F_NameQuery<&FilePersisted>);
    Function_Bind("steam_file_size", F_FileSize);
    Function_Bind("steam_get_quota_total", F_Quota<true>);
    Function_Bind("steam_get_quota_free", F_Quota<false>);
    Function_Bind("steam_is_cloud_enabled_for_app", F_CloudEnabled<true>);
    Function_Bind("steam_is_cloud_enabled_for_account", F_CloudEnabled<false>);
    Function_Bind("steam_file_share", F_FileShare);
    Function_Bind("steam_publish_workshop_file", F_PublishWorkshopFile);
}
