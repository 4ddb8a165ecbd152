#include "code/vm/VM_Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/GameData_Block.h"
#include "code/GameData_Info.h"
#include "code/Variable_Names.h"
#include "code/Variable_Target.h"
#include "code/vm/VM_FinallyLayout.h"
#include "code/vm/VM_Handlers.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"

namespace {

// Old formats number their opcodes differently; the compare opcodes 17 to 22
// all become handler 21 with the comparison kind in bits 8-15.
constexpr uint8_t kRenumber[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                   20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr int kOldCompareFirst = 17;

// The old formats' operand sizes, which differ from the interpreter's for type 7.
int OldOperandSize(int type)
{
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_VARIABLE:
    case VM_TYPE_STRING:
        return 4;
    default:
        return 0;
    }
}

int32_t s_variGlobals = -1;
int32_t s_variInstances = -1;
int32_t s_variLocals = 0;

// Load-time fix-ups write into the run's private copy of the game data,
// which the loader made writable for them; readers hand it over as const.
uint8_t* Writable(const ByteReader& r)
{
    return const_cast<uint8_t*>(r.block());
}

// Walks a chain of `count` references from `first`, each the data offset of
// an instruction whose operand follows it, writing the id into each operand.
// `distanceBits` is the width of the signed distance to the next reference in
// the operand as stored (32: the whole word, which the id then replaces).
bool PatchChain(ByteReader data, uint32_t first, uint32_t count, int32_t id, int distanceBits,
                const char* name)
{
    uint8_t* block = Writable(data);
    int64_t reference = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (reference < 0 || uint64_t(reference) + 8 > data.blockSize())
            return data.fail("the references of %s leave the data at %lld", name,
                             static_cast<long long>(reference));
        uint8_t* operand = block + reference + 4;
        const uint32_t stored = VM_Read<uint32_t>(operand);
        int64_t distance;
        if (distanceBits == 32) {
            distance = int32_t(stored);
            VM_Write<uint32_t>(operand, uint32_t(id));
        } else {
            const uint32_t mask = (1u << distanceBits) - 1;
            const uint32_t raw = stored & mask;
            distance = int32_t(raw << (32 - distanceBits)) >> (32 - distanceBits);
            VM_Write<uint32_t>(operand, (stored & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu));
        }
        reference += distance;
    }
    return true;
}

// A name that the runtime cannot register or find stops the load.
bool LoadFailure(const char* what, const char* name, bool runtimeReport)
{
    char text[1024];
    std::snprintf(text, sizeof text, "Error on load\nUnable to find %s %s\n", what, name);
    if (runtimeReport)
        Error_Fatal("%s", text);
    else
        Error_Show(text, true);
    return false;
}

bool IsNewFormat()
{
    return g_GameDataVersion > 14;
}

} // namespace

void Bytecode_Renumber(uint8_t* words, int32_t size)
{
    int32_t position = 0;
    while (position + 4 <= size) {
        uint32_t word = VM_Read<uint32_t>(words + position);
        const uint32_t stored = word >> 24;
        const uint32_t mapped = kRenumber[stored & 31];
        word = (word & ~(31u << 24)) | (mapped << 24);
        if (mapped == VM_OP_SET)
            word = (word & ~0xFF00u) | ((((stored & 31) - kOldCompareFirst + 1) & 0xFF) << 8);
        VM_Write<uint32_t>(words + position, word);
        position += 4;
        if ((word & kVMHasOperand) != 0) position += OldOperandSize(int((word >> 16) & 15));
    }
}

bool Code_FixupAll(const ByteReader& body)
{
    if (IsNewFormat()) return true;
    ByteReader r = body;
    uint32_t count = 0;
    if (!r.u32(count) || !r.require(count, 4)) return r.fail("no code table");
    ByteReader data(r.block(), r.blockSize(), "CODE");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = 0, length = 0;
        r.u32(entry);
        ByteReader e = data.Window(entry, 8, "CODE");
        const uint8_t* words = nullptr;
        if (!e.skip(4) || !e.u32(length) || !data.spanAt(uint64_t(entry) + 8, length, words) ||
            length > uint32_t(INT32_MAX))
            return data.fail("entry %u: bytecode outside the game data", i);
        Bytecode_Renumber(Writable(data) + entry + 8, int32_t(length));
    }
    return true;
}

