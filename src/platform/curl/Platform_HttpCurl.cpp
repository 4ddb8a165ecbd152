#include "platform/Platform_Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> s_cancelled{false};

// The library keeps every header and trailer line it receives in a record
// of its own until the transfer ends: besides the line's bytes, some 64
// bytes each.
constexpr size_t kLineRecordBytes = 64;

struct Exchange {
    CURL* curl = nullptr;
    PlatformHttpSink* sink = nullptr;
    std::string headers;  // the lines of the last response's head, for the sink
    size_t maxHeaderBytes = CURL_MAX_HTTP_HEADER;
    // Every header and trailer byte received, of every response of the
    // transfer (interim ones and those of a redirect chain too), and the
    // room asked of the sink so far.
    size_t receivedHeaderBytes = 0;
    size_t receivedHeaderLines = 0;
    size_t roomAsked = 0;
    bool headDelivered = false;
    const char* refusal = nullptr;  // why a callback stopped the transfer
    char refusalText[96] = {};
    int32_t timeoutMs = 0;
    curl_off_t lastReceived = -1;
    Clock::time_point lastActivity;
};

void DeliverHead(Exchange& exchange)
{
    if (exchange.headDelivered) return;
    exchange.headDelivered = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    exchange.sink->OnHead(int32_t(status), exchange.headers.c_str(), int64_t(length < 0 ? -1 : length));
}

void RefuseHeaderLines(Exchange& exchange)
{
    std::snprintf(exchange.refusalText, sizeof(exchange.refusalText),
                  "the header lines of the response take more than %zu bytes", exchange.maxHeaderBytes);
    exchange.refusal = exchange.refusalText;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t length = size * count;
    // The header lines of every response and the trailer lines after a
    // chunked body all come here, and the library keeps every one of them
    // until the transfer ends; its own limit for header lines does not count
    // the trailers. So every byte counts against one limit, whatever its line
    // says: a line that looks like the start of a new response resets
    // nothing.
    if (length > exchange.maxHeaderBytes - exchange.receivedHeaderBytes) {
        RefuseHeaderLines(exchange);
        return 0;
    }
    exchange.receivedHeaderBytes += length;
    // Each response of a redirect chain (and each interim 100) starts with
    // its status line; only the last one's lines are handed on.
    std::string& lines = exchange.headers;
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) lines.clear();
    // What the library keeps and what is kept here take their room from the
    // sink before they are held.
    ++exchange.receivedHeaderLines;
    size_t capacity = lines.capacity();
    if (lines.size() + length > capacity) capacity = std::max(lines.size() + length, 2 * capacity);
    const size_t room =
        exchange.receivedHeaderBytes + exchange.receivedHeaderLines * kLineRecordBytes + capacity;
    if (room > exchange.roomAsked) {
        if (!exchange.sink->OnHeaderRoom(room)) {
            exchange.refusal = "the response is larger than allowed";
            return 0;
        }
        exchange.roomAsked = room;
    }
    lines.reserve(capacity);
    lines.append(data, length);
    exchange.lastActivity = Clock::now();
    return length;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* context)
{
    auto& exchange = *static_cast<Exchange*>(context);
    const size_t length = size * count;
    DeliverHead(exchange);
    exchange.lastActivity = Clock::now();
    if (!exchange.sink->OnBody(reinterpret_cast<const uint8_t*>(data), length)) {
        exchange.refusal = "the response is larger than allowed";
        return 0;
    }
    return length;
}

// Ends a transfer that has gone quiet for longer than the time-out.
int OnProgress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto& exchange = *static_cast<Exchange*>(context);
    if (s_cancelled.load(std::memory_order_relaxed)) return 1;
    const curl_off_t moved = received + sent;
    const Clock::time_point now = Clock::now();
    if (moved != exchange.lastReceived) {
        exchange.lastReceived = moved;
        exchange.lastActivity = now;
        return 0;
    }
    if (exchange.timeoutMs <= 0) return 0;
    return now - exchange.lastActivity > std::chrono::milliseconds(exchange.timeoutMs) ? 1 : 0;
}

// An http address naming port 443 is spoken to over TLS, as the system's
// internet API does; anything else stays as given.
std::string SecureWhenPort443(const char* url)
{
    std::string result = url;
    CURLU* parts = curl_url();
    if (parts == nullptr) return result;
    if (curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* port = nullptr;
        if (curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_PORT, &port, 0) == CURLUE_OK && std::strcmp(scheme, "http") == 0 &&
            std::strcmp(port, "443") == 0) {
            char* secured = nullptr;
            if (curl_url_set(parts, CURLUPART_SCHEME, "https", 0) == CURLUE_OK &&
                curl_url_get(parts, CURLUPART_URL, &secured, 0) == CURLUE_OK)
                result = secured;
            curl_free(secured);
        }
        curl_free(scheme);
        curl_free(port);
    }
    curl_url_cleanup(parts);
    return result;
}

