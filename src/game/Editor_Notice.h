// What the level editor tells the player about the last level file it
// loaded: what it refused or left out. The editor shows the lines over its
// view for a few seconds; entering the editor clears them.
#pragma once

#include <string>
#include <vector>

// Replaces the notice with these lines (none: nothing is shown), for
// `steps` steps of the editor.
void EditorNotice_Show(std::vector<std::string> lines, int32_t steps);
void EditorNotice_Clear();
// One step of the editor: the notice's time runs down.
void EditorNotice_Step();
// The lines shown now; empty when there is no notice.
const std::vector<std::string>& EditorNotice_Lines();
