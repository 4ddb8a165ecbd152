/*
 * Answers questions about the environment, byte order and machine identity through the platform
 * layer. The identifier's path sits in one static string, which Platform_SetMachineIdFile replaces
 * for later reads.
 */
#include "foundation/Platform_Queries.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/MemoryManager.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Text.h"

char* Platform_GetEnvVar(const char* name)
{
    std::string raw;
    if (name == nullptr || !Platform_GetEnv(name, raw)) return nullptr;
    // The environment holds bytes; the runtime's texts must be valid UTF-8.
    std::string value = Platform_Utf16ToUtf8(Platform_Utf8ToUtf16(raw));
    auto* text =
        static_cast<char*>(MemoryManager_Alloc(value.size() + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return nullptr;
    std::memcpy(text, value.c_str(), value.size() + 1);
    return text;
}

bool Platform_IsBigEndian()
{
    return false;
}

namespace {

std::string& MachineIdFile()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::string s_path = "/etc/machine-id";
    return s_path;
}

} // namespace

void Platform_SetMachineIdFile(const std::string& path)
{
    MachineIdFile() = path.empty() ? "/etc/machine-id" : path;
}

std::string Platform_GetMachineGuid()
{
    std::string id;
    if (FILE* file = Platform_FileOpen(MachineIdFile().c_str(), "rb")) {
        char line[256];
        // Reads up to the first newline, at most 255 characters.
        if (std::fgets(line, sizeof(line), file) != nullptr) id = line;
        std::fclose(file);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    // An empty or blank first line gives the same answer as an unreadable file.
    return id.empty() ? "NOT SUPPORTED" : id;
}
