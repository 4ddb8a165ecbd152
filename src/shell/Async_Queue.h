// The asynchronous request queue: results that finish outside the flow of a
// step (HTTP requests, dialogs, buffer saves and loads, gamepad arrival) wait
// here as request records until the asynchronous pass of the step turns each
// finished one into an "other" event of subtype 60 or above, with its ds_map
// id in async_load. The queue owns the list, its lock "HttpMutex" and the pump.
#pragma once

#include <atomic>
#include <cstdint>

#include "data/Buffer_Manager.h"

class HTTP_REQ_CONTEXT;

// Status of a record. 8 to 10 are the HTTP service's waiting states.
enum : int32_t {
    kHttpStatusRunning = 1,
    kHttpStatusProgress = 3,
    kHttpStatusSentGet = 5,
    kHttpStatusSentPost = 6,
    kHttpStatusFinished = 7,
};

// Subtypes below this deliver nothing.
constexpr int32_t kAsyncFirstEventSubtype = 60;

// Called once the record is finished: stores the ds_map to deliver in *mapId
// (or leaves it -1) and returns the event subtype.
using HttpCompletionFn = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId);
// Called after the delivery, before the record is deleted.
using HttpCleanupFn = void (*)(HTTP_REQ_CONTEXT* record);
// Called on every pass of the pump while the record is active.
using HttpPerStepFn = void (*)(HTTP_REQ_CONTEXT* record);

// A queued request or result. Construction links the record into the list;
// the pump (or the record's owner) unlinks it before deleting it. Every field
// is guarded by "HttpMutex". The URL and the data are memory-manager blocks
// owned by the record.
class HTTP_REQ_CONTEXT {
public:
    // Under "HttpMutex" and "DsMutex": fills the fields (status running,
    // HTTP status 0, a new empty header map, a data block of dataSize
    // bytes of 0xFF) and links the record at the end of the list when append
    // is set and the list is not empty, else at its head.
    HTTP_REQ_CONTEXT(const char* url, int32_t dataSize, HttpCompletionFn completion, HttpCleanupFn cleanup,
                     void* userData, bool append);
    // Frees the data, the URL and the header map; does not unlink.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    uint8_t m_Active = 1;
    int32_t m_Status = kHttpStatusRunning;
    HttpCompletionFn m_pCompletion = nullptr;
    HttpCleanupFn m_pCleanup = nullptr;
    HttpPerStepFn m_pPerStep = nullptr;
    void* m_pUserData = nullptr;
    char* m_pURL = nullptr;           // never null: empty text when none was given
    int32_t m_ID = 0;
    int32_t m_HttpStatus = 0;         // 0 until an answer's status line is taken
    int32_t m_HeaderMap = -1;         // ds_map of response headers
    int32_t m_Flag = 0;
    uint8_t* m_pData = nullptr;       // null for size 0
    int32_t m_Capacity = 0;
    int32_t m_Received = 0;
    int32_t m_ContentLength = -1;
};

// The status, bytes received and content length of an HTTP request are
// written by its worker thread while the main thread reads them: they are
// loaded and stored as atomic words.
inline int32_t Http_LoadWord(const int32_t& word)
{
    return std::atomic_ref<const int32_t>(word).load(std::memory_order_acquire);
}
inline void Http_StoreWord(int32_t& word, int32_t value)
{
    std::atomic_ref<int32_t>(word).store(value, std::memory_order_release);
}
inline int32_t Http_LoadStatus(const HTTP_REQ_CONTEXT* record)
{
    return Http_LoadWord(record->m_Status);
}
inline void Http_StoreStatus(HTTP_REQ_CONTEXT* record, int32_t status)
{
    Http_StoreWord(record->m_Status, status);
}

// The user data of records made by Async_PostEvent.
struct ASYNC_POSTED_EVENT {
    int32_t map;
    int32_t subtype;
    // By handle: event code may delete the buffer and a new one take its index.
    BufferHandle buffer;  // a handle to nothing for none
};

// Head of the request list; guarded by "HttpMutex".
extern HTTP_REQ_CONTEXT* Async_RequestList;
// The ds_map id that async_load shows: the map of the event being delivered,
// -1 at other times.
extern int32_t AsyncLoadMap;

// "HttpMutex", made on first use; re-entrant. Take it before "DsMutex".
void Http_Lock();
void Http_Unlock();

// Builds the progress report of a record in status 3: stores its map in
// *mapId and returns the subtype. The HTTP service installs it; while it is
// null, progress reports deliver nothing.
extern int32_t (*g_HttpMakeProgressEvent)(HTTP_REQ_CONTEXT* record, int32_t* mapId);

// Queues a result that is already complete: delivered as other-event subtype
// with the map in async_load, after which the map is destroyed.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t subtype);
// The same with a game buffer the event hands over, deleted after delivery.
HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t map, int32_t subtype, int32_t buffer);
int32_t Async_PostedEventCallback(HTTP_REQ_CONTEXT* record, void* posted, int32_t* mapId);
void Async_PostedEventCleanup(HTTP_REQ_CONTEXT* record);

// The request-id counter: its current value, and that value taking it (the
// counter advances by one).
int32_t Async_CurrentRequestId();
int32_t Async_TakeRequestId();

// The asynchronous pass of a step: delivers every finished record, once each,
// in list order, and lets the others run their per-step work.
void Async_ProcessRequests();

// At shutdown: deletes every record still queued without delivering it
// (each record's cleanup runs first) and empties the list.
void Async_Free();
