// The builtins check their arguments as on every platform and hand the post to
// the platform's service; this platform has none, so achievements report
// unavailable and the posts, shows and cloud saves do nothing more.
#include "services/Function_Achievement.h"

#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Ds_Map.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/Service_Builtins.h"
#include "services/Achievement_Cache.h"
#include "services/Os_Queries.h"
#include "services/Service_Async.h"

namespace {

using Read = ServiceRead;
// The builtins below list each argument to read as {position, kind}. They call this for the
// reading alone and use nothing it may return.
constexpr auto& ReadArgs = Service_ReadArgs;

// A post of (name text, number): false after reporting a wrong count or kind.
bool PostArgs(int argc, RValue* argv)
{
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return false;
    }
    if (RValue_Kind(&argv[0]) != VALUE_STRING || RValue_Kind(&argv[1]) != VALUE_REAL) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    return true;
}

// achievement_post and achievement_increment: the value as a float.
template <void (*AchievementService::*Operation)(const char*, float)>
void F_AchievementValue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The result is 0 on each path, so game code cannot tell a post that was made from one that
    // was dropped. The arguments are checked before availability, so a wrong call is reported even
    // while achievements are unavailable.
    RValue_SetReal(&result, 0);
    if (!PostArgs(argc, argv) || !Achievement_Available()) return;
    const BuiltinArgs args(argc, argv);
    // A float holds whole numbers exactly up to 16777216; 16777217 reaches the service as
    // 16777216.
    const float value = VVGetFloat(args, 1);
    const char* name = VVGetString(args, 0);
    // Operation points to a member of the service table, which lets post and increment share this
    // body. A null entry drops the post without a message.
    if (g_AchievementService.*Operation != nullptr) (g_AchievementService.*Operation)(name, value);
}

// Follows F_AchievementValue, but takes the score as a 32-bit whole number, so a fraction is lost,
// and passes the service a fixed 2 ahead of the name.
void F_AchievementPostScore(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    if (!PostArgs(argc, argv) || !Achievement_Available()) return;
    const BuiltinArgs args(argc, argv);
    const int32_t score = VVGetInt32(args, 1);
    const char* name = VVGetString(args, 0);
    if (g_AchievementService.postScore != nullptr) g_AchievementService.postScore(2, name, score);
}

void F_AchievementAvailable(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Achievement_Available() ? 1 : 0);
}

void F_AchievementEvent(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    g_pOutputConsole->Output("Calling F_Tavi_AchievementEvent\n");
    ReadArgs(argc, argv, {{0, Read::String}});
    RValue_SetReal(&result, 0);
}

// Leaves the result as the caller set it, unlike the builtins here that store 0.
void F_AchievementShow(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {1, Read::String}});
}

void F_LoadLeaderboard(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::Number}, {2, Read::Number}, {3, Read::Number}});
    RValue_SetReal(&result, 0);
}

// Shared by several names, among them achievement_get_pic and openfeint_set_url; it sets no
// result, where F_FirstTextZero answers 0.
void F_FirstText(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}});
}

void F_FirstTextZero(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}});
    RValue_SetReal(&result, 0);
}

// The texts at 0, 1 and 4 are listed ahead of the numbers at 2 and 3, so the list does not follow
// argument order.
void F_SendChallenge(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv,
             {{0, Read::String}, {1, Read::String}, {4, Read::String}, {2, Read::Number}, {3, Read::Number}});
    RValue_SetReal(&result, 0);
}

void F_ChallengeNotifications(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {2, Read::Number}});
}

void F_TwoTexts(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}});
}

void F_ThreeTexts(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}, {2, Read::String}});
}

// The number at 2 is optional. It is read for a count of exactly three; with two or with four
// arguments it is left alone.
void F_MapLeaderboard(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}});
    if (argc == 3) ReadArgs(argc, argv, {{2, Read::Number}});
}

// Answers a text and not a number, so game code that joins the answer to other text keeps working.
void F_AcceptChallenge(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, "");
}

void F_SendResult(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {1, Read::String}});
}

// Two arguments, at least one a text: false after reporting.
bool CloudArgs(int argc, RValue* argv)
{
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return false;
    }
    // Refused when neither is a text: (1, 2) fails, while ("a.sav", 5) and (5, "a.sav") both pass
    // on to the text reads.
    if (RValue_Kind(&argv[0]) != VALUE_STRING && RValue_Kind(&argv[1]) != VALUE_STRING) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    return true;
}

// Answers 0 unless the named file can be found and read, and then the current request id. The
// bytes go nowhere: reading them shows just that the file is readable.
void F_CloudFileSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    if (!CloudArgs(argc, argv)) return;
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const std::string path = LoadSave_FindToRead(name);
    // An empty path stands for a file that was not found. This message gives the name as passed;
    // the one further down gives the path it resolved to.
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (data == nullptr) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    RValue_SetReal(&result, Service_CurrentRequestId());
    (void)VVGetString(args, 1);  // the description the service would store beside the data
}

// Has no file to check, so an argument pair that CloudArgs accepts is enough for the request id.
// The id is stored before the texts are read.
void F_CloudStringSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0);
    if (!CloudArgs(argc, argv)) return;
    RValue_SetReal(&result, Service_CurrentRequestId());
    ReadArgs(argc, argv, {{1, Read::String}, {0, Read::String}});
}

