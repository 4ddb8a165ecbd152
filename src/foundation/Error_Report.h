// Fatal runtime errors raised anywhere in the runtime, values and arrays
// included. Error_Fatal formats the text and hands it to the report that
// start-up installs (the code layer's: the position in the game's code, the
// call stack, the "Code Error" box and the end of the run). Until a report is
// installed the text goes to the debug console and the caller goes on. Main
// thread only.
#pragma once

#include <cstdarg>
#include <string>

struct ErrorReportHooks {
    // Takes a finished fatal error text.
    void (*fatal)(const char* text) = nullptr;
    // The name of the builtin being called, for argument errors; null or an
    // empty text outside builtin calls.
    const char* (*routineName)() = nullptr;
};
// Installs the hooks; null members fall back to the defaults above.
void Error_InstallReport(const ErrorReportHooks& hooks);

void Error_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments in a list.
void Error_FatalV(const char* format, va_list args);

// The name of the builtin being called, or the empty text.
const char* Error_RoutineName();

// printf-style text of any length; the empty text for a null format.
std::string Text_FormatV(const char* format, va_list args);
