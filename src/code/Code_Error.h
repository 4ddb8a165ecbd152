// Reports of errors in game code. Error_Fatal formats a message and ends the
// game (or the process); Error_ReportRuntime frames a message as a report;
// Error_Show logs a finished text, shows it and, when fatal, ends the run.
// Main thread only.
#pragma once

struct RefString;

extern bool g_ErrorFlag;          // raised when an error occurs in the code being run
extern bool g_ErrorSilent;        // set while the debugger evaluates an expression
extern bool g_FatalErrorShown;    // once set, further reports are dropped
extern bool g_ErrorDialogEnabled; // "-noerrors" clears it
extern bool g_AllErrorsFatal;     // game option: every error is fatal
extern bool g_LaunchedGame;       // started by another game: fatal errors end the game only
extern bool g_ErrorOccurred;      // error_occurred
extern RefString* g_pErrorLastText; // error_last

constexpr int kErrorFatalExitCode = 1;

void Error_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_ReportRuntime(const char* message, bool fatal);
void Error_Show(const char* text, bool fatal);
