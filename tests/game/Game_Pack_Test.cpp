// The packer turns the compiled-function names that objects and rooms give
// into code indices through the same code list the code table is made from,
// and packs the backgrounds, the rooms' background slots and their views'
// following as their sources give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Script_Main.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Image_File.h"
#include "game/GameFixture.h"
#include "support/TempFolder.h"
#include "world/Event_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// The game's code list and its extension package, which every game packed
// for the compiled code needs: a game without the package does not load.
void CopyCodeSources(const TempFolder& folder)
{
    std::filesystem::create_directories(folder.Join("src/rooms"));
    for (const char* name : {"code.txt", "extensions.json"})
        std::filesystem::copy_file(std::string(ORBIT_GAMEDATA_SOURCES) + "/" + name, folder.Join("src/") + name);
}

// A game of one object and one room, with the given event and creation-code
// names, packed with the game's code sources. True when the packer succeeded.
bool Pack(const TempFolder& folder, const std::string& event, const std::string& creation)
{
    CopyCodeSources(folder);
    Write(folder.Join("src/assets.json"),
          R"({"sprites": [], "fonts": [], "objects": [{"name": "obj_ship", "events": [")" + event +
              R"("]}], "rooms": [{"name": "rm_3_4"}]})");
    Write(folder.Join("src/rooms/rm_3_4.json"),
          R"({"instances": [{"object": "obj_ship", "x": 5, "y": 6, "creation_code": ")" + creation +
              R"("}]})");
    const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.Join("src") +
                                "\" \"" + folder.Join("game.fgd") + "\" 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// A game of two backgrounds, back_a (6 x 3, drawn `pictureWidth` wide) and
// back_b (4 x 4, no picture), and one room whose "backgrounds" list is
// `slots`. Answers the packer's exit status; what it said goes to `said`.
int PackBackgrounds(const TempFolder& folder, const std::string& slots, int32_t pictureWidth, std::string& said)
{
    CopyCodeSources(folder);
    std::filesystem::create_directories(folder.Join("src/backgrounds"));
    const std::vector<uint8_t> picture(size_t(pictureWidth) * 3 * 4, 0x80);
    Image_WritePNG(folder.Join("src/backgrounds/back_a.png"), picture.data(), pictureWidth, 3);
    Write(folder.Join("src/assets.json"),
          R"({"sprites": [], "fonts": [], "objects": [], "rooms": [{"name": "rm_a"}],
              "backgrounds": [{"name": "back_a", "width": 6, "height": 3}, {"name": "back_b", "width": 4, "height": 4}]})");
    Write(folder.Join("src/rooms/rm_a.json"), R"({"backgrounds": )" + slots + "}");
    const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.Join("src") + "\" \"" +
                                folder.Join("game.fgd") + "\" 2>\"" + folder.Join("said.txt") + "\"";
    const int status = std::system(command.c_str());
    said = TempFolder::Read(folder.Join("said.txt"));
    return status;
}

// A game of two objects and two rooms: rm_a's view 0 is `view`, rm_b's names
// nothing to follow. Answers the packer's exit status; what it said goes to
// `said`.
int PackViews(const TempFolder& folder, const std::string& view, std::string& said)
{
    CopyCodeSources(folder);
    Write(folder.Join("src/assets.json"),
          R"({"sprites": [], "fonts": [], "objects": [{"name": "obj_wall"}, {"name": "obj_ship"}],
              "rooms": [{"name": "rm_a"}, {"name": "rm_b"}]})");
    Write(folder.Join("src/rooms/rm_a.json"), R"({"width": 8000, "height": 6000, "view0": )" + view + "}");
    Write(folder.Join("src/rooms/rm_b.json"), R"({"view0": {"width": 320, "height": 240}})");
    const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.Join("src") + "\" \"" +
                                folder.Join("game.fgd") + "\" 2>\"" + folder.Join("said.txt") + "\"";
    const int status = std::system(command.c_str());
    said = TempFolder::Read(folder.Join("said.txt"));
    return status;
}

class PackedCode : public LoadedGame {
protected:
    TempFolder folder{"game_pack"};
};

} // namespace

