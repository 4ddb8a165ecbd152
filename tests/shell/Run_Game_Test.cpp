// Whole runs of a small game through the process entry: start-up, frames,
// room switches, the end of the game and the passes that run another game.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/GameData_Info.h"
#include "code/Game_LinkRecord.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "gpu/null/GR_NullDevice.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Window.h"
#include "shell/Async_Queue.h"
#include "shell/IO_Main.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Run_StartUp.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"
#include "world/Game_Save.h"
#include "world/Instance_Commands.h"
#include "world/Variable_GameGlobals.h"

namespace fs = std::filesystem;

namespace {

// Rooms by index: rm_title, rm_start, rm_next; the order starts with rm_start.
constexpr int32_t kTitle = 0, kStart = 1, kNext = 2;
// The id given to the one instance placed in rm_start. The recorded steps are compared with it, so
// a courier made afresh under another id in the next room would show up.
constexpr int32_t kCourierId = 100001;
// Steps the courier takes in a room before it moves on. Two rooms are visited before the end, so a
// full default pass records 2 * 2 = 4 steps.
constexpr int32_t kStepsPerRoom = 2;

// One recorded step: the room it ran in and the id of the instance that ran it. The fixture's
// s_window borrows the type for a width and a height.
struct Seen {
    int32_t room;
    int32_t id;
    // Lets EXPECT_EQ compare whole vectors of records in one go.
    bool operator==(const Seen&) const = default;
};

// What the game did, and how the test wants it to end.
int s_creates = 0;
// Filled by the courier's own step, in the order the steps ran. It stays empty in a test that sets
// s_atStep, since that path returns before the recording.
std::vector<Seen> s_steps;
std::vector<std::string> s_passGames;  // the game file of each pass, at its create event
std::vector<bool> s_passLaunched;      // g_LaunchedGame in each pass
// The room change the courier asks for when it is done with rm_next. It counts in the first pass
// alone; later passes end with kRoomChangeEndGame.
int32_t s_endCode = kRoomChangeEndGame;
std::string s_otherGame;  // when set, the first pass runs it and comes back
int s_stepsInRoom = 0;
// The room of the previous step. The create event sets it to -1, which is no room's index, so the
// first step of a pass starts its count from zero.
int32_t s_lastRoom = -1;
// Read by GameData while it builds the file. A test that changes it, or s_debugOff, has to write
// the game again, because SetUp has already written one with the defaults.
FormOptions s_options;        // the game data's options
uint8_t s_debugOff = 1;       // the header's switch of the debugging aids
uint32_t s_windowColour = 0;  // the window's colour at the create event
// A plain function pointer, as is s_atStep, so a lambda stored here cannot capture. That is why
// the tests keep what their lambdas touch in static variables.
void (*s_atCreate)() = nullptr; // what a test looks at as the game starts
void (*s_atStep)() = nullptr;   // a test's own step in place of the courier's

// Runs at each create event of the courier, which happens once per pass and once more after a
// restart. It notes which game is running and resets the step count, so a second pass counts its
// rooms afresh.
void fsl_courier_Create(CInstance*, CInstance*)
{
    // Counted before the test's hook is called, so the hook sees 1 at the first create event and 2
    // at the one after a restart.
    ++s_creates;
    s_windowColour = Window_GetColour();
    if (s_atCreate != nullptr) s_atCreate();
    s_passGames.push_back(Runner_GameFilePath());
    s_passLaunched.push_back(g_LaunchedGame);
    s_stepsInRoom = 0;
    s_lastRoom = -1;
}

// Drives the default game: two steps in rm_start, a move to rm_next, two steps there, then the end
// or the other game. With s_atStep set, none of this happens and the test's step must ask for the
// end itself.
void fsl_courier_Step(CInstance* self, CInstance*)
{
    if (s_atStep != nullptr) {
        s_atStep();
        return;
    }
    s_steps.push_back({g_CurrentRoomIndex, self->id});
    // The count restarts when the room differs from the last step's. In rm_start it goes 1, 2 and
    // asks for the move; the first step in rm_next puts it back to 0, and it goes 1, 2 again.
    if (g_CurrentRoomIndex != s_lastRoom) s_stepsInRoom = 0;
    s_lastRoom = g_CurrentRoomIndex;
    if (++s_stepsInRoom < kStepsPerRoom) return;
    if (g_CurrentRoomIndex == kStart) {
        Room_RequestGoto(kNext);
    } else if (!s_otherGame.empty() && g_FirstPass) {
        // The last value is the running game's own path, which the test later sees as the third
        // pass. The g_FirstPass condition keeps the first game from starting the other one again
        // once it is back, which would go round without end.
        Run_RequestOtherGame({s_otherGame, "/save/other/", "/save/first/", Runner_GameFilePath()});
    } else {
        // In a later pass the end is the plain one whatever s_endCode holds, so the run can
        // finish.
        g_PendingRoomChange = g_FirstPass ? s_endCode : kRoomChangeEndGame;
    }
}

// Native functions under the names that GameData writes as its code entries. The names must agree
// in both places for the courier's events to reach these functions.
LinkCodeEntry s_codeTable[] = {
    {"fsl_courier_Create", {fsl_courier_Create}},
    {"fsl_courier_Step", {fsl_courier_Step}},
};

// Installed with Runner_SetLinkRecordInit before a run. The record gets a pointer to s_codeTable,
// which has static storage and so outlives every pass.
void FillRecord(GameLinkRecord* record)
{
    record->codeCount = int32_t(std::size(s_codeTable));
    record->codeTable = s_codeTable;
}

// Builds the bytes of a game with three rooms and one persistent object. Besides its parameters it
// reads s_options and s_debugOff, so those have to be set before the call.
std::vector<uint8_t> GameData(bool withRoomOrder = true, uint32_t infoFlags = 0)
{
    FormWriter form;
    FormGen8 header;
    header.width = 320;
    header.height = 240;
    header.infoFlags = infoFlags;
    header.debugOff = s_debugOff;
    // Without an order the file still holds its three rooms, but the run has none to start in. The
    // roomless tests rely on that.
    if (withRoomOrder) header.roomOrder = {kStart, kNext, kTitle};
    form.AddGEN8(header);
    form.AddOPTN(s_options);
    FormCode code;
    // One block holding four zeros is enough here: what the tests watch is the functions of
    // s_codeTable, tied to these entries by name.
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_courier_Create", 0}, {"fsl_courier_Step", 0}};
    form.AddCODE(code);
    FormObject courier;
    courier.name = "obj_courier";
    // Carries the courier from rm_start into rm_next. No instance is placed in rm_next, so without
    // this no step would run there and nothing would ask for the end.
    courier.persistent = true;
    // Leads to code entry 0, the create function; the list at 3 leads to entry 1, the step
    // function. The numbers follow the order of code.entries above.
    courier.events[0] = {{0, {0}}};
    courier.events[3] = {{0, {1}}};
    form.AddOBJT({courier});
    FormRoom title, start, next;
    title.name = "rm_title";
    start.name = "rm_start";
    next.name = "rm_next";
    FormRoomInstance placed;
    placed.id = kCourierId;
    // The courier is placed in rm_start alone, so a create event in another room would mean it was
    // made a second time.
    start.instances = {placed};
    // The order of this list gives the rooms their indices and must agree with kTitle, kStart and
    // kNext.
    form.AddROOM({title, start, next});
    form.AddSTRG();
    return form.Finish();
}

// Gives the place of the first occurrence of each line, searching from the start of the text every
// time. A line that is not there gives npos, which the caller has to rule out before it compares
// places, as npos is larger than any real position.
std::vector<size_t> Positions(const std::string& text, const std::vector<std::string>& lines)
{
    std::vector<size_t> found;
    for (const std::string& line : lines) found.push_back(text.find(line));
    return found;
}

// Gives each test a fresh folder with a default game in it, a clock that moves by itself, captured
// consoles and a main window that is only pretended. It also puts the process-wide settings back,
// since all tests here share one process and its globals.
class RunGame : public testing::Test {
protected:
    // Resets what the previous test may have left in the file's variables. s_stepsInRoom and
    // s_lastRoom are not among them because the create event resets both.
    void SetUp() override
    {
        m_switches = g_RunnerSwitches;
        m_headless = g_Headless;
        s_creates = 0;
        s_steps.clear();
        s_passGames.clear();
        s_passLaunched.clear();
        s_endCode = kRoomChangeEndGame;
        s_otherGame.clear();
        s_options = FormOptions{};
        s_debugOff = 1;
        s_windowColour = 0;
        s_atCreate = nullptr;
        s_atStep = nullptr;
        // Every read of the clock moves it on, so the frame waits end without wall time.
        clock.SetStep(1000);
        // Stands in for the creation of the main window: it notes the size asked for and reports
        // success, so no window opens. The lambda has no captures, which is why s_window is a
        // static member.
        g_RunServices.createMainWindow = [](int32_t width, int32_t height) {
            s_window = {width, height};
            return true;
        };
        Runner_SetLinkRecordInit(FillRecord);
        // Has to follow the resets of s_options and s_debugOff above, since the file takes its
        // values from them.
        m_game = WriteGame("courier.fgd");
    }
    // Takes out the test's hooks and link record and restores the switches, which the command line
    // of a run may have changed, so the next test starts from the same state.
    void TearDown() override
    {
        Runner_SetLinkRecordInit(nullptr);
        g_RunServices = RunServices{};
        g_RunnerSwitches = m_switches;
        g_Headless = m_headless;
        g_ErrorExitCode = 0;
        g_LaunchedGame = false;
        g_ObjectModelFlag = false;
    }

