/*
 * Backs the builtins that unpack archives, start programs and read the process's environment and
 * parameters. Each builtin turns its arguments into plain values, hands the work to a shared
 * helper or the platform layer, and writes the outcome into the result. The unpacking loop, the
 * argument splitter and the environment name check have external linkage, so other code can call
 * them without going through a builtin. The parameter builtins depend on one shared table of
 * function pointers and answer 0 or "" while its pointers are null.
 */
#include "data/File_Process.h"

#include <zip.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "data/Save_Area.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Platform_Queries.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Spawn.h"

FileProcessServices g_FileProcessServices;

namespace {

// Measured on the joined path, destination included: 1023 characters pass, 1024 are refused.
constexpr size_t kMaxOutputPath = 1023;

// An entry name that stays inside the destination: relative (no "/", "\" or
// drive at its start) and without a ".." part, "\" counting as "/".
bool EntryNameSafe(const char* name)
{
    std::string text(name);
    // Without this step a name such as "a\..\..\b" would hold no "/" and its ".." parts would go
    // unnoticed.
    for (char& c : text)
        if (c == '\\') c = '/';
    // The drive test looks only at the second character, so "C:x" is refused, and so is any other
    // name with a colon there.
    if (text.size() >= 2 && text[1] == ':') return false;
    return SaveArea_NameStaysInside(text);
}

// Reads the whole entry into the block; fewer bytes than declared are told.
void ReadEntry(zip_file_t* entry, uint8_t* block, int64_t size)
{
    // One read may return less than asked for. With 10 bytes wanted and 4 delivered, the message
    // is printed and the next read asks for 6 at offset 4. An error or an early end stops the
    // loop, and the rest of the block keeps what the caller put there.
    int64_t done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(entry, block + done, zip_uint64_t(size - done));
        if (n <= 0) break;
        if (n < size - done) std::printf("read underflow detected\n");
        done += n;
    }
}

void SetReal(RValue& result, double value)
{
    RValue_SetReal(&result, value);
}

// zip_unzip(archive, destination): the number of entries in the archive.
void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* archive = VVGetString(args, 0);
    const char* destination = VVGetString(args, 1);
    // Set first, so that a missing argument leaves 0 as the answer.
    SetReal(result, 0.0);
    if (archive == nullptr || destination == nullptr) return;
    // A readable file found under this name wins; the save area's path is used only when the
    // search finds nothing.
    std::string archivePath = LoadSave_FindToRead(archive);
    if (archivePath.empty()) archivePath = LoadSave_MapSavePath(archive);
    const std::string destinationPath = LoadSave_MapSavePath(destination);
    SetReal(result, double(Zip_Unzip(archivePath.c_str(), destinationPath.c_str(), 0, 0, nullptr)));
}

// Waits for the program while the window keeps answering.
void WaitForProgram(int64_t process)
{
    int exitCode = 0;
    // Polls about every 10 ms and pumps window messages between the checks. The exit code is
    // required by the call but dropped, so scripts never see it.
    while (!Platform_ProgramDone(process, exitCode)) {
        Win32_PumpMessages();
        Platform_Sleep(10);
    }
}

// execute_program(program, arguments, wait): 0 when started, -1 otherwise.
void F_ExecuteProgram(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* program = VVGetString(args, 0);
    const char* arguments = VVGetString(args, 1);
    const bool wait = VVGetBool(args, 2);
    // The program is the first word and its arguments follow, already split, so a quoted argument
    // with spaces stays one word.
    std::vector<std::string> words{program != nullptr ? program : ""};
    for (std::string& word : File_SplitArguments(arguments)) words.push_back(std::move(word));
    const int64_t process = Platform_StartProgram(words, !wait);
    if (process < 0) {
        g_pDebugConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
        SetReal(result, -1.0);
        return;
    }
    // The result is 0 once the program has started, whatever exit code it ends with.
    if (wait) WaitForProgram(process);
    SetReal(result, 0.0);
}

// execute_shell(file, arguments): a program is started with the arguments;
// any other file (or a URL) is opened with the desktop's opener.
void F_ExecuteShell(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* file = VVGetString(args, 0);
    const char* arguments = VVGetString(args, 1);
    if (file == nullptr) return;
    std::vector<std::string> words;
    const std::string local = LoadSave_FindToRead(file);
    if (local.empty() && (std::strchr(file, '/') != nullptr || Platform_FindOnPath(file))) {
        words.push_back(file);
        for (std::string& word : File_SplitArguments(arguments)) words.push_back(std::move(word));
    } else {
        words = {"xdg-open", local.empty() ? std::string(file) : local};
    }
    if (Platform_StartProgram(words, true) < 0) {
        g_pDebugConsole->Output("Cannot execute %s\n", file);
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, 0.0);
}

// environment_get_variable(name): "" when unset or not a name games may read.
void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    // The name is checked first, so a refused name never reaches the platform query and reads the
    // same as an unset one.
    char* value = File_EnvironmentNameAllowed(name) ? Platform_GetEnvVar(name) : nullptr;
    RValue_SetString(&result, value != nullptr ? value : "");
    // The block belongs to this function and is released only after its text has been handed to
    // the result.
    if (value != nullptr) MemoryManager_Free(value);
}

