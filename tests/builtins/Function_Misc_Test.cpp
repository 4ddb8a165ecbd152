// The miscellaneous builtins, called by name through the registry as compiled
// code calls them, over a small world whose handlers are compiled functions of
// the test's own link record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/Function_Misc.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "code/GameData_Info.h"
#include "code/Game_LinkRecord.h"
#include "foundation/FrameTimer.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/VM_Context.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/WorldBuilder.h"
#include "world/Event_Perform.h"

namespace {

// Calls builtins by name over a world of four objects and checks their effects: handlers run,
// console output, VM flags, overlay bits, frame rate, alarms and reported errors. For events, a
// test gives objects handlers from the link record, adds instances and performs an event; the
// handlers append Seen records to s_log, which the test compares with the order it expects. The
// fixture registers the builtins and builds the world before a test and takes both down
// afterwards. Much of the state is global, so it has to be put back for the tests that follow.
struct Seen {
    int32_t self, other, type, number, object;
    bool operator==(const Seen&) const = default;
};
// Found by the test library when a comparison fails, so that a mismatch in s_log prints readable
// fields.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{self " << s.self << " other " << s.other << " event " << s.type << "/"
               << s.number << " object " << s.object << "}";
}
// Global because the handlers are plain functions that cannot reach the fixture. SetUp empties it,
// and tests that run several cases empty it again before each one.
std::vector<Seen> s_log;

// Reads the event context from the globals at the moment of the call, so a handler has to call it
// before passing the event on; the log then runs from child to ancestor. A null other is recorded
// as -1.
void Note(CInstance* self, CInstance* other)
{
    s_log.push_back({self->id, other != nullptr ? other->id : -1, g_CurrentEventType,
                     g_CurrentEventNumber, g_CurrentEventObject});
}

// Does not pass the event on, so one dispatch to it leaves a single record.
void fsl_record(CInstance* self, CInstance* other)
{
    Note(self, other);
}

// The compiled game's own call of its parent's event.
void fsl_inherit_direct(CInstance* self, CInstance* other)
{
    Note(self, other);
    Event_PerformInherited(self, other);
}

// The same through the builtin.
void fsl_inherit_builtin(CInstance* self, CInstance* other)
{
    Note(self, other);
    RValue result = CallBuiltin("event_inherited", {}, self, other);
    RValue_Release(&result);
}

// These values are indexes into s_codeTable and are what World_GiveEvent receives, so both lists
// must keep the same order.
enum Code : int32_t { kRecord, kInheritDirect, kInheritBuiltin, kCodeCount };
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_record", {fsl_record}},
    {"fsl_inherit_direct", {fsl_inherit_direct}},
    {"fsl_inherit_builtin", {fsl_inherit_builtin}},
};

// obj_c's parent is obj_b, whose parent is obj_a.
constexpr int32_t kA = 0, kB = 1, kC = 2, kOtherObject = 3;

