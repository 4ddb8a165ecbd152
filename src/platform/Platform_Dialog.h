// The runtime's "Code Error" window and the clipboard it copies to. The window
// shows a read-only text with the buttons Abort, Ignore (only when allowed),
// Copy and Clear; Copy and Clear keep it open, Abort and Ignore close it. Where
// no display exists the text goes to standard error instead and the answer is
// Ignore when it is allowed, else Abort. Main thread only.
#pragma once

#include <string>

enum class ErrorDialogButton { Abort, Ignore, Copy, Clear };

// Answers one showing of the window in place of the user, given the text as it
// would be shown and whether Ignore is offered. While a hook is installed no
// window is opened and nothing of the display is touched. Null: the real window.
using PlatformErrorDialogHook = ErrorDialogButton (*)(const char* text, bool allowIgnore);
void Platform_SetErrorDialogHook(PlatformErrorDialogHook hook);

// Runs the window modally until Abort or Ignore is chosen; true for Abort.
// `text` is the caller's record of what is shown: Copy puts it on the
// clipboard while it is not empty, Clear empties it (the window then shows a
// single space). An Ignore answered while Ignore is not offered counts as Abort.
bool Platform_RunErrorDialog(std::string& text, bool allowIgnore);

// The runtime's message box: the text with an OK button, line breaks written
// as carriage returns shown as such. False when no box can be shown (no
// display, or a video driver without message boxes).
bool Platform_ShowMessageBox(const char* title, const char* text);

// Receives what would go to the clipboard. Null: the system clipboard.
using PlatformClipboardHook = void (*)(const char* utf8);
void Platform_SetClipboardHook(PlatformClipboardHook hook);

// Puts the UTF-8 text on the clipboard as text; malformed sequences become
// U+FFFD. False when there is no clipboard (no display is up).
bool Platform_SetClipboardText(const char* utf8);
// The clipboard's text; empty when it holds none or there is no clipboard.
std::string Platform_GetClipboardText();
bool Platform_ClipboardHasText();
