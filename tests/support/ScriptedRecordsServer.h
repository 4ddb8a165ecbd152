// A scripted records server on 127.0.0.1 for the online-records tests. On a
// thread of its own it takes one connection, logs it in the framed way, greets
// it with message 100 and answers the client's messages as configured: 111
// with the version verdict, 101 with a new name by the next name verdict, 105 with
// the board given. Every payload the client sends is kept. A reply of raw
// bytes may stand in for the login to play a broken server. The thread waits
// on the client for as long as the server lives (a slow run is no hang);
// every wait of the test's on the server is bounded.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using RecordsBytes = std::vector<uint8_t>;

class ScriptedRecordsServer {
public:
    struct Script {
        uint8_t versionVerdict = 0;  // 1: the version is refused
        // The answers to new names in turn, 1: the name is taken; the last
        // one answers every name after it.
        RecordsBytes nameVerdicts = {0};
        RecordsBytes board;          // the payload answering 105 (without one: no answer)
        RecordsBytes greeting = {100};
        // When set: sent instead of the login and the greeting, after which
        // the connection closes.
        std::function<RecordsBytes()> broken;
    };

    explicit ScriptedRecordsServer(Script script);
    ~ScriptedRecordsServer();
    ScriptedRecordsServer(const ScriptedRecordsServer&) = delete;
    ScriptedRecordsServer& operator=(const ScriptedRecordsServer&) = delete;

    int32_t Port() const { return m_port; }
    // The payloads received so far.
    std::vector<RecordsBytes> Received();
    // Waits until `count` payloads have arrived; false on time-out.
    bool WaitForMessages(size_t count);
    // Waits until the server has read and answered everything the client had
    // sent when it was called, and waits on the client again (for its next
    // message, or for room to send the rest of an answer), or has stopped;
    // false on time-out. Called between the game's steps, it holds the steps
    // while the server's thread answers, so that the game's waits, which count
    // steps, never race that thread.
    bool WaitUntilAnswered();
    // A frame: the 12-byte header and the payload.
    static RecordsBytes Frame(const RecordsBytes& payload);

private:
    void Run();
    bool Stopped();
    // One wait of a poll's length for `handle` to become readable (or
    // writable); one that finds nothing is counted as the server waiting on
    // the client.
    bool Ready(int handle, bool write);
    bool ReadExactly(uint8_t* bytes, size_t count);
    bool Send(const RecordsBytes& bytes);

    Script m_script;
    int m_listen = -1;
    int m_connection = -1;
    int32_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RecordsBytes> m_received;
    uint64_t m_quietWaits = 0;
    bool m_done = false;
    bool m_stop = false;
};
