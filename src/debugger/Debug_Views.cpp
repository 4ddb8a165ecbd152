/*
 * Turns live interpreter and world state into the fields of a debugger reply, and gathers console
 * text between replies. Lists whose length is not known beforehand hold a count word open and
 * patch it after the walk, so skipped entries do not count. Values of all sources go through
 * Debug_WriteValue, and variable maps of instances and locals share one slot writer. The record of
 * sent global names outlives a reply: it is reset by the structure packet and consulted for each
 * global afterwards. Console text arrives from any thread through a sink, so its buffer is guarded
 * by a mutex, while the rest relies on running on the main thread.
 */
#include "debugger/Debug_Views.h"

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Exec.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

namespace {

// Script calls of one run sent at most, innermost first.
constexpr int kMaxNestedCalls = 100;
// Global slots above this are never recorded as sent.
constexpr int32_t kMaxRecordedGlobal = 99999;
// The console text gathered between two flushes, its NUL included.
constexpr size_t kOutputBufferSize = 32768;

// The instance's physics body as the phy_* variables read it, in record
// order: u32 for the flags, f32 for the rest. An instance without a body
// reads undefined from each, which is sent as a zero of the type.
struct PhysicsItem {
    // Looked up by name through BuiltinReal, so it must match the builtin variable's spelling; an
    // unknown name reads as 0.
    const char* variable;
    bool flag;
};
// The order here is the order in the reply, and the entries carry no names there. The 18 items
// take four bytes each, 72 in all, whether or not the instance has a body.
constexpr PhysicsItem kPhysicsItems[] = {
    {"phy_active", true},       {"phy_fixed_rotation", true}, {"phy_angular_velocity", false},
    {"phy_linear_velocity_x", false}, {"phy_linear_velocity_y", false}, {"phy_speed_x", false},
    {"phy_speed_y", false},     {"phy_position_x", false},    {"phy_position_y", false},
    {"phy_rotation", false},    {"phy_bullet", true},         {"phy_com_x", false},
    {"phy_com_y", false},       {"phy_dynamic", true},        {"phy_kinematic", true},
    {"phy_inertia", false},     {"phy_mass", false},          {"phy_sleeping", true},
};

// One byte per global slot, nonzero once the name has been sent.
std::vector<uint8_t> s_globalNamesSent;
// While this is false there is no record, and Debug_MarkGlobalNameSent reports every slot as not
// sent yet.
bool s_globalNamesRecorded = false;

struct OutputBuffer {
    std::mutex lock;
    std::vector<char> text;  // room for the whole buffer once the first message came
    // Characters gathered, without the closing NUL; the next message is copied to this offset,
    // over the old NUL.
    size_t length = 0;
    // Checked under the lock, so that a message already on its way into Gather when the gathering
    // stops is discarded rather than filling the buffer again.
    bool gathering = false;
};
// Never destroyed: a console message written while the process ends may
// still reach the sink.
OutputBuffer& s_output = *new OutputBuffer;

// The console's sink, called on whichever thread prints. The mutex is not recursive, so code that
// holds it must not print to the debug console, or this function would wait for its own thread. A
// message that does not fit is dropped whole, yet a shorter one after it may still go in: at 32760
// characters held, 7 more are refused and 6 are taken.
void Gather(const char* text, size_t length)
{
    std::lock_guard<std::mutex> guard(s_output.lock);
    if (!s_output.gathering) return;
    if (s_output.text.empty()) s_output.text.assign(kOutputBufferSize, '\0');
    // The text and its NUL stay inside the buffer, with one byte spare.
    if (s_output.length + length > kOutputBufferSize - 2) return;
    std::memcpy(s_output.text.data() + s_output.length, text, length);
    s_output.length += length;
    s_output.text[s_output.length] = '\0';
}

uint32_t IdOf(const CInstance* instance)
{
    return instance != nullptr ? uint32_t(instance->id) : 0;
}

// A builtin variable of the instance as a number; 0 for what is not one.
double BuiltinReal(CInstance* instance, const char* name)
{
    const int id = Variable_BuiltInFind(name);
    if (id < 0) return 0.0;
    RValue value;
    RValue_SetUndefined(&value);
    Variable_GetValue(instance, id, ARRAY_INDEX_NONE, &value);
    const double real = RValue_Kind(&value) == VALUE_REAL ? value.val : 0.0;
    RValue_Release(&value);
    return real;
}

// Sends the set variables of an object as pairs of number and value, and serves both locals (base
// 0) and instance variables. Empty and unset cells are passed over, so three cells with one unset
// give a count of 2. A missing object or map gives 0.
void WriteSlots(DebugReply& reply, VVObjectBase* object, int32_t base)
{
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    VarMap* map = object != nullptr ? object->m_pVarMap : nullptr;
    if (map != nullptr) {
        int cursor = 0;
        int32_t slot = 0;
        while (RValue** cell = VarMap_IterNext(map, cursor, &slot)) {
            if (*cell == nullptr || RValue_Kind(*cell) == VALUE_UNSET) continue;
            reply.S32(base + slot);
            Debug_WriteValue(reply, *cell);
            ++written;
        }
    }
    reply.PatchU32(count, written);
}

// One call's record: where its code stands, its self and other, its
// arguments and its locals.
void WriteCallRecord(DebugReply& reply, const VMCodeRun* run, int32_t position, CInstance* self, CInstance* other,
                     const RValue* args, int32_t argCount, VVObjectBase* locals)
{
    reply.U64(run != nullptr ? uint64_t(reinterpret_cast<uintptr_t>(run->bytes)) : 0);
    reply.U32(uint32_t(position));
    reply.U32(IdOf(self));
    reply.U32(IdOf(other));
    // A negative count is sent as 0, and the loop below then does not run, so the number sent
    // matches the values that follow. args may be null only when the count is not positive.
    reply.U32(uint32_t(std::max(argCount, 0)));
    for (int32_t i = 0; i < argCount; ++i) Debug_WriteValue(reply, &args[i]);
    Debug_WriteVarMap(reply, locals, true);
}

// The record a call below `record` keeps of its caller, and the caller's own
// saved frame (null at the run's base).
const VMSavedFrame* CallerOf(const VMSavedFrame* record)
{
    // The distance is in bytes from this record to the caller's, hence the step through a byte
    // pointer; 0 marks the base of the run.
    if (record->callerDistance == 0) return nullptr;
    return reinterpret_cast<const VMSavedFrame*>(reinterpret_cast<const uint8_t*>(record) + record->callerDistance);
}

// The script calls of the run that lead to its current code, newest first.
uint32_t WriteNestedCalls(DebugReply& reply, const VMFrame* frame)
{
    uint32_t written = 0;
    const VMSavedFrame* record = frame->savedFrame;
    // Each record describes the code that made a call, so the walk begins at the caller of the
    // current code. It ends at the run's base, at a record without code, or after 100 records; the
    // limit applies to one run, not to the whole stack.
    for (int n = 0; n < kMaxNestedCalls && record != nullptr && record->run != nullptr; ++n) {
        const VMSavedFrame* caller = CallerOf(record);
        // The caller stands at its call, the instruction before where it goes on.
        const int32_t call = record->returnIndex - 1;
        // With a return index of 5 the call is instruction 4, and its position is sent. A return
        // index of 0 has no instruction before it and gives position 0.
        const int32_t position = call >= 0 ? record->run->ops[call].position : 0;
        // The arguments of a call lie directly behind its saved frame. Those of the code described
        // here therefore sit behind the caller's frame, not behind the record itself; at the run's
        // base there is no such frame and none are sent.
        const auto* args = caller != nullptr ? reinterpret_cast<const RValue*>(caller + 1) : nullptr;
        WriteCallRecord(reply, record->run, position, record->self, record->other, args,
                        caller != nullptr ? caller->argCount : 0, record->locals);
        ++written;
        record = caller;
    }
    return written;
}

} // namespace

