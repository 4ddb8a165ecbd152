// The runtime's modal message box: the text with the game's display name as
// caption. Silent under "-headless".
#pragma once

// The game's display name, the caption of the runtime's message boxes.
extern const char* g_DisplayName;

// Shows the text and returns when the box is closed.
void Dialog_ShowMessage(const char* text);
