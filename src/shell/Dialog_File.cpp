#include "shell/Dialog_File.h"

#include <cstring>
#include <string_view>

#include "foundation/Shell_Services.h"
#include "platform/Platform_Spawn.h"

namespace {

constexpr const char* kDialogProgram = "zenity";
// Room for any path of this platform.
constexpr size_t kGameFileBufferSize = 4096;

FileDialogRunner s_runner = nullptr;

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
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : SplitText(parts[i + 1], ';')) {
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns.push_back(' ');
            patterns += pattern == "*.*" ? std::string_view("*") : pattern;
        }
        if (patterns.empty()) continue;
        args.push_back("--file-filter=" + std::string(parts[i]) + " | " + patterns);
    }
}

bool RunDialog(const std::vector<std::string>& args, std::string& output, int& exitCode)
{
    if (s_runner != nullptr) return s_runner(args, output, exitCode);
    if (!Platform_HasDisplay() || !Platform_FindOnPath(kDialogProgram)) return false;
    return Platform_RunCapture(args, output, exitCode);
}

// The program's answers: a file chosen, or the dialog closed without one.
constexpr int kDialogChosen = 0;
constexpr int kDialogCancelled = 1;

bool OpenFileDialog(const char* filter, char* buffer, size_t bufferSize, bool& shown)
{
    shown = false;
    if (buffer == nullptr || bufferSize == 0) return false;
    buffer[0] = '\0';
    if (g_Headless) return false;

    std::vector<std::string> args = {kDialogProgram, "--file-selection"};
    AddFilters(filter, args);
    std::string output;
    int exitCode = -1;
    if (!RunDialog(args, output, exitCode)) return false;
    shown = exitCode == kDialogChosen || exitCode == kDialogCancelled;
    if (exitCode != kDialogChosen) return false;
    // The program ends the path with a line end.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty() || output.size() >= bufferSize) return false;
    std::memcpy(buffer, output.c_str(), output.size() + 1);
    return true;
}

} // namespace

void Dialog_SetFileDialogRunner(FileDialogRunner runner)
{
    s_runner = runner;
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
    if (shown != nullptr) *shown = seen;
    if (!chosen) return std::nullopt;
    return std::string(path);
}