int32_t ParameterCount()
{
    return g_FileProcessServices.parameterCount != nullptr ? g_FileProcessServices.parameterCount() : 0;
}

// parameter_count()
void F_ParameterCount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetReal(result, double(ParameterCount()));
}

// parameter_string(index)
void F_ParameterString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const char* text = nullptr;
    // Valid indexes run from 0 to count - 1: with 3 parameters, 3 and -1 both give "".
    if (index >= 0 && index < ParameterCount() && g_FileProcessServices.parameter != nullptr)
        text = g_FileProcessServices.parameter(index);
    RValue_SetString(&result, text != nullptr ? text : "");
}

} // namespace

// Returns the archive's entry count, not the number of files written: folders, refused entries and
// failed writes count too. When names are wanted, slots must have room for namesWanted * slotSize
// bytes.
int32_t Zip_Unzip(const char* archive, const char* destination, int32_t namesWanted, size_t slotSize,
                  char* slots)
{
    int error = 0;
    zip_t* zip = archive != nullptr && *archive != '\0' ? zip_open(archive, ZIP_RDONLY, &error) : nullptr;
    if (zip == nullptr) {
        g_pDebugConsole->Output("Unable to open %s for decompression\n", archive != nullptr ? archive : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
        if (name == nullptr) continue;
        const std::string output = std::string(destination) + "/" + name;
        // Slot i starts at i * slotSize, so entry 2 with 256-byte slots lands at byte 512. It is
        // filled before the checks below, so folders and refused entries get a name as well; a
        // longer path is cut to fit with its terminator.
        if (i < namesWanted && slots != nullptr && slotSize > 0)
            std::snprintf(slots + size_t(i) * slotSize, slotSize, "%s", output.c_str());
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) continue;
        // Folders and empty files write nothing.
        if (stat.size == 0) continue;
        if (!EntryNameSafe(name) || output.size() > kMaxOutputPath) {
            g_pDebugConsole->Output("UNZIP: refusing entry '%s'\n", name);
            continue;
        }
        // The entry's own size is tested before the sum, so an oversized value is stopped before
        // it is cast to signed. The index counts every entry, folders included. Skipping rather
        // than stopping lets a later, smaller entry still fit the total.
        if (i >= kZipMaxEntries || stat.size > zip_uint64_t(kZipMaxEntrySize) ||
            total + int64_t(stat.size) > kZipMaxTotalSize) {
            g_pDebugConsole->Output("UNZIP: entry '%s' is past the archive limits\n", name);
            continue;
        }
        // Charged by declared size before opening, so an entry that then fails still uses up its
        // share.
        total += int64_t(stat.size);
        zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (entry == nullptr) {
            g_pDebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        // Cleared memory matters here: after a short read, the bytes that never arrived are
        // written out as zeros.
        auto* block = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(size_t(stat.size)));
        ReadEntry(entry, block, int64_t(stat.size));
        zip_fclose(entry);
        if (destination == nullptr || *destination == '\0' ||
            !LoadSave_WriteToSaveArea(output.c_str(), block, size_t(stat.size)))
            g_pDebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
        MemoryManager_Free(block);
    }
    zip_close(zip);
    // Clamped so that a 64-bit count cannot wrap when narrowed to the 32-bit result.
    return int32_t(count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : count);
}

// Splits at spaces and tabs outside quotes. The text a "b c" "" gives three words: a, then b c,
// then an empty one. Null or blank text gives no words.
std::vector<std::string> File_SplitArguments(const char* text)
{
    std::vector<std::string> words;
    if (text == nullptr) return words;
    std::string word;
    // Kept apart from the word's text, because a quoted empty word has no characters yet must
    // still be stored.
    bool inWord = false;
    bool quoted = false;
    for (const char* c = text; *c != '\0'; ++c) {
        // Tested before the plain quote, so an escaped quote becomes a character instead of
        // toggling quoting. A backslash before anything else is kept, which leaves paths like
        // C:\dir intact.
        if (*c == '\\' && c[1] == '"') {
            word += '"';
            inWord = true;
            ++c;
        } else if (*c == '"') {
            // A quote does not end a word, so x"y z"w becomes the single word xy zw.
            quoted = !quoted;
            inWord = true;
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    // Stores the last word, which has no separator after it; an unclosed quote simply runs to the
    // end of the text.
    if (inWord) words.push_back(word);
    return words;
}

bool File_EnvironmentNameAllowed(const char* name)
{
    static const char* const kAllowed[] = {
        "HOME", "USER", "USERNAME", "LOGNAME", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
        "TZ", "TMPDIR", "TEMP", "TMP", "DESKTOP_SESSION", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
    };
    if (name == nullptr) return false;
    // The match is exact and case-sensitive: "HOME" passes, "home" does not.
    for (const char* allowed : kAllowed)
        if (std::strcmp(name, allowed) == 0) return true;
    return false;
}

// The bound functions are local to this source, so scripts can call them only once this has run.
void Function_FileProcess_Register()
{
    Function_Bind("zip_unzip", F_ZipUnzip);
    Function_Bind("execute_program", F_ExecuteProgram);
    Function_Bind("execute_shell", F_ExecuteShell);
    Function_Bind("environment_get_variable", F_EnvironmentGetVariable);
    Function_Bind("parameter_count", F_ParameterCount);
    Function_Bind("parameter_string", F_ParameterString);
}