// The address with every byte that may not stand in one as it is written as
// %XX: what is left are letters, digits, the marks "-._~", the delimiters
// ":/?#[]@!$&'()*+,;=" and "%" (so what is already encoded stays as it is).
std::string PercentEncoded(const char* url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (const char* at = url; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("-._~:/?#[]@!$&'()*+,;=%", byte) != nullptr;
        if (plain) {
            result += char(byte);
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        }
    }
    return result;
}

void CopyError(char* error, size_t errorSize, const char* text)
{
    if (error == nullptr || errorSize == 0) return;
    std::snprintf(error, errorSize, "%s", text);
}

} // namespace

void Platform_HttpCancelAll(bool cancel)
{
    s_cancelled.store(cancel, std::memory_order_relaxed);
}

bool Platform_HttpOpen()
{
    static const bool s_opened = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return s_opened;
}

bool Platform_HttpPerform(const PlatformHttpRequest& request, PlatformHttpSink& sink, PlatformHttpStage* stage,
                          char* error, size_t errorSize, bool* timedOut)
{
    *stage = PlatformHttpStage::None;
    if (timedOut != nullptr) *timedOut = false;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        *stage = PlatformHttpStage::Connect;
        CopyError(error, errorSize, "the HTTP library could not start a transfer");
        return false;
    }
    Exchange exchange;
    exchange.curl = curl;
    exchange.sink = &sink;
    exchange.timeoutMs = request.timeoutMs;
    exchange.lastActivity = Clock::now();
    if (request.maxHeaderBytes > 0 && size_t(request.maxHeaderBytes) < exchange.maxHeaderBytes)
        exchange.maxHeaderBytes = size_t(request.maxHeaderBytes);

    const std::string url = SecureWhenPort443(PercentEncoded(request.url != nullptr ? request.url : "").c_str());
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Forgeloom HTTP");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBodyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    if (request.timeoutMs > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeoutMs));
    // A server that keeps sending a byte now and then is never silent: these
    // end it all the same.
    if (request.lowSpeedBytes > 0 && request.lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(request.lowSpeedBytes));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.lowSpeedSeconds));
    }
    if (request.totalLimitMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalLimitMs));

    const char* method = request.method != nullptr ? request.method : "GET";
    if (request.hasBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodyLength));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.bodyLength > 0 ? request.body : reinterpret_cast<const uint8_t*>(""));
        if (std::strcmp(method, "POST") != 0) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    } else if (std::strcmp(method, "HEAD") == 0) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (std::strcmp(method, "GET") != 0) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }

    // The library's own Accept, Content-Type and Expect lines go unless the
    // caller asks for them; the caller's lines follow as given.
    curl_slist* lines = nullptr;
    const std::string accept = std::string("Accept:") + (request.acceptTypes != nullptr ? " " : "") +
                               (request.acceptTypes != nullptr ? request.acceptTypes : "");
    lines = curl_slist_append(lines, accept.c_str());
    lines = curl_slist_append(lines, "Expect:");
    if (request.hasBody) lines = curl_slist_append(lines, "Content-Type:");
    if (request.headers != nullptr) {
        const char* line = request.headers;
        while (*line != '\0') {
            const char* end = line;
            while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
            // The length line is the library's own, made from the body it sends.
            const bool length = size_t(end - line) >= 15 && strncasecmp(line, "Content-Length:", 15) == 0;
            if (end > line && !length) lines = curl_slist_append(lines, std::string(line, size_t(end - line)).c_str());
            line = end;
            while (*line == '\r' || *line == '\n') ++line;
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);

    const CURLcode code = curl_easy_perform(curl);
    bool done = code == CURLE_OK;
    if (done) {
        DeliverHead(exchange);
    } else {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        if (exchange.headDelivered) *stage = PlatformHttpStage::Read;
        else if (connectTime <= 0) *stage = PlatformHttpStage::Connect;
        else *stage = PlatformHttpStage::Send;
        // The library ends a transfer as out of memory when one line is
        // longer than it takes: a head line past its limit for header lines,
        // which is no less than the limit here, or a trailer line past its
        // own, smaller, limit for one.
        if (exchange.refusal == nullptr && code == CURLE_OUT_OF_MEMORY) RefuseHeaderLines(exchange);
        if (exchange.refusal == nullptr && code == CURLE_RECV_ERROR && std::strncmp(message, "Out of memory", 13) == 0)
            exchange.refusal = "a trailer line of the response is longer than the HTTP library takes";
        const bool silent = code == CURLE_ABORTED_BY_CALLBACK && !s_cancelled.load(std::memory_order_relaxed);
        if (timedOut != nullptr) *timedOut = silent || code == CURLE_OPERATION_TIMEDOUT;
        const char* text = exchange.refusal != nullptr         ? exchange.refusal
                           : code == CURLE_ABORTED_BY_CALLBACK ? "the server stopped answering (timed out)"
                           : message[0] != '\0'            ? message
                                                           : curl_easy_strerror(code);
        CopyError(error, errorSize, text);
    }
    curl_slist_free_all(lines);
    curl_easy_cleanup(curl);
    return done;
}
