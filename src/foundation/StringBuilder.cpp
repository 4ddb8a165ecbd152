/*
 * Builds text on the process heap by handing the builder's fields to the growth code of TextBuffer
 * with malloc and free. Plain text is measured before it is copied, while formatted text is tried
 * in the room at hand and tried again in a larger block until it fits. Any growth can move the
 * block, so pointers into it do not outlast an append.
 */
#include "foundation/StringBuilder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/TextBuffer.h"

namespace {

constexpr TextAllocator kHeapText = {std::malloc, std::free};

char* Reserve(StringBuilder& builder, size_t n)
{
    return Text_Reserve(builder.text, builder.capacity, builder.length, n, kHeapText);
}

}  // namespace

void StringBuilder_Append(StringBuilder& builder, const char* text)
{
    Text_Append(builder.text, builder.capacity, builder.length, text, kHeapText);
}

void StringBuilder_AppendF(StringBuilder& builder, const char* format, ...)
{
    if (format == nullptr) return;
    size_t formatLength = std::strlen(format);
    // The minimum of 16 makes sure a block exists even for an empty format on a new builder.
    Reserve(builder, std::max<size_t>(formatLength, 16));

    va_list args;
    va_start(args, format);
    for (;;) {
        size_t room = builder.capacity - builder.length;
        va_list attempt;
        // vsnprintf uses up the list it is given, so each round formats from a fresh copy.
        va_copy(attempt, args);
        int written = std::vsnprintf(builder.text + builder.length, room, format, attempt);
        va_end(attempt);
        if (written < 0) {
            // A formatting error drops whatever was partly written and leaves the earlier text as
            // it was.
            builder.text[builder.length] = '\0';
            break;
        }
        // The count leaves out the zero, so written equal to room means a cut text. A new builder
        // with "%s" gets 24 bytes; 40 characters do not fit, and the next round has 84.
        if (size_t(written) < room) {
            builder.length += size_t(written);
            break;
        }
        // Each round asks for more than the whole block, so it always grows.
        Reserve(builder, builder.capacity + std::max<size_t>(formatLength * 3 / 2, 32));
    }
    va_end(args);
}

void StringBuilder_Free(StringBuilder& builder)
{
    std::free(builder.text);
    builder = StringBuilder{};
}
