/*
 * Formats a fatal error at its full length and passes it to the installed hook, or logs it to the
 * debug console when there is none. Both hooks sit in one static record that is replaced as a
 * whole, so installing a default-constructed record brings the fallbacks back.
 */
#include "foundation/Error_Report.h"

#include <cstdio>

#include "foundation/Console.h"

namespace {

ErrorReportHooks s_hooks;

}  // namespace

void Error_InstallReport(const ErrorReportHooks& hooks)
{
    s_hooks = hooks;
}

void Error_Fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Error_FatalV(format, args);
    va_end(args);
}

void Error_FatalV(const char* format, va_list args)
{
    const std::string text = Text_FormatV(format, args);
    if (s_hooks.fatal != nullptr) {
        s_hooks.fatal(text.c_str());
        return;
    }
    DebugConsoleOutput("ERROR: %s\n", text.c_str());
}

const char* Error_RoutineName()
{
    const char* name = s_hooks.routineName != nullptr ? s_hooks.routineName() : nullptr;
    return name != nullptr ? name : "";
}

std::string Text_FormatV(const char* format, va_list args)
{
    if (format == nullptr) return {};
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It reads a copy because vsnprintf uses up the list it is given, and
    // the writing pass below still needs the arguments from their start.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string text(size_t(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}
