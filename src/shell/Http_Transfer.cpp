#include "shell/Http_Transfer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "platform/Platform_Http.h"
#include "shell/Http_Request.h"

namespace {

constexpr uint32_t kWorkerFailed = 0xFFFFFFFFu;

// An answer that names a length up to this is given room for all of it at
// once; a larger length is believed only this far, so that a server naming a
// huge length and then crawling holds no more than what it has sent.
constexpr int64_t kNamedLengthTrusted = 1 << 20;

// What the answers of all requests hold beyond their first blocks; workers
// take from it as their buffers grow, deleted records give it back.
std::atomic<int64_t> s_answerBytes{0};

// False, taking nothing, when the bytes would pass the bound of all answers.
bool TakeAnswerBytes(int64_t bytes)
{
    const int64_t bound = g_HttpSettings.maxTotalResponseBytes;
    int64_t inUse = s_answerBytes.load(std::memory_order_relaxed);
    do {
        if (inUse + bytes > bound) return false;
    } while (!s_answerBytes.compare_exchange_weak(inUse, inUse + bytes, std::memory_order_relaxed));
    return true;
}

// Moves the bytes received into a block of the new capacity; the worker owns
// the buffer while it runs. Nothing is cleared: the transfer writes the rest.
void MoveToLargerBuffer(HTTP_REQ_CONTEXT* request, int64_t capacity)
{
    auto* grown = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(capacity), __FILE__, __LINE__, false));
    if (request->m_Received > 0) std::memcpy(grown, request->m_pData, size_t(request->m_Received));
    MemoryManager_Free(request->m_pData);
    request->m_pData = grown;
    request->m_Capacity = int32_t(capacity);
}

// Receives the response into the record: head first (status code, header
// map, then status 3), then the body after the bytes already received.
class RecordSink : public PlatformHttpSink {
public:
    explicit RecordSink(HTTP_REQ_CONTEXT_WIN32* request) : m_request(request) {}

    void OnHead(int32_t status, const char* rawHeaders, int64_t contentLength) override
    {
        m_request->m_HttpStatus = status;
        Http_ParseResponseHeaders(m_request, rawHeaders);
        Http_StoreStatus(m_request, kHttpStatusProgress);
        if (contentLength < 0) return;
        m_namedLength = contentLength;
        Http_StoreWord(m_request->m_ContentLength, int32_t(contentLength < INT32_MAX ? contentLength : INT32_MAX));
    }

    bool OnBody(const uint8_t* data, size_t size) override
    {
        const int64_t received = m_request->m_Received;
        const int64_t needed = received + int64_t(size);
        if (needed > int64_t(g_HttpSettings.maxResponseBytes)) return false;
        if (needed > m_request->m_Capacity && !Grow(needed)) return false;
        std::memcpy(m_request->m_pData + received, data, size);
        Http_StoreWord(m_request->m_Received, int32_t(needed));
        return true;
    }

    // Why the sink stopped the transfer, when the bound of all answers did.
    const char* Refusal() const { return m_refusal[0] != '\0' ? m_refusal : nullptr; }

private:
    // Half as much room again until the bytes fit, never past the largest
    // answer, nor past a named length that the bytes keep to.
    bool Grow(int64_t needed)
    {
        const int64_t capacity = m_request->m_Capacity;
        int64_t grown = capacity;
        while (grown < needed) grown = grown < 2 ? grown + 2 : grown * 3 / 2;
        int64_t most = std::min<int64_t>(int64_t(g_HttpSettings.maxResponseBytes) + 1, INT32_MAX);
        if (m_namedLength >= needed) {
            grown = std::max(grown, std::min(m_namedLength + 1, kNamedLengthTrusted));
            most = std::min(most, m_namedLength + 1);
        }
        grown = std::min(grown, most);
        if (!TakeAnswerBytes(grown - capacity)) {
            std::snprintf(m_refusal, sizeof(m_refusal),
                          "the responses of all requests together would take more than %d bytes",
                          g_HttpSettings.maxTotalResponseBytes);
            return false;
        }
        m_request->m_AnswerBytes += grown - capacity;
        MoveToLargerBuffer(m_request, grown);
        return true;
    }

    HTTP_REQ_CONTEXT_WIN32* m_request;
    int64_t m_namedLength = -1;
    char m_refusal[128] = {};
};

const char* CallName(PlatformHttpStage stage)
{
    switch (stage) {
    case PlatformHttpStage::Connect: return "InternetConnect";
    case PlatformHttpStage::Send: return "HttpSendRequest";
    default: return "InternetReadFile";
    }
}

// The steps the three bodies share: the status that the table gives is set
// before the request goes out; the response is read into the record.
uint32_t Exchange(HTTP_REQ_CONTEXT_WIN32* request, const PlatformHttpRequest& wire, int32_t sentStatus)
{
    if (sentStatus != 0) Http_StoreStatus(request, sentStatus);
    RecordSink sink(request);
    PlatformHttpStage stage = PlatformHttpStage::None;
    char message[kHttpErrorTextSize] = {};
    bool timedOut = false;
    if (Platform_HttpPerform(wire, sink, &stage, message, sizeof(message), &timedOut)) return 0;
    Http_SetErrorText(request, CallName(stage), sink.Refusal() != nullptr ? sink.Refusal() : message);
    request->m_Failed = timedOut || sink.Refusal() != nullptr;
    // A failed read keeps what arrived, like a finished one.
    return stage == PlatformHttpStage::Read ? 0 : kWorkerFailed;
}