void Debug_WriteValue(DebugReply& reply, const RValue* value)
{
    // The kind goes out as stored, while the payload is chosen by RValue_Kind. A reader has to
    // derive the payload's size from the kind, as nothing else announces it.
    reply.U32(value->kind);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        reply.F64(value->val);
        break;
    case VALUE_STRING:
        reply.Text(RValue_GetStringPtr(value));
        break;
    // Arrays, pointers and objects are sent as their address in this process, not with their
    // contents.
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
        reply.U64(uint64_t(reinterpret_cast<uintptr_t>(value->ptr)));
        break;
    case VALUE_INT32:
        reply.S32(value->v32);
        break;
    case VALUE_INT64:
        reply.U64(uint64_t(value->v64));
        break;
    // Other kinds, such as undefined, consist of the kind word alone.
    default:
        break;
    }
}

void Debug_WriteVarMap(DebugReply& reply, VVObjectBase* object, bool enabled)
{
    if (!enabled) {
        reply.U32(0);
        return;
    }
    WriteSlots(reply, object, 0);
}

void Debug_WriteInstanceVars(DebugReply& reply, VVObjectBase* object)
{
    WriteSlots(reply, object, kVariableSlotBase);
}

void Debug_WriteInstance(DebugReply& reply, CInstance* inst)
{
    // The bounding box is brought up to date first, since its four edges are sent below and may be
    // stale after a move.
    if (inst->bbox_dirty) Instance_RefreshBBox(inst);
    reply.U32(uint32_t(inst->id));
    reply.U32(uint32_t(inst->object_index));
    for (float v : {inst->x, inst->y, inst->direction, inst->friction, inst->gravity, inst->gravity_direction,
                    inst->hspeed, inst->vspeed, inst->speed, inst->xprevious, inst->yprevious})
        reply.F32(v);
    reply.U32(uint32_t(inst->sprite_index));
    reply.F32(inst->image_alpha);
    reply.F32(inst->image_angle);
    reply.U32(uint32_t(inst->image_blend));
    reply.F32(inst->image_index);
    reply.U32(uint32_t(Instance_GetImageNumber(inst)));
    reply.F32(inst->image_speed);
    reply.F32(inst->image_xscale);
    reply.F32(inst->image_yscale);
    for (int32_t alarm : inst->alarm) reply.U32(uint32_t(alarm));
    reply.U32(uint32_t(inst->path_index));
    reply.F32(inst->path_position);
    reply.F32(inst->path_positionprevious);
    reply.U32(uint32_t(inst->path_endaction));
    reply.F32(inst->path_scale);
    reply.F32(inst->path_speed);
    reply.F32(inst->path_orientation);
    reply.F32(inst->xstart);
    reply.F32(inst->ystart);
    reply.U32(inst->persistent);
    reply.F32(inst->depth);
    reply.U32(inst->visible);
    reply.S32(inst->mask_index);
    reply.U32(inst->solid);
    for (int32_t v : {inst->bbox_top, inst->bbox_bottom, inst->bbox_left, inst->bbox_right}) reply.S32(v);
    // The sprite's size and origin as the instance draws it.
    const SpriteFacts* sprite = WorldSprite_Get(inst->sprite_index);
    // The scale is applied with its sign: a sprite 32 wide at an xscale of -2 sends -64. Without a
    // sprite four zeros keep the fields behind them in place.
    if (sprite != nullptr) {
        reply.F32(float(sprite->width) * inst->image_xscale);
        reply.F32(float(sprite->height) * inst->image_yscale);
        reply.F32(float(sprite->xorigin) * inst->image_xscale);
        reply.F32(float(sprite->yorigin) * inst->image_yscale);
    } else {
        for (int i = 0; i < 4; ++i) reply.F32(0.0f);
    }
    for (const PhysicsItem& item : kPhysicsItems) {
        const double value = BuiltinReal(inst, item.variable);
        if (item.flag) reply.U32(value > 0.5 ? 1 : 0);
        else reply.F32(float(value));
    }
    reply.U32(uint32_t(inst->timeline_index));
    reply.U32(inst->timeline_running);
    reply.F32(inst->timeline_speed);
    reply.F32(inst->timeline_position);
    reply.U32(inst->timeline_loop);
    // This field exists only under the newer runtime model, so the record's length depends on the
    // model.
    if (g_NewerRuntimeModel) reply.F32(float(inst->layer));
    Debug_WriteInstanceVars(reply, inst);
}

