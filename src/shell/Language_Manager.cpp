/*
 * Reads the game's string ids and translated texts into one shared set of tables that holds
 * pointers into the game data. Language_Load builds the new tables aside and then replaces the
 * shared ones, so they have to be cleared before that data goes away.
 */
#include "shell/Language_Manager.h"

#include "foundation/ByteReader.h"

namespace {

LanguageTables s_tables;

bool ReadText(ByteReader& r, const char*& text, const char* what, uint32_t index)
{
    uint32_t offset = 0;
    r.u32(offset);
    if (r.textAt(offset, text)) return true;
    return r.fail("%s %u: offset %u outside the data", what, index, offset);
}

bool ReadTables(ByteReader& r, LanguageTables& tables)
{
    int32_t languageCount = 0, idCount = 0;
    // The body's first word is skipped; the two counts follow it.
    if (!r.seek(4) || !r.s32(languageCount) || !r.s32(idCount)) return r.fail("no counts");
    if (languageCount < 1 || idCount < 1) return true;

    if (!r.require(uint32_t(idCount), 4)) return r.fail("%d string ids do not fit", idCount);
    tables.stringIds.resize(size_t(idCount));
    for (int32_t i = 0; i < idCount; ++i)
        if (!ReadText(r, tables.stringIds[size_t(i)], "string id", uint32_t(i))) return false;

    // A language takes a name, a region and one offset per id, 4 bytes apiece: 3 ids make 20
    // bytes. Checking the room first keeps a bad count from causing a huge allocation.
    const uint64_t languageSize = (uint64_t(idCount) + 2) * 4;
    if (!r.require(uint32_t(languageCount), languageSize))
        return r.fail("%d languages of %d texts do not fit", languageCount, idCount);
    tables.languages.resize(size_t(languageCount));
    for (int32_t l = 0; l < languageCount; ++l) {
        Language& language = tables.languages[size_t(l)];
        if (!ReadText(r, language.name, "language name", uint32_t(l)) ||
            !ReadText(r, language.region, "language region", uint32_t(l)))
            return false;
        language.texts.resize(size_t(idCount));
        for (int32_t i = 0; i < idCount; ++i) {
            uint32_t offset = 0;
            r.u32(offset);
            if (!r.textAt(offset, language.texts[size_t(i)]))
                return r.fail("language %d text %d: offset %u outside the data", l, i, offset);
        }
    }
    tables.currentLanguage = 0;
    return true;
}

} // namespace

bool Language_Load(const ByteReader& body)
{
    ByteReader r = body;
    LanguageTables tables;
    const bool ok = ReadTables(r, tables);
    // A failed read may leave half-filled tables, so empty ones are stored instead.
    s_tables = ok ? std::move(tables) : LanguageTables{};
    return ok;
}

const LanguageTables& Language_Tables()
{
    return s_tables;
}

void Language_Clear()
{
    s_tables = LanguageTables{};
}
