// The process as the runtime sees it: its end, its fatal message boxes, the
// environment and stack back-traces. Exit and the message box are hooks so the
// window layer can show real boxes and tests can catch the end of the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Ends the process with the code through the installed exit hook (default:
// std::quick_exit after flushing standard streams: no destructor of a static
// and no atexit handler runs, only what was registered with at_quick_exit,
// which the runtime never does). The hook may return control by throwing; the
// default never returns.
using PlatformExitHook = void (*)(int code);
void Platform_SetExitHook(PlatformExitHook hook);  // null restores the default
[[noreturn]] void Platform_Exit(int code);

// Shows a modal message box where a display exists; without one (or when the
// box cannot be shown) the title and text go to standard error. A hook takes
// the title and text instead of both.
using PlatformMessageBoxHook = void (*)(const char* title, const char* text);
void Platform_SetMessageBoxHook(PlatformMessageBoxHook hook);  // null: the box or standard error
void Platform_MessageBox(const char* title, const char* text);

// Keeps memory the process frees for its next use instead of handing it back
// to the system at once. The software graphics driver builds each frame's
// scene in blocks of the C heap and frees them once it is drawn: returned to
// the system every frame, they were faulted in again every frame, a tenth of
// a frame's time with many sprites. Up to `bytes` stay with the process.
void Platform_KeepFreedMemory(size_t bytes);

// The value of an environment variable, or false when it is not set.
bool Platform_GetEnv(const char* name, std::string& value);
// The user's application-data folder, without a trailing slash:
// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is known.
std::string Platform_GetUserDataFolder();
// The folder for temporary files, with a trailing slash: $TMPDIR, else /tmp.
std::string Platform_GetTempFolder();

// Captures up to max return addresses of the calling thread, skipping the
// innermost `skip` frames (this function itself is never included).
size_t Platform_CaptureBackTrace(void** frames, size_t max, size_t skip);
// The symbol name of a code address, or an empty string when unknown.
std::string Platform_SymbolName(void* address);
