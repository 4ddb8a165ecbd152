// A room file that places what cannot be: an object the asset table lacks, an
// id another instance has, or creation code that is not this room's. The
// packer refuses it, naming the room file, the line of the instance and why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"

namespace {

// Gives the whole file byte for byte. A file that cannot be opened gives an empty string and no
// error, and the checks on out.fgd lean on that: a packer that wrote no file and one that left an
// empty file look the same to them.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RoomRefusal, TheRoomTheLineAndTheReasonAreNamed)
{
    // Each instance is sound but for its one fault, so the reason in `said` can only come from
    // that fault. The two id cases also name the place where the id was first taken, once in
    // another room's file and once in the same file.
    const struct {
        const char* fault;
        const char* instance;  // line 3 of rm_b's file
        const char* said;
    } cases[] = {
        {"an unknown object", R"({"object": "obj_b", "x": 0, "y": 0})",
         "rm_b.json:3: the object \"obj_b\" is not in the asset table"},
        {"an id of another room", R"({"object": "obj_a", "x": 0, "y": 0, "id": 100005})",
         "rm_b.json:3: the instance id 100005 is used twice (first in rm_a.json:2)"},
        {"an id of the same room", R"({"object": "obj_a", "x": 0, "y": 0, "id": 100007})",
         "rm_b.json:3: the instance id 100007 is used twice (first in rm_b.json:2)"},
        {"another room's creation code",
         R"({"object": "obj_a", "x": 0, "y": 0, "creation_code": "fsl_RoomCC_rm_a_1_Create"})",
         "rm_b.json:3: the instance creation code \"fsl_RoomCC_rm_a_1_Create\" is not room rm_b's"},
        {"an object's event as creation code",
         R"({"object": "obj_a", "x": 0, "y": 0, "creation_code": "fsl_Object_obj_a_Create_0"})",
         "rm_b.json:3: the instance creation code \"fsl_Object_obj_a_Create_0\" is not room rm_b's"},
        {"the room's creation code as an instance's",
         R"({"object": "obj_a", "x": 0, "y": 0, "creation_code": "fsl_Room_rm_b_Create"})",
         "rm_b.json:3: the instance creation code \"fsl_Room_rm_b_Create\" is not room rm_b's"},
        {"a room whose name begins another's",
         R"({"object": "obj_a", "x": 0, "y": 0, "creation_code": "fsl_RoomCC_rm_b2_3_Create"})",
         "rm_b.json:3: the instance creation code \"fsl_RoomCC_rm_b2_3_Create\" is not room rm_b's"},
    };
    for (const auto& c : cases) {
        TempFolder folder("room_refused");
        std::filesystem::create_directories(folder.Join("rooms"));
        folder.Write("assets.json", R"({"objects": [{"name": "obj_a"}],
                                        "rooms": [{"name": "rm_a"}, {"name": "rm_b"}, {"name": "rm_b2"}]})");
        // The creation codes that the cases try are all in this list. A refusal therefore comes
        // from whose code it is, not from a name the packer does not know. rm_b2 is there because
        // "rm_b" begins its name: a check by that bare prefix would take fsl_RoomCC_rm_b2_3_Create
        // for rm_b's.
        folder.Write("code.txt", "fsl_Object_obj_a_Create_0\nfsl_RoomCC_rm_a_1_Create\nfsl_RoomCC_rm_b_2_Create\n"
                                 "fsl_RoomCC_rm_b2_3_Create\nfsl_Room_rm_b_Create\n");
        folder.Write("rooms/rm_a.json", "{\"instances\": [\n {\"object\": \"obj_a\", \"id\": 100005}\n]}\n");
        // Without instances, but the file has to exist: a room of the asset table that has no file
        // is refused for that alone.
        folder.Write("rooms/rm_b2.json", "{}\n");
        folder.Write("rooms/rm_b.json",
                     std::string("{\"instances\": [\n"
                                 " {\"object\": \"obj_a\", \"x\": 0, \"y\": 0, \"id\": 100007, "
                                 "\"creation_code\": \"fsl_RoomCC_rm_b_2_Create\"},\n ") +
                         c.instance + "\n]}\n");
        const std::string out = folder.Join("out.fgd"), said = folder.Join("said.txt");
        // The paths are quoted because they may hold blanks. Only the error stream goes to
        // said.txt, so the reason has to be written there to be found.
        const std::string command =
            std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.path + "\" \"" + out + "\" 2>\"" + said + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << c.fault;
        const std::string text = ReadText(said);
        // Searched for within the text, so the packer may put a folder before the file's name or
        // write more around the message.
        EXPECT_NE(text.find(c.said), std::string::npos) << c.fault << ": " << text;
        // A refusal must leave no game data behind, not even a part of it.
        EXPECT_TRUE(ReadText(out).empty()) << c.fault;
    }
}

// A room of the asset table without its file would be packed as an empty
// room: a screen with nothing on it and no way out. The packer refuses it
// and names the file it looked for.
TEST(RoomRefusal, ARoomWithoutItsFileIsRefused)
{
    TempFolder folder("room_missing");
    std::filesystem::create_directories(folder.Join("rooms"));
    folder.Write("assets.json", R"({"objects": [{"name": "obj_a"}], "rooms": [{"name": "rm_a"}, {"name": "rm_b"}]})");
    // No code names are needed, since rm_a's instance asks for no creation code. The missing
    // rm_b.json is then the one thing left to refuse.
    folder.Write("code.txt", "");
    folder.Write("rooms/rm_a.json", R"({"instances": [{"object": "obj_a", "x": 0, "y": 0}]})");
    const std::string out = folder.Join("out.fgd"), said = folder.Join("said.txt");
    const std::string command =
        std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.path + "\" \"" + out + "\" 2>\"" + said + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string text = ReadText(said);
    EXPECT_NE(text.find("rm_b.json: the room rm_b has no file"), std::string::npos) << text;
    EXPECT_TRUE(ReadText(out).empty());
}

// The counterpart of the refusals: the same kinds of names, each used where it belongs, must pass.
// Without it a packer that refused everything would satisfy the other tests.
TEST(RoomRefusal, ARoomOfItsOwnPiecesIsPacked)
{
    TempFolder folder("room_accepted");
    std::filesystem::create_directories(folder.Join("rooms"));
    folder.Write("assets.json", R"({"objects": [{"name": "obj_a"}], "rooms": [{"name": "rm_b"}, {"name": "rm_b2"}]})");
    folder.Write("code.txt", "fsl_RoomCC_rm_b_2_Create\nfsl_RoomCC_rm_b2_3_Create\nfsl_Room_rm_b_Create\n");
    // fsl_Room_rm_b_Create is accepted here as the room's own creation code, though it is refused
    // as an instance's. The second instance gives neither an id nor a creation code, so both may
    // be left out.
    folder.Write("rooms/rm_b.json", R"({"creation_code": "fsl_Room_rm_b_Create", "instances": [
        {"object": "obj_a", "x": 0, "y": 0, "id": 100007, "creation_code": "fsl_RoomCC_rm_b_2_Create"},
        {"object": "obj_a", "x": 0, "y": 0}]})");
    folder.Write("rooms/rm_b2.json", R"({"instances": [
        {"object": "obj_a", "x": 0, "y": 0, "creation_code": "fsl_RoomCC_rm_b2_3_Create"}]})");
    const std::string out = folder.Join("out.fgd");
    const std::string command = std::string("\"") + ORBIT_FGPACK + "\" \"" + folder.path + "\" \"" + out + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(ReadText(out).empty());
}

} // namespace
