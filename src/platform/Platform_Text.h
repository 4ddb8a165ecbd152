// UTF-8 and UTF-16 conversion for the places that hand text to and from the
// system. Malformed input never reads past its end: invalid UTF-8 sequences
// and unpaired surrogates become U+FFFD.
#pragma once
#include <string>
#include <string_view>

std::u16string Platform_Utf8ToUtf16(std::string_view utf8);
std::string Platform_Utf16ToUtf8(std::u16string_view utf16);

// Message texts break their lines with carriage returns; the system's
// dialogs want line feeds. A carriage return and line feed become one line feed.
std::string Platform_LineFeeds(std::string_view text);

// Text work that depends on a locale runs under a locale of the calling
// thread alone (uselocale): the process-wide locale is never changed, since
// the audio and HTTP threads format and read numbers at the same time.
enum class PlatformLocale {
    kNumbers,   // "C": a point before the decimals, whatever the user's settings
    kUserText,  // the user's own (a Unicode one when the user's has no UTF-8)
};
class Platform_LocaleScope {
public:
    explicit Platform_LocaleScope(PlatformLocale locale);
    ~Platform_LocaleScope();
    Platform_LocaleScope(const Platform_LocaleScope&) = delete;
    Platform_LocaleScope& operator=(const Platform_LocaleScope&) = delete;

private:
    void* m_saved;  // the thread's locale before the scope
};

// Case mapping of one character under the calling thread's locale (inside a
// kUserText scope): a character the locale classes as upper case (lower case)
// becomes its lower-case (upper-case) form; any other stays as it is.
char32_t Platform_CharToLower(char32_t c);
char32_t Platform_CharToUpper(char32_t c);