void Debug_WriteGlobals(DebugReply& reply, bool enabled)
{
    VarMap* map = g_pGlobalObject != nullptr ? g_pGlobalObject->m_pVarMap : nullptr;
    if (!enabled || map == nullptr) {
        reply.U32(0);
        return;
    }
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    int cursor = 0;
    int32_t slot = 0;
    while (RValue** cell = VarMap_IterNext(map, cursor, &slot)) {
        if (*cell == nullptr || RValue_Kind(*cell) == VALUE_UNSET) continue;
        reply.S32(slot);
        if (g_NewerRuntimeModel) {
            // The call marks the slot as well as testing it, so it must run just once per slot
            // sent. Slot 12 brings its name in the first reply and a 0 in later ones, until the
            // record is reset or forgotten.
            if (Debug_MarkGlobalNameSent(slot)) {
                const char* name = g_GlobalVariableNames.Get(slot);
                g_pDebugConsole->Output("Sending global name: varind:%d name:%s\n", int(slot), name ? name : "");
                reply.Text(name);
            } else {
                reply.U32(0);
            }
        }
        Debug_WriteValue(reply, *cell);
        ++written;
    }
    reply.PatchU32(count, written);
}

void Debug_WriteInstanceList(DebugReply& reply, bool enabled)
{
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    if (enabled && Run_Room != nullptr) {
        for (CInstance* inst = Run_Room->m_Active.GetFirst(); inst != nullptr; inst = inst->room_list_next) {
            reply.U32(uint32_t(inst->id));
            reply.U32(uint32_t(inst->object_index));
            ++written;
        }
    }
    reply.PatchU32(count, written);
}

