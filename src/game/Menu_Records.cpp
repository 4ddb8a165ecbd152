/*
 * Clears bad lines out of the ini files of stars, times and flown ships. Records_SetAsideDamaged
 * takes the file names from the globals, so these must be set first, and passes each file to
 * Records_KeepGoodEntries with a rule for its values. That function reads the file, has
 * Records_KeepGoodLines judge it line by line and, when a line is dropped, copies the original
 * aside before it writes the good lines back. Other save files can take the same path with a check
 * of their own.
 */
#include "game/Menu_Records.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/IniFile.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

// Removes only spaces and tabs. The result still points into the caller's bytes, so it must not
// outlive them.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "3, 5 and 9"
std::string LineList(const std::vector<int32_t>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

// What the game writes into each records file, whatever the entry: a level's
// stars are a ship's whole stars, 0 to 3; a flown ship is marked 1 (0 reads
// as a ship not flown); a best time is a run's time, written only when it is
// below the stored one, and an entry that is missing counts as 9999.
constexpr SaveValues kStars{0, 3, 1}, kFlown{0, 1, 1}, kBestTime{0, 9999, 0};

struct RecordFile {
    std::string name;
    SaveValues values;
};

// The records files the menus read, by the names the game start gave them.
std::vector<RecordFile> RecordFiles()
{
    std::vector<RecordFile> files;
    const std::pair<int32_t, SaveValues> named[] = {
        {gv::normal_stars_file, kStars}, {gv::normal_times_file, kBestTime}, {gv::sandbox_ship_file, kFlown}};
    for (const auto& [slot, values] : named)
        if (const char* name = Game_ToText(Access_Global(slot)); name != nullptr && *name != '\0')
            files.push_back({name, values});
    // This global holds a prefix, not a whole name: one file per zone is listed, under the name
    // Menu_SandboxStars builds from the prefix and the zone. A zone added to the game needs its
    // number here, or its file goes unchecked.
    if (const char* sandbox = Game_ToText(Access_Global(gv::sandbox_file)); sandbox != nullptr && *sandbox != '\0')
        for (const char* zone : {"0", "1", "2", "3", "4", "100"}) files.push_back({std::string(sandbox) + zone, kStars});
    return files;
}

// The loosest check, for Records_TextIsSound: a finite number passes under whatever section and
// key, with no range applied.
bool RecordIsNumber(std::string_view, std::string_view, std::string_view value)
{
    return Records_ValueIsNumber(value);
}

} // namespace

bool Records_ValueIsNumber(std::string_view value, double* number)
{
    value = Trim(value);
    // from_chars accepts a leading minus but not a plus, so the plus is taken off first and "+5"
    // reads as 5.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return false;
    double read = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), read);
    // The number must use up the whole value, so "3x" fails at the x. from_chars also reads "inf"
    // and "nan" without an error, which is why the finite test is needed.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(read)) return false;
    if (number != nullptr) *number = read;
    return true;
}

bool SaveValues::Allow(double value) const
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= lo && value <= hi)) return false;
    // The distance from lo must be a whole number of steps: for 0 to 3 by 1, the value 2 leaves 0
    // and passes, while 2.5 leaves 0.5 and fails. Step 0 has to be settled first, because fmod by
    // 0 gives NaN and would refuse every value.
    return step == 0 || std::fmod(value - lo, step) == 0;
}

bool Records_ValueIsOneOf(std::string_view value, const SaveValues& values)
{
    double number = 0;
    return Records_ValueIsNumber(value, &number) && values.Allow(number);
}

SaveLines Records_KeepGoodLines(std::string_view text, const SaveEntryCheck& entryIsGood)
{
    SaveLines lines;
    int32_t number = 0;
    for (const IniLine& line : IniFile_ReadLines(text)) {
        // Counted before the verdict, so kept lines advance it too and the dropped numbers are
        // positions in the original text.
        ++number;
        // Only entries reach the check; a line of another kind is good unless the reader would
        // misread it.
        const bool good = line.kind != IniLineKind::Misread &&
                          (line.kind != IniLineKind::Entry || entryIsGood(line.section, line.key, line.value));
        if (good) {
            lines.kept += line.text;
            continue;
        }
        lines.dropped.push_back(number);
        // What follows a section's "]" goes, the section stays: the keys
        // below it are read into it.
        if (!line.header.empty()) {
            lines.kept += line.header;
            lines.kept += line.end;
        }
    }
    return lines;
}

bool Records_TextIsSound(std::string_view text)
{
    return Records_KeepGoodLines(text, RecordIsNumber).dropped.empty();
}

bool Records_KeepAside(const std::string& name, const void* bytes, size_t size, std::string* aside)
{
    *aside = name + ".damaged";
    // Tries ".damaged", then ".damaged1", ".damaged2" and so on until a name is free, so an
    // earlier copy is not overwritten.
    for (int32_t n = 1; LoadSave_SavePathExists(aside->c_str()); ++n) *aside = name + ".damaged" + std::to_string(n);
    return LoadSave_WriteToSaveArea(aside->c_str(), bytes, size);
}

void Records_KeepGoodEntries(const char* kind, const std::string& name, const SaveEntryCheck& entryIsGood)
{
    if (!LoadSave_SavePathExists(name.c_str())) return;
    size_t size = 0;
    const LoadSaveBlock bytes = LoadSave_ReadFromSaveArea(name.c_str(), &size);
    if (bytes == nullptr) return;
    // The view borrows the block without copying it. The same untouched bytes are written aside
    // below, so the block must live until then.
    const SaveLines lines =
        Records_KeepGoodLines(std::string_view(reinterpret_cast<const char*>(bytes.get()), size), entryIsGood);
    if (lines.dropped.empty()) return;
    const std::string which = (lines.dropped.size() == 1 ? "line " : "lines ") + LineList(lines.dropped);
    std::string aside;
    // The copy must come before the replacement: once the good lines are written, the dropped ones
    // exist only in that copy.
    if (!Records_KeepAside(name, bytes.get(), size, &aside)) {
        DebugConsoleOutput("%s file '%s': %s cannot be read, and the file could not be kept aside; it is left as it is\n",
                           kind, name.c_str(), which.c_str());
        return;
    }
    // The good lines replace the file only once all of them are written.
    if (!LoadSave_WriteToSaveArea(name.c_str(), lines.kept.data(), lines.kept.size())) {
        DebugConsoleOutput("%s file '%s': %s cannot be read, and its good lines could not be written; it is left as "
                           "it is, with a copy as '%s'\n",
                           kind, name.c_str(), which.c_str(), aside.c_str());
        return;
    }
    DebugConsoleOutput("%s file '%s': %s dropped, the rest kept; the original is kept as '%s'\n", kind, name.c_str(),
                       which.c_str(), aside.c_str());
}

void Records_SetAsideDamaged(CInstance*, CInstance*)
{
    // Each file is judged by its own values: a 7 is dropped from a stars file, which allows 0 to
    // 3, but kept in the times file, which allows 0 to 9999 with no step.
    for (const RecordFile& file : RecordFiles())
        Records_KeepGoodEntries("Records", file.name, [&](std::string_view, std::string_view, std::string_view value) {
            return Records_ValueIsOneOf(value, file.values);
        });
}
