// Performing events and the per-frame passes, driven by compiled handlers of
// the test's own link record that write what they saw into a log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Passes.h"
#include "world/Event_Perform.h"
#include "world/Instance_Commands.h"
#include "world/With_Iterator.h"
#include "world/World_Services.h"

namespace {

// One handler run as the handler saw it: the ids of self and other, and the event context globals
// at that moment. The defaulted equality lets a test compare a whole run in one expectation.
struct Seen {
    int32_t self, other, type, number, object;
    bool operator==(const Seen&) const = default;
};
// Shared by the handlers and emptied by SetUp. Tests with several phases clear it themselves, so
// that each expectation covers one phase.
std::vector<Seen> s_log;
// Not reset between tests, so no test may rely on a fixed id. What tests do rely on is that
// instances made one after another get consecutive ids.
int32_t s_nextId = 200001;
// An object index to make an instance of, or negative for nothing to make.
int32_t s_spawnObject = -1;

// The context must be read while the handler runs, because PerformEvent puts the earlier values
// back when it returns. A null other is logged as -1.
void Note(CInstance* self, CInstance* other)
{
    s_log.push_back({self->id, other != nullptr ? other->id : -1, g_CurrentEventType, g_CurrentEventNumber,
                     g_CurrentEventObject});
}

void fsl_record(CInstance* self, CInstance* other)
{
    Note(self, other);
}

void fsl_recurse(CInstance* self, CInstance* other)
{
    Note(self, other);
    // Performs the very event it is running in, with no stop condition of its own. The chain ends
    // only because PerformEvent refuses to nest beyond kEventNestingLimit.
    PerformEvent(self, other, self->object_index, g_CurrentEventType, g_CurrentEventNumber);
}

// Records, then makes one new instance of s_spawnObject (the first time only).
void fsl_spawn(CInstance* self, CInstance* other)
{
    Note(self, other);
    if (s_spawnObject < 0) return;
    World_AddToRoom(s_nextId++, s_spawnObject);
    // Disarms the handler, so the later runs, including those of the new instance, only record.
    s_spawnObject = -1;
}

void fsl_fail(CInstance* self, CInstance* other)
{
    Note(self, other);
    // The flag stays up after the handler returns, which is what the destroy test needs to see the
    // clean up event held back. TearDown lowers it again.
    g_ErrorFlag = true;
}

// Records; the first time, unsettles the walk it runs in: makes instances of
// its own object, destroys one instance, deactivates another and takes self
// off its object's lists.
CInstance* s_toDestroy = nullptr;
// Read only while s_toDestroy is set, so a test that arms one must set both.
CInstance* s_toDeactivate = nullptr;
void fsl_unsettle(CInstance* self, CInstance* other)
{
    Note(self, other);
    if (s_toDestroy == nullptr) return;
    // The newcomers join the object whose instances are being walked. If the walk reached them,
    // their ids would turn up in the log as extra runs.
    for (int32_t i = 0; i < 8; ++i) World_AddToRoom(s_nextId++, self->object_index);
    Instance_DestroyOnce(s_toDestroy);
    Instance_SetDeactivated(s_toDeactivate, true);
    // Self is the instance the walk stands on, so the walk has to find its next one although its
    // current place has left the list.
    Object_RemoveInstance(self->object, self);
    s_toDestroy = nullptr;
}

// Records; in the instance s_actor, the first time, does s_act.
CInstance* s_actor = nullptr;
// The pending action, empty when there is none. It takes self as an argument and may run further
// passes.
std::function<void(CInstance*)> s_act;
void fsl_act(CInstance* self, CInstance* other)
{
    Note(self, other);
    if (self != s_actor || !s_act) return;
    // Taken out and emptied before the call, because the action may run the step pass again and so
    // bring this handler back for the same actor. Were it still set, that inner run would act once
    // more. The explicit null is needed since a moved-from std::function is not guaranteed to be
    // empty.
    const auto act = std::move(s_act);
    s_act = nullptr;
    act(self);
}

// Notes the relative flag it starts with, then sets it as a relative action would.
std::vector<bool> s_relativeSeen;
// SetUp does not empty s_relativeSeen, so a test clears it before looking at it.
void fsl_relative(CInstance*, CInstance*)
{
    s_relativeSeen.push_back(g_ArgumentRelative);
    g_ArgumentRelative = true;
}

// The values are indexes into both tables below and are what World_GiveEvent receives as the
// handler. A new handler needs an enumerator and an entry at the same position in each table. A
// forgotten entry at the end would still compile, as an empty one.
enum Code : int32_t { kRecord, kRecurse, kSpawn, kFail, kUnsettle, kRelative, kAct, kCodeCount };
// The third member is left out here, so these entries carry a handler but no walk.
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_record", {fsl_record}},
    {"fsl_recurse", {fsl_recurse}},
    {"fsl_spawn", {fsl_spawn}},
    {"fsl_fail", {fsl_fail}},
    {"fsl_unsettle", {fsl_unsettle}},
    {"fsl_relative", {fsl_relative}},
    {"fsl_act", {fsl_act}},
};
// The same handlers with the walks the game's code table gives its events:
// every test runs with either table and sees the same.
LinkCodeEntry s_walkTable[kCodeCount] = {
    {"fsl_record", {fsl_record}, Event_WalkCompiled<fsl_record>},
    {"fsl_recurse", {fsl_recurse}, Event_WalkCompiled<fsl_recurse>},
    {"fsl_spawn", {fsl_spawn}, Event_WalkCompiled<fsl_spawn>},
    {"fsl_fail", {fsl_fail}, Event_WalkCompiled<fsl_fail>},
    {"fsl_unsettle", {fsl_unsettle}, Event_WalkCompiled<fsl_unsettle>},
    {"fsl_relative", {fsl_relative}, Event_WalkCompiled<fsl_relative>},
    {"fsl_act", {fsl_act}, Event_WalkCompiled<fsl_act>},
};

