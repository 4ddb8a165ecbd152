/*
 * Connects to a debug server over TCP, sends it framed commands and decodes its replies. Connect
 * must succeed first; after that a command goes out through Send, Receive takes in one whole
 * reply, and the DebugRead functions turn its bytes into structures. Those functions need no
 * socket. They read strictly in order, so one field read with the wrong size shifts everything
 * after it. The newerRuntimeModel flag must match the server, as it changes which fields are
 * present.
 */
#include "DebugClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr uint32_t kMagic = 0xbe11c0de;
constexpr uint32_t kRequestWord = 44;
constexpr char kGreeting[] = "FG:Dozodi-Connect";
// The 17 characters and their terminating zero, which is received and compared too.
constexpr size_t kGreetingSize = 18;
// The third word is the size of the message in bytes: 16 here and 12 in the reply below. Both are
// sent and compared as they lie in memory, without changing the byte order.
constexpr uint32_t kLoginAnswer[4] = {0xa11ce0de, 1, 16, 0};
constexpr uint32_t kServerReply[3] = {0xb0bc0de5, 2, 12};
// The largest reply the client takes in.
constexpr uint32_t kMaxReply = 64u * 1024 * 1024;

uint32_t WordAt(const uint8_t* bytes)
{
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for a
    // 32-bit access. The value is taken in this machine's byte order.
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

} // namespace

DebugClient::~DebugClient()
{
    Close();
}

void DebugClient::Close()
{
    if (m_socket >= 0) ::close(m_socket);
    // -1 marks the client as unconnected. It makes a second Close harmless and lets SendRaw and
    // Receive fail at once.
    m_socket = -1;
}

// The server speaks first: its greeting is checked, the login answer is sent, and the fixed reply
// is checked. On failure m_error names the stage that failed, replacing the more detailed text
// left by ReadExactly. timeoutMs applies to the waits for data, not to the connection attempt.
bool DebugClient::Connect(const char* address, int port, int timeoutMs)
{
    // Drops any earlier connection, so one client can connect again without leaking the old
    // socket.
    Close();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address, &to.sin_addr) != 1) {
        m_error = "not an IPv4 address";
        return false;
    }
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        m_error = "cannot connect";
        Close();
        return false;
    }
    const int one = 1;
    // Requests are a few words long. Without this the system may hold a small packet back to join
    // it with later ones, which delays each command.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    uint8_t greeting[kGreetingSize];
    if (!ReadExactly(greeting, kGreetingSize, timeoutMs) || std::memcmp(greeting, kGreeting, kGreetingSize) != 0) {
        m_error = "no greeting";
        Close();
        return false;
    }
    if (!SendRaw(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(kLoginAnswer),
                                      reinterpret_cast<const uint8_t*>(kLoginAnswer) + 16))) {
        m_error = "cannot answer";
        return false;
    }
    uint8_t reply[12];
    if (!ReadExactly(reply, 12, timeoutMs) || std::memcmp(reply, kServerReply, 12) != 0) {
        m_error = "login refused";
        Close();
        return false;
    }
    return true;
}

bool DebugClient::SendRaw(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    // send may take only part of the bytes, so the loop goes on from where it stopped.
    while (m_socket >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error result; otherwise
        // SIGPIPE would end the process.
        const ssize_t r = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            m_error = "send failed";
            return false;
        }
        sent += size_t(r);
    }
    // Without a socket the loop never runs, so this is what reports the failure, even for an empty
    // message.
    return m_socket >= 0;
}

// Sends one command and does not wait for a reply. The length word counts the four leading words
// as well as the arguments: a command with one 32-bit argument has length 16 + 4 = 20.
bool DebugClient::Send(uint32_t command, const std::vector<uint8_t>& arguments)
{
    DebugBytes request;
    request.U32(kMagic).U32(kRequestWord).U32(uint32_t(16 + arguments.size())).U32(command);
    request.Raw(arguments.data(), arguments.size());
    return SendRaw(request.Bytes());
}

