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
#include "foundation/RefString.h"
#include "platform/Platform_Http.h"
#include "shell/Http_Request.h"

namespace {

constexpr uint32_t kWorkerFailed = 0xFFFFFFFFu;

// An answer that names a length up to this is given a block for all of it at
// once; a longer one gets a block this large first and the block of its
// whole length only once these bytes have arrived, so that a server naming a
// length and then crawling holds little more memory than what it has sent.
constexpr int64_t kNamedLengthTrusted = 1 << 20;

// The part of the bound of all answers that room taken for named lengths
// ahead of their bytes never fills: what is left of it is taken only as
// bytes arrive. Servers that name long answers and then crawl hold their
// workers for minutes, and a few of them could otherwise hold the whole
// bound and fail every other request meanwhile. An answer taking room as its
// bytes arrive starts with a block of kHttpInitialBuffer at most: the share
// of the usual bound holds one for twice as many workers as can run.
constexpr int64_t kKeptShareDivisor = 16;

// What the answers of all requests hold, every block of each (the one an
// answer moves from as it grows too), and what copies made to hand answers
// to game code hold while they are made; workers take from it before they
// allocate, deleted records give it back.
std::atomic<int64_t> s_answerBytes{0};

// Takes as much of the bound of all answers as is left, less `kept`, up to
// `most`, and answers it; 0, taking nothing, when less than `least` is left.
int64_t TakeAnswerBytes(int64_t least, int64_t most, int64_t kept = 0)
{
    const int64_t bound = g_HttpSettings.maxTotalResponseBytes;
    int64_t inUse = s_answerBytes.load(std::memory_order_relaxed);
    int64_t taken = 0;
    do {
        taken = std::min(most, bound - kept - inUse);
        if (taken < least) return 0;
    } while (!s_answerBytes.compare_exchange_weak(inUse, inUse + taken, std::memory_order_relaxed));
    return taken;
}

void GiveBackAnswerBytes(HTTP_REQ_CONTEXT_WIN32* request, int64_t bytes)
{
    s_answerBytes.fetch_sub(bytes, std::memory_order_relaxed);
    request->m_AnswerBytes -= bytes;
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
    // The exchange has freed the lines' room by now.
    ~RecordSink() override { s_answerBytes.fetch_sub(m_headerRoom, std::memory_order_relaxed); }
    RecordSink(const RecordSink&) = delete;
    RecordSink& operator=(const RecordSink&) = delete;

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
        // A zero always fits after the bytes: the answer becomes the game's
        // text as it is, without a copy.
        if (needed + 1 > m_request->m_Capacity && !Grow(needed + 1)) return false;
        std::memcpy(m_request->m_pData + received, data, size);
        Http_StoreWord(m_request->m_Received, int32_t(needed));
        return true;
    }

    // The header and trailer lines take their room from the bound of all
    // answers too, while the exchange holds them: a server that sends them
    // without end is stopped there, or at the limit of their own.
    bool OnHeaderRoom(size_t bytes) override
    {
        const int64_t more = int64_t(bytes) - m_headerRoom;
        if (more <= 0) return true;
        if (TakeAnswerBytes(more, more) == 0) return Refuse();
        m_headerRoom += more;
        return true;
    }

    // Why the sink stopped the transfer, when the bound of all answers did.
    const char* Refusal() const { return m_refusal[0] != '\0' ? m_refusal : nullptr; }

private:
    bool Grow(int64_t needed)
    {
        const int64_t largest = int64_t(g_HttpSettings.maxResponseBytes) + 1;
        const bool keepsToLength = m_namedLength >= 0 && m_namedLength < largest && needed <= m_namedLength + 1;
        if (keepsToLength && (m_admittedWhole || m_request->m_AnswerBytes == 0) &&
            GrowToNamedLength(needed, m_namedLength + 1))
            return true;
        // Room as the bytes arrive: half as much again until they fit, never
        // past the named length or the largest answer. The new block is taken
        // while the old one is still held; when the whole step does not fit
        // the bound, as much of it as does, if the bytes fit.
        const int64_t capacity = m_request->m_Capacity;
        int64_t grown = capacity > 0 ? capacity : kHttpInitialBuffer;
        while (grown < needed) grown = grown * 3 / 2;
        grown = std::min({grown, keepsToLength ? m_namedLength + 1 : largest, int64_t(INT32_MAX)});
        const int64_t taken = TakeAnswerBytes(needed, grown);
        if (taken == 0) return Refuse();
        m_request->m_AnswerBytes += taken;
        MoveToLargerBuffer(m_request, taken);
        GiveBackAnswerBytes(m_request, capacity);
        return true;
    }

