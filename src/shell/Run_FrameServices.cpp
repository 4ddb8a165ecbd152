/*
 * Defines the one shared hook table; a reset drops every installed hook.
 */
#include "shell/Run_FrameServices.h"

RunFrameServices g_RunFrameServices;

void RunFrameServices_Reset()
{
    g_RunFrameServices = RunFrameServices{};
}
