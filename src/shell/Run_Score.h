// The highscore table: the ten best scores with a name for each, best first,
// kept in "hiscore.dat" in the save area. It is read at start-up, changed by
// the highscore builtins and written at shutdown when an entry was added.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kHighscorePlaces = 10;

// Enters the score at the first place whose score is lower (an equal score
// stays above it) and moves the places below down, the last falling off;
// nothing when every place holds at least the score.
void Highscore_Add(const char* name, int32_t score);
// Places 1 to 10; other places are ignored, and read as 0 and no name.
void Highscore_SetEntry(int32_t place, const char* name, int32_t score);
int32_t Highscore_Value(int32_t place);
// Null for a place without a name.
const char* Highscore_Name(int32_t place);
// Every place the nobody text and 0; an entry added earlier still gets saved.
void Highscore_Clear();
// The place of the last entry added (0 while none), and whether the table
// changed since it was read or written.
int32_t Highscore_LastPlace();
bool Highscore_Changed();

// The table cleared, then read from the save area's file; a file that is
// missing or damaged leaves it cleared.
void Highscore_Load();
// Writes the file when the table changed.
void Highscore_Save();

// The file's bytes for the table, and the table from such bytes (false, with
// the table cleared, for bytes that are not a table).
std::vector<uint8_t> Highscore_Encode();
bool Highscore_Decode(const uint8_t* data, size_t size);

// What the highscore builtins store for a table window of their own, which
// this runner does not show; only the nobody text is read (by the clearing).
struct HighscoreSettings {
    std::string caption = "Top Ten Players";
    std::string nobody = "<nobody>";
    std::string escape = "press <Escape> to close";
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    int32_t background = -1;
    bool border = true;
    int32_t backColour = 15793151;
    int32_t newColour = 255;
    int32_t otherColour = 0;
};
extern HighscoreSettings g_HighscoreSettings;
