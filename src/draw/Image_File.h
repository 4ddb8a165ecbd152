// Writing an image to a file.
#pragma once

#include <cstdint>
#include <string>

// Writes width × height pixels of 8-bit RGBA, row by row from the top, as a
// PNG file; false when the file cannot be written.
bool Image_WritePNG(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height);
