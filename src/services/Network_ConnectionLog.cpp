/*
 * Keeps a burst of connections from flooding the console: a true answer uses up one of the current
 * second's places, a false one means the news was counted instead, by address. A second opens at
 * the first news after the last one ended, and its end is noticed by later news, a flush or the
 * end call, which write the counts as summaries. The state is shared and has no lock, so calls
 * must not overlap.
 */
#include "services/Network_ConnectionLog.h"

#include "foundation/Console.h"
#include "foundation/Timing.h"
#include "platform/Platform_Socket.h"

namespace {

constexpr int64_t kSecondMicros = 1000000;

struct Counts {
    uint32_t address = 0;
    int32_t taken = 0;
    int32_t refused = 0;
    int32_t gone = 0;
    int32_t left = 0;  // after logging in
    int32_t lines = 0;  // about them, not written
};

bool s_secondOpen = false;
int64_t s_secondStart = 0;
int32_t s_told = 0;
int32_t s_linesWritten = 0;
Counts s_counted[kConnectionLogAddresses];
int32_t s_countedAddresses = 0;
// The addresses past the table, together.
Counts s_others;
// Lines about the game's own connects, not written.
int32_t s_connectLines = 0;

void WriteCounts(const char* from, const Counts& counts)
{
    g_pDebugConsole->Output("Connections from %s not written one by one in the last second: %d taken, %d refused, "
                            "%d gone before logging in, %d gone after logging in, and %d other lines about them\n",
                            from, counts.taken, counts.refused, counts.gone, counts.left, counts.lines);
}

void EndSecond()
{
    // An entry is made just when something is about to be counted in it, so none here is all
    // zeros; the shared one below has to be checked.
    for (int32_t i = 0; i < s_countedAddresses; ++i) {
        char from[32];
        Sock_FormatAddress(s_counted[i].address, from, sizeof(from));
        WriteCounts(from, s_counted[i]);
    }
    if (s_others.taken + s_others.refused + s_others.gone + s_others.left + s_others.lines > 0)
        WriteCounts("other addresses", s_others);
    if (s_connectLines > 0) {
        g_pDebugConsole->Output("%d lines about the game's own connects under way not written in the last second\n",
                                s_connectLines);
    }
    s_countedAddresses = 0;
    s_others = Counts();
    s_connectLines = 0;
    s_secondOpen = false;
}

// A clock begun again (a restarted run) shows a time before the second's start.
void EndSecondIfOver(int64_t now)
{
    // With a start of 5000000, a time of 5999999 is still inside the second and 6000000 ends it.
    if (s_secondOpen && (now - s_secondStart >= kSecondMicros || now < s_secondStart)) EndSecond();
}

Counts& CountsOf(uint32_t address)
{
    for (int32_t i = 0; i < s_countedAddresses; ++i)
        if (s_counted[i].address == address) return s_counted[i];
    // With the table full, a new address shares one entry, while those already in the table keep
    // their own.
    if (s_countedAddresses == kConnectionLogAddresses) return s_others;
    Counts& counts = s_counted[s_countedAddresses++];
    // The slot may still hold an earlier second's numbers, since ending a second resets just the
    // number of slots in use.
    counts = Counts();
    counts.address = address;
    return counts;
}

// The second under way, a new one when the last is over.
void OpenSecond()
{
    const int64_t now = Timing_Time();
    EndSecondIfOver(now);
    if (s_secondOpen) return;
    s_secondOpen = true;
    s_secondStart = now;
    s_told = 0;
    s_linesWritten = 0;
}

// A connection's news: told while the second has room for it, else counted.
bool Tell(uint32_t address, int32_t Counts::*count)
{
    // Must come before the counting, or this news would land in the summary of a second already
    // over.
    OpenSecond();
    if (s_told < kConnectionsToldPerSecond) {
        ++s_told;
        return true;
    }
    ++(CountsOf(address).*count);
    return false;
}

} // namespace

bool ConnectionLog_Taken(uint32_t address)
{
    return Tell(address, &Counts::taken);
}

bool ConnectionLog_Refused(uint32_t address)
{
    return Tell(address, &Counts::refused);
}

void ConnectionLog_Gone(uint32_t address)
{
    OpenSecond();
    // Takes no place from the told ones: it is counted even when the second has room.
    ++CountsOf(address).gone;
}

bool ConnectionLog_Left(uint32_t address)
{
    return Tell(address, &Counts::left);
}

bool ConnectionLog_Line(uint32_t address, bool told)
{
    OpenSecond();
    // A line about a connection that was not told is counted even while there is room.
    if (told && s_linesWritten < kClientLinesPerSecond) {
        ++s_linesWritten;
        return true;
    }
    ++CountsOf(address).lines;
    return false;
}

bool ConnectionLog_ConnectLine()
{
    OpenSecond();
    // Draws on the same allowance as the lines about clients.
    if (s_linesWritten < kClientLinesPerSecond) {
        ++s_linesWritten;
        return true;
    }
    ++s_connectLines;
    return false;
}

void ConnectionLog_Flush()
{
    EndSecondIfOver(Timing_Time());
}

void ConnectionLog_End()
{
    // Writes what is counted without waiting for the second to run out; with nothing counted it
    // writes nothing.
    EndSecond();
}