PlatformHttpRequest WireRequest(HTTP_REQ_CONTEXT_WIN32* request, const char* method)
{
    PlatformHttpRequest wire;
    wire.url = request->m_pURL;
    wire.method = method;
    wire.timeoutMs = g_HttpSettings.timeoutMs;
    wire.lowSpeedBytes = g_HttpSettings.lowSpeedBytes;
    wire.lowSpeedSeconds = g_HttpSettings.lowSpeedSeconds;
    wire.totalLimitMs = g_HttpSettings.totalLimitMs;
    return wire;
}

void SetBody(PlatformHttpRequest& wire, const HTTP_REQ_CONTEXT_WIN32* request)
{
    wire.hasBody = true;
    wire.body = request->m_pData;
    wire.bodyLength = size_t(request->m_BodyLength);
}

// The body was sent from the data buffer, which the response overwrites:
// a copy goes out, so the buffer is free to grow while the answer arrives.
struct SentBody {
    explicit SentBody(const HTTP_REQ_CONTEXT_WIN32* request)
        : bytes(request->m_pData, request->m_pData + request->m_BodyLength) {}
    std::basic_string<uint8_t> bytes;
};

} // namespace

uint32_t Http_GetThreadMain(HTTP_REQ_CONTEXT_WIN32* request)
{
    return Exchange(request, WireRequest(request, "GET"), kHttpStatusSentGet);
}

uint32_t Http_PostThreadMain(HTTP_REQ_CONTEXT_WIN32* request)
{
    PlatformHttpRequest wire = WireRequest(request, "POST");
    const SentBody body(request);
    SetBody(wire, request);
    wire.body = body.bytes.data();
    wire.acceptTypes = "*/*";
    wire.headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    return Exchange(request, wire, kHttpStatusSentGet);
}

uint32_t Http_RequestThreadMain(HTTP_REQ_CONTEXT_WIN32* base)
{
    auto* request = static_cast<HTTP_REQ_CONTEXT_FULL*>(base);
    const char* method = request->m_pMethod;
    const bool get = std::strcmp(method, "GET") == 0;
    PlatformHttpRequest wire = WireRequest(request, method);
    const SentBody body(request);
    if (request->m_BodyLength > 0 || !get) {
        SetBody(wire, request);
        wire.body = body.bytes.data();
        // A POST always carries a body, if only an empty one.
        wire.hasBody = request->m_BodyLength > 0 || std::strcmp(method, "POST") == 0;
    }
    wire.acceptTypes = get ? nullptr : "*/*";
    wire.headers = request->m_pHeaderText;
    const int32_t sent = std::strcmp(method, "POST") == 0 ? kHttpStatusSentPost : get ? kHttpStatusSentGet : 0;
    return Exchange(request, wire, sent);
}

void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* request, const char* text)
{
    DsMutexGuard lock;
    CDS_Map* map = DsMap_FromIndex(request->m_HeaderMap);
    if (map == nullptr || text == nullptr) return;
    const char* line = text;
    while (*line != '\0') {
        const char* end = line;
        while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
        const std::string whole(line, size_t(end - line));
        const size_t colon = whole.find(": ");
        if (colon != std::string::npos) {
            RValue key, value;
            RValue_SetString(&key, whole.substr(0, colon).c_str());
            RValue_SetString(&value, whole.substr(colon + 2).c_str());
            CDS_Map_Add(map, &key, &value);
            RValue_Release(&key);
            RValue_Release(&value);
        }
        line = end;
        while (*line == '\r' || *line == '\n') ++line;
    }
}

int32_t Http_MakeProgressEvent(HTTP_REQ_CONTEXT* request, int32_t* mapId)
{
    *mapId = DsMap_CreateWithPairs(5, "id", double(request->m_ID), nullptr, "status", 1.0, nullptr, "url", 0.0,
                                   request->m_pURL, "contentLength", double(Http_LoadWord(request->m_ContentLength)),
                                   nullptr, "sizeDownloaded", double(Http_LoadWord(request->m_Received)), nullptr);
    return kAsyncEventHttp;
}

bool Http_Failed(const HTTP_REQ_CONTEXT* request)
{
    return static_cast<const HTTP_REQ_CONTEXT_WIN32*>(request)->m_Failed;
}

int64_t Http_AnswerBytesInUse()
{
    return s_answerBytes.load(std::memory_order_relaxed);
}

void Http_GiveBackAnswerBytes(HTTP_REQ_CONTEXT_WIN32* request)
{
    s_answerBytes.fetch_sub(request->m_AnswerBytes, std::memory_order_relaxed);
    request->m_AnswerBytes = 0;
}
