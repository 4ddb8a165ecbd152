// ZIP archives unpacked into the save area, programs started by the game, the
// environment and the command line as game code sees them. Programs start
// with an argument vector, never through a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The shell's command line, installed at start-up: parameter_count and
// parameter_string read it. Unset, there are no parameters.
struct FileProcessServices {
    int32_t (*parameterCount)() = nullptr;
    const char* (*parameter)(int32_t index) = nullptr;  // null out of range
};
extern FileProcessServices g_FileProcessServices;

// What one archive may unpack: entries past the count, and entries larger than
// the size (by what the archive declares), are passed over with a line on the
// debug console, as is anything past the total.
constexpr int64_t kZipMaxEntries = 65536;
constexpr int64_t kZipMaxEntrySize = int64_t(256) << 20;
constexpr int64_t kZipMaxTotalSize = int64_t(1) << 30;

// Unpacks the archive at a path into the destination folder (both already
// mapped); each entry is written through the save mapping, and an entry named
// absolutely or with a ".." part is refused. The first namesWanted output
// paths go into the caller's slots of slotSize bytes. The number of entries in
// the archive, 0 when it cannot be opened.
int32_t Zip_Unzip(const char* archive, const char* destination, int32_t namesWanted, size_t slotSize,
                  char* slots);

// The words of an argument text, split at blanks; double quotes group blanks
// into one word and are dropped, and \" stands for a quote.
std::vector<std::string> File_SplitArguments(const char* text);

// True for the names environment_get_variable may read: the user, the home
// folder, the language and the like, never anything that may hold a secret.
bool File_EnvironmentNameAllowed(const char* name);

// Binds zip_unzip, execute_program, execute_shell, environment_get_variable,
// parameter_count and parameter_string.
void Function_FileProcess_Register();
