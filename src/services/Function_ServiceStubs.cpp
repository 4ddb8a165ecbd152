// Builtins of services that exist only on other platforms: advertising,
// clickable overlays, a social network, store ratings, phone live tiles,
// analytics and local notifications. Portable game code calls them; here each
// reads its arguments as the service would (so wrong kinds are reported as
// anywhere else) and gives the fixed answer of a platform without the
// service, some with a line saying so.
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/Service_Builtins.h"

namespace {

// Slots run from 0 to 4: AdSlot accepts 4 and reports 5 or -1.
constexpr int32_t kAdSlots = 5;
constexpr const char* kTilesMissing = "Windows Phone functionality not supported on this platform\n";

using Read = ServiceRead;
// A reference to the one function keeps its parameter types, which lets the calls below pass
// braced lists of argument index and kind.
constexpr auto& ReadArgs = Service_ReadArgs;


// An advertising slot number, reported when outside the slots.
bool AdSlot(int argc, RValue* argv, int at)
{
    // The slot is read with VVGetInt32 before the range test, so a later test of the same argument
    // is not needed.
    const int32_t slot = VVGetInt32(BuiltinArgs(argc, argv), at);
    if (slot >= 0 && slot < kAdSlots) return true;
    Error_ReportRuntime("Illegal advertising slot number", false);
    return false;
}

// Leaves result as the caller set it; reading the two numbers is all it does.
void F_TaviEnableAds(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {1, Read::Number}});
}

void F_AdsEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {1, Read::Number}, {2, Read::Number}});
}

// The answer of AdSlot is dropped on purpose of effect: a slot outside the range is reported, and
// a good one changes nothing.
void F_AdsDisable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    AdSlot(argc, argv, 0);
}

void F_AdsMove(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The slot is argument 2 and is tested first. With slot 5 the error is reported and arguments
    // 0 and 1 are not read at all, so a wrong kind there goes unmentioned.
    if (AdSlot(argc, argv, 2)) ReadArgs(argc, argv, {{1, Read::Number}, {0, Read::Number}});
}

// Serves both the width and the height. A bad slot is reported, yet the result is 0 either way, so
// callers get a number in both cases.
void F_AdsDisplaySize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    AdSlot(argc, argv, 0);
    RValue_SetReal(&result, 0);
}

// Shared by the three ads_event and ads_setup names and by analytics_event. It reads argument 0
// alone; further arguments are ignored.
void F_FirstText(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}});
}

void F_LeaveRating(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}, {2, Read::String}, {3, Read::String}});
}

void F_FacebookLogin(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::Number}, {1, Read::Number}});
    RValue_SetReal(&result, 0);
}

void F_FacebookStatus(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The state is a constant that F_FacebookLogin does not touch, so a game polling after a login
    // keeps getting the same word.
    RValue_SetString(&result, "IDLE");
}

void F_FacebookGraphRequest(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}, {2, Read::Number}, {3, Read::Number}});
    RValue_SetReal(&result, 0);
}

void F_FacebookDialog(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::Number}, {2, Read::Number}});
    RValue_SetReal(&result, 0);
}

void F_FacebookPostMessage(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Arguments 0 to 6 are seven texts, each read by a ReadArgs call of its own. The result does
    // not depend on them.
    for (int at = 0; at < 7; ++at) ReadArgs(argc, argv, {{at, Read::String}});
    RValue_SetReal(&result, 0);
}

void F_FacebookSendInvite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}, {1, Read::String}, {2, Read::String}, {3, Read::String}, {4, Read::Number}});
    RValue_SetReal(&result, 0);
}

// A live-tile setter of one text: the not-supported line for one text, else a
// line naming the call and its parameter.
template <const char* Name, const char* Parameter>
void F_TileText(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The count is tested first, so argv[0] is not touched in a call without arguments. One
    // number, or two texts, takes the other branch, which for kTileTitle prints "incorrect
    // arguments to winphone_tile_title( title )".
    if (argc == 1 && RValue_Kind(&argv[0]) == VALUE_STRING)
        g_pDebugConsole->Output("%s", kTilesMissing);
    else
        g_pDebugConsole->Output("incorrect arguments to %s( %s )\n", Name, Parameter);
    // Both branches end here: a malformed call differs from a good one in its console line, not in
    // its result.
    RValue_SetReal(&result, 0);
}