bool VARI_Load(const ByteReader& body)
{
    if (body.windowSize() < 32) return true;
    ByteReader r = body;
    ByteReader data(r.block(), r.blockSize(), "VARI");
    if (!IsNewFormat()) {
        while (r.remaining() >= 12) {
            uint32_t nameOffset = 0, count = 0, first = 0;
            r.u32(nameOffset);
            r.u32(count);
            r.u32(first);
            const char* name = nullptr;
            if (!data.textAt(nameOffset, name) || name == nullptr)
                return data.fail("variable name at %u", nameOffset);
            const int id = Variable_GetId(name);
            if (id < 0) return LoadFailure("variable", name, false);
            if (!PatchChain(data, first, count, id, 29, name)) return false;
        }
        return true;
    }

    uint32_t globals = 0, instances = 0, locals = 0;
    r.u32(globals);
    r.u32(instances);
    r.u32(locals);
    if (instances == 0) instances = 2;
    if (globals > uint32_t(INT32_MAX) || instances > uint32_t(INT32_MAX))
        return r.fail("%u globals, %u instance variables", globals, instances);
    Variable_InitNameTables(int(globals), int(instances));
    s_variGlobals = int32_t(globals);
    s_variInstances = int32_t(instances);
    s_variLocals = locals > 0xFFFF ? 0xFFFF : int32_t(locals);
    g_pTraceConsole->Output("got %d global variables\n", int(globals));
    g_pTraceConsole->Output("got %d instance variables\n", int(instances));
    g_pTraceConsole->Output("got %d local variables\n", int(locals));
    Variable_RegisterName("arguments", kVariableScopeInstance, 10000000);

    while (r.remaining() >= 20) {
        uint32_t nameOffset = 0, count = 0, first = 0;
        int32_t kind = 0, id = 0;
        r.u32(nameOffset);
        if (nameOffset == 0) break;
        r.s32(kind);
        r.s32(id);
        r.u32(count);
        r.u32(first);
        const char* name = nullptr;
        if (!data.textAt(nameOffset, name) || name == nullptr)
            return data.fail("variable name at %u", nameOffset);
        if (id == -6) {
            const bool arguments = std::strcmp(name, "arguments") == 0;
            kind = arguments ? -1 : -6;
            id = arguments ? 10000000 : -6;
        }
        const int runtimeId = Variable_RegisterName(name, kind, id);
        if (runtimeId < 0) return LoadFailure("variable", name, true);
        if (!PatchChain(data, first, count, runtimeId, 28, name)) return false;
    }
    return true;
}

bool FUNC_Load(const ByteReader& body)
{
    ByteReader r = body;
    ByteReader data(r.block(), r.blockSize(), "FUNC");
    uint32_t count = UINT32_MAX;
    if (IsNewFormat()) {
        if (!r.u32(count) || !r.require(count, 12)) return r.fail("function table");
    }
    for (uint32_t i = 0; i < count && r.remaining() >= 12; ++i) {
        uint32_t nameOffset = 0, references = 0, first = 0;
        r.u32(nameOffset);
        r.u32(references);
        r.u32(first);
        const char* name = nullptr;
        if (!data.textAt(nameOffset, name) || name == nullptr)
            return data.fail("function name at %u", nameOffset);
        int id = -1;
        if (!Function_Find(name, &id) || id < 0) return LoadFailure("function", name, false);
        if (!PatchChain(data, first, references, id, 32, name)) return false;
    }
    if (IsNewFormat())
        return Variable_LoadLocalNames(r.block() + r.blockOffset(), r.remaining(), r.block(),
                                       r.blockSize());
    return true;
}

void VARI_GetCounts(int32_t* globals, int32_t* instances)
{
    *globals = s_variGlobals;
    *instances = s_variInstances;
}

int32_t VARI_LocalsCount()
{
    return s_variLocals;
}

void VARI_Forget()
{
    s_variGlobals = s_variInstances = -1;
    s_variLocals = 0;
}

const char* Bytecode_String(int32_t index)
{
    const std::vector<uint32_t>& records = g_GameDataHeader.stringRecords;
    if (index < 0 || size_t(index) >= records.size() || records[size_t(index)] == 0) return nullptr;
    const uint8_t* base = GameData_Base();
    const uint64_t at = uint64_t(records[size_t(index)]) + 4;
    // The pre-pass checked every record against the data it read.
    if (base == nullptr || at >= GameData_Size()) return nullptr;
    return reinterpret_cast<const char*>(base + at);
}

// ---------------------------------------------------------------------------
// Pre-decoding and the check of the code.

