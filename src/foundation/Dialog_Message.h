// The runtime's modal message box: the text with the game's display name as
// caption. Silent under "-headless".
#pragma once

#include <string>

struct RValue;

// The game's display name, the caption of the runtime's message boxes.
extern const char* g_DisplayName;

// Shows the text and returns when the box is closed.
void Dialog_ShowMessage(const char* text);

// The text form of a value as messages (and the captions the actions draw)
// show it: each "#" a line break, "\#" a "#"; with hashBreaks false the
// text form as it is.
std::string Dialog_MessageText(const RValue& value, bool hashBreaks = true);
