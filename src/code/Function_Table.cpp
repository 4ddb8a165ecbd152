/*
 * Fills the builtin registry in two passes over an installed list of categories: first the names,
 * bound to a placeholder routine, then the modules that put real routines in their place.
 * Function_InstallCategories must run before InitFSLFunctions, and the game header must be read by
 * then, because Function_NameApplies decides from it which names go in. Counting the registry
 * around each name table gives the ranges that Function_CategoryRange reports.
 */
#include "code/Function_Table.h"

#include <vector>

#include "code/Code_Link.h"
#include "code/GameData_Info.h"
#include "foundation/Console.h"

namespace {

// A view, not a copy, so the installed array must stay alive. s_ranges is kept at the same length,
// and one index serves both.
std::span<const BuiltinCategory> s_categories;
bool s_registrarsRun = false;
std::vector<BuiltinCategoryRange> s_ranges;

} // namespace

// Each set bit can only veto. A mask of 0x12 needs the older model and no steam flag; 0 passes
// every test, and both bits of a pair, such as 0x03, can never hold.
bool Function_NameApplies(uint8_t when)
{
    const GameDataHeader& header = g_GameDataHeader;
    const bool currentFormat = header.formatVariant == kFormatVariantGEN8;
    if ((when & kBuiltinNewerModel) != 0 && !header.newerRuntimeModel) return false;
    if ((when & kBuiltinOlderModel) != 0 && header.newerRuntimeModel) return false;
    if ((when & kBuiltinCurrentFormat) != 0 && !currentFormat) return false;
    if ((when & kBuiltinOlderFormat) != 0 && currentFormat) return false;
    if ((when & kBuiltinUnrestricted) != 0 && header.steam) return false;
    if ((when & kBuiltinRestricted) != 0 && !header.steam) return false;
    return true;
}

void Function_AddNames(BuiltinNameTable names)
{
    for (const BuiltinName& entry : names) {
        if (Function_NameApplies(entry.when))
            Function_Add(entry.name, Code_BuiltinNotImplemented, entry.argumentCount, entry.flags);
    }
}

void Function_BindSpellings(const char* colourName, const char* colorName, TRoutine routine)
{
    Function_Bind(colourName, routine);
    Function_Bind(colorName, routine);
}

bool Function_IsNotImplemented(int index)
{
    TRoutine routine = nullptr;
    Function_GetInfo(index, nullptr, &routine, nullptr, nullptr);
    return routine == Code_BuiltinNotImplemented;
}

void Function_InstallCategories(std::span<const BuiltinCategory> categories)
{
    s_categories = categories;
    s_ranges.assign(categories.size(), BuiltinCategoryRange{});
}

void InitFSLFunctions()
{
    if (s_registrarsRun) return;
    // Set before the loops, so a step or registrar that calls back in here returns at once.
    s_registrarsRun = true;
    for (size_t i = 0; i < s_categories.size(); ++i) {
        const BuiltinCategory& category = s_categories[i];
        g_pTraceConsole->Output("%s", category.trace);
        if (category.step != nullptr) category.step();
        // Counted after the step, so names a step might add stay out of the range. A count of 40
        // here and 42 after the table gives first 40, count 2.
        const int first = Function_Count();
        if (category.names != nullptr) Function_AddNames(category.names());
        s_ranges[i] = {category.trace, first, Function_Count() - first};
    }
    // Every name stands in its place before any module binds: a module's
    // routines may belong to several categories.
    for (const BuiltinCategory& category : s_categories)
        for (BuiltinRegistrar registrar : category.registrars)
            if (registrar != nullptr) registrar();
    g_pTraceConsole->Output("Fini\n");
}

void Function_ForgetCategories()
{
    // The installed categories stay, so the next InitFSLFunctions needs no new install.
    s_registrarsRun = false;
    for (BuiltinCategoryRange& range : s_ranges) range = {};
}

int Function_CategoryCount()
{
    return int(s_categories.size());
}

BuiltinCategoryRange Function_CategoryRange(int category)
{
    if (category < 0 || category >= Function_CategoryCount()) return {};
    return s_ranges[size_t(category)];
}