namespace {

constexpr uint8_t kShapeWith = 16;  // a with-frame
// Only inside the check: an int that holds the object target -9 or -10 on
// every path, a constant of the code. As the target of an access taken from
// the stack it takes the object entries below it, as the instruction's own
// target does; the shapes recorded for the run hold a plain int in its place.
// Only copies and moves keep the mark: whatever changes the int, in place or
// by a conversion, leaves a plain int.
constexpr uint8_t kShapePropertyTarget = 17;
constexpr uint8_t kShapeKeyTarget = 18;

uint8_t PlainEntry(uint8_t type)
{
    return type == kShapePropertyTarget || type == kShapeKeyTarget ? uint8_t(VM_TYPE_INT) : type;
}

int ShapeEntrySize(uint8_t type)
{
    return type == kShapeWith ? VM_WithFrameSize() : VM_EntrySize(PlainEntry(type));
}

bool HasEntry(int type)
{
    return type <= VM_TYPE_STRING;
}

VMHandler ChooseHandler(uint32_t word, const uint8_t* operand, const uint8_t* end)
{
    const int index = VM_Index(word);
    const bool hasOperand = (word & kVMHasOperand) != 0;
    if (index == VM_OP_POP && VM_Type1(word) == VM_TYPE_VARIABLE &&
        VM_Type2(word) == VM_TYPE_VARIABLE && VM_Immediate(word) == -7 && hasOperand)
        return DoPopLocal;
    if (index == VM_OP_CONV && (word & 0xF00) == 0 && ((word >> 16) & 0xFF) == 0x52)
        return DoConvIntToVar;
    if (index == VM_OP_CALL && VM_Type1(word) == VM_TYPE_INT && hasOperand && operand + 4 <= end) {
        const int32_t id = VM_Read<int32_t>(operand);
        if (id < kFunctionIdScriptBase) return DoCallBuiltin;
        if (id >= kFunctionIdExtensionBase || id == kFunctionIdScriptExecute) return g_VMHandlers[index];
        return DoCallScript;
    }
    return g_VMHandlers[index];
}

// The registry position of a builtin; -2 (no function id) when it has none.
int32_t BuiltinId(const char* name)
{
    int id = -1;
    return Function_Find(name, &id) ? id : -2;
}

// The int constant an instruction pushes; false for any other instruction.
// `positionsOf` gives each instruction's byte position.
bool IntConstant(const VMBuffer* buffer, const std::vector<int32_t>& positionsOf, int32_t instruction, int32_t& value)
{
    if (instruction < 0) return false;
    const int32_t at = positionsOf[size_t(instruction)];
    const uint32_t word = VM_Read<uint32_t>(buffer->m_pCode + at);
    const int index = VM_Index(word), type = VM_Type1(word);
    if (index == VM_OP_PUSHI || (index == VM_OP_PUSH && type == VM_TYPE_SHORT)) {
        value = VM_Immediate(word);
        return true;
    }
    if (index != VM_OP_PUSH || type != VM_TYPE_INT || (word & kVMHasOperand) == 0 || int64_t(at) + 8 > buffer->m_size)
        return false;
    value = VM_Read<int32_t>(buffer->m_pCode + at + 4);
    return true;
}

bool IsIntToVariable(const VMBuffer* buffer, const std::vector<int32_t>& positionsOf, int32_t instruction)
{
    if (instruction < 0) return false;
    const uint32_t word = VM_Read<uint32_t>(buffer->m_pCode + positionsOf[size_t(instruction)]);
    return VM_Index(word) == VM_OP_CONV && VM_Type1(word) == VM_TYPE_INT && VM_Type2(word) == VM_TYPE_VARIABLE &&
           (word & 0xF00) == 0;
}

// The handler positions that the try block's hook at instruction `here`
// takes as constants, the finally position pushed first.
bool HookConstants(const VMBuffer* buffer, const std::vector<int32_t>& positionsOf, int32_t here, int32_t& catchAt,
                   int32_t& finallyAt)
{
    return IsIntToVariable(buffer, positionsOf, here - 1) && IntConstant(buffer, positionsOf, here - 2, catchAt) &&
           IsIntToVariable(buffer, positionsOf, here - 3) && IntConstant(buffer, positionsOf, here - 4, finallyAt);
}

// Whether the instruction at byte `at` calls the builtin with registry position `id`.
bool CallsBuiltin(const VMBuffer* buffer, int32_t at, int32_t id)
{
    const uint32_t word = VM_Read<uint32_t>(buffer->m_pCode + at);
    return word < kVMBreakWords && VM_Index(word) == VM_OP_CALL && VM_Type1(word) == VM_TYPE_INT &&
           (word & kVMHasOperand) != 0 && int64_t(at) + 8 <= buffer->m_size &&
           VM_Read<int32_t>(buffer->m_pCode + at + 4) == id;
}

// What the reader of the finally blocks' layout needs of each instruction.
std::vector<VMLayoutStep> LayoutSteps(const VMBuffer* buffer, const std::vector<int32_t>& positionsOf)
{
    const int32_t hookId = BuiltinId("@@try_hook@@"), unhookId = BuiltinId("@@try_unhook@@"),
                  finishId = BuiltinId("@@finish_finally@@"), throwId = BuiltinId("@@throw@@");
    const int32_t count = buffer->m_instructionCount;
    // The instruction at a byte position; -1 outside the code or inside an operand.
    auto instructionAt = [buffer](int64_t at) {
        return at >= 0 && at < buffer->m_size && at % 4 == 0 ? buffer->m_pPositions[at >> 2] : -1;
    };
    std::vector<VMLayoutStep> steps(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        VMLayoutStep& step = steps[size_t(i)];
        const int32_t at = positionsOf[size_t(i)];
        const uint32_t word = VM_Read<uint32_t>(buffer->m_pCode + at);
        if (word >= kVMBreakWords) continue;
        const int index = VM_Index(word);
        const int64_t branch = int64_t(at) + int64_t(VM_BranchOffset(word)) * 4;
        switch (index) {
        case VM_OP_B:
            step.kind = VMLayoutStep::kBranch;
            step.target = instructionAt(branch);
            break;
        case VM_OP_BT:
        case VM_OP_BF:
        case VM_OP_PUSHENV:
            step.kind = VMLayoutStep::kCondition;
            step.target = instructionAt(branch);
            break;
        case VM_OP_POPENV:
            if ((word & 0xFF0000) != 0xF00000) {
                step.kind = VMLayoutStep::kBackEnv;
                step.target = instructionAt(branch);
            }
            break;
        case VM_OP_RET:
        case VM_OP_EXIT:
            step.kind = VMLayoutStep::kReturn;
            break;
        case VM_OP_POPZ:
            step.kind = VMLayoutStep::kDiscard;
            break;
        case VM_OP_PUSH:
            if (VM_Type1(word) != VM_TYPE_VARIABLE) step.kind = VMLayoutStep::kFiller;
            break;
        case VM_OP_PUSHI:
        case VM_OP_CONV:
            step.kind = VMLayoutStep::kFiller;
            break;
        case VM_OP_CALL: {
            int32_t catchAt = 0, finallyAt = 0;
            if (CallsBuiltin(buffer, at, unhookId)) {
                step.kind = VMLayoutStep::kUnhook;
            } else if (CallsBuiltin(buffer, at, finishId)) {
                step.kind = VMLayoutStep::kEnd;
            } else if (CallsBuiltin(buffer, at, throwId)) {
                step.kind = VMLayoutStep::kThrow;
            } else if (CallsBuiltin(buffer, at, hookId) && HookConstants(buffer, positionsOf, i, catchAt, finallyAt)) {
                step.catchAt = catchAt == -1 ? -1 : instructionAt(catchAt);
                step.finallyAt = finallyAt == -1 ? -1 : instructionAt(finallyAt);
                // A handler that is no instruction is refused when the hook runs.
                if ((catchAt == -1 || step.catchAt >= 0) && (finallyAt == -1 || step.finallyAt >= 0))
                    step.kind = VMLayoutStep::kHook;
            }
            break;
        }
        default:
            break;
        }
    }
    return steps;
}

// The check of one entry: follows every path from the entry with the shape of
// the stack, applying each instruction's effect.
class CodeCheck {
public:
    CodeCheck(VMBuffer* buffer, std::string* reason) : m_buffer(buffer), m_reason(reason) {}

