/*
 * Gives scripts regular expression objects that run on PCRE. The constructor turns its arguments
 * into pattern and flags, compiles them and hangs the compiled code, the study data and the flag
 * properties on a new object. The exec and test routines check the self object, pick a start from
 * the global flag and "lastIndex", and pass the text to one shared search, whose offset pairs exec
 * then cuts into an Array. The String routines use the same search. Set-up should run before
 * objects are made, because they take their prototype from the global it fills.
 */
#include "builtins/JS_RegExp.h"

#include <pcre.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "builtins/JS_Array.h"
#include "builtins/JS_Globals.h"
#include "builtins/JS_BuiltinSetup.h"
#include "foundation/Console.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

namespace {

// The engine reports up to this many captured pairs of a match.
constexpr int kMaxPairs = 33;
// A pattern that backtracks without end is stopped after this many steps of
// the engine (and this depth of its recursion, which lives on the stack).
constexpr unsigned long kMatchLimit = 1000000;
constexpr unsigned long kRecursionLimit = 8000;

// pcre_free is a variable that holds a function pointer, so this wrapper gives g_pRegexFree a
// plain function to point to.
void FreeRegexBlock(void* block)
{
    pcre_free(block);
}

// Covers the answers JS_RegExp_Search does not handle itself: no match and the two limits are
// dealt with there before this is asked.
const char* EngineErrorText(int code)
{
    switch (code) {
    case PCRE_ERROR_NOMEMORY: return "PCRE_ERROR_NOMEMORY error\n";
    case PCRE_ERROR_UNKNOWN_NODE: return "PCRE_ERROR_UNKNOWN_NODE error\n";
    case PCRE_ERROR_BADMAGIC: return "PCRE_ERROR_BADMAGIC error\n";
    case PCRE_ERROR_BADOPTION: return "PCRE_ERROR_BADOPTION error\n";
    case PCRE_ERROR_NULL: return "PCRE_ERROR_NULL error\n";
    default: return "unknown error\n";
    }
}

// "lastIndex" as a whole number (a value that is no number reads as 0).
int64_t LastIndex(VVObjectBase* regexp)
{
    RValue value;
    RValue_SetUndefined(&value);
    JS_Get(regexp, &value, "lastIndex");
    const double index = JS_ToInteger(&value);
    RValue_Release(&value);
    // Clamped before the cast, since converting an infinite or huge double to an integer is
    // undefined. An infinite index becomes 2147483647, which lies past the end of a shorter text
    // and so finds nothing.
    return int64_t(std::clamp(index, -2147483648.0, 2147483647.0));
}

VVObjectBase* SelfRegExp(CInstance* self)
{
    VVObjectBase* object = VVObjectBase_FromSelf(self);
    if (JS_IsClass(object, "RegExp")) return object;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

// The subject of exec and test.
bool SubjectText(int argc, RValue* args, std::string* text)
{
    int code = 0;
    if (JS_TextOf(JS_Argument(argc, args, 0), text, &code)) return true;
    // A conversion that threw has already left its own exception travelling, so this one is added
    // only when none is under way.
    if (code != JS_RESULT_UNWINDING && !JS_Unwinding())
        JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
    return false;
}

// The search of exec and test: from "lastIndex" when global, else from 0;
// nothing found when that start lies outside the text. -2 when the self
// object or the subject failed (an exception is travelling).
int SearchFromStart(CInstance* self, int argc, RValue* args, VVObjectBase** regexp, std::string* text,
                    std::vector<int>* pairs)
{
    *regexp = SelfRegExp(self);
    if (*regexp == nullptr || !SubjectText(argc, args, text)) return -2;
    const int64_t start = JS_BoolProperty(*regexp, "global") ? LastIndex(*regexp) : 0;
    // A start equal to the size is allowed, because an empty match can still be found at the end.
    // With a size of 3, start 3 searches and start 4 finds nothing.
    if (start < 0 || start > int64_t(text->size())) return 0;
    return JS_RegExp_Search(*regexp, text->c_str(), int(text->size()), int(start), pairs);
}

void RegExpExec(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* regexp = nullptr;
    std::string text;
    std::vector<int> pairs;
    const int count = SearchFromStart(self, argc, args, &regexp, &text, &pairs);
    if (count < 0) return;
    RValue_Release(&result);
    if (count == 0) {
        // Back to 0, so the next global exec starts over from the beginning of its text.
        JS_RegExp_PutLastIndex(regexp, 0, false);
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_NULL;
        return;
    }
    if (!JS_RegExp_PutLastIndex(regexp, pairs[1], true)) return;
    int groups = 0;
    // The engine's group count leaves out the whole match, hence the extra element below. It
    // belongs to the pattern, not to this match: (a)|(b) on "a" reports 2 pairs but makes 3
    // elements, the last one undefined.
    pcre_fullinfo(static_cast<pcre*>(regexp->m_pRegex), nullptr, PCRE_INFO_CAPTURECOUNT, &groups);
    VVObjectBase* array = JS_Array_Create(&result, uint32_t(groups + 1));
    if (array == nullptr) return;
    RValue value;
    RValue_SetReal(&value, pairs[0]);
    value.flags = 7;
    JS_DefineOwnProperty(array, "index", &value, false);
    RValue_MakeString(&value, text.c_str());
    value.flags = 7;
    JS_DefineOwnProperty(array, "input", &value, false);
    RValue_Release(&value);
    for (int g = 0; g <= groups; ++g) {
        // Groups past the last one that took part are undefined; one before
        // it that did not take part is the empty text.
        RValue element;
        RValue_SetUndefined(&element);
        if (g < count) {
            const int from = pairs[size_t(2 * g)], to = pairs[size_t(2 * g + 1)];
            const std::string part = from >= 0 ? text.substr(size_t(from), size_t(to - from)) : std::string();
            RValue_MakeString(&element, part.c_str());
        }
        JS_ArrayStore_Write(array, uint32_t(g), &element);
        RValue_Release(&element);
    }
}

// Shares the search of exec but keeps only whether something was found. A negative count leaves
// the result alone, as an exception is travelling.
void RegExpTest(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* regexp = nullptr;
    std::string text;
    std::vector<int> pairs;
    const int count = SearchFromStart(self, argc, args, &regexp, &text, &pairs);
    if (count >= 0) RValue_SetBool(&result, count > 0);
}

// Rebuilds the literal form from the object's properties, not from the compiled code. The letters
// have a fixed order: pattern a+ with flags "mg" reads back as /a+/gm.
void RegExpToString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* regexp = SelfRegExp(self);
    if (regexp == nullptr) return;
    RValue source;
    RValue_SetUndefined(&source);
    JS_Get(regexp, &source, "source");
    std::string text;
    JS_TextOf(&source, &text);
    RValue_Release(&source);
    text = "/" + text + "/";
    if (JS_BoolProperty(regexp, "global")) text += "g";
    if (JS_BoolProperty(regexp, "ignoreCase")) text += "i";
    if (JS_BoolProperty(regexp, "multiline")) text += "m";
    JS_SetText(result, text);
}

// The pattern and flags texts of the constructor's arguments.
bool PatternAndFlags(int argc, RValue* args, std::string* pattern, std::string* flags)
{
    const RValue* patternArg = JS_Argument(argc, args, 0);
    const RValue* flagsArg = JS_Argument(argc, args, 1);
    const bool noFlags = RValue_Kind(flagsArg) == VALUE_UNDEFINED || RValue_Kind(flagsArg) == VALUE_UNSET;
    // A RegExp argument is read back into text and compiled again, so the two objects never share
    // engine memory that each would free. Its flags come along, which is why separate ones are
    // refused.
    if (JS_IsClassObject(patternArg, "RegExp")) {
        if (!noFlags) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return false;
        }
        VVObjectBase* from = patternArg->pObj;
        RValue source;
        RValue_SetUndefined(&source);
        JS_Get(from, &source, "source");
        JS_TextOf(&source, pattern);
        RValue_Release(&source);
        const char* names[] = {"global", "ignoreCase", "multiline"};
        // The letters of "gim" line up with names, so "ignoreCase" at index 1 adds an i.
        for (int i = 0; i < 3; ++i)
            if (JS_BoolProperty(from, names[i])) *flags += "gim"[i];
        return true;
    }
    int code = 0;
    if (!JS_TextOf(patternArg, pattern, &code)) {
        if (code != JS_RESULT_UNWINDING && !JS_Unwinding())
            JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
        return false;
    }
    if (!noFlags && !JS_TextOf(flagsArg, flags, &code)) {
        if (code != JS_RESULT_UNWINDING && !JS_Unwinding())
            JS_ThrowTypeError("Could not convert flags argument to a string in new RegExp");
        return false;
    }
    return true;
}

} // namespace

