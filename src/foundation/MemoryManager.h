// The runtime's allocator. Blocks of 1 to 256 bytes and of exactly 16384 bytes
// come from fixed-size pools (CBucket) whose pages live for the whole process;
// every other block is a tracked process-heap block behind a 16-byte guarded
// header. Every call names its caller's source file and line. Thread-safe: one
// lock, "MemoryManagerMutex", the innermost lock of the runtime.
#pragma once

#include <cstddef>
#include <cstdint>

void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
void* MemoryManager_Realloc(void* block, size_t size, const char* file, int line);
void* MemoryManager_ReallocPtr(void** block, size_t size, const char* file, int line);
void MemoryManager_Free(void* block);
void MemoryManager_FreeThunk(void* block);
bool MemoryManager_IsTracked(const void* block);
void MemoryManager_DumpTotal();
void MemoryManager_PushTag(const char* label);
void MemoryManager_PopTag();
void MemoryManager_Init();
// The calling thread's stack as text (process heap, free with std::free).
char* MemoryManager_Backtrace();

// The bytes requested by the tracked blocks in use (pool blocks are not counted).
size_t MemoryManager_UsedBytes();
// How many reallocations moved a block into a larger one (copying it), since
// the process began: what tests and benches read to see that a buffer grown
// step by step grows geometrically.
size_t MemoryManager_MovedBlockCount();
// The block size of the registered pool that owns the block, 0 for any other.
int MemoryManager_PoolBlockSize(const void* block);

// The process's answer to a failed allocation: "Out of Memory!" box (unless
// headless), the size on standard output, and the end of the process with
// exit code -1. Install makes the same answer, without a size, the handler of
// a failed `new` that reaches it.
[[noreturn]] void MemoryManager_OutOfMemory(size_t size);
void MemoryManager_InstallOutOfMemoryHandler();

// Whether the runtime's own operator new is built: it answers a failed `new`
// with MemoryManager_OutOfMemory and the size asked for (the standard one
// calls its handler without the size). Not with the address sanitizer, whose
// allocator reports a failed request with its size itself.
#if defined(__SANITIZE_ADDRESS__)
#define ORBIT_MEMORY_OWNS_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIT_MEMORY_OWNS_NEW 0
#endif
#endif
#ifndef ORBIT_MEMORY_OWNS_NEW
#define ORBIT_MEMORY_OWNS_NEW 1
#endif
constexpr bool kMemoryManagerOwnsNew = ORBIT_MEMORY_OWNS_NEW;

// The exit code of the process when a block the allocator never handed out is
// reallocated: the caller's pointer is corrupt and nothing sound can follow.
constexpr int kMemoryManagerBadReallocExitCode = 3;

// Forwarders of the compiled game code and the value code.
void* Mem_Alloc(size_t size);
void* Mem_Realloc(void* block, size_t size);
void Mem_Free(void* block);

#define MEMORY_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MEMORY_ALLOC_CLEAR(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEMORY_REALLOC(block, size) MemoryManager_Realloc((block), (size), __FILE__, __LINE__)
