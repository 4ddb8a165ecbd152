#include "shell/Http_Request.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "draw/Draw_Web.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Static_Init.h"
#include "platform/Platform_Http.h"
#include "platform/Platform_Thread.h"
#include "shell/Http_Transfer.h"

HttpSettings g_HttpSettings;
bool g_HttpUsed = false;

namespace {

using WorkerBody = uint32_t (*)(HTTP_REQ_CONTEXT_WIN32* request);

// A running worker: its thread, its request and the flag it raises as it
// ends, so the joiner can tell an ended thread without waiting.
struct HttpThread {
    PlatformThread* thread = nullptr;
    HTTP_REQ_CONTEXT_WIN32* request = nullptr;
    WorkerBody body = nullptr;
    std::atomic<bool> ended{false};
};

// Main thread only.
HttpThread* s_threads[kHttpMaxThreads] = {};
int32_t s_threadCount = 0;

char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

uint32_t ThreadMain(void* argument)
{
    auto* entry = static_cast<HttpThread*>(argument);
    const uint32_t code = entry->body(entry->request);
    entry->ended.store(true, std::memory_order_release);
    return code;
}

enum class ThreadStart { Started, AllBusy, Failed };

// Starts the request's worker, unless every worker is running or the system
// gives no thread (that is logged; the caller decides what becomes of the
// request).
ThreadStart Http_CreateThread(HTTP_REQ_CONTEXT_WIN32* request, WorkerBody body)
{
    if (s_threadCount >= kHttpMaxThreads) return ThreadStart::AllBusy;
    auto* entry = new HttpThread;
    entry->request = request;
    entry->body = body;
    int error = 0;
    entry->thread = Platform_ThreadCreate(&ThreadMain, entry, &error);
    if (entry->thread == nullptr) {
        DebugConsoleOutput("Create Http Thread: %s\n", std::strerror(error));
        delete entry;
        return ThreadStart::Failed;
    }
    s_threads[s_threadCount++] = entry;
    return ThreadStart::Started;
}

WorkerBody BodyFor(int32_t waiting)
{
    if (waiting == kHttpStatusWaitPost) return &Http_PostThreadMain;
    if (waiting == kHttpStatusWaitRequest) return &Http_RequestThreadMain;
    return &Http_GetThreadMain;
}

// Opening the HTTP library, the first step of every request while it is not
// open; also where the progress reports are hooked into the queue.
bool OpenInternet()
{
    if (!Platform_HttpOpen()) {
        DebugConsoleOutput("InternetOpen: the HTTP library could not be opened\n");
        return false;
    }
    g_HttpMakeProgressEvent = &Http_MakeProgressEvent;
    return true;
}

// Starts the request on a thread, or leaves it waiting in the given state;
// its id. A request whose thread cannot be made is no request: it goes, -1
// is answered, and what the caller handed it stays the caller's (its cleanup
// does not run).
int32_t Start(HTTP_REQ_CONTEXT_WIN32* request, int32_t waiting)
{
    const int32_t id = request->m_ID;
    switch (Http_CreateThread(request, BodyFor(waiting))) {
    case ThreadStart::Started:
        break;
    case ThreadStart::AllBusy:
        request->m_Status = waiting;
        break;
    case ThreadStart::Failed:
        request->m_pCleanup = nullptr;
        Http_DeleteRequest(request);
        return -1;
    }
    return id;
}

// Copies the body into a data buffer of its size.
void StoreBody(HTTP_REQ_CONTEXT_WIN32* request, const void* body, int32_t length)
{
    if (body == nullptr || length <= 0) return;
    if (length > request->m_Capacity) {
        MemoryManager_Free(request->m_pData);
        request->m_pData = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length), __FILE__, __LINE__, false));
        request->m_Capacity = length;
    }
    std::memcpy(request->m_pData, body, size_t(length));
    request->m_BodyLength = length;
}

// A picture download of sprite or background loading: its own completion
// and the free of its user data, whether it is delivered or dropped.
struct WebDownload {
    DrawWebLoadedFn loaded;
    DrawWebFreeFn free;
    void* userData;
};

int32_t OnWebDownloaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId)
{
    const auto* download = static_cast<const WebDownload*>(userData);
    const DrawWebDownload finished{request->m_pURL, request->m_HttpStatus, request->m_pData,
                                   size_t(request->m_Received)};
    return download->loaded(finished, download->userData, mapId);
}

void FreeWebDownload(HTTP_REQ_CONTEXT* request)
{
    auto* download = static_cast<WebDownload*>(request->m_pUserData);
    download->free(download->userData);
    delete download;
    request->m_pUserData = nullptr;
}

bool StartWebDownload(const char* url, DrawWebLoadedFn loaded, DrawWebFreeFn free, void* userData)
{
    g_HttpUsed = true;
    auto* download = new WebDownload{loaded, free, userData};
    if (Http_Get(url, &OnWebDownloaded, &FreeWebDownload, download) >= 0) return true;
    delete download;
    return false;
}

