// One HTTP exchange on the calling thread: the request goes out, the final
// response's status, header lines and body come back through a sink. Stands
// in for the system's internet API: the agent text is "Forgeloom HTTP",
// redirects are followed, only http and https are spoken, and TLS peers are
// always verified against the system's certificate store.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the process-wide HTTP library once (main thread, before any worker);
// false when it cannot be opened. Later calls answer the first result.
bool Platform_HttpOpen();

struct PlatformHttpRequest {
    const char* url = nullptr;
    const char* method = "GET";
    const char* headers = nullptr;      // extra lines, each ending CR LF, or null
    const char* acceptTypes = nullptr;  // the Accept value, or null for no Accept line
    const uint8_t* body = nullptr;      // sent as it is, NUL bytes included
    size_t bodyLength = 0;
    bool hasBody = false;               // a POST-like request even with 0 bytes
    int32_t timeoutMs = 0;              // connect and silence limit; 0 for none
    // Slower than lowSpeedBytes a second for lowSpeedSeconds, or longer than
    // totalLimitMs as a whole, and the transfer ends timed out; 0 for none.
    int32_t lowSpeedBytes = 0;
    int32_t lowSpeedSeconds = 0;
    int32_t totalLimitMs = 0;
    // Every header and trailer line the exchange receives, of all its
    // responses (interim ones and a redirect chain's too) together, in bytes;
    // more ends the transfer with an error. 0, or more than the library's
    // own limit for header lines, is that limit.
    int32_t maxHeaderBytes = 0;
};

class PlatformHttpSink {
public:
    virtual ~PlatformHttpSink() = default;
    // Once, when the final response's head has arrived: its status code, its
    // header lines as received (CR LF ended) and its announced length (-1
    // when none).
    virtual void OnHead(int32_t status, const char* rawHeaders, int64_t contentLength) = 0;
    // Each piece of the body in order; false stops the transfer (a read error).
    virtual bool OnBody(const uint8_t* data, size_t size) = 0;
    // Before the exchange holds the header and trailer lines received in
    // more room: the room they would take then, in bytes, a total that only
    // grows during the exchange (which frees it as it ends). False stops the
    // transfer.
    virtual bool OnHeaderRoom(size_t) { return true; }
};

// While set, every running exchange stops at its next look (within about a
// second) with a read or connect error: the end of the game does not wait
// out a silent server.
void Platform_HttpCancelAll(bool cancel);

// Where an exchange failed, as the system's internet calls name the stages.
enum class PlatformHttpStage { None, Connect, Send, Read };

// Runs the exchange. True when the whole response was read; otherwise the
// stage that failed and a message (at most size - 1 characters) in `error`,
// and `timedOut` (when given) tells whether a time or speed limit ended it.
// Characters an address may not hold as they are (blanks, quotes, bytes
// past ASCII and the like) are sent percent-encoded.
bool Platform_HttpPerform(const PlatformHttpRequest& request, PlatformHttpSink& sink, PlatformHttpStage* stage,
                          char* error, size_t errorSize, bool* timedOut = nullptr);
