/*
 * Keeps request records in one linked list and turns finished ones into game events. Constructing
 * a record gives it an id and links it in. Once its status becomes finished, Async_ProcessRequests
 * unlinks it, asks its completion for a map and subtype, dispatches the event, runs its cleanup
 * and deletes it. The list head, the id counter and the records are shared under HttpMutex, which
 * is taken before DsMutex wherever both are needed.
 */
#include "shell/Async_Queue.h"

#include <cstring>

#include "data/Buffer_Manager.h"
#include "data/Ds_Map.h"
#include "foundation/MemoryManager.h"
#include "foundation/Mutex.h"
#include "foundation/Static_Init.h"
#include "services/IAP_Store.h"
#include "services/Script_Callbacks.h"
#include "shell/Http_Request.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"

HTTP_REQ_CONTEXT* Async_RequestList = nullptr;
int32_t AsyncLoadMap = -1;
int32_t (*g_HttpMakeProgressEvent)(HTTP_REQ_CONTEXT* record, int32_t* mapId) = nullptr;

namespace {

// Made on first use by whichever thread locks first; never destroyed, since
// worker threads may still take it while the process ends.
Mutex& HttpMutex()
{
    static Mutex* s_pHttpMutex = new Mutex("HttpMutex");
    return *s_pHttpMutex;
}

// Guarded by HttpMutex. Records and Async_TakeRequestId draw from this one counter, so their ids
// do not collide: after a record with id 4, a take returns 5.
int32_t s_NextRequestId = 0;

int32_t Async_GetLoadMap()
{
    return AsyncLoadMap;
}

// async_load reads the map of the event being delivered.
StaticInitialiser s_installAsyncLoad([] { g_InstanceVariableGameState.asyncLoadMap = &Async_GetLoadMap; });

// Null is copied as empty text, so the caller gets a block it owns either way. "abc" takes 4 bytes
// with its terminator.
char* CopyText(const char* text)
{
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The map an event leaves in async_load lives only for that event.
void DestroyLoadMap()
{
    // Index 0 is a real map; only negative values mean none.
    if (AsyncLoadMap >= 0) DsMap_DestroyIndex(AsyncLoadMap);
    AsyncLoadMap = -1;
}

// The map is destroyed even when the subtype is below 60 and nothing is dispatched, so a
// completion that made a map cannot leave it behind.
void DeliverEvent(int32_t subtype)
{
    if (subtype >= kAsyncFirstEventSubtype) Async_DispatchEvent(subtype);
    DestroyLoadMap();
}

} // namespace

void Http_Lock()
{
    HttpMutex().Lock();
}

void Http_Unlock()
{
    HttpMutex().Unlock();
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t dataSize, HttpCompletionFn completion,
                                   HttpCleanupFn cleanup, void* userData, bool append)
    : m_pCompletion(completion), m_pCleanup(cleanup), m_pUserData(userData)
{
    Http_Lock();
    DsMutex_Lock();
    m_pURL = CopyText(url);
    m_ID = s_NextRequestId++;
    m_HeaderMap = DsMap_CreateWithPairs(0);
    if (dataSize > 0) {
        m_pData = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(dataSize), __FILE__, __LINE__, false));
        std::memset(m_pData, 0xFF, size_t(dataSize));
    }
    m_Capacity = dataSize;
    // With A, B queued, appending gives A, B, this; otherwise the order is this, A, B. An empty
    // list takes the second path either way.
    if (append && Async_RequestList != nullptr) {
        HTTP_REQ_CONTEXT* last = Async_RequestList;
        while (last->m_pNext != nullptr) last = last->m_pNext;
        last->m_pNext = this;
    } else {
        m_pNext = Async_RequestList;
        Async_RequestList = this;
    }
    DsMutex_Unlock();
    Http_Unlock();
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    Http_Lock();
    MemoryManager_Free(m_pData);
    m_pData = nullptr;
    MemoryManager_Free(m_pURL);
    m_pURL = nullptr;
    if (m_HeaderMap >= 0) {
        DsMutex_Lock();
        DsMap_DestroyIndex(m_HeaderMap);
        DsMutex_Unlock();
        m_HeaderMap = -1;
    }
    Http_Unlock();
}

int32_t Async_PostedEventCallback(HTTP_REQ_CONTEXT*, void* posted, int32_t* mapId)
{
    const auto* event = static_cast<const ASYNC_POSTED_EVENT*>(posted);
    *mapId = event->map;
    return event->subtype;
}