// Positions in the list that SetUp gives to World_Build, so the two must be kept in the same
// order. kChild has kBase as its parent and inherits its handlers; kOther is related to neither.
constexpr int32_t kBase = 0, kChild = 1, kOther = 2;

// Builds a fresh world of three objects and an empty room for each test, and takes it down again.
// The bool parameter picks the code table. The last test also calls TearDown and SetUp itself
// between its cases, so the pair has to stay repeatable within one test.
class Events : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        World_Build({{"obj_base", -100}, {"obj_child", kBase}, {"obj_other", -100}});
        Event_InstallPerformer();
        // The handlers' state is global to the file, so a trigger left armed by one test would go
        // off in the next.
        s_log.clear();
        s_spawnObject = -1;
        s_toDestroy = nullptr;
        s_actor = nullptr;
        s_act = nullptr;
    }
    void TearDown() override
    {
        g_PendingRoomChange = kRoomChangeNone;
        g_ErrorFlag = false;
        // Tests install the address of a local input object, which is gone once the test body
        // returns, so the pointer must not reach the next test.
        Event_SetInput(nullptr);
        // The joystick pass remembers whether the game uses joysticks. Without the reset, the
        // decision made in one test would govern the following ones.
        Event_ResetJoysticks();
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        // Instances point at their objects, so the room holding the instances goes before the
        // objects do.
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    CInstance* Add(int32_t object) { return World_AddToRoom(s_nextId++, object); }
    // Packs each run into type * 1000 + number, in the order of the log: step event 2 becomes 3002
    // and mouse event 50 becomes 6050. This stays unambiguous while event numbers are below 1000.
    // Self, other and the event object are dropped.
    static std::vector<int32_t> Numbers()
    {
        std::vector<int32_t> numbers;
        for (const Seen& seen : s_log) numbers.push_back(seen.type * 1000 + seen.number);
        return numbers;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the handlers are
    // in place for as long as the world exists. Both branches build the member directly, without a
    // temporary scope that would end early.
    LinkRecordScope m_code = GetParam() ? LinkRecordScope(s_walkTable) : LinkRecordScope(s_codeTable);
};

} // namespace

// Bool() gives false and true, so every TEST_P here runs once with s_codeTable and once with
// s_walkTable.
INSTANTIATE_TEST_SUITE_P(ThroughAPointerOrTheHandlersWalk, Events, testing::Bool());

TEST_P(Events, InheritedHandlerRunsWithItsOwnerAsEventObjectAndTheContextComesBack)
{
    World_GiveEvent(kBase, EVENT_OTHER, 10, kRecord);
    Object_RebuildEventLists();
    CInstance* self = Add(kChild);
    CInstance* other = Add(kOther);
    // Values unlike those of the event performed below, so that a context left over from it cannot
    // pass for a restored one.
    g_CurrentEventType = 8;
    g_CurrentEventNumber = 64;
    g_CurrentEventObject = 7;

    PerformEvent(self, other, kChild, EVENT_OTHER, 10);
    PerformEvent(self, other, kOther, EVENT_OTHER, 10);  // no handler: nothing runs

    ASSERT_EQ(s_log.size(), 1u);
    // The event was asked for on kChild, yet the event object is kBase, the object that owns the
    // handler.
    EXPECT_EQ(s_log[0], (Seen{self->id, other->id, EVENT_OTHER, 10, kBase}));
    EXPECT_EQ(g_CurrentEventType, 8);
    EXPECT_EQ(g_CurrentEventNumber, 64);
    EXPECT_EQ(g_CurrentEventObject, 7);
    EXPECT_EQ(g_EventNesting, 0);
}

TEST_P(Events, NestingStopsAtThirtyTwoWithTheRecursionReport)
{
    ErrorCapture errors;
    // The event lists are not rebuilt in this test: PerformEvent finds the handler of a named
    // object without them.
    World_GiveEvent(kBase, EVENT_OTHER, 11, kRecurse);
    CInstance* self = Add(kBase);

    PerformEvent(self, self, kBase, EVENT_OTHER, 11);

    // Each permitted level logs once before nesting deeper, so the log length equals the limit.
    // The call beyond it produces the report instead of a handler run.
    EXPECT_EQ(s_log.size(), size_t(kEventNestingLimit));
    EXPECT_NE(errors.Take().find("PerformEvent recursion depth failure - check for infinite loops, check objects "
                                 "for parenting"),
              std::string::npos);
    EXPECT_EQ(g_EventNesting, 0);
}

