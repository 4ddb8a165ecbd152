// The level editor's files: the reader's refusals and trims on bytes alone,
// and on the embedded game the placing, saving and loading scripts run in the
// editor's room, the level file held byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/LevelEditor.h"
#include "game/Level_File.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "gpu/GR_D3D.h"
#include "gpu/GR_Frame.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"

using namespace ship_game;
using namespace level_editor;

namespace {

Walls Positions(const std::vector<LevelWall>& walls)
{
    Walls out;
    for (const LevelWall& w : walls) out.emplace_back(w.x, w.y);
    return out;
}

std::string Records(size_t count)
{
    std::string text = "test\r\n";
    for (size_t k = 0; k < count; ++k) text += "wall128\r\n128 \r\n256 \r\n";
    return text;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    bool refused;
    Walls walls;
    const char* note;  // a part of the one note expected; null for none
};

TEST(LevelFileReader, KeepsWhatItCanPlaceAndSaysWhatItLeftOut)
{
    const ReadCase cases[] = {
        {"as saved", "test\r\nwall128\r\n256 \r\n384.5 \r\n", false, {{256, 384.5}}, nullptr},
        {"no walls", "test\r\n", false, {}, nullptr},
        {"plain line feeds", "test\nwall128\n1\n2\n", false, {{1, 2}}, nullptr},
        {"a blank line between records", "test\r\nwall128\r\n1 \r\n2 \r\n\r\nwall128\r\n3 \r\n4 \r\n", false,
         {{1, 2}, {3, 4}}, nullptr},
        // An unknown kind is skipped line by line: its own number lines too.
        {"an unknown kind", "test\r\nlaser\r\n5 \r\n6 \r\nwall128\r\n1 \r\n2 \r\n", false, {{1, 2}}, "3 lines"},
        {"cut inside a record", "test\r\nwall128\r\n128 \r\n256 \r\nwall128\r\n64 \r\n", false, {{128, 256}},
         "ends inside"},
        {"positions that are no numbers", "test\r\nwall128\r\nabc\r\n5 \r\nwall128\r\nnan\r\n1 \r\nwall128\r\n1e999\r\n1\r\n",
         false, {}, "3 walls without a readable position"},
        {"far outside the room",
         "test\r\nwall128\r\n-8200 \r\n0 \r\nwall128\r\n16300 \r\n0 \r\nwall128\r\n-64 \r\n8100 \r\n", false,
         {{-64, 8100}}, "2 walls far outside"},
        {"too many walls", Records(kLevelFileMaxWalls + 3), false, Walls(kLevelFileMaxWalls, {128, 256}),
         "3 walls over the limit"},
        {"a zero byte", std::string("test\r\nwall128\r\n1\0 \r\n2 \r\n", 20), true, {}, "no level"},
        {"no line end", "PK\x03\x04", true, {}, "no level"},
        {"too large", std::string(kLevelFileMaxBytes + 1, '\n'), true, {}, "larger"},
    };
    for (const ReadCase& c : cases) {
        const LevelFileRead read = LevelFile_Read(c.bytes.data(), c.bytes.size(), 8096, 8096);
        EXPECT_EQ(read.refused, c.refused) << c.what;
        EXPECT_EQ(Positions(read.walls), c.walls) << c.what;
        if (c.note == nullptr) {
            EXPECT_TRUE(read.notes.empty()) << c.what << ": " << (read.notes.empty() ? "" : read.notes[0]);
            EXPECT_EQ(read.name, "test") << c.what;
        } else {
            ASSERT_EQ(read.notes.size(), 1u) << c.what;
            EXPECT_NE(read.notes[0].find(c.note), std::string::npos) << c.what << ": " << read.notes[0];
        }
    }
}

// A headless run of the editor's room; the test's moves run one a frame once
// the controller is there, then the run ends.
std::vector<std::function<void(CInstance* control)>> s_moves;
size_t s_next = 0;
int32_t s_frame = 0;

void EditorFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (s_frame++ == 0) {
        DefaultGlobals();
        Access_SetGlobalReal(gv::editor, 0);
        Access_SetGlobalReal(gv::editor_selected, kNoone);
        Room_RequestGoto(Rm::rm_level_editor);
        return;
    }
    CInstance* control = First(Obj::obj_level_editor_control);
    if (s_frame > 200 || s_next >= s_moves.size()) {
        g_PendingRoomChange = kRoomChangeEndGame;
        return;
    }
    if (control != nullptr) s_moves[s_next++](control);
}

void Script(CInstance* self, CompiledScriptFn script, const char* argument = nullptr)
{
    GameTemp value, result;
    if (argument != nullptr) RValue_SetString(&value, argument);
    RValue* args[] = {&value};
    script(self, self, &result, argument != nullptr ? 1 : 0, args);
}

std::string SavedLevel()
{
    size_t size = 0;
    const LoadSaveBlock block = LoadSave_ReadFromSaveArea("test", &size);
    return block == nullptr ? "(none)" : std::string(reinterpret_cast<const char*>(block.get()), size);
}

