#include "foundation/Platform_Queries.h"

#include <cstring>
#include <string>

#include "foundation/MemoryManager.h"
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
