// fgdebug: a command-line client of the game's remote debugger.
//
//     fgdebug [-a ADDRESS] PORT COMMAND [ARGUMENTS]
//
// Commands: pause, resume, step into|over|out, break SCRIPT OFFSET (a
// breakpoint at the byte offset of an instruction of the script's code),
// unbreak SCRIPT OFFSET, global NAME (the global's value), structure (the
// code objects, objects, scripts, variable names, rooms and time lines of the
// game), stack (where the paused game stands and the calls that led there),
// instance ID (the instance's record), restart (the game starts over), hovered
// (the instance picked with the mouse while paused), ds KIND INDEX [START] (a
// data structure from the start: list, map, stack, queue, priority or grid; a
// grid from a column), setds KIND INDEX X Y VALUE (an element: the position,
// for a grid the cell), buffer INDEX [PAGE] (a kilobyte of a buffer as hex),
// texture|surface ID FILE (the pixels, 4 bytes each, into the file).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DebugClient.h"

namespace {

// Returns 2 so that a script can tell a wrong command line from a request that failed, for which
// the commands return 1.
int Usage()
{
    std::fprintf(stderr,
                 "usage: fgdebug [-a ADDRESS] PORT pause|resume|step into|over|out|break SCRIPT OFFSET|"
                 "unbreak SCRIPT OFFSET|global NAME|structure|stack|instance ID|restart|hovered|"
                 "ds KIND INDEX [START]|setds KIND INDEX X Y VALUE|buffer INDEX [PAGE]|texture|surface ID FILE\n");
    return 2;
}

// The structure, and which runtime model the game runs: the newer one
// leaves out the builtin variables and the string table, so only one reading
// takes the packet whole.
bool FetchStructure(DebugClient& client, DebugStructure& structure, bool* newer = nullptr)
{
    std::vector<uint8_t> reply;
    // The request carries no arguments. Receive is tried only if it went out, since otherwise no
    // reply would come and the call would wait for its time-out.
    if (!client.Send(2) || !client.Receive(reply)) return false;
    bool isNewer = false;
    // A failed first reading is the only sign of the newer model, so the older layout has to be
    // tried first and the outcome is handed on as the flag.
    if (!DebugReadStructure(reply, false, structure)) {
        isNewer = true;
        // The assignment empties the structure before the second reading, so that entries stored
        // by the failed attempt do not stay in front of the right ones.
        if (!DebugReadStructure(reply, true, structure = {})) return false;
    }
    // Written only on success; a caller that passes nothing does not care about the model.
    if (newer != nullptr) *newer = isNewer;
    return true;
}

// Turns a value into one printable piece without a newline, so that PrintValues can put a key and
// its value on one line. Numbers come out with %g's six significant digits: 1234567 gives
// 1.23457e+06. Text is put between quotes as it is, without escaping.
std::string FormatValue(const DebugValue& value)
{
    char text[64];
    // Only the low 24 bits choose the case; the top byte is ignored. A kind word of 0x05000001 is
    // thus treated as 1 and printed as text.
    switch (value.kind & 0x00FFFFFF) {
    case 0:
    case 7:
    case 13:
        std::snprintf(text, sizeof(text), "%g", value.real);
        return text;
    case 1:
        return "\"" + value.text + "\"";
    default:
        std::snprintf(text, sizeof(text), "<kind %u>", value.kind & 0x00FFFFFF);
        return text;
    }
}

void PrintValue(const DebugValue& value)
{
    std::printf("%s\n", FormatValue(value).c_str());
}

// The place of a name is the number sent in requests, so the order must not change: DumpStructure
// tests for 1, 4 and 5 by number. DebugState::dsCounts uses another order, with stacks before
// maps.
const char* const kDsKinds[] = {"list", "map", "stack", "queue", "priority", "grid"};

// The debugger's number of a kind of data structure; -1 for none.
int32_t DsKind(const std::string& name)
{
    // The bound is the number of names in kDsKinds and has to grow with it.
    for (int32_t i = 0; i < 6; ++i)
        if (name == kDsKinds[i]) return i;
    return -1;
}

// One request and its reply's data (after the command word); false when
// either could not go or come.
bool Ask(DebugClient& client, uint32_t command, const std::vector<uint8_t>& arguments, DebugBytes& out)
{
    std::vector<uint8_t> reply;
    if (!client.Send(command, arguments) || !client.Receive(reply)) {
        std::fprintf(stderr, "fgdebug: %s\n", client.Error().c_str());
        return false;
    }
    // Reading starts behind the head's three words (mark, length, command), 3 x 4 = 12 bytes. If
    // the reply is shorter than that, the reader starts out not Ok and each read gives zero.
    out = DebugBytes(std::move(reply), 12);
    return true;
}

// Prints count entries, one a line. With pairs an entry is two values, key then value, so a count
// of 3 reads six values. Each is printed as soon as it is read, so a reply that breaks off still
// shows what came before.
bool PrintValues(DebugBytes& in, uint32_t count, bool pairs)
{
    for (uint32_t i = 0; i < count; ++i) {
        DebugValue value;
        if (pairs) {
            if (!DebugReadValue(in, value)) return false;
            std::printf("%s => ", FormatValue(value).c_str());
        }
        if (!DebugReadValue(in, value)) return false;
        PrintValue(value);
    }
    return true;
}

int DumpStructure(DebugClient& client, int32_t kind, int32_t index, int32_t start)
{
    DebugBytes in;
    // The leading 1 is the count of structures asked for. The signed numbers go out as their
    // 32-bit patterns, so a start of -1 becomes 0xFFFFFFFF.
    if (!Ask(client, 13, DebugBytes().U32(1).U32(uint32_t(kind)).U32(uint32_t(index)).U32(uint32_t(start)).Bytes(), in))
        return 1;
    in.Skip(16);  // count, kind, index, start
    const uint32_t size = in.ReadU32();
    // All ones in place of the size means that there is no such structure; nothing after it is
    // read.
    if (size == 0xFFFFFFFFu) {
        std::fprintf(stderr, "fgdebug: no %s %d\n", kDsKinds[kind], int(index));
        return 1;
    }
    // A grid has its own layout: the size word is the width, and height and column count follow.
    // The values number columns times height, so 3 columns of height 4 make 12.
    if (kind == 5) {
        const uint32_t height = in.ReadU32(), columns = in.ReadU32();
        std::printf("grid %u x %u, %u columns sent\n", size, height, columns);
        return PrintValues(in, columns * height, false) ? 0 : 1;
    }
    const uint32_t count = in.ReadU32();
    std::printf("%s of %u, %u sent\n", kDsKinds[kind], size, count);
    // Here the value comes before its priority. It has to be read first and kept, because the
    // priority is printed in front of it.
    if (kind == 4) {
        for (uint32_t i = 0; i < count; ++i) {
            DebugValue value;
            if (!DebugReadValue(in, value)) return 1;
            std::printf("priority %g: ", in.ReadF64());
            PrintValue(value);
        }
        // A failed ReadF64 only returns 0, so a priority cut off at the end shows up in Ok()
        // alone.
        return in.Ok() ? 0 : 1;
    }
    return PrintValues(in, count, kind == 1) ? 0 : 1;
}

// Expects args to point at four strings, INDEX X Y VALUE; main checks that they are there. Y is
// sent for the other kinds too, as the request has a fixed shape. Unlike the requests of the dump
// commands, it has no count in front.
int SetElement(DebugClient& client, int32_t kind, char** args)
{
    DebugBytes request;
    request.U32(uint32_t(kind)).U32(uint32_t(std::atoi(args[0]))).U32(uint32_t(std::atoi(args[1])));
    request.U32(uint32_t(std::atoi(args[2])));
    char* end = nullptr;
    const double number = std::strtod(args[3], &end);
    // The value goes as a number (word 0 and eight bytes) only if strtod took the whole argument.
    // "12" is a number, while "12abc" and an empty argument go as text (word 1, length with the
    // NUL, bytes).
    if (end != args[3] && *end == '\0') request.U32(0).Raw(&number, 8);
    else request.U32(1).Text(args[3]);
    DebugBytes in;
    if (!Ask(client, 17, request.Bytes(), in)) return 1;
    // A reply that is too short reads as 0 and so counts as not set.
    const bool set = in.ReadU32() == 1;
    std::printf(set ? "set\n" : "no such element\n");
    return set ? 0 : 1;
}

int DumpBuffer(DebugClient& client, int32_t index, uint32_t page)
{
    DebugBytes in;
    if (!Ask(client, 16, DebugBytes().U32(1).U32(uint32_t(index)).U32(page).Bytes(), in)) return 1;
    // The two skipped words repeat the request, so the size is the first word of interest; all
    // ones there means no such buffer.
    in.Skip(8);  // count, index
    const uint32_t size = in.ReadU32();
    if (size == 0xFFFFFFFFu) {
        std::fprintf(stderr, "fgdebug: no buffer %d\n", int(index));
        return 1;
    }
    // The words are read in the order they are declared here and on the next line, so reordering
    // these variables would mix up the fields.
    const uint32_t kind = in.ReadU32(), alignment = in.ReadU32(), position = in.ReadU32();
    const uint32_t offset = in.ReadU32(), length = in.ReadU32();
    std::printf("buffer %d: size %u kind %u alignment %u position %u\n", int(index), size, kind, alignment, position);
    // The length comes from the reply, so Ok() is tested too: the loop ends after the first failed
    // read instead of printing zeros up to the length.
    for (uint32_t i = 0; i < length && in.Ok(); ++i) {
        // Each sixteenth byte starts a row labelled with its position in the buffer, not in the
        // page: with an offset of 1024, the second row is labelled 00000410.
        if (i % 16 == 0) std::printf("%s%08x ", i == 0 ? "" : "\n", offset + i);
        std::printf(" %02x", in.ReadU8());
    }
    std::printf("\n");
    return in.Ok() ? 0 : 1;
}

int SavePixels(DebugClient& client, int32_t id, bool texture, const char* path)
{
    DebugBytes in;
    // The last word chooses what the id names: 1 for a texture, 0 for a surface.
    if (!Ask(client, 18, DebugBytes().U32(1).U32(uint32_t(id)).U32(texture ? 1 : 0).Bytes(), in)) return 1;
    in.Skip(4);
    // -1 here means that there are no pixels, and none of the fields below are read.
    if (in.ReadS32() == -1) {
        std::fprintf(stderr, "fgdebug: %s %d cannot be read\n", texture ? "texture" : "surface", int(id));
        return 1;
    }
    in.Skip(4);  // surface id
    const uint32_t width = in.ReadU32(), height = in.ReadU32(), bytes = in.ReadU32();
    std::vector<uint8_t> pixels(bytes);
    for (uint8_t& b : pixels) b = in.ReadU8();
    // The file is opened only when all the pixels were read, so a reply cut short does not empty a
    // file already at that path. Both cases end in the message below.
    FILE* file = in.Ok() ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
        std::fprintf(stderr, "fgdebug: cannot write %s\n", path);
        if (file != nullptr) std::fclose(file);
        return 1;
    }
    std::fclose(file);
    std::printf("%u x %u, 4 bytes a pixel, in %s\n", width, height, path);
    return 0;
}

} // namespace

