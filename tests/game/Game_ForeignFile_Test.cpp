// A game file that was not made for this executable, run with "-game": it
// binds code indices of the executable's compiled code that are no code of
// the binding's kind, or no code at all. The run ends before any of its code
// runs, and standard error says why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Code.h"
#include "gpu/GR_Frame.h"
#include "support/BindingGame.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/TempFolder.h"

namespace {

int32_t s_frames = 0;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    ++s_frames;
    g_PendingRoomChange = kRoomChangeEndGame;
}

// What the game binds, whether its header turns the object model on, and
// what its assets' names end in.
struct Bindings : GameBindings {
    bool objectModel = false;
    std::string stem = "foreign";
};

// Indices of the executable's code table.
constexpr int32_t kScript = 0;         // fsl_Script_font_set
constexpr int32_t kDrawEvent = 68;     // fsl_Object_obj_main_menu_blur_Draw_73
constexpr int32_t kInstanceCode = 626; // fsl_RoomCC_rm_start_windows_626_Create
// Code of the right kind that fails on the instance it is given: the menu
// backdrop's clean-up frees the surface its create event keeps, here unset,
// and a piece's creation code sets a physics speed in a room without physics.
constexpr int32_t kBlurCleanUp = 885;  // fsl_Object_obj_main_menu_blur_CleanUp_0
constexpr int32_t kPhysicsSpeed = 849; // fsl_RoomCC_rm_pieces_849_Create

// One room holding one instance of one object.
std::vector<uint8_t> ForeignGame(const Bindings& b)
{
    FormWriter form;
    FormGen8 header;
    header.width = header.height = 64;
    header.roomOrder = {0};
    header.infoFlags = b.objectModel ? 0x8000u : 0u;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    Form_AddBindings(form, b, b.stem);
    return form.Finish();
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The executable itself, headless, on the game of the bindings, with more
// switches; its wait status. What it says on standard error is in said.txt
// in the folder.
int RunExecutable(const TempFolder& folder, const Bindings& b, const std::string& switches = "")
{
    const std::string file = folder.Write("foreign.fgd", ForeignGame(b));
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=\"") +
                                folder.Join("data") + "\" \"" + ORBIT_EXECUTABLE + "\" -headless -noaudio " +
                                switches + " -game \"" + file + "\" >/dev/null 2>\"" + folder.Join("said.txt") + "\"";
    return std::system(command.c_str());
}

} // namespace

