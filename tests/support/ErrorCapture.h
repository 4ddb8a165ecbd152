// Lets a test see runtime error reports: no box is shown and the reports are
// collected from the output console. A fatal error ends the run (error status,
// exit code, quit posted) and returns to the caller as it always does; each
// Take() re-arms reporting for the next error.
#pragma once

#include <string>

#include "code/Code_Error.h"
#include "foundation/Shell_Services.h"
#include "support/CaptureConsole.h"

class ErrorCapture {
public:
    ErrorCapture() : m_output(g_pOutputConsole)
    {
        m_savedHeadless = g_Headless;
        g_Headless = true;
        Rearm();
    }
    ~ErrorCapture()
    {
        Rearm();
        g_Headless = m_savedHeadless;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // Everything reported since the last Take(), and re-arms reporting.
    std::string Take()
    {
        std::string text = m_output.console.text;
        m_output.console.text.clear();
        Rearm();
        return text;
    }
    bool Empty() const { return m_output.console.text.empty(); }

private:
    static void Rearm()
    {
        g_FatalErrorShown = false;
        g_ErrorFlag = false;
        g_ErrorExitCode = 0;
        g_PendingRoomChange = kRoomChangeNone;
    }

    ScopedConsoleCapture m_output;
    bool m_savedHeadless;
};
