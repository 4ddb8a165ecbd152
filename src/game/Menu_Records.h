// The records the menus show (stars, best times, sandbox stars and ships)
// are ini files of numbers in the save area. A file that is no such text (cut
// short, overwritten with other bytes) is set aside under another name before
// the menus read it, so it reads as no records and is not overwritten by the
// next record the game writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CInstance;

// Whether the text is a records file: sections, comments, blank lines and
// key=number lines only.
bool Records_TextIsSound(std::string_view text);

// Each damaged records file named by the globals is renamed "<name>.damaged"
// (a number after it when that is taken) and said once on the debug console.
void Records_SetAsideDamaged(CInstance* self, CInstance* other);

// A save-area file kept beside under "<name>.damaged" (a number after it
// when that is taken) and removed; false, with the file left as it is, when
// the copy cannot be written. `aside` gets the name used.
bool Records_KeepAside(const std::string& name, const void* bytes, size_t size, std::string* aside);