TEST_P(Events, InstanceMadeDuringStepGetsOnlyTheEndStep)
{
    World_GiveEvent(kBase, EVENT_STEP, 0, kSpawn);
    World_GiveEvent(kBase, EVENT_STEP, 2, kRecord);
    Object_RebuildEventLists();
    CInstance* first = Add(kBase);
    s_spawnObject = kBase;

    // The new instance is made inside this pass and must not run in it. The log becomes step 0 of
    // the first, then step 2 of the first and step 2 of the new one, whose id is one higher.
    Event_StepPass(0);
    Event_StepPass(2);

    ASSERT_EQ(s_log.size(), 3u);
    EXPECT_EQ(s_log[0].self, first->id);
    EXPECT_EQ(s_log[1], (Seen{first->id, first->id, EVENT_STEP, 2, kBase}));
    EXPECT_EQ(s_log[2].self, first->id + 1);
    EXPECT_EQ(s_log[2].number, 2);
}

// A relative setting lasts to the end of the handler that made it: the next
// handler of the pass and a nested event start without it, and the flag is
// what it was before once the pass or event ends.
TEST_P(Events, ARelativeSettingEndsWithItsEvent)
{
    World_GiveEvent(kBase, EVENT_STEP, 0, kRelative);
    World_GiveEvent(kBase, EVENT_OTHER, 10, kRelative);
    Object_RebuildEventLists();
    CInstance* first = Add(kBase);
    // A second instance is needed to show that the true left by the first handler run is gone when
    // the next one starts.
    Add(kBase);
    s_relativeSeen.clear();

    g_ArgumentRelative = false;
    Event_StepPass(0);
    EXPECT_EQ(s_relativeSeen, (std::vector<bool>{false, false}));
    EXPECT_FALSE(g_ArgumentRelative);

    // Starting from true shows that the handler begins with false and that the caller's true comes
    // back. Starting from false shows that the true set by the handler does not leak out.
    for (bool before : {true, false}) {
        s_relativeSeen.clear();
        g_ArgumentRelative = before;
        PerformEvent(first, first, kBase, EVENT_OTHER, 10);
        EXPECT_EQ(s_relativeSeen, (std::vector<bool>{false}));
        EXPECT_EQ(g_ArgumentRelative, before);
    }
    g_ArgumentRelative = false;
}

TEST_P(Events, StepWalkKeepsItsPlaceWhenAHandlerChangesTheInstancesOfItsObject)
{
    World_GiveEvent(kBase, EVENT_STEP, 0, kUnsettle);
    Object_RebuildEventLists();
    CInstance* first = Add(kBase);
    CInstance* second = Add(kBase);
    s_toDestroy = Add(kBase);
    s_toDeactivate = Add(kBase);
    CInstance* last = Add(kBase);

    // The first run adds eight instances, destroys the third, deactivates the fourth and takes the
    // first off the lists. A walk that merely counted positions could skip the second when the
    // first is removed. Expected are the first, second and fifth, without any of the eight.
    Event_StepPass(0);

    std::vector<int32_t> selves;
    for (const Seen& seen : s_log) selves.push_back(seen.self);
    EXPECT_EQ(selves, (std::vector<int32_t>{first->id, second->id, last->id}));
}

TEST_P(Events, MarkedAndDeactivatedInstancesReceiveNothing)
{
    World_GiveEvent(kBase, EVENT_STEP, 1, kRecord);
    Object_RebuildEventLists();
    Add(kBase)->marked = 1;
    Add(kChild)->deactivated = 1;
    CInstance* live = Add(kChild);

    // Two ways to deliver the same event, through the event lists and over all instances. Each
    // must reach only the live one, which makes two log entries.
    Event_StepPass(1);
    Event_PerformOnAll(EVENT_STEP, 1);

    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_EQ(s_log[0].self, live->id);
    EXPECT_EQ(s_log[1].self, live->id);
}

TEST_P(Events, DestroyRunsDestroyAndCleanUpOnceAndCleanUpWaitsOnTheErrorFlag)
{
    World_GiveEvent(kBase, EVENT_DESTROY, 0, kRecord);
    World_GiveEvent(kBase, EVENT_CLEANUP, 0, kRecord);
    World_GiveEvent(kOther, EVENT_DESTROY, 0, kFail);
    World_GiveEvent(kOther, EVENT_CLEANUP, 0, kRecord);
    CInstance* plain = Add(kChild);
    CInstance* failing = Add(kOther);

    Instance_DestroyOnce(plain);
    // The second call finds the instance already marked and performs nothing, so the log holds one
    // destroy (1000) followed by one clean up (12000).
    Instance_DestroyOnce(plain);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1000, 12000}));
    EXPECT_TRUE(plain->marked);

    s_log.clear();
    Instance_DestroyOnce(failing);
    // The destroy handler raised the error flag, so clean up is skipped, but the instance still
    // ends up marked.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1000}));
    EXPECT_TRUE(failing->marked);
}

