// The messages of the records server, read from a received payload with
// every length checked: nothing is read outside the payload, a board holds
// only the rows the payload carries whole, and the texts are cut to a length
// the panel can show; a payload larger than the protocol allows is refused
// unread. A fuzz target feeds it arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The server's message ids.
enum : int32_t {
    kRecordsConnected = 100,
    kRecordsNameTaken = 102,
    kRecordsRecord = 104,
    kRecordsBoard = 105,
    kRecordsVersion = 111,
};

// The largest message the client takes, in bytes: a board of thousands of
// rows fits; anything larger is refused unread.
constexpr size_t kRecordsMessageMax = 64 * 1024;

// The longest name text kept from a board row, in bytes.
constexpr size_t kRecordsNameMax = 64;

struct RecordsBoardRow {
    std::string name;
    double time = 0;
};

struct RecordsMessage {
    int32_t id = -1;
    // 102 taken, 111 mismatch (a byte), 104 the record (a double); false
    // when the payload ends before it.
    double value = 0;
    bool hasValue = false;
    // 105: the announced count and the rows that were there whole.
    uint32_t announcedRows = 0;
    std::vector<RecordsBoardRow> rows;
};

// Reads one message; false for an empty payload (no id).
bool Records_ReadMessage(const uint8_t* data, size_t size, RecordsMessage& out);