    // Writes a game into the test's folder and returns its path, ready for "-game". Using a name
    // again replaces the earlier file.
    std::string WriteGame(const std::string& name, bool withRoomOrder = true, uint32_t infoFlags = 0)
    {
        return m_folder.Write(name, GameData(withRoomOrder, infoFlags));
    }

    int Run(std::vector<std::string> arguments) { return Run_MainWith(std::move(arguments)); }

    // The size passed to the pretended window: room holds the width and id the height.
    static inline Seen s_window{0, 0};
    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder m_folder{"run_game"};
    // The path of the default game, written by SetUp.
    std::string m_game;

private:
    // The settings found before the test, put back by TearDown.
    RunnerSwitches m_switches;
    bool m_headless = false;
};

TEST_F(RunGame, StartsInTheFirstRoomOfTheOrderCarriesTheCourierAndEndsCleanly)
{
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();

    // Lines the start-up writes to the trace console, listed in the order they must appear.
    const std::vector<size_t> steps =
        Positions(trace.Text(), {"Create Error Form\n", "Get Resolution\n", "Create Window\n",
                                 "Init Graphics\n", "IO Init\n", "Process Messages\n", "Splash!\n",
                                 "Start Frame\n", "Part Create Textures\n",
                                 "Debug Init Remote Interface\n", "VM Init\n",
                                 "Create Score Form\n", "Create Load Form\n", "Do The Work\n",
                                 "PrepareGame()\n", "Run_Start\n"});
    // Each place is checked against npos before it is compared with the one before it, so a
    // missing line fails under its own number instead of as a wrong order.
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_NE(steps[i], std::string::npos) << "step " << i << "\n" << trace.Text();
        if (i > 0) {
            EXPECT_LT(steps[i - 1], steps[i]) << "step " << i;
        }
    }
    // The width from the game's header, 320, passed on unchanged; id below holds the height, 240.
    EXPECT_EQ(s_window.room, 320);
    EXPECT_EQ(s_window.id, 240);

