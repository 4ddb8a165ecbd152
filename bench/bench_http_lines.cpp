// What floods of header and trailer lines cost an HTTP client: 1, 8 or 64
// requests at once, each run on a worker of its own as the runtime's workers
// run them, to a server on 127.0.0.1 that answers with one shape of flood:
// 3,000,000 trailer lines of 60 bytes with a line "HTTP/1.1: r" every
// 1,000th, the same without those lines, 3,000,000 trailer lines of 4 bytes
// with them, 3,000,000 interim answers, a chain of ten redirects whose heads
// each hold some 98 KB of lines, one header line of a megabyte, blank lines
// after an interim answer, and the first flood sent 7 bytes at a time so
// that its lines are split across reads. The counters are how many requests
// succeeded and failed, the peak of the bound of all answers, the process's
// peak resident memory (VmHWM, so run one case a process:
// --benchmark_filter='HeaderFlood/0/8/256/') and the time. The third
// argument is the bound of all answers in MiB: under a bound of 8, 64
// floods of short lines at once fill it and some end on it. The label is the
// error text of the first failed request.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStatus.h"
#include "platform/Platform_Http.h"
#include "platform/Platform_Socket.h"
#include "shell/Http_Request.h"
#include "shell/Http_Transfer.h"

namespace {

constexpr const char* kShapes[] = {"status-trailers", "trailers",    "tiny-status-trailers", "interim",
                                   "hops",            "long-line",   "blank-lines",          "split"};
constexpr int kFloodLines = 3000000;

// Every 1,000th line of `line`, or `every` when given.
std::string Block(const std::string& line, const std::string& every)
{
    std::string block = every;
    for (int i = 1; i < 1000; ++i) block += line;
    return block;
}

bool SendAll(int connection, const std::string& bytes, size_t piece = 1 << 16)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const int32_t count =
            Sock_Send(connection, bytes.data() + sent, int32_t(std::min(piece, bytes.size() - sent)));
        if (count <= 0) return false;
        sent += size_t(count);
    }
    return true;
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n";
const std::string kLine60 = "X-Flood: " + std::string(49, 'a') + "\r\n";

// Answers one request with the flood its path names, until the client goes.
void Serve(int connection)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if ((Sock_Wait(connection, true, false, 100) & (kSockReadable | kSockHungUp)) == 0) continue;
        const int32_t count = Sock_Receive(connection, buffer, sizeof(buffer));
        if (count <= 0) {
            Sock_Close(connection);
            return;
        }
        head.append(buffer, size_t(count));
    }
    const std::string path = head.substr(4, head.find(' ', 4) - 4);
    auto flood = [connection](const std::string& start, const std::string& block, int blocks, const std::string& end,
                              size_t piece) {
        if (!SendAll(connection, start, piece)) return;
        for (int i = 0; i < blocks; ++i)
            if (!SendAll(connection, block, piece)) return;
        SendAll(connection, end, piece);
    };
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi";
    if (path == "/status-trailers") {
        flood(kChunkedHead, Block(kLine60, "HTTP/1.1: r\r\n"), kFloodLines / 1000, "\r\n", 1 << 16);
    } else if (path == "/trailers") {
        flood(kChunkedHead, Block(kLine60, kLine60), kFloodLines / 1000, "\r\n", 1 << 16);
    } else if (path == "/tiny-status-trailers") {
        flood(kChunkedHead, Block("a:\r\n", "HTTP/1.1: r\r\n"), kFloodLines / 1000, "\r\n", 1 << 16);
    } else if (path == "/interim") {
        std::string block;
        for (int i = 0; i < 1000; ++i) block += "HTTP/1.1 100 Continue\r\n\r\n";
        flood("", block, kFloodLines / 1000, ok, 1 << 16);
    } else if (path.rfind("/hop/", 0) == 0) {
        const int left = std::atoi(path.c_str() + 5);
        std::string lines;
        for (int i = 0; i < 1900; ++i) lines += "X-Hop-Line: " + std::string(38, 'h') + "\r\n";
        SendAll(connection, left == 0 ? ok
                                      : "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n" + lines + "Location: /hop/" +
                                            std::to_string(left - 1) + "\r\n\r\n");
    } else if (path == "/long-line") {
        SendAll(connection, "HTTP/1.1 200 OK\r\nX-Long: " + std::string(1 << 20, 'l') + "\r\n" + ok.substr(17));
    } else if (path == "/blank-lines") {
        flood("HTTP/1.1 100 Continue\r\n\r\n", std::string(2000, '\n'), kFloodLines / 1000, ok, 1 << 16);
    } else if (path == "/split") {
        Sock_SetNoDelay(connection, true);
        flood(kChunkedHead, Block(kLine60, "HTTP/1.1: r\r\n"), 3, "\r\n", 7);
    }
    Sock_Close(connection);
}

