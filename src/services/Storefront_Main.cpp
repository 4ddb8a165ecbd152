/*
 * Loads the storefront library at run time, resolves its exports into g_SF, fetches the interfaces
 * and switches the other storefront modules on and off. Storefront_Init does this in order:
 * library, start, interfaces, modules, and only then the flag that lets script calls through.
 * Paths and the app id must be set before it. Storefront_Shutdown goes back the other way, with
 * the library unloaded last because the listeners unregister through it. The rest are helpers the
 * modules share: checks on payloads and text, wrappers that tie callbacks to an object's lifetime,
 * and event posting.
 */
#include "services/Storefront_Main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "data/Ds_EventMaps.h"
#include "data/LoadSave.h"
#include "data/Support_File.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "platform/Platform_Library.h"
#include "services/Service_Async.h"

namespace {

// The answers still awaited, deleted at shutdown.
std::set<StorefrontOneShot*>& OneShots()
{
    // Built on first use, so it is ready whenever the first one-shot is made.
    static std::set<StorefrontOneShot*> s_live;
    return s_live;
}

} // namespace

StorefrontApi g_SF;
StorefrontInterfaces g_SFInterfaces;
bool g_bStorefrontInitialised = false;

namespace {

constexpr const char* kErrorLoading = "Error loading the storefront library";
constexpr const char* kErrorExports = "Failed to find storefront api functions";
constexpr const char* kErrorStartup = "The storefront must be running to play this game (InitSafe failed)";

// Set by a failed start and then blocks further attempts until Storefront_ForgetFailure.
bool s_failed = false;
// Set by WriteAppIdFile, so without an app id Storefront_Init stops before loading anything.
bool s_wanted = false;
// Points to one of the fixed texts above, so it is never freed.
const char* s_error = nullptr;
PlatformLibrary* s_library = nullptr;
std::string s_libraryPath;
std::string s_exePath;
uint32_t s_appId = 0;

// The format must hold exactly one %s; plain messages are passed as the text for "%s".
void Log(const char* format, const char* text)
{
    g_pDebugConsole->Output(format, text);
}

// Clearing g_SF matters as much as freeing: the destructors below test its pointers for null, and
// would otherwise call into code that is gone.
void UnloadLibrary()
{
    if (s_library != nullptr) Platform_FreeLibrary(s_library);
    s_library = nullptr;
    g_SF = {};
}

void WarningHook(int32_t, const char* text)
{
    // The text comes from the library, so it is printed through "%s" and a percent sign in it
    // isn't taken as a format.
    if (text != nullptr) g_pDebugConsole->Output("%s", text);
}

// Fills g_SFInterfaces from a table of slots and version names, and stops at the first one
// refused. All of them are required, so one missing interface keeps the whole layer off.
bool AcquireInterfaces()
{
    void* client = g_SF.SF_Client();
    if (client == nullptr) return false;
    const int32_t user = g_SF.SF_GetUser();
    const int32_t pipe = g_SF.SF_GetPipe();
    struct Wanted {
        void** slot;
        const char* version;
    } wanted[] = {
        {&g_SFInterfaces.user, "StorefrontUser018"},
        {&g_SFInterfaces.friends, "StorefrontFriends015"},
        {&g_SFInterfaces.utils, "StorefrontUtils007"},
        {&g_SFInterfaces.matchmaking, "StorefrontMatchMaking009"},
        {&g_SFInterfaces.matchmakingServers, "StorefrontMatchMakingServers002"},
        {&g_SFInterfaces.stats, "StorefrontUserStats011"},
        {&g_SFInterfaces.apps, "StorefrontApps007"},
        {&g_SFInterfaces.networking, "StorefrontNetworking005"},
        {&g_SFInterfaces.storage, "StorefrontRemoteStorage013"},
        {&g_SFInterfaces.screenshots, "StorefrontScreenshots002"},
        {&g_SFInterfaces.http, "StorefrontHTTP002"},
        {&g_SFInterfaces.unifiedMessages, "StorefrontUnifiedMessages001"},
        {&g_SFInterfaces.controller, "StorefrontController003"},
        {&g_SFInterfaces.ugc, "StorefrontUGC007"},
        {&g_SFInterfaces.appList, "StorefrontAppList001"},
        {&g_SFInterfaces.music, "StorefrontMusic001"},
        {&g_SFInterfaces.musicRemote, "StorefrontMusicRemote001"},
        {&g_SFInterfaces.htmlSurface, "StorefrontHTMLSurface003"},
        {&g_SFInterfaces.inventory, "StorefrontInventory001"},
        {&g_SFInterfaces.video, "StorefrontVideo001"},
    };
    for (const Wanted& w : wanted) {
        // The utilities belong to the pipe, not to a user.
        *w.slot = g_SF.SF_Client_GetInterface(client, w.slot == &g_SFInterfaces.utils ? 0 : user, pipe, w.version);
        if (*w.slot == nullptr) {
            Log("Storefront interface %s not available\n", w.version);
            return false;
        }
    }
    return true;
}

// Needs g_SF resolved. Returns false with s_error set; the caller then unloads the library.
bool Startup()
{
    Log("%s", "Storefront - InitSafe\n");
    if (!g_SF.SF_InitSafe()) {
        Log("%s", "InitSafe() failed\n");
        s_error = kErrorStartup;
        return false;
    }
    g_SFInterfaces = {};
    // Every module expects its interfaces once the layer is on: a library
    // that cannot give them all leaves the layer off.
    if (!AcquireInterfaces()) {
        // The library was started above, so it has to be shut down before it is unloaded.
        g_SF.SF_Shutdown();
        s_error = kErrorStartup;
        return false;
    }
    Log("%s", "Storefront - SetWarningHook()\n");
    // Comes before the modules start, so that warnings raised by their setup reach the console.
    g_SF.SF_Client_SetWarningHook(g_SF.SF_Client(), &WarningHook);
    Log("%s", "Storefront - Stats_Init()\n");
    Storefront_Stats_Init();
    Log("%s", "Storefront - Cloud_Init()\n");
    Storefront_Cloud_Init();
    Log("%s", "Storefront - Screenshots_Init()\n");
    Storefront_Screenshots_Init();
    Log("%s", "Storefront - Friends_Init()\n");
    Storefront_Friends_Init();
    Log("%s", "Storefront - UGC_Init()\n");
    Storefront_UGC_Init();
    // Set after all modules are ready, because the script functions use it as their sign that
    // interfaces and listeners exist.
    g_bStorefrontInitialised = true;
    Log("%s", "g_bStorefrontInitialised being set to true");
    return true;
}

// Writes the app id as decimal text into the executable's directory, ahead of the library being
// loaded. Failing to write it is logged but doesn't stop the start.
void WriteAppIdFile()
{
    std::string path = File_GetDirectoryPart(s_exePath.c_str());
    // With no directory part the path becomes "./storefront_appid.txt"; otherwise the slash added
    // next would point to the root.
    if (path.empty()) path.push_back('.');
    path += "/storefront_appid.txt";
    if (path.size() > 1023) path.resize(1023);
    Log("storefrontfile:%s\n", path.c_str());
    s_wanted = true;
    // An id above 2147483647 turns negative here and writes no file, yet the storefront still
    // counts as wanted.
    if (int32_t(s_appId) <= 0) return;
    FILE* file = LoadSave_OpenUtf8(path.c_str(), "wb");
    if (file == nullptr) {
        Log("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", int(s_appId));
    std::fclose(file);
}

} // namespace

void Storefront_SetLibraryPath(const std::string& path)
{
    s_libraryPath = path;
}

void Storefront_SetAppId(uint32_t appId)
{
    s_appId = appId;
}

void Storefront_SetExecutablePath(const std::string& path)
{
    s_exePath = path;
}

// Makes Storefront_Init try again after a failure, which it otherwise refuses for the rest of the
// run.
void Storefront_ForgetFailure()
{
    s_failed = false;
    s_wanted = false;
    s_error = nullptr;
}

// A path that was set is the only one tried. Otherwise the executable's directory comes first and
// the system's own search second. When exports are missing the library stays loaded, and
// Storefront_Init unloads it.
bool Storefront_LoadLibrary()
{
    std::string message;
    if (!s_libraryPath.empty()) {
        s_library = Platform_LoadLibrary(s_libraryPath.c_str(), message);
    } else {
        const std::string beside = File_GetDirectoryPart(s_exePath.c_str()) + "/" + kStorefrontLibrary;
        // Without an executable path, beside would name a file in the root directory, so this
        // attempt is skipped.
        if (!s_exePath.empty()) s_library = Platform_LoadLibrary(beside.c_str(), message);
        if (s_library == nullptr) s_library = Platform_LoadLibrary(kStorefrontLibrary, message);
    }
    if (s_library == nullptr) {
        g_pDebugConsole->Output("ERROR: Failed to load %s error %s\n", kStorefrontLibrary, message.c_str());
        s_error = kErrorLoading;
        return false;
    }
    bool missing = false;
// Expanded once per export. It doesn't stop at the first missing one, so the log names them all.
#define SF_RESOLVE(name, result, params)                                                         \
    g_SF.name = reinterpret_cast<result(*) params>(Platform_FindSymbol(s_library, #name));       \
    if (g_SF.name == nullptr) {                                                                 \
        g_pDebugConsole->Output("ERROR: Failed to find function %s\n", #name);                   \
        missing = true;                                                                         \
    }
    SF_EXPORTS(SF_RESOLVE)
#undef SF_RESOLVE
    if (missing) {
        s_error = kErrorExports;
        return false;
    }
    return true;
}

// Returns early if already running or failed before, and silently if no app id asked for the
// storefront. Any failure is remembered in s_failed and ends with the library unloaded.
void Storefront_Init()
{
    if (g_bStorefrontInitialised || s_failed) {
        Log("%s", "Storefront already initialised\n");
        return;
    }
    if (s_appId != 0) WriteAppIdFile();
    if (!s_wanted) return;
    Log("%s", "Storefront_Init\n");
    if (Storefront_LoadLibrary()) {
        const bool started = Startup();
        Log("%s", "Storefront_Init\n");
        if (started) {
            Log("%s", "LoadLibrary and startup both ok\n");
            return;
        }
    } else {
        Log("Failed LoadLibrary() call: %s\n", s_error);
    }
    s_failed = true;
    if (s_error != nullptr) Log("StorefrontInit failed: %s\n", s_error);
    else Log("%s", "StorefrontInit failed with no msg\n");
    UnloadLibrary();
}

// Runs the library's callbacks first and the stats update after them; does nothing while the layer
// is off.
void Storefront_Update()
{
    if (!g_bStorefrontInitialised) return;
    g_SF.SF_RunCallbacks();
    Storefront_Stats_Update();
}

void Storefront_Shutdown()
{
    if (!g_bStorefrontInitialised) return;
    Log("%s", "Storefront_Shutdown\n");
    Storefront_Stats_Shutdown();
    Storefront_Cloud_Shutdown();
    Storefront_Screenshots_Shutdown();
    Storefront_Friends_Shutdown();
    Storefront_UGC_Shutdown();
    while (!OneShots().empty()) delete *OneShots().begin();
    // Comes after the modules and waiting one-shots are gone, as their callbacks must not outlive
    // the objects they point to.
    g_SF.SF_Shutdown();
    g_bStorefrontInitialised = false;
    // A later Storefront_Init sets this again from the app id, which is kept.
    s_wanted = false;
    g_SFInterfaces = {};
    UnloadLibrary();
}

bool Storefront_IsOurApp(uint32_t appId)
{
    return g_SFInterfaces.utils != nullptr && appId == g_SF.SF_Utils_GetAppId(g_SFInterfaces.utils);
}

// The upper 32 bits must be zero before the lower half is compared: 480 is checked as app 480,
// while 0x1000001E0 is refused although its lower half is also 480.
bool Storefront_IsOurGame(uint64_t gameId)
{
    return (gameId >> 32) == 0 && Storefront_IsOurApp(uint32_t(gameId));
}

// The size must match exactly, not just be large enough: 12 bytes where 16 are expected are logged
// and dropped. Callers have to handle the null.
const void* Storefront_CheckPayload(const void* data, int32_t size, int32_t expected, const char* what)
{
    if (data == nullptr || size != expected) {
        g_pDebugConsole->Output("Storefront: %s of %d bytes ignored (expected %d)\n", what, int(size),
                                int(expected));
        return nullptr;
    }
    return data;
}

// For fixed-size fields that may lack a terminator. In an 8-byte field, "abc" and a zero gives
// "abc", but eight letters without a zero give an empty string, not a cut one.
std::string Storefront_FieldText(const char* field, size_t size)
{
    const void* end = std::memchr(field, 0, size);
    return end != nullptr ? std::string(field, static_cast<const char*>(end)) : std::string();
}

// Unlike Storefront_FieldText, this cuts long text: a limit of 4 turns "abcdef" into "abcd".
std::string Storefront_Text(const char* text, size_t limit)
{
    if (text == nullptr) return {};
    return std::string(text, strnlen(text, limit));
}

StorefrontCallback::StorefrontCallback(int32_t id, SF_CallbackFn fn, void* context) : m_id(id), m_context(context)
{
    g_SF.SF_RegisterCallback(id, fn, context);
}

// Unregisters with the same id and context as the constructor used. The pointer is null once
// UnloadLibrary has run, and then nothing is left to undo.
StorefrontCallback::~StorefrontCallback()
{
    if (g_SF.SF_UnregisterCallback != nullptr) g_SF.SF_UnregisterCallback(m_id, m_context);
}

StorefrontOneShot::StorefrontOneShot()
{
    OneShots().insert(this);
}

// Removing itself here is what lets the loop in Storefront_Shutdown end: it deletes the first
// entry until the set is empty.
StorefrontOneShot::~StorefrontOneShot()
{
    OneShots().erase(this);
}

// Watches one call at a time: binding 9 while 7 is held drops 7 first. A handle of 0 means there
// is no call, so nothing is registered.
void StorefrontCallResult::Bind(uint64_t call)
{
    Unbind();
    m_call = call;
    if (call != 0) g_SF.SF_RegisterCallResult(call, m_id, m_fn, m_context);
}

// May be called repeatedly, since the handle is zeroed and a second call finds nothing to
// unregister.
void StorefrontCallResult::Unbind()
{
    if (m_call != 0 && g_SF.SF_UnregisterCallResult != nullptr) g_SF.SF_UnregisterCallResult(m_call, m_context);
    m_call = 0;
}

void Storefront_PostEvent(int32_t map)
{
    Service_PostEvent(map, kStorefrontEventSubtype);
}

// Opening guard of the script functions: true means the layer is off and the result already holds
// the fallback, so the caller just returns.
bool Storefront_Off(RValue& result, double fallback)
{
    if (g_bStorefrontInitialised) return false;
    RValue_SetReal(&result, fallback);
    return true;
}

// Starts a map for the caller to add its own fields to before Storefront_PostEvent.
int32_t Storefront_EventMap(const char* eventType)
{
    const int32_t map = DsMap_CreateIndex();
    DsMap_AddString(map, "event_type", eventType);
    return map;
}
