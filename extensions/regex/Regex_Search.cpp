// The library's calls behind each of the extension's answers. Nothing of
// ours runs inside a match: the work that follows the library's answer (the
// list of matches, a replacement's text) is linear in what it makes.
#include "Regex_Search.h"

#include <pthread.h>

#include <climits>
#include <new>

#include "Regex_Interrupt.h"

namespace {

// The interpreter, which runs what does not compile to machine code,
// recurses on the calling thread's stack: its recursion limit is made to fit
// this much of it (the library's default would not fit any thread's stack).
// The extension's workers have 16 MB.
constexpr size_t kInterpreterStack = 12 * 1024 * 1024;
// The longest text the runner takes back: its own text results stop at
// 1 GiB, and its texts cannot hold 2 GiB.
constexpr size_t kTextMost = size_t(1) << 30;
// The vector of each run: the match and nine groups (three ints each).
constexpr int kVectorSize = 30;

// Each thread's machine-code stack, a value of the thread's own: expressions
// are shared, so they ask for the stack of the thread that runs them. The key
// is made as the library is loaded and given back as it is unloaded (after
// its workers, whose pool is made later and so goes first), so that loads
// one after another never run out of keys.
struct JitStackKey {
    pthread_key_t key{};
    bool made = pthread_key_create(&key, nullptr) == 0;
    ~JitStackKey()
    {
        if (made) pthread_key_delete(key);
    }
};
const JitStackKey s_jitStack;

pcre_jit_stack* ThreadJitStack(void*)
{
    return s_jitStack.made ? static_cast<pcre_jit_stack*>(pthread_getspecific(s_jitStack.key)) : nullptr;
}

// The library takes an input's length as an int.
bool Fits(const std::string& input)
{
    return input.size() <= size_t(INT_MAX);
}

bool IsContinuation(const std::string& input, size_t at)
{
    return at < input.size() && (static_cast<unsigned char>(input[at]) & 0xC0) == 0x80;
}

// Where the next search starts after an empty match at `at`: past a whole
// character under UTF-8, past a CR LF where that is one line end.
size_t StepOver(const RegexSyntax& syntax, const std::string& input, size_t at)
{
    const bool crlf = syntax.newline == PCRE_NEWLINE_CRLF || syntax.newline == PCRE_NEWLINE_ANY ||
                      syntax.newline == PCRE_NEWLINE_ANYCRLF;
    if (crlf && input.compare(at, 2, "\r\n") == 0) return at + 2;
    ++at;
    if (syntax.utf8)
        while (IsContinuation(input, at)) ++at;
    return at;
}

// A run's arguments, handed through the interrupt's window.
struct ExecCall {
    const RegexExpression& expression;
    const std::string& input;
    size_t start;
    int options;
    int* vector;
};

int ExecNow(void* context)
{
    const ExecCall& call = *static_cast<const ExecCall*>(context);
    return pcre_exec(call.expression.code, call.expression.study, call.input.data(), int(call.input.size()),
                     int(call.start), call.options, call.vector, kVectorSize);
}

// One run of the expression from `start`, left halfway when the thread is
// signalled (RegexExpression_Compile made sure nothing of the run's own is
// left behind then).
int Exec(const RegexExpression& expression, const std::string& input, size_t start, int options,
         int (&vector)[kVectorSize], RegexStop& stop)
{
    ExecCall call{expression, input, start, options, vector};
    return RegexInterrupt_Run(stop, &ExecNow, &call);
}

// Every match, left to right, into `matches`: 1 when there was one, 0 when
// none, -1 on a library error or limit (and then none kept).
int Walk(const RegexExpression& expression, const std::string& input, RegexMatchList& matches,
         RegexStop& stop)
{
    matches.Clear();
    matches.Reserve(input.size());
    int vector[kVectorSize];
    int options = 0;
    size_t start = 0;
    while (start <= input.size()) {
        const int result = Exec(expression, input, start, options, vector, stop);
        if (result == PCRE_ERROR_NOMATCH) break;
        // A match that starts after its end is no match the caller can use.
        if (result < 0 || vector[0] > vector[1]) {
            matches.Clear();
            return -1;
        }
        const size_t begin = size_t(vector[0]), end = size_t(vector[1]);
        matches.Add(begin, end);
        if (stop.requested.load(std::memory_order_relaxed)) return -1;
        start = end > begin ? end : StepOver(expression.syntax, input, end);
        // The library looked over all of the input as UTF-8 when it first
        // ran; a start on a character's first byte needs no second look (one
        // inside a character is still reported as the library does).
        options = expression.syntax.utf8 && !IsContinuation(input, start) ? PCRE_NO_UTF8_CHECK : 0;
    }
    return matches.Count() > 0 ? 1 : 0;
}

// The first match from the start of the input: the library's answer, and
// the match's end when it found one.
int FirstMatch(const RegexExpression& expression, const std::string& input, size_t& end,
               RegexStop& stop)
{
    int vector[kVectorSize];
    const int result = Exec(expression, input, 0, 0, vector, stop);
    end = result >= 0 ? size_t(vector[1]) : 0;
    return result;
}

// Whether the library's interpreter runs `code` holding no memory of its
// own: on the thread's stack, with every group it keeps in the run's vector.
bool InterpreterHoldsNothing(const pcre* code)
{
    int onTheStack = 0, backReferences = 0;
    pcre_config(PCRE_CONFIG_STACKRECURSE, &onTheStack);
    pcre_fullinfo(code, nullptr, PCRE_INFO_BACKREFMAX, &backReferences);
    return onTheStack != 0 && backReferences < kVectorSize / 3;
}

} // namespace