class LevelEditorFiles : public testing::Test {
protected:
    void Run()
    {
        s_next = 0;
        s_frame = 0;
        clock.SetStep(1000);
        ASSERT_EQ(RunEmbedded(EditorFrame, folder), 0) << errors.Take();
        EXPECT_EQ(s_next, s_moves.size()) << "the run ended before every move";
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }
    void TearDown() override { s_moves.clear(); }

    ManualClock clock;
    ErrorCapture errors;
    ScopedConsoleCapture debug{g_pDebugConsole};
    TempFolder folder{"level_editor_files"};
};

// Walls saved, cleared and loaded come back at their places in the file's
// order; the file saved again holds the same bytes; a second load doubles
// every wall. A coordinate keeps six significant digits.
TEST_F(LevelEditorFiles, SavedWallsLoadBackAndSaveToTheSameBytes)
{
    std::string first, second;
    Walls loaded, doubled, placedByName;
    s_moves = {
        [&](CInstance* control) {
            // Only "wall_128" places, and only in the editor.
            Script(control, fsl_Script_editorPlace, "wall128");
            Access_SetGlobalReal(gv::editor, 0);
            Script(control, fsl_Script_editorPlace, "wall_128");
            Access_SetGlobalReal(gv::editor, 1);
            placedByName = WallsInRoom();
            Ship_Create(128, 256, Obj::obj_wall128);
            Ship_Create(384, 256, Obj::obj_wall128);
            Ship_Create(1234.5678, -64, Obj::obj_wall128);
            Script(control, fsl_Script_SaveLevel);
            first = SavedLevel();
            Instance_DestroyInstances(nullptr, nullptr, Obj::obj_wall128, false);
        },
        [&](CInstance* control) {
            Script(control, fsl_Script_LoadLevel);
            loaded = WallsInRoom();
            Script(control, fsl_Script_SaveLevel);
            second = SavedLevel();
            Script(control, fsl_Script_LoadLevel);
            doubled = WallsInRoom();
        },
    };
    Run();
    EXPECT_TRUE(placedByName.empty());
    EXPECT_EQ(first, "test\r\nwall128\r\n128 \r\n256 \r\nwall128\r\n384 \r\n256 \r\nwall128\r\n1234.57 \r\n-64 \r\n");
    EXPECT_EQ(loaded, (Walls{{128, 256}, {384, 256}, {1234.5699462890625, -64}}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(doubled.size(), 6u);
}

// What the level file holds at the moment the save closes the file it wrote,
// the moment a crash would leave: the real file_text_close runs after.
TRoutine s_realClose = nullptr;
std::string s_levelAtClose;
void CloseAndLook(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    s_levelAtClose = SavedLevel();
    s_realClose(result, self, other, argc, args);
}

// A save writes the new level beside the old one and puts it in its place
// only when it is whole: until then the old level is there untouched, so a
// crash in the middle of a save leaves it. Nothing else is left beside it.
TEST_F(LevelEditorFiles, ASaveReplacesTheOldLevelOnlyWhenItIsWhole)
{
    const std::string old = "test\r\nwall128\r\n512 \r\n640 \r\n";
    std::string saved;
    s_moves = {[&](CInstance* control) {
        ASSERT_TRUE(LoadSave_WriteToSaveArea("test", old.data(), old.size()));
        Ship_Create(128, 256, Obj::obj_wall128);
        int id = -1;
        ASSERT_TRUE(Function_Find("file_text_close", &id));
        Function_GetInfo(id, nullptr, &s_realClose, nullptr, nullptr);
        Function_Replace("file_text_close", CloseAndLook);
        Script(control, fsl_Script_SaveLevel);
        Function_Replace("file_text_close", s_realClose);
        saved = SavedLevel();
    }};
    Run();
    EXPECT_EQ(s_levelAtClose, old);
    EXPECT_EQ(saved, "test\r\nwall128\r\n128 \r\n256 \r\n");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Join("save")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"test"});
}

// Loading with no level file, or with a damaged one, places what it can and
// says why in the game's console; nothing stops the game.
TEST_F(LevelEditorFiles, AMissingOrDamagedFileLoadsWhatItCanWithAMessage)
{
    Walls none, some;
    s_moves = {
        [&](CInstance* control) {
            Script(control, fsl_Script_LoadLevel);
            none = WallsInRoom();
            const std::string damaged = "test\r\nwall128\r\n512 \r\n640 \r\nwall128\r\n9e9 \r\n0 \r\nwall128\r\n";
            ASSERT_TRUE(LoadSave_WriteToSaveArea("test", damaged.data(), damaged.size()));
            Script(control, fsl_Script_LoadLevel);
            some = WallsInRoom();
        },
    };
    Run();
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(some, (Walls{{512, 640}}));
    EXPECT_NE(debug.Text().find("no level file"), std::string::npos) << debug.Text();
    EXPECT_NE(debug.Text().find("1 walls far outside the room left out"), std::string::npos) << debug.Text();
    EXPECT_NE(debug.Text().find("ends inside a wall's record"), std::string::npos) << debug.Text();
}

} // namespace
