// Opening a web address or a game file in the user's browser. The address is
// handed to the desktop's opener as one argument, never through a shell, so
// no text in it can become a command; file addresses game code spells itself
// are refused, and plain names open only files the game may read.
#include "services/Function_Url.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "platform/Platform_Spawn.h"

UrlServices g_UrlServices;

namespace {

bool StartOpener(const std::string& address)
{
    if (g_UrlServices.open != nullptr) return g_UrlServices.open(address);
    return Platform_StartProgram({"xdg-open", address}, true) >= 0;
}

} // namespace

std::string Url_Normalise(const char* address)
{
    std::string text = address;
    for (char& c : text)
        if (c == '\\') c = '/';
    // A doubled slash shrinks to one, except the two after a scheme's colon.
    for (size_t at = text.find("//"); at != std::string::npos;) {
        if (at == 0 || text[at - 1] != ':') {
            text.erase(at, 1);
            at = text.find("//", at);
        } else {
            at = text.find("//", at + 1);
        }
    }
    return text;
}

double Url_Open(const char* address)
{
    const std::string text = Url_Normalise(address);
    // The opener would read a leading dash as one of its own options.
    if (!text.empty() && text[0] != '-' && StartOpener(text)) return 0;
    g_pDebugConsole->Output("OpenURL: the desktop's opener could not be started.\n");
    Error_ReportRuntime("Could not launch openUrl", false);
    return 1;
}

namespace {

// url_open(address) and its forms with a target and options, which open the
// address alone.
void F_UrlOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    if (argc < 1) {
        Error_ReportRuntime("Illegal argument count", false);
        return;
    }
    if (RValue_Kind(&argv[0]) != VALUE_STRING) {
        Error_ReportRuntime("Illegal argument type", false);
        return;
    }
    const char* address = RValue_GetStringPtr(&argv[0]);
    if (address == nullptr) address = "";
    const char* colon = std::strchr(address, ':');
    if (colon == nullptr || colon - address == 1) {
        const std::string path = LoadSave_FindToRead(address);
        if (path.empty()) {
            Error_ReportRuntime("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                                "saved or included file.",
                                false);
            return;
        }
        RValue_SetReal(&result, Url_Open(("file:/" + path).c_str()));
        return;
    }
    if (strncasecmp(address, "file:/", 6) == 0) {
        Error_ReportRuntime("file URI protocol not support.", false);
        return;
    }
    RValue_SetReal(&result, Url_Open(address));
}

void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, "localhost");
}

} // namespace

void Function_Url_Register()
{
    for (const char* name : {"url_open", "Tavi_OpenURL", "url_open_ext", "Tavi_OpenURL_ext", "url_open_full",
                             "Tavi_OpenURL_full"})
        Function_Bind(name, F_UrlOpen);
    Function_Bind("url_get_domain", F_UrlGetDomain);
}
