// The read commands of the debugger: the frame update, instances, watches,
// the game's state and the hovered instance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "code/vm/VMBuffer.h"
#include "code/vm/VM_Exec.h"
#include "debugger/Debug_Internal.h"
#include "debugger/Debug_Main.h"
#include "debugger/Debug_StateViews.h"
#include "debugger/Debug_Views.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Profiler.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

enum : int32_t {
    kCmdFrameUpdate = 1,
    kCmdInstances = 7,
    kCmdWatches = 10,
    kCmdState = 11,
    kCmdHovered = 15,
};

// Flags of the frame update.
constexpr int32_t kFrameProfilerOn = 1 << 0;

// Flags of the state command.
enum : int32_t {
    kStateInstanceList = 1 << 0,
    kStateRenderState = 1 << 1,
    kStateSurfaces = 1 << 2,
    kStateGlobals = 1 << 3,
    kStateLocals = 1 << 4,
    kStateSelf = 1 << 5,
    kStateCallStack = 1 << 6,
};

// The watch's bytecode is 4-byte words; a patch names a word inside it.
constexpr uint32_t kFixupWord = 0xC0070000u;
// Branches a watch may take before it is stopped.
constexpr uint64_t kWatchBranchLimit = 1000000;

// A watch's code block made runnable: the bytecode with its patches applied
// and the texts it pushes by index.
struct CodeBlock {
    std::vector<uint8_t> bytes;
    std::vector<std::string> strings;
};

// Empty bytes when the block does not hold together.
CodeBlock ReadCodeBlock(DebugRequest& request)
{
    request.Text();  // the expression's source, carried along
    uint32_t length = 0;
    const uint8_t* code = request.Block(&length);
    CodeBlock block;
    std::vector<uint8_t>& bytes = block.bytes;
    if (code == nullptr || length == 0 || length % 4 != 0) {
        request.Fail();
        return block;
    }
    bytes.assign(code, code + length);
    // The word at `offset` + 4, when it lies inside the code.
    auto wordAt = [&](uint32_t offset) -> uint8_t* {
        if (offset % 4 != 0 || uint64_t(offset) + 8 > length) {
            request.Fail();
            return nullptr;
        }
        return bytes.data() + offset + 4;
    };
    const uint32_t variableGroups = request.U32();
    for (uint32_t g = 0; g < variableGroups && request.Ok(); ++g) {
        const std::string name = request.Text();
        const uint32_t uses = request.U32();
        for (uint32_t u = 0; u < uses && request.Ok(); ++u) {
            const uint32_t scope = request.U32();
            uint8_t* word = wordAt(request.U32());
            if (word == nullptr) break;
            const int id = Variable_FindByScope(name.c_str(), int(scope));
            uint32_t value = 0;
            std::memcpy(&value, word, 4);
            value = (value & 0xF0000000u) | (uint32_t(id < 0 ? 0 : id) & 0x0FFFFFFFu);
            std::memcpy(word, &value, 4);
        }
    }
    const uint32_t functionGroups = request.U32();
    for (uint32_t g = 0; g < functionGroups && request.Ok(); ++g) {
        const std::string name = request.Text();
        const uint32_t uses = request.U32();
        int id = -1;
        Function_Find(name.c_str(), &id);
        for (uint32_t u = 0; u < uses && request.Ok(); ++u) {
            uint8_t* word = wordAt(request.U32());
            if (word == nullptr) break;
            std::memcpy(word, &id, 4);
        }
    }
    const uint32_t strings = request.U32();
    // Each text takes at least its length word.
    if (strings > request.Left() / 4) request.Fail();
    for (uint32_t i = 0; i < strings && request.Ok(); ++i) block.strings.push_back(request.Text());
    const uint32_t fixups = request.U32();
    for (uint32_t i = 0; i < fixups && request.Ok(); ++i) {
        const uint32_t offset = request.U32();
        if (offset < 4 || offset % 4 != 0 || offset > length) {
            request.Fail();
            break;
        }
        std::memcpy(bytes.data() + offset - 4, &kFixupWord, 4);
    }
    if (!request.Ok()) block = {};
    return block;
}

