#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>

#include "platform/Platform_Text.h"

namespace {

bool IsUtf8(locale_t locale)
{
    const char* codeset = nl_langinfo_l(CODESET, locale);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Made once and kept for the process: a locale object may be in use by many
// threads at once, and none of them changes it.
locale_t NumbersLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The user's locale from the environment. Texts here are always Unicode, so
// a user locale without UTF-8 (such as "C" when nothing is set) would leave
// every character beyond ASCII unmapped: the Unicode form of "C" serves then.
locale_t UserTextLocale()
{
    static const locale_t locale = [] {
        locale_t user = newlocale(LC_ALL_MASK, "", locale_t(nullptr));
        if (user != locale_t(nullptr) && IsUtf8(user)) return user;
        locale_t unicode = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
        if (unicode == locale_t(nullptr)) return user != locale_t(nullptr) ? user : NumbersLocale();
        if (user != locale_t(nullptr)) freelocale(user);
        return unicode;
    }();
    return locale;
}

} // namespace

Platform_LocaleScope::Platform_LocaleScope(PlatformLocale locale) : m_saved(nullptr)
{
    locale_t wanted = locale == PlatformLocale::kNumbers ? NumbersLocale() : UserTextLocale();
    if (wanted != locale_t(nullptr)) m_saved = uselocale(wanted);
}

Platform_LocaleScope::~Platform_LocaleScope()
{
    if (m_saved != nullptr) uselocale(static_cast<locale_t>(m_saved));
}

char32_t Platform_CharToLower(char32_t c)
{
    const wint_t wide = wint_t(c);
    return iswupper(wide) ? char32_t(towlower(wide)) : c;
}

char32_t Platform_CharToUpper(char32_t c)
{
    const wint_t wide = wint_t(c);
    return iswlower(wide) ? char32_t(towupper(wide)) : c;
}
