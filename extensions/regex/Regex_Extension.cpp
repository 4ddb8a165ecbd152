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
// the thread's stack.
//
// The work of one call is bounded too, and the expressions keep the
// library's whole speed: its start optimisations, which pass over starts that
// cannot match, and its possessive single-character repeats. PCRE's match
// limit bounds one attempt (one start position) and starts afresh at the
// next, so the call keeps a budget of steps, a fixed part and a few steps for
// every byte of the input, and gives each attempt a share of it: the
// library's own search runs with each attempt held to as many steps as the
// budget could pay for at every start left, twice over. Most expressions
// never need more. When one start does, the library answers "too many
// steps" without saying which start it was, so the starts are tried again
// one by one, anchored, with the same share until that start is found; it
// alone is then given twice the steps, and again, until it is decided or the
// budget is spent. A back-reference compares as many bytes as its group
// holds in one step, so an expression with one pays for its steps by the
// length of the input. A call that passes a bound is an error, not "no
// match": regex_search and regex_match answer -1.
#include <pcre.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string s_input;
pcre* s_expression = nullptr;
pcre_extra* s_study = nullptr;
// The expression anchored at the start position, for whole-input matches and
// for the starts tried one by one.
pcre* s_whole = nullptr;
pcre_extra* s_wholeStudy = nullptr;
// The anchored expression calling out before every item it tries, for the
// whole-input matches whose first way through ends short of the input; made
// from the pattern when first needed.
std::string s_pattern;
pcre* s_steered = nullptr;
pcre_extra* s_steeredStudy = nullptr;
std::vector<std::string> s_matches;
std::string s_answer;

// The bounds. The machine-code stack is reserved once and filled as needed.
constexpr unsigned long long kCallSteps = 20'000'000;
constexpr unsigned long long kStepsPerByte = 64;
// A step of an expression with a back-reference costs one more step for every
// this many bytes of input, as the reference may compare its group's whole
// length at once. It is generous (a compared byte takes a good part of a
// step's time): closer to the time would refuse ordinary references, such as
// a doubled letter, over inputs of some tens of thousands of bytes.
constexpr unsigned long long kBytesPerStep = 1024;
// The steps a lone attempt is first given; twice as many each time it needs more.
constexpr unsigned long kFirstSteps = 1 << 16;
constexpr int kJitStackStart = 32 * 1024;
constexpr int kJitStackMax = 16 * 1024 * 1024;
constexpr long kInterpreterStack = 1024 * 1024;
pcre_jit_stack* s_jitStack = nullptr;

// The expression's study data with the bounds set, made when study gave none.
pcre_extra* BoundedStudy(pcre* expression)
{
    if (expression == nullptr) return nullptr;
    const char* error = nullptr;
    pcre_extra* extra = pcre_study(expression, PCRE_STUDY_JIT_COMPILE, &error);
    if (extra == nullptr) {
        extra = static_cast<pcre_extra*>(pcre_malloc(sizeof(pcre_extra)));
        if (extra == nullptr) return nullptr;
        *extra = pcre_extra{};
    }
    // A call with no expression answers minus the size of one recursion.
    const long frame = -long(pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0));
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra->match_limit_recursion = (unsigned long)(kInterpreterStack / (frame > 0 ? frame : 1024));
    if (s_jitStack == nullptr) s_jitStack = pcre_jit_stack_alloc(kJitStackStart, kJitStackMax);
    pcre_assign_jit_stack(extra, nullptr, s_jitStack);
    return extra;
}

// The steps one call of the library may still take.
class Budget {
public:
    explicit Budget(const pcre* expression)
        : m_left(kCallSteps + kStepsPerByte * s_input.size())
    {
        int references = 0;
        pcre_fullinfo(expression, nullptr, PCRE_INFO_BACKREFMAX, &references);
        if (references > 0) m_stepCost = 1 + s_input.size() / kBytesPerStep;
    }
    // The steps each of `attempts` attempts may take for all of them to be
    // paid for; 0 when not one step each is left.
    unsigned long Share(unsigned long long attempts) const
    {
        const unsigned long long share = m_left / (m_stepCost * std::max(attempts, 1ULL));
        return (unsigned long)std::min<unsigned long long>(share, 0x7fffffff);
    }
    void Spend(unsigned long long steps) { m_left -= std::min(m_left, steps * m_stepCost); }

private:
    unsigned long long m_left;
    unsigned long long m_stepCost = 1;
};

