#include "data/Ini_Main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "code/Code_Error.h"
#include "data/IniFile.h"
#include "data/LoadSave.h"
#include "platform/Platform_File.h"

namespace {

// Enough for the few files the menus go through; the least recently used
// one is dropped beyond it.
constexpr size_t kKeptFiles = 16;

// A file parsed before, kept as it was read from disk (or as what was
// written to disk would read back).
struct KeptIni {
    std::string name;   // as game code named it
    std::string source; // the file it was read from; "" when there was none
    PlatformFileInfo sourceInfo;
    std::unique_ptr<IniFile> ini;
    uint64_t lastUse = 0;
};

std::vector<KeptIni> s_kept;
uint64_t s_useCount = 0;

std::unique_ptr<IniFile> s_open;
std::string s_openSource;
PlatformFileInfo s_openSourceInfo;

PlatformFileInfo IdentityOf(const std::string& source)
{
    PlatformFileInfo info;
    if (!source.empty()) Platform_FileStat(source.c_str(), info, true);
    return info;
}

// Files the rules changed on disk (by any writer) are read again next time.
void ForgetChanged(const std::string& path)
{
    std::erase_if(s_kept, [&](const KeptIni& kept) {
        return !kept.source.empty() && LoadSave_PathWithin(path, kept.source);
    });
}

void Keep(const std::string& name, const std::string& source, const PlatformFileInfo& info,
          std::unique_ptr<IniFile> ini)
{
    std::erase_if(s_kept, [&](const KeptIni& kept) { return kept.name == name; });
    if (s_kept.size() >= kKeptFiles) {
        auto oldest = s_kept.begin();
        for (auto it = s_kept.begin(); it != s_kept.end(); ++it)
            if (it->lastUse < oldest->lastUse) oldest = it;
        s_kept.erase(oldest);
    }
    s_kept.push_back({name, source, info, std::move(ini), ++s_useCount});
}

// The kept copy of the name when it is still what reading the file would
// give: the same file, unchanged since.
std::unique_ptr<IniFile> TakeKept(const std::string& name, const std::string& source,
                                  const PlatformFileInfo& info)
{
    for (auto it = s_kept.begin(); it != s_kept.end(); ++it) {
        if (it->name != name) continue;
        std::unique_ptr<IniFile> ini;
        if (it->source == source && it->sourceInfo.SameFileAs(info)) ini = std::move(it->ini);
        s_kept.erase(it);
        return ini;
    }
    return nullptr;
}

// Closes the open file: its text form, written out when it changed. What it
// holds is kept for the next open when that is what the disk now holds.
std::string CloseOpen()
{
    if (s_open == nullptr) return std::string();
    const bool changed = s_open->Changed();
    std::string written;
    std::string text = s_open->ToString(&written);
    if (s_open->Named()) {
        const std::string name = s_open->FileName();
        if (changed && !written.empty()) {
            // What the disk holds now reads back in another order than the
            // object holds it, so the kept copy is the text read back.
            const PlatformFileInfo info = IdentityOf(written);
            auto readBack = IniFile_Load(name.c_str(), std::string());
            readBack->OpenFromString(text);
            Keep(name, written, info, std::move(readBack));
        } else if (!changed && !s_open->WrittenOut()) {
            Keep(name, s_openSource, s_openSourceInfo, std::move(s_open));
        }
    }
    s_open.reset();
    return text;
}

bool HaveOpen(const char* message)
{
    if (s_open != nullptr) return true;
    Error_ReportRuntime(message, false);
    return false;
}

} // namespace

void Ini_Open(const char* name)
{
    if (name == nullptr) return;
    static bool s_listening = false;
    if (!s_listening) {
        LoadSave_SetChangeHook(ForgetChanged);
        s_listening = true;
    }
    CloseOpen();
    const std::string source = LoadSave_FindToRead(name);
    // Taken before the read, so a change made while reading shows next time.
    const PlatformFileInfo info = IdentityOf(source);
    s_open = TakeKept(name, source, info);
    if (s_open == nullptr) s_open = IniFile_Load(name, source);
    s_openSource = source;
    s_openSourceInfo = info;
}

void Ini_OpenFromString(const char* text)
{
    CloseOpen();
    s_open = std::make_unique<IniFile>();
    s_open->OpenFromString(text != nullptr ? text : "");
}

std::string Ini_Close()
{
    return CloseOpen();
}

IniFile* Ini_Current()
{
    return s_open.get();
}

double Ini_ReadReal(const char* section, const char* key, double defaultValue)
{
    if (!HaveOpen("Trying to read from undefined INI file")) return defaultValue;
    const IniKey* found = s_open->FindKey(section, key);
    return found != nullptr ? std::strtod(found->value.c_str(), nullptr) : defaultValue;
}

void Ini_WriteReal(const char* section, const char* key, double value)
{
    if (!HaveOpen("Trying to read from undefined INI file")) return;
    s_open->Write(section, key, Ini_FormatReal(value).c_str());
}

std::string Ini_FormatReal(double value)
{
    // Six decimals, always: a time summed step by step (23.820000000000107)
    // is stored as 23.820000 and reads back on the thresholds it was meant
    // for. Room for every digit of the largest double.
    char text[512];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

void Ini_CloseAtEnd()
{
    CloseOpen();
    s_kept.clear();
}
