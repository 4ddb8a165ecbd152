// The log sinks of the runtime. Every diagnostic goes through one of three
// consoles reached by global pointers: the debug console (the main log), the
// output console (the game's own messages) and the trace console (start-up
// traces, silent until "-debugoutput" is given). The console objects are
// constant-initialised and never destroyed, so they work before any
// constructor and after every destructor of the process. Tests may point a
// global at a console of theirs.
#pragma once

#include <cstdarg>
#include <cstddef>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool Query(int a, int b) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Standard output (unless headless) and, when its switch was given, the log
// file of its file flag. One lock covers every sink, so the messages of
// different threads never mix within a message.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(int fileFlag) : m_fileFlag(fileFlag) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void OutputV(const char* format, va_list args);

private:
    int m_reserved = 0;
    int m_fileFlag;  // 1 debug console ("-debugoutput" file), 0 output console ("-output" file)
};

// Collects what it is given in one memory-manager text, for the runtime error
// report. Each message is cut to a 16 KB scratch.
class TErrStreamConsole : public tagIConsole {
public:
    static constexpr int kInitialCapacity = 102400;
    static constexpr int kScratchSize = 16384;

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    const char* Text() const { return m_pText; }
    int Capacity() const { return m_capacity; }

private:
    int m_capacity;
    char* m_pText;
};

// Discards everything.
class DummyConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pOutputConsole;
extern tagIConsole* g_pTraceConsole;

// "-output" file: every message of the output console is appended to it (the
// file is opened and closed for each). Null stops the appending.
void Console_SetOutputFile(const char* path);
// "-debugoutput" file: the same for the debug console; it also wakes the trace
// console, which then writes like the output console. Null undoes both.
void Console_SetDebugOutputFile(const char* path);
// Every message of the debug console is also handed to the sink while one is
// set (a connected debugger gathers them). It runs under the consoles' lock,
// on whatever thread wrote, and must not write to a console itself. Null
// removes it.
using ConsoleTextSink = void (*)(const char* text, size_t length);
void Console_SetDebugSink(ConsoleTextSink sink);

#define DebugConsoleOutput(...) g_pDebugConsole->Output(__VA_ARGS__)
