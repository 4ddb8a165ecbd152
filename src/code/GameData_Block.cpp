/*
 * Remembers the address and size of one memory block and tells whether a pointer falls inside it.
 */
#include "code/GameData_Block.h"

namespace {

const uint8_t* s_pBase = nullptr;
size_t s_size = 0;

} // namespace

void GameData_SetBlock(const void* base, size_t size)
{
    s_pBase = static_cast<const uint8_t*>(base);
    s_size = base != nullptr ? size : 0;
}

const uint8_t* GameData_Base()
{
    return s_pBase;
}

size_t GameData_Size()
{
    return s_size;
}

bool GameData_ContainsPointer(const void* address)
{
    // Compared as integers: the address may belong to any other block.
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t base = reinterpret_cast<uintptr_t>(s_pBase);
    // Comparing the distance from the base avoids an overflow in base + size; the end address
    // itself is outside.
    return s_pBase != nullptr && at >= base && at - base < s_size;
}