TEST_P(Events, PendingRoomChangeLetsOnlyPersistentOnesReceiveTheListedTypes)
{
    const int32_t types[] = {EVENT_CREATE, EVENT_DESTROY, EVENT_ALARM,      EVENT_STEP,      EVENT_KEYBOARD,
                             EVENT_MOUSE,  EVENT_OTHER,   EVENT_DRAW,       EVENT_KEYPRESS,  EVENT_CLEANUP,
                             EVENT_PRECREATE};
    for (int32_t type : types) World_GiveEvent(kBase, type, 0, kRecord);
    CInstance* instance = Add(kBase);

    // The order of received follows the types array. Clean up (12000) arrives even without
    // persistence. Persistence of either the instance or the room adds create, destroy, alarm,
    // other and pre-create, but not step, keyboard, mouse, draw or key press.
    struct Case {
        const char* name;
        bool instancePersistent, roomPersistent;
        std::vector<int32_t> received;
    } cases[] = {
        {"neither persistent", false, false, {12000}},
        {"persistent instance", true, false, {0, 1000, 2000, 7000, 12000, 14000}},
        {"persistent room", false, true, {0, 1000, 2000, 7000, 12000, 14000}},
    };
    for (const Case& c : cases) {
        s_log.clear();
        instance->persistent = c.instancePersistent;
        Run_Room->m_Persistent = c.roomPersistent;
        g_PendingRoomChange = 3;
        for (int32_t type : types) Event_PerformOnInstance(instance, instance, type, 0);
        // Delivers nothing in any of the cases while a change is pending; a delivery would show as
        // an extra 0 at the end of the log.
        Event_PerformOnAll(EVENT_CREATE, 0);
        EXPECT_EQ(Numbers(), c.received) << c.name;
    }

    g_PendingRoomChange = kRoomChangeNone;
    s_log.clear();
    Event_PerformOnAll(EVENT_STEP, 0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3000}));
}

TEST_P(Events, AlarmsCountDownOnlyWhereAHandlerIsListed)
{
    World_GiveEvent(kBase, EVENT_ALARM, 3, kRecord);
    Object_RebuildEventLists();
    CInstance* firing = Add(kBase);
    CInstance* atZero = Add(kChild);
    CInstance* unlisted = Add(kOther);
    // Three outcomes of one pass: 1 drops to 0 and fires, 0 drops to -1 without firing, and the 5
    // of an object with no handler for this alarm is not touched. The child counts down because it
    // inherits the handler.
    firing->alarm[3] = 1;
    atZero->alarm[3] = 0;
    unlisted->alarm[3] = 5;

    Event_AlarmPass();

    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0], (Seen{firing->id, firing->id, EVENT_ALARM, 3, kBase}));
    EXPECT_EQ(firing->alarm[3], 0);
    EXPECT_EQ(atZero->alarm[3], -1);
    EXPECT_EQ(unlisted->alarm[3], 5);
}

namespace {

// A key held and pressed this step, another released, mouse button 1 held.
class ScriptedInput : public IEventInput {
public:
    bool KeyHeld(int32_t key) override { return key == 65; }
    bool KeyPressed(int32_t key) override { return key == 65 || key == 200; }
    bool KeyReleased(int32_t key) override { return key == 66; }
    bool WindowVisible() override { return visible; }
    bool MouseButtonDown(int32_t button) override { return button == 1; }
    bool MouseButtonPressed(int32_t button) override { return button == 2; }
    bool MouseButtonReleased(int32_t button) override { return button == 3; }
    bool MouseWheelDown() override { return true; }
    bool visible = true;
};

} // namespace

TEST_P(Events, KeyboardPassPerformsKeysInOrderThenTheAnyOrNoKeyForms)
{
    // Subtypes 0 and 1 stand for no key and any key; the others are key codes.
    for (int32_t key : {0, 1, 65, 66, 200}) {
        World_GiveEvent(kBase, EVENT_KEYBOARD, key, kRecord);
        World_GiveEvent(kBase, EVENT_KEYPRESS, key, kRecord);
        World_GiveEvent(kBase, EVENT_KEYRELEASE, key, kRecord);
    }
    Object_RebuildEventLists();
    Add(kBase);

    Event_KeyboardPass();  // idle input: nothing held
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{5000, 9000, 10000}));

    ScriptedInput input;
    Event_SetInput(&input);
    s_log.clear();
    // The keys run in ascending order, each with held, pressed and released in turn: 65 gives 5065
    // and 9065, 66 gives 10066, 200 gives 5200 and 9200. The any-key forms 5001, 9001 and 10001
    // follow, and the no-key forms stay out because each kind had a key.
    Event_KeyboardPass();
    // Key 200 is pressed without being held: a press counts as held too.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{5065, 9065, 10066, 5200, 9200, 5001, 9001, 10001}));
}

