// The embedded game run whole from its first room: the start object's first
// values, the player's settings as the save area holds them (and what a file
// this game did not write does), and the way on to the start menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "code/Variable_Global.h"
#include "data/Ini_Main.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/Timing.h"
#include "game/EmbeddedRun.h"
#include "game/Menu_Records.h"
#include "game/ShipLevel.h"
#include "game/Start_Common.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Room_Main.h"

using namespace ship_game;

namespace {

constexpr int32_t kFrameLimit = 200;
constexpr double kDsTypeGrid = 5;

std::function<bool(int32_t frame)> s_watch;  // false ends the run
int32_t s_frame = 0;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    const int32_t frame = s_frame++;
    if (frame > kFrameLimit || !s_watch(frame)) g_PendingRoomChange = kRoomChangeEndGame;
}

std::string Text(int32_t global)
{
    return Game_ToText(Access_Global(global));
}

// A save file the start meets, and what a player's game then reads from it.
struct SaveRead {
    const char* section;
    const char* key;
    double want;
};
struct SaveCase {
    const char* name;
    const char* file;  // "options" or a records file
    std::string bytes;
    std::vector<SaveRead> reads;
    std::optional<std::string> kept = {};  // the file after the start, when the start drops a line
};

class GameStart : public testing::Test {
protected:
    void TearDown() override { s_watch = nullptr; }
    int Run()
    {
        s_frame = 0;
        clock.SetStep(1000);
        return RunEmbedded(EndFrame, folder);
    }
    std::string OptionsPath() const { return folder.Join("save") + "/options"; }
    void WriteOptions(const std::string& bytes)
    {
        std::filesystem::create_directories(folder.Join("save"));
        std::FILE* file = std::fopen(OptionsPath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // The settings the start read, by global, once the start menu is reached.
    struct Settings {
        double musicPlay = -1, musicVolume = -1, controlsType = -1, zoomToggle = -1, panToggle = -1;
        bool reachedMenu = false;
    };
    // Starts over a save area holding only the case's file and checks what
    // the start leaves of it.
    void StartWith(const SaveCase& c);
    Settings StartAndRead()
    {
        Settings seen;
        s_watch = [&](int32_t) {
            if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
            seen = {Access_GlobalReal(gv::music_play), Access_GlobalReal(gv::music_volume),
                    Access_GlobalReal(gv::controls_type), Access_GlobalReal(gv::zoom_toggle),
                    Access_GlobalReal(gv::pan_toggle), true};
            return false;
        };
        EXPECT_EQ(Run(), 0) << errors.Take();
        return seen;
    }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"game_start"};
};

} // namespace

