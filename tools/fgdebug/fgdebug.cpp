// fgdebug: a command-line client of the game's remote debugger.
//
//     fgdebug [-a ADDRESS] PORT COMMAND [ARGUMENTS]
//
// Commands: pause, resume, step into|over|out, break SCRIPT OFFSET (a
// breakpoint at the byte offset of an instruction of the script's code),
// unbreak SCRIPT OFFSET, global NAME (the global's value), structure (the
// code objects, scripts and variable names of the game).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DebugClient.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: fgdebug [-a ADDRESS] PORT pause|resume|step into|over|out|break SCRIPT OFFSET|"
                 "unbreak SCRIPT OFFSET|global NAME|structure\n");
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