TEST(ForeignGameFile, IsRefusedBeforeAnyOfItsCodeRuns)
{
    struct Case {
        const char* name;
        void (*change)(Bindings&);
        std::vector<const char*> says;  // on standard error
    } cases[] = {
        {"an index past the code table",
         [](Bindings& b) { b.create = g_GameCodeCount; },
         {"past the executable's"}},
        {"a script as the create event",
         [](Bindings& b) { b.create = kScript; },
         {"an object event is bound to code index 0, the script fsl_Script_font_set"}},
        // Each of these would run code on a `self` it was not written for.
        {"a global initialisation that is an object's draw event",
         [](Bindings& b) { b.glob = {uint32_t(kDrawEvent)}; },
         {"global initialisation is bound to code index 68, the object event "
          "fsl_Object_obj_main_menu_blur_Draw_73"}},
        {"room creation code that is an object's draw event, object model on",
         [](Bindings& b) {
             b.room = kDrawEvent;
             b.objectModel = true;
         },
         {"room creation code is bound to code index 68, the object event"}},
        {"room creation code that is an instance's creation code, object model on",
         [](Bindings& b) {
             b.room = kInstanceCode;
             b.objectModel = true;
         },
         {"room creation code is bound to code index 626, the instance creation code "
          "fsl_RoomCC_rm_start_windows_626_Create"}},
        {"instance creation code that is a script",
         [](Bindings& b) { b.instance = kScript; },
         {"instance creation code is bound to code index 0, the script"}},
        {"a time line's moment that is an instance's creation code",
         [](Bindings& b) { b.moment = kInstanceCode; },
         {"an object event is bound to code index 626, the instance creation code"}},
        // -1 is no code; an index below it is no entry, and ran nothing.
        {"an object event of -2",
         [](Bindings& b) { b.create = -2; },
         {"obj_foreign: type 0 subtype 0: code index -2 is no code entry"}},
        {"instance creation code of -66",
         [](Bindings& b) { b.instance = -66; },
         {"rm_foreign", "instance 100001: creation code index -66 is no code entry"}},
        {"pre-create code of -886",
         [](Bindings& b) { b.preCreate = -886; },
         {"rm_foreign", "instance 100001: pre-create code index -886 is no code entry"}},
        {"a time line's moment of the lowest index",
         [](Bindings& b) { b.moment = INT_MIN; },
         {"tl_foreign", "moment at step 0: code index -2147483648 is no code entry"}},
        {"room creation code of -5",
         [](Bindings& b) { b.room = -5; },
         {"rm_foreign", "creation code index -5 is no code entry"}},
        {"a script of -3",
         [](Bindings& b) { b.script = -3; },
         {"scr_foreign", "code index -3 is no code entry"}},
        // What a refusal names of the game file reaches no terminal raw; a
        // carriage return only breaks the line.
        {"room creation code of -5 in a room named with a terminal's controls",
         [](Bindings& b) {
             b.room = -5;
             b.stem = "\x1b]0;owned\x07\x1b[2J\r";
         },
         {"rm_\\x1b]0;owned\\x07\\x1b[2J\n (entry at", "creation code index -5 is no code entry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("foreign_game");
        Bindings bindings;
        c.change(bindings);
        const std::string file = folder.Write("foreign.fgd", ForeignGame(bindings));
        s_frames = 0;
        testing::internal::CaptureStderr();
        const int exitCode = RunEmbedded(EndFrame, folder, false, false, file.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(s_frames, 0) << "the game never reached a frame";
        for (const char* part : c.says) EXPECT_NE(said.find(part), std::string::npos) << said;
        for (const char byte : said)
            ASSERT_FALSE((byte >= 0 && byte < 0x20 && byte != '\n') || byte == 0x7f) << said;
    }
}

// The executable itself, headless, on a game whose room creation code is -5:
// it exited 0 at once, as a game that started and ran its room.
TEST(ForeignGameFile, TheExecutableRefusesItWithExitCode1AndSaysWhy)
{
    TempFolder folder("foreign_executable");
    Bindings bindings;
    bindings.room = -5;
    const int status = RunExecutable(folder, bindings);
    const std::string said = folder.Join("said.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadText(said);
    EXPECT_NE(ReadText(said).find("ROOM: room 0 rm_foreign (entry at "), std::string::npos) << ReadText(said);
    EXPECT_NE(ReadText(said).find("creation code index -5 is no code entry"), std::string::npos)
        << ReadText(said);
}

// A game file whose code meets a fatal runtime error in a headless run: the
// run ends with 1, and standard error and the debug output say what the
// error says (a headless run shows no box and writes nothing to standard
// output). The control bytes of the game's names (an object named to retitle
// the terminal, ring its bell, clear it and go back to the line's start)
// reach neither raw, where a terminal of whoever runs the game would act on
// them. The executable itself, with "-debugoutput".
TEST(ForeignGameFile, AFatalErrorOfItsCodeInAHeadlessRunIsSaidOnStandardError)
{
    struct Case {
        const char* name;
        void (*change)(Bindings&);
        const char* says;
    } cases[] = {
        {"an object's create event", [](Bindings& b) { b.create = kBlurCleanUp; },
         "for object obj_foreign:\n\n\nREAL argument is unset"},
        {"instance creation code", [](Bindings& b) { b.instance = kPhysicsSpeed; },
         "physics has not been in this room"},
        {"instance pre-create code", [](Bindings& b) { b.preCreate = kPhysicsSpeed; },
         "physics has not been in this room"},
        {"an object named with a terminal's controls",
         [](Bindings& b) {
             b.create = kBlurCleanUp;
             b.stem = "\x1b]0;owned\x07\x1b[2J\x1b[H\rcaf\xC3\xA9";
         },
         "for object obj_\\x1b]0;owned\\x07\\x1b[2J\\x1b[H\\x0dcaf\xC3\xA9:\n\n\nREAL argument is "
         "unset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("foreign_error");
        Bindings bindings;
        c.change(bindings);
        const std::string said = folder.Join("said.txt");
        const std::string debug = folder.Join("debug.txt");
        const int status = RunExecutable(folder, bindings, "-debugoutput \"" + debug + "\"");
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1) << ReadText(said);
        for (const std::string& text : {ReadText(said), ReadText(debug)}) {
            EXPECT_NE(text.find("ERROR!!! :: "), std::string::npos) << text;
            EXPECT_NE(text.find("FATAL ERROR in"), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            for (const char byte : text)
                ASSERT_FALSE((byte >= 0 && byte < 0x20 && byte != '\n') || byte == 0x7f) << text;
        }
    }
}
