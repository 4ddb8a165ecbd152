// The matches of one search, in the order found. Collecting millions of them
// costs mostly the fresh memory they take, so each is kept as its distance
// from the one before and its length: one byte where both are short, as the
// matches of a short expression over a long input mostly are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RegexMatch {
    size_t begin, end;
};

class RegexMatchList {
public:
    // Empty, keeping the room it had.
    void Clear();
    // Room for the matches of an input `length` bytes long, as many as they
    // can be as short as they mostly are, so that the list is never copied
    // as it grows: room only costs memory where matches are written.
    void Reserve(size_t length);
    // A match that begins at or after the end of the last one.
    void Add(size_t begin, size_t end);
    size_t Count() const { return m_count; }
    // Match `index` (below Count()). Reading the matches in order takes a step
    // each; a jump takes at most a mark's worth of steps.
    RegexMatch At(size_t index) const;
    // Each match in order, until `visit` answers false.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        Cursor cursor;
        for (size_t i = 0; i < m_count; ++i)
            if (!visit(Next(cursor))) return;
    }

private:
    // Where a match's bytes start, with the end of the match before it.
    struct Cursor {
        size_t offset = 0, end = 0;
    };
    static constexpr size_t kMarkEvery = 64;
    RegexMatch Next(Cursor& cursor) const;

    std::vector<uint8_t> m_bytes;
    std::vector<Cursor> m_marks;  // where every kMarkEvery-th match starts
    size_t m_count = 0, m_lastEnd = 0;
    // The last read, so that reading in order does not go back to a mark.
    mutable size_t m_readIndex = 0;
    mutable Cursor m_read;
};
