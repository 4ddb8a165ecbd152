#include "gpu/GR_Light.h"

LightState g_LightState;

void GR_Light_Reset()
{
    g_LightState = LightState{};
}