// Watches asked for while no frame is paused run on this instance, made at
// the first such watch and kept while the server listens: it has the
// variable slots of the game that was loaded when it was made.
CInstance* s_watchInstance = nullptr;

CInstance* ScratchInstance()
{
    if (s_watchInstance == nullptr) s_watchInstance = new CInstance(0.0f, 0.0f, 0, 0, false);
    return s_watchInstance;
}

// Runs the watch's code in the paused frame (self, other and its locals), or
// on its own without one; "Unable to evaluate" when the code fails.
void EvaluateWatch(const CodeBlock& block, RValue* result)
{
    const std::vector<uint8_t>& bytes = block.bytes;
    RValue_SetUndefined(result);
    auto* copy = static_cast<uint8_t*>(MEMORY_ALLOC(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    CCode code(-1, 0);
    code.m_pName = "watch";
    code.m_pVM = new VMBuffer(copy, int32_t(bytes.size()), 0, 0);
    VMFrame* const running = VM_CurrentFrame;
    // A request answered in the middle of a running script has no paused frame.
    VMFrame* paused = Debug_IsPaused() ? running : nullptr;
    CInstance* self = paused != nullptr ? paused->self : ScratchInstance();
    CInstance* other = paused != nullptr ? paused->other : self;
    VVObjectBase* locals = paused != nullptr ? paused->locals : nullptr;
    const bool silent = g_ErrorSilent;
    const bool debugging = g_VMDebugging;
    g_ErrorSilent = true;
    g_ErrorFlag = false;
    // The watch runs whole: no breakpoint or step stops inside it.
    g_VMDebugging = false;
    // A watch that loops must not hold the game: its branches are limited.
    const uint64_t limit = g_VMBranchLimit;
    g_VMBranchLimit = std::min(limit, g_VMBranchCounter + kWatchBranchLimit);
    std::vector<const char*> texts;
    for (const std::string& text : block.strings) texts.push_back(text.c_str());
    g_VMDebugStrings = texts.data();
    g_VMDebugStringCount = int32_t(texts.size());
    VM_Exec(&code, self, other, result, locals, 0, nullptr, 0, nullptr);
    g_VMDebugStrings = nullptr;
    g_VMDebugStringCount = 0;
    g_VMBranchLimit = limit;
    g_VMDebugging = debugging;
    VM_CurrentFrame = running;
    g_ErrorSilent = silent;
    if (g_ErrorFlag) {
        g_ErrorFlag = false;
        RValue_Release(result);
        RValue_SetString(result, "Unable to evaluate");
    }
}

void CmdWatches(DebugReply& reply, DebugRequest& request)
{
    const uint32_t count = request.U32();
    if (!request.Ok() || count > request.Left() / 4) {
        request.Fail();
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count && request.Ok() && !reply.Full(); ++i) {
        const uint32_t id = request.U32();
        const CodeBlock block = ReadCodeBlock(request);
        if (!request.Ok()) return;
        RValue result;
        EvaluateWatch(block, &result);
        reply.U32(id);
        Debug_WriteValue(reply, &result);
        RValue_Release(&result);
    }
}

void CmdInstances(DebugReply& reply, DebugRequest& request)
{
    const uint32_t count = request.U32();
    if (!request.Ok() || count > request.Left() / 4) {
        request.Fail();
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count && !reply.Full(); ++i) {
        const int32_t id = request.S32();
        reply.U32(uint32_t(id));
        CInstance* inst = Instance_FindById(id);
        if (inst == nullptr) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        Debug_WriteInstance(reply, inst);
    }
}

// Under the object model self and other go as object values, else as ids.
void WriteSelfAndOther(DebugReply& reply, CInstance* self, CInstance* other)
{
    for (CInstance* instance : {self, other}) {
        if (g_ObjectModelFlag) {
            reply.U32(VALUE_OBJECT);
            reply.U64(uint64_t(reinterpret_cast<uintptr_t>(static_cast<VVObjectBase*>(instance))));
        } else {
            reply.U32(instance != nullptr ? uint32_t(instance->id) : 0);
        }
    }
}

void CmdState(DebugReply& reply, DebugRequest& request)
{
    const int32_t flags = request.S32();
    const bool paused = Debug_IsPaused();
    reply.U32(paused ? 1 : 0);
    if (paused) {
        reply.U32(Debug_MemoryFigure());
        reply.U64(0);
        const VMFrame* frame = VM_CurrentFrame;
        if (frame == nullptr || frame->run == nullptr) {
            reply.U64(~uint64_t(0));
        } else {
            reply.U64(uint64_t(reinterpret_cast<uintptr_t>(frame->run->bytes)));
            reply.U32(uint32_t(frame->executing));
            WriteSelfAndOther(reply, frame->self, frame->other);
            Debug_WriteVarMap(reply, frame->locals, (flags & kStateLocals) != 0);
            if ((flags & kStateSelf) != 0 && frame->self != nullptr) {
                reply.U32(1);
                Debug_WriteInstance(reply, frame->self);
            } else {
                reply.U32(0);
            }
            Debug_WriteCallStack(reply, frame, (flags & kStateCallStack) != 0);
        }
    }
    Debug_WriteGlobals(reply, (flags & kStateGlobals) != 0);
    if (paused) Debug_OutputFlush(reply);
    Debug_WriteDsCounts(reply);
    Debug_WriteInstanceList(reply, (flags & kStateInstanceList) != 0);
    if (!paused) return;
    Debug_WriteRenderState(reply, (flags & kStateRenderState) != 0);
    Debug_WriteSurfaces(reply, (flags & kStateSurfaces) != 0);
    Debug_WritePendingError(reply);
}

void CmdFrameUpdate(DebugReply& reply, DebugRequest& request)
{
    const uint32_t echo = request.U32();
    const int32_t flags = request.S32();
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(echo);
    Debug_DrainFrameRates(reply);
    if (g_NewerRuntimeModel) {
        // The builtin variable fps, read as game code reads it.
        RValue fps;
        RValue_SetReal(&fps, 0.0);
        const int id = Variable_BuiltInFind("fps");
        if (id >= 0) Variable_GetValue(nullptr, id, ARRAY_INDEX_NONE, &fps);
        reply.S32(RValue_Kind(&fps) == VALUE_REAL ? int32_t(fps.val) : 0);
        RValue_Release(&fps);
    }
    reply.U32(Debug_MemoryFigure());
    reply.U64(0);
    if (g_NewerRuntimeModel) Debug_DrainTags(reply);
    Debug_OutputFlush(reply);
    Profiler_SetEnabled((flags & kFrameProfilerOn) != 0);
    std::vector<uint8_t> profile;
    Profiler_WriteMessage(profile);
    reply.Raw(profile.data(), profile.size());
}

} // namespace

void Debug_ForgetWatchInstance()
{
    delete s_watchInstance;
    s_watchInstance = nullptr;
}

bool Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request)
{
    switch (command) {
    case kCmdFrameUpdate:
        CmdFrameUpdate(reply, request);
        return true;
    case kCmdInstances:
        CmdInstances(reply, request);
        return true;
    case kCmdWatches:
        CmdWatches(reply, request);
        return true;
    case kCmdState:
        CmdState(reply, request);
        return true;
    case kCmdHovered:
        reply.U32(uint32_t(Debug_HoveredInstance()));
        return true;
    default:
        if (Debug_ReadDataCommand(command, reply, request)) return true;
        if (Debug_TellsOfRequest()) g_pDebugConsole->Output("Debug_ReadCommand: unknown command %d\n", command);
        return false;
    }
}