    bool Run(int32_t entryOffset)
    {
        const int32_t start = PositionIndex(entryOffset);
        if (start < 0) return Fail(entryOffset, "the entry is not an instruction");
        for (size_t i = 0; i < m_buffer->m_stackShapes.size(); ++i)
            m_interned.emplace(m_buffer->m_stackShapes[i], int32_t(i));
        m_reached.assign(size_t(m_buffer->m_instructionCount) + 1, false);
        m_seen.assign(size_t(m_buffer->m_instructionCount) + 1, {});
        bool fresh = false;
        Shape empty;
        if (!Arrive(start, empty, fresh)) return Fail(entryOffset, "paths meet with different stacks");
        if (fresh) m_work.push_back(start);
        while (!m_work.empty()) {
            const int32_t instruction = m_work.back();
            m_work.pop_back();
            // What all the paths that reached it so far have in common.
            if (!Walk(instruction, m_seen[size_t(instruction)])) return false;
        }
        m_buffer->m_checked.push_back({entryOffset, m_maxDepth});
        return true;
    }

private:
    using Shape = std::vector<uint8_t>;
    // Shapes in any fixed order: shorter first, then entry by entry.
    struct ShapeLess {
        bool operator()(const Shape& a, const Shape& b) const
        {
            if (a.size() != b.size()) return a.size() < b.size();
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return a[i] < b[i];
            return false;
        }
    };

    int32_t PositionIndex(int64_t position) const
    {
        if (position < 0 || position > m_buffer->m_size || (position & 3) != 0) return -1;
        return m_buffer->m_pPositions[position >> 2];
    }

    bool Fail(int32_t position, const char* what)
    {
        if (m_reason != nullptr) {
            char text[128];
            std::snprintf(text, sizeof text, "%s at byte %d", what, int(position));
            *m_reason = text;
        }
        return false;
    }

    // The shape's id; every shape this entry reaches counts for its depth,
    // also one that an entry checked earlier recorded first.
    int32_t Intern(const Shape& walked)
    {
        Shape plain = walked;
        int depth = 0;
        for (uint8_t& type : plain) {
            type = PlainEntry(type);
            depth += ShapeEntrySize(type);
        }
        m_maxDepth = std::max(m_maxDepth, int32_t(depth));
        auto found = m_interned.find(plain);
        if (found != m_interned.end()) return found->second;
        const int32_t id = int32_t(m_buffer->m_stackShapes.size());
        m_buffer->m_stackShapes.push_back(plain);
        m_interned.emplace(std::move(plain), id);
        return id;
    }

