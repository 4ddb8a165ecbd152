/*
 * Covers process-wide services: leaving the program, showing a message, reading the environment,
 * choosing folders and naming stack frames. Two hooks, kept in file-level variables, let the
 * program step in before the exit and take over message boxes. Folder lookups go through
 * Platform_GetEnv and treat an empty variable like an unset one.
 */
#include "platform/Platform_Process.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Platform_Dialog.h"
#include "platform/Platform_Spawn.h"

namespace {

PlatformExitHook s_exitHook = nullptr;
PlatformMessageBoxHook s_messageBoxHook = nullptr;

}  // namespace

void Platform_SetExitHook(PlatformExitHook hook)
{
    s_exitHook = hook;
}

void Platform_Exit(int code)
{
    if (s_exitHook != nullptr) s_exitHook(code);
    // quick_exit runs no static destructors and does not flush stdio, so buffered output would be
    // lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(code);
}

void Platform_SetMessageBoxHook(PlatformMessageBoxHook hook)
{
    s_messageBoxHook = hook;
}

void Platform_MessageBox(const char* title, const char* text)
{
    if (s_messageBoxHook != nullptr) {
        s_messageBoxHook(title, text);
        return;
    }
    // The standard error line is the last resort, used when there is no display or the dialog
    // could not be shown.
    if (Platform_HasDisplay() && Platform_ShowMessageBox(title, text)) return;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

void Platform_KeepFreedMemory(size_t bytes)
{
    // Only the top of the heap is held; large blocks stay mapped apart and
    // are still returned when freed.
    mallopt(M_TRIM_THRESHOLD, int(std::min<size_t>(bytes, size_t(INT32_MAX))));
}

bool Platform_GetEnv(const char* name, std::string& value)
{
    const char* found = name ? std::getenv(name) : nullptr;
    if (found == nullptr) return false;
    value = found;
    return true;
}

std::string Platform_GetUserDataFolder()
{
    std::string folder;
    if (Platform_GetEnv("XDG_DATA_HOME", folder) && !folder.empty()) return folder;
    std::string home;
    if (!Platform_GetEnv("HOME", home) || home.empty()) return std::string();
    return home + "/.local/share";
}

std::string Platform_GetTempFolder()
{
    std::string folder;
    if (!Platform_GetEnv("TMPDIR", folder) || folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

size_t Platform_CaptureBackTrace(void** frames, size_t max, size_t skip)
{
    constexpr int kLimit = 256;
    void* all[kLimit];
    int count = backtrace(all, kLimit);
    // With skip 2 the copy starts at all[3]: entry 0 is this function, entries 1 and 2 are the
    // callers to skip.
    size_t first = skip + 1;  // leave this function out
    size_t taken = 0;
    for (size_t i = first; i < size_t(count) && taken < max; ++i) frames[taken++] = all[i];
    return taken;
}

std::string Platform_SymbolName(void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // Names that are not C++ mangled, such as plain C functions, fail to demangle and are returned
    // as they stand.
    std::string name = (status == 0 && demangled) ? demangled : info.dli_sname;
    // __cxa_demangle allocates its result with malloc; it is null after a failure, which free
    // accepts.
    std::free(demangled);
    return name;
}
