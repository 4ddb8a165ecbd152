// The game's regular-expression extension: a shared library that the runner
// loads from beside the executable and calls through its extension package.
// The game sets the text to search and the expression, then asks whether the
// expression occurs in the text; the library also answers whole-text matches,
// the matches found and a replacement. Texts are matched byte by byte, so a
// byte outside ASCII is never a letter, a digit or white space. One input and
// one expression are kept at a time (the runner calls from its main thread);
// a text answer lives until the next call.
//
// Matching is bounded by time, and keeps the library's whole speed. A call
// (one search, match or replacement) may use one second of the thread's CPU
// time; past that it is an error, not "no match": regex_search and
// regex_match answer -1. Expressions run as compiled machine code with the
// library's start optimisations, which pass over starts that cannot match,
// and its possessive single-character repeats. The library's own steps do not
// measure time (a repeat of one character, or a back-reference, can scan the
// rest of the text in one), so the clock is read from callouts: the searched
// expression calls out at every start the library tries, and a whole-input
// match that has to be steered calls out before every item. The library's
// match limit, which bounds one start, starts small and is doubled whenever a
// start needs more, as long as the time the last try took leaves room for
// the next, and the search is tried again from where it began. The machine-code stack is reserved once, and the interpreter (for
// what does not compile) gets a recursion bound that fits the thread's stack.
#include <pcre.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

std::string s_input;
std::string s_pattern;
// The expression with a callout at every start, for searches.
pcre* s_expression = nullptr;
pcre_extra* s_study = nullptr;
// The expression as it was written, anchored at the start position, for
// whole-input matches.
pcre* s_whole = nullptr;
pcre_extra* s_wholeStudy = nullptr;
// The anchored expression calling out before every item it tries, for the
// whole-input matches whose first way through ends short of the input; made
// from the pattern when first needed.
pcre* s_steered = nullptr;
pcre_extra* s_steeredStudy = nullptr;
std::vector<std::string> s_matches;
std::string s_answer;

// The bounds.
constexpr double kCallSeconds = 1.0;
// The clock is read at every this many callouts: between two callouts the
// library does at most one start's steps or one item.
constexpr unsigned kCalloutsPerLook = 256;
// The steps one start is first given; as the library's steps go, it takes
// well under a millisecond even where each step scans a long text.
constexpr unsigned long kFirstSteps = 256;
constexpr unsigned long kMostSteps = 0x7fffffff;
// A back-reference compares its group's bytes in one step, and a step that
// compares none can be followed by one that compares the whole input: an
// expression with one gives a start no more steps than comparing the input
// at every one of them could take in the time left, at this cost per byte
// (about twice what the library's compiled compare takes).
constexpr double kSecondsPerComparedByte = 0.25e-9;
constexpr int kJitStackStart = 32 * 1024;
constexpr int kJitStackMax = 16 * 1024 * 1024;
constexpr long kInterpreterStack = 1024 * 1024;
pcre_jit_stack* s_jitStack = nullptr;

// The number PCRE gives its automatic callouts, and the one of ours at every start.
constexpr int kAutomaticCallout = 255;
constexpr int kStartCallout = 254;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION | PCRE_EXTRA_CALLOUT_DATA;
    extra->match_limit_recursion = (unsigned long)(kInterpreterStack / (frame > 0 ? frame : 1024));
    if (s_jitStack == nullptr) s_jitStack = pcre_jit_stack_alloc(kJitStackStart, kJitStackMax);
    pcre_assign_jit_stack(extra, nullptr, s_jitStack);
    return extra;
}

// What one call shares with the callouts of its matches: its time, the steps
// a start is given, and for a steered match the
// items where a match is refused unless it stands at the end of the input
// (pattern offsets) and the item that called out last.
struct CallState {
    double deadline = ThreadSeconds() + kCallSeconds;
    unsigned ticks = 0;
    unsigned long steps = kFirstSteps;
    std::vector<int> endsOnlyAtTheEnd;
    int lastItem = -1;