// Collects exactly size bytes, however the stream is cut up. The time-out starts again at each
// wait, so a reply arriving in pieces may take longer than timeoutMs in total.
bool DebugClient::ReadExactly(uint8_t* bytes, size_t size, int timeoutMs)
{
    size_t got = 0;
    while (got < size) {
        pollfd p{m_socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0) {
            m_error = ready == 0 ? "time-out" : "poll failed";
            return false;
        }
        const ssize_t r = ::recv(m_socket, bytes + got, size - got, 0);
        // 0 means the other side closed the connection. An interrupted call is simply tried again.
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            m_error = "connection closed";
            return false;
        }
        got += size_t(r);
    }
    return true;
}

// Reads the 8-byte head, then the rest of the length it announces. The head stays at the front of
// reply, so positions in it count from the start of the packet, as the DebugRead functions expect.
bool DebugClient::Receive(std::vector<uint8_t>& reply, int timeoutMs)
{
    if (m_socket < 0) return false;
    uint8_t head[8];
    if (!ReadExactly(head, 8, timeoutMs)) return false;
    const uint32_t length = WordAt(head + 4);
    // The length includes the head. Below 8, the subtraction further down would wrap round to a
    // huge size; the upper limit is checked before any memory is reserved for the reply.
    if (WordAt(head) != kMagic || length < 8 || length > kMaxReply) {
        m_error = "bad reply head";
        return false;
    }
    reply.assign(head, head + 8);
    reply.resize(length);
    return ReadExactly(reply.data() + 8, length - 8, timeoutMs);
}

// Throws away whatever still arrives until the connection ends, and returns true then. A wait of
// timeoutMs with no data gives false, and each arrival starts the wait again.
bool DebugClient::WaitClosed(int timeoutMs)
{
    uint8_t scratch[4096];
    for (;;) {
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        const ssize_t r = ::recv(m_socket, scratch, sizeof(scratch), 0);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return true;
    }
}

bool DebugClient::Step(uint32_t mode)
{
    return Send(6, DebugBytes().U32(mode).Bytes());
}

bool DebugClient::SetBreakpoint(uint64_t address, bool set)
{
    // The arguments take 4 + 8 + 4 = 16 bytes, so the packet is 32 bytes long. The last word is 1
    // to set the breakpoint and 0 to clear it.
    return Send(9, DebugBytes().U32(1).U64(address).U32(set ? 1 : 0).Bytes());
}

// Reads a kind word and then the payload that kind calls for. A kind without a case has no payload
// and takes no further bytes, so a new kind that carries data needs a case here, or all later
// fields are misread.
bool DebugReadValue(DebugBytes& bytes, DebugValue& value)
{
    value.kind = bytes.ReadU32();
    // Only the low 24 bits choose the payload. The top byte stays in value.kind for the caller.
    switch (value.kind & 0x00FFFFFF) {
    case 0:
    case 13:
        value.real = bytes.ReadF64();
        break;
    case 1:
        value.text = bytes.ReadText();
        break;
    case 2:
    case 3:
    case 6:
    case 10:
        value.reference = bytes.ReadU64();
        break;
    case 7:
        value.real = bytes.ReadS32();
        break;
    default:
        break;
    }
    return bytes.Ok();
}

// Appends to out without clearing it. A count larger than the data ends the loop once a read
// fails, and the result is then false, though out may hold a last entry that is incomplete.
bool DebugReadGlobals(DebugBytes& bytes, bool newerRuntimeModel, std::vector<DebugGlobal>& out)
{
    const uint32_t count = bytes.ReadU32();
    for (uint32_t i = 0; i < count && bytes.Ok(); ++i) {
        DebugGlobal global;
        global.slot = bytes.ReadS32();
        if (newerRuntimeModel) {
            // A name sent before is left out: a length of 0 stands in for it.
            const uint32_t length = bytes.ReadU32();
            if (length != 0) global.name = bytes.ReadTextOfLength(length);
        }
        DebugReadValue(bytes, global.value);
        out.push_back(global);
    }
    return bytes.Ok();
}

