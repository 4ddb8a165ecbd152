// Finding, loading and preparing the game data. The loader chooses the data
// (a "-game" file or "data.fgd" beside the executable, else the data the
// compiled game embeds, else a file the player picks), copies it into a private writable block for the run,
// hands every chunk in file order to the reader registered for its tag,
// resolves the compiled game's name tables, reads the optional debug
// information beside the game file and runs the preparation steps. Every
// load starts from a fresh copy, so load-time fix-ups never touch the
// embedded image and a restart reads clean data. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/GameData_Container.h"
#include "shell/GameData_Header.h"

class ByteReader;
class IniFile;
struct GameLinkRecord;

// A chunk reader: the chunk body as a window over the game data, whose
// offsets count from the data's start. False refuses the data (the reader
// reports why).
using GameDataChunkReader = bool (*)(ByteReader& body);

// Registers the reader of a tag (null: the tag is skipped again). The loader
// registers the readers it knows at start; the asset modules add theirs. A
// tag of the game data without a reader is skipped with a trace line; a tag
// that is none of the game data's is reported as unknown.
void GameData_SetChunkReader(uint32_t tag, GameDataChunkReader reader);
GameDataChunkReader GameData_GetChunkReader(uint32_t tag);

// The compiled game's fill of its link record. Until the game installs it the
// record stays empty: no embedded data and no name tables.
using GameLinkRecordInit = void (*)(GameLinkRecord* record);
void Runner_SetLinkRecordInit(GameLinkRecordInit init);

// Finds the game data and reads it and the files beside it ("options.ini",
// the ".vvdebug" debug information) into the run's private block; sets the
// game-data block. With no game file and nothing embedded the player is asked
// for a file (not in a headless run). False, after "Unable to find game!!: %s"
// in a message box, when there is none or it cannot be read; the caller ends
// the run.
bool RunnerLoadGame();

// The run's game data (the private copy, writable: load-time fix-ups patch it
// in place), its size and the game-file path.
uint8_t* Runner_GameData();
size_t Runner_GameDataSize();
const std::string& Runner_GameFilePath();
// The game file's folder with its separator (the executable's for the
// embedded game): where the game's own files are read from. Empty while no
// game is loaded.
const std::string& Runner_GameFolder();
// The "options.ini" beside the game file, null when there is none.
const IniFile* Runner_IniFile();

// "LoadGameData()\n", then GameData_ProcessChunks on the run's data.
bool LoadGameData();

// Resets the modules that chunks fill, makes the variable tables and the
// global object from the link record, hands every chunk to its reader in file
// order and resolves the link record's name tables. False when the container
// does not hold together, a reader refuses its chunk (the walk stops there)
// or an unknown chunk was met (the walk goes on).
bool GameData_ProcessChunks(const uint8_t* data, size_t size);

// The debug-information file (the same container): keeps the block and the
// DBGI, SCPT and INST tables. A file that does not hold together is reported
// and ignored whole (false).
bool DebugInfo_Load(const uint8_t* data, size_t size);
bool DebugInfo_Present();
// Code entry's source text; null without debug information or when the
// entry has none or its record lies outside the file.
const char* DebugInfo_GetSource(int32_t codeIndex);
// Code entry's line table {word count, words}: the words and their count;
// false when it has none or it lies outside the file.
bool DebugInfo_GetLineTable(int32_t codeIndex, const uint8_t** words, uint32_t* count);
// The instance records for the remote debugger: their count and each one's
// offset in the debug file (0 outside the table).
int32_t DebugInfo_InstanceCount();
uint32_t DebugInfo_InstanceRecord(int32_t index);

// The preparation steps, each traced by name; the first that fails shows its
// message in a message box and the answer is false.
bool PrepareGame();

// Shutdown: forgets the header and the data (the private copy is freed), the
// link record and the debug information.
void Runner_FreeGameData();
