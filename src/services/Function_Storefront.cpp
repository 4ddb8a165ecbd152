// The storefront builtins' registrar: starts the storefront layer for a game
// whose data names an application id, then binds every storefront builtin.
// Each builtin gives its fallback while the layer is off.
#include "code/Code_Function.h"
#include "code/GameData_Info.h"
#include "foundation/RValue.h"
#include "services/Storefront_Main.h"

namespace {

void F_Initialised(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, g_bStorefrontInitialised ? 1 : 0);
}

} // namespace

void Function_Storefront_Register()
{
    Storefront_SetAppId(g_GameDataHeader.steamAppId);
    Storefront_Init();
    Function_Bind("steam_initialised", F_Initialised);
    Storefront_Stats_Register();
    Storefront_Cloud_Register();
    Storefront_Friends_Register();
    Storefront_UGC_Register();
}