// This game's registry (current format, older model, not restricted) and the
// three-object chain with nothing handled yet.
class MiscBuiltins : public testing::Test {
protected:
    // The order matters: the old registry is emptied and the header reset before InitFSLFunctions,
    // because the set of builtins registered depends on the header. A header left by another test
    // could otherwise drop the external calls.
    void SetUp() override
    {
        Function_Free();
        m_savedHeader = g_GameDataHeader;
        g_GameDataHeader = GameDataHeader{};
        InitFSLFunctions();
        BuildWorld();
        s_log.clear();
    }
    void TearDown() override
    {
        FreeWorld();
        Function_Free();
        g_GameDataHeader = m_savedHeader;
        // The inheritance test leaves its marker values in these globals, so they are cleared
        // here.
        g_CurrentEventType = g_CurrentEventNumber = g_CurrentEventObject = 0;
    }
    static void BuildWorld()
    {
        // The number beside a name is its parent's object index, with -100 for no parent. Indexes
        // follow the position in the list, so the order must match kA to kOtherObject.
        World_Build({{"obj_a", -100}, {"obj_b", kA}, {"obj_c", kB}, {"obj_other", -100}});
    }
    // Also called in the middle of a test to start again without handlers. Run_Room is cleared so
    // that it does not keep pointing at the destroyed room.
    static void FreeWorld()
    {
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    // Ids go on counting when the world is rebuilt, so instances of different cases never share an
    // id within a test.
    CInstance* Add(int32_t object) { return World_AddToRoom(m_nextId++, object); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the code table
    // outlasts the world whose events refer to it.
    LinkRecordScope m_code{s_codeTable};

private:
    GameDataHeader m_savedHeader;
    int32_t m_nextId = 100001;
};

} // namespace

// Each inherited call runs the next ancestor's handler once, on the same self
// and other, with that ancestor as the running object; the chain ends at an
// object without a parent, and the event context is back afterwards.
TEST_F(MiscBuiltins, EventInheritedClimbsTheParentChainOneAncestorAtATime)
{
    struct Handler {
        int32_t object;
        Code code;
    };
    // runningObjects lists the objects whose handlers should run, in order. In the second case
    // kC's handler passes the event on, kB has none and is skipped, and kA's runs next, which
    // gives kC, kA.
    struct Case {
        const char* what;
        int32_t instanceObject;
        std::vector<Handler> handlers;
        std::vector<int32_t> runningObjects;
    } cases[] = {
        {"three objects with handlers",
         kC,
         {{kC, kInheritDirect}, {kB, kInheritBuiltin}, {kA, kInheritDirect}},
         {kC, kB, kA}},
        {"the middle object has none of its own",
         kC,
         {{kC, kInheritBuiltin}, {kA, kInheritBuiltin}},
         {kC, kA}},
        {"an inherited handler goes on from its own object", kB, {{kA, kInheritDirect}}, {kA}},
        {"the chain ends where the inheriting handler's object has no parent",
         kA,
         {{kA, kInheritBuiltin}},
         {kA}},
    };
    for (const Case& c : cases) {
        // Handlers given for the previous case would otherwise still be attached and lengthen the
        // chain.
        FreeWorld();
        BuildWorld();
        s_log.clear();
        for (const Handler& handler : c.handlers)
            World_GiveEvent(handler.object, EVENT_STEP, 0, handler.code);
        CInstance* self = Add(c.instanceObject);
        CInstance* other = Add(kOtherObject);
        // Marker values that differ from the context the handlers should see; finding them again
        // after PerformEvent shows that the nested calls restored the outer context.
        g_CurrentEventType = 8;
        g_CurrentEventNumber = 64;
        g_CurrentEventObject = 7;

        // The search starts at the instance's own object. In the third case kB has no handler, so
        // kA's is the first to run and, having no parent, also the last.
        PerformEvent(self, other, self->object_index, EVENT_STEP, 0);

        std::vector<Seen> expected;
        for (int32_t object : c.runningObjects)
            expected.push_back({self->id, other->id, EVENT_STEP, 0, object});
        EXPECT_EQ(s_log, expected) << c.what;
        EXPECT_EQ(g_CurrentEventType, 8) << c.what;
        EXPECT_EQ(g_CurrentEventNumber, 64) << c.what;
        EXPECT_EQ(g_CurrentEventObject, 7) << c.what;
        EXPECT_EQ(g_EventNesting, 0) << c.what;
    }
}

TEST_F(MiscBuiltins, EventBuiltinsPerformOnTheCallingInstanceWithTheCurrentOther)
{
    // event_user adds 10 to its argument, so event_user(3) arrives as number 13. The handler sits
    // on kA while self is a kC, so the record must name kA, the object that owns the handler.
    World_GiveEvent(kA, EVENT_OTHER, 13, kRecord);
    World_GiveEvent(kA, EVENT_STEP, 1, kRecord);
    World_GiveEvent(kOtherObject, EVENT_OTHER, 11, kRecord);
    CInstance* self = Add(kC);
    CInstance* other = Add(kOtherObject);
    struct Case {
        const char* name;
        std::vector<double> arguments;
        // In the last row the handler belongs to kOtherObject, yet self stays the kC instance: the
        // object argument picks the code and not the instance it runs on.
        Seen expected;
    } cases[] = {
        {"event_user", {3}, {self->id, other->id, EVENT_OTHER, 13, kA}},
        {"event_perform", {EVENT_STEP, 1}, {self->id, other->id, EVENT_STEP, 1, kA}},
        {"event_perform_object",
         {kOtherObject, EVENT_OTHER, 11},
         {self->id, other->id, EVENT_OTHER, 11, kOtherObject}},
    };
    for (const Case& c : cases) {
        s_log.clear();
        std::vector<RValue> arguments;
        for (double d : c.arguments)
            arguments.push_back(MakeReal(d));
        RValue result = CallBuiltin(c.name, arguments, self, other);
        // Stops the test here if nothing was logged, since s_log[0] below would read past the end.
        ASSERT_EQ(s_log.size(), 1u) << c.name;
        EXPECT_EQ(s_log[0], c.expected) << c.name;
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << c.name;
    }
}

namespace {

// Keeps each message it is given apart.
class PieceConsole : public tagIConsole {
public:
    // Formats in two passes, first to measure and then to write. The first pass uses a copy
    // because a va_list cannot be used again once vsnprintf has consumed it. The format is
    // parameter 2 in the attribute since the hidden this pointer counts as 1.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // A formatting failure gives a negative length, which becomes an empty piece. The size
        // passed below is one larger to leave room for the terminating zero.
        std::string piece(size_t(length > 0 ? length : 0), '\0');
        std::vsnprintf(piece.data(), piece.size() + 1, format, args);
        va_end(args);
        pieces.push_back(piece);
    }
    std::vector<std::string> pieces;
};

} // namespace

