// Reports of errors in game code. Error_Fatal (the runtime's error report,
// foundation/Error_Report.h, once Code_InstallErrorReport has run) and
// Error_ReportVM format a fatal message; Error_ReportRuntime frames a message
// as a report (where it happened, the call stack); Error_Show logs a finished
// text, shows it in the "Code Error" box and, when fatal, ends the run. A
// fatal error never ends the process on the spot: it sets the run status to
// the error end and posts the quit, and the main loop shuts down and exits
// with g_ErrorExitCode. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Error_Report.h"

struct RefString;
struct VMFrame;

extern bool g_ErrorFlag;          // raised when an error occurs in the code being run
extern bool g_ErrorSilent;        // set while the debugger evaluates an expression
extern bool g_FatalErrorShown;    // once set, further reports are dropped
extern bool g_ErrorDialogEnabled; // "-noerrors" clears it
extern bool g_AllErrorsFatal;     // game option: every error is fatal
extern bool g_LaunchedGame;       // started by another game: fatal errors end the game only
extern bool g_ErrorOccurred;      // error_occurred
extern RefString* g_pErrorLastText; // error_last

// The event being performed, which reports name. Type -1 is a shader compile
// (number and object unused), type 100000 a time-line moment (number: its time
// step; object: the time line). Set by event dispatch, time lines and the
// shader set-up.
extern int32_t g_CurrentEventType;
extern int32_t g_CurrentEventNumber;
extern int32_t g_CurrentEventObject;
extern int32_t g_CurrentActionIndex;  // always 0 in this runner
// The shader whose compile failed, stored by the shader set-up.
extern std::string g_ErrorShaderName;
extern bool g_ErrorShaderFragmentFailed;

// The exit code the main loop ends the process with after a fatal
// Error_Fatal (kErrorFatalExitCode) or Error_ReportVM (kErrorVMExitCode);
// 0 until one of them asks the process to end.
constexpr int kErrorFatalExitCode = 1;
constexpr int kErrorVMExitCode = -1;
extern int g_ErrorExitCode;

// Where the interpreter stands, for the position line of a report.
struct ErrorVMPosition {
    std::string codeName;       // the running code object's name
    bool hasLineTable = false;  // the rest is filled only with a line table
    std::string lineName;       // the nearest "#line " directive's name, empty when none
    int32_t line = 0;
    std::string lineText;       // the text of that source line
};

// What the reports need of subsystems that install themselves later. Each
// owner sets its member at start-up; a null member does nothing, answers "no
// debugger connected", "no interpreter code running" or "<undefined>".
struct ErrorServices {
    void (*applyPendingDisplayChange)() = nullptr;  // GR_D3D_ApplyPendingDisplayChange
    bool (*debugIsConnected)() = nullptr;           // Debug_IsConnected
    int (*debugPauseLoop)() = nullptr;              // Debug_PauseLoop
    void (*ioClear)() = nullptr;                    // IO_Clear
    const char* (*timeLineGetName)(int32_t index) = nullptr;  // TimeLine_GetName
    // True, with the position filled, while the interpreter runs code.
    bool (*vmGetPosition)(ErrorVMPosition& position) = nullptr;
    // Ends the frame's run: its position goes to the end of its code and its
    // script depth to 0.
    void (*vmStopFrame)(VMFrame* frame) = nullptr;
};
extern ErrorServices g_ErrorServices;

// What the error box shows. Made once at start-up ("Create Error Form"),
// filled before each box, kept to the end of the process; a remote debugger
// reads the text from it while the box is handed to it.
struct ErrorForm {
    std::string text;  // UTF-8; empty once Clear has forgotten it
    bool allowIgnore = false;
};
extern ErrorForm* g_pErrorForm;
// Makes the form when there is none yet; answers it.
ErrorForm* ErrorForm_Create();

// Installs, through the runtime's error report, the report of errors in game
// code: Error_Fatal from anywhere in the runtime then reaches it. The process's
// static initialisers install it before anything can fail.
void Code_InstallErrorReport();
// A fatal error of an interpreter instruction; while errors are silent it only
// raises the error flag and stops the frame.
void Error_ReportVM(VMFrame* frame, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A stack overflow in the run of that name. With "-headless" (or while errors
// are silent) it goes through Error_Fatal as "Stack overflow detected - <name>";
// otherwise a message box captioned "Stack overflow..." shows the name (not
// with "-noerrors") and the line is logged. Either way the run ends as after
// a fatal Error_Fatal, with kErrorFatalExitCode.
void Error_StackOverflow(const char* runName);
void Error_ReportRuntime(const char* message, bool fatal);
void Error_Show(const char* text, bool fatal);
// The "Code Error" box (or the connected debugger): true when the user chose Abort.
bool ErrorBox_Show(const char* text, bool allowIgnore);

// The texts that name an event in a report.
std::string Event_GetName(int32_t type, int32_t number);
std::string Event_KeyName(int32_t key);
std::string Event_MouseName(int32_t number);
std::string Event_OtherName(int32_t number);
std::string Event_AsyncName(int32_t number);