// Prints the line whatever the arguments are and leaves result alone; F_TileWideContent prints the
// same line but also sets 0.
void F_TileMissing(RValue&, CInstance*, CInstance*, int, RValue*)
{
    g_pDebugConsole->Output("%s", kTilesMissing);
}

void F_TileWideContent(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    g_pDebugConsole->Output("%s", kTilesMissing);
    RValue_SetReal(&result, 0);
}

void F_TileCycleImages(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // Set before the arguments are tested, so the early return and the error path both leave 0.
    RValue_SetReal(&result, 0);
    // Accepts 1 to 9 arguments but looks at the kind of the first alone; filename2 onwards may be
    // anything. Ten arguments, or a first one that is not text, go on to the console line and the
    // runtime error below.
    if (argc >= 1 && argc <= 9 && RValue_Kind(&argv[0]) == VALUE_STRING) {
        g_pDebugConsole->Output("%s", kTilesMissing);
        return;
    }
    g_pDebugConsole->Output(
        "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_ReportRuntime("Illegal argument count", false);
}

// analytics_event_ext(event, key, value, ...): string keys with real values;
// a lone last argument is left out.
void F_AnalyticsEventExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    ReadArgs(argc, argv, {{0, Read::String}});
    // The event name takes one argument and the rest pair up: argc 6 gives (6 - 1) / 2 = 2 pairs
    // in arguments 1 to 4, and argument 5 is ignored. A call with the name alone has no pairs.
    const int pairs = argc > 0 ? (argc - 1) / 2 : 0;
    bool malformed = false;
    for (int pair = 0; pair < pairs; ++pair) {
        // Pair 0 sits at arguments 1 and 2, pair 1 at 3 and 4. The last value is at 2 * pairs,
        // which is at most argc - 1, so key + 1 stays inside argv.
        const int key = 1 + pair * 2;
        // The kinds are checked here before ReadArgs sees the pair, so a bad pair is skipped and
        // counted as malformed while the good pairs around it are still read. The value must be
        // exactly VALUE_REAL; other kinds make the pair malformed.
        if (RValue_Kind(&argv[key]) != VALUE_STRING || RValue_Kind(&argv[key + 1]) != VALUE_REAL) malformed = true;
        else ReadArgs(argc, argv, {{key, Read::String}, {key + 1, Read::Number}});
    }
    // Shown once after the loop, however many pairs were bad.
    if (malformed) Error_Show("malformed analytics parameter must be string, number pair", false);
}

void F_PushLocalNotification(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    g_pDebugConsole->Output("Push notification functionality not supported on this platform\n");
    RValue_SetReal(&result, 0);
}

// The live tiles' names and parameter names, kept for the lines above.
constexpr char kTileTitle[] = "winphone_tile_title";
// F_TileText takes these arrays as template arguments, which a string literal cannot be. The
// registrar binds under the same arrays, so the name a game calls and the name in the error line
// come from one place.
constexpr char kTileBackTitle[] = "winphone_tile_back_title";
constexpr char kTileBackContent[] = "winphone_tile_back_content";
constexpr char kTileBackContentWide[] = "winphone_tile_back_content_wide";
constexpr char kTileFrontImage[] = "winphone_tile_front_image";
constexpr char kTileFrontImageSmall[] = "winphone_tile_front_image_small";
constexpr char kTileFrontImageWide[] = "winphone_tile_front_image_wide";
constexpr char kTileBackImage[] = "winphone_tile_back_image";
constexpr char kTileBackImageWide[] = "winphone_tile_back_image_wide";
constexpr char kTileIconImage[] = "winphone_tile_icon_image";
constexpr char kTileSmallIconImage[] = "winphone_tile_small_icon_image";
constexpr char kTileSmallBackgroundImage[] = "winphone_tile_small_background_image";
constexpr char kTitle[] = "title";
constexpr char kContent[] = "content";
constexpr char kFilename[] = "filename";

} // namespace

