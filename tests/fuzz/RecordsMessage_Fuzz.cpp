// Fuzz target of the records-server message reader: arbitrary payloads. The
// reader may not read outside the payload, keep more rows than it holds
// whole, keep a time that is no number or a name past the longest kept.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/Records_Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RecordsMessage message;
    const bool read = Records_ReadMessage(data, size, message);
    if (read != (size > 0)) std::abort();
    // Each row kept took at least a zero byte and eight bytes of the payload.
    if (message.rows.size() * 9 > size) std::abort();
    for (const RecordsBoardRow& row : message.rows)
        if (!std::isfinite(row.time) || row.name.size() > kRecordsNameMax) std::abort();
    return 0;
}
