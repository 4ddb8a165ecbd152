// A whole headless run of a small bytecode game whose step event meets the
// same non-fatal error on every step: standard error and the debug output
// say it once, then sum up its repeats once a second, the last of them when
// the run ends; the output console keeps every one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_ErrorLog.h"
#include "code/Code_Function.h"
#include "code/VM_Mode.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "support/VMAssembler.h"

namespace {

constexpr int32_t kFrames = 150;
int32_t s_frames = 0;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (++s_frames == kFrames) g_PendingRoomChange = kRoomChangeEndGame;
}

// obj_failing, placed once in the only room, calls show_error(text, false)
// in its step event.
std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddGameHead(form, 64, 48);
    const std::string step = "push.bool 0\nconv.b.v\npush.s " +
                             std::to_string(form.StringIndex("the step fails")) +
                             "\nconv.s.v\ncall.i show_error 2\npopz.v\n";
    FormCode code;
    code.blocks = {VM_Assemble(step)};
    code.entries = {{"fsl_Object_obj_failing_Step_0", 0}};
    form.AddCODE(code);
    Form_AddBuiltinNames(form, {"show_error"});
    FormObject failing;
    failing.name = "obj_failing";
    failing.events[3] = {{0, {0}}};
    Form_AddPlacedObject(form, failing, "rm_failing");
    form.AddSTRG();
    return form.Finish();
}

// The repeats that the summary lines count.
int64_t SummedRepeats(const std::string& said, int32_t& lines)
{
    const std::string came = "\" came ";
    int64_t repeats = 0;
    lines = 0;
    for (size_t at = said.find(came); at != std::string::npos; at = said.find(came, at + 1)) {
        repeats += std::stoll(said.substr(at + came.size()));
        ++lines;
    }
    return repeats;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(RunErrorRepeat, AHeadlessRunSaysARepeatedErrorOnceAndSumsItUpEachSecond)
{
    s_frames = 0;
    ManualClock clock;
    clock.SetStep(1000);
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder folder{"run_error_repeat"};
    const bool compiled = g_CompiledCode;
    g_CompiledCode = false;
    g_RunServices.createMainWindow = [](int32_t, int32_t) { return true; };
    g_RunFrameServices.endFrame = EndFrame;
    // The assembler resolves builtin names in the registry the runner fills alike.
    Builtins_RegisterAll();
    const std::string game = folder.Write("failing.fgd", GameData());
    Function_Free();
    ErrorLog_ResetForTests();

    testing::internal::CaptureStderr();
    const int exitCode = Run_MainWith({"orbit-courier", "-headless", "-noaudio", "-game", game});
    const std::string said = testing::internal::GetCapturedStderr();
    g_RunFrameServices = RunFrameServices{};
    g_RunServices = RunServices{};
    g_CompiledCode = compiled;
    Function_Free();

    EXPECT_EQ(exitCode, 0) << said;
    ASSERT_EQ(s_frames, kFrames);
    EXPECT_EQ(Occurrences(said, "ERROR!!! :: "), 1u) << said;
    EXPECT_NE(said.find("for object obj_failing:\n\n\nthe step fails\n"), std::string::npos)
        << said;
    // At least five seconds of frames, a thirtieth of a second each: a count
    // for each second, the last when the run ends, and none lost.
    int32_t lines = 0;
    EXPECT_EQ(SummedRepeats(said, lines), kFrames - 1) << said;
    EXPECT_GE(lines, 3) << said;
    int32_t debugLines = 0;
    EXPECT_EQ(Occurrences(debug.Text(), "ERROR!!! :: "), 1u);
    EXPECT_EQ(SummedRepeats(debug.Text(), debugLines), kFrames - 1);
    EXPECT_EQ(debugLines, lines);
    EXPECT_EQ(Occurrences(output.Text(), "ERROR!!! :: "), size_t(kFrames));
}
