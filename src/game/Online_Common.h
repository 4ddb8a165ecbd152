// The game's link to its records server: where the server is (a setting,
// empty unless the player gives one), and the sending of the client's
// messages over the records socket with the send buffer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/RValue.h"

class CInstance;

constexpr int32_t kRecordsPort = 8330;
// The save-area file that may name the server, "address" or "address:port".
constexpr const char* kRecordsServerFile = "records_server.txt";
// The command-line switch that may name it, before the file.
constexpr const char* kRecordsServerSwitch = "-records";

struct RecordsServer {
    std::string host;  // empty: none configured
    int32_t port = kRecordsPort;
};

// The server the player configured: the switch's value, else the file's first
// line. A value that is no IPv4 address with an optional port is reported on
// the debug console and counts as none.
RecordsServer Online_ServerSetting(CInstance* self, CInstance* other);
// Parses "a.b.c.d" or "a.b.c.d:port"; false for anything else.
bool Online_ParseServer(const std::string& text, RecordsServer* server);

// The buffer types of the protocol.
enum : int32_t { kRecordsU8 = 1, kRecordsU32 = 5, kRecordsF64 = 9, kRecordsText = 11 };

struct RecordsField {
    int32_t type;
    const RValue* value;
};

// Writes the id and the fields into the global send buffer from its start
// and sends them as one packet over the global records socket.
void Online_Send(CInstance* self, CInstance* other, int32_t id, std::initializer_list<RecordsField> fields);