    EXPECT_EQ(s_creates, 1) << "the carried courier is not made again";
    // Two steps in each of the first two rooms of the order, under the same id. rm_title comes
    // third and is not reached, as the courier ends the game in rm_next.
    const std::vector<Seen> expected = {{kStart, kCourierId}, {kStart, kCourierId},
                                        {kNext, kCourierId}, {kNext, kCourierId}};
    EXPECT_EQ(s_steps, expected);
    EXPECT_FALSE(g_GameRunning);
}

// With the object model the shutdown releases the script objects itself: the
// courier carried out of the last room and the global object go once each.
TEST_F(RunGame, WithTheObjectModelEveryObjectIsFreedOnce)
{
    // The same game with the object model flag in its header, written under another name beside
    // the default one.
    const std::string game = WriteGame("object_model.fgd", true, kInfoObjectModel);
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", game}), 0) << debug.Text();
    // An object that outlived the shutdown would still be counted here.
    EXPECT_EQ(g_ObjectTable.count, 0);
}

// The game reads its level file from beside the game file and leaves it open
// with a change: the end of the game writes it to the save area.
TEST_F(RunGame, AnIniFileLeftOpenIsWrittenToTheSaveAreaAtTheEnd)
{
    static double s_stars = 0;
    fs::create_directories(m_folder.Join("levels"));
    m_folder.Write("levels/zone.ini", "[zone]\nstars=2\n");
    SaveArea_SetFolder(m_folder.Join("save"));
    // Opens the file, reads 2, writes 3 and leaves the file open, so the end of the game has to do
    // the writing. The -1 is the value for a missing key; s_stars being 2 shows the file was found
    // and read.
    s_atCreate = [] {
        Ini_Open("levels/zone.ini");
        s_stars = Ini_ReadReal("zone", "stars", -1);
        Ini_WriteReal("zone", "stars", s_stars + 1);
    };
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    SaveArea_SetFolder("");
    EXPECT_EQ(s_stars, 2);
    EXPECT_EQ(Ini_Current(), nullptr);
    // 2 + 1 is written back as a quoted number with six decimals and with \r\n line ends. The
    // check further down shows that the file beside the game keeps its old text.
    EXPECT_EQ(TempFolder::Read(m_folder.Join("save/levels/zone.ini")),
              "[zone]\r\nstars=\"3.000000\"\r\n");
    EXPECT_EQ(TempFolder::Read(m_folder.Join("levels/zone.ini")), "[zone]\nstars=2\n");
}

// "-profiledump" with a bare name, in a game with its debugging aids on: the
// report lands in the save area at the end of the run, naming the game and
// the phases that ran.
TEST_F(RunGame, AProfileDumpIsWrittenToTheSaveAreaAtTheEnd)
{
    s_debugOff = 0;
    // SetUp wrote this file while s_debugOff was 1. Writing it again under the same name puts the
    // new header value in the game that is run.
    m_game = WriteGame("courier.fgd");
    SaveArea_SetFolder(m_folder.Join("save"));
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game, "-profiledump", "profile.txt", "0"}), 0)
        << debug.Text();
    SaveArea_SetFolder("");
    const std::string report = TempFolder::Read(m_folder.Join("save/profile.txt"));
    // With a start position of 0, rfind can match at the very beginning and nowhere else, so this
    // checks how the report starts without searching the rest.
    EXPECT_EQ(report.rfind(m_game + " (Win32)\nFrame Count:", 0), 0u) << report;
    for (const char* phase : {"[DoAStep]", "[HandleStep]", "[UpdateActiveLists]", "[SoundTick]"})
        EXPECT_NE(report.find(phase), std::string::npos) << phase << "\n" << report;
}