TEST_P(Events, MousePassRunsHeldPressedReleasedAndWheelOnlyWhileTheWindowIsVisible)
{
    // Held anywhere: left (50), right (51: a press counts as held); any
    // pressed (12), right pressed (54); any released (13), middle released
    // (58); wheel down (61); no button (3, under the cursor).
    for (int32_t subtype : {3, 12, 13, 50, 51, 54, 58, 61}) World_GiveEvent(kBase, EVENT_MOUSE, subtype, kRecord);
    Object_RebuildEventLists();
    Add(kBase);
    ScriptedInput input;
    Event_SetInput(&input);

    // The order is held buttons, presses, releases, then the wheel, with the any-button form ahead
    // of the single button. It does not follow the subtype numbers: 12 runs after 51. Subtype 3
    // does not run.
    Event_MousePass();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{6050, 6051, 6012, 6054, 6013, 6058, 6061}));

    input.visible = false;
    s_log.clear();
    // A hidden window silences the whole pass, the wheel included, although the buttons still
    // answer as before.
    Event_MousePass();
    EXPECT_TRUE(s_log.empty());
}

namespace {

// The pointer moves by script; no button is held.
class PointerInput : public IEventInput {
public:
    bool WindowVisible() override { return true; }
    int32_t MouseRoomX() override { return x; }
    int32_t MouseRoomY() override { return y; }
    // The start lies outside the sprite box used below, so the first pass sees no crossing.
    int32_t x = 50, y = 50;
};

} // namespace

TEST_P(Events, MouseEnterAndLeaveFireOnceOnEachCrossingAndNoButtonOnlyUnderTheCursor)
{
    SpriteDouble sprites;
    sprites.Add(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
    World_GiveEvent(kBase, EVENT_MOUSE, 10, kRecord);
    World_GiveEvent(kBase, EVENT_MOUSE, 11, kRecord);
    World_GiveEvent(kBase, EVENT_MOUSE, 3, kRecord);
    Object_RebuildEventLists();
    CInstance* box = Add(kBase);
    box->sprite_index = 0;
    // Assigning sprite_index is a plain write, so the bounding box that the pointer is tested
    // against has to be computed here.
    Instance_ComputeBBox(box, false);
    PointerInput input;
    Event_SetInput(&input);

    // Each step starts from where the one before left the pointer, so the order of the rows
    // matters. With a box from 0 to 9, moving from 50 to 5 enters and moving from 6 to 50 leaves.
    // On entering, the no-button event 6003 comes before the enter event 6010.
    struct Step {
        int32_t x, y;
        std::vector<int32_t> fired;
    } steps[] = {
        {50, 50, {}},            // starts outside: nothing
        {5, 5, {6003, 6010}},    // comes inside
        {6, 6, {6003}},          // stays inside
        {50, 50, {6011}},        // goes outside
        {60, 60, {}},            // stays outside
    };
    for (const Step& step : steps) {
        s_log.clear();
        input.x = step.x;
        input.y = step.y;
        Event_MousePass();
        EXPECT_EQ(Numbers(), step.fired) << step.x << "," << step.y;
    }
    // The pass ran last at 60, so the stored value is the pointer position of the pass before it,
    // not the current one.
    EXPECT_EQ(g_EventMousePreviousX, 50);
}

namespace {

// Joystick 1 answers after a rescan: pushed left with button 2 down.
class JoystickInput : public IEventInput {
public:
    bool JoystickRescanRequested() override { return rescan; }
    void ClearJoystickRescan() override { rescan = false; }
    bool JoystickAnswers(int32_t joystick) override { return joystick == 1; }
    // Gives the same state for whichever joystick is asked: x far to the low side reads as left, y
    // as neither up nor down, and the second bit of buttons as button 2.
    bool JoystickState(int32_t, uint32_t& x, uint32_t& y, uint32_t& buttons) override
    {
        x = 100;
        y = 32768;
        buttons = 0x2;
        return true;
    }
    bool rescan = true;
};

} // namespace

TEST_P(Events, JoystickPassPerformsDirectionsAndButtonsOnceAnObjectUsesThem)
{
    for (int32_t subtype : {16, 17, 18, 19, 21, 22, 36}) World_GiveEvent(kBase, EVENT_MOUSE, subtype, kRecord);
    Object_RebuildEventLists();
    Add(kBase);
    JoystickInput input;
    Event_SetInput(&input);

    Event_JoystickPass();
    EXPECT_FALSE(input.rescan);
    // Left gives 6016 and button 2 gives 6022. The other directions, button 1 (21) and subtype 36
    // have handlers too but stay silent.
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{6016, 6022}));
}

TEST_P(Events, JoystickPassDecidesOnceThatNoObjectUsesJoysticks)
{
    Add(kBase);
    JoystickInput input;
    Event_SetInput(&input);
    Event_JoystickPass();  // no lists yet: decided unused for the run

    World_GiveEvent(kBase, EVENT_MOUSE, 16, kRecord);
    Object_RebuildEventLists();
    Event_JoystickPass();
    // The request is still standing, so the second pass did not even look at the devices, although
    // a joystick handler is listed by then.
    EXPECT_TRUE(input.rescan);
    EXPECT_TRUE(s_log.empty());
}

