/*
 * Defines the one hook table the sequences share, every hook null.
 */
#include "shell/Run_Services.h"

RunServices g_RunServices;