TEST_F(RunGame, TheWindowTakesTheColourOfTheGameOptions)
{
    // Set before the game is written, because GameData copies the options into the file. The
    // colour is read back at the create event, when the window should already have it.
    s_options.windowColour = 0x336699;
    const std::string game = WriteGame("coloured.fgd");
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", game}), 0) << debug.Text();
    EXPECT_EQ(s_windowColour, 0x336699u);
}

// The first create event sets an additive blend and asks for a restart. The second must find the
// default blend again, then changes the device directly; the step that follows must find the
// device corrected.
TEST_F(RunGame, GpuStatesStartAfreshAfterARestartAndReachTheDeviceEveryStep)
{
    static uint32_t s_blend[2];
    static uint32_t s_alphaBlendAtStep;
    s_atCreate = [] {
        // s_creates is already raised when the hook runs, so 1 means the start before the restart.
        if (s_creates == 1) {
            GR_SetBlendMode(1); // additive
            g_PendingRoomChange = kRoomChangeRestart;
            return;
        }
        // Read from the cache after the restart. Had the additive mode survived, these would not
        // both be the defaults checked below.
        s_blend[0] = GR_RenderState_Get(kGR_RS_SrcBlend);
        s_blend[1] = GR_RenderState_Get(kGR_RS_DestBlend);
        // The device loses a state behind the cache's back.
        GR_Device()->SetRenderState(kGR_RS_AlphaBlend, 0);
    };
    s_atStep = [] {
        // Reads the device's own value and not the cache's, which would not show the change made
        // behind its back. The cast to a reference throws if the device is of another type.
        s_alphaBlendAtStep =
            dynamic_cast<CNullDevice&>(*GR_Device()).renderStates[kGR_RS_AlphaBlend];
        g_PendingRoomChange = kRoomChangeEndGame;
    };
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    ASSERT_EQ(s_creates, 2);
    // With the next check this is the default pair, 5 and 6, in place of the additive one set
    // before the restart.
    EXPECT_EQ(s_blend[0], 5u) << "source alpha";
    EXPECT_EQ(s_blend[1], 6u) << "inverse source alpha";
    // The create event put 0 in the device; a 1 here means the state was sent again before the
    // step ran.
    EXPECT_EQ(s_alphaBlendAtStep, 1u);
}

// The byte offsets of a hook table's empty members. A table holds nothing but
// function pointers, so it is read slot by slot.
template <typename Table> std::set<size_t> EmptyHooks(const Table& table)
{
    using Hook = void (*)();
    // Guards the walk below: the size must be a whole number of pointers, so the last slot ends
    // exactly where the table does. It cannot tell whether the members really are function
    // pointers; that remains a rule for the tables passed in.
    static_assert(std::is_standard_layout_v<Table> && sizeof(Table) % sizeof(Hook) == 0);
    std::set<size_t> empty;
    // Goes from slot to slot. With pointers of 8 bytes, a table of three hooks is read at 0, 8 and
    // 16, and an empty second hook gives the set {8}.
    for (size_t offset = 0; offset < sizeof(Table); offset += sizeof(Hook)) {
        Hook hook = nullptr;
        // The members have differing function types, so the bytes are copied into a pointer
        // instead of being read through a cast one.
        std::memcpy(&hook, reinterpret_cast<const unsigned char*>(&table) + offset, sizeof hook);
        if (hook == nullptr) empty.insert(offset);
    }
    return empty;
}

// The hooks found empty whose owner is not in the list of those not built yet.
template <typename Table>
std::vector<size_t> EmptyBuiltHooks(const Table& table, const std::set<size_t>& notBuilt)
{
    // Offsets arrive in rising order from the set, so a failed check prints them in the order of
    // the table's members.
    std::vector<size_t> empty;
    for (size_t offset : EmptyHooks(table))
        if (!notBuilt.contains(offset)) empty.push_back(offset);
    return empty;
}

