// The threads that run the regex library for the extension. A call hands a
// worker its own references to an expression and an input, which no later
// call changes, and waits for the answer until the worker has spent a second
// of its own time on the processor on the job, which covers all the call
// does: past it the call answers -1 and the worker stops the job, its answer
// dropped: at once where the library runs machine code, else at the job's
// next match. At most two jobs go on past their calls; while two do, a call
// answers -1 at once.
#pragma once

#include <memory>
#include <string>

#include "Regex_Search.h"

using RegexExpressionRef = std::shared_ptr<const RegexExpression>;
using RegexInputRef = std::shared_ptr<const std::string>;

// RegexSearch_FindAll, RegexSearch_Replace and RegexSearch_MatchWhole, each
// answered within the call's second or -1. `room` is the caller's last
// answer, whose list and text the new one is written into.
RegexAnswer RegexWorker_FindAll(RegexExpressionRef expression, RegexInputRef input, RegexAnswer room = {});
RegexAnswer RegexWorker_Replace(RegexExpressionRef expression, RegexInputRef input, std::string replacement,
                                RegexAnswer room = {});
RegexAnswer RegexWorker_MatchWhole(RegexExpressionRef whole, std::string pattern, RegexInputRef input);
