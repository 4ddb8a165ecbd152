// The small storefront services: the overlay, the user's identity and other
// users' names, screenshots handed to the user's library, and languages.
#include <string>

#include "code/Code_Function.h"
#include "data/Ds_EventMaps.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "services/Service_Async.h"
#include "services/Storefront_Main.h"

namespace {

// The script passes an index into this table, 0 for Friends up to 5 for Achievements, so changing
// the order changes what existing scripts open.
constexpr const char* kDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};

// Last state reported by the library; scripts read this copy through F_OverlayActivated.
bool s_overlayActive = false;
// Stays set until a script reads it with F_ScreenshotRequested.
bool s_screenshotRequested = false;

// A payload that can't be used leaves the last known state in place.
void OnOverlay(void*, const void* data, int32_t size)
{
    const auto* r = Storefront_Payload<SF_OverlayActivated>(data, size, "overlay activated");
    if (r == nullptr) return;
    s_overlayActive = r->active != 0;
    g_pDebugConsole->Output(s_overlayActive ? "Storefront overlay now active\n" : "Storefront overlay now inactive\n");
}

void OnScreenshotRequested(void*, const void*, int32_t)
{
    s_screenshotRequested = true;
}

// Both listeners exist only between their Init and Shutdown functions below.
StorefrontCallback* s_overlay = nullptr;
StorefrontCallback* s_screenshots = nullptr;

using Args = BuiltinArgs;

// Gives -1 with the layer off, 0 for an unknown dialog or no friends interface, and 1 once the
// request was passed on.
void F_ActivateOverlay(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const int32_t dialog = VVGetInt32(Args(argc, argv), 0);
    // With six entries, 0 to 5 are accepted, while -1 and 6 give 0. The test has to come before
    // the table is indexed.
    if (dialog < 0 || dialog >= int32_t(std::size(kDialogs)) || g_SFInterfaces.friends == nullptr)
        return RValue_SetReal(&result, 0);
    g_SF.SF_Friends_ActivateOverlay(g_SFInterfaces.friends, kDialogs[dialog]);
    RValue_SetReal(&result, 1);
}

// This and the next two functions answer 0, not -1, when the layer is off. A 1 says that the
// request was handed over, not that the overlay opened.
void F_OverlayBrowser(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, 0)) return;
    g_SF.SF_Friends_ActivateOverlayToWebPage(g_SFInterfaces.friends, VVGetString(Args(argc, argv), 0));
    RValue_SetReal(&result, 1);
}

void F_OverlayStore(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, 0)) return;
    g_SF.SF_Friends_ActivateOverlayToStore(g_SFInterfaces.friends, uint32_t(VVGetInt32(Args(argc, argv), 0)), 0);
    RValue_SetReal(&result, 1);
}

// The user id is read as a 64-bit integer, because a real holds whole numbers exactly only up to
// 2^53 and larger ids would lose their low digits.
void F_OverlayUser(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, 0)) return;
    const Args args(argc, argv);
    const char* dialog = VVGetString(args, 0);
    const int64_t user = VVGetInt64(args, 1);
    g_SF.SF_Friends_ActivateOverlayToUser(g_SFInterfaces.friends, dialog, uint64_t(user));
    RValue_SetReal(&result, 1);
}

// Tells whether the overlay can be used at all; F_OverlayActivated tells whether it is showing
// now.
void F_OverlayEnabled(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    const bool on = g_SFInterfaces.utils != nullptr && g_SF.SF_Utils_IsOverlayEnabled(g_SFInterfaces.utils);
    RValue_SetReal(&result, on ? 1 : 0);
}

void F_OverlayActivated(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, s_overlayActive ? 1 : 0);
}

// Has two fallbacks: an empty string with the layer off, and "Unknown" when there is no friends
// interface.
void F_PersonaName(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (!g_bStorefrontInitialised) return RValue_SetString(&result, "");
    if (g_SFInterfaces.friends == nullptr) return RValue_SetString(&result, "Unknown");
    RValue_SetString(&result, Storefront_Text(g_SF.SF_Friends_GetPersonaName(g_SFInterfaces.friends)).c_str());
}

void F_UserPersonaName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, 0)) return;
    const auto user = uint64_t(VVGetInt64(Args(argc, argv), 0));
    if (g_SF.SF_Friends_RequestUserInformation(g_SFInterfaces.friends, user, true))
        return RValue_SetReal(&result, Service_TakeRequestId());
    // The request returned false, so no fetch is awaited and the name is read at once. It still
    // goes out as an event, which lets the script receive it in the same way as other asynchronous
    // answers.
    const std::string name = Storefront_Text(g_SF.SF_Friends_GetFriendPersonaName(g_SFInterfaces.friends, user));
    const int32_t id = Service_TakeRequestId();
    const int32_t map = DsMap_CreateIndex();
    // The same id goes into the event and back to the caller, so the script can match the two.
    DsMap_AddReal(map, "id", id);
    DsMap_AddString(map, "event_type", "user_persona_name");
    DsMap_AddString(map, "persona_name", name.c_str());
    // Kept as a 64-bit integer, since a real could round the id.
    DsMap_AddInt64(map, "steamid", int64_t(user));
    Storefront_PostEvent(map);
    RValue_SetReal(&result, id);
}

