// A small HTTP server on 127.0.0.1 for the HTTP tests. Each connection is
// served on a thread of its own: the request (head and a Content-Length
// body) is read and kept, and the route answers it with raw response bytes,
// holds the connection silent, or trickles bytes, until the server is
// released or stopped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpTestRequest {
    std::string method;
    std::string path;
    std::string head;  // the header lines as received
    std::string body;
    // The value of a header line, or "" when absent (name compared exactly).
    std::string Header(const std::string& name) const;
};

struct HttpTestAnswer {
    std::string bytes;  // sent whole, then the connection closes
    bool hold = false;  // after the bytes, stay silent until released
    // After the bytes, one more byte every this many milliseconds until
    // released (0: none): a server that never goes quiet and never ends.
    int32_t trickleMs = 0;
};

class HttpTestServer {
public:
    using Route = std::function<HttpTestAnswer(const HttpTestRequest&)>;

    explicit HttpTestServer(Route route);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string Url(const std::string& path) const;
    int32_t Port() const { return m_port; }
    std::vector<HttpTestRequest> Requests();
    // Lets every held connection close.
    void Release();

    // A response with a status line, the extra lines and the body, with its
    // Content-Length unless withLength is false.
    static std::string Response(int status, const std::string& body, const std::string& lines = "",
                                bool withLength = true);

private:
    void AcceptLoop();
    bool Stopped();
    void Serve(int connection);

    Route m_route;
    int m_listen = -1;
    int32_t m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<HttpTestRequest> m_requests;
    bool m_released = false;
    bool m_stop = false;
};