    // True once the call's time is spent. The clock is read every so many
    // ticks, and at every one once a start has needed more steps: the starts
    // after it may as well.
    bool Spent()
    {
        return (++ticks % kCalloutsPerLook == 0 || steps > kFirstSteps) && ThreadSeconds() >= deadline;
    }
};

// The library's callout function is one for the whole process: `callout`
// while a call of ours runs, whatever it was before afterwards.
class CalloutScope {
public:
    explicit CalloutScope(int (*callout)(pcre_callout_block*)) : m_saved(pcre_callout) { pcre_callout = callout; }
    ~CalloutScope() { pcre_callout = m_saved; }
    CalloutScope(const CalloutScope&) = delete;
    CalloutScope& operator=(const CalloutScope&) = delete;

private:
    int (*m_saved)(pcre_callout_block*);
};

int OnCallout(pcre_callout_block* block)
{
    auto* call = static_cast<CallState*>(block->callout_data);
    if (call == nullptr) return 0;  // an expression of another user of the library
    if (call->Spent()) return PCRE_ERROR_CALLOUT;
    if (block->callout_number != kAutomaticCallout) return 0;
    call->lastItem = block->pattern_position;
    const std::vector<int>& ends = call->endsOnlyAtTheEnd;
    // A positive answer fails the match here and lets it backtrack.
    const bool refused = block->current_position != block->subject_length &&
                         std::find(ends.begin(), ends.end(), block->pattern_position) != ends.end();
    return refused ? 1 : 0;
}

// The outcome of one bounded match: found, not found, too many steps for the
// limit it had, or failed otherwise (the time spent, another bound passed).
enum class Outcome { Found, None, TooLong, Error };

// One match at or after `start` (at it for an anchored expression), each
// start held to `steps`.
Outcome Run(const pcre* expression, pcre_extra* extra, size_t start, unsigned long steps, CallState& call,
            int (&vector)[30])
{
    if (extra == nullptr) return Outcome::Error;  // no bounds could be set
    // Runs count as ticks too, for an expression that could not take its callouts.
    if (call.Spent()) return Outcome::Error;
    extra->match_limit = steps;
    extra->callout_data = &call;
    const int found = pcre_exec(expression, extra, s_input.data(), int(s_input.size()), int(start), 0, vector, 30);
    extra->callout_data = nullptr;
    if (found >= 0) return Outcome::Found;
    if (found == PCRE_ERROR_NOMATCH) return Outcome::None;
    return found == PCRE_ERROR_MATCHLIMIT ? Outcome::TooLong : Outcome::Error;
}

// The first match at or after `start`, each start given the call's steps.
// A start that needs more is tried again with twice the steps while the time
// left pays for it: a try is expected to take as much longer than the last as
// the last took than the one before, and at least twice as long (a step can
// cost more the further a start goes). Never TooLong.
Outcome Search(const pcre* expression, pcre_extra* extra, size_t start, CallState& call, int (&vector)[30])
{
    int references = 0;
    pcre_fullinfo(expression, nullptr, PCRE_INFO_BACKREFMAX, &references);
    const double stepMost = references > 0 ? double(s_input.size()) * kSecondsPerComparedByte : 0;
    double began = 0, last = 0;  // when the try began, and how long the one before it took
    for (;;) {
        const Outcome outcome = Run(expression, extra, start, call.steps, call, vector);
        if (outcome != Outcome::TooLong) return outcome;
        // The first try is not timed: most need no other.
        const double now = ThreadSeconds(), took = began > 0 ? now - began : 0;
        const double next = took * std::max(2.0, last > 0 ? took / last : 2.0);
        if (call.steps >= kMostSteps / 2 || now + std::max(next, 2.0 * double(call.steps) * stepMost) >= call.deadline)
            return Outcome::Error;
        call.steps *= 2;
        began = now;
        last = took;
    }
}

