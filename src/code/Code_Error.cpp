#include "code/Code_Error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "builtins/Function_Game.h"
#include "foundation/Console.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

bool g_ErrorFlag = false;
bool g_ErrorSilent = false;
bool g_FatalErrorShown = false;
bool g_ErrorDialogEnabled = true;
bool g_AllErrorsFatal = false;
bool g_LaunchedGame = false;
bool g_ErrorOccurred = false;
RefString* g_pErrorLastText = nullptr;

namespace {
const std::string kHashLine(92, '#');
}

void Error_Fatal(const char* format, ...)
{
    if (g_ErrorSilent) {
        g_ErrorFlag = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format ? format : "", args);
    va_end(args);

    Error_ReportRuntime(message, true);
    if (g_LaunchedGame) {
        Game_End();
        return;
    }
    Platform_Exit(kErrorFatalExitCode);
}

// The event header and the call stack join the report once events and the
// compiled code's call frames exist.
void Error_ReportRuntime(const char* message, bool fatal)
{
    std::string report = kHashLine + "\n";
    report += fatal ? "FATAL ERROR\n\n\n" : "ERROR\n\n\n";
    report += message ? message : "";
    report += "\n" + kHashLine + "\n";
    if (!g_FatalErrorShown) Error_Show(report.c_str(), fatal);
}

void Error_Show(const char* text, bool fatal)
{
    if (g_FatalErrorShown) return;
    if (g_AllErrorsFatal) fatal = true;
    if (text == nullptr) text = "";
    if (!g_Headless && g_ErrorDialogEnabled) Platform_MessageBox("Code Error", text);

    g_pErrorLastText = RefString_Release(g_pErrorLastText);
    g_pErrorLastText = RefString_Create(text);
    if (!g_ErrorSilent) g_pOutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (fatal) {
        g_FatalErrorShown = true;
        g_PendingRoomChange = kRoomChangeErrorEnd;
        Win32_PostQuit();
    }
}