    // An answer that keeps to the length it named takes the room for all of
    // it (and for the first block it moves from) with its first bytes, so it
    // is admitted whole or not at all, and answers admitted together never
    // cut each other part way; that is, while the room leaves the kept share
    // of the bound free. False when it does not: the answer then takes room
    // as its bytes arrive.
    bool GrowToNamedLength(int64_t needed, int64_t whole)
    {
        if (!m_admittedWhole) {
            const int64_t first = std::max(needed, std::min(whole, kNamedLengthTrusted));
            const int64_t room = first < whole ? first + whole : whole;
            const int64_t kept = g_HttpSettings.maxTotalResponseBytes / kKeptShareDivisor;
            if (TakeAnswerBytes(room, room, kept) == 0) return false;
            m_admittedWhole = true;
            m_request->m_AnswerBytes = room;
            MoveToLargerBuffer(m_request, first);
            return true;
        }
        // The first block is full: on into the whole length's, in the room taken.
        const int64_t capacity = m_request->m_Capacity;
        MoveToLargerBuffer(m_request, whole);
        GiveBackAnswerBytes(m_request, capacity);
        return true;
    }

    bool Refuse()
    {
        std::snprintf(m_refusal, sizeof(m_refusal),
                      "the responses of all requests together would take more than %d bytes",
                      g_HttpSettings.maxTotalResponseBytes);
        return false;
    }

    HTTP_REQ_CONTEXT_WIN32* m_request;
    int64_t m_headerRoom = 0;  // taken for the lines of the response
    int64_t m_namedLength = -1;
    bool m_admittedWhole = false;  // the room for the whole named length is taken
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
    if (Platform_HttpPerform(wire, sink, &stage, message, sizeof(message))) return 0;
    Http_SetErrorText(request, CallName(stage), sink.Refusal() != nullptr ? sink.Refusal() : message);
    // What arrived is kept, but the answer is not whole, whatever cut it: a
    // limit, the bound of all answers, or the server closing early.
    request->m_Failed = true;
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
    wire.maxHeaderBytes = g_HttpSettings.maxHeaderBytes;
    return wire;
}

// The request body goes out from the block it was stored in, taken off the
// record for the exchange: the answer is received into blocks of its own.
struct SentBody {
    explicit SentBody(HTTP_REQ_CONTEXT_WIN32* request) : block(request->m_pData), length(request->m_BodyLength)
    {
        request->m_pData = nullptr;
        request->m_Capacity = 0;
    }
    ~SentBody() { MemoryManager_Free(block); }
    SentBody(const SentBody&) = delete;
    SentBody& operator=(const SentBody&) = delete;
    uint8_t* block;
    int32_t length;
};

void SetBody(PlatformHttpRequest& wire, const SentBody& body)
{
    wire.hasBody = true;
    wire.body = body.block;
    wire.bodyLength = size_t(body.length);
}

} // namespace

uint32_t Http_GetThreadMain(HTTP_REQ_CONTEXT_WIN32* request)
{
    return Exchange(request, WireRequest(request, "GET"), kHttpStatusSentGet);
}

uint32_t Http_PostThreadMain(HTTP_REQ_CONTEXT_WIN32* request)
{
    PlatformHttpRequest wire = WireRequest(request, "POST");
    const SentBody body(request);
    SetBody(wire, body);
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
    if (body.length > 0 || !get) {
        SetBody(wire, body);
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

RefString* Http_TakeBodyAsText(HTTP_REQ_CONTEXT* base)
{
    auto* request = static_cast<HTTP_REQ_CONTEXT_WIN32*>(base);
    const int32_t received = request->m_Received;
    if (request->m_pData == nullptr || received <= 0) return RefString_Create("");
    char* text = reinterpret_cast<char*>(request->m_pData);
    // The sink leaves room for a zero after the bytes.
    if (received >= request->m_Capacity) return RefString_CreateN(text, int32_t(strnlen(text, size_t(received))));
    text[received] = '\0';
    const auto length = int32_t(std::strlen(text));
    if (int64_t(length) + 1 < int64_t(request->m_Capacity) / 2 && Http_TakeCopyBytes(int64_t(length) + 1)) {
        RefString* copy = RefString_CreateN(text, length);
        Http_DropBody(request);
        Http_GiveBackCopyBytes(int64_t(length) + 1);
        return copy;
    }
    request->m_pData = nullptr;
    request->m_Capacity = 0;
    Http_GiveBackAnswerBytes(request);
    return RefString_Adopt(text, length);
}

bool Http_TakeCopyBytes(int64_t bytes)
{
    return bytes <= 0 || TakeAnswerBytes(bytes, bytes) != 0;
}

void Http_GiveBackCopyBytes(int64_t bytes)
{
    s_answerBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

void Http_DropBody(HTTP_REQ_CONTEXT* request)
{
    MemoryManager_Free(request->m_pData);
    request->m_pData = nullptr;
    request->m_Capacity = 0;
    Http_GiveBackAnswerBytes(static_cast<HTTP_REQ_CONTEXT_WIN32*>(request));
}
