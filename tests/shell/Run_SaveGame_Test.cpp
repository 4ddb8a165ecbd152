// Saved games as outside input, in a game the runner runs: a save the game
// wrote, each value its loader reads changed in turn (to the ends of its
// type and the values an id or a count reaches, texts cut, longer and
// broken, counts with one record more or fewer), loaded and played on. A
// refused load must leave the game as it was; a load that is taken must play
// on as a game does (support/SaveGamePlay.h) to a next save that is taken
// again, with the ids of the game finding what they name, and without a
// sanitizer report; in a new run of the game a save plays on as in the run
// that wrote it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Game_LinkRecord.h"
#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "shell/IO_VirtualButtons.h"
#include "shell/Run_Main.h"
#include "support/BuiltinCall.h"
#include "support/QuietChild.h"
#include "support/SaveGamePlay.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"
#include "world/Layer_Main.h"
#include "world/Room_Main.h"

namespace {

class SaveGame : public testing::Test {
protected:
    TempFolder folder{"save_game"};
};

// The save the game writes holds every part the loader reads: the running
// room with instances (the keeper and the copy's own keeper), layers made at
// run time and tiles, a kept room of more than sixteen instances with a
// deactivated one and a tile map, its kept copy, cameras, a pending room
// change and a virtual key.
TEST_F(SaveGame, TheGameSavesEveryPart)
{
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    ASSERT_FALSE(game.Reads().empty());  // loads the save

    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room->m_Tiles.count, 2);
    EXPECT_NE(Room_FindLayerByName(Run_Room, "Orbit"), nullptr);
    int32_t instances = 0;
    for (CInstance* in = Run_Room->m_Active.GetFirst(); in != nullptr; in = in->room_list_next) ++instances;
    EXPECT_EQ(instances, 3);
    ASSERT_GE(KeptRooms.size(), 3u);
    ASSERT_NE(KeptRooms[0], nullptr);
    EXPECT_GT(KeptRooms[0]->m_Active.GetCount(), 16);
    EXPECT_NE(KeptRooms[0]->m_Deactivated.GetFirst(), nullptr);
    EXPECT_NE(KeptRooms[2], nullptr);
    EXPECT_NE(Room_FindLayerByName(KeptRooms[0], "Run"), nullptr);
    EXPECT_EQ(g_PendingRoomChange, 0);
    EXPECT_GE(CCameraManager_Count(), 4);
    ASSERT_NE(IO_GetVirtualButton(0), nullptr);
    EXPECT_NE(IO_GetVirtualButton(0)->flags, 0);
}

TEST_F(SaveGame, EveryValueOfASaveIsRefusedOrPlayedOn)
{
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    const std::string counters = game.IdCounters();
    const SavePlayOutcome own = game.LoadAndPlay(game.Written());
    EXPECT_TRUE(own.loaded);
    EXPECT_TRUE(own.reloaded);
    EXPECT_EQ(own.problem, "");

    const std::vector<SaveRead> reads = game.Reads();
    const SaveVariantSet variants(game.Written(), reads);
    size_t single = 0, singleTaken = 0, taken = 0, failing = 0;
    for (size_t i = 0; i < variants.Count(); ++i) {
        const SaveVariant variant = variants.Make(i);
        const SavePlayOutcome outcome = game.LoadAndPlay(variant.bytes, variant.repeat);
        EXPECT_EQ(outcome.problem, "") << variant.label;
        // A save that is taken plays on to a next save that is taken again,
        // unless the game it holds ends on its way there.
        if (outcome.loaded && outcome.problem.empty()) {
            EXPECT_TRUE(outcome.reloaded || outcome.ended) << variant.label;
        }
        if (!outcome.problem.empty() || (outcome.loaded && !outcome.reloaded && !outcome.ended)) ++failing;
        ASSERT_LT(failing, 20u) << "the variants after these are not played";
        single += variant.single ? 1 : 0;
        singleTaken += variant.single && outcome.loaded ? 1 : 0;
        taken += outcome.loaded ? 1 : 0;
    }
    std::printf("%zu values read, %zu counts found with their records; %zu of %zu single-value variants taken, "
                "%zu of %zu variants\n",
                reads.size(), variants.CountsWithRecords(), singleTaken, single, taken, variants.Count());
    // A generator whose every change is refused plays nothing on.
    EXPECT_GE(singleTaken * 2, single);
    EXPECT_GT(variants.CountsWithRecords(), 0u);
    // Whatever was loaded, the game's own save brings every id counter back.
    EXPECT_EQ(game.IdCounters(), counters);
}

