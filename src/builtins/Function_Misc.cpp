#include "builtins/Function_Misc.h"

#include <cstdint>
#include <cstring>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "debugger/Debug_Main.h"
#include "foundation/Console.h"
#include "foundation/FrameTimer.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"

namespace {

// A console may hold one message to a fixed size, so a long text goes out in
// pieces of this many bytes; only the last piece ends the line.
constexpr size_t kMessagePiece = 1023;

constexpr int32_t kUserEventBase = 10; // event_user(n) is other event 10 + n

void WriteMessage(const char* text)
{
    const size_t length = std::strlen(text);
    if (length <= kMessagePiece + 1) {
        g_pOutputConsole->Output("%s\n", text);
        return;
    }
    const size_t pieces = (length - 1) / kMessagePiece;
    for (size_t i = 0; i < pieces; ++i)
        g_pOutputConsole->Output("%.*s", int(kMessagePiece), text + i * kMessagePiece);
    g_pOutputConsole->Output("%s\n", text + pieces * kMessagePiece);
}

// event_inherited()
void F_EventInherited(RValue&, CInstance* self, CInstance* other, int, RValue*)
{
    const CObject* running = Object_Get(g_CurrentEventObject);
    if (running == nullptr || !Object_Exists(running->parent_index)) return;
    Event_PerformInherited(self, other);
}

// event_perform(type, number): the calling instance's own handler.
void F_EventPerform(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    const int32_t number = VVGetInt32(args, 1);
    Event_PerformOnInstance(self, other, type, number);
}

// event_user(n)
void F_EventUser(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Summed wide: past the integer range there is no such event.
    const int64_t event = int64_t(kUserEventBase) + VVGetInt32(args, 0);
    if (event > INT32_MAX) return;
    Event_PerformOnInstance(self, other, EVENT_OTHER, int32_t(event));
}

// event_perform_object(object, type, number): that object's handler (found up
// its own chain) on the calling instance.
void F_EventPerformObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    const int32_t type = VVGetInt32(args, 1);
    const int32_t number = VVGetInt32(args, 2);
    if (self != nullptr) Event_PerformFiltered(self, other, object, type, number);
}

// show_debug_message(value)
void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Debug_PrintMessage(&args[0]);
}

// show_debug_overlay(shown)
void F_ShowDebugOverlay(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (VVGetBool(args, 0))
        g_DebugOverlayFlags |= kDebugOverlayShown;
    else
        g_DebugOverlayFlags &= ~kDebugOverlayShown;
}

// The debug_event keys, each compared over its own number of characters so
// that a longer text beginning with the key matches too; the first match acts.
// The multithreaded-collection keys are taken but change nothing: the
// collector runs on the main thread only.
struct DebugEventKey {
    const char* key;
    size_t compared;
    void (*act)(); // null: recognised, no effect
};
const DebugEventKey kDebugEventKeys[] = {
    {"DumpMemory", 6, MemoryManager_DumpTotal},
    {"VMTraceOn", 9, [] { VM_TraceFlag = true; }},
    {"VMTraceOff", 10, [] { VM_TraceFlag = false; }},
    {"VMBadRefsIgnore", 15, [] { VM_IgnoreBadRefs = true; }},
    {"VMBadRefsCrash", 14, [] { VM_IgnoreBadRefs = false; }},
    {"MultithreadGCOn", 15, nullptr},
    {"MultithreadGCOff", 15, nullptr},
    {"SaveGif", 7, nullptr},
};

// debug_event(text); unknown texts are ignored.
void F_DebugEvent(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* text = VVGetString(args, 0);
    if (text == nullptr) return;
    Debug_AddTag(kDebugTagMessage, "%s", text);
    for (const DebugEventKey& entry : kDebugEventKeys) {
        if (std::strncmp(text, entry.key, entry.compared) != 0) continue;
        if (entry.act != nullptr) entry.act();
        return;
    }
}

// alarm_set(alarm, steps): alarms 0 to 11 of the calling instance.
void F_AlarmSet(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t alarm = VVGetInt32(args, 0);
    const int32_t steps = VVGetInt32(args, 1);
    if (self != nullptr) Instance_SetAlarm(self, alarm, steps);
}

// alarm_get(alarm): -1 for a number outside 0 to 11.
void F_AlarmGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t alarm = VVGetInt32(args, 0);
    RValue_SetReal(&result, self != nullptr ? double(Instance_GetAlarm(self, alarm)) : -1.0);
}

enum : int32_t {
    kSpeedFramesPerSecond = 0,
    kSpeedMicrosecondsPerFrame = 1,
};

// game_set_speed(speed, type)
void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double speed = VVGetReal(args, 0);
    const int32_t type = VVGetInt32(args, 1);
    if (speed < 0.0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (speed == 0.0)
        FrameTimer_SetFPS(g_ProcessFrameTimer, 0.0);
    else if (type == kSpeedFramesPerSecond)
        FrameTimer_SetFPS(g_ProcessFrameTimer, speed);
    else if (type == kSpeedMicrosecondsPerFrame)
        FrameTimer_SetFPS(g_ProcessFrameTimer, 1000000.0 / speed);
}

// game_get_speed(type): 0 while no rate is set.
void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t type = VVGetInt32(args, 0);
    double speed = 0.0;
    if (g_ProcessFrameTimer.fps > 0.0) {
        const double fps = FrameTimer_GetFPS(g_ProcessFrameTimer);
        speed = type == kSpeedFramesPerSecond ? fps : 1000000.0 / fps;
    }
    RValue_SetReal(&result, speed);
}

} // namespace

void Event_PerformInherited(CInstance* self, CInstance* other)
{
    const CObject* running = Object_Get(g_CurrentEventObject);
    if (running == nullptr) return;
    Event_PerformFiltered(self, other, running->parent_index, g_CurrentEventType,
                          g_CurrentEventNumber);
}

void Debug_PrintMessage(const RValue* value)
{
    if (RValue_Kind(value) == VALUE_STRING) {
        const char* text = RValue_GetStringPtr(value);
        WriteMessage(text != nullptr ? text : "");
        Debug_AddTag(kDebugTagMessage, "%s", text != nullptr ? text : "");
        return;
    }
    char* text = RValue_ToText(value);
    WriteMessage(text);
    Debug_AddTag(kDebugTagMessage, "%s", text);
    MemoryManager_Free(text);
}

// Binds the routines above to their names in the "Misc.." table.
void Function_Misc_Register()
{
    Function_Bind("event_inherited", F_EventInherited);
    Function_Bind("event_perform", F_EventPerform);
    Function_Bind("event_user", F_EventUser);
    Function_Bind("event_perform_object", F_EventPerformObject);
    Function_Bind("show_debug_message", F_ShowDebugMessage);
    Function_Bind("show_debug_overlay", F_ShowDebugOverlay);
    Function_Bind("debug_event", F_DebugEvent);
    Function_Bind("alarm_set", F_AlarmSet);
    Function_Bind("alarm_get", F_AlarmGet);
    Function_Bind("game_set_speed", F_GameSetSpeed);
    Function_Bind("game_get_speed", F_GameGetSpeed);
}
