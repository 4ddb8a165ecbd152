// The log sinks of the runtime. Every diagnostic goes through one of three
// consoles reached by global pointers: the debug console (the main log), the
// output console (the game's own messages) and the trace console (start-up
// traces, silent by default). Tests may point a global at a console of theirs.
#pragma once

#include <cstdarg>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool Query(int a, int b) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Standard output (unless headless) and, for the file flag's console, its log file.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(int fileFlag) : m_fileFlag(fileFlag) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void OutputV(const char* format, va_list args);

private:
    int m_reserved = 0;
    int m_fileFlag;  // 1 debug console, 0 output console
};

// Discards everything.
class DummyConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pOutputConsole;
extern tagIConsole* g_pTraceConsole;

#define DebugConsoleOutput(...) g_pDebugConsole->Output(__VA_ARGS__)
