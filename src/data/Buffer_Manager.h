// The table of buffers that game code and the engine reach by index. The
// table owns its buffers; indices are reused lowest first. "Buffer_Alloc"
// guards only the reservation of slots and the growth of the table; reads of
// the table take no lock. Main thread apart from slot reservation.
#pragma once

#include <cstdint>

class IBuffer;
struct RValue;

// A new buffer of the kind (0 to 4) in a new slot; its index, or -1 after the
// fatal error for an unknown kind.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed buffer over the caller's memory (owned by the buffer when `owns`).
int32_t Buffer_WrapMemory(uint8_t* memory, int32_t size, bool owns);
// Takes a buffer made elsewhere into a new slot; its index.
int32_t Buffer_Adopt(IBuffer* buffer);
// The buffer of a valid index, else null.
IBuffer* Buffer_FromIndex(int32_t index);

// One buffer, told apart from any buffer that later takes its index: the
// index with the serial number the buffer was given when it entered the
// table. What holds on to a buffer past the current step (an asynchronous
// load) keeps a handle, so a deleted buffer's successor is never reached.
struct BufferHandle {
    int32_t index = -1;
    uint64_t serial = 0;
};
// The handle of the buffer at a valid index; a handle to nothing otherwise.
BufferHandle Buffer_HandleOf(int32_t index);
// The buffer the handle was taken from while it is still in the table, else null.
IBuffer* Buffer_FromHandle(BufferHandle handle);
// Deletes the buffer of a valid index and frees the slot; nothing for any
// other index, or for a buffer whose use count is above 0 (a buffer sound
// plays its bytes), which stays for the game to delete.
void Buffer_FreeIndex(int32_t index);
// Deletes every buffer, held or not; at shutdown.
void Buffer_FreeAll();
// The table's capacity: 0 until the first buffer, then 32, doubling.
int32_t Buffer_TableCapacity();
// A typed write into the buffer of an index; "Illegal Buffer Index %d" and -1
// for an index that names none.
int32_t Buffer_WriteValue(int32_t index, int32_t type, RValue* value);

// Binds the buffer builtins.
void Function_Buffer_Register();