    // Records the shape at an instruction; false when another shape was there.
    // `fresh` tells whether the walk goes on from the instruction: this
    // entry's check reaches it for the first time (code that an earlier entry
    // reached is walked again, so that what lies beyond it counts for this
    // entry's deepest stack), or an object target known on the paths before
    // is not on this one. Such a target is then known on none, and `shape`
    // becomes what all the paths that meet there have in common.
    bool Arrive(int32_t instruction, Shape& shape, bool& fresh)
    {
        int32_t& slot = m_buffer->m_pShapes[instruction];
        const int32_t id = Intern(shape);
        if (slot < 0) slot = id;
        if (slot != id) return false;
        Shape& seen = m_seen[size_t(instruction)];
        fresh = !m_reached[size_t(instruction)];
        m_reached[size_t(instruction)] = true;
        if (fresh) {
            seen = shape;
            return true;
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] != shape[i] && seen[i] != VM_TYPE_INT) {
                seen[i] = VM_TYPE_INT;
                fresh = true;
            }
        }
        shape = seen;
        return true;
    }

    bool BranchTo(int32_t position, int64_t target, const Shape& shape)
    {
        const int32_t instruction = PositionIndex(target);
        if (instruction < 0) return Fail(position, "a branch lands outside the instructions");
        bool fresh = false;
        Shape arriving = shape;
        if (!Arrive(instruction, arriving, fresh)) return Fail(position, "paths meet with different stacks");
        if (fresh) m_work.push_back(instruction);
        return true;
    }

    bool Pop(Shape& shape, int type)
    {
        if (!HasEntry(type)) return true;
        if (shape.empty() || PlainEntry(shape.back()) != type) return false;
        shape.pop_back();
        m_kept = std::min(m_kept, shape.size());
        return true;
    }
    bool PopAny(Shape& shape, int& type)
    {
        if (shape.empty() || shape.back() == kShapeWith) return false;
        type = PlainEntry(shape.back());
        shape.pop_back();
        m_kept = std::min(m_kept, shape.size());
        return true;
    }
    static void Push(Shape& shape, int type)
    {
        if (HasEntry(type)) shape.push_back(uint8_t(type));
    }
    // An int constant of the code; the object targets stay known.
    static void PushConstant(Shape& shape, int32_t value)
    {
        shape.push_back(value == -9    ? kShapePropertyTarget
                        : value == -10 ? kShapeKeyTarget
                                       : uint8_t(VM_TYPE_INT));
    }
    static bool IsType(const Shape& shape, size_t at, int type)
    {
        return at < shape.size() && PlainEntry(shape[at]) == type;
    }

    // The entries a variable access takes from the stack besides its value:
    // the index, the target, and below the target the object entries of -9
    // and -10, the target as the access makes it (with the instance offset
    // of bit 30). A target from the stack is known only as a constant; the
    // buffer keeps, per access, the object target it found there, and the
    // run takes object entries for that target alone. An access without a
    // reference takes none. The pre-decoded store into a local steps over a
    // target from the stack, whatever it holds.
    bool PopReference(Shape& shape, uint32_t word, const uint8_t* operand, int32_t instruction)
    {
        if ((word & kVMHasOperand) == 0) return true;
        const uint32_t reference = VM_Read<uint32_t>(operand);
        if ((reference & 0x80000000u) == 0 && !Pop(shape, VM_TYPE_INT)) return false;
        int32_t target = VM_Immediate(word);
        const bool fromStack = (reference & 0x20000000u) == 0;
        if (fromStack) {
            const uint8_t entry = shape.empty() ? uint8_t(VM_TYPE_INT) : shape.back();
            if (!Pop(shape, VM_TYPE_INT)) return false;
            const auto handler = reinterpret_cast<VMHandler>(m_buffer->m_pHandlers[instruction]);
            target = handler == DoPopLocal           ? 0
                     : entry == kShapePropertyTarget ? -9
                     : entry == kShapeKeyTarget      ? -10
                                                     : 0;
        }
        if ((reference & 0x40000000u) != 0) target += kInstanceIdBase;
        if (fromStack) m_buffer->m_pStackObjectTargets[instruction] = int8_t(target == -9 || target == -10 ? target : 0);
        if (target == -9) return Pop(shape, VM_TYPE_VARIABLE);
        if (target == -10) return Pop(shape, VM_TYPE_VARIABLE) && Pop(shape, VM_TYPE_VARIABLE);
        return true;
    }

    static bool StoredValueType(int type, bool valueBelow)
    {
        switch (type) {
        case VM_TYPE_DOUBLE:
        case VM_TYPE_INT:
        case VM_TYPE_LONG:
        case VM_TYPE_BOOL:
        case VM_TYPE_VARIABLE:
        case VM_TYPE_STRING:
            return true;
        case VM_TYPE_DELETE:
        case VM_TYPE_UNDEFINED:
            return valueBelow;
        default:
            return false;
        }
    }

    // Applies the instruction at `position` to the shape. `next` is where the
    // walk goes on (-1: it ends here).
    bool Apply(int32_t position, uint32_t word, const uint8_t* operand, Shape& shape, int64_t& next)
    {
        const int index = VM_Index(word);
        const int t1 = VM_Type1(word), t2 = VM_Type2(word);
        const bool hasOperand = (word & kVMHasOperand) != 0;
        const int64_t branch = int64_t(position) + int64_t(VM_BranchOffset(word)) * 4;
        auto bad = [&](const char* what) { return Fail(position, what); };
        const int32_t here = m_buffer->m_pPositions[position >> 2];

        if (word >= kVMBreakWords) {
            if ((word & 0xFFFF) == 0xFFFF && !IsType(shape, shape.size() - 1, VM_TYPE_INT))
                return bad("the array-index check has no index");
            return true;
        }
        switch (index) {
        case VM_OP_PUSH:
            if (t1 == VM_TYPE_SHORT) {
                PushConstant(shape, VM_Immediate(word));
            } else if (t1 == VM_TYPE_VARIABLE) {
                if (!PopReference(shape, word, operand, here))
                    return bad("a variable read lacks its index or target");
                Push(shape, VM_TYPE_VARIABLE);
            } else if (t1 <= VM_TYPE_DEBUG_STRING) {
                if (!hasOperand) return bad("a constant without its operand");
                if (t1 == VM_TYPE_INT)
                    PushConstant(shape, VM_Read<int32_t>(operand));
                else
                    Push(shape, t1 == VM_TYPE_DEBUG_STRING ? VM_TYPE_STRING : t1);
            }
            return true;
        case VM_OP_PUSHLOCAL:
        case VM_OP_PUSHGLOBAL:
        case VM_OP_PUSHBUILTIN:
            if (!hasOperand) return bad("a variable read without its reference");
            Push(shape, VM_TYPE_VARIABLE);
            return true;
        case VM_OP_PUSHI:
            PushConstant(shape, VM_Immediate(word));
            return true;
        case VM_OP_POP:
            return ApplyPop(word, operand, here, shape) || bad("a store does not find what it stores");
        case VM_OP_DUP:
            return ApplyDup(word, shape) || bad("a duplication does not find its entries");
        case VM_OP_CONV: {
            // The script-object forms read any type (undefined and the types
            // without an entry take no room) and make a bool or a variable.
            const bool scriptObject = (word & 0x300) != 0;
            if ((!scriptObject && (!HasEntry(t1) || !HasEntry(t2))) || !Pop(shape, t1))
                return bad("a conversion lacks its operand");
            Push(shape, (word & 0x100) != 0 ? VM_TYPE_BOOL : scriptObject ? VM_TYPE_VARIABLE : t2);
            return true;
        }
        case VM_OP_NEG:
        case VM_OP_NOT: {
            const int form = int((word >> 8) & 15);
            if (form == 0) {
                if (!HasEntry(t1)) return true;
                if (!IsType(shape, shape.size() - 1, t1)) return bad("an operation lacks its operand");
                // The entry changes in place: the constant it held is gone.
                shape.back() = PlainEntry(shape.back());
                return true;
            }
            if (!Pop(shape, t1)) return bad("an operation lacks its operand");
            Push(shape, index == VM_OP_NOT && form == 1 ? VM_TYPE_BOOL : VM_TYPE_VARIABLE);
            return true;
        }
        case VM_OP_SET:
            if (!Pop(shape, t1) || !Pop(shape, t2)) return bad("a comparison lacks its operands");
            Push(shape, VM_TYPE_BOOL);
            return true;
        case VM_OP_B:
            next = -1;
            return BranchTo(position, branch, shape);
        case VM_OP_BT:
        case VM_OP_BF: {
            int type = 0;
            if (!PopAny(shape, type) || (type != VM_TYPE_INT && type != VM_TYPE_BOOL))
                return bad("a conditional branch lacks its condition");
            return BranchTo(position, branch, shape);
        }
        case VM_OP_CALL: {
            if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE) return true;  // refused when run
            if (t1 == VM_TYPE_INT && !hasOperand) return bad("a call without its function");
            const int count = int(word & 0xFFFF) + (t1 == VM_TYPE_VARIABLE ? 2 : 0);
            for (int i = 0; i < count; ++i)
                if (!Pop(shape, VM_TYPE_VARIABLE)) return bad("a call lacks its arguments");
            Push(shape, VM_TYPE_VARIABLE);
            if (t1 == VM_TYPE_INT && VM_Read<int32_t>(operand) == BuiltinId("@@try_hook@@"))
                return TryTargets(position, shape);
            return true;
        }
        case VM_OP_PUSHENV:
            if (!Pop(shape, (word & 0x800000) != 0 ? VM_TYPE_VARIABLE : VM_TYPE_INT))
                return bad("a with-statement lacks its target");
            shape.push_back(kShapeWith);
            return BranchTo(position, branch, shape);
        case VM_OP_POPENV:
            if (shape.empty() || shape.back() != kShapeWith) return bad("a with-statement ends without its frame");
            if ((word & 0xFF0000) != 0xF00000 && !BranchTo(position, branch, shape)) return false;
            shape.pop_back();
            m_kept = std::min(m_kept, shape.size());
            return true;
        case VM_OP_RET:
            if (HasEntry(t1) && !IsType(shape, shape.size() - 1, t1)) return bad("a return lacks its value");
            next = -1;
            return true;
        case VM_OP_EXIT:
            next = -1;
            return true;
        case VM_OP_POPZ:
        case VM_OP_BREAK:
            return Pop(shape, t1) || bad("a discard does not find its entry");
        default:
            return ApplyBinary(index, word, shape) || bad("an operation lacks its operands");
        }
    }

    // A try block's hook takes its handlers' positions as constants, the
    // finally position pushed first: each handler is reached with the stack
    // of the hook's call (whose result stands for the exception). A handler
    // is entered with that stack as the throw found it, which the block's
    // body may have rearranged (pop.e moves an entry under the block's
    // stack) without changing its types: an object target there is no
    // constant the handler can count on, so a block entered with one is refused.
    bool TryTargets(int32_t position, const Shape& shape)
    {
        const int32_t here = m_buffer->m_pPositions[position >> 2];
        int32_t catchAt = 0, finallyAt = 0;
        if (!HookConstants(m_buffer, m_positionsOf, here, catchAt, finallyAt))
            return Fail(position, "a try block's handlers are not constant positions");
        for (const uint8_t type : shape)
            if (type == kShapePropertyTarget || type == kShapeKeyTarget)
                return Fail(position, "a try block is entered with an object target on the stack");
        for (int32_t target : {catchAt, finallyAt})
            if (target != -1 && !BranchTo(position, target, shape)) return false;
        return true;
    }

    bool ApplyBinary(int index, uint32_t word, Shape& shape)
    {
        const int t1 = VM_Type1(word), t2 = VM_Type2(word);
        if (!Pop(shape, t1) || !Pop(shape, t2)) return false;
        // The script-object forms give a variable.
        const bool scriptObject = index != VM_OP_REM && (word & 0xF00) != 0;
        Push(shape, scriptObject ? VM_TYPE_VARIABLE : VM_BinaryResultType(index, t1, t2));
        return true;
    }

    bool ApplyPop(uint32_t word, const uint8_t* operand, int32_t instruction, Shape& shape)
    {
        const int t1 = VM_Type1(word), t2 = VM_Type2(word);
        if (t1 == VM_TYPE_SHORT) {
            // The top entry moves below the N bytes above it; then M bytes go.
            // Neither may split an entry or move a with-frame.
            const int n = 4 * int(int8_t(word & 0xFF)), m = 4 * int(int8_t((word >> 8) & 0xFF));
            if (!HasEntry(t2) || !IsType(shape, shape.size() - 1, t2) || n < 0 || m < 0) return false;
            const uint8_t moved = shape.back();
            shape.pop_back();
            size_t below = shape.size();
            int bytes = 0;
            while (bytes < n && below > 0 && shape[below - 1] != kShapeWith)
                bytes += ShapeEntrySize(shape[--below]);
            if (bytes != n) return false;
            shape.insert(shape.begin() + long(below), moved);
            m_kept = std::min(m_kept, below);
            bytes = 0;
            while (bytes < m && !shape.empty() && shape.back() != kShapeWith) {
                bytes += ShapeEntrySize(shape.back());
                shape.pop_back();
            }
            m_kept = std::min(m_kept, shape.size());
            return bytes == m;
        }
        if (t1 == VM_TYPE_INT) {
            if (!StoredValueType(t2, false) || !Pop(shape, t2)) return false;
            return PopReference(shape, word, operand, instruction);
        }
        if (t1 == VM_TYPE_VARIABLE) {
            if ((word & kVMHasOperand) == 0) return false;
            if (!PopReference(shape, word, operand, instruction) || !StoredValueType(t2, true) ||
                !Pop(shape, t2))
                return false;
            // A delete answers with a bool variable.
            if (t2 == VM_TYPE_DELETE) shape.push_back(VM_TYPE_VARIABLE);
            return true;
        }
        return true;  // refused when run
    }

    bool ApplyDup(uint32_t word, Shape& shape)
    {
        const int type = VM_Type1(word);
        if (((word >> 16) & 0xFF) >= 7) return true;
        if ((word & 0x8000) == 0 && (word & 0x7F00) != 0) {
            if (type != VM_TYPE_VARIABLE) return true;  // ends the game when run
            const size_t e = (word >> 8) & 15, f = (word >> 12) & 7;
            if (shape.size() < e + f) return false;
            for (size_t i = shape.size() - e - f; i < shape.size(); ++i)
                if (shape[i] != VM_TYPE_VARIABLE) return false;
            return true;
        }
        if (!HasEntry(type)) return true;
        // Copies keep what is known of the entries they copy.
        if ((word & 0x8000) != 0) {
            const size_t depth = word & 0x7FFF;
            if (shape.size() <= depth || !IsType(shape, shape.size() - 1 - depth, type)) return false;
            // The run finds the entry `depth` entries of the type's size below
            // the top: the entries above it must be of that size.
            for (size_t i = shape.size() - depth; i < shape.size(); ++i)
                if (ShapeEntrySize(shape[i]) != VM_EntrySize(type)) return false;
            const uint8_t copy = shape[shape.size() - 1 - depth];
            shape.push_back(copy);
            return true;
        }
        const size_t count = (word & 0xFF) + 1;
        if (shape.size() < count) return false;
        const size_t first = shape.size() - count;
        for (size_t i = first; i < shape.size(); ++i)
            if (!IsType(shape, i, type)) return false;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t copy = shape[first + i];
            shape.push_back(copy);
        }
        return true;
    }

    bool Walk(int32_t instruction, Shape shape)
    {
        const uint8_t* code = m_buffer->m_pCode;
        int32_t position = instruction < int32_t(m_positionsOf.size()) ? m_positionsOf[size_t(instruction)]
                                                                      : m_buffer->m_size;
        bool first = true;
        for (;;) {
            if (position == m_buffer->m_size) {
                bool fresh = false;
                if (!Arrive(m_buffer->m_instructionCount, shape, fresh))
                    return Fail(position, "paths reach the end with different stacks");
                return true;
            }
            const int32_t here = m_buffer->m_pPositions[position >> 2];
            if (!first) {
                bool fresh = false;
                if (!Arrive(here, shape, fresh)) return Fail(position, "paths meet with different stacks");
                if (!fresh) return true;
            }
            first = false;
            const uint32_t word = VM_Read<uint32_t>(code + position);
            const int size = VM_InstructionSize(word);
            if (int64_t(position) + size > m_buffer->m_size) return Fail(position, "an operand runs past the code");
            int64_t next = position + size;
            m_kept = shape.size();
            if (!Apply(position, word, code + position + 4, shape, next)) return false;
            m_buffer->m_pKept[here] = int32_t(m_kept);
            m_buffer->m_pShapesAfter[here] = Intern(shape);
            if (next < 0) return true;
            position = int32_t(next);
        }
    }

