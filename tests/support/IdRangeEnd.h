// Lowers the end of the id range for a test, so that it reaches the end
// without making two thousand million things; the end is put back after.
#pragma once

#include <cstdint>

#include "foundation/Id_Counter.h"

class IdRangeEndScope {
public:
    explicit IdRangeEndScope(int32_t end) : m_saved(g_IdRangeEnd) { g_IdRangeEnd = end; }
    ~IdRangeEndScope() { g_IdRangeEnd = m_saved; }
    IdRangeEndScope(const IdRangeEndScope&) = delete;
    IdRangeEndScope& operator=(const IdRangeEndScope&) = delete;

private:
    int32_t m_saved;
};
