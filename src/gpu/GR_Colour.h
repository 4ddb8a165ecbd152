// The device's vertex colour: a 32-bit word with alpha in the top byte and
// blue in the low byte (0xAARRGGBB), made from the engine colour, which keeps
// red in the low byte. Pure.
#pragma once

#include <cstdint>

// Engine colour and alpha byte -> vertex colour; only the low 24 bits of the
// colour are used.
uint32_t GR_ColourAlphaToARGB(uint32_t colour, uint32_t alphaByte);