StaticInitialiser s_installWebDownloads([] { g_DrawWebServices.get = &StartWebDownload; });

} // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, HttpCompletionFn completion, HttpCleanupFn cleanup,
                                               void* userData)
    : HTTP_REQ_CONTEXT(url, 0, completion, cleanup, userData, false)
{
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32()
{
    Http_GiveBackAnswerBytes(this);
    MemoryManager_Free(m_pErrorText);
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers,
                                             HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData)
    : HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData), m_pMethod(CopyText(method != nullptr ? method : "")),
      m_pHeaderText(CopyText(headers))
{
}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL()
{
    MemoryManager_Free(m_pMethod);
    MemoryManager_Free(m_pHeaderText);
}

int32_t Http_Get(const char* url, HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData)
{
    if (!OpenInternet()) return -1;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData);
    return Start(request, kHttpStatusWaitGet);
}

int32_t Http_Post(const char* url, const char* body, HttpCompletionFn completion, HttpCleanupFn cleanup,
                  void* userData)
{
    if (!OpenInternet()) return -1;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, completion, cleanup, userData);
    StoreBody(request, body, body != nullptr ? int32_t(std::strlen(body)) : 0);
    return Start(request, kHttpStatusWaitPost);
}

int32_t Http_Request(const char* url, const char* method, const char* headers, const void* body,
                     int32_t bodyLength, HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData)
{
    if (!OpenInternet()) return -1;
    auto* request = new HTTP_REQ_CONTEXT_FULL(url, method, headers, completion, cleanup, userData);
    if (body != nullptr)
        StoreBody(request, body, bodyLength >= 0 ? bodyLength : int32_t(std::strlen(static_cast<const char*>(body))));
    return Start(request, kHttpStatusWaitRequest);
}

bool Http_StartDeferredRequest()
{
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    Http_Lock();
    // Requests are put at the head when made: the last waiting one is the oldest.
    for (HTTP_REQ_CONTEXT* record = Async_RequestList; record != nullptr; record = record->m_pNext) {
        const int32_t status = Http_LoadStatus(record);
        if (record->m_Active != 0 && status >= kHttpStatusWaitPost && status <= kHttpStatusWaitRequest)
            oldest = static_cast<HTTP_REQ_CONTEXT_WIN32*>(record);
    }
    if (oldest != nullptr) {
        const int32_t waiting = oldest->m_Status;
        oldest->m_Status = kHttpStatusRunning;
        const ThreadStart started = Http_CreateThread(oldest, BodyFor(waiting));
        if (started == ThreadStart::AllBusy) oldest->m_Status = waiting;
        // Its id was answered long ago and the game waits for its event: it
        // ends as a request that failed before any answer came.
        if (started == ThreadStart::Failed) {
            oldest->m_Failed = true;
            Http_StoreStatus(oldest, kHttpStatusFinished);
        }
    }
    Http_Unlock();
    return oldest != nullptr;
}

void Http_JoinFinishedThread()
{
    int32_t i = 0;
    while (i < s_threadCount) {
        HttpThread* entry = s_threads[i];
        if (!entry->ended.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        Platform_ThreadJoin(entry->thread);
        HTTP_REQ_CONTEXT_WIN32* request = entry->request;
        if (request->m_pErrorText != nullptr && g_HttpUsed) DebugConsoleOutput("HttpError:%s\n", request->m_pErrorText);
        Http_StoreStatus(request, kHttpStatusFinished);
        delete entry;
        // The last entry moves here and is looked at on the next pass.
        s_threads[i] = s_threads[--s_threadCount];
        s_threads[s_threadCount] = nullptr;
        ++i;
    }
    // Every free worker takes a waiting request, however many freed and
    // whether or not a thread could be made for the one before.
    while (s_threadCount < kHttpMaxThreads && Http_StartDeferredRequest()) {
    }
}

void Http_JoinAll()
{
    Platform_HttpCancelAll(true);
    while (s_threadCount > 0) {
        HttpThread* entry = s_threads[--s_threadCount];
        s_threads[s_threadCount] = nullptr;
        Platform_ThreadJoin(entry->thread);
        Http_StoreStatus(entry->request, kHttpStatusFinished);
        delete entry;
    }
    Platform_HttpCancelAll(false);
}

int32_t Http_RunningThreads()
{
    return s_threadCount;
}

void Http_DeleteRequest(HTTP_REQ_CONTEXT* request)
{
    Http_Lock();
    HTTP_REQ_CONTEXT** link = &Async_RequestList;
    while (*link != nullptr && *link != request) link = &(*link)->m_pNext;
    if (*link == request) *link = request->m_pNext;
    request->m_pNext = nullptr;
    // Never delivered: what the completion would have freed goes now.
    if (request->m_pCleanup != nullptr) request->m_pCleanup(request);
    delete request;
    Http_Unlock();
}

void Http_SetErrorText(HTTP_REQ_CONTEXT_WIN32* request, const char* call, const char* message)
{
    if (request->m_pErrorText == nullptr)
        request->m_pErrorText = static_cast<char*>(MemoryManager_Alloc(kHttpErrorTextSize, __FILE__, __LINE__, true));
    std::snprintf(request->m_pErrorText, kHttpErrorTextSize, "%s: %s\n", call, message);
}