namespace {

// The types of the instance record's items in order: u32, s32, f32.
constexpr char kInstanceItems[] =
    "uu" "fffffffffff" "u" "ff" "u" "f" "u" "fff" "uuuuuuuuuuuu" "u" "ff" "u" "fff" "ff" "u" "f" "u" "s" "u"
    "ssss" "ffff" "uu" "f" "ffffff" "f" "u" "ff" "uu" "f" "f" "u" "u" "u" "ff" "u";

// Reads a count and then pairs of id and value. It returns nothing, as a failed read stays visible
// in in.Ok(), which the callers check at their end.
void ReadVariables(DebugBytes& in, std::vector<std::pair<int32_t, DebugValue>>& out)
{
    const uint32_t count = in.ReadU32();
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const int32_t id = in.ReadS32();
        DebugValue value;
        DebugReadValue(in, value);
        out.emplace_back(id, value);
    }
}

} // namespace

bool DebugReadInstance(DebugBytes& bytes, bool newerRuntimeModel, DebugInstance& out)
{
    // A filler at index 0 makes the first item of the record items[1], so items are numbered from
    // 1. A double holds each u32, s32 and f32 exactly, so one vector serves the three types.
    out.items.assign(1, 0.0);
    for (const char* type = kInstanceItems; *type != '\0'; ++type) {
        if (*type == 'u') out.items.push_back(bytes.ReadU32());
        else if (*type == 's') out.items.push_back(bytes.ReadS32());
        else out.items.push_back(bytes.ReadF32());
    }
    // The newer model has one more float, placed after the listed items and before the variables.
    if (newerRuntimeModel) out.items.push_back(bytes.ReadF32());
    ReadVariables(bytes, out.variables);
    return bytes.Ok();
}

bool DebugReadState(const std::vector<uint8_t>& reply, bool newerRuntimeModel, DebugState& out)
{
    // Decoding starts at byte 12, after the 8-byte head and one more word.
    DebugBytes in(reply, 12);
    out.paused = in.ReadU32() != 0;
    if (out.paused) {
        out.memory = in.ReadU32();
        // Read only to move past these 8 bytes; the value is not kept.
        in.ReadU64();
        out.code = in.ReadU64();
        // A code reference with all bits set means that execution is not inside any code. The
        // position, locals, self record and stack are then absent from the packet.
        out.inCode = out.code != ~uint64_t(0);
        if (out.inCode) {
            out.position = in.ReadU32();
            out.self = in.ReadU32();
            out.other = in.ReadU32();
            ReadVariables(in, out.locals);
            out.hasSelfRecord = in.ReadU32() != 0;
            if (out.hasSelfRecord) DebugReadInstance(in, newerRuntimeModel, out.selfRecord);
            const uint32_t values = in.ReadU32();
            // A count of 0xFFFFFFFF says that there is no stack, which differs from an empty one
            // with count 0. The list of calls is left out with it.
            out.hasCallStack = values != 0xFFFFFFFFu;
            if (out.hasCallStack) {
                for (uint32_t i = 0; i < values && in.Ok(); ++i) {
                    DebugValue value;
                    DebugReadValue(in, value);
                    out.stack.push_back(value);
                }
                const uint32_t calls = in.ReadU32();
                for (uint32_t c = 0; c < calls && in.Ok(); ++c) {
                    DebugCall call;
                    call.code = in.ReadU64();
                    call.position = in.ReadU32();
                    call.self = in.ReadU32();
                    call.other = in.ReadU32();
                    const uint32_t arguments = in.ReadU32();
                    for (uint32_t a = 0; a < arguments && in.Ok(); ++a) {
                        DebugValue value;
                        DebugReadValue(in, value);
                        call.arguments.push_back(value);
                    }
                    ReadVariables(in, call.locals);
                    out.calls.push_back(call);
                }
            }
        }
    }
    // The globals, counts and instances are sent whether the game is paused or not; the console
    // text, render state and pending error come only when it is.
    DebugReadGlobals(in, newerRuntimeModel, out.globals);
    if (out.paused) out.console = in.ReadText();
    for (uint32_t& count : out.dsCounts) count = in.ReadU32();
    const uint32_t instances = in.ReadU32();
    for (uint32_t i = 0; i < instances && in.Ok(); ++i) {
        // The id is read in its own statement because the order in which function arguments are
        // evaluated is not fixed. Two reads inside one call could swap id and object.
        const uint32_t id = in.ReadU32();
        out.instances.emplace_back(id, in.ReadU32());
    }
    if (out.paused) {
        const uint32_t words = in.ReadU32();
        for (uint32_t i = 0; i < words && in.Ok(); ++i) out.renderState.push_back(in.ReadU32());
        out.textureSlots = in.ReadS32();
        // The application surface and the surface list are present only when there is at least one
        // texture slot.
        if (out.textureSlots > 0) {
            out.applicationSurface = in.ReadS32();
            const uint32_t surfaces = in.ReadU32();
            for (uint32_t i = 0; i < surfaces && in.Ok(); ++i) out.surfaces.push_back(in.ReadU32());
        }
        out.pendingError = in.ReadText();
    }
    // The end must be met exactly. Bytes left over mean the layout was not the expected one, for
    // example when newerRuntimeModel does not match the server.
    return in.Ok() && in.Position() == reply.size();
}