// A first start: the game's first values are set, every setting has its
// default, nothing is written to the save area, the start object is gone and
// the next room of the order, the start menu, is reached after one step. No
// records server is configured: the debug console says so once.
TEST_F(GameStart, AFirstStartSetsTheGlobalsAndMovesOnToTheStartMenu)
{
    struct Seen {
        int32_t roomAtStart = -1, menuFrame = -1, startObjects = -1;
        std::string version, mode, keymap, files[4];
        double reals[16] = {};
        double levelcount[6] = {};
        bool boardIsGrid = false, noSocket = false;
    } seen;
    const int32_t reals[] = {gv::zone, gv::ship, gv::UIToggle, gv::editor, gv::editor_selected, gv::vibrator,
                             gv::zoom_start, gv::game_speed, gv::last_level, gv::online, gv::ui_top,
                             gv::ui_top2, gv::ui_left, gv::music_play, gv::master_volume, gv::music_volume};
    const double expected[] = {1, 1, 1, 0, -4, 0, 1, 0.8, 30, 0, 1184, 164, 2304, 1, 1, 0.7};
    s_watch = [&](int32_t frame) {
        if (frame == 0) seen.roomAtStart = g_CurrentRoomIndex;
        if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
        seen.menuFrame = frame;
        seen.startObjects = int32_t(All(Obj::obj_game_start).size());
        seen.version = Text(gv::version);
        seen.mode = Text(gv::game_mode);
        for (int32_t i = 0; i < 6; ++i) seen.keymap += Game_ToText(Access_Item(Access_Global(gv::keymap), i));
        const int32_t files[] = {gv::normal_stars_file, gv::normal_times_file, gv::sandbox_file, gv::sandbox_ship_file};
        for (int32_t i = 0; i < 4; ++i) seen.files[i] = Text(files[i]);
        for (size_t i = 0; i < std::size(reals); ++i) seen.reals[i] = Access_GlobalReal(reals[i]);
        const int32_t zones[] = {0, 1, 2, 3, 4, 100};
        for (int32_t i = 0; i < 6; ++i) seen.levelcount[i] = Access_ItemReal(Access_Global(gv::levelcount), zones[i]);
        seen.noSocket = RValue_Kind(Access_Global(gv::socket)) != VALUE_REAL;
        CInstance* any = Room_GetActiveInstance(Run_Room, 0);
        seen.boardIsGrid = any != nullptr &&
                           Access_Call(any, any, bf::ds_exists, {Access_GlobalReal(gv::board), kDsTypeGrid}) > 0.5;
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_EQ(seen.roomAtStart, Rm::rm_game_start);
    EXPECT_EQ(seen.menuFrame, 1) << "the start room is left after one step";
    EXPECT_EQ(seen.startObjects, 0) << "offline, the start object destroys itself";
    EXPECT_EQ(seen.version, "Beta 0.9A");
    EXPECT_EQ(seen.mode, "Normal");
    EXPECT_EQ(seen.keymap, "QWEASD");
    const char* files[] = {"alpha_stars3", "alpha_times3", "alpha_sandbox3", "alpha_sandbox_ship1"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(seen.files[i], files[i]);
    for (size_t i = 0; i < std::size(reals); ++i) EXPECT_EQ(seen.reals[i], expected[i]) << "global #" << i;
    const double counts[] = {4, 4, 4, 5, 3, 15};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(seen.levelcount[i], counts[i]) << "levelcount entry " << i;
    EXPECT_TRUE(seen.boardIsGrid);
    EXPECT_TRUE(seen.noSocket) << "no records socket offline";
    const std::string console = debug.Text();
    const std::string offline = "the game plays offline";
    ASSERT_NE(console.find(offline), std::string::npos) << console;
    EXPECT_EQ(console.find(offline, console.find(offline) + 1), std::string::npos) << "said once";
    EXPECT_FALSE(std::filesystem::exists(OptionsPath())) << "a first start writes no settings";
}

namespace {

const std::string kGoodSettings = "[music]\r\nplay=\"0\"\r\nvolume=\"0.250000\"\r\n[controls]\r\ntype=\"2\"\r\n"
                                  "[camera]\r\nzoom=\"1\"\r\npan=\"1\"\r\n";

} // namespace

// An options file judged line by line: what this game's ini writer makes is
// kept whole; a line that is damaged, cut short or written by another
// version is dropped, and so are the keys of a section whose line is.
TEST(StartSettings, OnlyTheLinesThisGameWritesAreKept)
{
    const std::string good = kGoodSettings;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int32_t> dropped;  // line numbers
    };
    const Case cases[] = {
        {"written by this game", good, {}},
        {"empty", "", {}},
        {"unknown sections, comments, blank lines", "; kept\r\n\r\n[editor]\r\ngrid=\"64\"\r\n" + good, {}},
        {"line feeds only, unquoted values", "[camera]\nzoom=1\npan = 0\n", {}},
        {"binary damage", good.substr(0, 20) + std::string("\0\x01\xff\xfe", 4) + good.substr(20), {3}},
        {"cut inside a section", good + "[cam", {9}},
        {"cut inside a value", good.substr(0, good.size() - 3), {8}},
        {"a section not closed", good + "[camera\r\n", {9}},
        {"a line of no kind", good + "pan\r\n", {9}},
        {"a volume of another scale", "[music]\r\nvolume=\"70\"\r\n", {2}},
        {"a switch written as text", "[camera]\r\nzoom=\"on\"\r\n", {2}},
        {"a control type this version lacks", "[controls]\r\ntype=\"3\"\r\n", {2}},
        {"a number with trailing text", "[sound]\r\nvolume=\"0.5x\"\r\n", {2}},
        {"the keys of a section not closed", "[camera\r\nzoom=\"1\"\r\n[music]\r\nplay=\"0\"\r\n", {1, 2}},
    };
    for (const Case& c : cases) {
        const SaveLines lines = Start_SettingsKept(c.bytes);
        EXPECT_EQ(lines.dropped, c.dropped) << c.name;
        if (c.dropped.empty()) {
            EXPECT_EQ(lines.kept, c.bytes) << c.name;
        }
    }
    EXPECT_EQ(Start_SettingsKept(good.substr(0, good.size() - 3)).kept, good.substr(0, good.rfind("pan=")));
    EXPECT_EQ(Start_SettingsKept("[camera]\r\nzoom=\"1\"\r\npan=\"1\"").kept, "[camera]\r\nzoom=\"1\"\r\npan=\"1\"")
        << "a last line without its end is kept when it is whole";
}

// Through the whole start: a settings file this game wrote is read and left
// alone. In a damaged one every good entry is read and a bad one reads as its
// default; the lines dropped are said in one line of the debug console, the
// file keeps its good lines and the original is kept beside it.
TEST_F(GameStart, ASettingsFileKeepsItsGoodEntriesWhenOneIsBad)
{
    const std::string outOfRange = "[music]\r\nplay=\"0\"\r\nvolume=\"5.000000\"\r\n[controls]\r\ntype=\"2\"\r\n"
                                   "[camera]\r\nzoom=\"1\"\r\npan=\"1\"\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        Settings want;
        std::string kept;  // the file after the start
    };
    const Case cases[] = {
        {"written by this game", kGoodSettings, {0, 0.25, 2, 1, 1, true}, kGoodSettings},
        {"one value out of range", outOfRange, {0, 0.7, 2, 1, 1, true},
         "[music]\r\nplay=\"0\"\r\n[controls]\r\ntype=\"2\"\r\n[camera]\r\nzoom=\"1\"\r\npan=\"1\"\r\n"},
        {"cut short", kGoodSettings.substr(0, kGoodSettings.size() - 3), {0, 0.25, 2, 1, 0, true},
         kGoodSettings.substr(0, kGoodSettings.rfind("pan="))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(OptionsPath() + ".damaged");
        WriteOptions(c.bytes);
        debug.console.text.clear();
        const Settings seen = StartAndRead();
        ASSERT_TRUE(seen.reachedMenu) << debug.Text();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
        EXPECT_EQ(seen.musicPlay, c.want.musicPlay);
        EXPECT_EQ(seen.musicVolume, c.want.musicVolume);
        EXPECT_EQ(seen.controlsType, c.want.controlsType);
        EXPECT_EQ(seen.zoomToggle, c.want.zoomToggle);
        EXPECT_EQ(seen.panToggle, c.want.panToggle);
        const bool dropped = c.kept != c.bytes;
        const std::string console = debug.Text();
        const size_t line = console.find("Settings file 'options'");
        EXPECT_EQ(line != std::string::npos, dropped) << console;
        if (line != std::string::npos) {
            EXPECT_EQ(console.find("Settings file", line + 1), std::string::npos) << "one line";
        }
        EXPECT_EQ(TempFolder::Read(OptionsPath()), c.kept);
        EXPECT_EQ(std::filesystem::exists(OptionsPath() + ".damaged"), dropped);
        if (dropped) {
            EXPECT_EQ(TempFolder::Read(OptionsPath() + ".damaged"), c.bytes) << "the original beside it";
        }
    }
}

// The damaged line is dropped at the start, so the player's next change goes
// into a sound file, and the next start reads it without a word.
TEST_F(GameStart, ADamagedSettingsFileIsReplacedWhenThePlayerChangesASetting)
{
    WriteOptions(std::string("[camera]\r\nzoom=\"1\x00", 17));
    s_watch = [](int32_t) {
        if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
        // What a switch of the options screen does.
        Ini_Open(Game_ToText(Access_Global(gv::options_file)));
        Ini_WriteReal("camera", "pan", 1);
        Ini_Close();
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    debug.console.text.clear();
    const Settings seen = StartAndRead();
    EXPECT_EQ(seen.panToggle, 1);
    EXPECT_EQ(debug.Text().find("Settings file"), std::string::npos) << debug.Text();
}

// The start meets the case's file: the game's settings are read into their
// globals by the start, a record by the menus from the file as the start
// left it. A file the start leaves whole keeps its bytes and gets no copy and
// no word on the debug console; one it mends keeps the lines the case says,
// its original beside it and one line on the debug console.
void GameStart::StartWith(const SaveCase& c)
{
    SCOPED_TRACE(c.name);
    const std::string save = folder.Join("save");
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    const std::string path = folder.Write(std::string("save/") + c.file, c.bytes);
    int32_t settingCount = 0;
    const StartSetting* settings = Start_Settings(&settingCount);
    std::vector<double> seen;
    s_watch = [&](int32_t) {
        if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
        for (const SaveRead& read : c.reads) {
            const StartSetting* setting = nullptr;
            for (int32_t i = 0; i < settingCount; ++i)
                if (std::string(c.file) == "options" && std::string(read.section) == settings[i].section &&
                    std::string(read.key) == settings[i].key)
                    setting = &settings[i];
            if (setting != nullptr) {
                seen.push_back(Access_GlobalReal(setting->global));
                continue;
            }
            Ini_Open(c.file);
            seen.push_back(Ini_ReadReal(read.section, read.key, -1));
            Ini_Close();
        }
        return false;
    };
    debug.console.text.clear();
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ASSERT_EQ(seen.size(), c.reads.size()) << "the start menu was reached";
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], c.reads[i].want) << "[" << c.reads[i].section << "] " << c.reads[i].key;
    const std::string kept = c.kept.value_or(c.bytes);
    const bool mended = kept != c.bytes;
    EXPECT_EQ(TempFolder::Read(path), kept);
    EXPECT_EQ(std::filesystem::exists(path + ".damaged"), mended);
    if (mended) {
        EXPECT_EQ(TempFolder::Read(path + ".damaged"), c.bytes) << "the original beside it";
    }
    const std::string said = debug.Text();
    const std::string named = std::string(" file '") + c.file + "'";
    const size_t line = said.find(named);
    EXPECT_EQ(line != std::string::npos, mended) << said;
    if (line != std::string::npos) {
        EXPECT_EQ(said.find(named, line + 1), std::string::npos) << "one line: " << said;
    }
}

