// A console that keeps what it is given, and a scope that points one of the
// runtime's console globals at it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/Console.h"

class CaptureConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        if (format == nullptr) return;
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            std::string piece(size_t(n), '\0');
            std::vsnprintf(piece.data(), piece.size() + 1, format, args);
            text += piece;
        }
        va_end(args);
    }
    std::string text;
};

class ScopedConsoleCapture {
public:
    explicit ScopedConsoleCapture(tagIConsole*& target) : m_target(target), m_saved(target)
    {
        // The destructor puts the saved console back before this one goes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        m_target = &console;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    ~ScopedConsoleCapture() { m_target = m_saved; }
    const std::string& Text() const { return console.text; }
    CaptureConsole console;

private:
    tagIConsole*& m_target;
    tagIConsole* m_saved;
};