TEST_P(Events, OtherPassFiresOutsideRoomOncePerExcursionAndBoundariesEveryStep)
{
    SpriteDouble sprites;
    sprites.Add(0, SpriteDouble::Box(10, 10, 0, 0, 0, 0, 9, 9));
    // Subtype 0 is outside the room and 1 its boundary; 40 and 50 are the same pair for view 0.
    for (int32_t subtype : {0, 1, 40, 50}) World_GiveEvent(kBase, EVENT_OTHER, subtype, kRecord);
    Object_RebuildEventLists();
    Run_Room->m_Width = 100;
    Run_Room->m_Height = 100;
    Run_Room->m_ViewsEnabled = true;
    RoomView& view = Run_Room->m_Views[0];
    view.visible = true;
    view.viewX = view.viewY = 0.0f;
    view.viewW = view.viewH = 50.0f;
    // Makes an instance with the 10 by 10 sprite, or without one so that it is tested as a single
    // point, and returns its id. With the sprite it covers x to x + 9: at 45 it spans 45 to 54 and
    // crosses the view's edge at 50.
    auto place = [this](float x, float y, bool withSprite) {
        CInstance* instance = Add(kBase);
        instance->sprite_index = withSprite ? 0 : -1;
        Instance_SetPosition(instance, x, y);
        return instance->id;
    };
    const int32_t away = place(200, 20, true);       // outside the room and the view
    const int32_t edge = place(45, 45, true);        // across the view's corner
    const int32_t crossing = place(95, 10, true);    // across the room's right edge
    place(30, 30, false);                            // a point inside both: nothing
    const int32_t pointOut = place(101, 10, false);  // a point just outside the room

    std::vector<std::pair<int32_t, int32_t>> seen;
    // The second step moves nothing, which separates the event that fires once per excursion from
    // those that repeat.
    for (int step = 0; step < 2; ++step) {
        s_log.clear();
        Event_OtherPass();
        seen.clear();
        for (const Seen& s : s_log) seen.emplace_back(s.self, s.number);
        std::vector<std::pair<int32_t, int32_t>> expected;
        // Only the outside room event depends on the step. The rest is grouped by subtype, and
        // within a subtype by the order the instances were made. The room boundary event (1) also
        // reaches instances wholly outside, whereas the view boundary event (50) reaches only the
        // one across the edge.
        if (step == 0) expected = {{away, 0}, {pointOut, 0}};
        for (auto more : std::vector<std::pair<int32_t, int32_t>>{
                 {away, 1}, {crossing, 1}, {pointOut, 1}, {away, 40}, {crossing, 40}, {pointOut, 40}, {edge, 50}})
            expected.push_back(more);
        EXPECT_EQ(seen, expected) << "step " << step;
    }
}

TEST_P(Events, RotatedViewTestsPositionsAgainstItsEdgesNotItsBoundingRectangle)
{
    World_GiveEvent(kBase, EVENT_OTHER, 41, kRecord);
    Object_RebuildEventLists();
    Run_Room->m_ViewsEnabled = true;
    // Subtype 41 belongs to view 1, as 40 does to view 0.
    RoomView& view = Run_Room->m_Views[1];
    view.visible = true;
    view.viewX = view.viewY = 0.0f;
    view.viewW = view.viewH = 50.0f;
    view.angle = 45.0f;  // a diamond about (25, 25)
    CInstance* corner = Add(kBase);  // inside the bounding rectangle, outside the diamond
    // The diamond's edges lie where the distances in x and y from (25, 25) add up to about 35.4.
    // Here they add up to 23 + 23 = 46, so the point is outside, though it is inside both the
    // unrotated view and the bounding rectangle.
    Instance_SetPosition(corner, 2, 2);
    CInstance* centre = Add(kBase);
    Instance_SetPosition(centre, 25, 25);

    Event_OtherPass();

    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0].self, corner->id);
}

TEST_P(Events, AsyncResultsReachListedInstancesUnfilteredAndOnlyForTheirSubtypes)
{
    for (int32_t subtype : {62, 66, 68}) World_GiveEvent(kBase, EVENT_OTHER, subtype, kRecord);
    Object_RebuildEventLists();
    CInstance* instance = Add(kChild);
    g_PendingRoomChange = 3;  // not persistent: the filter would drop it

    // All three subtypes have a handler, yet only 62 may arrive; 66 and 68 are dropped by the
    // dispatch itself.
    for (int32_t subtype : {62, 66, 68}) Async_DispatchEvent(subtype);

    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0], (Seen{instance->id, instance->id, EVENT_OTHER, 62, kBase}));
}

TEST_P(Events, PassesOfAStepDeliverInTheirOrder)
{
    World_GiveEvent(kBase, EVENT_STEP, 1, kRecord);
    World_GiveEvent(kBase, EVENT_ALARM, 0, kRecord);
    World_GiveEvent(kBase, EVENT_KEYBOARD, 0, kRecord);
    World_GiveEvent(kBase, EVENT_STEP, 0, kRecord);
    World_GiveEvent(kBase, EVENT_STEP, 2, kRecord);
    Object_RebuildEventLists();
    CInstance* instance = Add(kBase);
    // One pass takes it from 1 to 0, so the alarm fires in the single alarm pass below.
    instance->alarm[0] = 1;

    Event_StepPass(1);
    Event_AlarmPass();
    Event_KeyboardPass();
    // No joystick or mouse handler exists here, so these two passes add nothing between the
    // keyboard and the step event.
    Event_JoystickPass();
    Event_MousePass();
    Event_StepPass(0);
    Event_StepPass(2);

    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3001, 2000, 5000, 3000, 3002}));
}