void F_LoggedOn(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, g_SF.SF_User_LoggedOn(g_SFInterfaces.user) ? 1 : 0);
}

// Answers with a 64-bit integer in both cases, also for the -1 of a layer that is off, so the type
// stays the same for the script.
void F_UserId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (!g_bStorefrontInitialised) return RValue_SetInt64(&result, -1);
    RValue_SetInt64(&result, int64_t(g_SF.SF_User_GetId(g_SFInterfaces.user)));
}

void F_AccountId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    // The account id is the low 32 bits of the user id: 0x0110000100000005 gives 5. A real holds
    // any 32-bit value exactly.
    RValue_SetReal(&result, double(uint32_t(g_SF.SF_User_GetId(g_SFInterfaces.user))));
}

void F_AppId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, double(g_SF.SF_Utils_GetAppId(g_SFInterfaces.utils)));
}

// Reading clears the request, so a script sees it once. Several requests between two reads count
// as one.
void F_ScreenshotRequested(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (Storefront_Off(result, -1)) return;
    RValue_SetReal(&result, s_screenshotRequested ? 1 : 0);
    s_screenshotRequested = false;
}

// Adds an image the game has already saved to the user's library, and returns the library's
// handle. Both a layer that is off and a file that can't be found give -1.
void F_SendScreenshot(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (Storefront_Off(result, -1)) return;
    const Args args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t width = VVGetInt32(args, 1);
    const int32_t height = VVGetInt32(args, 2);
    // The script's name is turned into a real path first, because the storefront library knows
    // nothing of the game's own file lookup.
    const std::string path = LoadSave_FindToRead(name);
    if (path.empty()) {
        g_pDebugConsole->Output("steam_send_screenshot: failed to find file %s\n", name);
        return RValue_SetReal(&result, -1);
    }
    const uint32_t handle =
        g_SF.SF_Screenshots_AddToLibrary(g_SFInterfaces.screenshots, path.c_str(), nullptr, width, height);
    RValue_SetReal(&result, double(handle));
}

// Shared by the two language queries. Storefront_Text turns a null answer into an empty string,
// which is also the result with the layer off.
template <const char* (*Call)(void*)> void F_Language(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (!g_bStorefrontInitialised) return RValue_SetString(&result, "");
    RValue_SetString(&result, Storefront_Text(Call(g_SFInterfaces.apps)).c_str());
}

// Wraps the run-time pointer in g_SF so that it can serve as a template argument, as does the
// function below.
const char* CurrentLanguage(void* self)
{
    return g_SF.SF_Apps_GetCurrentGameLanguage(self);
}

const char* AvailableLanguages(void* self)
{
    return g_SF.SF_Apps_GetAvailableGameLanguages(self);
}

} // namespace

// The flag starts cleared, so an overlay state from an earlier session isn't carried over.
void Storefront_Friends_Init()
{
    s_overlayActive = false;
    s_overlay = new StorefrontCallback(kSF_OverlayActivated, &OnOverlay, nullptr);
}

void Storefront_Friends_Shutdown()
{
    delete s_overlay;
    s_overlay = nullptr;
}

// The listener is made before the hook is switched on, so no request can come in without one.
void Storefront_Screenshots_Init()
{
    s_screenshotRequested = false;
    s_screenshots = new StorefrontCallback(kSF_ScreenshotRequested, &OnScreenshotRequested, nullptr);
    g_SF.SF_Screenshots_Hook(g_SFInterfaces.screenshots, true);
}

// Called from Storefront_Shutdown before the library is unloaded, as deleting the listener calls
// into it to unregister.
void Storefront_Screenshots_Shutdown()
{
    delete s_screenshots;
    s_screenshots = nullptr;
}

// Can run before the storefront is started, because each bound function checks the layer when
// called.
void Storefront_Friends_Register()
{
    Function_Bind("steam_activate_overlay", F_ActivateOverlay);
    Function_Bind("steam_activate_overlay_browser", F_OverlayBrowser);
    Function_Bind("steam_activate_overlay_store", F_OverlayStore);
    Function_Bind("steam_activate_overlay_user", F_OverlayUser);
    Function_Bind("steam_is_overlay_enabled", F_OverlayEnabled);
    Function_Bind("steam_is_overlay_activated", F_OverlayActivated);
    Function_Bind("steam_get_persona_name", F_PersonaName);
    Function_Bind("steam_get_user_persona_name", F_UserPersonaName);
    Function_Bind("steam_is_user_logged_on", F_LoggedOn);
    Function_Bind("steam_get_user_steam_id", F_UserId);
    Function_Bind("steam_get_user_account_id", F_AccountId);
    Function_Bind("steam_get_app_id", F_AppId);
    Function_Bind("steam_is_screenshot_requested", F_ScreenshotRequested);
    Function_Bind("steam_send_screenshot", F_SendScreenshot);
    Function_Bind("steam_current_game_language", F_Language<&CurrentLanguage>);
    Function_Bind("steam_available_languages", F_Language<&AvailableLanguages>);
}
