// Builtins of game consoles, their stores and another desktop's app model.
// Game code written for those platforms calls them; here the console and
// store ones answer -1 without reading their arguments, the other desktop's
// ones 0 with a line saying so.
#include <cstring>
#include <string_view>

#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"

namespace {

// Every platform-category name that starts so belongs to a console or its
// store, as do the video player's four.
constexpr std::string_view kConsolePrefixes[] = {"matchmaking_", "ps4_", "psn_", "switch_",
                                                  "uwp_",         "xboxlive_", "xboxone_"};
constexpr std::string_view kConsoleNames[] = {"video_open", "video_close", "video_draw", "video_set_volume"};
constexpr std::string_view kOtherDesktopPrefix = "win8_";

void F_NotSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, -1);
}

void F_OtherDesktopNotSupported(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, 0);
    g_pDebugConsole->Output("Windows8 functionality not supported\n");
}

bool IsConsoleName(std::string_view name)
{
    for (std::string_view prefix : kConsolePrefixes)
        if (name.substr(0, prefix.size()) == prefix) return true;
    for (std::string_view exact : kConsoleNames)
        if (name == exact) return true;
    return false;
}

} // namespace

void Function_ConsoleStubs_Register()
{
    for (int category = 0; category < Function_CategoryCount(); ++category) {
        const BuiltinCategoryRange range = Function_CategoryRange(category);
        if (range.trace == nullptr || std::strcmp(range.trace, "Tavi..") != 0) continue;
        for (int k = range.first; k < range.first + range.count; ++k) {
            const char* name = nullptr;
            Function_GetInfo(k, &name, nullptr, nullptr, nullptr);
            if (name == nullptr) continue;
            const std::string_view text(name);
            if (IsConsoleName(text)) Function_Replace(name, F_NotSupported);
            else if (text.substr(0, kOtherDesktopPrefix.size()) == kOtherDesktopPrefix)
                Function_Replace(name, F_OtherDesktopNotSupported);
        }
    }
}
