// A client of the game's remote debugger: connects and logs in over TCP,
// sends requests {0xbe11c0de, 44, length, command, arguments} and reads the
// replies {0xbe11c0de, length, command, data}. Plain POSIX sockets with
// time-outs, so that a game that stops answering ends a call instead of
// hanging it. Used by the fgdebug tool and by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class DebugClient {
public:
    DebugClient() = default;
    ~DebugClient();
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;

    // Connect and log in; false with the reason in Error().
    bool Connect(const char* address, int port, int timeoutMs = 5000);
    void Close();
    const std::string& Error() const { return m_error; }

    // A request of the command with its argument bytes; false when it could not go out.
    bool Send(uint32_t command, const std::vector<uint8_t>& arguments = {});
    // The raw bytes, for tests of bad input.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // The next reply whole (its head included); false on a time-out or a broken stream.
    bool Receive(std::vector<uint8_t>& reply, int timeoutMs = 5000);
    // True once the game has closed the connection (waits up to the time-out).
    bool WaitClosed(int timeoutMs = 5000);

    bool Pause() { return Send(3); }
    bool Resume() { return Send(4); }
    // 0 into, 1 over, 2 out.
    bool Step(uint32_t mode);
    bool SetBreakpoint(uint64_t address, bool set);

private:
    bool ReadExactly(uint8_t* bytes, size_t size, int timeoutMs);

    int m_socket = -1;
    std::string m_error;
};

// Little-endian writing and reading of request arguments and reply data.
class DebugBytes {
public:
    DebugBytes() = default;
    // Reading from `start`; nothing can be read when the bytes end before it.
    explicit DebugBytes(std::vector<uint8_t> bytes, size_t start = 0)
        : m_bytes(std::move(bytes)), m_at(start), m_ok(start <= m_bytes.size())
    {
    }
    DebugBytes& U32(uint32_t v) { return Raw(&v, 4); }
    DebugBytes& U64(uint64_t v) { return Raw(&v, 8); }
    DebugBytes& Text(const std::string& text)
    {
        U32(uint32_t(text.size() + 1));
        return Raw(text.c_str(), text.size() + 1);
    }
    DebugBytes& Raw(const void* bytes, size_t size)
    {
        // An empty vector's data() may be null: nothing to copy then.
        if (size == 0) return *this;
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        std::memcpy(m_bytes.data() + at, bytes, size);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_at; }
    uint8_t ReadU8() { return Read<uint8_t>(); }
    uint32_t ReadU32() { return Read<uint32_t>(); }
    int32_t ReadS32() { return Read<int32_t>(); }
    uint64_t ReadU64() { return Read<uint64_t>(); }
    float ReadF32() { return Read<float>(); }
    double ReadF64() { return Read<double>(); }
    std::string ReadText() { return ReadTextOfLength(ReadU32()); }
    // The text whose length word (its NUL counted) was read already.
    std::string ReadTextOfLength(uint32_t length)
    {
        if (!m_ok || length == 0 || length > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_at), length - 1);
        m_at += length;
        return text;
    }
    void Skip(size_t n)
    {
        if (!m_ok || n > m_bytes.size() - m_at) m_ok = false;
        else m_at += n;
    }