TEST_F(PackedCode, NamesBecomeTheIndicesOfTheCodeTable)
{
    ASSERT_TRUE(Pack(folder, "fsl_Object_obj_ship_Step_0", "fsl_RoomCC_rm_3_4_845_Create"));
    ASSERT_TRUE(Load(folder.Join("game.fgd"))) << debug.Text();

    CEvent* step = CObject_GetEvent(Object_Get(0), 3, 0);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->m_pCode, nullptr);
    EXPECT_STREQ(step->m_pCode->m_pName, "fsl_Object_obj_ship_Step_0");

    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->m_InstanceRecords.size(), 1u);
    CCode* creation = Code_GetByIndex(room->m_InstanceRecords[0].creationCode);
    ASSERT_NE(creation, nullptr);
    EXPECT_STREQ(creation->m_pName, "fsl_RoomCC_rm_3_4_845_Create");

    // Every script of the list, by name, at its own code index.
    EXPECT_EQ(Script_Find("font_set"), 0);
    EXPECT_EQ(Script_Find("checkPointRestore"), 65);
}

TEST_F(PackedCode, NamesOutsideTheListOrOtherObjectsAreRefused)
{
    const struct {
        const char* event;
        const char* creation;
    } cases[] = {
        {"fsl_Object_obj_ship_Step_7", "fsl_RoomCC_rm_3_4_845_Create"},     // not in the list
        {"fsl_Object_obj_ship_Step_0", "fsl_RoomCC_rm_3_4_842_Create"},     // not in the list
        {"fsl_Object_obj_ship_crashed_Create_0", "fsl_RoomCC_rm_3_4_845_Create"},  // another object's
    };
    for (const auto& c : cases) {
        TempFolder own{"game_pack_case"};
        EXPECT_FALSE(Pack(own, c.event, c.creation)) << c.event << " / " << c.creation;
    }
}

// Instances the game makes as it runs are numbered after every placed one, of
// any room, so an id never names two instances.
TEST_F(PackedCode, RunTimeInstancesAreNumberedAfterEveryPlacedOne)
{
    CopyCodeSources(folder);
    Write(folder.Join("src/assets.json"),
          R"({"sprites": [], "fonts": [], "objects": [{"name": "obj_ship"}], "rooms": [{"name": "rm_a"}, {"name": "rm_b"}]})");
    Write(folder.Join("src/rooms/rm_a.json"), R"({"instances": [{"object": "obj_ship", "x": 0, "y": 0}]})");
    Write(folder.Join("src/rooms/rm_b.json"),
          R"({"instances": [{"object": "obj_ship", "x": 0, "y": 0, "id": 100040},
                            {"object": "obj_ship", "x": 0, "y": 0}, {"object": "obj_ship", "x": 0, "y": 0}]})");
    const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.Join("src") + "\" \"" +
                                folder.Join("game.fgd") + "\" 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(Load(folder.Join("game.fgd"))) << debug.Text();
    int32_t largest = 0;
    for (int32_t r = 0; r < 2; ++r)
        for (const auto& record : Room_Get(r)->m_InstanceRecords) largest = std::max(largest, record.id);
    EXPECT_EQ(largest, 100040);
    EXPECT_GE(Instance_GetLastId(), largest);
}