namespace {

DebugStructure::CodeRef ReadCodeRef(DebugBytes& in)
{
    DebugStructure::CodeRef ref;
    ref.index = in.ReadS32();
    ref.reference = in.ReadU64();
    return ref;
}

void ReadNames(DebugBytes& in, std::vector<std::pair<int32_t, std::string>>& names)
{
    const uint32_t count = in.ReadU32();
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        // Read before the call below, so that the slot is taken from the stream ahead of the text.
        const int32_t slot = in.ReadS32();
        names.emplace_back(slot, in.ReadText());
    }
}

} // namespace

// Decodes the reply that describes the game. Fixed tag words separate its main sections, and a
// wrong tag stops the reading at once, before misplaced data is taken for counts. On false, out
// may be partly filled. Lists are appended to, so out should start empty.
bool DebugReadStructure(const std::vector<uint8_t>& reply, bool newerRuntimeModel, DebugStructure& out)
{
    DebugBytes in(reply, 12);
    if (in.ReadU32() != 0x5645525F) return false;
    out.version = in.ReadU32();
    out.osType = in.ReadU32();
    if (in.ReadU32() != 0x434F4445) return false;
    const uint32_t codes = in.ReadU32();
    for (uint32_t i = 0; i < codes && in.Ok(); ++i) {
        DebugStructure::Code code;
        code.index = in.ReadU32();
        code.name = in.ReadText();
        code.bytecodeSize = in.ReadU32();
        // The bytecode is not kept, only skipped. It is padded to whole words: a size of 10 takes
        // (10 + 3) / 4 * 4 = 12 bytes.
        in.Skip((code.bytecodeSize + 3) / 4 * 4);
        out.codes.push_back(code);
    }
    if (in.ReadU32() != 0x4F424A5F) return false;
    const uint32_t objects = in.ReadU32();
    for (uint32_t i = 0; i < objects && in.Ok(); ++i) {
        DebugStructure::Object object;
        object.index = in.ReadU32();
        object.flags = in.ReadU32();
        object.sprite = in.ReadS32();
        object.mask = in.ReadS32();
        object.depth = in.ReadS32();
        object.parent = in.ReadS32();
        object.name = in.ReadText();
        // There is one handler list for each of 15 types, even if it is empty. The type number is
        // not sent; it follows from the position of the list.
        for (uint32_t type = 0; type < 15 && in.Ok(); ++type) {
            const uint32_t handlers = in.ReadU32();
            for (uint32_t h = 0; h < handlers && in.Ok(); ++h) {
                DebugStructure::Handler handler;
                handler.type = type;
                handler.subtype = in.ReadU32();
                handler.code = ReadCodeRef(in);
                handler.name = in.ReadText();
                object.handlers.push_back(handler);
            }
        }
        out.objects.push_back(object);
    }
    if (in.ReadU32() != 0x53435254) return false;
    const uint32_t scripts = in.ReadU32();
    for (uint32_t i = 0; i < scripts && in.Ok(); ++i) {
        DebugStructure::Script script;
        script.codeIndex = in.ReadU32();
        // A script with a negative code index has no start and entry in the packet, so reading
        // them would eat into its name.
        if (int32_t(script.codeIndex) >= 0) {
            script.start = in.ReadU64();
            script.entry = in.ReadU64();
        }
        script.name = in.ReadText();
        out.scripts.push_back(script);
    }
    if (in.ReadU32() != 0x46554E43) return false;
    const uint32_t builtins = in.ReadU32();
    for (uint32_t i = 0; i < builtins && in.Ok(); ++i) out.builtins.push_back(in.ReadText());
    // Only the older model lists the built-in variables here, and only it sends the string table
    // further down.
    if (!newerRuntimeModel) {
        const uint32_t variables = in.ReadU32();
        for (uint32_t i = 0; i < variables && in.Ok(); ++i) out.builtinVariables.push_back(in.ReadText());
    }
    ReadNames(in, out.globals);
    ReadNames(in, out.instanceVariables);
    const uint32_t tables = in.ReadU32();
    for (uint32_t t = 0; t < tables && in.Ok(); ++t) {
        DebugStructure::Locals locals;
        locals.code = in.ReadText();
        const uint32_t names = in.ReadU32();
        // Each table belongs to one code entry, given by name, and pairs the ids of its locals
        // with their names.
        for (uint32_t i = 0; i < names && in.Ok(); ++i) {
            const int32_t id = in.ReadS32();
            locals.names.emplace_back(id, in.ReadText());
        }
        out.locals.push_back(locals);
    }
    if (!newerRuntimeModel) {
        out.stringTable = in.ReadU64();
        const uint32_t strings = in.ReadU32();
        for (uint32_t i = 0; i < strings && in.Ok(); ++i) out.strings.push_back(in.ReadText());
    }
    if (in.ReadU32() != 0x43434F44) return false;
    const uint32_t rooms = in.ReadU32();
    for (uint32_t i = 0; i < rooms && in.Ok(); ++i) {
        DebugStructure::Room room;
        room.name = in.ReadText();
        room.creation.index = in.ReadS32();
        // An index of -1 means no creation code, and the reference is then left out. ReadCodeRef
        // does not fit here, because it takes the 8-byte reference whatever the index is.
        if (room.creation.index != -1) room.creation.reference = in.ReadU64();
        const uint32_t placed = in.ReadU32();
        for (uint32_t p = 0; p < placed && in.Ok(); ++p) {
            DebugStructure::PlacedCode code;
            code.code = ReadCodeRef(in);
            code.name = in.ReadText();
            code.object = in.ReadU32();
            room.instances.push_back(code);
        }
        out.rooms.push_back(room);
    }
    if (in.ReadU32() != 0x544D4C4E) return false;
    const uint32_t lines = in.ReadU32();
    for (uint32_t i = 0; i < lines && in.Ok(); ++i) {
        DebugStructure::TimeLine line;
        line.name = in.ReadText();
        const uint32_t moments = in.ReadU32();
        for (uint32_t m = 0; m < moments && in.Ok(); ++m) {
            DebugStructure::Moment moment;
            moment.time = in.ReadU32();
            // For moments, as for handlers and placed instances, the index and reference are both
            // present, 12 bytes in all.
            moment.code = ReadCodeRef(in);
            line.moments.push_back(moment);
        }
        out.timeLines.push_back(line);
    }
    // The whole packet read, and nothing left over.
    return in.Ok() && in.Position() == reply.size();
}
