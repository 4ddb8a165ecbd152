/*
 * Answers HTTP requests over real loopback sockets, with one accepting thread and one worker
 * thread per connection. AcceptLoop hands each connection to Serve, which reads a request, asks
 * the route for its answer, keeps the request and sends the bytes. The threads share m_stop,
 * m_released, the request list and the worker list under m_mutex, and m_changed wakes the workers
 * that hold or trickle. Waits on a socket are cut into short slices instead, so that the
 * destructor can join every thread.
 */
#include "support/HttpTestServer.h"

#include <chrono>
#include <cstdlib>

#include "platform/Platform_Socket.h"

namespace {

// The longest single wait on a socket before m_stop is looked at again; m_changed cannot wake a
// thread that waits there.
constexpr int32_t kPollMs = 10;

} // namespace

std::string HttpTestRequest::Header(const std::string& name) const
{
    const std::string prefix = "\r\n" + name + ": ";
    // The line break put in front lets the first line match too, and shifts positions by two. For
    // "Host: a" the prefix has 8 characters and is found at 0, so the value starts at 0 + 8 - 2 =
    // 6 in head.
    const size_t at = ("\r\n" + head).find(prefix);
    if (at == std::string::npos) return "";
    const size_t from = at + prefix.size() - 2;
    const size_t end = head.find("\r\n", from);
    return head.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

HttpTestServer::HttpTestServer(Route route) : m_route(std::move(route))
{
    uint32_t loopback = 0;
    Sock_ParseDottedQuad("127.0.0.1", &loopback);
    m_listen = Sock_OpenTcp();
    Sock_Bind(m_listen, loopback, 0);
    Sock_Listen(m_listen, 128);  // room for a whole pool of workers connecting at once
    Sock_LocalAddress(m_listen, nullptr, &m_port);
    // Started last: the thread uses m_listen, and also m_mutex, which is declared after m_acceptor
    // but is built by the time this body runs.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The acceptor goes first, since it adds to m_workers; after that the list can be walked
    // without the lock, which the workers still need to finish.
    m_acceptor.join();
    for (std::thread& worker : m_workers) worker.join();
    Sock_Close(m_listen);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpTestRequest> HttpTestServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void HttpTestServer::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

std::string HttpTestServer::Response(int status, const std::string& body, const std::string& lines, bool withLength)
{
    // Each of the extra lines must bring its own line break, as the next header or the blank line
    // follows directly.
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Answer\r\nConnection: close\r\n" + lines;
    if (withLength) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

void HttpTestServer::AcceptLoop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
        }
        if ((Sock_Wait(m_listen, true, false, kPollMs) & kSockReadable) == 0) continue;
        const int connection = Sock_Accept(m_listen, nullptr, nullptr);
        if (connection < 0) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.emplace_back([this, connection] { Serve(connection); });
    }
}

bool HttpTestServer::Stopped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

// Every wait here lasts until the client goes, the test releases the server
// or the server stops: a slow run is no reason to end a connection.
void HttpTestServer::Serve(int connection)
{
    std::string bytes;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    // The head, then as many body bytes as its Content-Length names.
    while (!Stopped()) {
        // With the head ending at 50 and a Content-Length of 10, reading stops at 64 bytes.
        // Without that header wanted stays 0 and the head alone completes the request.
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + wanted) break;
        if ((Sock_Wait(connection, true, false, kPollMs) & (kSockReadable | kSockHungUp)) == 0) continue;
        char chunk[4096];
        const int32_t count = Sock_Receive(connection, chunk, sizeof(chunk));
        if (count <= 0) break;
        bytes.append(chunk, size_t(count));
        if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
            HttpTestRequest probe;
            probe.head = bytes.substr(0, headEnd);
            wanted = size_t(std::atoll(probe.Header("Content-Length").c_str()));
        }
    }
    HttpTestRequest request;
    if (headEnd != std::string::npos) {
        const std::string head = bytes.substr(0, headEnd);
        const size_t firstEnd = head.find("\r\n");
        const std::string line = head.substr(0, firstEnd);
        const size_t space = line.find(' ');
        request.method = line.substr(0, space);
        // The path lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
        // and 6, which leaves 2 characters from 4.
        request.path = line.substr(space + 1, line.rfind(' ') - space - 1);
        request.head = firstEnd == std::string::npos ? "" : head.substr(firstEnd + 2);
        request.body = bytes.substr(headEnd + 4);
    }
    // Called without the lock, so a route may run on several workers at once. It is asked even
    // when the client left before its head was complete; the request's fields are then empty.
    const HttpTestAnswer answer = m_route(request);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept before the first byte is sent, so a client that has its answer finds its request in
        // Requests().
        m_requests.push_back(request);
    }
    size_t sent = 0;
    while (sent < answer.bytes.size()) {
        const int32_t count = Sock_Send(connection, answer.bytes.data() + sent, int32_t(answer.bytes.size() - sent));
        if (count <= 0) {
            if ((Sock_Wait(connection, false, true, kPollMs) & kSockWritable) == 0 && Stopped()) break;
            if (count < 0 && Sock_LastError() != kSockErrWouldBlock) break;
            continue;
        }
        sent += size_t(count);
    }
    while (answer.trickleMs > 0) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // True means released or stopped; a timeout gives false and lets one more byte out.
            if (m_changed.wait_for(lock, std::chrono::milliseconds(answer.trickleMs),
                                   [this] { return m_released || m_stop; }))
                break;
        }
        if (Sock_Send(connection, "x", 1) < 0 && Sock_LastError() != kSockErrWouldBlock) break;
    }
    if (answer.hold) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released || m_stop; });
    }
    Sock_Close(connection);
}
