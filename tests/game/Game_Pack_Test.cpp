// The packer turns the compiled-function names that objects and rooms give
// into code indices through the same code list the code table is made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "code/Code_Main.h"
#include "code/Script_Main.h"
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
