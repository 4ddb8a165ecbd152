// A scripted TCP peer on 127.0.0.1 for the network tests. It listens on a
// port of its own (or connects to one) and plays its script on a thread:
// sends bytes, split or joined wherever the script says, reads what it is
// told to expect, waits at gates that the test opens, stays silent, closes.
// Start() and Open() return once the peer has stopped at its next gate, is
// waiting for a connection or for bytes, or is done, so that everything it
// sent before is on the wire when the test looks; Settle() waits for the next
// gate or the end. The test's waits on the peer are bounded; a peer that
// hangs fails the test instead.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ScriptedPeer {
public:
    // Listens on a free port of 127.0.0.1.
    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int32_t Port() const { return m_port; }
    // The port of the peer's end of its connection (after Start; 0 before
    // it connected).
    int32_t LocalPort();

    // Script steps, played in order.
    ScriptedPeer& Accept();                   // takes the next connection to its port
    // Connects to 127.0.0.1:port, from a loopback address of its choice
    // (all of 127/8 is this machine), so that a server can tell peers apart.
    ScriptedPeer& Connect(int32_t port, const char* from = "127.0.0.1");
    ScriptedPeer& Send(const Bytes& bytes);   // one write, when there is room
    ScriptedPeer& Expect(size_t count);       // reads exactly count bytes
    ScriptedPeer& Gate();                     // waits for Open()
    ScriptedPeer& Close();                    // closes the connection
    ScriptedPeer& Reset();                    // closes it with a reset (SO_LINGER 0)

    void Start();
    void Open();
    // Waits until the peer stops at a gate or is done; false on time-out.
    bool Settle();
    // Waits until the script is done (or stopped at a gate); false on time-out.
    bool Finish();
    // Waits until the peer has sent all it can and waits on the other end
    // again (for a connection, for bytes, or for room to send the rest), or
    // waits at a gate or is done; false on time-out. Called between a game's
    // steps, it holds the steps while the peer's thread plays its script, so
    // that the game's waits, which count steps, never race that thread.
    bool WaitUntilAnswered();
    Bytes Received();
    // True when the connection's other end has closed (read after Finish).
    bool PeerClosed();

    // The messages of the login and the frames.
    static Bytes Greeting();
    static Bytes Refusal();
    static Bytes Answer();
    static Bytes Reply();
    static Bytes Frame(const Bytes& payload);
    static Bytes Join(std::initializer_list<Bytes> parts);
    static Bytes Slice(const Bytes& bytes, size_t from, size_t to);

private:
    struct Step {
        enum Kind { kAccept, kConnect, kSend, kExpect, kGate, kClose, kReset } kind;
        Bytes bytes;
        size_t count = 0;
        int32_t port = 0;
        uint32_t from = 0;
    };
    enum State { kIdle, kRunning, kAccepting, kExpecting, kAtGate, kDone };

    void Run();
    bool Stopped();
    // One wait of a poll's length for `handle` to become readable (or
    // writable); one that finds nothing is counted as the peer waiting on
    // the other end.
    bool Ready(int handle, bool write);
    // A script's send: as much as there is room for, until all is out.
    void Write(const Bytes& bytes);
    void SetState(State state);
    template <typename Pred>
    bool WaitFor(Pred pred);

    int m_listen = -1;
    int m_connection = -1;
    int32_t m_port = 0;
    std::vector<Step> m_steps;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = kIdle;
    int m_gatesOpened = 0;
    int m_gatesReached = 0;
    Bytes m_received;
    uint64_t m_quietWaits = 0;
    bool m_peerClosed = false;
    bool m_stop = false;
};
