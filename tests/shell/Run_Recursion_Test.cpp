// Whole runs of a small bytecode game whose code re-enters itself through the
// runtime without end: a script that runs itself with action_execute_script,
// a user event that performs itself, a create event that creates another of
// its own object. Each is caught before the native stack runs out and ends
// the game with exit code 1: events nested too deep as such, any other
// recursion as a stack overflow naming the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/VM_Mode.h"
#include "foundation/Shell_Services.h"
#include "shell/Run_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/ManualClock.h"
#include "support/RunMain.h"
#include "support/TempFolder.h"
#include "support/VMAssembler.h"

namespace {

// n arguments of 0 pushed for a call.
std::string Zeros(int n)
{
    std::string pushes;
    for (int i = 0; i < n; ++i) pushes += "push.int 0\nconv.i.v\n";
    return pushes;
}
// action_execute_script(scr_again, 0, 0, 0, 0, 0), scr_again being script 0.
const std::string kExecuteScript = Zeros(6) + "call.i action_execute_script 6\npopz.v\n";
// event_user(0).
const std::string kEventUser = Zeros(1) + "call.i event_user 1\npopz.v\n";
// event_perform(ev_other, ev_user0).
const std::string kEventPerform = "push.int 10\nconv.i.v\npush.int 7\nconv.i.v\ncall.i event_perform 2\npopz.v\n";
// instance_create(0, 0, obj_again).
const std::string kInstanceCreate = Zeros(3) + "call.i instance_create 3\npopz.v\n";

// The game: obj_again, placed once in the only room, runs `create` in its
// create event and `user0` in its user event 0; script scr_again runs `script`.
std::vector<uint8_t> GameData(const std::string& create, const std::string& user0, const std::string& script)
{
    FormWriter form;
    Form_AddGameHead(form, 64, 48);
    FormCode code;
    code.blocks = {VM_Assemble(create), VM_Assemble(user0), VM_Assemble(script)};
    code.entries = {{"fsl_Object_obj_again_Create_0", 0},
                    {"fsl_Object_obj_again_Other_10", 1},
                    {"fsl_Script_scr_again", 2}};
    form.AddCODE(code);
    form.AddSCPT({{"scr_again", 2}});
    Form_AddBuiltinNames(form, {"action_execute_script", "event_user", "event_perform", "instance_create"});
    FormObject again;
    again.name = "obj_again";
    again.events[0] = {{0, {0}}};
    again.events[7] = {{10, {1}}};
    Form_AddPlacedObject(form, again, "rm_again");
    form.AddSTRG();
    return form.Finish();
}

class RunRecursion : public testing::Test {
protected:
    void SetUp() override
    {
        m_compiled = g_CompiledCode;
        g_CompiledCode = false;
        clock.SetStep(1000);
        g_RunServices.createMainWindow = [](int32_t, int32_t) { return true; };
        // The assembler resolves builtin names in the registry the runner fills alike.
        Builtins_RegisterAll();
    }
    void TearDown() override
    {
        Function_Free();
        g_CompiledCode = m_compiled;
        g_RunServices = RunServices{};
        g_ErrorExitCode = 0;
    }

    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ErrorCapture errors;
    TempFolder m_folder{"run_recursion"};

private:
    bool m_compiled = true;
};

TEST_F(RunRecursion, EndlessNativeReentryEndsTheGameWithCodeOneAndAReport)
{
    const std::string events = "PerformEvent recursion depth failure";
    struct Route {
        const char* what;
        std::string create, user0, script;
        std::string report;
    } routes[] = {
        {"a script that runs itself with action_execute_script", kExecuteScript, "", kExecuteScript,
         "Stack overflow detected - fsl_Script_scr_again"},
        {"a user event that calls event_user on itself", kEventUser, kEventUser, "", events},
        {"a user event that performs itself with event_perform", kEventPerform, kEventPerform, "", events},
        {"a create event that creates its own object", kInstanceCreate, "", "", events},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        const std::string game = m_folder.Write("again.fgd", GameData(r.create, r.user0, r.script));
        Function_Free();
        EXPECT_EQ(Run_MainWith({"orbit-courier", "-headless", "-game", game}), kErrorFatalExitCode) << debug.Text();
        const std::string report = errors.Take();
        EXPECT_NE(report.find(r.report), std::string::npos) << report;
        Builtins_RegisterAll();
    }
}

} // namespace
