// The game's language tables from the LANG chunk: the string ids and, per
// language, its name, region and one text per string id. Every text is a
// reference into the game data. Nothing in this runner reads them beyond the
// loader. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class ByteReader;

struct Language {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts; // one per string id
};

struct LanguageTables {
    std::vector<const char*> stringIds;
    std::vector<Language> languages;
    int32_t currentLanguage = -1; // 0 once a language exists
};

// Reads a LANG body (a window over the game data; offsets count from the
// data's start). Counts below 1 leave the tables empty. Bad data is reported
// and answers false, with the tables empty.
bool Language_Load(const ByteReader& body);
const LanguageTables& Language_Tables();
// Forgets the tables, which point into the game data, when the data goes.
void Language_Clear();
