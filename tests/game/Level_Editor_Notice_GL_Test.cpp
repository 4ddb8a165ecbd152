// A level file that the editor cannot load whole is not only a line in the
// console: the editor says on screen what it refused or left out, for a few
// seconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/LoadSave.h"
#include "draw/Image_File.h"
#include "game/Editor_Notice.h"
#include "game/LevelEditor.h"
#include "game/MenuDrive.h"

using namespace menu_drive;
using namespace level_editor;

namespace {

bool InEditor()
{
    return InRoom(Rm::rm_level_editor) && First(Obj::obj_level_editor_control) != nullptr;
}

void WriteLevel(const std::string& bytes)
{
    ASSERT_TRUE(LoadSave_WriteToSaveArea("test", bytes.data(), bytes.size()));
}

// The notice's yellow pixels in the top tenth of the shot.
int32_t YellowAtTheTop(const Shot& shot)
{
    int32_t count = 0;
    for (int32_t y = 0; y < shot.height / 10; ++y)
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
            if (p[0] > 160 && p[1] > 160 && p[2] < 96) ++count;
        }
    return count;
}

void PressM()
{
    s_input.push_back([] { IO_KeyDown('M', 0, false); });
    s_input.push_back([] { IO_KeyUp('M', 0); });
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += line + "|";
    return out;
}

} // namespace

TEST_F(MenuFlow, TheEditorShowsWhatADamagedLevelFileLeftOut)
{
    int32_t yellowBefore = -1, yellowAfter = -1;
    std::string trimmed, refused, later;
    Walls placed;
    int32_t waited = 0;
    s_moves = {
        {"into the editor", [] { return s_frame > 2; }, [] { Room_RequestGoto(Rm::rm_level_editor); }},
        {"before", InEditor,
         [&] {
             s_capture = [&] { yellowBefore = YellowAtTheTop(TakeShot()); };
             // One wall far outside the room, and a record cut short.
             WriteLevel("test\r\nwall128\r\n512 \r\n640 \r\nwall128\r\n9e9 \r\n0 \r\nwall128\r\n");
         }},
        {"load", Idle, [] { PressM(); }},
        {"shot", Idle,
         [&] {
             placed = WallsInRoom();
             trimmed = Joined(EditorNotice_Lines());
             s_capture = [&] {
                 const Shot shot = TakeShot();
                 yellowAfter = YellowAtTheTop(shot);
                 Image_WritePNG(folder.Join("level_editor_notice.png"), shot.rgba.data(), shot.width, shot.height);
             };
             // A file from something else: a zero byte refuses it whole.
             WriteLevel(std::string("test\r\nwall128\r\n1\0", 18) + "\r\n2 \r\n");
         }},
        {"refused", Idle, [] { PressM(); }},
        {"read", Idle, [&] { refused = Joined(EditorNotice_Lines()); }},
        {"wait", [&] { return ++waited > 6 * 60 + 2; }, [&] { later = Joined(EditorNotice_Lines()); }},
    };
    Run();
    EXPECT_EQ(placed, (Walls{{512, 640}}));
    EXPECT_NE(trimmed.find("1 walls far outside the room left out"), std::string::npos) << trimmed;
    EXPECT_NE(trimmed.find("ends inside a wall's record"), std::string::npos) << trimmed;
    EXPECT_EQ(yellowBefore, 0);
    EXPECT_GT(yellowAfter, 200) << "the notice is drawn across the top of the view";
    EXPECT_NE(refused.find("nothing is loaded"), std::string::npos) << refused;
    EXPECT_EQ(later, "") << "the notice goes after a few seconds";
}
