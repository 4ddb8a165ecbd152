#include "data/Buffer_Manager.h"

#include <new>

#include "data/IBuffer.h"
#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/Mutex.h"

namespace {

// The mark of a slot reserved while its buffer is being made.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(uintptr_t(1));

IBuffer** s_pTable = nullptr;
// Beside each slot, the serial number of the buffer in it (0 for none).
// Numbers are handed out once each for the life of the process, so that a
// table emptied at the end of a run starts none of them over.
uint64_t* s_pSerials = nullptr;
uint64_t s_lastSerial = 0;
int32_t s_capacity = 0;

Mutex& AllocLock()
{
    static Mutex s_lock("Buffer_Alloc");
    return s_lock;
}

int32_t ReserveSlot()
{
    for (int32_t i = 0; i < s_capacity; ++i) {
        if (s_pTable[i] == nullptr) {
            s_pTable[i] = kReserved;
            return i;
        }
    }
    const int32_t index = s_capacity;
    const int32_t grown = s_capacity == 0 ? 32 : s_capacity * 2;
    s_pTable = static_cast<IBuffer**>(MEMORY_REALLOC(s_pTable, size_t(grown) * sizeof(IBuffer*)));
    s_pSerials = static_cast<uint64_t*>(MEMORY_REALLOC(s_pSerials, size_t(grown) * sizeof(uint64_t)));
    for (int32_t i = s_capacity; i < grown; ++i) {
        s_pTable[i] = nullptr;
        s_pSerials[i] = 0;
    }
    s_capacity = grown;
    s_pTable[index] = kReserved;
    return index;
}

int32_t AllocSlot()
{
    MutexGuard guard(AllocLock());
    const int32_t index = ReserveSlot();
    s_pSerials[index] = ++s_lastSerial;
    return index;
}

} // namespace

int32_t Buffer_Adopt(IBuffer* buffer)
{
    int32_t index = AllocSlot();
    s_pTable[index] = buffer;
    return index;
}

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment)
{
    if (uint32_t(kind) > uint32_t(eBuffer_VBuffer)) {
        Error_Fatal("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                    "buffer_fast, buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(size, alignment))
                                           : new Buffer_Standard(size, kind, alignment);
    return Buffer_Adopt(buffer);
}

int32_t Buffer_WrapMemory(uint8_t* memory, int32_t size, bool owns)
{
    return Buffer_Adopt(new Buffer_Standard(memory, size, eBuffer_Fixed, 1, owns));
}

IBuffer* Buffer_FromIndex(int32_t index)
{
    if (index < 0 || index >= s_capacity) return nullptr;
    IBuffer* buffer = s_pTable[index];
    return buffer == kReserved ? nullptr : buffer;
}

BufferHandle Buffer_HandleOf(int32_t index)
{
    if (Buffer_FromIndex(index) == nullptr) return {};
    return {index, s_pSerials[index]};
}

IBuffer* Buffer_FromHandle(BufferHandle handle)
{
    IBuffer* buffer = Buffer_FromIndex(handle.index);
    return buffer != nullptr && s_pSerials[handle.index] == handle.serial ? buffer : nullptr;
}

namespace {

void DeleteAt(int32_t index)
{
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) return;
    s_pTable[index] = nullptr;
    s_pSerials[index] = 0;
    delete buffer;
}

} // namespace

void Buffer_FreeIndex(int32_t index)
{
    // A holder such as a buffer sound still reads the bytes: the buffer stays
    // at its index, the game's to delete once nothing holds it.
    if (IBuffer* buffer = Buffer_FromIndex(index); buffer != nullptr && buffer->m_useCount > 0) return;
    DeleteAt(index);
}

void Buffer_FreeAll()
{
    for (int32_t i = 0; i < s_capacity; ++i) DeleteAt(i);
    // The end of a run: the next run starts from an empty table.
    MemoryManager_Free(s_pTable);
    MemoryManager_Free(s_pSerials);
    s_pTable = nullptr;
    s_pSerials = nullptr;
    s_capacity = 0;
}

int32_t Buffer_TableCapacity()
{
    return s_capacity;
}

int32_t Buffer_WriteValue(int32_t index, int32_t type, RValue* value)
{
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) {
        Error_Fatal("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}
