#include "code/Code_ErrorLog.h"

#include <cstdio>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Timing.h"
#include "foundation/Utf8.h"

namespace {

constexpr int64_t kSecondMicros = 1000000;
// How much of an error's text a summary line shows of it.
constexpr size_t kHeadLength = 100;

struct SeenError {
    size_t key = 0;
    size_t length = 0;
    int64_t lastSeen = 0;
    int64_t repeats = 0; // in the second under way
    std::string head;
};

// Never destroyed: an error can still be said while the process's
// destructors run.
std::vector<SeenError>& Seen()
{
    static auto* s_seen = new std::vector<SeenError>();
    return *s_seen;
}
bool s_secondOpen = false;
int64_t s_secondStart = 0;
// Repeats of errors forgotten during the second, to be summed up with the
// others.
int64_t s_forgottenErrors = 0;
int64_t s_forgottenRepeats = 0;
// New errors of the second that found the allowance spent.
int64_t s_unwritten = 0;
int64_t s_unwrittenBytes = 0;
// The allowance in millionths of a byte, so that a frame's worth of time
// gives back its share however short the frame.
constexpr int64_t kAllowanceFull = kErrorBytesAllowed * kSecondMicros;
int64_t s_allowance = kAllowanceFull;
int64_t s_allowanceTime = 0;
bool s_allowanceTimed = false;

void Write(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    g_pDebugConsole->Output("%s", line.c_str());
}

// The first words of an error for a summary line: past the rule of number
// signs that opens a report, on one line.
std::string HeadOf(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == '#' || text[start] == '\n' || text[start] == ' '))
        ++start;
    const std::string_view rest = std::string_view(text).substr(start);
    std::string head(rest.substr(0, Text_CutLength(rest, kHeadLength)));
    for (char& c : head)
        if (c == '\n' || c == '\t') c = ' ';
    if (head.size() < rest.size()) head += "...";
    return head;
}

void EndSecond()
{
    int32_t named = 0;
    int64_t otherErrors = s_forgottenErrors, otherRepeats = s_forgottenRepeats;
    for (SeenError& seen : Seen()) {
        if (seen.repeats == 0) continue;
        if (named < kErrorsNamedPerSecond) {
            ++named;
            Write("The error \"" + seen.head + "\" came " + std::to_string(seen.repeats) +
                  " more times in the last second\n");
        } else {
            ++otherErrors;
            otherRepeats += seen.repeats;
        }
        seen.repeats = 0;
    }
    if (otherErrors > 0)
        Write(std::to_string(otherErrors) + " other errors written before came " +
              std::to_string(otherRepeats) + " more times in the last second\n");
    if (s_unwritten > 0)
        Write(std::to_string(s_unwritten) + " new errors of the last second were not written (" +
              std::to_string(s_unwrittenBytes) + " bytes): too many came\n");
    s_forgottenErrors = s_forgottenRepeats = 0;
    s_unwritten = s_unwrittenBytes = 0;
    s_secondOpen = false;
}

void EndSecondIfOver(int64_t now)
{
    if (s_secondOpen && (now - s_secondStart >= kSecondMicros || now < s_secondStart)) EndSecond();
}

void OpenSecond(int64_t now)
{
    if (s_secondOpen) return;
    s_secondOpen = true;
    s_secondStart = now;
}

// Spends the bytes when the allowance, with what the time since it was last
// looked at gives back, holds them.
bool Spend(size_t bytes, int64_t now)
{
    if (!s_allowanceTimed || now < s_allowanceTime) {
        s_allowanceTimed = true;
        s_allowanceTime = now;
    }
    const int64_t regained = (now - s_allowanceTime) * kErrorBytesPerSecond;
    s_allowanceTime = now;
    s_allowance =
        regained >= kAllowanceFull - s_allowance ? kAllowanceFull : s_allowance + regained;
    const int64_t cost = int64_t(bytes) * kSecondMicros;
    if (cost > s_allowance) return false;
    s_allowance -= cost;
    return true;
}

SeenError* Find(size_t key, size_t length)
{
    for (SeenError& seen : Seen())
        if (seen.key == key && seen.length == length) return &seen;
    return nullptr;
}

void Remember(size_t key, size_t length, const std::string& said, int64_t now)
{
    SeenError* slot = nullptr;
    std::vector<SeenError>& table = Seen();
    if (int32_t(table.size()) < kErrorsRemembered) {
        slot = &table.emplace_back();
    } else {
        slot = &table[0];
        for (SeenError& seen : Seen())
            if (seen.lastSeen < slot->lastSeen) slot = &seen;
        if (slot->repeats > 0) {
            ++s_forgottenErrors;
            s_forgottenRepeats += slot->repeats;
        }
    }
    *slot = SeenError{key, length, now, 0, HeadOf(said)};
}

// The error as it is written: whole, or its start and a note of its length.
std::string Written(const std::string& text, bool whole)
{
    if (whole || text.size() <= kErrorTextCut) return "ERROR!!! :: " + text + "\n";
    const size_t cut = Text_CutLength(text, kErrorTextCut);
    return "ERROR!!! :: " + text.substr(0, cut) + "\n... (the error's text is cut here: it is " +
           std::to_string(text.size()) + " bytes long)\n";
}

} // namespace

void ErrorLog_Say(std::string_view text, bool fatal, const ErrorSaidText& said)
{
    const int64_t now = Timing_Time();
    EndSecondIfOver(now);
    if (fatal) {
        if (s_secondOpen) EndSecond();
        Write(Written(said(), true));
        return;
    }
    OpenSecond(now);
    const size_t key = std::hash<std::string_view>{}(text);
    if (SeenError* seen = Find(key, text.size())) {
        seen->lastSeen = now;
        ++seen->repeats;
        return;
    }
    const std::string saidText = said();
    const std::string written = Written(saidText, false);
    if (!Spend(written.size(), now)) {
        ++s_unwritten;
        s_unwrittenBytes += int64_t(saidText.size());
        return;
    }
    Write(written);
    Remember(key, text.size(), saidText, now);
}

void ErrorLog_Flush()
{
    EndSecondIfOver(Timing_Time());
}

void ErrorLog_End()
{
    if (s_secondOpen) EndSecond();
    Seen().clear();
}

void ErrorLog_ResetForTests()
{
    ErrorLog_End();
    s_allowance = kAllowanceFull;
    s_allowanceTimed = false;
}
