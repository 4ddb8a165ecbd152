// A game file that was not made for this executable, run with "-game": its
// one object's create event names a code index of the executable's compiled
// code that is no event code. The run ends before any of its code runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "game/EmbeddedRun.h"
#include "game/Game_Code.h"
#include "gpu/GR_Frame.h"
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

// One room holding one instance of an object whose create event is `create`.
std::vector<uint8_t> ForeignGame(int32_t create)
{
    FormWriter form;
    Form_AddGameHead(form, 64, 64);
    FormObject object;
    object.name = "obj_foreign";
    object.events[0] = {{0, {create}}};
    form.AddOBJT({object});
    FormRoom room;
    room.name = "rm_foreign";
    room.instances = {FormRoomInstance{}};
    form.AddROOM({room});
    return form.Finish();
}

} // namespace

TEST(ForeignGameFile, IsRefusedBeforeAnyOfItsCodeRuns)
{
    struct Case {
        const char* name;
        int32_t create;
        const char* says;
    } cases[] = {
        {"an index past the code table", g_GameCodeCount, "past the executable's"},
        {"a script as the create event", 0, "event code is bound to code index 0, the script fsl_Script_font_set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("foreign_game");
        const std::string file = folder.Write("foreign.fgd", ForeignGame(c.create));
        ScopedConsoleCapture output(g_pOutputConsole);
        s_frames = 0;
        EXPECT_EQ(RunEmbedded(EndFrame, folder, false, false, file.c_str()), 1);
        EXPECT_EQ(s_frames, 0) << "the game never reached a frame";
        EXPECT_NE(output.Text().find("The game data does not belong to this executable: "), std::string::npos)
            << output.Text();
        EXPECT_NE(output.Text().find(c.says), std::string::npos) << output.Text();
    }
}
