// The ini file that game code works on: one open at a time, replaced by the
// next open and written out when it changed. Files opened before stay parsed
// in memory, so that the menus, which reopen the same few files many times a
// second, read and parse each only when it changed on disk. Main thread only.
#pragma once

#include <string>

class IniFile;

// Closes the open file (writing it out when changed) and opens the named one;
// nothing for a null name.
void Ini_Open(const char* name);
// The same with a nameless file parsed from the text (null: the empty text),
// which is never written.
void Ini_OpenFromString(const char* text);
// The text form of the open file (written out when changed), which is then
// closed; "" when none is open.
std::string Ini_Close();
// The open file, or null.
IniFile* Ini_Current();

// The value of the key read as a number (a text that does not begin with one
// reads as 0), or the default when the key is missing. Without an open file
// a runtime error is reported and the default returned.
double Ini_ReadReal(const char* section, const char* key, double defaultValue);
// Writes the number with six decimals ("%f"): it reads back rounded to them.
// Without an open file a runtime error is reported.
void Ini_WriteReal(const char* section, const char* key, double value);
// The text Ini_WriteReal writes for a number.
std::string Ini_FormatReal(double value);

// The end of the game: the open file is written out when it changed (so
// nothing the game wrote is lost) and every file kept in memory is dropped.
void Ini_CloseAtEnd();