RegexExpression::RegexExpression(pcre* code, pcre_extra* study)
    : code(code), study(study), syntax(RegexPattern_Syntax(code))
{
}

RegexExpression::~RegexExpression()
{
    if (study != nullptr) pcre_free_study(study);
    pcre_free(code);
}

std::shared_ptr<const RegexExpression> RegexExpression_Compile(const std::string& pattern, int options)
{
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
    if (code == nullptr) return nullptr;
    pcre_extra* study = pcre_study(code, PCRE_STUDY_JIT_COMPILE, &error);
    int compiled = 0;
    pcre_fullinfo(code, study, PCRE_INFO_JIT, &compiled);
    if (compiled != 0) {
        pcre_assign_jit_stack(study, &ThreadJitStack, nullptr);
    } else {
        if (!InterpreterHoldsNothing(code)) {
            if (study != nullptr) pcre_free_study(study);
            pcre_free(code);
            return nullptr;
        }
        if (study == nullptr) {
            study = static_cast<pcre_extra*>(pcre_malloc(sizeof(pcre_extra)));
            if (study == nullptr) {
                pcre_free(code);
                return nullptr;
            }
            *study = pcre_extra{};
        }
        // A call with no expression answers minus the size of one recursion.
        const long frame = -long(pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0));
        study->flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        study->match_limit_recursion = (unsigned long)(kInterpreterStack / size_t(frame > 0 ? frame : 1024));
    }
    return std::make_shared<const RegexExpression>(code, study);
}

void RegexSearch_UseJitStack(pcre_jit_stack* stack)
{
    if (s_jitStack.made) pthread_setspecific(s_jitStack.key, stack);
}

RegexAnswer RegexSearch_FindAll(const RegexExpression& expression, const std::string& input, RegexAnswer room,
                                RegexStop& stop)
{
    RegexAnswer answer = std::move(room);
    answer.matches.Clear();
    answer.status = Fits(input) ? Walk(expression, input, answer.matches, stop) : -1;
    return answer;
}

// The matches first, then the text's length from them, then the text, made
// in room sized before any of it is written.
RegexAnswer RegexSearch_Replace(const RegexExpression& expression, const std::string& input,
                                const std::string& replacement, RegexAnswer room, RegexStop& stop)
{
    RegexAnswer answer = RegexSearch_FindAll(expression, input, std::move(room), stop);
    if (answer.status <= 0) return answer;
    size_t matched = 0;
    answer.matches.ForEach([&](RegexMatch match) {
        matched += match.end - match.begin;
        return true;
    });
    const size_t kept = input.size() - matched, count = answer.matches.Count();
    if (kept > kTextMost || (!replacement.empty() && count > (kTextMost - kept) / replacement.size())) {
        answer.status = -1;
        return answer;
    }
    std::string& text = answer.text;
    text.clear();
    try {
        text.reserve(kept + count * replacement.size());
    } catch (const std::bad_alloc&) {
        answer.status = -1;  // no room for it: the answer cannot be had
        return answer;
    }
    size_t copied = 0;
    answer.matches.ForEach([&](RegexMatch match) {
        text.append(input, copied, match.begin - copied);
        text += replacement;
        copied = match.end;
        return !stop.requested.load(std::memory_order_relaxed);
    });
    text.append(input, copied, std::string::npos);
    return answer;
}

int RegexSearch_MatchWhole(const RegexExpression* whole, const std::string& pattern, const std::string& input,
                           RegexStop& stop)
{
    if (!Fits(input)) return -1;
    size_t end = 0;
    if (whole != nullptr) {
        const int result = FirstMatch(*whole, input, end, stop);
        if (result == PCRE_ERROR_NOMATCH) return 0;
        if (result >= 0 && end == input.size()) return 1;
    }
    // The whole-input expression did not compile (it nests one group deeper
    // and is a little longer), or met a limit of the library (it takes steps
    // of its own, which the expression's own match limit counts).
    const auto anchored = RegexExpression_Compile(pattern, PCRE_ANCHORED);
    if (anchored == nullptr) return -1;
    const int result = FirstMatch(*anchored, input, end, stop);
    if (result == PCRE_ERROR_NOMATCH) return 0;
    return result >= 0 && end == input.size() ? 1 : -1;
}