// True for an item that is one character, class or escape repeated without
// an upper bound ("a*", "[^a]+?", "\d{2,}"). The library passes over the
// starts inside such a repeat at the head of an expression when its first
// try fails, but not with a callout before it: the start callout goes after
// it instead, and still is reached at every start that does more than fail
// on that first character.
bool IsCharacterRepeat(const std::string& item)
{
    size_t at = 0;
    const auto unsignedChar = [&](size_t i) { return i < item.size() ? (unsigned char)item[i] : 0u; };
    if (item.empty()) return false;
    if (item[0] == '\\') {
        const unsigned char escaped = unsignedChar(1);
        if (escaped == 0 || escaped >= 0x80) return false;
        if (std::string("dDwWsShHvVN").find(char(escaped)) == std::string::npos && (isalnum(escaped) != 0))
            return false;
        at = 2;
    } else if (item[0] == '[') {
        at = 1;
        if (unsignedChar(at) == '^') ++at;
        if (unsignedChar(at) == ']') ++at;
        while (at < item.size() && item[at] != ']') {
            if (item[at] == '[') return false;  // a named class, kept simple
            at += item[at] == '\\' ? 2 : 1;
        }
        if (at >= item.size()) return false;
        ++at;
    } else {
        const unsigned char c = unsignedChar(0);
        if (c <= ' ' || c >= 0x80 || std::string("^$[|()?*+{#").find(char(c)) != std::string::npos) return false;
        at = 1;
    }
    if (unsignedChar(at) == '*' || unsignedChar(at) == '+') {
        ++at;
    } else if (unsignedChar(at) == '{') {
        ++at;
        const size_t digits = at;
        while (isdigit(unsignedChar(at)) != 0) ++at;
        if (at == digits || unsignedChar(at) != ',' || unsignedChar(at + 1) != '}') return false;
        at += 2;
    } else {
        return false;
    }
    if (unsignedChar(at) == '?' || unsignedChar(at) == '+') ++at;
    return at == item.size();
}

// The first item of each alternative at the top of the pattern (offset and
// length), as the library itself parses it: the pattern runs with automatic
// callouts and no start optimisation over an empty text, and each callout
// fails its item, which sends the matcher on to the next alternative.
struct Item {
    int offset, length;
};
std::vector<Item> s_firstItems;

int OnFirstItem(pcre_callout_block* block)
{
    if (block->callout_data != &s_firstItems) return 0;
    s_firstItems.push_back({block->pattern_position, block->next_item_length});
    return 1;
}

std::vector<Item> FirstItems(const std::string& pattern)
{
    s_firstItems.clear();
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* probe = pcre_compile(pattern.c_str(), PCRE_AUTO_CALLOUT | PCRE_NO_START_OPTIMIZE, &error, &errorOffset,
                               nullptr);
    if (probe == nullptr) return {};
    pcre_extra extra{};
    extra.flags = PCRE_EXTRA_CALLOUT_DATA;
    extra.callout_data = &s_firstItems;
    {
        const CalloutScope callouts(&OnFirstItem);
        int vector[30];
        pcre_exec(probe, &extra, "", 0, 0, 0, vector, 30);
    }
    pcre_free(probe);
    return std::move(s_firstItems);
}