// A text of up to 1024 bytes goes out whole; a longer one is cut into pieces of 1023 with the rest
// last, and the newline joins the last piece. So 2500 is 1023 + 1023 + 454, and 1025 is 1023 + 2.
TEST_F(MiscBuiltins, ShowDebugMessageWritesLongTextsInPieces)
{
    // A value of string kind whose text pointer is null; it should print as an empty line.
    RValue withoutText;
    RValue_MakeString(&withoutText, nullptr);
    struct Case {
        const char* what;
        std::vector<RValue> arguments;
        std::vector<std::string> pieces;
    } cases[] = {
        {"2500 bytes",
         {MakeText(std::string(2500, 'x'))},
         {std::string(1023, 'x'), std::string(1023, 'x'), std::string(454, 'x') + "\n"}},
        {"1024 bytes", {MakeText(std::string(1024, 'y'))}, {std::string(1024, 'y') + "\n"}},
        {"1025 bytes", {MakeText(std::string(1025, 'z'))}, {std::string(1023, 'z'), "zz\n"}},
        {"real 3", {MakeReal(3)}, {"3\n"}},
        {"real 2.5", {MakeReal(2.5)}, {"2.50\n"}},
        {"string without text", {withoutText}, {"\n"}},
        {"no argument", {}, {"undefined\n"}},
    };
    for (Case& c : cases) {
        PieceConsole console;
        tagIConsole* saved = g_pOutputConsole;
        g_pOutputConsole = &console;
        RValue result = CallBuiltin("show_debug_message", c.arguments, nullptr, nullptr);
        // Put back straight after the call, because the console is a local that ends with this
        // iteration.
        g_pOutputConsole = saved;
        EXPECT_EQ(console.pieces, c.pieces) << c.what;
        RValue_Release(&result);
    }
}

