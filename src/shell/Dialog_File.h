// The system's open-file and save-file dialogs, and the dialog in which the
// player picks a game file when none was found. On this platform the dialog is the helper
// program zenity, shown when it is on the PATH and a display exists; anywhere
// else, and in a headless run, every dialog answers "cancelled".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Runs the dialog program given by its argument vector: true when it ran,
// with what it printed and its exit status. Tests install one in place of
// the real program; while one is installed the PATH and the display are not
// looked at. Null: zenity.
using FileDialogRunner = bool (*)(const std::vector<std::string>& args, std::string& output,
                                  int& exitCode);
void Dialog_SetFileDialogRunner(FileDialogRunner runner);

// Runs the dialog program (the installed runner, else zenity where it is on
// the PATH and a display exists): false when none ran.
bool Dialog_RunProgram(const std::vector<std::string>& args, std::string& output, int& exitCode);

// True while no dialog may be shown: under "-headless" or "-noerrors".
bool Dialog_Suppressed();

// The file dialogs of the file builtins. The filter is the builtin's form
// (see Win32_OpenFileDialog); the initial name, folder and title may be null
// or empty. The chosen path, or nothing when cancelled or when no dialog can
// be shown. The save dialog asks before it overwrites and, when the chosen
// name has no extension, adds the first pattern's one ("*.png" gives png).
std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title);
std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title);

// Shows the open-file dialog for existing files. The filter is a list of
// pairs "name|patterns", themselves separated by "|", patterns by ";"
// ("All Files (*.*)|*.*"). The owner window is not used. True with the
// chosen path (UTF-8, zero-terminated) in the buffer; false when cancelled or
// when the path does not fit the buffer.
bool Win32_OpenFileDialog(void* owner, const char* filter, char* buffer, size_t bufferSize);

// The game file the player picks from all files; nothing when cancelled or
// when no dialog can be shown. shown, when given, tells the two apart: it is
// true once the player has seen the dialog.
std::optional<std::string> Win32_AskGameFile(bool* shown = nullptr);
