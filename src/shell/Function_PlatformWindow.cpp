// The builtins that reach past the game window: the clipboard, the window's
// title and handles, the process priority, and running another game in this
// one's place.
#include <sys/resource.h>

#include <string>

#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "gpu/GR_D3D.h"
#include "platform/Platform_Dialog.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Main.h"
#include "shell/Run_StartUp.h"
#include "shell/Window_Main.h"

namespace {

void SetPointer(RValue& result, void* pointer)
{
    result.ptr = pointer;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Platform_ClipboardHasText() ? 1 : 0);
}

void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, Platform_GetClipboardText().c_str());
}

// clipboard_set_text(text): an empty text empties the clipboard.
void F_ClipboardSetText(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* text = VVGetString(BuiltinArgs(argc, argv), 0);
    if (text == nullptr) {
        RValue_SetReal(&result, 0);
        return;
    }
    Platform_SetClipboardText(text);
}

// set_program_priority(level), -3 (idle) to 3 (real time); anything else is
// normal. Raising the priority above normal needs the user's permission to
// do so and is otherwise left as it is.
void F_SetProgramPriority(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    static constexpr int kNiceness[] = {19, 10, 5, 0, -5, -10, -20};
    const int32_t level = VVGetInt32(BuiltinArgs(argc, argv), 0);
    const int niceness = level >= -3 && level <= 3 ? kNiceness[level + 3] : 0;
    (void)setpriority(PRIO_PROCESS, 0, niceness);
}

void F_SetApplicationTitle(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* title = VVGetString(BuiltinArgs(argc, argv), 0);
    Window_SetCaption(title != nullptr ? title : "");
}

void F_WindowHandle(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetPointer(result, Window_Handle());
}

void F_WindowDevice(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetPointer(result, &g_GRDevice);
}

// ziz_player_run(game, save folder, ...): at the end of this frame the game
// ends and the other one starts in its place; this one comes back after it.
void F_ZizPlayerRun(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* game = VVGetString(args, 0);
    const char* saveFolder = VVGetString(args, 1);
    if (game == nullptr || saveFolder == nullptr) return;
    OtherGameRequest request;
    request.gamePath = !LoadSave_SavePathExists(game) && LoadSave_ReadPathExists(game) ? LoadSave_MapReadPath(game)
                                                                                         : LoadSave_MapSavePath(game);
    request.saveFolder = LoadSave_MapSavePath(saveFolder);
    request.currentSaveFolder = LoadSave_MapSavePath(Win32_GetSavePrefix().c_str());
    request.returnPath = Run_FirstGameFile();
    if (request.gamePath.empty()) return;
    g_pDebugConsole->Output("Launching game from ziz_player_run..\n");
    Run_RequestOtherGame(request);
}

void F_ZizPlayerRestarted(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, g_FirstPass ? 0 : 1);
}

void F_ZizPlayerLaunchArgs(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, g_RunnerSwitches.launchArgs.c_str());
}

// fsl_release_mode(on): release mode (on at 0.5 and above) trades the
// checks of the grid accessors and the vertex writers for speed.
void F_FslReleaseMode(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    Run_SetChecksEnabled(VVGetReal(BuiltinArgs(argc, argv), 0) < 0.5);
}

} // namespace

void Function_PlatformWindow_Register()
{
    Function_Bind("clipboard_has_text", F_ClipboardHasText);
    Function_Bind("clipboard_get_text", F_ClipboardGetText);
    Function_Bind("clipboard_set_text", F_ClipboardSetText);
    Function_Bind("set_program_priority", F_SetProgramPriority);
    Function_Bind("set_application_title", F_SetApplicationTitle);
    Function_Bind("window_handle", F_WindowHandle);
    Function_Bind("window_device", F_WindowDevice);
    Function_Bind("ziz_player_run", F_ZizPlayerRun);
    Function_Bind("ziz_player_restarted", F_ZizPlayerRestarted);
    Function_Bind("ziz_player_launch_args", F_ZizPlayerLaunchArgs);
    Function_Bind("fsl_release_mode", F_FslReleaseMode);
}
