// The game's regular-expression extension: a shared library that the runner
// loads from beside the executable and calls through its extension package.
// The game sets the text to search and the expression, then asks whether the
// expression occurs in the text; the library also answers whole-text matches,
// the matches found and a replacement. Texts are matched byte by byte, so a
// byte outside ASCII is never a letter, a digit or white space. One input and
// one expression are kept at a time (the runner calls from its main thread);
// a text answer lives until the next call.
//
// Matching is bounded: PCRE's interpreter recurses once per backtracking
// point, so a long input could run the game's stack out. Expressions are
// compiled to machine code that keeps its own heap stack, and the
// interpreter (for what does not compile) gets a recursion bound that fits
// the thread's stack. Time is bounded by steps counted for the whole call:
// PCRE's own match limit starts afresh at every start position and every
// match, so thousands of cheap tries could add up to minutes. Every item the
// matcher tries calls out (the expressions are compiled with automatic
// callouts), and each callout is a step of the call's one budget. A call
// that passes a bound is an error, not "no match": regex_search and
// regex_match answer -1.
#include <pcre.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string s_input;
pcre* s_expression = nullptr;
pcre_extra* s_study = nullptr;
// The expression anchored at the start of the input, for whole-input matches.
pcre* s_whole = nullptr;
pcre_extra* s_wholeStudy = nullptr;
std::vector<std::string> s_matches;
std::string s_answer;

// The bounds. The machine-code stack is reserved once and filled as needed.
// The steps are those of one call of the library, summed over its matches.
constexpr unsigned long kMatchSteps = 10'000'000;
constexpr int kJitStackStart = 32 * 1024;
constexpr int kJitStackMax = 16 * 1024 * 1024;
constexpr long kInterpreterStack = 1024 * 1024;
pcre_jit_stack* s_jitStack = nullptr;

// The expression's study data with the bounds set, made when study gave none.
pcre_extra* BoundedStudy(pcre* expression, int options)
{
    const char* error = nullptr;
    pcre_extra* extra = pcre_study(expression, options, &error);
    if (extra == nullptr) {
        extra = static_cast<pcre_extra*>(pcre_malloc(sizeof(pcre_extra)));
        if (extra == nullptr) return nullptr;
        *extra = pcre_extra{};
    }
    // A call with no expression answers minus the size of one recursion.
    const long frame = -long(pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0));
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION | PCRE_EXTRA_CALLOUT_DATA;
    extra->match_limit = kMatchSteps;
    extra->match_limit_recursion = (unsigned long)(kInterpreterStack / (frame > 0 ? frame : 1024));
    if (s_jitStack == nullptr) s_jitStack = pcre_jit_stack_alloc(kJitStackStart, kJitStackMax);
    pcre_assign_jit_stack(extra, nullptr, s_jitStack);
    return extra;
}

// The number PCRE gives its automatic callouts.
constexpr int kAutomaticCallout = 255;

// What the callouts of one call of the library share: the steps left and,
// for a whole-input match, the items where a match is refused unless it
// stands at the end of the input (pattern offsets), and the item that
// called out last.
struct CallState {
    unsigned long stepsLeft = kMatchSteps;
    std::vector<int> endsOnlyAtTheEnd;
    int lastItem = -1;
};

int OnCallout(pcre_callout_block* block)
{
    auto* call = static_cast<CallState*>(block->callout_data);
    if (call == nullptr) return 0;  // an expression of another user of the library
    if (call->stepsLeft == 0) return PCRE_ERROR_MATCHLIMIT;
    --call->stepsLeft;
    if (block->callout_number != kAutomaticCallout) return 0;
    call->lastItem = block->pattern_position;
    const std::vector<int>& ends = call->endsOnlyAtTheEnd;
    // A positive answer fails the match here and lets it backtrack.
    const bool refused = block->current_position != block->subject_length &&
                         std::find(ends.begin(), ends.end(), block->pattern_position) != ends.end();
    return refused ? 1 : 0;
}

// The library's callout function is one for the whole process: ours while a
// call of this library matches, whatever it was before afterwards.
class CalloutScope {
public:
    CalloutScope() : m_saved(pcre_callout) { pcre_callout = &OnCallout; }
    ~CalloutScope() { pcre_callout = m_saved; }
    CalloutScope(const CalloutScope&) = delete;
    CalloutScope& operator=(const CalloutScope&) = delete;

private:
    int (*m_saved)(pcre_callout_block*);
};

// An expression that calls out before every item it tries: the callouts
// count its steps and steer whole-input matches.
pcre* Compile(const char* pattern, int options)
{
    const char* error = nullptr;
    int errorOffset = 0;
    return pcre_compile(pattern, options | PCRE_AUTO_CALLOUT, &error, &errorOffset, nullptr);
}

// The outcome of one bounded match: found, not found, or passed a bound (or
// failed otherwise).
enum class Outcome { Found, None, Error };

// One match at or after `start`, its steps taken from the call's budget.
Outcome Run(const pcre* expression, pcre_extra* extra, size_t start, CallState& call, int (&vector)[30])
{
    if (extra == nullptr) return Outcome::Error;  // no bounds could be set
    extra->callout_data = &call;
    const int found = pcre_exec(expression, extra, s_input.data(), int(s_input.size()), int(start), 0, vector, 30);
    extra->callout_data = nullptr;
    if (found >= 0) return Outcome::Found;
    return found == PCRE_ERROR_NOMATCH ? Outcome::None : Outcome::Error;
}

void FreeExpression()
{
    if (s_study != nullptr) pcre_free_study(s_study);
    if (s_expression != nullptr) pcre_free(s_expression);
    if (s_wholeStudy != nullptr) pcre_free_study(s_wholeStudy);
    if (s_whole != nullptr) pcre_free(s_whole);
    s_study = nullptr;
    s_wholeStudy = nullptr;
    s_expression = nullptr;
    s_whole = nullptr;
}

