/*
 * Makes, counts and frees the records that string values share. The two creating paths, a copy
 * through RefString_CreateN or a handover through RefString_Adopt, both give the caller a record
 * with count 1. RefString_Dec undoes either one, so an adopted block must come from the memory
 * manager too.
 */
#include "foundation/RefString.h"

#include <cstring>

#include "foundation/MemoryManager.h"

RefString* RefString_CreateN(const char* text, int32_t length)
{
    RefString* record = new RefString{nullptr, 1, 0};
    // Returns before the length is used, so a record without text has length 0 whatever was
    // passed.
    if (text == nullptr) return record;
    if (length < 0) length = 0;
    MemoryManager_PushTag("string copy");
    // Widened before the 1 is added, so the largest int32_t length cannot overflow; 5 bytes of
    // text take a block of 6.
    char* copy = static_cast<char*>(MEMORY_ALLOC(size_t(length) + 1));
    MemoryManager_PopTag();
    std::memcpy(copy, text, size_t(length));
    copy[length] = '\0';
    record->text = copy;
    record->length = length;
    return record;
}

RefString* RefString_Adopt(char* block, int32_t length)
{
    return new RefString{block, 1, block != nullptr ? length : 0};
}

RefString* RefString_Create(const char* text)
{
    return RefString_CreateN(text, text != nullptr ? int32_t(std::strlen(text)) : 0);
}

void RefString_Inc(RefString* record)
{
    if (record == nullptr) return;
    RefLock_Enter();
    ++record->count;
    RefLock_Leave();
}

void RefString_Dec(RefString* record)
{
    if (record == nullptr) return;
    RefLock_Enter();
    bool last = --record->count <= 0;
    RefLock_Leave();
    if (!last) return;
    MemoryManager_Free(record->text);
    record->text = nullptr;
    record->length = 0;
    delete record;
}

RefString* RefString_Release(RefString* record)
{
    RefString_Dec(record);
    return nullptr;
}
