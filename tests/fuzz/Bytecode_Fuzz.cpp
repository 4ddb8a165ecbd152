// Fuzz target of the interpreter: bytes run as the bytecode of a code object,
// in a sandbox: no builtins, scripts or instances to reach, a few locals and
// globals, three arguments (a script object with a property "own", the text
// "own" and the real -9), and a limit on branches so that loops end. The code
// is checked before it runs; nothing may read or write outside the image or
// the stack, and nothing may leak.
//
// The first byte picks how the rest runs: bit 0 sets the object-model flag;
// bit 1 reads the rest as fragments (below) instead of raw bytecode; bit 2
// runs every instruction through its general routine, as under the debugger.
// Fragments: each byte picks one of kFragments, a branch takes the next byte
// as the fragment it lands on. They are the forms around object targets taken
// from the stack: the constants -9 and -10 and their neighbours, what changes
// or moves an int on the stack, and the accesses that take such a target.
//
// Run with --seeds=DIR (before any corpus folder) to write the seed programs
// of kSeeds into DIR and end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Exec.h"
#include "foundation/Console.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/VMAssembler.h"

namespace {

// "OWN" stands for the id of the object's property.
const char* const kFragments[] = {
    // Constants.
    "push.i -9", "push.i -10", "push.int -9", "push.int -10", "push.e -9", "push.e -10", "push.i 0", "push.i -1",
    "push.i 9", "push.i 10", "push.i 1", "push.d 1.5",
    // What changes an entry in place, or converts it.
    "neg.i", "not.i", "neg.b", "not.b", "neg.v", "not.v", "neg.i es 1", "not.i es 1", "conv.i.v", "conv.i.d",
    "conv.d.i", "conv.i.b", "conv.b.i", "conv.i.i", "conv.v.i", "conv.i.l", "conv.l.i", "conv.i.f", "conv.f.i",
    "conv.i.s", "conv.s.i", "set.i.i eq",
    // What copies, moves or drops entries.
    "dup.i 0", "dup.i 1", "dup.i at 1", "dup.i at 2", "dup.v 0", "dup.v at 1", "dup.v swap 1 1", "pop.e.i 1 0",
    "pop.e.i 4 0", "pop.e.v 1 0", "pop.e.v 4 0", "pop.e.i 1 1", "popz.i", "popz.v", "popz.b",
    // The arguments, and locals.
    "push.v -13 0", "push.v -13 1", "push.v -13 2", "push.v local 100000", "pop.v.v local 100000",
    // Accesses: targets from the stack, and the instruction's own.
    "push.v stack OWN", "push.v stack OWN [index]", "push.v stack 100000", "pop.v.v stack OWN",
    "pop.i.v stack OWN", "pop.i.i stack OWN", "pop.v.~ stack OWN", "pop.v.u stack OWN", "push.v -9 OWN",
    "push.v -10 OWN", "pop.v.v -9 OWN", "push.v self OWN",
    "word 0x0005FFF7",                    // push.v of -9 without an operand
    "word 0x0552FFF7",                    // pop.i.v of -9 without an operand
    "word 0x4555FFF9\nword 0x800186A0",  // a store into a local that steps over a target from the stack
    // Ends.
    "ret.v", "ret.i", "exit",
};
constexpr size_t kFragmentCount = sizeof(kFragments) / sizeof(kFragments[0]);
// The branches come after the fragments, one byte after each naming where it lands.
const char* const kBranches[] = {"b", "bt", "bf"};
constexpr uint32_t kBranchIndex[] = {22, 23, 24};
constexpr size_t kPieceCount = kFragmentCount + 3;

// Seed programs as fragment texts; "b N", "bt N", "bf N" land on piece N.
const std::vector<std::vector<std::string>> kSeeds = {
    {"push.v -13 0", "push.i -9", "neg.i", "not.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 1", "push.v -13 0", "push.i -10", "not.i", "neg.i", "push.v stack OWN", "popz.v", "b 0"},
    {"push.v -13 1", "push.v -13 0", "push.i -10", "dup.i 0", "popz.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "push.i 1", "pop.e.i 1 0", "popz.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "conv.i.d", "conv.d.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "conv.i.v", "conv.v.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i 1", "bt 5", "push.i -9", "b 6", "push.e -9", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i 1", "bt 5", "push.i -9", "b 6", "push.i -10", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "push.i 0", "bf 3", "neg.i", "push.v stack OWN", "ret.v"},
    {"push.d 1.5", "conv.d.i", "conv.i.v", "push.v -13 0", "push.i -9", "neg.i", "not.i", "pop.v.v stack OWN"},
    {"push.v -13 0", "push.v -13 0", "push.i -9", "word 0x4555FFF9\nword 0x800186A0", "ret.v"},
    {"push.v -13 0", "word 0x0005FFF7", "ret.v"},
    {"push.v -13 0", "push.v -13 2", "conv.v.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.v -13 1", "dup.v swap 1 1", "push.i -10", "push.v stack OWN", "ret.v"},
};

std::string WithOwn(std::string text, int32_t own)
{
    for (size_t at = text.find("OWN"); at != std::string::npos; at = text.find("OWN"))
        text.replace(at, 3, std::to_string(100000 + own));
    return text;
}

struct Sandbox {
    std::vector<std::vector<uint8_t>> pieces;
    RValue args[3];
};

Sandbox& TheSandbox()
{
    static Sandbox* s_sandbox = [] {
        static DummyConsole s_quiet;
        g_pDebugConsole = &s_quiet;
        g_pOutputConsole = &s_quiet;
        g_pTraceConsole = &s_quiet;
        g_Headless = true;
        Variable_InitNameTables(4, 4);
        g_pGlobalObject = VVObjectBase_Alloc(4, VALUE_UNSET, false);
        VM_Install();
        auto* sandbox = new Sandbox;
        VVObjectBase* object = JS_NewPlainObject();
        RValue one;
        RValue_SetReal(&one, 1);
        JS_Put(object, &one, "own", false);
        const int32_t own = Variable_FindOrAdd(object, "own");
        JS_SetObjectValue(&sandbox->args[0], object);
        RValue_MakeString(&sandbox->args[1], "own");
        RValue_SetReal(&sandbox->args[2], -9);
        // The arguments stay through every collection.
        GC_AddRootMarker([](uint32_t* markSet, int bitCount) {
            for (const RValue& arg : TheSandbox().args) RValue_MarkObject(&arg, markSet, bitCount);
        });
        for (const char* fragment : kFragments) sandbox->pieces.push_back(VM_Assemble(WithOwn(fragment, own)));
        return sandbox;
    }();
    return *s_sandbox;
}

size_t PieceOf(const std::string& text)
{
    for (size_t i = 0; i < kFragmentCount; ++i)
        if (text == kFragments[i]) return i;
    for (size_t i = 0; i < 3; ++i)
        if (text.rfind(std::string(kBranches[i]) + " ", 0) == 0) return kFragmentCount + i;
    std::fprintf(stderr, "no fragment %s\n", text.c_str());
    std::abort();
}

void WriteSeeds(const char* folder)
{
    int n = 0;
    for (const auto& seed : kSeeds) {
        for (uint8_t mode : {2, 3, 7}) {
            std::vector<uint8_t> bytes = {mode};
            for (const std::string& text : seed) {
                const size_t piece = PieceOf(text);
                bytes.push_back(uint8_t(piece));
                if (piece >= kFragmentCount) bytes.push_back(uint8_t(std::atoi(text.c_str() + text.find(' ') + 1)));
            }
            const std::string path = std::string(folder) + "/seed-" + std::to_string(n++);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
            std::fclose(file);
        }
    }
    std::printf("%d seeds written to %s\n", n, folder);
}

// The program the fragment bytes name: pieces laid one after the other, each
// branch landing on the start of the piece its byte names (modulo their count).
std::vector<uint8_t> Program(const uint8_t* data, size_t size)
{
    const Sandbox& sandbox = TheSandbox();
    std::vector<uint8_t> words;
    std::vector<size_t> starts;
    struct Branch {
        size_t at;
        uint8_t landing;
    };
    std::vector<Branch> branches;
    for (size_t i = 0; i < size; ++i) {
        const size_t piece = data[i] % kPieceCount;
        starts.push_back(words.size());
        if (piece < kFragmentCount) {
            const std::vector<uint8_t>& code = sandbox.pieces[piece];
            words.insert(words.end(), code.begin(), code.end());
            continue;
        }
        const uint32_t word = kBranchIndex[piece - kFragmentCount] << 24;
        branches.push_back({words.size(), i + 1 < size ? data[++i] : uint8_t(0)});
        for (int b = 0; b < 4; ++b) words.push_back(uint8_t(word >> (8 * b)));
    }
    for (const Branch& branch : branches) {
        const int64_t offset = (int64_t(starts[branch.landing % starts.size()]) - int64_t(branch.at)) / 4;
        uint32_t word;
        std::memcpy(&word, &words[branch.at], 4);
        word = (word & 0xFF800000u) | (uint32_t(offset) & 0x7FFFFFu);
        std::memcpy(&words[branch.at], &word, 4);
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "--seeds=", 8) == 0) {
            TheSandbox();
            WriteSeeds((*argv)[i] + 8);
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sandbox& sandbox = TheSandbox();
    if (size == 0 || size > (1u << 16)) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    const std::vector<uint8_t> words = (mode & 2) != 0 ? Program(data, size) : std::vector<uint8_t>(data, data + size);

    // Every input starts with errors armed again.
    g_FatalErrorShown = false;
    g_ErrorFlag = false;
    g_PendingRoomChange = kRoomChangeNone;
    g_ObjectModelFlag = (mode & 1) != 0;
    g_VMDebugging = (mode & 4) != 0;

    CCode code(-1, 0);
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size() + 1));
    if (!words.empty()) std::memcpy(block, words.data(), words.size());
    code.m_pVM = new VMBuffer(block, int32_t(words.size()), 8, 0);
    code.m_pName = "fuzz";
    code.m_localsCount = 8;
    g_VMBranchLimit = g_VMBranchCounter + 10000;

    RValue result = {{0.0}, 0, VALUE_UNDEFINED};
    VM_Exec(&code, nullptr, nullptr, &result, nullptr, 3, sandbox.args, 0, nullptr);
    RValue_Release(&result);
    g_VMDebugging = false;
    if (JS_Unwinding()) {
        RValue dropped;
        JS_Catch(&dropped);
        RValue_Release(&dropped);
    }
    // What the run made of objects (errors it threw, values it wrapped) is
    // garbage once it ended, with the flag off too: a collection takes it.
    g_ObjectModelFlag = true;
    GC_Collect();
    return 0;
}