// The generator finds a count with its records from the values read: a
// value inside a record of a run is a count of records within that record
// only when every record of the run holds it, as records of one shape do. A
// coordinate that is small in one record of a run, followed by fields that
// happen to repeat, is no count; nor one whose records would run on past
// its own record.
TEST_F(SaveGame, ACountInsideARunIsOneEveryRecordOfTheRunHolds)
{
    struct Case {
        int32_t firstFields[4];
        size_t counts;
    } cases[] = {{{2, 5, 6, 8}, 1}, {{3, 3, 3, 3}, 1}, {{2, 2, 2, 2}, 5}};
    for (const Case& c : cases) {
        // Four records: an integer, two reals and an integer.
        std::vector<uint8_t> save;
        std::vector<SaveRead> reads;
        const auto put = [&](int32_t type, const void* value) {
            reads.push_back({int32_t(save.size()), type, 4});
            save.insert(save.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + 4);
        };
        const int32_t records = 4, last = 0;
        const float real = 1.5f;
        put(eBuffer_S32, &records);
        for (int32_t field : c.firstFields) {
            put(eBuffer_S32, &field);
            put(eBuffer_F32, &real);
            put(eBuffer_F32, &real);
            put(eBuffer_S32, &last);
        }
        const SaveVariantSet variants(save, reads);
        EXPECT_EQ(variants.CountsWithRecords(), c.counts) << "first fields " << c.firstFields[0] << ", " << c.firstFields[1];
    }
}

// The save file that a copy of this program, started by the test below,
// plays on in a run of its own.
constexpr const char* kNewRunSave = "ORBIT_SAVE_GAME_NEW_RUN";

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs the saved-game test of that name in a copy of this program, with the
// variable naming the file; true when the copy passed it.
bool PassesInACopy(const char* test, const char* variable, const std::string& file)
{
    std::string setting = std::string(variable) + "=" + file;
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
    environment.push_back(setting.data());
    environment.push_back(nullptr);
    const pid_t child =
        QuietChild_Start({Win32_GetExePath(), std::string("--gtest_filter=SaveGame.") + test}, environment.data());
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where two saves part, empty when they do not.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (parted.first == a.end() && parted.second == b.end()) return {};
    return "saves of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes part at byte " +
           std::to_string(parted.first - a.begin());
}

// A game plays the same whatever games this process ran before it: its save
// and the ids it hands out (layers and their elements made at run time, and
// after a load) count on from none of theirs, so the save of the same play,
// and the variants made of it, are the same in a test program that runs one
// test and in one that runs them all.
TEST_F(SaveGame, TheSameGamePlayedTwiceInOneProcessWritesTheSameSave)
{
    struct Played {
        std::vector<uint8_t> save;
        std::string ids;
    };
    const auto play = [&] {
        SaveGamePlay game(folder.path);
        Played played{game.Written(), game.IdCounters()};
        const double layer = CallForReal("layer_create", {0});
        played.ids += ", element " + std::to_string(int64_t(CallForReal("layer_sprite_create", {layer, 0, 0, 0})));
        // More layers than the game makes, and rooms of the game data with
        // layers of larger ids, as an earlier game may have had.
        for (int32_t i = 0; i < 40; ++i) CallForReal("layer_create", {double(i)});
        Layer_NoteLoadedLayerId(100);
        return played;
    };
    const Played first = play();
    ASSERT_FALSE(first.save.empty());
    const Played again = play();
    EXPECT_EQ(Difference(first.save, again.save), "");
    EXPECT_EQ(first.ids, again.ids);
}