int JS_RegExp_Search(VVObjectBase* regexp, const char* subject, int length, int offset, std::vector<int>* pairs)
{
    // PCRE uses two thirds of the vector for pairs and the last third as working space: 3 * 34 =
    // 102 ints hold the whole match and 33 groups. The -1 keeps an unused pair from looking like a
    // match at 0.
    pairs->assign(size_t(3 * (kMaxPairs + 1)), -1);
    if (offset < 0 || offset > length) return 0;
    auto* compiled = static_cast<pcre*>(regexp->m_pRegex);
    pcre_extra limits{};
    // Copied because the study block belongs to the object, while the limits are set on this local
    // block. Without study data the zeroed block carries just the limits.
    if (regexp->m_pRegexStudy != nullptr) limits = *static_cast<pcre_extra*>(regexp->m_pRegexStudy);
    limits.flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    limits.match_limit = kMatchLimit;
    limits.match_limit_recursion = kRecursionLimit;
    // The engine looks for a match at every later byte itself, so one call
    // finds what trying again from each next offset would.
    int answer = pcre_exec(compiled, &limits, subject, length, offset, 0, pairs->data(), int(pairs->size()));
    // PCRE answers 0 when it matched but the pattern captured more groups than the vector holds.
    // The 34 pairs are then filled; left at 0, the match would read as none.
    if (answer == 0) answer = kMaxPairs + 1;
    if (answer > 0) return answer;
    if (answer == PCRE_ERROR_NOMATCH) return 0;
    if (answer == PCRE_ERROR_MATCHLIMIT || answer == PCRE_ERROR_RECURSIONLIMIT) {
        // Finding nothing here would pass a failed search off as an answer.
        JS_ThrowError("Error", "regular expression too complex: the match limit was reached");
        return -1;
    }
    DebugConsoleOutput("%s", EngineErrorText(answer));
    return 0;
}