// Compares each hook table, as it stands when the game starts, with a list of hooks that may be
// empty. A new hook that nobody fills fails the test until it is filled or listed. A listed hook
// that has been filled passes too, so the lists are not kept short by the test.
TEST_F(RunGame, AfterStartUpNoHookIsEmptyWhoseOwnerIsBuilt)
{
    // The tables as the game starts, after the whole start-up.
    static RunServices s_run;
    static RunFrameServices s_frame;
    static IOServices s_io;
    static ErrorServices s_error;
    static OptionServices s_option;
    static ConstantServices s_constant;
    static GlobalVariableServices s_variable;
    static WindowCameraServices s_camera;
    // Copies are taken at the create event because the checks run after the shutdown, when the
    // tables need not be the same.
    s_atCreate = [] {
        s_run = g_RunServices;
        s_frame = g_RunFrameServices;
        s_io = g_IOServices;
        s_error = g_ErrorServices;
        s_option = g_OptionServices;
        s_constant = g_ConstantServices;
        s_variable = g_GlobalVariableServices;
        s_camera = g_WindowCameraServices;
    };
    // A run that fails before the create event would leave the copies unfilled, so the test stops
    // here instead of reporting hooks that were not looked at.
    ASSERT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();

    // The hooks whose owners are not built yet, by table.
    using R = RunServices;
    // Offsets are used because EmptyHooks knows the members only by their place; offsetof keeps
    // the list right when members move.
    const std::set<size_t> run = {offsetof(R, initControls),
                                  offsetof(R, freeParticles),
                                  offsetof(R, clearPaths),
                                  offsetof(R, resetHighscores),
                                  offsetof(R, registerCameraBuiltins),
                                  offsetof(R, createVirtualButtons),
                                  offsetof(R, resetDebuggerState),
                                  offsetof(R, showSplash),
                                  offsetof(R, debuggerWaiting),
                                  offsetof(R, initProfiler),
                                  offsetof(R, runExtensionInits),
                                  offsetof(R, runExtensionFinals),
                                  offsetof(R, stopAllSounds),
                                  offsetof(R, quitSoundHardware),
                                  offsetof(R, freeGestures),
                                  offsetof(R, freeDataStructures),
                                  offsetof(R, freeMakerServices),
                                  offsetof(R, closeNetworkSlots),
                                  offsetof(R, shutdownSteam),
                                  offsetof(R, saveHighscores),
                                  offsetof(R, freeMotionGrids),
                                  offsetof(R, freeVertexFormats),
                                  offsetof(R, reportDisplayStats),
                                  offsetof(R, freeBackgrounds),
                                  offsetof(R, freeFonts),
                                  offsetof(R, freeTimeLines),
                                  offsetof(R, freeSounds),
                                  offsetof(R, stopProfiler)};
    using F = RunFrameServices;
    // The same kind of list for the hooks used while frames run.
    const std::set<size_t> frame = {offsetof(F, beginProfilerFrame),
                                    offsetof(F, endProfilerFrame),
                                    offsetof(F, advanceMemoryFrame),
                                    offsetof(F, profilerOverhead),
                                    offsetof(F, memoryReport),
                                    offsetof(F, beginMarker),
                                    offsetof(F, endMarker),
                                    offsetof(F, soundTick),
                                    offsetof(F, drawVirtualButtons),
                                    offsetof(F, postGamepadsDiscovered),
                                    offsetof(F, debuggerUpdate),
                                    offsetof(F, carryOutGameLoad),
                                    offsetof(F, serviceTick),
                                    offsetof(F, moveLayers),
                                    offsetof(F, pollNetwork),
                                    offsetof(F, updateParticles),
                                    offsetof(F, sendUsageReport),
                                    offsetof(F, stepPhysicsWorld),
                                    offsetof(F, clearEffectParticles),
                                    offsetof(F, clearVirtualButtonPresses),
                                    offsetof(F, startRoomLayersAndViews)};
    using I = IOServices;
    const std::set<size_t> io = {
        offsetof(I, playbackReadFrame), offsetof(I, recordWriteFrame),
        offsetof(I, pollGamepads),      offsetof(I, updateVirtualButtons),
        offsetof(I, openRecordFile),    offsetof(I, endGamepads),
        offsetof(I, closeRecordFile),   offsetof(I, releaseVirtualButtons)};
    using E = ErrorServices;
    const std::set<size_t> error = {offsetof(E, debugIsConnected), offsetof(E, debugPauseLoop),
                                    offsetof(E, timeLineGetName), offsetof(E, vmGetPosition),
                                    offsetof(E, vmStopFrame)};
    using C = ConstantServices;
    // Lookups for kinds of resource; a lookup that is not listed here must be filled.
    const std::set<size_t> constant = {offsetof(C, soundFind),      offsetof(C, audioFind),
                                       offsetof(C, backgroundFind), offsetof(C, pathFind),
                                       offsetof(C, fontFind),       offsetof(C, timeLineFind),
                                       offsetof(C, shaderFind)};
    using V = GlobalVariableServices;
    const std::set<size_t> variable = {offsetof(V, backgroundSize), offsetof(V, dateNow)};
    using W = WindowCameraServices;
    const std::set<size_t> camera = {offsetof(W, viewProjection),
                                     offsetof(W, inverseViewProjection)};

    // A typed empty vector to compare with: a bare {} cannot be given to EXPECT_EQ. A failure
    // prints the offsets, which have to be matched to members by hand.
    const std::vector<size_t> none;
    EXPECT_EQ(EmptyBuiltHooks(s_run, run), none) << "RunServices: byte offsets of empty hooks";
    EXPECT_EQ(EmptyBuiltHooks(s_frame, frame), none) << "RunFrameServices";
    EXPECT_EQ(EmptyBuiltHooks(s_io, io), none) << "IOServices";
    EXPECT_EQ(EmptyBuiltHooks(s_error, error), none) << "ErrorServices";
    // No exceptions here: each option hook has to be filled.
    EXPECT_EQ(EmptyBuiltHooks(s_option, {}), none) << "OptionServices";
    EXPECT_EQ(EmptyBuiltHooks(s_constant, constant), none) << "ConstantServices";
    EXPECT_EQ(EmptyBuiltHooks(s_variable, variable), none) << "GlobalVariableServices";
    EXPECT_EQ(EmptyBuiltHooks(s_camera, camera), none) << "WindowCameraServices";
}