// A save of one run, loaded in a new run of the game and played on, is the
// game it was in the old: the new run's next save is the one the old run
// writes when it loads that save and plays the same way. Its cameras and
// ids are the same. Tried on the game's own save and a sample of variants.
TEST_F(SaveGame, ASaveLoadedInANewRunPlaysOnAsInTheRunThatWroteIt)
{
    if (const char* file = std::getenv(kNewRunSave)) {
        SaveGamePlay game(folder.path);
        const SavePlayOutcome outcome = game.LoadAndPlay(FileBytes(file));
        ASSERT_TRUE(outcome.loaded);
        ASSERT_TRUE(outcome.reloaded);
        ASSERT_EQ(outcome.problem, "");
        WriteBytes(std::string(file) + ".next", game.Next());
        return;
    }
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    const std::vector<SaveRead> reads = game.Reads();
    const SaveVariantSet variants(game.Written(), reads);
    std::vector<std::vector<uint8_t>> sample = {game.Written()};
    for (size_t i = 0; i < variants.Count(); i += 2003) sample.push_back(variants.Make(i).bytes);
    int32_t played = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        const SavePlayOutcome outcome = game.LoadAndPlay(sample[i]);
        if (!outcome.reloaded || !outcome.problem.empty()) continue;
        const std::vector<uint8_t> next = game.Next();
        const std::string file = folder.path + "/new_run.sav";
        WriteBytes(file, next);
        std::remove((file + ".next").c_str());
        ASSERT_TRUE(PassesInACopy("ASaveLoadedInANewRunPlaysOnAsInTheRunThatWroteIt", kNewRunSave, file))
            << "sample " << i << " in a new run";
        // The same play of the same save in this run.
        ASSERT_TRUE(game.LoadAndPlay(next).reloaded) << "sample " << i;
        EXPECT_EQ(Difference(FileBytes(file + ".next"), game.Next()), "") << "sample " << i;
        ++played;
    }
    EXPECT_GE(played, 2);
}

// A room made at run time, by room_add or room_duplicate, is the game's in
// the run that made it: a save taken in the step of a room_goto to it, and
// one taken while standing in it, load there and play on. A new run of the
// game, which has not made it, refuses both and stays as it was, never
// standing in a room that room_exists denies.
TEST_F(SaveGame, ASaveInARoomMadeAtRunTimeIsRefusedByARunWithoutIt)
{
    struct Case {
        const char* make;
        std::vector<double> args;
    } cases[] = {{"room_add", {}}, {"room_duplicate", {0}}};
    for (const Case& c : cases) {
        const char* make = c.make;
        std::vector<std::vector<uint8_t>> saves;
        {
            SaveGamePlay game(folder.path);
            ASSERT_FALSE(game.Written().empty()) << make;
            const double room = CallForReal(make, c.args);
            ASSERT_GE(room, 0.0) << make;
            CallForReal("room_goto", {room});
            saves.push_back(SaveOfGame());
            const SavePlayOutcome own = game.LoadAndPlay(saves.back());
            EXPECT_TRUE(own.reloaded) << make;
            EXPECT_EQ(own.problem, "") << make;
            EXPECT_EQ(g_CurrentRoomIndex, int32_t(room)) << make;
            saves.push_back(SaveOfGame());
        }
        SaveGamePlay fresh(folder.path);
        for (size_t i = 0; i < saves.size(); ++i) {
            const SavePlayOutcome outcome = fresh.LoadAndPlay(saves[i]);
            EXPECT_FALSE(outcome.loaded) << make << " save " << i;
            EXPECT_EQ(outcome.problem, "") << make << " save " << i;
        }
    }
}

// The save file with structs that a copy of this program, started by the
// test below, loads in a run of its own.
constexpr const char* kStructSave = "ORBIT_SAVE_GAME_STRUCTS";

// What a loaded value that was a struct when saved is not, through builtins
// that take any value, called as the game's code calls them; empty when it
// is undefined and each of them takes it without an error.
std::string NotUndefined(RValue* value, const std::string& where)
{
    std::string wrong;
    if (RValue_Kind(value) != VALUE_UNDEFINED) wrong += where + " is of kind " + std::to_string(RValue_Kind(value)) + "; ";
    RValue copy;
    RValue_CopyConstruct(&copy, value);
    if (SaveGamePlay_Call(SaveGamePlay_Builtin("is_undefined"), {copy}, nullptr, nullptr) != 1.0)
        wrong += where + " is not undefined to is_undefined; ";
    // A for-in over it: no names, and no exception.
    RValue_CopyConstruct(&copy, value);
    SaveGamePlay_Call(SaveGamePlay_Builtin("@@ForInIterator@@"), {copy}, nullptr, nullptr);
    if (g_ErrorExitCode != 0 || g_PendingRoomChange == kRoomChangeErrorEnd)
        wrong += where + " ended the game; ";
    return wrong;
}