bool JS_RegExp_PutLastIndex(VVObjectBase* regexp, double value, bool throwFlag)
{
    RValue index;
    RValue_SetReal(&index, value);
    return JS_Put(regexp, &index, "lastIndex", throwFlag) == JS_RESULT_DONE;
}

void JS_RegExp_Construct(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string pattern, flags;
    if (!PatternAndFlags(argc, args, &pattern, &flags)) return;
    bool seen[3] = {false, false, false};
    for (const char flag : flags) {
        const char* at = std::strchr("gim", flag);
        // strchr also finds the terminating zero, so a zero character is ruled out first; it would
        // otherwise index seen[3], past the end. A letter given twice, as in "gg", is refused like
        // an unknown one.
        if (flag == '\0' || at == nullptr || seen[at - "gim"]) {
            JS_ThrowSyntaxError("malformed flags in RegExp");
            return;
        }
        seen[at - "gim"] = true;
    }
    // The global flag has no engine option; it steers where searches start. No UTF option is set,
    // so the engine works in bytes.
    int options = PCRE_JAVASCRIPT_COMPAT;
    if (seen[1]) options |= PCRE_CASELESS;
    if (seen[2]) options |= PCRE_MULTILINE;
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* compiled = pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
    // Checked before the object is made, so a bad pattern leaves nothing to free.
    if (compiled == nullptr) {
        JS_ThrowSyntaxError(error != nullptr ? error : "NoMessage");
        return;
    }
    g_pRegexFree = FreeRegexBlock;
    VVObjectBase* regexp = JS_NewBuiltinObject("RegExp");
    if (g_pJSRegExpPrototype != nullptr) regexp->m_pPrototype = g_pJSRegExpPrototype;
    regexp->m_pRegex = compiled;
    // Null when the study finds nothing useful; the search allows for that.
    regexp->m_pRegexStudy = pcre_study(compiled, 0, &error);
    VVObjectBase_SetStringVar(regexp, "source", pattern.c_str(), 0);
    VVObjectBase_SetBoolVar(regexp, "global", seen[0], 0);
    VVObjectBase_SetBoolVar(regexp, "ignoreCase", seen[1], 0);
    VVObjectBase_SetBoolVar(regexp, "multiline", seen[2], 0);
    // The one writable property of the five: scripts may set it, and exec and replace move it.
    VVObjectBase_SetRealVar(regexp, "lastIndex", 0, VALUE_FLAG_WRITABLE);
    RValue_Release(&result);
    JS_SetObjectValue(&result, regexp);
}

void JS_RegExp_Exec(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    RegExpExec(result, self, other, argc, args);
}

void JS_InitRegExp()
{
    static const JS_MethodRow kMethods[] = {
        {"toString", 0, RegExpToString},
        {"exec", 1, RegExpExec},
        {"test", 1, RegExpTest},
    };
    g_pJSRegExpPrototype = JS_NewBuiltinObject("RegExp");
    JS_AddMethods(g_pJSRegExpPrototype, kMethods, std::size(kMethods), 6);
    // One routine serves as call and construct hook, so RegExp("a") makes a new object just as new
    // RegExp("a") does.
    JS_InstallConstructor("RegExp", JS_RegExp_Construct, 2, JS_RegExp_Construct, g_pJSRegExpPrototype, 6);
}