// The outcome of one bounded match: found, not found, too many steps for the
// limit it had, or failed otherwise (another bound passed).
enum class Outcome { Found, None, TooLong, Error };

// One match at or after `start` (at it for an anchored expression), each
// attempt held to `steps`.
Outcome Run(const pcre* expression, pcre_extra* extra, size_t start, unsigned long steps, int (&vector)[30])
{
    if (extra == nullptr) return Outcome::Error;  // no bounds could be set
    extra->match_limit = steps;
    const int found = pcre_exec(expression, extra, s_input.data(), int(s_input.size()), int(start), 0, vector, 30);
    if (found >= 0) return Outcome::Found;
    if (found == PCRE_ERROR_NOMATCH) return Outcome::None;
    return found == PCRE_ERROR_MATCHLIMIT ? Outcome::TooLong : Outcome::Error;
}

// The attempt at `start` of the anchored expression, given twice the steps
// each time it needs more, from `steps`, while the budget pays. Never
// TooLong: a start the budget cannot decide is an error.
Outcome Decide(size_t start, unsigned long steps, Budget& budget, int (&vector)[30])
{
    unsigned long given = 0;
    for (;;) {
        steps = std::min(steps, budget.Share(1));
        if (steps <= given) return Outcome::Error;  // no more than last time is left
        given = steps;
        const Outcome outcome = Run(s_whole, s_wholeStudy, start, steps, vector);
        budget.Spend(steps);
        if (outcome != Outcome::TooLong) return outcome;
        steps = steps > 0x3fffffff ? 0x7fffffff : steps * 2;
    }
}

