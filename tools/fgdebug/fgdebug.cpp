// fgdebug: a command-line client of the game's remote debugger.
//
//     fgdebug [-a ADDRESS] PORT COMMAND [ARGUMENTS]
//
// Commands: pause, resume, step into|over|out, break SCRIPT OFFSET (a
// breakpoint at the byte offset of an instruction of the script's code),
// unbreak SCRIPT OFFSET, global NAME (the global's value), structure (the
// code objects, objects, scripts, variable names, rooms and time lines of the
// game), stack (where the paused game stands and the calls that led there),
// instance ID (the instance's record).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DebugClient.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: fgdebug [-a ADDRESS] PORT pause|resume|step into|over|out|break SCRIPT OFFSET|"
                 "unbreak SCRIPT OFFSET|global NAME|structure|stack|instance ID\n");
    return 2;
}

// The structure, and which runtime model the game runs: the newer one
// leaves out the builtin variables and the string table, so only one reading
// takes the packet whole.
bool FetchStructure(DebugClient& client, DebugStructure& structure, bool* newer = nullptr)
{
    std::vector<uint8_t> reply;
    if (!client.Send(2) || !client.Receive(reply)) return false;
    bool isNewer = false;
    if (!DebugReadStructure(reply, false, structure)) {
        isNewer = true;
        if (!DebugReadStructure(reply, true, structure = {})) return false;
    }
    if (newer != nullptr) *newer = isNewer;
    return true;
}

void PrintValue(const DebugValue& value)
{
    switch (value.kind & 0x00FFFFFF) {
    case 0:
    case 7:
    case 13:
        std::printf("%g\n", value.real);
        break;
    case 1:
        std::printf("\"%s\"\n", value.text.c_str());
        break;
    default:
        std::printf("<kind %u>\n", value.kind & 0x00FFFFFF);
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    std::string address = "127.0.0.1";
    if (arg + 1 < argc && std::string(argv[arg]) == "-a") {
        address = argv[arg + 1];
        arg += 2;
    }
    if (arg + 1 >= argc) return Usage();
    const int port = std::atoi(argv[arg++]);
    const std::string command = argv[arg++];
    DebugClient client;
    if (!client.Connect(address.c_str(), port)) {
        std::fprintf(stderr, "fgdebug: %s\n", client.Error().c_str());
        return 1;
    }
    if (command == "pause") return client.Pause() ? 0 : 1;
    if (command == "resume") return client.Resume() ? 0 : 1;
    if (command == "step" && arg < argc) {
        const std::string mode = argv[arg];
        const uint32_t m = mode == "into" ? 0 : mode == "over" ? 1 : mode == "out" ? 2 : 3;
        if (m > 2) return Usage();
        return client.Step(m) ? 0 : 1;
    }
    if ((command == "break" || command == "unbreak") && arg + 1 < argc) {
        DebugStructure structure;
        if (!FetchStructure(client, structure)) return 1;
        for (const DebugStructure::Script& script : structure.scripts) {
            if (script.name != argv[arg] || script.start == 0) continue;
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
    if (command == "stack" || (command == "instance" && arg < argc)) {
        bool newer = false;
        DebugStructure structure;
        if (!FetchStructure(client, structure, &newer)) return 1;
        std::vector<uint8_t> reply;
        if (command == "instance") {
            const uint32_t id = uint32_t(std::strtoul(argv[arg], nullptr, 0));
            if (!client.Send(7, DebugBytes().U32(1).U32(id).Bytes()) || !client.Receive(reply)) return 1;
            DebugBytes in(reply, 16);
            DebugInstance record;
            if (in.ReadU32() != 1 || !DebugReadInstance(in, newer, record)) {
                std::fprintf(stderr, "fgdebug: no instance %u\n", id);
                return 1;
            }
            for (size_t item = 1; item < record.items.size(); ++item) std::printf("%zu %g\n", item, record.items[item]);
            for (const auto& variable : record.variables) {
                std::printf("variable %d ", variable.first);
                PrintValue(variable.second);
            }
            return 0;
        }
        constexpr uint32_t kCallStack = 1 << 6;
        DebugState state;
        if (!client.Send(11, DebugBytes().U32(kCallStack).Bytes()) || !client.Receive(reply) ||
            !DebugReadState(reply, newer, state))
            return 1;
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
    if (command == "global" && arg < argc) {
        DebugStructure structure;
        bool newer = false;
        if (!FetchStructure(client, structure, &newer)) return 1;
        int32_t slot = -1;
        for (const auto& global : structure.globals)
            if (global.second == argv[arg]) slot = global.first;
        if (slot < 0) {
            std::fprintf(stderr, "fgdebug: no global %s\n", argv[arg]);
            return 1;
        }
        std::vector<uint8_t> reply;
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
        std::printf("<unset>\n");
        return 0;
    }
    return Usage();
}
