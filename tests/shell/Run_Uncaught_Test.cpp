// Whole headless runs of a small game whose step event throws an exception
// that no handler takes, once as compiled code and once as bytecode: the game
// ends in the frame of the throw with the fatal error that names the
// exception, and the process with a fatal error's exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_ErrorLog.h"
#include "code/Code_Function.h"
#include "code/Game_LinkRecord.h"
#include "code/VM_Mode.h"
#include "foundation/JS_Call.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "support/VMAssembler.h"

namespace {

// A game that plays on past its throw ends here, with a status of success.
constexpr int32_t kFrames = 30;
int32_t s_frames = 0;
int32_t s_steps = 0;
bool s_unwindingAfterCall = false;

void EndFrame(bool present)
{
    GR_D3D_EndFrame(present);
    if (++s_frames == kFrames) g_PendingRoomChange = kRoomChangeEndGame;
}

// The compiled step: throws 7 through the builtin, as compiled code calls
// one, then goes on to the end of the event as compiled code does after any
// fatal error.
void fsl_thrower_Step(CInstance* self, CInstance* other)
{
    ++s_steps;
    int id = -1;
    if (!Function_Find("@@throw@@", &id)) return;
    RValue seven;
    RValue_SetReal(&seven, 7);
    RValue* args[] = {&seven};
    RValue result;
    RValue_SetUndefined(&result);
    Code_CallBuiltinByIndex(self, other, result, 1, id, args);
    RValue_Release(&result);
    s_unwindingAfterCall = s_unwindingAfterCall || JS_Unwinding();
}

LinkCodeEntry s_codeTable[] = {{"fsl_Object_obj_thrower_Step_0", {fsl_thrower_Step}}};

void FillRecord(GameLinkRecord* record)
{
    record->codeCount = 1;
    record->codeTable = s_codeTable;
}

// obj_thrower, placed once in the only room, throws 7 in its step event: the
// code block is the bytecode's, or an empty one that the link record's
// function of the entry's name runs.
std::vector<uint8_t> GameData(bool bytecode)
{
    FormWriter form;
    Form_AddGameHead(form, 64, 48);
    FormCode code;
    if (bytecode) {
        code.blocks = {VM_Assemble("push.d 7\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\n")};
    } else {
        code.blocks = {{0, 0, 0, 0}};
    }
    code.entries = {{"fsl_Object_obj_thrower_Step_0", 0}};
    form.AddCODE(code);
    if (bytecode) Form_AddBuiltinNames(form, {"@@throw@@"});
    FormObject thrower;
    thrower.name = "obj_thrower";
    thrower.events[3] = {{0, {0}}};
    Form_AddPlacedObject(form, thrower, "rm_throw");
    form.AddSTRG();
    return form.Finish();
}

} // namespace

TEST(RunUncaught, AnExceptionNoHandlerTakesEndsAHeadlessRunWithAFatalError)
{
    ManualClock clock;
    clock.SetStep(1000);
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder folder{"run_uncaught"};
    const bool compiled = g_CompiledCode;
    for (const bool bytecode : {false, true}) {
        const char* what = bytecode ? "interpreter" : "compiled code";
        s_frames = 0;
        s_steps = 0;
        s_unwindingAfterCall = false;
        g_RunServices.createMainWindow = [](int32_t, int32_t) { return true; };
        g_RunFrameServices.endFrame = EndFrame;
        // The assembler resolves builtin names in the registry the runner fills alike.
        Builtins_RegisterAll();
        const std::string game = folder.Write(bytecode ? "bytecode.fgd" : "compiled.fgd", GameData(bytecode));
        Function_Free();
        ErrorLog_ResetForTests();
        g_CompiledCode = !bytecode;
        Runner_SetLinkRecordInit(bytecode ? nullptr : FillRecord);

        testing::internal::CaptureStderr();
        const int exitCode = Run_MainWith({"orbit-courier", "-headless", "-noaudio", "-game", game});
        const std::string said = testing::internal::GetCapturedStderr();
        Runner_SetLinkRecordInit(nullptr);
        g_RunFrameServices = RunFrameServices{};
        g_RunServices = RunServices{};
        g_CompiledCode = compiled;
        // The next run is a new process's.
        g_ErrorExitCode = 0;
        g_FatalErrorShown = false;
        g_ErrorFlag = false;
        g_ErrorOccurred = false;
        Function_Free();

        EXPECT_EQ(exitCode, kErrorFatalExitCode) << what << "\n" << said;
        EXPECT_EQ(s_frames, 1) << what << ": the game ends in the frame of the throw";
        EXPECT_NE(said.find("FATAL ERROR in\naction number 1\nof  Step Event0\nfor object obj_thrower:\n\n\n"
                            "Unable to find a handler for exception 7\nNO CALLSTACK\n"),
                  std::string::npos)
            << what << "\n" << said;
        if (!bytecode) {
            EXPECT_EQ(s_steps, 1) << what;
            EXPECT_FALSE(s_unwindingAfterCall) << what << ": the rest of the event runs with nothing unwinding";
        }
        EXPECT_FALSE(JS_Unwinding()) << what;
        EXPECT_FALSE(JS_ExceptionPending()) << what;
    }
}