// Matching is case-sensitive and ignores what follows the key, so "DumpMemory" works through its
// first letters "DumpMe". "VMTrace" is too short for either trace key and changes nothing.
TEST_F(MiscBuiltins, DebugEventMatchesKeysByTheirLeadingCharacters)
{
    const bool savedTrace = VM_TraceFlag;
    const bool savedBadRefs = VM_IgnoreBadRefs;
    struct Case {
        const char* text;
        bool trace, badRefs; // before
        bool traceAfter, badRefsAfter;
        bool dumps;
    } cases[] = {
        {"DumpMe, whatever follows", false, false, false, false, true},
        {"DumpMemory", false, false, false, false, true},
        {"VMTraceOnAndMore", false, false, true, false, false},
        {"VMTraceOff", true, false, false, false, false},
        {"VMBadRefsIgnore", false, false, false, true, false},
        {"VMBadRefsCrash", false, true, false, false, false},
        {"MultithreadGCOn", true, true, true, true, false},
        {"VMTrace", false, false, false, false, false},
        {"dumpmemory", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Both flags are set afresh for each row, so a row that should leave them alone is checked
        // against known values.
        VM_TraceFlag = c.trace;
        VM_IgnoreBadRefs = c.badRefs;
        // Wherever the memory manager writes its total.
        ScopedConsoleCapture debug(g_pDebugConsole);
        ScopedConsoleCapture output(g_pOutputConsole);
        RValue result = CallBuiltin("debug_event", {MakeText(c.text)}, nullptr, nullptr);
        EXPECT_EQ(VM_TraceFlag, c.traceAfter) << c.text;
        EXPECT_EQ(VM_IgnoreBadRefs, c.badRefsAfter) << c.text;
        const std::string written = debug.Text() + output.Text();
        EXPECT_EQ(written.find("Total memory used = ") != std::string::npos, c.dumps)
            << c.text << ": " << written;
        RValue_Release(&result);
    }
    VM_TraceFlag = savedTrace;
    VM_IgnoreBadRefs = savedBadRefs;
}

TEST_F(MiscBuiltins, ShowDebugOverlayTurnsOnlyTheShownBit)
{
    const int32_t saved = g_DebugOverlayFlags;
    // Starts with another bit set, so that code assigning the whole word instead of changing one
    // bit would fail.
    g_DebugOverlayFlags = kDebugOverlayAudio;
    CallBuiltin("show_debug_overlay", {MakeReal(1)}, nullptr, nullptr);
    EXPECT_EQ(g_DebugOverlayFlags, kDebugOverlayAudio | kDebugOverlayShown);
    CallBuiltin("show_debug_overlay", {MakeReal(0)}, nullptr, nullptr);
    EXPECT_EQ(g_DebugOverlayFlags, kDebugOverlayAudio);
    g_DebugOverlayFlags = saved;
}

// In order: each row starts from the rate the one before left.
TEST_F(MiscBuiltins, GameSpeedSetsTheFrameTimersRate)
{
    ErrorCapture errors;
    const FrameTimer saved = g_ProcessFrameTimer;
    // A rate that no row sets, so the first row has to change it to pass.
    FrameTimer_SetFPS(g_ProcessFrameTimer, 30.0);
    // Type 0 gives frames per second and type 1 microseconds per frame: 20000 with type 1 is
    // 1000000 / 20000 = 50 frames. A negative speed is reported and type 2 is passed over
    // silently; both leave 50 in place. Speed 0 reads as 0 in both units rather than dividing by
    // zero, and the last row shows that the timer recovers from it.
    struct Case {
        double speed;
        int32_t type;
        double framesPerSecond, microsecondsPerFrame; // game_get_speed (0) and (1) after
        bool reported;
    } cases[] = {
        {60, 0, 60, 1000000.0 / 60, false}, {20000, 1, 50, 20000, false}, {-1, 0, 50, 20000, true},
        {45, 2, 50, 20000, false},          {0, 1, 0, 0, false},          {25, 0, 25, 40000, false},
    };
    for (const Case& c : cases) {
        CallBuiltin("game_set_speed", {MakeReal(c.speed), MakeReal(c.type)}, nullptr, nullptr);
        const std::string reported = errors.Take();
        EXPECT_EQ(reported.find("game_set_speed() - game time can't run backwards") !=
                      std::string::npos,
                  c.reported)
            << c.speed << ": " << reported;
        RValue perSecond = CallBuiltin("game_get_speed", {MakeReal(0)}, nullptr, nullptr);
        RValue perFrame = CallBuiltin("game_get_speed", {MakeReal(1)}, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(perSecond.val, c.framesPerSecond) << c.speed << " type " << c.type;
        EXPECT_DOUBLE_EQ(perFrame.val, c.microsecondsPerFrame) << c.speed << " type " << c.type;
    }
    g_ProcessFrameTimer = saved;
}

TEST_F(MiscBuiltins, AlarmsZeroToElevenOfTheCallingInstance)
{
    CInstance* self = Add(kA);
    CallBuiltin("alarm_set", {MakeReal(3), MakeReal(10)}, self, self);
    // Alarm 12 is out of range, so this call must store nothing; reading it back below gives -1
    // and not 5. An alarm that was never set also reads -1.
    CallBuiltin("alarm_set", {MakeReal(12), MakeReal(5)}, self, self);
    struct Case {
        int32_t alarm;
        double expected;
    } cases[] = {{3, 10}, {0, -1}, {11, -1}, {12, -1}, {-1, -1}};
    for (const Case& c : cases) {
        RValue result = CallBuiltin("alarm_get", {MakeReal(c.alarm)}, self, self);
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.alarm;
        EXPECT_EQ(result.val, c.expected) << c.alarm;
    }
}

// Game code may pass fewer arguments than a builtin reads: the missing ones
// read as undefined (the caller's copies end where its count does, which the
// sanitizers watch), and the getter reports them as such.
TEST_F(MiscBuiltins, AnArgumentPastTheCountReadsUndefined)
{
    ErrorCapture errors;
    CInstance* self = Add(kA);
    // A starting value other than 0 shows that alarm_set still writes after reporting the missing
    // argument.
    Instance_SetAlarm(self, 2, 7);

    CallBuiltin("alarm_set", {MakeReal(2)}, self, self);

    EXPECT_NE(errors.Take().find(
                  "alarm_set argument 2 incorrect type (undefined) expecting a Number (VVGI32)"),
              std::string::npos);
    EXPECT_EQ(Instance_GetAlarm(self, 2), 0); // the getter's fallback
}

// A restricted game (storefront build, game started by another) has no
// external-call builtins; everything else keeps its order.
TEST_F(MiscBuiltins, RestrictedGamesRegisterNoExternalCalls)
{
    // SetUp has already registered the unrestricted set, so the registry is emptied and filled
    // again under the changed header. TearDown restores the header.
    Function_Free();
    g_GameDataHeader.steam = true;
    InitFSLFunctions();
    // Zeroed so that a category that is not found has a count of 0 and stops the test at the
    // assertion below.
    BuiltinCategoryRange misc{};
    for (int i = 0; i < Function_CategoryCount(); ++i)
        if (std::string(Function_CategoryRange(i).trace) == "Misc..")
            misc = Function_CategoryRange(i);
    ASSERT_EQ(misc.count, 75);
    std::vector<std::string> names;
    for (int i = misc.first; i < misc.first + misc.count; ++i) {
        const char* name = nullptr;
        Function_GetInfo(i, &name, nullptr, nullptr, nullptr);
        names.push_back(name);
    }
    // Positions here count from the start of the category, not from the start of the registry.
    // Checking neighbours and the last name catches a shift that the count alone would miss.
    EXPECT_EQ(names[3], "event_perform_object");
    EXPECT_EQ(names[4], "window_handle");
    EXPECT_EQ(names.back(), "game_get_speed");
}