// Binds each name to its stub. Names with the same answer share one function, so changing a shared
// stub changes every name bound to it.
void Function_ServiceStubs_Register()
{
    Function_Bind("Tavi_EnableAds", F_TaviEnableAds);
    Function_Bind("ads_enable", F_AdsEnable);
    Function_Bind("ads_disable", F_AdsDisable);
    // Unlike ads_disable, this name does not go through AdSlot, so no slot number is checked for
    // it here.
    Function_Bind("Tavi_DisableAds", Service_Unchanged);
    Function_Bind("ads_move", F_AdsMove);
    Function_Bind("ads_get_display_width", F_AdsDisplaySize);
    Function_Bind("ads_get_display_height", F_AdsDisplaySize);
    Function_Bind("ads_event", F_FirstText);
    Function_Bind("ads_event_preload", F_FirstText);
    Function_Bind("ads_setup", F_FirstText);
    // The names are string literals, which last for the whole run, so it does not matter here
    // whether the binding keeps the pointer or copies the text.
    for (const char* name : {"ads_interstitial_available", "ads_interstitial_display", "ads_engagement_available",
                             "ads_engagement_active", "facebook_init", "facebook_logout", "facebook_launch_offerwall",
                             "facebook_check_permission", "facebook_request_read_permissions",
                             "facebook_request_publish_permissions"})
        Function_Bind(name, Service_Real<0>);
    // The query clickable_exists shares its stub with the calls that add, change and delete.
    for (const char* name : {"ads_engagement_launch", "ads_set_reward_callback", "clickable_add", "clickable_add_ext",
                             "clickable_change", "clickable_change_ext", "clickable_delete", "clickable_exists",
                             "clickable_set_style"})
        Function_Bind(name, Service_Unchanged);
    Function_Bind("shop_leave_rating", F_LeaveRating);
    Function_Bind("Tavi_LeaveRating", F_LeaveRating);

    Function_Bind("facebook_login", F_FacebookLogin);
    Function_Bind("facebook_status", F_FacebookStatus);
    Function_Bind("facebook_graph_request", F_FacebookGraphRequest);
    Function_Bind("facebook_dialog", F_FacebookDialog);
    Function_Bind("facebook_user_id", Service_EmptyText);
    Function_Bind("facebook_accesstoken", Service_EmptyText);
    Function_Bind("facebook_post_message", F_FacebookPostMessage);
    Function_Bind("facebook_send_invite", F_FacebookSendInvite);

    // In each of these bindings the bound name and the first template argument must be the same
    // array; otherwise the console line would name another builtin. The second is the parameter
    // name shown in that line.
    Function_Bind(kTileTitle, F_TileText<kTileTitle, kTitle>);
    Function_Bind(kTileBackTitle, F_TileText<kTileBackTitle, kTitle>);
    Function_Bind(kTileBackContent, F_TileText<kTileBackContent, kContent>);
    Function_Bind(kTileBackContentWide, F_TileText<kTileBackContentWide, kContent>);
    Function_Bind(kTileFrontImage, F_TileText<kTileFrontImage, kFilename>);
    Function_Bind(kTileFrontImageSmall, F_TileText<kTileFrontImageSmall, kFilename>);
    Function_Bind(kTileFrontImageWide, F_TileText<kTileFrontImageWide, kFilename>);
    Function_Bind(kTileBackImage, F_TileText<kTileBackImage, kFilename>);
    Function_Bind(kTileBackImageWide, F_TileText<kTileBackImageWide, kFilename>);
    Function_Bind(kTileIconImage, F_TileText<kTileIconImage, kFilename>);
    Function_Bind(kTileSmallIconImage, F_TileText<kTileSmallIconImage, kFilename>);
    Function_Bind(kTileSmallBackgroundImage, F_TileText<kTileSmallBackgroundImage, kFilename>);
    // Both spellings, color and colour, are bound, so scripts written with either one reach the
    // same stub.
    for (const char* name : {"winphone_tile_count", "winphone_tile_background_color", "winphone_tile_background_colour"})
        Function_Bind(name, F_TileMissing);
    Function_Bind("winphone_tile_wide_content", F_TileWideContent);
    Function_Bind("winphone_tile_cycle_images", F_TileCycleImages);

    // Only the first text is read here; the key and value pairs are checked in the _ext form
    // below.
    Function_Bind("analytics_event", F_FirstText);
    Function_Bind("analytics_event_ext", F_AnalyticsEventExt);
    Function_Bind("extension_stubfunc_string", Service_EmptyText);
    Function_Bind("push_local_notification", F_PushLocalNotification);
    // These take the stub instantiated with -1, whereas push_local_notification itself answers 0.
    for (const char* name : {"push_get_first_local_notification", "push_get_next_local_notification",
                             "push_cancel_local_notification"})
        Function_Bind(name, Service_Real<-1>);
}
