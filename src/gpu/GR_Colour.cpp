/*
 * Swaps red and blue: 0x0000FF with alpha 0x80 becomes 0x80FF0000.
 */
#include "gpu/GR_Colour.h"

uint32_t GR_ColourAlphaToARGB(uint32_t colour, uint32_t alphaByte)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF) | alphaByte << 24;
}