// The step walk while its handlers change the world: five instances of the
// base object, the second of which acts once in its first step handler; the
// pass runs twice and each handler run is noted as the instance's place in
// the order made (an "o" where the other object's handler ran). Instances are
// freed mid-pass in some cases, so that a walk reading a freed one fails
// under the sanitizers.
TEST_P(Events, StepWalkSeesWhatItsHandlersChange)
{
    using Five = std::vector<CInstance*>;
    // Destroys the instance and then frees it, so its pointer in the list of five is dead
    // afterwards and may not be used again by the case.
    auto release = [](CInstance* instance) {
        Instance_DestroyOnce(instance);
        Room_DeleteInstance(Run_Room, instance);
    };
    // A with block over the object's instances as compiled code runs one.
    auto with = [](CInstance* caller, int32_t object, void (*body)(CInstance* self, CInstance* caller)) {
        // The iterator overwrites self and other as it moves, so caller is kept apart and handed
        // to the body unchanged.
        CInstance* self = caller;
        CInstance* other = caller;
        WithIterator iterator;
        if (WithIterator_Init(&iterator, &self, &other, object) > 0) {
            do body(self, caller);
            while (WithIterator_Next(&iterator, &self));
        }
        // Also runs when no instance was found, so that every Init is paired with an End.
        WithIterator_End(&iterator, &self, &other);
    };
    std::string fortyMore;
    // Builds " 5 6 ... 44", the places of the forty extra instances. The leading space lets it be
    // appended directly to an expected text.
    for (int32_t n = 5; n < 45; ++n) {
        fortyMore += ' ';
        fortyMore += std::to_string(n);
    }
    // One change made by the second instance and the log it should lead to, with a bar between the
    // two passes. For "destroys itself", the first pass still reads 0 1 2 3 4, since the handler
    // notes its run before acting, and the second lacks the 1.
    struct Case {
        const char* what;
        std::function<void(Five&)> before;  // may be empty
        std::function<void(Five&, CInstance*)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"makes one of its own object",
         {},
         [this](Five&, CInstance*) { Add(kBase); },
         "0 1 2 3 4 | 0 1 2 3 4 5"},
        {"makes one of an object walked later",
         {},
         [this](Five&, CInstance*) { Add(kOther); },
         "0 1 2 3 4 | 0 1 2 3 4 5o"},
        {"makes one of a child object",
         {},
         [this](Five&, CInstance*) { Add(kChild); },
         "0 1 2 3 4 | 0 1 2 3 4 5"},
        {"destroys itself",
         {},
         [](Five&, CInstance* self) { Instance_DestroyOnce(self); },
         "0 1 2 3 4 | 0 2 3 4"},
        {"destroys one ahead",
         {},
         [](Five& all, CInstance*) { Instance_DestroyOnce(all[3]); },
         "0 1 2 4 | 0 1 2 4"},
        {"destroys one behind",
         {},
         [](Five& all, CInstance*) { Instance_DestroyOnce(all[0]); },
         "0 1 2 3 4 | 1 2 3 4"},
        {"destroys and frees one ahead",
         {},
         [&](Five& all, CInstance*) { release(all[3]); },
         "0 1 2 4 | 0 1 2 4"},
        {"destroys and frees one behind and one ahead",
         {},
         [&](Five& all, CInstance*) {
             // One freed instance lies behind the walk and one is the very next, so neither may be
             // read when the walk moves on.
             release(all[0]);
             release(all[2]);
         },
         "0 1 3 4 | 1 3 4"},
        {"makes forty, frees one ahead and runs the pass inside",
         {},
         [&](Five& all, CInstance*) {
             for (int32_t n = 0; n < 40; ++n) Add(kBase);
             release(all[3]);
             // The inner pass starts after the forty were made and reaches them: 0 1 2 4 5 to 44.
             // The outer pass then resumes with 2 and 4 and stops there, because the forty are
             // newer than its start. The action is already used up, so the inner run of instance 1
             // only records.
             Event_StepPass(0);
         },
         "0 1 0 1 2 4" + fortyMore + " 2 4 | 0 1 2 4" + fortyMore},
        {"deactivates one ahead",
         {},
         [](Five& all, CInstance*) { Instance_SetDeactivated(all[3], true); },
         "0 1 2 4 | 0 1 2 4"},
        {"activates one ahead", [](Five& all) { Instance_SetDeactivated(all[3], true); },
         [](Five& all, CInstance*) { Instance_SetDeactivated(all[3], false); },
         "0 1 2 3 4 | 0 1 2 3 4"},
        {"deactivates one behind and itself",
         {},
         [](Five& all, CInstance* self) {
             // Neither change alters the first pass: instance 0 has already run, and the actor
             // noted its run before acting.
             Instance_SetDeactivated(all[0], true);
             Instance_SetDeactivated(self, true);
         },
         "0 1 2 3 4 | 2 3 4"},
        {"changes itself into the other object",
         {},
         [](Five&, CInstance* self) { Instance_ChangeObjectIndex(self, kOther); },
         "0 1 2 3 4 | 0 1o 2 3 4"},
        {"changes one ahead into the other object",
         {},
         [](Five& all, CInstance*) { Instance_ChangeObjectIndex(all[3], kOther); },
         "0 1 2 3o 4 | 0 1 2 3o 4"},
        {"changes one ahead and the change is applied",
         {},
         [](Five& all, CInstance*) {
             Instance_ChangeObjectIndex(all[3], kOther);
             // Without this call the instance keeps its place in the walk and only runs the other
             // object's handler (2 3o 4). Once the change is applied it is walked with the other
             // object, after the base object's instances (2 4 3o).
             Instance_ApplyObjectChange(all[3]);
         },
         "0 1 2 4 3o | 0 1 2 4 3o"},
        {"asks for another room",
         {},
         [](Five&, CInstance*) { g_PendingRoomChange = 0; },
         "0 1 | 0 1 2 3 4"},
        {"asks for a restart",
         {},
         [](Five&, CInstance*) { g_PendingRoomChange = kRoomChangeRestart; },
         "0 1 | 0 1 2 3 4"},
        {"asks for another room with persistent ones ahead",
         [](Five& all) {
             // Persistence does not help them here, because step is not among the events that
             // persistent instances receive during a room change.
             all[3]->persistent = 1;
             all[4]->persistent = 1;
         },
         [](Five&, CInstance*) { g_PendingRoomChange = 0; }, "0 1 | 0 1 2 3 4"},
        {"destroys every instance of its object",
         {},
         [](Five&, CInstance* self) { Instance_DestroyInstances(self, self, kBase, true); },
         "0 1 | "},
        {"destroys every instance of its object and deletes the object",
         {},
         [](Five&, CInstance* self) {
             Instance_DestroyInstances(self, self, kBase, true);
             // Deletion succeeds even though the walk over this object's instances is still under
             // way, so the walk has to end without needing the object. The next case shows it
             // refused while instances live.
             EXPECT_TRUE(Object_Delete(kBase));
         },
         "0 1 | "},
        {"deletes its object while its instances live",
         {},
         [](Five&, CInstance*) { EXPECT_FALSE(Object_Delete(kBase)); },
         "0 1 2 3 4 | 0 1 2 3 4"},
        {"destroys every instance of its object in a with block",
         {},
         [&](Five&, CInstance* self) {
             // The block also destroys the actor itself, and nothing ahead is left to run.
             with(self, kBase, [](CInstance* each, CInstance*) { Instance_DestroyOnce(each); });
         },
         "0 1 | "},
        {"deactivates the ones ahead and changes the ones behind in a with block",
         {},
         [&](Five&, CInstance* self) {
             with(self, kBase, [](CInstance* each, CInstance* caller) {
                 // Ids rise in the order made, so a higher id than the caller's means ahead in the
                 // walk and a lower one behind. Instances 2 to 4 fall silent at once, and instance
                 // 0 shows its new handler in the second pass.
                 if (each->id > caller->id) Instance_SetDeactivated(each, true);
                 if (each->id < caller->id) Instance_ChangeObjectIndex(each, kOther);
             });
         },
         "0 1 | 0o 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an untouched world. The framework's own SetUp ran before the loop and
        // its TearDown follows it, so calling them in this order keeps the pairs matched.
        TearDown();
        SetUp();
        World_GiveEvent(kBase, EVENT_STEP, 0, kAct);
        // The other object only records, so an instance changed into it is recognisable by its
        // event object.
        World_GiveEvent(kOther, EVENT_STEP, 0, kRecord);
        Object_RebuildEventLists();
        Five all;
        for (int32_t n = 0; n < 5; ++n) all.push_back(Add(kBase));
        // Copied now because some cases free this instance before the log is turned into places.
        const int32_t first = all[0]->id;
        if (c.before) c.before(all);
        // The second of five leaves one instance behind the actor and three ahead.
        s_actor = all[1];
        s_act = [&all, &c](CInstance* self) { c.act(all, self); };

        std::string seen;
        for (int32_t pass = 0; pass < 2; ++pass) {
            s_log.clear();
            Event_StepPass(0);
            // Clears a room change requested by the action, so the second pass shows which
            // instances are still there to receive the event.
            g_PendingRoomChange = kRoomChangeNone;
            if (pass > 0) seen += " | ";
            for (size_t n = 0; n < s_log.size(); ++n) {
                if (n > 0) seen += ' ';
                // The place is the distance from the first id, so instances made by the action
                // count on from 5.
                seen += std::to_string(s_log[n].self - first);
                // The mark goes by the owner of the handler that ran, not by the instance's
                // object. An instance of the child object running the inherited handler therefore
                // appears as a plain 5.
                if (s_log[n].object == kOther) seen += 'o';
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}
