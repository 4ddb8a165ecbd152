#include "code/Code_Error.h"

#include <climits>
#include <cstdarg>

#include "code/Code_ErrorLog.h"
#include "code/Code_Function.h"
#include "code/Code_Instances.h"
#include "code/Code_Main.h"
#include "foundation/Console.h"
#include "foundation/RefString.h"
#include "foundation/Shell_Services.h"
#include "foundation/Utf8.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Process.h"

bool g_ErrorFlag = false;
bool g_ErrorSilent = false;
bool g_FatalErrorShown = false;
bool g_ErrorDialogEnabled = true;
bool g_AllErrorsFatal = false;
bool g_LaunchedGame = false;
bool g_ErrorOccurred = false;
RefString* g_pErrorLastText = nullptr;

int32_t g_CurrentEventType = 0;
int32_t g_CurrentEventNumber = 0;
int32_t g_CurrentEventObject = 0;
int32_t g_CurrentActionIndex = 0;
std::string g_ErrorShaderName;
bool g_ErrorShaderFragmentFailed = false;

int g_ErrorExitCode = 0;

ErrorServices g_ErrorServices;
ErrorForm* g_pErrorForm = nullptr;

namespace {

constexpr int32_t kEventShader = -1;
constexpr int32_t kEventTimeLine = 100000;

const std::string kHashLine(92, '#');
const std::string kDashLine(92, '-');

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Text_FormatV(format, args);
    va_end(args);
    return text;
}

// After a fatal Error_Fatal or Error_ReportVM: a game launched by another game
// ends and returns to it; otherwise the run ends with the error status and the
// main loop exits with the code. The first fatal error's code is kept.
void EndRunAfterFatal(int exitCode)
{
    if (g_LaunchedGame) {
        g_PendingRoomChange = kRoomChangeEndGame;  // as game_end does
        return;
    }
    if (g_ErrorExitCode == 0) g_ErrorExitCode = exitCode;
    g_PendingRoomChange = kRoomChangeErrorEnd;
    Win32_PostQuit();
}

void ReportFatalV(int exitCode, const char* format, va_list args)
{
    Error_ReportRuntime(Text_FormatV(format, args).c_str(), true);
    EndRunAfterFatal(exitCode);
}

void ApplyPendingDisplayChange()
{
    if (g_ErrorServices.applyPendingDisplayChange != nullptr)
        g_ErrorServices.applyPendingDisplayChange();
}

// The decimal number that ends the text; 0 when it ends in no digit.
int32_t TrailingNumber(const std::string& text)
{
    size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    int64_t number = 0;
    for (size_t i = start; i < text.size(); ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > INT32_MAX) return INT32_MAX;
    }
    return int32_t(number);
}

// What a report takes from the game (the names of its objects, time lines,
// shaders and code, its source lines, the message), added as it is or
// escaped for a terminal: a name or a source line stays on its line, a
// message keeps its line breaks. The report's own lines stay as they are.
// Each is a C text, ending at its first zero. They are added, not formatted:
// a name can be megabytes long.
struct GameText {
    bool escaped = false;
    void Name(std::string& report, const char* text) const
    {
        if (escaped)
            report += Text_EscapeControls(text, false);
        else
            report += text;
    }
    void Message(std::string& report, const char* text) const
    {
        if (escaped)
            report += Text_EscapeControls(text, true);
        else
            report += text;
    }
};

// The compiled code's call frames, innermost first.
void AddCallStack(std::string& report, const GameText& game)
{
    report += kDashLine + "\n";
    for (const CallFrame* frame = CallFrame_Head(); frame != nullptr; frame = frame->pPrev) {
        report += "called from - ";
        game.Name(report, frame->pName != nullptr ? frame->pName : "");
        report += frame->line < 0 ? std::string("\n") : Format(" (line %d)\n", frame->line);
    }
}

void AddHeader(std::string& report, const char* message, bool fatal, int32_t actionNumber,
               const GameText& game)
{
    if (g_CurrentEventType == kEventShader) {
        report += g_ErrorShaderFragmentFailed
                      ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                      : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        game.Name(report, g_ErrorShaderName.c_str());
        report += "\n\n\n";
        game.Message(report, message);
        report += "\n";
        return;
    }
    if (fatal) report += "FATAL ";
    if (g_CurrentEventType == kEventTimeLine) {
        const char* timeLine = g_ErrorServices.timeLineGetName != nullptr
                                   ? g_ErrorServices.timeLineGetName(g_CurrentEventObject)
                                   : nullptr;
        report += Format("ERROR in\naction number %d\nat time step%d\nof time line ", actionNumber,
                         g_CurrentEventNumber);
        game.Name(report, timeLine != nullptr ? timeLine : "<undefined>");
    } else {
        report += Format("ERROR in\naction number %d\nof ", actionNumber);
        // A collision event's name holds the other object's name.
        game.Name(report, Event_GetName(g_CurrentEventType, g_CurrentEventNumber).c_str());
        report += "\nfor object ";
        game.Name(report, Code_ObjectName(g_CurrentEventObject));
    }
    report += ":\n\n\n";
    game.Message(report, message);
}