// The pattern with the start callout before the first item of each top-level
// alternative, or after it where it is a repeated character. Inside \Q...\E
// an item's place is no place for a callout: such a pattern gets one callout
// ahead of everything but its start-of-pattern settings.
std::string WithStartCallouts(const std::string& pattern)
{
    const std::string callout = "(?C" + std::to_string(kStartCallout) + ")";
    std::vector<size_t> places;
    if (pattern.find("\\Q") == std::string::npos) {
        for (const Item& item : FirstItems(pattern)) {
            if (item.offset < 0 || item.length < 0 || size_t(item.offset) + size_t(item.length) > pattern.size())
                continue;
            const bool repeat = IsCharacterRepeat(pattern.substr(size_t(item.offset), size_t(item.length)));
            places.push_back(size_t(item.offset) + (repeat ? size_t(item.length) : 0));
        }
    }
    if (places.empty()) {
        size_t at = 0;
        while (pattern.compare(at, 2, "(*") == 0) {
            const size_t close = pattern.find(')', at);
            if (close == std::string::npos ||
                pattern.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_=", at + 2) != close)
                break;
            at = close + 1;
        }
        places.push_back(at);
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::string marked = pattern;
    for (auto place = places.rbegin(); place != places.rend(); ++place) marked.insert(*place, callout);
    return marked;
}

// The pattern compiled for searching: with its start callouts when they
// leave the groups as they were, as written otherwise (it is then bounded
// between its runs only).
pcre* CompileForSearch(const std::string& pattern)
{
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* written = pcre_compile(pattern.c_str(), 0, &error, &errorOffset, nullptr);
    if (written == nullptr) return nullptr;
    pcre* marked = pcre_compile(WithStartCallouts(pattern).c_str(), 0, &error, &errorOffset, nullptr);
    int groups = -1, markedGroups = -2;
    pcre_fullinfo(written, nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
    if (marked != nullptr) pcre_fullinfo(marked, nullptr, PCRE_INFO_CAPTURECOUNT, &markedGroups);
    if (marked == nullptr || groups != markedGroups) {
        if (marked != nullptr) pcre_free(marked);
        return written;
    }
    pcre_free(written);
    return marked;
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

// Every match, left to right, none overlapping; an empty match moves on by
// one. False when the matches together passed a bound.
template <typename Visit>
bool EachMatch(Visit visit)
{
    if (s_expression == nullptr) return true;
    const CalloutScope callouts(&OnCallout);
    CallState call;
    int vector[30];
    size_t start = 0;
    while (start <= s_input.size()) {
        const Outcome outcome = Search(s_expression, s_study, start, call, vector);
        if (outcome != Outcome::Found) return outcome == Outcome::None;
        const size_t begin = size_t(vector[0]), end = size_t(vector[1]);
        visit(begin, end);
        start = end > begin ? end : end + 1;
    }
    return true;
}

// The whole-input match steered by the callouts (see regex_match): 1, 0, or
// -1 past a bound. The callouts read the clock; the library's steps are not
// held.
double SteeredMatch(CallState& call)
{
    if (s_steered == nullptr) {
        const char* error = nullptr;
        int errorOffset = 0;
        s_steered = pcre_compile(s_pattern.c_str(), PCRE_ANCHORED | PCRE_AUTO_CALLOUT, &error, &errorOffset, nullptr);
        s_steeredStudy = BoundedStudy(s_steered);
    }
    for (;;) {
        call.lastItem = -1;
        int vector[30];
        const Outcome outcome = Run(s_steered, s_steeredStudy, 0, kMostSteps, call, vector);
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
    s_expression = CompileForSearch(pattern);
    if (s_expression == nullptr) return 0;
    s_study = BoundedStudy(s_expression);
    // Anchored when compiled, not when run: the machine code takes no anchor
    // at run time, and the interpreter would then match in its place.
    const char* error = nullptr;
    int errorOffset = 0;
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
// call's one second; an answer of 1 is always a match
// that ends at the end of the input. (Only an expression that calls itself
// whole, with (?R), passes its ends inside that call too, where a refusal can
// hide a whole match.)
__attribute__((visibility("default"))) double regex_match()
{
    if (s_whole == nullptr) return 0;
    const CalloutScope callouts(&OnCallout);
    CallState call;
    int vector[30];
    switch (Search(s_whole, s_wholeStudy, 0, call, vector)) {
    case Outcome::Found: break;
    case Outcome::None: return 0;
    default: return -1;
    }
    if (size_t(vector[1]) == s_input.size()) return 1;
    return SteeredMatch(call);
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