void Async_PostedEventCleanup(HTTP_REQ_CONTEXT* record)
{
    // Runs after a delivery and also from Async_Free, where the event was never delivered and its
    // map still has to be destroyed here.
    auto* event = static_cast<ASYNC_POSTED_EVENT*>(record->m_pUserData);
    if (event == nullptr) return;
    DsMap_DestroyIndex(event->map);  // nothing when the delivery already destroyed it
    if (Buffer_FromHandle(event->buffer) != nullptr) Buffer_FreeIndex(event->buffer.index);
    delete event;
    record->m_pUserData = nullptr;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t subtype)
{
    return Async_PostEventWithBuffer(map, subtype, -1);
}

HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t map, int32_t subtype, int32_t buffer)
{
    auto* event = new ASYNC_POSTED_EVENT{map, subtype, Buffer_HandleOf(buffer)};
    // Finished as it is linked, so the pump never sees it running.
    Http_Lock();
    // The constructor locks the mutex again, which works because it is re-entrant. Appending keeps
    // posted events in the order they were posted.
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, &Async_PostedEventCallback, &Async_PostedEventCleanup, event, true);
    record->m_Status = kHttpStatusFinished;
    Http_Unlock();
    return record;
}

int32_t Async_CurrentRequestId()
{
    Http_Lock();
    // The id the next record will get, not the last one given out.
    const int32_t id = s_NextRequestId;
    Http_Unlock();
    return id;
}

int32_t Async_TakeRequestId()
{
    Http_Lock();
    const int32_t id = s_NextRequestId++;
    Http_Unlock();
    return id;
}

void Async_ProcessRequests()
{
    Iap_DeliverEvents();
    Callbacks_ProcessQueue();
    Http_JoinFinishedThread();
    // Both locks stay held while events run. Event code on this thread can still queue requests,
    // but another thread that needs HttpMutex waits until the pass ends.
    Http_Lock();
    DsMutex_Lock();
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* record = Async_RequestList;
    while (record != nullptr) {
        HTTP_REQ_CONTEXT* next = record->m_pNext;
        // Inactive records stay linked but get neither per-step work nor delivery.
        if (record->m_Active == 0) {
            previous = record;
            record = next;
            continue;
        }
        // Runs before the status is read, so a record finished by its own per-step work is
        // delivered in this same pass.
        if (record->m_pPerStep != nullptr) record->m_pPerStep(record);

        const int32_t status = Http_LoadStatus(record);
        if (status == kHttpStatusProgress) {
            AsyncLoadMap = -1;
            int32_t subtype = 0;
            if (record->m_pCompletion != nullptr && g_HttpMakeProgressEvent != nullptr)
                subtype = g_HttpMakeProgressEvent(record, &AsyncLoadMap);
            DeliverEvent(subtype);
        } else if (status == kHttpStatusFinished) {
            // Its own link, not the one read first: the per-step work may
            // have appended behind it.
            if (previous != nullptr) previous->m_pNext = record->m_pNext;
            else Async_RequestList = record->m_pNext;
            // Unlinked before the completion and the event run, so code that walks the list
            // meanwhile does not meet the record being delivered.
            record->m_pNext = nullptr;
            AsyncLoadMap = -1;
            int32_t subtype = 0;
            if (record->m_pCompletion != nullptr)
                subtype = record->m_pCompletion(record, record->m_pUserData, &AsyncLoadMap);
            DeliverEvent(subtype);
            if (record->m_pCleanup != nullptr) record->m_pCleanup(record);
            delete record;
            // The event may have changed the list: walk it again from the head.
            previous = nullptr;
            // Records passed earlier are visited again, so their per-step work can run more than
            // once in a pass. A finished record posted by the event is delivered in this pass too.
            record = Async_RequestList;
            continue;
        }
        previous = record;
        record = next;
    }
    DsMutex_Unlock();
    Http_Unlock();
}

void Async_Free()
{
    // No worker may still write into a record about to go.
    Http_JoinAll();
    // Locked only after the join, since a worker may need this mutex to end.
    Http_Lock();
    HTTP_REQ_CONTEXT* record = Async_RequestList;
    Async_RequestList = nullptr;
    while (record != nullptr) {
        HTTP_REQ_CONTEXT* next = record->m_pNext;
        if (record->m_pCleanup != nullptr) record->m_pCleanup(record);
        delete record;
        record = next;
    }
    AsyncLoadMap = -1;
    Http_Unlock();
}