// What the device, the batcher and the textures had taken as the game started.
struct GraphicsTaken {
    // The defaults are the expected result of a run with no switches or options, so each case
    // below names just the fields that differ.
    bool alternateSync = false, vblank = false, software = false, manualClears = false;
    bool vanilla = false, onDemand = false, compressed = false;
    int method = 0;
    bool operator==(const GraphicsTaken&) const = default;
};
// Outside the test so that the captureless lambda can fill it.
GraphicsTaken s_taken;

// Runs one game per case and compares what the graphics code took. A switch goes before the
// option: VertexBufferMethod=2 alone gives kVertexBufferNone, but together with "-multivb" it
// gives kVertexBufferMultiple.
TEST_F(RunGame, SwitchesAndOptionsReachTheDeviceTheBatcherAndTheTextures)
{
    s_atCreate = [] {
        const GR_DeviceContext& d = g_GRDevice;
        s_taken = {d.alternateSync, d.waitForVBlank,    d.softwareVertices,   d.manualClears,
                   d.vanillaGfx,    Texture_OnDemand(), Texture_Compressed(), GR_Batch_GetMethod()};
    };
    // The switches go on the command line and the option line into options.ini; either may be
    // empty.
    struct Case {
        std::vector<std::string> switches;
        const char* windows; // the [Windows] section of options.ini
        GraphicsTaken taken;
    } cases[] = {
        {{"-manualvsync"}, "", {.alternateSync = true, .vblank = true}},
        {{}, "AlternateSyncMethod=1", {.alternateSync = true, .vblank = true}},
        {{"-software"}, "", {.software = true}},
        {{"-intel"}, "", {.manualClears = true}},
        {{"-vanillaGFX"}, "", {.vanilla = true}},
        {{"-multivb"}, "VertexBufferMethod=2", {.method = kVertexBufferMultiple}},
        {{"-novb"}, "", {.method = kVertexBufferNone}},
        {{}, "VertexBufferMethod=2", {.method = kVertexBufferNone}},
        {{"-compresstextures"}, "", {.compressed = true}},
        {{}, "CreateTexturesOnDemand=1", {.onDemand = true}},
        // Last, so the settings are back at their defaults for what follows.
        {{}, "", {}},
    };
    for (const Case& c : cases) {
        // Switches set by the case before would otherwise still hold, as TearDown restores them
        // only after the whole loop.
        g_RunnerSwitches = RunnerSwitches{};
        // Overwrites the result of the previous case, so a run that does not reach the create
        // event is not judged by old values. The -1 differs from the default method of 0 expected
        // by the last case.
        s_taken = {.method = -1};
        // Lies beside the game file and is replaced for each case, so an option does not carry
        // over to the next one.
        m_folder.Write("options.ini", std::string("[Windows]\n") + c.windows + "\n");
        std::vector<std::string> arguments = {"orbit-courier", "-headless", "-game", m_game};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        // Names the case in a failure message by its option line and first switch.
        const std::string name = c.windows + std::string(c.switches.empty() ? "" : c.switches[0]);
        EXPECT_EQ(Run(arguments), 0) << name << "\n" << debug.Text();
        EXPECT_TRUE(s_taken == c.taken) << name;
    }
}

TEST_F(RunGame, ARelativeGameNameIsMadeAbsolute)
{
    const fs::path saved = fs::current_path();
    // Makes the bare file name resolve to the game in the test's folder.
    fs::current_path(m_folder.path);
    const int status = Run({"orbit-courier", "-headless", "-game", "courier.fgd"});
    // Put back before the checks, so the working directory is right again whatever they find and
    // the folder is no longer in use when it is removed.
    fs::current_path(saved);
    EXPECT_EQ(status, 0) << debug.Text();
    // The game sees the full path although the command line gave the name alone.
    EXPECT_EQ(s_passGames, (std::vector<std::string>{m_game}));
}

