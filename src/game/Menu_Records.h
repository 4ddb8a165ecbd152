// The records the menus show (stars, best times, sandbox stars and ships)
// are ini files of numbers in the save area. A file that is no such text (cut
// short, overwritten with other bytes) is set aside under another name before
// the menus read it, so it reads as no records and is not overwritten by the
// next record the game writes.
#pragma once

#include <string_view>

class CInstance;

// Whether the text is a records file: sections, comments, blank lines and
// key=number lines only.
bool Records_TextIsSound(std::string_view text);

// Each damaged records file named by the globals is renamed "<name>.damaged"
// (a number after it when that is taken) and said once on the debug console.
void Records_SetAsideDamaged(CInstance* self, CInstance* other);
