/*
 * Keeps one table of names and scores in memory, with places counted from 1, and moves it to and
 * from a file in the save area. Highscore_Load fills the table through Highscore_Decode, and
 * Highscore_Save writes what Highscore_Encode builds, but only while the changed flag is set,
 * which Highscore_Add alone does. Clearing fills every place with the name held in
 * g_HighscoreSettings, so that name must be set before a load, which clears first.
 */
#include "shell/Run_Score.h"

#include <cstring>
#include <optional>

#include "data/LoadSave.h"
#include "foundation/ByteReader.h"

HighscoreSettings g_HighscoreSettings;

namespace {

constexpr char kFileName[] = "hiscore.dat";
constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
// A name longer than this ends the reading: no table ever held one.
constexpr uint32_t kLongestName = 256;
constexpr uint8_t kPadding = 0xF0;

struct Entry {
    std::optional<std::string> name;  // none: an entry without a name
    int32_t score = 0;
};

struct Table {
    Entry entries[kHighscorePlaces];
    bool changed = false;
    int32_t lastPlace = 0;
};
Table s_table;

Entry* At(int32_t place)
{
    return place >= 1 && place <= kHighscorePlaces ? &s_table.entries[place - 1] : nullptr;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

// An equal score ranks below those already there: with 50, 40, 40 at the top, a new 40 takes place
// 4. A score that reaches no place leaves the table, lastPlace and the changed flag as they were.
void Highscore_Add(const char* name, int32_t score)
{
    int32_t place = 1;
    while (place <= kHighscorePlaces && s_table.entries[place - 1].score >= score) ++place;
    if (place > kHighscorePlaces) return;
    // Runs from the bottom up so that each entry is moved down before its slot is overwritten; the
    // last entry drops out.
    for (int32_t i = kHighscorePlaces; i > place; --i) s_table.entries[i - 1] = std::move(s_table.entries[i - 2]);
    s_table.entries[place - 1] = {std::string(name != nullptr ? name : ""), score};
    s_table.lastPlace = place;
    s_table.changed = true;
}

// Keeps no order and leaves the changed flag alone, so this call by itself does not make
// Highscore_Save write.
void Highscore_SetEntry(int32_t place, const char* name, int32_t score)
{
    if (Entry* entry = At(place)) *entry = {std::string(name != nullptr ? name : ""), score};
}

int32_t Highscore_Value(int32_t place)
{
    const Entry* entry = At(place);
    return entry != nullptr ? entry->score : 0;
}

const char* Highscore_Name(int32_t place)
{
    const Entry* entry = At(place);
    return entry != nullptr && entry->name.has_value() ? entry->name->c_str() : nullptr;
}

void Highscore_Clear()
{
    for (Entry& entry : s_table.entries) entry = {g_HighscoreSettings.nobody, 0};
}

int32_t Highscore_LastPlace()
{
    return s_table.lastPlace;
}

bool Highscore_Changed()
{
    return s_table.changed;
}

std::vector<uint8_t> Highscore_Encode()
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, 0);  // the total size, known at the end
    for (const Entry& entry : s_table.entries) {
        // An empty name and a missing one are both written as length 0, and both come back as
        // missing.
        const std::string& name = entry.name.has_value() ? *entry.name : std::string();
        PutU32(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // Pads the name to a multiple of four: 5 bytes get 3 more, 8 get none.
        out.insert(out.end(), (4 - name.size() % 4) % 4, kPadding);
        PutU32(out, uint32_t(entry.score));
    }
    const uint32_t total = uint32_t(out.size());
    std::memcpy(out.data() + 4, &total, 4);
    return out;
}

// On failure the table stays cleared, not as it was before the call.
bool Highscore_Decode(const uint8_t* data, size_t size)
{
    Highscore_Clear();
    s_table.changed = false;
    ByteReader reader(data, size, "hiscore.dat");
    char magic[4] = {};
    uint32_t total = 0;
    if (!reader.bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !reader.u32(total) || total > size)
        return false;
    // The entries are read whole before any is taken, so that a file cut
    // short is an empty table rather than half of one.
    Table read = s_table;
    for (Entry& entry : read.entries) {
        uint32_t length = 0;
        if (!reader.u32(length)) return false;
        // Still a success: the entries read so far are taken, and the others stay as cleared.
        if (length > kLongestName) break;  // this entry and the rest keep their content
        if (length == 0) {
            entry.name.reset();
        } else {
            std::string name(length, '\0');
            if (!reader.bytes(name.data(), length) || !reader.skip((4 - length % 4) % 4)) return false;
            entry.name = std::move(name);
        }
        if (!reader.s32(entry.score)) return false;
    }
    s_table = read;
    return true;
}

void Highscore_Load()
{
    size_t size = 0;
    LoadSaveBlock data = LoadSave_ReadFromSaveArea(kFileName, &size);
    if (data == nullptr) {
        Highscore_Clear();
        s_table.changed = false;
        return;
    }
    Highscore_Decode(data.get(), size);
}

void Highscore_Save()
{
    if (!s_table.changed) return;
    const std::vector<uint8_t> bytes = Highscore_Encode();
    LoadSave_WriteToSaveArea(kFileName, bytes.data(), bytes.size());
    s_table.changed = false;
}