void FreeExpression()
{
    for (pcre_extra** study : {&s_study, &s_wholeStudy, &s_steeredStudy}) {
        if (*study != nullptr) pcre_free_study(*study);
        *study = nullptr;
    }
    for (pcre** expression : {&s_expression, &s_whole, &s_steered}) {
        if (*expression != nullptr) pcre_free(*expression);
        *expression = nullptr;
    }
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
Outcome FindFrom(size_t start, Budget& budget, size_t& begin, size_t& end)
{
    if (s_expression == nullptr) return Outcome::None;
    int vector[30];
    while (start <= s_input.size()) {
        // Enough for every start left to be tried twice: once in the
        // library's own search and once more one by one.
        const unsigned long long starts = s_input.size() - start + 1;
        const unsigned long share = budget.Share(2 * starts);
        if (share == 0) return Outcome::Error;
        Outcome outcome = Run(s_expression, s_study, start, share, vector);
        if (outcome == Outcome::Found) {
            budget.Spend((unsigned long long)(size_t(vector[0]) - start + 1) * share);
            begin = size_t(vector[0]);
            end = size_t(vector[1]);
            return Outcome::Found;
        }
        if (outcome == Outcome::None) budget.Spend(starts * share);
        if (outcome != Outcome::TooLong) return outcome;
        // The starts before the one that needs more failed within the share.
        size_t at = start;
        while ((outcome = Run(s_whole, s_wholeStudy, at, share, vector)) == Outcome::None && at < s_input.size())
            ++at;
        budget.Spend(2ULL * (at - start + 1) * share);
        if (outcome == Outcome::TooLong) outcome = Decide(at, 2 * share, budget, vector);
        if (outcome == Outcome::Found) {
            begin = size_t(vector[0]);
            end = size_t(vector[1]);
            return Outcome::Found;
        }
        if (outcome != Outcome::None) return outcome;
        start = at + 1;
    }
    return Outcome::None;
}

// Every match, left to right, none overlapping; an empty match moves on by
// one. False when the matches together passed a bound.
template <typename Visit>
bool EachMatch(Visit visit)
{
    if (s_expression == nullptr) return true;
    Budget budget(s_expression);
    size_t start = 0, begin = 0, end = 0;
    Outcome outcome;
    while ((outcome = FindFrom(start, budget, begin, end)) == Outcome::Found) {
        visit(begin, end);
        start = end > begin ? end : end + 1;
    }
    return outcome == Outcome::None;
}

// The number PCRE gives its automatic callouts.
constexpr int kAutomaticCallout = 255;

// What the callouts of one steered match share: the steps left, the items
// where a match is refused unless it stands at the end of the input (pattern
// offsets), and the item that called out last.
struct CallState {
    unsigned long stepsLeft = 0;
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
// steered match runs, whatever it was before afterwards.
class CalloutScope {
public:
    CalloutScope() : m_saved(pcre_callout) { pcre_callout = &OnCallout; }
    ~CalloutScope() { pcre_callout = m_saved; }
    CalloutScope(const CalloutScope&) = delete;
    CalloutScope& operator=(const CalloutScope&) = delete;

private:
    int (*m_saved)(pcre_callout_block*);
};

// The whole-input match steered by the callouts (see regex_match): 1, 0, or
// -1 past a bound. Each callout is a step of what the budget has left.
double SteeredMatch(Budget& budget)
{
    if (s_steered == nullptr) {
        const char* error = nullptr;
        int errorOffset = 0;
        s_steered = pcre_compile(s_pattern.c_str(), PCRE_ANCHORED | PCRE_AUTO_CALLOUT, &error, &errorOffset, nullptr);
        s_steeredStudy = BoundedStudy(s_steered);
    }
    if (s_steeredStudy == nullptr) return -1;
    const CalloutScope callouts;
    CallState call;
    call.stepsLeft = budget.Share(1);
    for (;;) {
        call.lastItem = -1;
        int vector[30];
        s_steeredStudy->flags |= PCRE_EXTRA_CALLOUT_DATA;
        s_steeredStudy->callout_data = &call;
        const Outcome outcome = Run(s_steered, s_steeredStudy, 0, std::max(call.stepsLeft, 1UL), vector);
        s_steeredStudy->callout_data = nullptr;
        if (outcome == Outcome::None) return 0;
        if (outcome != Outcome::Found) return -1;
        if (size_t(vector[1]) == s_input.size()) return 1;
        std::vector<int>& ends = call.endsOnlyAtTheEnd;
        if (call.lastItem < 0 || std::find(ends.begin(), ends.end(), call.lastItem) != ends.end()) return 0;
        ends.push_back(call.lastItem);
    }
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
    const char* error = nullptr;
    int errorOffset = 0;
    s_expression = pcre_compile(pattern, 0, &error, &errorOffset, nullptr);
    if (s_expression == nullptr) return 0;
    s_study = BoundedStudy(s_expression);
    // Anchored when compiled, not when run: the machine code takes no anchor
    // at run time, and the interpreter would then match in its place.
    s_whole = pcre_compile(pattern, PCRE_ANCHORED, &error, &errorOffset, nullptr);
    s_wholeStudy = BoundedStudy(s_whole);
    s_pattern = pattern;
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
// PCRE 8 has no option that anchors a match at the end. The expression
// runs first as it is; when that way through ends short, it runs again with
// automatic callouts that make it look on: the last item that called out
// before a match succeeded is where that match ended (the end of one of the
// top-level alternatives, or a (*ACCEPT)); from then on that item refuses to
// go on anywhere but at the end of the input, which sends the matcher back to
// its other ways, and the match runs again. Each run that ends short adds a
// new such item, so there are at most as many runs as items, all within the
// call's one budget, each callout a step; an answer of 1 is always a match
// that ends at the end of the input. (Only an expression that calls itself
// whole, with (?R), passes its ends inside that call too, where a refusal can
// hide a whole match.)
__attribute__((visibility("default"))) double regex_match()
{
    if (s_whole == nullptr) return 0;
    Budget budget(s_whole);
    int vector[30];
    switch (Decide(0, kFirstSteps, budget, vector)) {
    case Outcome::Found: break;
    case Outcome::None: return 0;
    default: return -1;
    }
    if (size_t(vector[1]) == s_input.size()) return 1;
    return SteeredMatch(budget);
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
