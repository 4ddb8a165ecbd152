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

// Forwarders of the compiled game code and the value code.
void* Mem_Alloc(size_t size);
void* Mem_Realloc(void* block, size_t size);
void Mem_Free(void* block);

#define MEMORY_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MEMORY_ALLOC_CLEAR(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEMORY_REALLOC(block, size) MemoryManager_Realloc((block), (size), __FILE__, __LINE__)
