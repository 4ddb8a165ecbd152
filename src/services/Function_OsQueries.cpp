// The builtins that answer what game code asks about the machine. Many
// answers are fixed on a desktop (no tilt sensor, no on-screen keypad, no
// permissions to ask for); games written for several platforms test them.
#include <string>

#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "data/Ds_EventMaps.h"
#include "foundation/RValue.h"
#include "foundation/Timing.h"
#include "platform/Platform_System.h"
#include "services/Os_Queries.h"

namespace {

constexpr int32_t kNoDevice = -1;
constexpr size_t kMaxUdidLength = 2047;

template <int Value> void F_Fixed(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Value);
}

void F_OsGetInfo(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const int32_t map = Os_AdapterInfoMap();
    std::string id = Os_MachineId();
    if (id.size() > kMaxUdidLength) id.resize(kMaxUdidLength);
    DsMap_AddString(map, "udid", id.c_str());
    RValue_SetReal(&result, map);
}

void F_OsGetLanguage(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, Os_LanguageCode(Platform_GetLanguageCode()));
}

void F_OsGetRegion(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, Platform_GetRegionCode().c_str());
}

void F_OsGetConfig(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetString(&result, g_GameDataHeader.configName.c_str());
}

void F_OsIsNetworkConnected(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Platform_IsNetworkConnected() ? 1 : 0);
}

void F_OsIsPaused(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Pause_IsPaused() ? 1 : 0);
}

// Without a window (a headless run) nothing takes the focus from the game.
void F_WindowHasFocus(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const bool focus = g_OsQueryServices.windowHasFocus == nullptr || g_OsQueryServices.windowHasFocus();
    RValue_SetReal(&result, focus ? 1 : 0);
}

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Os_DpiX());
}

void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Os_DpiY());
}

void F_GetTimer(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(Timing_Time()));
}

// os_powersave_enable(on): the display's power saving is the desktop's own
// setting; the argument is read and the result left as it is.
void F_OsPowersaveEnable(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    (void)VVGetBool(BuiltinArgs(argc, argv), 0);
}

// os_lock_orientation(lock): a desktop display does not turn; the answer is 0.
void F_OsLockOrientation(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    (void)VVGetInt32(BuiltinArgs(argc, argv), 0);
    RValue_SetReal(&result, 0);
}

} // namespace

void Function_OsQueries_Register()
{
    Function_Bind("os_get_info", F_OsGetInfo);
    Function_Bind("os_get_language", F_OsGetLanguage);
    Function_Bind("os_get_region", F_OsGetRegion);
    Function_Bind("os_get_config", F_OsGetConfig);
    Function_Bind("Tavi_GetConfig", F_OsGetConfig);
    Function_Bind("os_is_network_connected", F_OsIsNetworkConnected);
    Function_Bind("os_is_paused", F_OsIsPaused);
    Function_Bind("Tavi_OSPauseEvent", F_OsIsPaused);
    Function_Bind("window_has_focus", F_WindowHasFocus);
    Function_Bind("code_is_compiled", F_Fixed<1>);
    Function_Bind("display_get_dpi_x", F_DisplayGetDpiX);
    Function_Bind("display_get_dpi_y", F_DisplayGetDpiY);
    Function_Bind("get_timer", F_GetTimer);
    Function_Bind("Tavi_GetTimer", F_GetTimer);
    for (const char* tilt : {"device_get_tilt_x", "device_get_tilt_y", "device_get_tilt_z", "Tavi_GetTiltX",
                             "Tavi_GetTiltY", "Tavi_GetTiltZ"})
        Function_Bind(tilt, F_Fixed<0>);
    Function_Bind("device_is_keypad_open", F_Fixed<0>);
    Function_Bind("Tavi_IsKeypadOpen", F_Fixed<0>);
    Function_Bind("Tavi_GetPlatform", F_Fixed<0>);
    Function_Bind("Tavi_GetDevice", F_Fixed<kNoDevice>);
    Function_Bind("Tavi_GetCPUDetails", F_Fixed<0>);
    Function_Bind("os_request_permission", F_Fixed<0>);
    Function_Bind("os_check_permission", F_Fixed<0>);
    Function_Bind("os_powersave_enable", F_OsPowersaveEnable);
    Function_Bind("os_lock_orientation", F_OsLockOrientation);
}
