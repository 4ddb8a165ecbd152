// Fuzz target of the regex extension's reading of an expression: arbitrary
// bytes as an expression (up to the first NUL) and an input (the rest). The
// reading stays inside the expression; an expression it lets through never
// reports a match that starts after its end; and the whole-input expression
// it makes compiles whenever the expression does, with the same groups, and
// matches wherever the expression's first anchored match ends at the end of
// the input.
#include <pcre.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Regex_Pattern.h"

namespace {

pcre* Compile(const std::string& pattern, int options)
{
    const char* error = nullptr;
    int errorOffset = 0;
    return pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
}

int Groups(const pcre* code)
{
    int groups = -1;
    pcre_fullinfo(code, nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
    return groups;
}

// The library's interpreter with small limits: the target looks for wrong
// answers, not slow ones.
int Run(const pcre* code, const std::string& input, int (&vector)[30])
{
    pcre_extra limits{};
    limits.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    limits.match_limit = 20'000;
    limits.match_limit_recursion = 2'000;
    return pcre_exec(code, &limits, input.data(), int(input.size()), 0, 0, vector, 30);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = bytes.find('\0');
    const std::string pattern = bytes.substr(0, end);
    const std::string input = end == std::string::npos ? "" : bytes.substr(end + 1);

    const bool refused = RegexPattern_KeepsInsideALookaround(pattern);
    const std::string whole = RegexPattern_WholeInput(pattern);
    pcre* code = Compile(pattern, 0);
    if (code == nullptr) return 0;
    int vector[30];
    if (!refused && Run(code, input, vector) >= 0 && vector[0] > vector[1]) std::abort();
    pcre* anchored = Compile(pattern, PCRE_ANCHORED);
    pcre* wholeCode = Compile(whole, PCRE_ANCHORED);
    if (wholeCode == nullptr || anchored == nullptr || Groups(wholeCode) != Groups(code)) std::abort();
    if (Run(anchored, input, vector) >= 0 && size_t(vector[1]) == input.size()) {
        const int found = Run(wholeCode, input, vector);
        if (found < 0 && found != PCRE_ERROR_MATCHLIMIT && found != PCRE_ERROR_RECURSIONLIMIT) std::abort();
    }
    pcre_free(wholeCode);
    pcre_free(anchored);
    pcre_free(code);
    return 0;
}
