/*
 * Builds command lines for a dialog program, runs it and turns its output and exit status into a
 * chosen path or nothing. The builtin dialogs add a title and a proposed path, the Win32 functions
 * copy the result into a caller's buffer, and both meet in FileDialog, which adds the filters and
 * calls Dialog_RunProgram. That function uses the installed runner when there is one, else the
 * real program.
 */
#include "shell/Dialog_File.h"

#include <cstring>
#include <string_view>

#include "code/Code_Error.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Spawn.h"

namespace {

constexpr const char* kDialogProgram = "zenity";
// Room for any path of this platform.
constexpr size_t kGameFileBufferSize = 4096;

FileDialogRunner s_runner = nullptr;

// Keeps empty parts: "a||b" gives "a", "" and "b", and empty text gives one empty part. The parts
// are views into the given text, which must outlive them.
std::vector<std::string_view> SplitText(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// One "--file-filter=name | patterns" per pair. A pattern "*.*" means every
// file there, extension or not.
void AddFilters(const char* filter, std::vector<std::string>& args)
{
    if (filter == nullptr || filter[0] == '\0') return;
    const std::vector<std::string_view> parts = SplitText(filter, '|');
    // Steps over name and patterns together; a last name without patterns is ignored, so "A|*.a|B"
    // yields one filter.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : SplitText(parts[i + 1], ';')) {
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns.push_back(' ');
            patterns += pattern == "*.*" ? std::string_view("*") : pattern;
        }
        if (patterns.empty()) continue;
        // "Images|*.png;*.jpg" becomes "--file-filter=Images | *.png *.jpg".
        args.push_back("--file-filter=" + std::string(parts[i]) + " | " + patterns);
    }
}

// The program's answers: a file chosen, or the dialog closed without one.
constexpr int kDialogChosen = 0;
constexpr int kDialogCancelled = 1;

bool IsGiven(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

// Runs a file dialog: the chosen path, or nothing. shown tells a dialog the
// player saw from none at all.
std::optional<std::string> FileDialog(std::vector<std::string>& args, const char* filter, bool& shown)
{
    // Cleared first, so each early return below reports that no dialog was seen.
    shown = false;
    if (g_Headless) return std::nullopt;
    AddFilters(filter, args);
    std::string output;
    int exitCode = -1;
    if (!Dialog_RunProgram(args, output, exitCode)) return std::nullopt;
    // Any other exit status counts as not shown, even though the program ran.
    shown = exitCode == kDialogChosen || exitCode == kDialogCancelled;
    if (exitCode != kDialogChosen) return std::nullopt;
    // The program ends the path with a line end.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty()) return std::nullopt;
    return output;
}

bool OpenFileDialog(const char* filter, char* buffer, size_t bufferSize, bool& shown)
{
    shown = false;
    if (buffer == nullptr || bufferSize == 0) return false;
    buffer[0] = '\0';
    std::vector<std::string> args = {kDialogProgram, "--file-selection"};
    const std::optional<std::string> path = FileDialog(args, filter, shown);
    // The terminator needs a byte too: a buffer of 4096 holds a path of at most 4095 bytes. A
    // longer one leaves the buffer as empty text.
    if (!path || path->size() >= bufferSize) return false;
    std::memcpy(buffer, path->c_str(), path->size() + 1);
    return true;
}

// The dialog of the file builtins: the initial folder and name as the
// proposed path, the title when given.
std::optional<std::string> BuiltinFileDialog(std::vector<std::string> args, const char* filter, const char* name,
                                             const char* folder, const char* title)
{
    // Also stops the builtin dialogs when error dialogs are off; the Win32 functions go through
    // only the headless test in FileDialog.
    if (Dialog_Suppressed()) return std::nullopt;
    if (IsGiven(title)) args.push_back(std::string("--title=") + title);
    std::string proposed;
    if (IsGiven(folder)) {
        proposed = folder;
        // Folder "/save" and name "a.txt" give "/save/a.txt". Without a name the slash stays at
        // the end, "/save/".
        if (proposed.back() != '/') proposed.push_back('/');
    }
    if (IsGiven(name)) proposed += name;
    if (!proposed.empty()) args.push_back("--filename=" + proposed);
    bool shown = false;
    return FileDialog(args, filter, shown);
}

// The extension of the filter's first pattern: the text after the first "."
// behind the first "|", up to the next separator. None for a wildcard.
std::string DefaultExtension(const char* filter)
{
    if (filter == nullptr) return std::string();
    const std::string_view text(filter);
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::string();
    // Searching behind the bar skips dots in the label. "All Files (*.*)|*.*" then yields "*",
    // which the wildcard test below turns into no extension, while "Images|*.png;*.jpg" yields
    // "png".
    const size_t dot = text.find('.', bar + 1);
    if (dot == std::string_view::npos) return std::string();
    std::string_view extension = text.substr(dot + 1);
    extension = extension.substr(0, extension.find_first_of("|;"));
    if (extension.find_first_of("*?") != std::string_view::npos) return std::string();
    return std::string(extension);
}

} // namespace

void Dialog_SetFileDialogRunner(FileDialogRunner runner)
{
    s_runner = runner;
}

bool Dialog_RunProgram(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    // Lives until the return, so it covers the installed runner as well as the real program.
    ModalDialogScope modal;
    if (modal.Refused()) return false;
    if (s_runner != nullptr) return s_runner(args, output, exitCode);
    if (!Platform_HasDisplay() || !Platform_FindOnPath(kDialogProgram)) return false;
    return Platform_RunCapture(args, output, exitCode);
}

bool Dialog_Suppressed()
{
    return g_Headless || !g_ErrorDialogEnabled;
}

std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title)
{
    return BuiltinFileDialog({kDialogProgram, "--file-selection"}, filter, name, folder, title);
}

std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title)
{
    std::optional<std::string> path = BuiltinFileDialog(
        {kDialogProgram, "--file-selection", "--save", "--confirm-overwrite"}, filter, name, folder, title);
    if (!path) return path;
    const std::string extension = DefaultExtension(filter);
    const size_t slash = path->rfind('/');
    // Only the last path component is tested, so a dot in a folder does not count: "/my.dir/pic"
    // with extension "png" becomes "/my.dir/pic.png". The view points into the path and must not
    // be read after the append, which may move the text.
    const std::string_view leaf = std::string_view(*path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!extension.empty() && leaf.find('.') == std::string_view::npos) *path += "." + extension;
    return path;
}

bool Win32_OpenFileDialog(void*, const char* filter, char* buffer, size_t bufferSize)
{
    bool shown = false;
    return OpenFileDialog(filter, buffer, bufferSize, shown);
}

std::optional<std::string> Win32_AskGameFile(bool* shown)
{
    char path[kGameFileBufferSize];
    bool seen = false;
    const bool chosen = OpenFileDialog("All Files (*.*)|*.*", path, sizeof(path), seen);
    // Reported before the result is tested, so the caller learns of a dialog that was seen but
    // gave no usable path.
    if (shown != nullptr) *shown = seen;
    if (!chosen) return std::nullopt;
    return std::string(path);
}