std::string ReportText(const char* message, bool fatal, int32_t actionNumber, bool running,
                       const ErrorVMPosition& position, const GameText& game)
{
    std::string report = kHashLine + "\n";
    AddHeader(report, message, fatal, actionNumber, game);
    report += "\n";
    if (running) {
        if (position.hasLineTable) {
            const std::string& where =
                position.lineName.empty() ? position.codeName : position.lineName;
            report += " at ";
            game.Name(report, where.c_str());
            report += Format(" (line %d) - ", position.line);
            game.Name(report, position.lineText.c_str());
        } else {
            report += "at ";
            game.Name(report, position.codeName.c_str());
        }
        report += "\n";
    }
    report += kHashLine + "\n";
    AddCallStack(report, game);
    return report;
}

// The box shows each line ended by "\r\n", whatever ended it in the text: a
// carriage return, a line feed, or any pair of the two. Tabs become 7 spaces.
std::string ErrorBoxText(const char* text)
{
    std::string box = "\r\n" + std::string(43, '_') + "\r\n";
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            box += "\r\n";
            if (text[i + 1] == '\r' || text[i + 1] == '\n') ++i;
        } else if (c == '\t') {
            box.append(7, ' ');
        } else {
            box += c;
        }
    }
    return box;
}

}  // namespace

ErrorForm* ErrorForm_Create()
{
    // Lives to the end of the process, like the box it feeds.
    if (g_pErrorForm == nullptr) g_pErrorForm = new ErrorForm();
    return g_pErrorForm;
}

namespace {

// The runtime's fatal errors, formatted by Error_Fatal.
void ReportFatalText(const char* text)
{
    if (g_ErrorSilent) {
        g_ErrorFlag = true;
        return;
    }
    Error_ReportRuntime(text, true);
    EndRunAfterFatal(kErrorFatalExitCode);
}

// Error_Show, with what makes the text a headless run says when the caller
// has it; else the whole text is escaped, keeping its line breaks.
void ShowText(const char* text, const ErrorSaidText& said, bool fatal)
{
    if (g_FatalErrorShown) return;
    // An expression the debugger evaluates fails quietly: no box, no pause,
    // no end of the game; the evaluation reads the flag.
    if (g_ErrorSilent) {
        g_ErrorFlag = true;
        return;
    }
    if (g_AllErrorsFatal) fatal = true;
    if (text == nullptr) text = "";

    if (!g_Headless) {
        ApplyPendingDisplayChange();
        if (g_ErrorDialogEnabled && ErrorBox_Show(text, !fatal)) fatal = true;
    }
    // Keys held while the box was up must not count as held afterwards.
    if (g_ErrorServices.ioClear != nullptr) g_ErrorServices.ioClear();

    g_pErrorLastText = RefString_Release(g_pErrorLastText);
    g_pErrorLastText = RefString_Create(text);
    if (!g_ErrorSilent) g_pOutputConsole->Output("ERROR!!! :: %s\n", text);
    // A headless run shows no box and writes nothing to standard output: the
    // error goes where its caller looks, as a refused game file's reason
    // does, standard error and the debug output, with the game's control
    // bytes escaped and its repeats summed up.
    if (g_Headless) {
        if (said)
            ErrorLog_Say(text, fatal, said);
        else
            ErrorLog_Say(text, fatal, [text] { return Text_EscapeControls(text, true); });
    }
    g_ErrorOccurred = true;
    if (fatal) {
        g_FatalErrorShown = true;
        g_PendingRoomChange = kRoomChangeErrorEnd;
        Win32_PostQuit();
    }
}

} // namespace

void Code_InstallErrorReport()
{
    ErrorReportHooks hooks;
    hooks.fatal = ReportFatalText;
    hooks.routineName = Function_CurrentName;
    Error_InstallReport(hooks);
}

void Error_ReportVM(VMFrame* frame, const char* format, ...)
{
    g_ErrorFlag = true;
    if (g_ErrorSilent) {
        if (frame != nullptr && g_ErrorServices.vmStopFrame != nullptr)
            g_ErrorServices.vmStopFrame(frame);
        return;
    }
    va_list args;
    va_start(args, format);
    ReportFatalV(kErrorVMExitCode, format, args);
    va_end(args);
}

void Error_StackOverflow(const char* runName)
{
    if (runName == nullptr) runName = "";
    if (g_Headless || g_ErrorSilent) {
        Error_Fatal("Stack overflow detected - %s", runName);
        return;
    }
    if (g_FatalErrorShown) return;
    if (g_ErrorDialogEnabled) Platform_MessageBox("Stack overflow...", runName);
    g_pOutputConsole->Output("Stack overflow detected - %s\n", runName);
    g_ErrorOccurred = true;
    g_FatalErrorShown = true;
    EndRunAfterFatal(kErrorFatalExitCode);
}