TEST_F(RunGame, AnErrorEndGivesAFailingStatus)
{
    s_endCode = kRoomChangeErrorEnd;
    EXPECT_NE(Run({"orbit-courier", "-headless", "-game", m_game}), 0);
    // All four steps ran, so the failing status comes from how the game ended and not from a start
    // that went wrong.
    EXPECT_EQ(s_steps.size(), size_t(2 * kStepsPerRoom));
}

// Three ways to have nothing to run: a named file that is missing, no file named at all, and a
// game without a room order.
TEST_F(RunGame, WithoutAGameToRunTheRunFailsWithAMessage)
{
    const std::string missing = m_folder.Join("missing.fgd");
    EXPECT_NE(Run({"orbit-courier", "-headless", "-game", missing}), 0);
    EXPECT_NE(debug.Text().find("Unable to find game!!: " + missing), std::string::npos)
        << debug.Text();

    // The next run is expected to print the same words, so the earlier text is cleared; otherwise
    // the search would find the first message.
    debug.console.text.clear();
    EXPECT_NE(Run({"orbit-courier", "-headless"}), 0) << "nothing beside the executable";
    EXPECT_NE(debug.Text().find("Unable to find game!!"), std::string::npos) << debug.Text();

    debug.console.text.clear();
    const std::string roomless = WriteGame("roomless.fgd", false);
    EXPECT_NE(Run({"orbit-courier", "-headless", "-game", roomless}), 0) << "no room to run";
    EXPECT_NE(debug.Text().find("The game has no room to start in."), std::string::npos)
        << debug.Text();
    // The three runs stopped before the courier was made.
    EXPECT_EQ(s_creates, 0);
}

TEST_F(RunGame, AHeadlessRunThatCannotStartSaysWhyOnceOnStandardError)
{
    const std::string missing = m_folder.Join("missing.fgd");
    // Six bytes: the four letters and half of the four-byte size word that starts at byte 4, which
    // is the place the expected message names.
    const std::string damaged = m_folder.Write("damaged.fgd", std::vector<uint8_t>{'F', 'O', 'R', 'M', 1, 0});
    const std::string roomless = WriteGame("roomless.fgd", false);
    // A reader's refusal: what the debug output says is said here too.
    FormWriter overfull;
    Form_AddGameHead(overfull, 64, 64);
    // A count of 9, low byte first, with nothing after it, so the objects it promises cannot fit
    // the chunk.
    overfull.AddRaw("OBJT", {9, 0, 0, 0});
    const std::string objects = m_folder.Write("objects.fgd", overfull.Finish());
    FormWriter twice;
    Form_AddGameHead(twice, 64, 64);
    // The chunk is valid by itself; adding it twice is what the reader refuses.
    twice.AddRaw("DAFL", {});
    twice.AddRaw("DAFL", {});
    const std::string repeated = m_folder.Write("repeated.fgd", twice.Finish());
    const struct {
        std::string game;
        std::string said;
    } cases[] = {
        {missing, "The game data cannot be read: " + missing + "\n"},
        {damaged, "The game data is damaged and cannot be read (" + damaged +
                      "): game data: the data ends inside the FORM size word at byte 4\n"},
        {objects, "The game data is damaged and cannot be read (" + objects +
                      "): OBJT: 9 objects do not fit the chunk at byte 236\n"},
        {repeated, "The game data is damaged and cannot be read (" + repeated +
                       "): game data: chunk DAFL at 232: the data gives this chunk twice at byte 240\n"},
        // No step gave a reason there: the end of the run points at the log.
        {roomless, "The game could not be started: see the debug output (-debugoutput <file>).\n"},
    };
    // The whole of the standard error text is compared, so a reason given twice, or any further
    // line, fails as much as a missing one.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_NE(Run({"orbit-courier", "-headless", "-game", c.game}), 0) << c.game;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.game;
    }
}

// Whether draw events run is part of a saved game: a load brings back the
// setting it was saved with.
TEST_F(RunGame, ALoadBringsBackWhetherDrawEventsRun)
{
    static int s_stepsTaken;
    static bool s_drawEnabledAfterLoad;
    // Set here as well, because the static's first value is given once per process and the test
    // may be repeated. The flag below starts as true, the opposite of what is expected, so a
    // second step that did not run is noticed.
    s_stepsTaken = 0;
    s_drawEnabledAfterLoad = true;
    // The first step saves with drawing off, turns it on and queues the load; the second looks at
    // the flag. Were the load to leave it alone, the second step would find true. A failed
    // ASSERT_TRUE leaves only the lambda, and the next step still ends the game.
    s_atStep = [] {
        if (++s_stepsTaken == 1) {
            g_DrawEnabled = false;
            const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
            ASSERT_TRUE(Game_SaveToBuffer(Buffer_FromIndex(index)));
            // Takes the buffer back to the first byte of the save before the load is queued.
            Buffer_FromIndex(index)->Seek(eBuffer_SeekStart, 0);
            g_DrawEnabled = true;
            ASSERT_TRUE(Game_QueueLoad(index));
            return;
        }
        s_drawEnabledAfterLoad = g_DrawEnabled;
        g_PendingRoomChange = kRoomChangeEndGame;
    };
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    // The counter belongs to the test and not to the saved game, so the load does not set it back
    // and the second step is known as such.
    EXPECT_EQ(s_stepsTaken, 2);
    EXPECT_FALSE(s_drawEnabledAfterLoad);
}

