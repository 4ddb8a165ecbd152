// The storefront layer: the storefront library loaded at run time by name,
// its start-up, per-step pump and shutdown, and what every storefront module
// shares (the resolved calls, the interfaces, callbacks and call results, the
// checks on the library's bytes, request ids and the storefront event).
#pragma once

#include <cstdint>
#include <string>

#include "services/Storefront_Abi.h"

struct RValue;

// The storefront event: "other" event 69 with the map in async_load.
constexpr int32_t kStorefrontEventSubtype = 69;

struct StorefrontApi {
#define SF_MEMBER(name, result, params) result(*name) params = nullptr;
    SF_EXPORTS(SF_MEMBER)
#undef SF_MEMBER
};
extern StorefrontApi g_SF;

// The library's interfaces, in the order they are asked for; the modules use
// user, friends, utils, stats, apps, storage, screenshots and ugc.
struct StorefrontInterfaces {
    void* user = nullptr;
    void* friends = nullptr;
    void* utils = nullptr;
    void* matchmaking = nullptr;
    void* matchmakingServers = nullptr;
    void* stats = nullptr;
    void* apps = nullptr;
    void* networking = nullptr;
    void* storage = nullptr;
    void* screenshots = nullptr;
    void* http = nullptr;
    void* unifiedMessages = nullptr;
    void* controller = nullptr;
    void* ugc = nullptr;
    void* appList = nullptr;
    void* music = nullptr;
    void* musicRemote = nullptr;
    void* htmlSurface = nullptr;
    void* inventory = nullptr;
    void* video = nullptr;
};
extern StorefrontInterfaces g_SFInterfaces;

// True from a successful start-up until shutdown; every storefront builtin
// tests it first.
extern bool g_bStorefrontInitialised;

// The library's file name, searched for beside the executable first.
constexpr const char* kStorefrontLibrary = "libstorefront_api.so";

// Where the library is loaded from; empty: beside the executable, then the
// system's search. Tests point it at the stand-in.
void Storefront_SetLibraryPath(const std::string& path);
// The application id (0: the game does not use the storefront); set from the
// game data's header before start-up.
void Storefront_SetAppId(uint32_t appId);
// The executable's full path: the application id file is written beside it
// and the library looked for there.
void Storefront_SetExecutablePath(const std::string& path);

void Storefront_Init();
bool Storefront_LoadLibrary();
void Storefront_Update();
void Storefront_Shutdown();
// Forgets a failed attempt, so that a new game in the same process tries
// again (as a clean shutdown does).
void Storefront_ForgetFailure();

// The app filter of callbacks that carry an application or game id.
bool Storefront_IsOurApp(uint32_t appId);
bool Storefront_IsOurGame(uint64_t gameId);

// The library's bytes as a T: null (and a line on the debug console) unless
// exactly sizeof(T) bytes came.
const void* Storefront_CheckPayload(const void* data, int32_t size, int32_t expected, const char* what);
template <typename T> const T* Storefront_Payload(const void* data, int32_t size, const char* what)
{
    return static_cast<const T*>(Storefront_CheckPayload(data, size, int32_t(sizeof(T)), what));
}
// A fixed text field of the library's: its text when it ends inside the
// field, else the empty text.
std::string Storefront_FieldText(const char* field, size_t size);
// A text the library returned: empty for null, cut at the limit.
std::string Storefront_Text(const char* text, size_t limit = 65536);

// A callback registered for its whole life.
class StorefrontCallback {
public:
    StorefrontCallback(int32_t id, SF_CallbackFn fn, void* context);
    ~StorefrontCallback();
    StorefrontCallback(const StorefrontCallback&) = delete;
    StorefrontCallback& operator=(const StorefrontCallback&) = delete;

private:
    int32_t m_id;
    void* m_context;
};

// A handler of one request's answer: it deletes itself once the answer has
// run; the ones still waiting at shutdown are deleted there.
class StorefrontOneShot {
public:
    StorefrontOneShot();
    virtual ~StorefrontOneShot();
    StorefrontOneShot(const StorefrontOneShot&) = delete;
    StorefrontOneShot& operator=(const StorefrontOneShot&) = delete;
};

// One answer to one call: binding a new handle unbinds the old one.
class StorefrontCallResult {
public:
    StorefrontCallResult(int32_t id, SF_CallResultFn fn, void* context) : m_id(id), m_fn(fn), m_context(context) {}
    ~StorefrontCallResult() { Unbind(); }
    StorefrontCallResult(const StorefrontCallResult&) = delete;
    StorefrontCallResult& operator=(const StorefrontCallResult&) = delete;
    void Bind(uint64_t call);
    void Unbind();

private:
    int32_t m_id;
    SF_CallResultFn m_fn;
    void* m_context;
    uint64_t m_call = 0;
};

// A builtin's first step: while the layer is off, the fallback real is the
// result and the builtin does nothing more.
bool Storefront_Off(RValue& result, double fallback);

// A new event map with its "event_type".
int32_t Storefront_EventMap(const char* eventType);
// Posts a storefront event map.
void Storefront_PostEvent(int32_t map);

// The modules' start and end, called by the start-up and the shutdown.
void Storefront_Stats_Init();
void Storefront_Stats_Update();
void Storefront_Stats_Shutdown();
void Storefront_Cloud_Init();
void Storefront_Cloud_Shutdown();
void Storefront_Screenshots_Init();
void Storefront_Screenshots_Shutdown();
void Storefront_Friends_Init();
void Storefront_Friends_Shutdown();
void Storefront_UGC_Init();
void Storefront_UGC_Shutdown();

// Each module binds its builtins.
void Storefront_Stats_Register();
void Storefront_Cloud_Register();
void Storefront_Friends_Register();
void Storefront_UGC_Register();
void Function_Storefront_Register();