void F_CloudSynchronise(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Service_CurrentRequestId());
}

} // namespace

// Builds a map of five entries from a block holding one or two zero-ended texts. A negative status
// makes the first text the error, 0 makes the two texts description and result, and a positive
// status makes the first one the result.
int32_t Cloud_MakeResultMap(int32_t id, int32_t status, const uint8_t* bytes, int32_t size)
{
    // Two zero bytes after the data, so both texts end inside the block.
    std::vector<char> block(size_t(size > 0 ? size : 0) + 2, '\0');
    if (size > 0 && bytes != nullptr) std::copy(bytes, bytes + size, block.begin());
    const char* first = block.data();
    // For "ab", a zero byte and "cd", size 5, the block has 7 bytes and second starts at 3 with
    // "cd". For "abcd" with no zero, size 4, second starts at 5, the last of 6 bytes, and is
    // empty.
    const char* second = first + std::char_traits<char>::length(first) + 1;
    if (second > block.data() + block.size() - 1) second = block.data() + block.size() - 1;
    const char* errorText = nullptr;
    const char* resultText = nullptr;
    const char* description = nullptr;
    if (status < 0) {
        errorText = first;
    } else if (status == 0) {
        description = first;
        resultText = second;
    } else {
        resultText = first;
    }
    // Each entry is a key, a number and a text. id and status carry their number with a null text;
    // the other three carry a text, null where the status filled none. The texts point into block,
    // which ends when this returns.
    return DsMap_CreateWithPairs(5, "id", double(id), nullptr, "errorString", 0.0, errorText, "resultString", 0.0,
                                 resultText, "status", double(status), nullptr, "description", 0.0, description);
}

void Function_Achievement_Register()
{
    Achievement_LoadCache();
    // Holds the posts back: F_AchievementValue and F_AchievementPostScore stop at this flag before
    // they touch the service.
    Achievement_SetAvailable(false);
    for (const char* name : {"achievement_login", "Tavi_LoginAchievements", "achievement_logout",
                             "Tavi_LogoutAchievements", "achievement_reset", "achievement_show_achievements",
                             "achievement_show_leaderboards", "achievement_load_friends", "achievement_get_challenges",
                             "openfeint_start", "Tavi_OF_StartDashboard"})
        Function_Bind(name, Service_Unchanged);
    Function_Bind("achievement_available", F_AchievementAvailable);
    Function_Bind("Tavi_AchievementsAvailable", F_AchievementAvailable);
    Function_Bind("achievement_post", F_AchievementValue<&AchievementService::postAchievement>);
    Function_Bind("Tavi_PostAchievement", F_AchievementValue<&AchievementService::postAchievement>);
    Function_Bind("achievement_increment", F_AchievementValue<&AchievementService::postIncrement>);
    Function_Bind("achievement_post_score", F_AchievementPostScore);
    Function_Bind("Tavi_PostScore", F_AchievementPostScore);
    Function_Bind("achievement_event", F_AchievementEvent);
    Function_Bind("achievement_show", F_AchievementShow);
    Function_Bind("achievement_load_leaderboard", F_LoadLeaderboard);
    Function_Bind("achievement_get_pic", F_FirstText);
    Function_Bind("achievement_get_info", F_FirstTextZero);
    Function_Bind("achievement_load_progress", Service_Real<0>);
    Function_Bind("achievement_send_challenge", F_SendChallenge);
    Function_Bind("achievement_show_challenge_notifications", F_ChallengeNotifications);
    Function_Bind("achievement_login_status", Service_Real<0>);
    Function_Bind("Tavi_OF_IsOnline", Service_Real<0>);
    Function_Bind("achievement_map_achievement", F_TwoTexts);
    Function_Bind("Tavi_OF_AddAchievement", F_TwoTexts);
    Function_Bind("achievement_map_leaderboard", F_MapLeaderboard);
    Function_Bind("Tavi_OF_AddLeaderboard", F_MapLeaderboard);
    for (const char* name : {"openfeint_send_challenge", "Tavi_OF_SendChallenge", "openfeint_send_social",
                             "Tavi_OF_SendSocial"})
        Function_Bind(name, F_ThreeTexts);
    for (const char* name : {"openfeint_send_invite", "Tavi_OF_SendInvite", "openfeint_set_url", "Tavi_OF_SetURL"})
        Function_Bind(name, F_FirstText);
    Function_Bind("openfeint_accept_challenge", F_AcceptChallenge);
    Function_Bind("Tavi_OF_AcceptChallenge", F_AcceptChallenge);
    Function_Bind("openfeint_send_result", F_SendResult);
    Function_Bind("Tavi_OF_SendChallengeResult", F_SendResult);
    Function_Bind("cloud_file_save", F_CloudFileSave);
    Function_Bind("cloud_string_save", F_CloudStringSave);
    Function_Bind("cloud_synchronise", F_CloudSynchronise);
}

// Drives the achievement cache and the pause handling from one call, cache first.
void TaviFunctions_Tick()
{
    Achievement_CacheTick();
    Pause_Tick();
}

// Ends what Function_Achievement_Register began: the cache loaded there is saved here.
void TaviFunctions_Shutdown()
{
    Achievement_SaveCache();
}
