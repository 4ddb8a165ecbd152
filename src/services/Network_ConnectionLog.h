// What the consoles say of the connections to the servers (taken, refused,
// let go, gone before or after their login) and of what their clients did:
// under a flood of thousands a second a few lines for each would grow the
// logs by megabytes a minute. The first connections of each second are told
// line by line, from their accept or refusal to their end; past them,
// connections are counted by address and said in one line per address on
// the debug console once the second is over. Any other line a client causes
// (why it was let go, what it sent) is written only for a client told line by
// line, and only the first of each second; the rest are counted alike, as
// are the lines of the game's own connects while they wait.
// Main thread only.
#pragma once

#include <cstdint>

// The connections told line by line in each second.
constexpr int32_t kConnectionsToldPerSecond = 20;
// The addresses a second's summary names one by one; the others share a line.
constexpr int32_t kConnectionLogAddresses = 8;
// The other lines about clients written in each second.
constexpr int32_t kClientLinesPerSecond = 20;

// A connection from the address was taken (or refused): true when its lines
// are to be written one by one, else it is counted for the second's summary.
bool ConnectionLog_Taken(uint32_t address);
bool ConnectionLog_Refused(uint32_t address);
// A connection whose lines are not written has gone before logging in.
void ConnectionLog_Gone(uint32_t address);
// ... has gone after logging in: true when its going is to be written all
// the same (the second has room for it), else it is counted.
bool ConnectionLog_Left(uint32_t address);
// A line about a client of the address, whose story is told line by line
// or not: true when it is to be written, else it is counted.
bool ConnectionLog_Line(uint32_t address, bool told);
// A line about a connect of the game's own under way (its login's steps,
// one a frame while it waits): true when it is to be written, else it is
// counted and summed up once the second is over.
bool ConnectionLog_ConnectLine();
// Writes the summary of a second that is over; the network layer calls it
// every look, so that a flood that stops is still summed up.
void ConnectionLog_Flush();
// Writes what is counted and starts afresh (the network layer's end).
void ConnectionLog_End();
