// Saves the game takes lead to saves it takes again: a counter at the end of
// the range of its ids goes on with free ids, and the game's own next save
// loads and plays on; a save loaded in a new run of the game is the game it
// was, the same cameras under the same ids.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "support/BuiltinCall.h"
#include "support/FormWriter.h"
#include "support/HangBound.h"
#include "support/SaveGamePlay.h"
#include "support/TestMain.h"
#include "support/TempFolder.h"
#include "world/Game_Save.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"
#include "world/Tile_Main.h"

extern char** environ;

namespace {

size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part)
{
    const auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> bytes;
    for (int32_t word : words)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(uint32_t(word) >> shift));
    return bytes;
}

double Make(const char* name, std::vector<double> args)
{
    std::vector<RValue> values;
    for (double a : args) values.push_back(MakeReal(a));
    return CallBuiltinReal(name, std::move(values));
}

// One kind of id the save carries: where its counter (or its highest id)
// lies in the game's own save, how game code makes one, and whether the id
// made finds it.
struct Kind {
    const char* label;
    std::function<size_t(const std::vector<uint8_t>&)> counterAt;
    std::function<double()> make;
    std::function<bool(int32_t)> finds;
};

std::vector<Kind> Kinds()
{
    return {
        {"instance",
         [](const std::vector<uint8_t>& save) { return Find(save, Words({Instance_GetLastId(), Tile_GetLastId()})); },
         [] { return Make("instance_create_depth", {20, 20, 0, 1}); },
         [](int32_t id) { return Instance_FindById(id) != nullptr && Instance_FindById(id)->id == id; }},
        {"tile",
         [](const std::vector<uint8_t>& save) {
             const size_t at = Find(save, Words({Instance_GetLastId(), Tile_GetLastId()}));
             return at == std::string::npos ? at : at + 4;
         },
         [] { return Make("tile_add", {0, 0, 0, 8, 8, 48, 48, 800}); },
         [](int32_t id) { return Make("tile_exists", {double(id)}) == 1.0; }},
        {"layer",
         [](const std::vector<uint8_t>& save) {
             const size_t at = Find(save, {'O', 'r', 'b', 'i', 't', 0});
             return at == std::string::npos ? at : at - 4;  // the id comes before the name
         },
         [] {
             std::vector<RValue> args;
             args.push_back(MakeReal(3));
             return CallBuiltinReal("layer_create", std::move(args));
         },
         [](int32_t id) { return Room_FindLayerById(Run_Room, id) != nullptr; }},
        {"camera",
         [](const std::vector<uint8_t>& save) {
             // The section as the manager writes the save's cameras; the
             // highest id is the last record's.
             if (!LoadDirectly(save)) return std::string::npos;
             Buffer_Standard section(1, eBuffer_Grow, 1);
             CCameraManager_Serialise(&section);
             const size_t at =
                 Find(save, std::vector<uint8_t>(section.m_pData, section.m_pData + section.m_usedSize));
             if (at == std::string::npos || CCameraManager_Count() == 0) return std::string::npos;
             return at + 4 + size_t(CCameraManager_Count() - 1) * (4 + kCameraRecordSize) + 4;
         },
         [] { return Make("camera_create", {}); },
         [](int32_t id) { return CCameraManager_GetCamera(id) != nullptr; }},
    };
}

class SaveAgain : public testing::Test {
protected:
    TempFolder folder{"save_again"};
};

