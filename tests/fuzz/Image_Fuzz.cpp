// Fuzz target of the picture decoders (PNG, JPEG and GIF, told apart by their
// first bytes) over arbitrary bytes: a picture is decoded whole or refused,
// and nothing is read outside the input or leaked.
#include <cstddef>
#include <cstdint>

#include "draw/Image_File.h"
#include "foundation/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;

    DecodedImage image;
    if (Image_Decode(data, size, image) &&
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
    return 0;
}