// The closing of every file at the game's end also empties the asynchronous
// request list; what is left there is freed, never delivered.
TEST_F(RunGame, ClosingEveryFileAtTheEndEmptiesTheRequestList)
{
    static void (*s_closeOpenFiles)();
    // Takes the hook as the start-up installed it, so that it can be called by hand once the run
    // is over.
    s_atCreate = [] { s_closeOpenFiles = g_RunServices.closeOpenFiles; };
    ASSERT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    ASSERT_NE(s_closeOpenFiles, nullptr);

    // Handed over to the queue, so the test does not delete it; emptying the list frees it.
    auto* group = new BufferAsyncGroup;
    group->save = true;
    ASSERT_GE(g_BufferAsyncServices.queue(group), 0);
    // Shows that something is waiting. With an empty list the check after the close would prove
    // nothing.
    ASSERT_NE(Async_RequestList, nullptr);
    s_closeOpenFiles();
    EXPECT_EQ(Async_RequestList, nullptr);
    Async_Free();
}

TEST_F(RunGame, RunningAnotherGameComesBackToTheFirst)
{
    // Quotes and blanks in the path must neither split it nor add switches.
    s_otherGame = WriteGame("other \"quoted\" -exit x.fgd");
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();

    // Three passes: the first game, the other one, then the first again. The last ends at once in
    // the normal way, because g_FirstPass is false by then.
    EXPECT_EQ(s_passGames, (std::vector<std::string>{m_game, s_otherGame, m_game}));
    // The middle pass is the one that counts as launched; the flag has to be down again when the
    // first game returns.
    EXPECT_EQ(s_passLaunched, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(g_FirstPass);
}

TEST_F(RunGame, AHeadlessRunDrawsOnTheNullDeviceWithNoWindow)
{
    g_RunServices.createMainWindow = nullptr;  // the main window's own creation
    static bool s_window, s_device;
    // Both start as the opposite of what is expected, so the test also fails if the hook below is
    // not called.
    s_window = true;
    s_device = false;
    // A hook that is otherwise empty serves as a look into the start-up, at a point where the
    // device should exist. It returns true to report success.
    g_RunServices.runExtensionInits = [] {
        s_window = Window_Handle() != nullptr;
        s_device = GR_Device() != nullptr;
        return true;
    };
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    EXPECT_FALSE(s_window);
    EXPECT_TRUE(s_device);
    EXPECT_EQ(GR_Device(), nullptr) << "released at shutdown";
    Window_ResetForTests();
}

// A signal to end (SIGTERM, Ctrl+C) reaches the game as the system's quit event
// once the audio layer has started the event queue. With no window the run
// still ends at the next pump, normally: files left open are written.
TEST_F(RunGame, AQuitWithNoWindowEndsTheRunNormally)
{
    // Takes out the pretended window from SetUp, so the real creation is used with "-headless".
    g_RunServices.createMainWindow = nullptr;  // the main window's own creation
    // A counter that hides the file's s_steps, the list of recorded steps, within this test.
    static int s_steps;
    s_steps = 0;
    SaveArea_SetFolder(m_folder.Join("save"));
    // Leaves a changed file open, as proof that the run went through its normal end and was not
    // cut off.
    s_atCreate = [] {
        Ini_Open("level.ini");
        Ini_WriteReal("zone", "stars", 1);
    };
    s_atStep = [] {
        if (++s_steps == 1) {
            // Set before the device listing starts the audio layer, so no sound hardware is
            // needed. The last argument, 0, keeps a driver that the environment already names.
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            std::vector<std::string> devices;
            ASSERT_TRUE(Platform_AudioListDevices(devices));
            // Must come after the listing, which brings up the event queue that the quit is pushed
            // to.
            ASSERT_TRUE(Platform_Window_PushTestQuit());
        }
        // Without the quit the game would run on: it ends itself soon after.
        if (s_steps >= 4) g_PendingRoomChange = kRoomChangeEndGame;
    };
    EXPECT_EQ(Run({"orbit-courier", "-headless", "-game", m_game}), 0) << debug.Text();
    SaveArea_SetFolder("");
    // Without the quit the count would reach 4, where the step ends the game itself, so 1 tells
    // the two endings apart.
    EXPECT_EQ(s_steps, 1) << "the quit ends the run at the pump after the step";
    EXPECT_EQ(TempFolder::Read(m_folder.Join("save/level.ini")), "[zone]\r\nstars=\"1.000000\"\r\n");
    Window_ResetForTests();
}

}  // namespace
