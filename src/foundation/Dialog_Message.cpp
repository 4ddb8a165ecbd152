/*
 * Opens the runtime's message box inside a modal scope, and turns a value into message text by
 * copying it out of a memory-manager block into a std::string.
 */
#include "foundation/Dialog_Message.h"

#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "foundation/Utf8.h"
#include "platform/Platform_Process.h"

const char* g_DisplayName = "Orbit Courier";
ModalDialogHooks g_ModalDialogHooks;

void Dialog_ShowMessage(const char* text)
{
    if (g_Headless) return;
    ModalDialogScope modal;
    // After a refusal the scope's destructor skips the end hook, so each end matches a begin that
    // agreed.
    if (modal.Refused()) return;
    Platform_MessageBox(g_DisplayName, text);
}

std::string Dialog_MessageText(const RValue& value, bool hashBreaks)
{
    char* text = RValue_ToText(&value);
    if (hashBreaks) Text_ConvertHashNewlines(text);
    std::string result = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return result;
}