// A saved counter or id one short of the end of the range: the game plays on
// past the end with the lowest free ids, each finding what it names, and its
// next saves load and play on in turn.
TEST_F(SaveAgain, ACounterAtTheEndOfTheRangeGoesOnWithFreeIds)
{
    for (const Kind& kind : Kinds()) {
        SaveGamePlay game(folder.path);
        ASSERT_FALSE(game.Written().empty()) << kind.label;
        std::vector<uint8_t> save = game.Written();
        const size_t at = kind.counterAt(save);
        ASSERT_NE(at, std::string::npos) << kind.label;
        Form_Patch32(save, at, uint32_t(INT32_MAX - 1));

        const SavePlayOutcome loaded = game.LoadAndPlay(save);
        ASSERT_TRUE(loaded.loaded) << kind.label;
        EXPECT_EQ(loaded.problem, "") << kind.label;
        // The play made one at the end; these come from the free ids.
        std::vector<int32_t> made;
        for (int i = 0; i < 3; ++i) {
            const double id = kind.make();
            ASSERT_GE(id, 0.0) << kind.label << " " << i;
            EXPECT_LT(id, double(INT32_MAX - 1)) << kind.label << " " << i;
            made.push_back(int32_t(id));
        }
        for (int32_t id : made) EXPECT_TRUE(kind.finds(id)) << kind.label << " " << id;
        std::sort(made.begin(), made.end());
        EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << kind.label;

        std::vector<uint8_t> next = SaveOfGame();
        for (int round = 0; round < 2; ++round) {
            const SavePlayOutcome again = game.LoadAndPlay(next);
            EXPECT_TRUE(again.loaded) << kind.label << " round " << round;
            EXPECT_EQ(again.problem, "") << kind.label << " round " << round;
            next = SaveOfGame();
        }
    }
}

// ---- A new run of the game for each load ------------------------------------

constexpr const char* kChildFolder = "ORBIT_SAVE_AGAIN_FOLDER";

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The cameras of a save, loaded into the running game, as a text: the
// count, then each id.
std::string CamerasOf(const std::vector<uint8_t>& save)
{
    if (!LoadDirectly(save)) return "refused";
    std::string text = std::to_string(CCameraManager_Count()) + ":";
    for (int32_t id = 0; id < CCameraManager_NextId(); ++id)
        if (CCameraManager_GetCamera(id) != nullptr) text += " " + std::to_string(id);
    return text;
}

// The run in the child: the game starts, loads the last run's save (or its
// own when there is none) and plays on, then saves for the next run.
int RunOnce(const std::string& folder)
{
    SaveGamePlay game(folder);
    if (game.Written().empty()) return 2;
    std::vector<uint8_t> save = ReadFile(folder + "/run.sav");
    if (save.empty()) save = game.Written();
    const SavePlayOutcome outcome = game.LoadAndPlay(save);
    if (!outcome.loaded || !outcome.problem.empty()) return 3;
    WriteFile(folder + "/run.sav", SaveOfGame());
    return 0;
}

// A save loaded in a new run and played on is saved with the same cameras as
// the run before: no camera is added by a run, and every id stays.
TEST_F(SaveAgain, ASaveLoadedInANewRunKeepsItsCameras)
{
    if (const char* childFolder = std::getenv(kChildFolder)) {
        const int status = RunOnce(childFolder);
        // The run ends here, past the fixture's end: the folder it made for
        // itself goes first.
        std::filesystem::remove_all(folder.path);
        TestProgram_AllowEnd();
        std::exit(status);
    }
    const std::string variable = std::string(kChildFolder) + "=" + folder.path;
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=SaveAgain.ASaveLoadedInANewRunKeepsItsCameras";
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, filter.data(), nullptr};

    std::vector<std::string> cameras;
    for (int run = 0; run < 3; ++run) {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program, &quiet, nullptr, arguments, environment.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        // Waits on the run's end itself; only a hang reaches the bound.
        int status = 0;
        pid_t ended = 0;
        WaitUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; }, std::chrono::milliseconds(10));
        if (ended == 0) kill(child, SIGKILL);
        ASSERT_EQ(ended, child) << "run " << run << " did not end";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << " status " << status;
        SaveGamePlay reader(folder.path);
        cameras.push_back(CamerasOf(ReadFile(folder.path + "/run.sav")));
    }
    EXPECT_EQ(cameras[1], cameras[0]);
    EXPECT_EQ(cameras[2], cameras[0]);
}

} // namespace