// What the ini reader reads is kept through the start, however its lines
// end: a comment after a section line or after a value, single quotes, a
// byte-order mark, carriage returns alone or mixed with line feeds, and a key
// written on its section's line. A line the reader would misread is dropped,
// the original kept beside the file, and the rest stays.
TEST_F(GameStart, EveryLineTheIniReaderReadsKeepsItsValue)
{
    const std::string bom = "\xEF\xBB\xBF";
    const SaveCase cases[] = {
        {"settings: a comment after a section", "options", "[camera] ; the view\r\nzoom=\"1\"\r\n",
         {{"camera", "zoom", 1}}},
        {"settings: a comment after a quoted value", "options", "[camera]\r\nzoom=\"1\" ; on\r\n",
         {{"camera", "zoom", 1}}},
        {"settings: a comment after a bare value", "options", "[camera]\r\nzoom=1 # on\r\n", {{"camera", "zoom", 1}}},
        {"settings: single quotes", "options", "[camera]\r\nzoom='1'\r\n", {{"camera", "zoom", 1}}},
        {"settings: a byte-order mark", "options", bom + "[camera]\r\nzoom=\"1\"\r\n", {{"camera", "zoom", 1}}},
        {"settings: carriage returns only", "options",
         "[music]\rplay=\"0.000000\"\rvolume=\"0.250000\"\r\r[camera]\rzoom=\"1.000000\"\rpan=\"1.000000\"\r",
         {{"music", "play", 0}, {"music", "volume", 0.25}, {"camera", "zoom", 1}, {"camera", "pan", 1}}},
        {"settings: line ends of every kind", "options",
         "[music]\r\nplay=\"0\"\rvolume=0.25\n\r\n[camera]\n\rzoom=\"1\"\r\r\npan='1'",
         {{"music", "play", 0}, {"music", "volume", 0.25}, {"camera", "zoom", 1}, {"camera", "pan", 1}}},
        {"settings: a key on its section's line", "options",
         "[music]volume=\"0.25\"\r\n[camera] zoom=\"1\" ; on\r\npan=\"1\"\r\n",
         {{"music", "volume", 0.25}, {"camera", "zoom", 1}, {"camera", "pan", 1}}},
        {"records: a comment after a section", "alpha_stars3", "[1] ; zone one\r\n1=\"3.000000\"\r\n",
         {{"1", "1", 3}}},
        {"records: a comment after a value", "alpha_stars3", "[1]\r\n1=\"3.000000\" ; best\r\n", {{"1", "1", 3}}},
        {"records: single quotes", "alpha_stars3", "[1]\r\n1='3.000000'\r\n", {{"1", "1", 3}}},
        {"records: a byte-order mark", "alpha_stars3", bom + "[1]\r\n1=\"3.000000\"\r\n", {{"1", "1", 3}}},
        {"records: carriage returns only", "alpha_stars3", "[1]\r1=\"3.000000\"\r2=\"2.000000\"\r\r[2]\r1=\"1.000000\"",
         {{"1", "1", 3}, {"1", "2", 2}, {"2", "1", 1}}},
        {"records: a key on its section's line", "alpha_times3", "[1]1=\"42.500000\"\r\n2=\"61.250000\"\r\n",
         {{"1", "1", 42.5}, {"1", "2", 61.25}}},
        // The reader would take the line and the next one for one key.
        {"settings: a line of no kind", "options", "[camera]\r\nzoom on\r\npan=\"1\"\r\n", {{"camera", "pan", 1}},
         "[camera]\r\npan=\"1\"\r\n"},
        {"records: a line of no kind", "alpha_stars3", "[1]\r\nthree stars\r\n1=\"3.000000\"\r\n", {{"1", "1", 3}},
         "[1]\r\n1=\"3.000000\"\r\n"},
        {"settings: text after a section's name", "options", "[camera] view\r\nzoom=\"1\"\r\n", {{"camera", "zoom", 1}},
         "[camera]\r\nzoom=\"1\"\r\n"},
        {"records: a line of no kind between carriage returns", "alpha_stars3",
         "[1]\r1=\"3.000000\"\rthree stars\r2=\"2.000000\"\r", {{"1", "1", 3}, {"1", "2", 2}},
         "[1]\r1=\"3.000000\"\r2=\"2.000000\"\r"},
        // Past a carriage return alone the reader takes the next line for
        // the empty value.
        {"settings: an empty value before a carriage return", "options", "[camera]\rzoom=\rpan=\"1\"\r",
         {{"camera", "zoom", 0}, {"camera", "pan", 1}}, "[camera]\rpan=\"1\"\r"},
    };
    for (const SaveCase& c : cases) StartWith(c);
}