private:
    template <typename T>
    T Read()
    {
        T v{};
        if (!m_ok || sizeof(T) > m_bytes.size() - m_at) {
            m_ok = false;
            return v;
        }
        std::memcpy(&v, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return v;
    }

    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// A value in the debugger's encoding: its kind word and payload.
struct DebugValue {
    uint32_t kind = 0;
    double real = 0.0;
    std::string text;
    uint64_t reference = 0;
};
// False when the bytes do not hold a whole value.
bool DebugReadValue(DebugBytes& bytes, DebugValue& value);

// The game-structure packet.
struct DebugStructure {
    // A code object named by a handler, a room, a placed instance or a moment.
    struct CodeRef {
        int32_t index = -1;
        uint64_t reference = 0;
    };
    struct Code {
        uint32_t index;
        std::string name;
        uint32_t bytecodeSize;
    };
    struct Handler {
        uint32_t type;
        uint32_t subtype;
        CodeRef code;
        std::string name;
    };
    struct Object {
        uint32_t index;
        uint32_t flags;
        int32_t sprite, mask, depth, parent;
        std::string name;
        std::vector<Handler> handlers;
    };
    struct Script {
        uint32_t codeIndex;
        uint64_t start = 0;
        uint64_t entry = 0;
        std::string name;
    };
    struct Locals {
        std::string code;
        std::vector<std::pair<int32_t, std::string>> names;
    };
    struct PlacedCode {
        CodeRef code;
        std::string name;
        uint32_t object;
    };
    struct Room {
        std::string name;
        CodeRef creation;  // index -1 without creation code
        std::vector<PlacedCode> instances;
    };
    struct Moment {
        uint32_t time;
        CodeRef code;
    };
    struct TimeLine {
        std::string name;
        std::vector<Moment> moments;
    };
    uint32_t version = 0;
    uint32_t osType = 0;
    std::vector<Code> codes;
    std::vector<Object> objects;
    std::vector<Script> scripts;
    std::vector<std::string> builtins;
    std::vector<std::pair<int32_t, std::string>> globals;
    std::vector<std::pair<int32_t, std::string>> instanceVariables;
    std::vector<Locals> locals;
    // The older runtime model's builtin variables and string table.
    std::vector<std::string> builtinVariables;
    uint64_t stringTable = 0;
    std::vector<std::string> strings;
    std::vector<Room> rooms;
    std::vector<TimeLine> timeLines;
};
// The globals of a state reply, read from where they start: per global its
// slot and value (the newer runtime model sends a name the first time,
// which is kept in the names). False when they do not hold together.
struct DebugGlobal {
    int32_t slot;
    std::string name;
    DebugValue value;
};
bool DebugReadGlobals(DebugBytes& bytes, bool newerRuntimeModel, std::vector<DebugGlobal>& out);

// An instance record: items[n] is item n of the record as a number (items[0]
// unused; 79 items, 80 with the newer runtime model), then its variables.
struct DebugInstance {
    std::vector<double> items;
    std::vector<std::pair<int32_t, DebugValue>> variables;
};
bool DebugReadInstance(DebugBytes& bytes, bool newerRuntimeModel, DebugInstance& out);

// One call of the paused code's call stack.
struct DebugCall {
    uint64_t code = 0;
    uint32_t position = 0, self = 0, other = 0;
    std::vector<DebugValue> arguments;
    std::vector<std::pair<int32_t, DebugValue>> locals;
};

// The reply to command 11 (its head included).
struct DebugState {
    bool paused = false;
    uint32_t memory = 0;
    bool inCode = false;  // a frame is paused (the next fields are its)
    uint64_t code = 0;
    uint32_t position = 0, self = 0, other = 0;
    std::vector<std::pair<int32_t, DebugValue>> locals;
    bool hasSelfRecord = false;
    DebugInstance selfRecord;
    bool hasCallStack = false;
    std::vector<DebugValue> stack;
    std::vector<DebugCall> calls;
    std::vector<DebugGlobal> globals;
    std::string console;
    // Pool sizes of lists, stacks, maps, queues, priority queues and grids.
    uint32_t dsCounts[6] = {};
    std::vector<std::pair<uint32_t, uint32_t>> instances;  // id, object_index
    // Paused only: render states 1 to 35, the draw colour (ARGB), alpha and
    // the 3D flag, when asked for.
    std::vector<uint32_t> renderState;
    // Paused only, when asked for: texture slots, the application surface
    // and the surfaces' ids.
    int32_t textureSlots = 0, applicationSurface = -1;
    std::vector<uint32_t> surfaces;
    std::string pendingError;  // paused only: the error that paused the game
};
bool DebugReadState(const std::vector<uint8_t>& reply, bool newerRuntimeModel, DebugState& out);

// Reads the reply to command 2 (its head included); false when it does not hold together.
bool DebugReadStructure(const std::vector<uint8_t>& reply, bool newerRuntimeModel, DebugStructure& out);