class FloodServer {
public:
    FloodServer()
    {
        uint32_t loopback = 0;
        Sock_ParseDottedQuad("127.0.0.1", &loopback);
        m_listen = Sock_OpenTcp();
        Sock_Bind(m_listen, loopback, 0);
        Sock_Listen(m_listen, 128);
        Sock_LocalAddress(m_listen, nullptr, &m_port);
        m_acceptor = std::thread([this] {
            while (!m_stop.load()) {
                if ((Sock_Wait(m_listen, true, false, 10) & kSockReadable) == 0) continue;
                const int connection = Sock_Accept(m_listen, nullptr, nullptr);
                if (connection >= 0) m_workers.emplace_back(&Serve, connection);
            }
        });
    }
    ~FloodServer()
    {
        m_stop.store(true);
        m_acceptor.join();
        for (std::thread& worker : m_workers) worker.join();
        Sock_Close(m_listen);
    }
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    int m_listen = -1;
    int32_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

void HeaderFlood(benchmark::State& state)
{
    const std::string shape = kShapes[state.range(0)];
    const auto requests = int(state.range(1));
    g_HttpSettings.maxTotalResponseBytes = int32_t(state.range(2) << 20);
    Platform_HttpOpen();
    FloodServer server;
    const std::string url = server.Url(shape == "hops" ? "/hop/10" : "/" + shape);
    int succeeded = 0, failed = 0, failedOnBound = 0;
    int64_t boundPeak = 0;
    std::string firstError;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<HTTP_REQ_CONTEXT_WIN32*> records;
        std::vector<std::thread> workers;
        std::atomic<int> running{requests};
        for (int i = 0; i < requests; ++i) records.push_back(new HTTP_REQ_CONTEXT_WIN32(url.c_str(), nullptr, nullptr, nullptr));
        for (HTTP_REQ_CONTEXT_WIN32* record : records)
            workers.emplace_back([record, &running] {
                Http_GetThreadMain(record);
                running.fetch_sub(1);
            });
        while (running.load() > 0) {
            boundPeak = std::max(boundPeak, Http_AnswerBytesInUse());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (std::thread& worker : workers) worker.join();
        for (HTTP_REQ_CONTEXT_WIN32* record : records) {
            const bool whole = !record->m_Failed && record->m_pErrorText == nullptr;
            (whole ? succeeded : failed) += 1;
            if (!whole && firstError.empty() && record->m_pErrorText != nullptr) firstError = record->m_pErrorText;
            if (!whole && record->m_pErrorText != nullptr && std::strstr(record->m_pErrorText, "all requests") != nullptr)
                ++failedOnBound;
            Http_DeleteRequest(record);
        }
    }
    if (!firstError.empty() && firstError.back() == '\n') firstError.pop_back();
    state.SetLabel(firstError);
    state.counters["succeeded"] = succeeded;
    state.counters["failed"] = failed;
    state.counters["failed_on_bound"] = failedOnBound;
    state.counters["bound_peak_MiB"] = double(boundPeak) / (1 << 20);
    state.counters["VmHWM_MiB"] = double(StatusKiB("VmHWM:")) / 1024;
    state.counters["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_HttpSettings = HttpSettings{};
}

BENCHMARK(HeaderFlood)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kShapes)) - 1, 1), {1, 8, 64}, {256}})
    ->Args({0, 64, 8})
    ->Args({2, 64, 8})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