// Each background of the table is packed at its index with its picture (or a
// placeholder of its size); a room's slots name them, in order, and every
// slot its source leaves out shows no background.
TEST_F(PackedCode, BackgroundsAndTheRoomsSlotsComeFromTheirSources)
{
    std::string said;
    ASSERT_EQ(PackBackgrounds(folder,
                              R"([{"background": "back_b", "visible": true, "foreground": false, "x": 5, "y": -7,
                                   "tile_x": true, "tile_y": false, "speed_x": 2, "speed_y": -1},
                                  {"background": "back_a", "visible": false, "foreground": true}])",
                              6, said),
              0)
        << said;
    ASSERT_TRUE(Load(folder.Join("game.fgd"))) << debug.Text();

    ASSERT_EQ(Background_Count(), 2);
    const struct {
        const char* name;
        int32_t width, height;
    } backgrounds[] = {{"back_a", 6, 3}, {"back_b", 4, 4}};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Background_GetName(i), std::string(backgrounds[i].name));
        const CBackground* background = Background_Get(i);
        ASSERT_NE(background, nullptr) << i;
        EXPECT_NE(background->entry, nullptr) << backgrounds[i].name << " has no texture-page entry";
        EXPECT_EQ(background->width, backgrounds[i].width) << backgrounds[i].name;
        EXPECT_EQ(background->height, backgrounds[i].height) << backgrounds[i].name;
    }

    const RoomBackground* slots = Room_Get(0)->m_Backgrounds;
    EXPECT_TRUE(slots[0].visible);
    EXPECT_FALSE(slots[0].foreground);
    EXPECT_EQ(slots[0].index, 1);
    EXPECT_EQ(slots[0].x, 5);
    EXPECT_EQ(slots[0].y, -7);
    EXPECT_TRUE(slots[0].tileH);
    EXPECT_FALSE(slots[0].tileV);
    EXPECT_EQ(slots[0].speedH, 2);
    EXPECT_EQ(slots[0].speedV, -1);
    EXPECT_FALSE(slots[1].visible);
    EXPECT_TRUE(slots[1].foreground);
    EXPECT_EQ(slots[1].index, 0);
    for (int32_t i = 2; i < 8; ++i) {
        EXPECT_FALSE(slots[i].visible) << "slot " << i;
        EXPECT_EQ(slots[i].index, -1) << "slot " << i;
    }
}

// A room that names a background the table lacks, or more slots than a room
// has, and a picture of another size than its slot, fail the pack with a
// message that names the file at fault.
TEST_F(PackedCode, BadBackgroundsAreRefusedNamingTheirFile)
{
    std::string nine = "[";
    for (int32_t i = 0; i < 9; ++i) nine += std::string(i != 0 ? ", " : "") + R"({"background": "back_a"})";
    nine += "]";
    const struct {
        const char* what;
        std::string slots;
        int32_t pictureWidth;
        const char* named;  // in the message, beside the file's name
    } cases[] = {
        {"an unknown background", R"([{"background": "back_c"}])", 6, "back_c"},
        {"nine slots", nine, 6, "9 background slots"},
        {"a picture of another size", "[]", 5, "6 x 3"},
    };
    for (const auto& c : cases) {
        TempFolder own{"game_pack_case"};
        std::string said;
        EXPECT_NE(PackBackgrounds(own, c.slots, c.pictureWidth, said), 0) << c.what;
        const char* file = c.pictureWidth == 6 ? "rm_a.json" : "back_a.png";
        EXPECT_NE(said.find(file), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << c.what << ": " << said;
    }
}

// A view follows the object its room's source names, with the borders and
// speeds given there; a view that names none follows nothing, moves without a
// limit and has no borders; a name the table lacks stops the pack.
TEST_F(PackedCode, AViewFollowsWhatItsRoomsSourceNames)
{
    std::string said;
    ASSERT_EQ(PackViews(folder,
                        R"({"x": 10, "y": 20, "width": 2560, "height": 1440, "follow": "obj_ship",
                            "border_x": 1280, "border_y": 720, "speed_x": 4, "speed_y": 9})",
                        said),
              0)
        << said;
    ASSERT_TRUE(Load(folder.Join("game.fgd"))) << debug.Text();
    const RoomView& followed = Room_Get(0)->m_Views[0];
    EXPECT_TRUE(Room_Get(0)->m_ViewsEnabled);
    EXPECT_EQ(followed.objectFollowing, 1);
    EXPECT_EQ(followed.borderH, 1280);
    EXPECT_EQ(followed.borderV, 720);
    EXPECT_EQ(followed.speedH, 4);
    EXPECT_EQ(followed.speedV, 9);
    EXPECT_EQ(followed.viewX, 10);
    EXPECT_EQ(followed.viewW, 2560);
    const RoomView& still = Room_Get(1)->m_Views[0];
    EXPECT_EQ(still.objectFollowing, -1);
    EXPECT_EQ(still.borderH, 0);
    EXPECT_EQ(still.speedH, -1);
    EXPECT_EQ(still.speedV, -1);

    TempFolder unknown{"game_pack_view"};
    EXPECT_NE(PackViews(unknown, R"({"follow": "obj_shipp"})", said), 0);
    EXPECT_NE(said.find("rm_a.json"), std::string::npos) << said;
    EXPECT_NE(said.find("obj_shipp"), std::string::npos) << said;
}
