#include "foundation/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"

namespace {

// Holds an object that is never destroyed: the memory manager and the static
// exits still log while the process's destructors run.
template <typename T>
union Immortal {
    template <typename... Args>
    constexpr explicit Immortal(Args... args) : value(args...)
    {
    }
    constexpr ~Immortal() {}
    T value;
};

constinit Immortal<TConsole> s_debugConsole(1);
constinit Immortal<TConsole> s_outputConsole(0);
constinit Immortal<DummyConsole> s_traceConsole;
// What the trace console becomes once "-debugoutput" is given.
constinit Immortal<TConsole> s_traceFileConsole(0);

// Guards every console sink and the two file names. Constant-initialised, so
// it works before any constructor has run; never taken while formatting.
constinit std::mutex s_consoleLock;
char* s_outputPath = nullptr;       // "-output" file, process heap
char* s_debugOutputPath = nullptr;  // "-debugoutput" file, process heap
ConsoleTextSink s_debugSink = nullptr;

// Messages up to this size are formatted on the stack; longer ones into a
// heap block of their exact size.
constexpr size_t kStackFormatSize = 4096;

void ReplacePath(char*& slot, const char* path)
{
    char* copy = path != nullptr ? strdup(path) : nullptr;
    char* old;
    {
        std::lock_guard<std::mutex> guard(s_consoleLock);
        old = slot;
        slot = copy;
    }
    std::free(old);
}

void AppendToFile(const char* path, const char* text, size_t length)
{
    // Opened and closed for every message, so the file is complete whenever
    // the process stops.
    FILE* file = std::fopen(path, "a+");
    if (file == nullptr) return;
    std::fwrite(text, 1, length, file);
    std::fclose(file);
}

// Every "\r\n" or "\n\r" pair becomes one "\n".
void WriteWithUnixLineEnds(const char* text, size_t length)
{
    size_t start = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        char a = text[i];
        char b = text[i + 1];
        if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) {
            std::fwrite(text + start, 1, i - start, stdout);
            std::fputc('\n', stdout);
            start = i + 2;
            ++i;
        }
    }
    std::fwrite(text + start, 1, length - start, stdout);
}

}  // namespace

tagIConsole* g_pDebugConsole = &s_debugConsole.value;
tagIConsole* g_pOutputConsole = &s_outputConsole.value;
tagIConsole* g_pTraceConsole = &s_traceConsole.value;

void Console_SetOutputFile(const char* path)
{
    ReplacePath(s_outputPath, path);
}

void Console_SetDebugOutputFile(const char* path)
{
    ReplacePath(s_debugOutputPath, path);
    if (path != nullptr)
        g_pTraceConsole = &s_traceFileConsole.value;
    else if (g_pTraceConsole == &s_traceFileConsole.value)
        g_pTraceConsole = &s_traceConsole.value;
}

void Console_SetDebugSink(ConsoleTextSink sink)
{
    std::lock_guard<std::mutex> guard(s_consoleLock);
    s_debugSink = sink;
}

void TConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args)
{
    if (format == nullptr) return;
    // A headless run's console with no file (and, for the debug console, no
    // debugger gathering its text) writes nowhere: a long message, an error
    // naming a megabyte-long object on every step, is not formatted for
    // nothing.
    if (g_Headless) {
        std::lock_guard<std::mutex> guard(s_consoleLock);
        const char* path = m_fileFlag == 1 ? s_debugOutputPath : s_outputPath;
        if (path == nullptr && (m_fileFlag != 1 || s_debugSink == nullptr)) return;
    }

    char local[kStackFormatSize];
    va_list first;
    va_copy(first, args);
    int formatted = std::vsnprintf(local, sizeof(local), format, first);
    va_end(first);
    if (formatted < 0) return;

    const char* text = local;
    size_t length = size_t(formatted);
    char* heap = nullptr;
    if (length >= sizeof(local)) {
        // The process heap, not the memory manager: the memory manager logs here.
        heap = static_cast<char*>(std::malloc(length + 1));
        if (heap != nullptr) {
            std::vsnprintf(heap, length + 1, format, args);
            text = heap;
        } else {
            length = sizeof(local) - 1;
        }
    }

    {
        std::lock_guard<std::mutex> guard(s_consoleLock);
        if (!g_Headless && !g_NewerRuntimeModel) std::fwrite(text, 1, length, stdout);
        const char* path = m_fileFlag == 1 ? s_debugOutputPath : s_outputPath;
        if (path != nullptr) AppendToFile(path, text, length);
        if (!g_Headless && g_NewerRuntimeModel) WriteWithUnixLineEnds(text, length);
        std::fflush(stdout);
        if (m_fileFlag == 1 && s_debugSink != nullptr) s_debugSink(text, length);
    }
    std::free(heap);
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity),
      m_pText(static_cast<char*>(MEMORY_ALLOC(size_t(kInitialCapacity))))
{
    m_pText[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole()
{
    MemoryManager_Free(m_pText);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    char* scratch = static_cast<char*>(MEMORY_ALLOC(size_t(kScratchSize)));
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(scratch, size_t(kScratchSize), format, args);
    va_end(args);
    if (formatted < 0) formatted = 0;
    int scratchLength = formatted < kScratchSize ? formatted : kScratchSize - 1;
    scratch[scratchLength] = '\0';

    int textLength = int(std::strlen(m_pText));
    if (scratchLength + textLength + 2 >= m_capacity) {
        m_capacity += scratchLength + 1024;
        m_pText = static_cast<char*>(MEMORY_REALLOC(m_pText, size_t(m_capacity)));
    }
    std::memcpy(m_pText + textLength, scratch, size_t(scratchLength) + 1);
    MemoryManager_Free(scratch);
}