void Error_ReportRuntime(const char* message, bool fatal)
{
    if (g_FatalErrorShown) return;
    if (message == nullptr) message = "";

    int32_t actionNumber = g_CurrentActionIndex + 1;
    ErrorVMPosition position;
    bool running = g_ErrorServices.vmGetPosition != nullptr &&
                   g_ErrorServices.vmGetPosition(position);
    // Compiled object events carry their action number at the end of the
    // "#line " name.
    if (running && position.hasLineTable &&
        position.lineName.compare(0, 10, "fsl_Object_", 10) == 0)
        actionNumber = TrailingNumber(position.lineName);

    const std::string report =
        ReportText(message, fatal, actionNumber, running, position, GameText{});
    // What a headless run says where a terminal shows it, made only when it
    // is written.
    ShowText(
        report.c_str(),
        [&] { return ReportText(message, fatal, actionNumber, running, position, GameText{true}); },
        fatal);
}

void Error_Show(const char* text, bool fatal)
{
    ShowText(text, ErrorSaidText(), fatal);
}

bool ErrorBox_Show(const char* text, bool allowIgnore)
{
    ApplyPendingDisplayChange();
    ErrorForm* form = ErrorForm_Create();
    form->text = ErrorBoxText(text != nullptr ? text : "");
    form->allowIgnore = allowIgnore;

    if (g_ErrorServices.debugIsConnected != nullptr && g_ErrorServices.debugIsConnected()) {
        // The debugger takes the text from the form and holds the game until
        // it lets it go on.
        if (g_ErrorServices.debugPauseLoop != nullptr) g_ErrorServices.debugPauseLoop();
        return false;
    }

    // Let the window settle before a modal box takes the main thread.
    Platform_Sleep(100);
    Win32_PumpMessages();
    Platform_Sleep(100);
    Win32_PumpMessages();
    return Platform_RunErrorDialog(form->text, form->allowIgnore);
}

std::string Event_KeyName(int32_t key)
{
    switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return Format("%c-key", char(key));
    if (key >= 96 && key <= 105) return Format("Keypad-%d", key - 96);
    if (key >= 112 && key <= 123) return Format("F%d", key - 111);
    return "<unknown>";
}

std::string Event_MouseName(int32_t number)
{
    static const char* const kNames[] = {
        "Left Button",   "Right Button",   "Middle Button",   "No Button",
        "Left Pressed",  "Right Pressed",  "Middle Pressed",  "Left Released",
        "Right Released", "Middle Released", "Mouse Enter",   "Mouse Leave",
    };
    static const char* const kJoystickDirections[] = {"Left", "Right", "Up", "Down"};
    static const char* const kGlobNames[] = {
        "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
        "Glob Left Released", "Glob Right Released", "Glob Middle Released",
    };
    if (number >= 0 && number <= 11) return kNames[number];
    if (number >= 16 && number <= 19)
        return Format("Joystick 1 %s", kJoystickDirections[number - 16]);
    if (number >= 21 && number <= 28) return Format("Joystick 1 Button %d", number - 20);
    if (number >= 31 && number <= 34)
        return Format("Joystick 2 %s", kJoystickDirections[number - 31]);
    if (number >= 36 && number <= 43) return Format("Joystick 2 Button %d", number - 35);
    if (number >= 50 && number <= 58) return kGlobNames[number - 50];
    if (number == 60) return "Mouse Wheel Up";
    if (number == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

std::string Event_OtherName(int32_t number)
{
    static const char* const kNames[] = {
        "Outside Room", "Intersect Boundary", "Game Start",    "Game End",
        "Room Start",   "Room End",           "No More Lives", "Animation End",
        "End Of Path",  "No More Health",
    };
    if (number >= 0 && number <= 9) return kNames[number];
    if (number >= 10 && number <= 25) return Format("User Defined %d", number - 10);
    if (number == 30) return "Close Button";
    if (number >= 40 && number <= 47) return Format("Outside View %d", number - 40);
    if (number >= 50 && number <= 57) return Format("Boundary View %d", number - 50);
    if (number == 58) return "Animation Update";
    return "<unknown>";
}

std::string Event_AsyncName(int32_t number)
{
    switch (number) {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 66: return "IAP";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    default: return "<unknown>";
    }
}

std::string Event_GetName(int32_t type, int32_t number)
{
    switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: return Format("Alarm Event for alarm %d", number);
    case 3: return Format(" Step Event%d", number);
    case 4: return Format("Collision Event with %s", Code_ObjectName(number));
    case 5: return "Keyboard Event for " + Event_KeyName(number) + " Key";
    case 6: return "Mouse Event for " + Event_MouseName(number);
    case 7:
        if (number < 60) return "Other Event: " + Event_OtherName(number);
        return "Async Event: " + Event_AsyncName(number);
    case 8: return "Draw Event";
    case 9: return "Key Press Event for " + Event_KeyName(number) + " Key";
    case 10: return "Key Release Event for " + Event_KeyName(number) + " Key";
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
}