// A value this game never writes is dropped at the start, as a damaged line
// is: star counts other than the whole numbers 0 to 3, a ship marked flown
// with other than 1, a best time below 0 or past the slowest one kept, a
// switch at other than its two values, a control type other than 0, 1 or 2,
// a volume outside 0 to 1. What is read then is the entry's default. A file
// holding only what the game writes, in any of the forms the reader takes,
// is left byte for byte.
TEST_F(GameStart, ValuesTheGameNeverWritesAreDropped)
{
    const SaveCase cases[] = {
        {"stars out of range or not whole", "alpha_stars3",
         "[1]\r\n1=\"99.000000\"\r\n2=\"-1.000000\"\r\n3=\"2.500000\"\r\n4=\"1e3\"\r\n[2]\r\n1=\"3.000000\"\r\n",
         {{"1", "1", -1}, {"1", "2", -1}, {"1", "3", -1}, {"1", "4", -1}, {"2", "1", 3}},
         "[1]\r\n[2]\r\n1=\"3.000000\"\r\n"},
        {"sandbox stars past 3", "alpha_sandbox31", "[1]\r\n5=\"4.000000\"\r\n9=\"2.000000\"\r\n",
         {{"1", "5", -1}, {"1", "9", 2}}, "[1]\r\n9=\"2.000000\"\r\n"},
        {"a ship flown twice", "alpha_sandbox_ship1", "[5]\r\n5=\"2.000000\"\r\n[3]\r\n3=\"1.000000\"\r\n",
         {{"5", "5", -1}, {"3", "3", 1}}, "[5]\r\n[3]\r\n3=\"1.000000\"\r\n"},
        {"times below 0 or past the slowest", "alpha_times3",
         "[1]\r\n1=\"42.500000\"\r\n2=\"-3.000000\"\r\n3=\"1e300\"\r\n4=\"10000\"\r\n",
         {{"1", "1", 42.5}, {"1", "2", -1}, {"1", "3", -1}, {"1", "4", -1}}, "[1]\r\n1=\"42.500000\"\r\n"},
        {"switches between their values", "options",
         "[camera]\r\nzoom=\"0.500000\"\r\npan=\"1.000000\"\r\n[controls]\r\nvector=\"45.000000\"\r\n"
         "type=\"1.500000\"\r\nalternate_key=\"1.000000\"\r\nmirror=\"2\"\r\n[music]\r\nplay=\"-1\"\r\n",
         {{"camera", "zoom", 0}, {"camera", "pan", 1}, {"controls", "vector", 0}, {"controls", "type", 0},
          {"controls", "alternate_key", 1}, {"controls", "mirror", 0}, {"music", "play", 1}},
         "[camera]\r\npan=\"1.000000\"\r\n[controls]\r\nalternate_key=\"1.000000\"\r\n[music]\r\n"},
        {"a switch between its values on its section's line", "options", "[camera]zoom=\"0.5\"\r\npan=\"1\"\r\n",
         {{"camera", "zoom", 0}, {"camera", "pan", 1}}, "[camera]\r\npan=\"1\"\r\n"},
        {"a vector at a right angle", "options", "[controls]\r\nvector=\"90.000000\"\r\n",
         {{"controls", "vector", 0}}, "[controls]\r\n"},
        {"stars of 0 to 3 as the reader takes them", "alpha_stars3",
         "[1]\r\n1=\"3.000000\"\r\n2=\"0\"\r\n3=1\r\n[0]\r\n4='2.000000' ; good\r\n",
         {{"1", "1", 3}, {"1", "2", 0}, {"1", "3", 1}, {"0", "4", 2}}},
        {"a ship the game marks flown", "alpha_sandbox_ship1", "[3]\r\n3=\"1.000000\"\r\n", {{"3", "3", 1}}},
        {"settings the game writes", "options",
         "[controls]\r\nvector=\"180.000000\"\r\ntype=\"2.000000\"\r\nthrottle=\"1.000000\"\r\ncustom=\"0.000000\"\r\n"
         "[music]\r\nvolume=\"0.250000\"\r\nplay=\"0.000000\"\r\n[master]\r\nvolume=\"1\"\r\n",
         {{"controls", "vector", 180}, {"controls", "type", 2}, {"controls", "throttle", 1}, {"music", "volume", 0.25},
          {"music", "play", 0}, {"master", "volume", 1}}},
    };
    for (const SaveCase& c : cases) StartWith(c);
}

// The game as shipped sleeps through a frame's wait but for its last
// millisecond, which is busy-waited: a longer busy wait is main-thread time
// spent on nothing in every frame of a level.
TEST_F(GameStart, TheFrameWaitSleepsAllButItsLastMillisecond)
{
    int64_t slept = -1;
    s_watch = [&](int32_t) {
        if (g_CurrentRoomIndex != Rm::rm_start_windows) return true;
        const size_t before = clock.TimerWaits().size();
        Timing_Wait(16667);
        if (clock.TimerWaits().size() > before) slept = clock.TimerWaits().back();
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_EQ(slept, 15) << "milliseconds of the timer in a wait of 16.667";
}