void Debug_WriteCallStack(DebugReply& reply, const VMFrame* frame, bool enabled)
{
    // An empty value stack is a valid answer with a count of 0, so the disabled case needs a
    // different number. No call count follows it.
    if (!enabled) {
        reply.U32(0xFFFFFFFFu);
        return;
    }
    const std::vector<RValue> stack = VM_StackValues(frame);
    reply.U32(uint32_t(stack.size()));
    for (const RValue& value : stack) Debug_WriteValue(reply, &value);
    const size_t count = reply.Placeholder();
    uint32_t written = 0;
    // Runs are followed from the innermost outwards. Each outer run first gives the place it is
    // executing, then the script calls that led there, which keeps the whole list newest first.
    for (const VMFrame* run = frame; run != nullptr; run = run->previous) {
        // The innermost run's own place is the paused position, sent before.
        if (run != frame && run->run != nullptr) {
            const VMSavedFrame* base = run->savedFrame;
            WriteCallRecord(reply, run->run, run->executing, run->self, run->other,
                            base != nullptr ? reinterpret_cast<const RValue*>(base + 1) : nullptr,
                            base != nullptr ? base->argCount : 0, run->locals);
            ++written;
        }
        written += WriteNestedCalls(reply, run);
    }
    reply.PatchU32(count, written);
}

// Clears all marks and starts a record, even for 0 slots; a negative number counts as 0. From here
// on a name is reported as due once per slot.
void Debug_ResetGlobalNamesSent(int32_t slots)
{
    s_globalNamesSent.assign(size_t(std::max(slots, 0)), 0);
    s_globalNamesRecorded = true;
}

// Slots outside 0 to 99999 are answered true without being stored, which bounds the record's size.
// The range test comes before the cast to size_t, where a negative slot would become a huge index.
bool Debug_MarkGlobalNameSent(int32_t slot)
{
    if (slot > kMaxRecordedGlobal || !s_globalNamesRecorded || slot < 0) return true;
    // Globals can appear after the reset, so the record grows on demand with 64 slots to spare:
    // slot 500 in a record of 300 makes it 564 long. The new slots start unmarked.
    if (size_t(slot) >= s_globalNamesSent.size()) s_globalNamesSent.resize(size_t(slot) + 64, 0);
    if (s_globalNamesSent[size_t(slot)] != 0) return false;
    s_globalNamesSent[size_t(slot)] = 1;
    return true;
}

// Without a record names are repeated with every value, until the next structure packet resets it.
void Debug_ForgetGlobalNamesSent()
{
    s_globalNamesSent.clear();
    s_globalNamesRecorded = false;
}

// Gathering is switched on before the sink is installed, so no message that reaches Gather through
// it is refused for coming too early.
void Debug_OutputStart()
{
    {
        std::lock_guard<std::mutex> guard(s_output.lock);
        s_output.gathering = true;
    }
    Console_SetDebugSink(Gather);
}

// The sink is removed first, then the flag is cleared under the lock. A thread still inside Gather
// either finishes before the buffer is released or finds gathering off.
void Debug_OutputStop()
{
    Console_SetDebugSink(nullptr);
    std::lock_guard<std::mutex> guard(s_output.lock);
    s_output.gathering = false;
    s_output.text = {};
    s_output.length = 0;
}

void Debug_OutputFlush(DebugReply& reply)
{
    std::lock_guard<std::mutex> guard(s_output.lock);
    // Until the first message there is no buffer, and the buffer's first byte could not be read.
    if (s_output.text.empty()) {
        reply.Text("");
        return;
    }
    // The length sent includes the NUL: "abc" goes out as 4 and four bytes. After a flush the
    // buffer is kept, so a flush with nothing new sends 1 and a lone NUL.
    reply.U32(uint32_t(s_output.length + 1));
    reply.Raw(s_output.text.data(), s_output.length + 1);
    s_output.length = 0;
    s_output.text[0] = '\0';
}

size_t Debug_OutputBufferSize()
{
    // Another thread's first message may be allocating the buffer, so even its size is read under
    // the lock.
    std::lock_guard<std::mutex> guard(s_output.lock);
    return s_output.text.size();
}

size_t Debug_HeapUsed()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator serves every block and keeps its own figure.
    return __sanitizer_get_current_allocated_bytes();
#else
    // In glibc uordblks covers the blocks in use inside the arenas, while large blocks mapped on
    // their own appear in hblkhd, so both are added. The fields of mallinfo2 are size_t and do not
    // wrap at 2 GiB as the int fields of mallinfo do.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