// Connects first and then goes down a chain of commands. Each condition also tests for the
// arguments its branch uses, so a command that lacks some matches nothing and ends at the last
// Usage(). A new branch must do the same before it touches argv. Since the connection comes first,
// a misspelt command gets the usage text only when a game answers.
int main(int argc, char** argv)
{
    int arg = 1;
    std::string address = "127.0.0.1";
    // The option is recognised only in front of the port, and only with something after it.
    if (arg + 1 < argc && std::string(argv[arg]) == "-a") {
        address = argv[arg + 1];
        arg += 2;
    }
    // Both a port and a command must be left, which makes the two reads below valid.
    if (arg + 1 >= argc) return Usage();
    const int port = std::atoi(argv[arg++]);
    const std::string command = argv[arg++];
    DebugClient client;
    if (!client.Connect(address.c_str(), port)) {
        std::fprintf(stderr, "fgdebug: %s\n", client.Error().c_str());
        return 1;
    }
    // Success means only that the request went out; no reply is awaited here, nor for resume,
    // step, break and restart.
    if (command == "pause") return client.Pause() ? 0 : 1;
    if (command == "resume") return client.Resume() ? 0 : 1;
    if (command == "step" && arg < argc) {
        const std::string mode = argv[arg];
        // 3 stands for an unknown word and is never sent.
        const uint32_t m = mode == "into" ? 0 : mode == "over" ? 1 : mode == "out" ? 2 : 3;
        if (m > 2) return Usage();
        return client.Step(m) ? 0 : 1;
    }
    if ((command == "break" || command == "unbreak") && arg + 1 < argc) {
        DebugStructure structure;
        if (!FetchStructure(client, structure)) return 1;
        for (const DebugStructure::Script& script : structure.scripts) {
            // A start of 0 marks a script without bytecode; adding an offset to it would give a
            // meaningless address.
            if (script.name != argv[arg] || script.start == 0) continue;
            // Breakpoints are set by absolute address: a start of 0x1000 and an offset of 0x24
            // give 0x1024. Base 0 lets the offset be written in decimal, in hex with 0x, or in
            // octal with a leading 0.
            const uint64_t where = script.start + uint64_t(std::strtoull(argv[arg + 1], nullptr, 0));
            return client.SetBreakpoint(where, command == "break") ? 0 : 1;
        }
        std::fprintf(stderr, "fgdebug: no script %s with bytecode\n", argv[arg]);
        return 1;
    }
    if (command == "structure") {
        DebugStructure structure;
        if (!FetchStructure(client, structure)) return 1;
        for (const auto& code : structure.codes)
            std::printf("code %u %s (%u bytes)\n", code.index, code.name.c_str(), code.bytecodeSize);
        // The code index is printed as signed, so a word of all ones shows as -1.
        for (const auto& script : structure.scripts)
            std::printf("script %s code %d at 0x%llx\n", script.name.c_str(), int32_t(script.codeIndex),
                        static_cast<unsigned long long>(script.start));
        for (const auto& global : structure.globals) std::printf("global %d %s\n", global.first, global.second.c_str());
        for (const auto& v : structure.instanceVariables) std::printf("instance %d %s\n", v.first, v.second.c_str());
        for (const auto& object : structure.objects) {
            std::printf("object %u %s parent %d\n", object.index, object.name.c_str(), object.parent);
            for (const auto& handler : object.handlers)
                std::printf("  event %u,%u code %d %s\n", handler.type, handler.subtype, handler.code.index,
                            handler.name.c_str());
        }
        for (const auto& room : structure.rooms) {
            std::printf("room %s code %d\n", room.name.c_str(), room.creation.index);
            for (const auto& placed : room.instances)
                std::printf("  instance of object %u code %d\n", placed.object, placed.code.index);
        }
        for (const auto& line : structure.timeLines) {
            std::printf("timeline %s\n", line.name.c_str());
            for (const auto& moment : line.moments) std::printf("  step %u code %d\n", moment.time, moment.code.index);
        }
        return 0;
    }
    // Neither reply tells which runtime model wrote it, yet both readers need to know. The
    // structure is fetched first for that flag alone.
    if (command == "stack" || (command == "instance" && arg < argc)) {
        bool newer = false;
        DebugStructure structure;
        if (!FetchStructure(client, structure, &newer)) return 1;
        std::vector<uint8_t> reply;
        if (command == "instance") {
            const uint32_t id = uint32_t(std::strtoul(argv[arg], nullptr, 0));
            if (!client.Send(7, DebugBytes().U32(1).U32(id).Bytes()) || !client.Receive(reply)) return 1;
            // Starts one word behind the 12-byte head. The next word must be 1 for a record to
            // follow, and it has to be read before DebugReadInstance, which the order of the ||
            // ensures.
            DebugBytes in(reply, 16);
            DebugInstance record;
            if (in.ReadU32() != 1 || !DebugReadInstance(in, newer, record)) {
                std::fprintf(stderr, "fgdebug: no instance %u\n", id);
                return 1;
            }
            // Item 0 is unused, so the printed numbers are the record's own, starting from 1.
            for (size_t item = 1; item < record.items.size(); ++item) std::printf("%zu %g\n", item, record.items[item]);
            for (const auto& variable : record.variables) {
                std::printf("variable %d ", variable.first);
                PrintValue(variable.second);
            }
            return 0;
        }
        // The argument of command 11 is a set of bits naming the wanted parts; the global command
        // below asks for bit 3 instead.
        constexpr uint32_t kCallStack = 1 << 6;
        DebugState state;
        // The reply is passed whole, since DebugReadState expects the head, unlike the readers
        // that take a DebugBytes already moved past it.
        if (!client.Send(11, DebugBytes().U32(kCallStack).Bytes()) || !client.Receive(reply) ||
            !DebugReadState(reply, newer, state))
            return 1;
        // Code, position and self describe a paused frame, so without one there is nothing true to
        // print.
        if (!state.paused || !state.inCode) {
            std::fprintf(stderr, "fgdebug: the game is not paused in code\n");
            return 1;
        }
        std::printf("at 0x%llx+%u self %u\n", static_cast<unsigned long long>(state.code), state.position, state.self);
        for (const DebugValue& value : state.stack) {
            std::printf("  stack ");
            PrintValue(value);
        }
        for (const DebugCall& call : state.calls)
            std::printf("called from 0x%llx+%u self %u with %zu arguments\n", static_cast<unsigned long long>(call.code),
                        call.position, call.self, call.arguments.size());
        return 0;
    }
    if (command == "restart") return client.Send(14) ? 0 : 1;
    if (command == "hovered") {
        DebugBytes in;
        if (!Ask(client, 15, {}, in)) return 1;
        std::printf("%d\n", int(in.ReadS32()));
        return 0;
    }
    // Testing the kind here sends an unknown name to Usage() and keeps -1 from being used as an
    // index into kDsKinds. Without START, -1 is passed on.
    if (command == "ds" && arg + 1 < argc && DsKind(argv[arg]) >= 0)
        return DumpStructure(client, DsKind(argv[arg]), std::atoi(argv[arg + 1]),
                             arg + 2 < argc ? std::atoi(argv[arg + 2]) : -1);
    // The pointer skips the kind, so INDEX is args[0] and VALUE is args[3], the last one that arg
    // + 4 < argc vouches for.
    if (command == "setds" && arg + 4 < argc && DsKind(argv[arg]) >= 0)
        return SetElement(client, DsKind(argv[arg]), argv + arg + 1);
    if (command == "buffer" && arg < argc)
        return DumpBuffer(client, std::atoi(argv[arg]), arg + 1 < argc ? uint32_t(std::atoi(argv[arg + 1])) : 0);
    if ((command == "texture" || command == "surface") && arg + 1 < argc)
        return SavePixels(client, std::atoi(argv[arg]), command == "texture", argv[arg + 1]);
    // Takes two requests: the structure maps the name to a slot, and the state reply maps slots to
    // values. The slot is the link because the older model's state reply has no names.
    if (command == "global" && arg < argc) {
        DebugStructure structure;
        bool newer = false;
        if (!FetchStructure(client, structure, &newer)) return 1;
        int32_t slot = -1;
        // The loop does not stop at a match, so if a name occurs twice the last slot counts.
        for (const auto& global : structure.globals)
            if (global.second == argv[arg]) slot = global.first;
        if (slot < 0) {
            std::fprintf(stderr, "fgdebug: no global %s\n", argv[arg]);
            return 1;
        }
        std::vector<uint8_t> reply;
        // Only the globals' bit is set, so in a running game they are read directly after the
        // paused word.
        if (!client.Send(11, DebugBytes().U32(1 << 3).Bytes()) || !client.Receive(reply)) return 1;
        DebugBytes in(reply, 12);
        if (in.ReadU32() != 0) {
            // Paused: the memory figure, a zero and the paused frame come first.
            std::fprintf(stderr, "fgdebug: the game is paused; resume it to read globals\n");
            return 1;
        }
        std::vector<DebugGlobal> globals;
        DebugReadGlobals(in, newer, globals);
        for (const DebugGlobal& global : globals) {
            if (global.slot != slot) continue;
            PrintValue(global.value);
            return 0;
        }
        // The name is known but the reply holds no value for its slot; that is an answer, not a
        // failure, hence the 0.
        std::printf("<unset>\n");
        return 0;
    }
    return Usage();
}
