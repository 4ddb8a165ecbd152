// UTF-8 and UTF-16 conversion for the places that hand text to and from the
// system. Malformed input never reads past its end: invalid UTF-8 sequences
// and unpaired surrogates become U+FFFD.
#pragma once
#include <string>
#include <string_view>

std::u16string Platform_Utf8ToUtf16(std::string_view utf8);
std::string Platform_Utf16ToUtf8(std::u16string_view utf16);