// The values that were structs in the save the game loaded (see
// SaveOfGameHoldingStructs): empty when each reads back undefined, the array
// around two of them whole.
std::string StructsBack()
{
    std::string wrong = NotUndefined(Game_GlobalSlot(0), "global 0");
    RValue* holder = Game_GlobalSlot(1);
    RValue* one = Array_ElementPtr(holder, 0);
    RValue* held = Array_ElementPtr(holder, 1);
    RValue* inner = Array_ElementPtr(holder, 2);
    if (one == nullptr || held == nullptr || inner == nullptr || RValue_Kind(one) != VALUE_REAL ||
        RValue_Kind(inner) != VALUE_ARRAY || Array_ElementPtr(inner, 0) == nullptr)
        return wrong + "global 1 is no [1, struct, [struct]]";
    wrong += NotUndefined(held, "global 1[1]");
    wrong += NotUndefined(Array_ElementPtr(inner, 0), "global 1[2][0]");
    return wrong;
}

// A game that holds structs in its globals saves each as its kind alone, as
// it always has, so older saves hold the same records. Each reads back
// undefined wherever it stood (a global, an array's element at any depth), in
// the run that wrote the save and in a new one: a builtin that takes any value
// takes it, a for-in over it finds no name, and the game plays on from the
// save to its next one. (Instances' variables in arrays of slots are the
// saved-game tests' of the world.)
TEST_F(SaveGame, StructsSavedInGlobalsLoadBackUndefinedInThisRunAndANewOne)
{
    if (const char* file = std::getenv(kStructSave)) {
        SaveGamePlay game(folder.path);
        ASSERT_TRUE(LoadDirectly(FileBytes(file)));
        ASSERT_EQ(StructsBack(), "");
        const SavePlayOutcome outcome = game.LoadAndPlay(FileBytes(file));
        ASSERT_TRUE(outcome.loaded && outcome.reloaded);
        ASSERT_EQ(outcome.problem, "");
        return;
    }
    SaveGamePlay game(folder.path);
    ASSERT_FALSE(game.Written().empty());
    const std::vector<uint8_t> save = SaveOfGameHoldingStructs();
    ASSERT_FALSE(save.empty());
    ASSERT_TRUE(LoadDirectly(save));
    EXPECT_EQ(StructsBack(), "");
    const SavePlayOutcome outcome = game.LoadAndPlay(save);
    EXPECT_TRUE(outcome.loaded && outcome.reloaded);
    EXPECT_EQ(outcome.problem, "");

    const std::string file = folder.path + "/structs.sav";
    WriteBytes(file, save);
    EXPECT_TRUE(PassesInACopy("StructsSavedInGlobalsLoadBackUndefinedInThisRunAndANewOne", kStructSave, file))
        << "in a new run";
}

// A save of another game's globals ends the game on a fatal error, which
// drops every report after it: the runner is left as it was found, so that
// a headless run after this one still says its errors.
TEST_F(SaveGame, AGameEndedByASaveOfAnotherGameLeavesTheErrorStateAsItWas)
{
    const bool before[] = {g_ErrorFlag, g_FatalErrorShown, g_ErrorOccurred};
    bool ended = false;
    {
        SaveGamePlay game(folder.path);
        const std::vector<SaveRead> reads = game.Reads();
        const SaveVariantSet variants(game.Written(), reads);
        for (size_t i = 0; i < variants.Count(); ++i)
            if (game.LoadAndPlay(variants.Make(i).bytes).ended) {
                ended = true;
                break;
            }
    }
    ASSERT_TRUE(ended) << "no save of the variants ended the game";
    const bool after[] = {g_ErrorFlag, g_FatalErrorShown, g_ErrorOccurred};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
}

} // namespace
