// Fuzz target of the MP3 reader: arbitrary bytes decoded whole as the music
// of the legacy sound system. Nothing may read outside the bytes given,
// allocate without bound or loop for ever; what decodes must be whole frames
// of the format reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/Mp3_Decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Mp3Sound sound;
    const bool decoded = Mp3_Decode(data, size, sound);
    if (decoded && (sound.channels < 1 || sound.channels > 2 || sound.rate <= 0 ||
                    sound.samples.size() % size_t(sound.channels) != 0))
        std::abort();
    if (!decoded && (!sound.samples.empty() || sound.problem.empty())) std::abort();
    return 0;
}