// What the expressions hold goes when the runner unloads the library.
struct FreeOnUnload {
    ~FreeOnUnload()
    {
        FreeExpression();
        if (s_jitStack != nullptr) pcre_jit_stack_free(s_jitStack);
    }
} s_freeOnUnload;

// The next match at or after `start`: its start and end in the input. None
// when there is no expression set.
Outcome FindFrom(size_t start, CallState& call, size_t& begin, size_t& end)
{
    if (s_expression == nullptr || start > s_input.size()) return Outcome::None;
    int vector[30];
    const Outcome outcome = Run(s_expression, s_study, start, call, vector);
    if (outcome != Outcome::Found) return outcome;
    begin = size_t(vector[0]);
    end = size_t(vector[1]);
    return Outcome::Found;
}

// Every match, left to right, none overlapping; an empty match moves on by
// one. False when the matches together passed a bound.
template <typename Visit>
bool EachMatch(Visit visit)
{
    const CalloutScope callouts;
    CallState call;
    size_t start = 0, begin = 0, end = 0;
    Outcome outcome;
    while ((outcome = FindFrom(start, call, begin, end)) == Outcome::Found) {
        visit(begin, end);
        start = end > begin ? end : end + 1;
    }
    return outcome == Outcome::None;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) double regex_setinput(const char* text)
{
    s_input = text != nullptr ? text : "";
    s_matches.clear();
    return 1;
}

// 1 when the expression compiles; 0 leaves no expression set, and every
// search then finds nothing.
__attribute__((visibility("default"))) double regex_setkey(const char* pattern)
{
    FreeExpression();
    s_matches.clear();
    if (pattern == nullptr) return 0;
    s_expression = Compile(pattern, 0);
    if (s_expression == nullptr) return 0;
    s_study = BoundedStudy(s_expression, PCRE_STUDY_JIT_COMPILE);
    // Anchored when compiled, not when run: the machine code takes no anchor
    // at run time, and the interpreter would then match in its place.
    s_whole = Compile(pattern, PCRE_ANCHORED);
    if (s_whole != nullptr) s_wholeStudy = BoundedStudy(s_whole, PCRE_STUDY_JIT_COMPILE);
    return 1;
}

// 1 when the expression occurs somewhere in the input; the matches are kept
// for regex_matchcount and regex_getmatch. -1 when a match passed a bound,
// and then no matches are kept.
__attribute__((visibility("default"))) double regex_search()
{
    s_matches.clear();
    if (!EachMatch([](size_t begin, size_t end) { s_matches.push_back(s_input.substr(begin, end - begin)); })) {
        s_matches.clear();
        return -1;
    }
    return s_matches.empty() ? 0 : 1;
}

// 1 when the expression matches the whole input; -1 when the match passed a
// bound.
//
// The expression is matched as it was written, anchored by option and never
// wrapped in more text: "(?:" + pattern + ")\z" is swallowed by an open \Q
// or a trailing (?x) comment, cannot follow start-of-pattern settings such
// as (*UTF8), is passed over by (*ACCEPT), and changes what (?R) calls.
// Without the "\z", the first match found may end short of the input
// ("a|ab" on "ab" finds "a") while another way through reaches its end, and
// PCRE 8 has no option that anchors a match at the end. The automatic
// callouts make it look on: the last item that called out before a match
// succeeded is where that match ended (the end of one of the top-level
// alternatives, or a (*ACCEPT)); from then on that item refuses to go on
// anywhere but at the end of the input, which sends the matcher back to its
// other ways, and the match runs again. Each run that ends short adds a new
// such item, so there are at most as many runs as items, all within the one
// step budget; an answer of 1 is always a match that ends at the end of the
// input. (Only an expression that calls itself whole, with (?R), passes its
// ends inside that call too, where a refusal can hide a whole match.)
__attribute__((visibility("default"))) double regex_match()
{
    if (s_whole == nullptr) return 0;
    const CalloutScope callouts;
    CallState call;
    for (;;) {
        call.lastItem = -1;
        int vector[30];
        switch (Run(s_whole, s_wholeStudy, 0, call, vector)) {
        case Outcome::Found: break;
        case Outcome::None: return 0;
        case Outcome::Error: return -1;
        }
        if (size_t(vector[1]) == s_input.size()) return 1;
        std::vector<int>& ends = call.endsOnlyAtTheEnd;
        if (call.lastItem < 0 || std::find(ends.begin(), ends.end(), call.lastItem) != ends.end()) return 0;
        ends.push_back(call.lastItem);
    }
}

__attribute__((visibility("default"))) double regex_matchcount()
{
    return double(s_matches.size());
}

// The text of match `index` of the last search; "" outside them.
__attribute__((visibility("default"))) const char* regex_getmatch(double index)
{
    s_answer.clear();
    if (index >= 0 && index < double(s_matches.size())) s_answer = s_matches[size_t(index)];
    return s_answer.c_str();
}

// The input with every match replaced by the text; the input itself stays.
// When a match passes a bound nothing is replaced: the input comes back as it
// is rather than half replaced.
__attribute__((visibility("default"))) const char* regex_replace(const char* replacement)
{
    const std::string with = replacement != nullptr ? replacement : "";
    s_answer.clear();
    size_t copied = 0;
    const bool whole = EachMatch([&](size_t begin, size_t end) {
        s_answer.append(s_input, copied, begin - copied);
        s_answer += with;
        copied = end;
    });
    if (!whole) s_answer = s_input;
    else s_answer.append(s_input, copied, std::string::npos);
    return s_answer.c_str();
}

} // extern "C"
