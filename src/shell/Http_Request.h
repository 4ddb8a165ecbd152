// The runtime's HTTP client: GET, form POST and free-form requests, each a
// record on the asynchronous request list, each run on a worker thread of its
// own from the moment it is made. A transfer holds its worker for as long as
// the limits below let it run, minutes for a server that crawls just above
// the low-speed limit, so the workers are no small pool that a few such
// servers could fill while other requests wait behind them: up to 64 run at
// once, far more than a game has out at a time, and only past that (a
// ceiling on threads and sockets) do further requests wait, starting in the
// order they were made. The asynchronous pass joins the threads that have
// ended, sends progress events for receiving requests and hands finished
// ones to their completion functions. What a worker does on the wire is in
// Http_Transfer.
#pragma once

#include <cstdint>

#include "shell/Async_Queue.h"

// Waiting states: the request had no free thread when it was made.
enum : int32_t {
    kHttpStatusWaitPost = 8,
    kHttpStatusWaitGet = 9,
    kHttpStatusWaitRequest = 10,
};

constexpr int32_t kHttpMaxThreads = 64;
// The first block of an answer that names no length.
constexpr int32_t kHttpInitialBuffer = 0x20000;
constexpr int32_t kHttpErrorTextSize = 512;

class HTTP_REQ_CONTEXT_WIN32 : public HTTP_REQ_CONTEXT {
public:
    // A record at the head of the list. It holds no data buffer until it
    // has a body to send or its answer's first bytes arrive, so a request
    // waiting for a worker holds only its own small record.
    HTTP_REQ_CONTEXT_WIN32(const char* url, HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    int32_t m_BodyLength = 0;      // request-body bytes at the start of the data buffer
    char* m_pErrorText = nullptr;  // 512 bytes, made on the first error
    // The answer did not arrive whole: a limit, the bound of all answers or
    // the server closing early ended the transfer. The request failed,
    // whatever arrived before. Read once the request is finished.
    bool m_Failed = false;
    // The room the answer holds or has taken for itself, counted in the
    // bound of all answers together until it is handed over or the record
    // is deleted.
    int64_t m_AnswerBytes = 0;
};

class HTTP_REQ_CONTEXT_FULL : public HTTP_REQ_CONTEXT_WIN32 {
public:
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers, HttpCompletionFn completion,
                          HttpCleanupFn cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* m_pMethod = nullptr;
    char* m_pHeaderText = nullptr;  // lines ending CR LF, or null
};

// The limits of every request: a transfer silent for longer than the
// time-out ends with an error, and a response body may not outgrow the
// largest size (what arrived up to it is kept, with an error text); the
// header and trailer lines that a request receives, of all its responses
// together (interim ones and each hop of a redirect chain too), may not pass
// theirs, which is no more than the HTTP library's own limit for header
// lines (the request then fails). A transfer slower than the low speed
// (bytes a second, 0: no such limit) for the low-speed time, or longer than
// the whole-transfer limit (0: none), ends as a failed request. The room
// that answers take may not pass the total for all requests together, at
// any moment: the request whose answer would pass it ends as a failed
// request, and the others go on.
struct HttpSettings {
    int32_t timeoutMs = 60000;
    int32_t maxResponseBytes = 64 << 20;
    int32_t lowSpeedBytes = 100;
    int32_t lowSpeedSeconds = 30;
    int32_t totalLimitMs = 10 * 60 * 1000;
    int32_t maxTotalResponseBytes = 256 << 20;
    int32_t maxHeaderBytes = 100 << 10;
};
extern HttpSettings g_HttpSettings;

// Set by the HTTP builtins and the web-address forms of sprite and
// background loading: from then on request errors are logged.
extern bool g_HttpUsed;

// Start a request; each answers its id, or -1 when no record was made (the
// HTTP library could not be opened, or its thread could not be made).
int32_t Http_Get(const char* url, HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData);
int32_t Http_Post(const char* url, const char* body, HttpCompletionFn completion, HttpCleanupFn cleanup,
                  void* userData);
// bodyLength -1: the body is NUL-ended text; a null body sends none.
int32_t Http_Request(const char* url, const char* method, const char* headers, const void* body,
                     int32_t bodyLength, HttpCompletionFn completion, HttpCleanupFn cleanup, void* userData);

// Called by the asynchronous pass before it walks the list: marks the
// requests of ended threads finished, then starts waiting ones, oldest
// first, while a worker is free.
void Http_JoinFinishedThread();
// Starts the oldest waiting request; false when none waits. One whose
// thread cannot be made is finished as a request that failed before any
// answer came: its id was answered, and the game waits for its event.
bool Http_StartDeferredRequest();
// Unlinks a request from the list and deletes it.
void Http_DeleteRequest(HTTP_REQ_CONTEXT* request);
// Waits for every running worker (game end), leaving their requests finished.
void Http_JoinAll();
int32_t Http_RunningThreads();

// True when the finished request's answer did not arrive whole (a record of
// the HTTP client, as every completion function of it is handed).
bool Http_Failed(const HTTP_REQ_CONTEXT* request);

// Stores "<call>: <message>\n" as the request's error text (at most 512 bytes).
void Http_SetErrorText(HTTP_REQ_CONTEXT_WIN32* request, const char* call, const char* message);
