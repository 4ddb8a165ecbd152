#include "foundation/Dialog_Message.h"

#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

const char* g_DisplayName = "Orbit Courier";

void Dialog_ShowMessage(const char* text)
{
    if (g_Headless) return;
    Platform_MessageBox(g_DisplayName, text);
}
