// What a headless run says of its runtime errors on standard error and the
// debug console. Code that meets the same error on every step would say it
// sixty times a second, and a long name in it would repeat megabytes each
// time. An error is written the first time it comes, its text cut past
// kErrorTextCut bytes with a note of its whole length; when it comes again it
// is counted, and the counts are summed up once a second. New errors spend an
// allowance of bytes that time refills; those that find it spent are counted
// too. A fatal error, the last of a run, is written whole. Time is the
// runtime's clock. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An error text longer than this is written cut.
constexpr size_t kErrorTextCut = 4096;
// The errors told apart from each other; past them the longest unseen is
// forgotten (and written again should it come back).
constexpr int32_t kErrorsRemembered = 256;
// The errors a second's summary names one by one; the others share a line.
constexpr int32_t kErrorsNamedPerSecond = 8;
// Bytes of new errors that can be written at once, and what each second of
// the runtime's clock gives back of them (a clock that went back, as a new
// game restarts it, gives back nothing).
constexpr int64_t kErrorBytesAllowed = 64 * 1024;
constexpr int64_t kErrorBytesPerSecond = 1024;

// Makes the text of an error as it is written: ready for a terminal, its
// control bytes escaped.
using ErrorSaidText = std::function<std::string()>;
// Says an error: written, or counted as above. `text` tells it from the
// others; `said` is asked for what is written only when it is.
void ErrorLog_Say(std::string_view text, bool fatal, const ErrorSaidText& said);
// Writes the summary of a second that is over; the frame loop calls it every
// frame, so that errors that stop coming are still summed up.
void ErrorLog_Flush();
// Writes what is counted and forgets every error: the next game's errors are
// new to it. The allowance stays as it is, whatever runs next: it belongs to
// what the process writes.
void ErrorLog_End();
// ErrorLog_End, and the allowance whole again.
void ErrorLog_ResetForTests();
