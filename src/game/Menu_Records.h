// The records the menus show (stars, best times, sandbox stars and ships)
// are ini files of numbers in the save area, and the player's settings one
// more. A file damaged in places (cut short, a line of other bytes, a value
// this game never writes) keeps what is good: before the game reads it, its
// bad lines are dropped, the original is kept beside it under another name,
// and the debug console says which lines went, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CInstance;

// A save file's text judged line by line: the good lines as they were, and
// the numbers (from 1) of the lines dropped.
struct SaveLines {
    std::string kept;
    std::vector<int32_t> dropped;
};

// Whether a key's value, as the ini reader reads it, is good for that key.
using SaveEntryCheck = std::function<bool(std::string_view section, std::string_view key, std::string_view value)>;

// Each line judged as the ini reader reads it (see IniFile_ReadLines): a line
// it would misread is dropped (bytes that are not text, a line of no kind, a
// section not closed and every key under it, a value cut inside its quotes),
// and so is an entry the check finds bad; a section's header stays though
// what follows it on its line goes. Everything else is kept as it is.
SaveLines Records_KeepGoodLines(std::string_view text, const SaveEntryCheck& entryIsGood);

// The value as the ini reader reads it is a number and nothing more; the
// number goes to `number` when given.
bool Records_ValueIsNumber(std::string_view value, double* number = nullptr);

// The values the game writes to an entry: lo, lo + step, ... up to hi; every
// number from lo to hi when step is 0.
struct SaveValues {
    double lo, hi, step;
    bool Allow(double value) const;
};

// The value as the ini reader reads it is a number the game writes there.
bool Records_ValueIsOneOf(std::string_view value, const SaveValues& values);

// Whether the text is a records file: sections, comments, blank lines and
// key=number lines only.
bool Records_TextIsSound(std::string_view text);

// The save-area file keeps its good lines only: when a line is dropped the
// original is kept beside it (see Records_KeepAside), the good lines replace
// it and one line is said on the debug console, naming the file as
// "<kind> file". Nothing happens to a sound file or one not in the save area;
// a file whose original cannot be kept is left as it is.
void Records_KeepGoodEntries(const char* kind, const std::string& name, const SaveEntryCheck& entryIsGood);

// Each records file named by the globals keeps its good records.
void Records_SetAsideDamaged(CInstance* self, CInstance* other);

// A copy of a save-area file's bytes kept beside it under "<name>.damaged"
// (a number after it when that is taken); false when the copy cannot be
// written. `aside` gets the name used.
bool Records_KeepAside(const std::string& name, const void* bytes, size_t size, std::string* aside);
