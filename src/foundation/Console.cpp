#include "foundation/Console.h"

#include <cstdio>
#include <vector>

#include "foundation/Shell_Services.h"

namespace {
// Static objects with constant initialisation: usable before any constructor runs.
TConsole s_debugConsole(1);
TConsole s_outputConsole(0);
DummyConsole s_traceConsole;
}  // namespace

tagIConsole* g_pDebugConsole = &s_debugConsole;
tagIConsole* g_pOutputConsole = &s_outputConsole;
tagIConsole* g_pTraceConsole = &s_traceConsole;

void TConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args)
{
    if (format == nullptr || g_Headless) return;
    std::vfprintf(stdout, format, args);
    std::fflush(stdout);
}