public:
    std::vector<int32_t> m_positionsOf;  // instruction number -> byte position

private:
    VMBuffer* m_buffer;
    std::string* m_reason;
    std::map<Shape, int32_t, ShapeLess> m_interned;
    std::vector<int32_t> m_work;  // instructions the walk goes on from
    std::vector<bool> m_reached;  // per instruction and the end: reached by this entry's check
    std::vector<Shape> m_seen;    // the shape there, with what is known of its object targets
    int32_t m_maxDepth = 0;
    size_t m_kept = 0;  // the entries of the shape the current instruction leaves alone
};

std::vector<int32_t> InstructionPositions(const VMBuffer* buffer)
{
    std::vector<int32_t> positions;
    int64_t position = 0;
    while (position + 4 <= buffer->m_size) {
        positions.push_back(int32_t(position));
        position += VM_InstructionSize(VM_Read<uint32_t>(buffer->m_pCode + position));
    }
    return positions;
}

} // namespace

bool VMBuffer_Predecode(VMBuffer* buffer, int32_t entryOffset, std::string* reason)
{
    // Every call of a script comes here: a checked entry answers at once.
    if (buffer->Checked(entryOffset) != nullptr) return true;
    const std::vector<int32_t> starts = InstructionPositions(buffer);
    if (buffer->m_pHandlers == nullptr) {
        const size_t count = starts.size();
        const size_t words = size_t(buffer->m_size) / 4 + 1;
        MemoryManager_PushTag("VMBuffer");
        auto* handlers = static_cast<VMHandlerSlot*>(MEMORY_ALLOC_CLEAR(sizeof(VMHandlerSlot) * (count + 1)));
        auto* positions = static_cast<int32_t*>(MEMORY_ALLOC(sizeof(int32_t) * words));
        auto* shapes = static_cast<int32_t*>(MEMORY_ALLOC(sizeof(int32_t) * (count + 1)));
        auto* after = static_cast<int32_t*>(MEMORY_ALLOC(sizeof(int32_t) * (count + 1)));
        auto* kept = static_cast<int32_t*>(MEMORY_ALLOC_CLEAR(sizeof(int32_t) * (count + 1)));
        auto* stackTargets = static_cast<int8_t*>(MEMORY_ALLOC_CLEAR(count + 1));
        MemoryManager_PopTag();
        std::fill(positions, positions + words, -1);
        std::fill(shapes, shapes + count + 1, -1);
        std::fill(after, after + count + 1, -1);
        buffer->m_pShapesAfter = after;
        buffer->m_pKept = kept;
        buffer->m_pStackObjectTargets = stackTargets;
        const uint8_t* end = buffer->m_pCode + buffer->m_size;
        for (size_t i = 0; i < count; ++i) {
            const int32_t at = starts[i];
            positions[at >> 2] = int32_t(i);
            const uint32_t word = VM_Read<uint32_t>(buffer->m_pCode + at);
            handlers[i] = reinterpret_cast<VMHandlerSlot>(ChooseHandler(word, buffer->m_pCode + at + 4, end));
        }
        // The end of the code (and a truncated last instruction) count as its end.
        const int64_t last = count > 0 ? int64_t(starts.back()) : -1;
        const int64_t lastEnd =
            count > 0 ? last + VM_InstructionSize(VM_Read<uint32_t>(buffer->m_pCode + last)) : 0;
        if (lastEnd == buffer->m_size || count == 0) positions[words - 1] = int32_t(count);
        if ((buffer->m_size & 3) == 0) positions[buffer->m_size >> 2] = int32_t(count);
        buffer->m_instructionCount = int32_t(count);
        buffer->m_pHandlers = handlers;
        buffer->m_pPositions = positions;
        buffer->m_pShapes = shapes;
        VM_BuildOps(buffer, starts.data(), int32_t(count));
    }
    if (buffer->m_refused) {
        if (reason != nullptr) *reason = "the code failed its check";
        return false;
    }
    // The layout of the finally blocks is read for the code that the entries
    // reach, again when a new entry reaches more.
    const int32_t entry = entryOffset >= 0 && entryOffset < buffer->m_size && entryOffset % 4 == 0
                              ? buffer->m_pPositions[entryOffset >> 2]
                              : -1;
    if (entry >= 0 && std::find(buffer->m_layoutEntries.begin(), buffer->m_layoutEntries.end(), entry) ==
                          buffer->m_layoutEntries.end()) {
        buffer->m_layoutEntries.push_back(entry);
        buffer->m_finallyLayout = VM_ReadFinallyLayout(LayoutSteps(buffer, starts), buffer->m_layoutEntries);
    }
    if (buffer->Checked(entryOffset) != nullptr) return true;
    if ((buffer->m_size & 3) != 0) {
        if (reason != nullptr) *reason = "the code is not a whole number of words";
        return false;
    }
    CodeCheck check(buffer, reason);
    check.m_positionsOf = starts;
    if (check.Run(entryOffset)) {
        VM_MarkPlainReturns(buffer);
        return true;
    }
    // The shapes it recorded are not to be trusted: the entry stays refused.
    std::fill(buffer->m_pShapes, buffer->m_pShapes + buffer->m_instructionCount + 1, -1);
    std::fill(buffer->m_pShapesAfter, buffer->m_pShapesAfter + buffer->m_instructionCount + 1, -1);
    buffer->m_checked.clear();
    std::fill(buffer->m_pStackObjectTargets, buffer->m_pStackObjectTargets + buffer->m_instructionCount + 1, int8_t(0));
    buffer->m_refused = true;
    VM_CodeChanged();
    return false;
}

const VMBuffer::CheckedEntry* VMBuffer_CheckedEntry(VMBuffer* buffer, int32_t entryOffset,
                                                     std::string* reason)
{
    if (const VMBuffer::CheckedEntry* checked = buffer->Checked(entryOffset)) return checked;
    if (!VMBuffer_Predecode(buffer, entryOffset, reason)) return nullptr;
    return buffer->Checked(entryOffset);
}
