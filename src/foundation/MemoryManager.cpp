#include "foundation/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "foundation/CBucket.h"
#include "foundation/Console.h"
#include "foundation/Mutex.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

int g_BucketBlocksChecked = 0;
bool g_BucketCorrupted = false;

namespace {

// In front of every tracked block; keeps the caller's block 16-byte aligned.
struct TrackedHeader {
    uint32_t size;
    uint32_t guard1;
    uint32_t guard2;
    uint32_t zero;
};
static_assert(sizeof(TrackedHeader) == 16);

constexpr uint32_t kGuard1 = 0xdeadc0de;
constexpr uint32_t kGuard2 = 0xbaadb00b;
// The header's size word is 32 bits wide.
constexpr size_t kMaxTrackedSize = UINT32_MAX - sizeof(TrackedHeader);

constexpr size_t kLargestSmallClass = 256;
constexpr size_t kPageBlockClass = 16384;
constexpr int kRegistryInitialPairs = 16;

// Every global here is constant-initialised and trivially destructible: the
// allocator serves initialisers that run before any constructor and exit
// routines that run after the last destructor.
constinit CBucket<8, 131072, 1> s_pool8;
constinit CBucket<16, 262144, 1> s_pool16;
constinit CBucket<32, 262144, 1> s_pool32;
constinit CBucket<64, 524288, 1> s_pool64;
constinit CBucket<128, 524288, 1> s_pool128;
constinit CBucket<256, 1048576, 1> s_pool256;
constinit CBucket<16384, 262144, 1> s_pool16384;

bool s_poolsEnabled = false;
bool s_poolsSetUp = false;
size_t s_usedBytes = 0;
size_t s_movedBlocks = 0;

// The registered pages: pairs (first byte, last byte), sorted by first byte.
uintptr_t* s_pRegistry = nullptr;
int s_registryPairs = 0;
int s_registryCapacity = 0; // in pairs

// Made on first use and kept for the life of the process.
Mutex& MemoryManagerMutex()
{
    static Mutex* s_pMutex = new Mutex("MemoryManagerMutex");
    return *s_pMutex;
}

// The addresses handed out as tracked blocks. A pointer is only read as a
// tracked block once it is found here, so checking a foreign pointer never
// reads memory in front of it. The addresses are kept inverted: a leak
// checker that scans memory for pointers must not take this set for an owner
// of every block and stop reporting the ones the runtime loses. Uses the
// process heap, never the pools.
std::unordered_set<uintptr_t>& TrackedBlocks()
{
    static auto* s_pBlocks = new std::unordered_set<uintptr_t>();
    return *s_pBlocks;
}

uintptr_t TrackedKey(const void* block)
{
    return ~reinterpret_cast<uintptr_t>(block);
}

void* HeapAlloc(size_t size)
{
    void* memory = std::malloc(size);
    if (memory == nullptr) MemoryManager_OutOfMemory(size);
    return memory;
}

void SetUpPools()
{
    s_pRegistry = static_cast<uintptr_t*>(HeapAlloc(kRegistryInitialPairs * 2 * sizeof(uintptr_t)));
    s_registryCapacity = kRegistryInitialPairs;
    s_registryPairs = 0;
    s_pool8.Reset();
    s_pool16.Reset();
    s_pool32.Reset();
    s_pool64.Reset();
    s_pool128.Reset();
    s_pool256.Reset();
    s_pool16384.Reset();
    s_poolsSetUp = true;
}

// A block from the pool of the size class and that pool's block size, or null
// when no pool serves the size.
void* PoolAlloc(size_t size, size_t& blockSize)
{
    if (!s_poolsEnabled || (size > kLargestSmallClass && size != kPageBlockClass)) return nullptr;
    if (!s_poolsSetUp) SetUpPools();
    if (size == kPageBlockClass) {
        blockSize = kPageBlockClass;
        return s_pool16384.Alloc();
    }
    // 1..8 -> 0, 9..16 -> 1, ... 129..256 -> 5
    int sizeClass = std::max(int(std::bit_width(size - 1)), 3) - 3;
    blockSize = size_t(8) << sizeClass;
    switch (sizeClass) {
    case 0:
        return s_pool8.Alloc();
    case 1:
        return s_pool16.Alloc();
    case 2:
        return s_pool32.Alloc();
    case 3:
        return s_pool64.Alloc();
    case 4:
        return s_pool128.Alloc();
    default:
        return s_pool256.Alloc();
    }
}

// The registered pool whose page holds the address, or null.
CBucketBase* FindPool(const void* block)
{
    if (s_pRegistry == nullptr) return nullptr;
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uintptr_t* words = s_pRegistry;
    uintptr_t* end = words + 2 * s_registryPairs;
    // The first word not below the address is a page's last byte exactly when
    // the address lies inside that page.
    uintptr_t* found = std::lower_bound(words, end, address);
    if (found == end || (found - words) % 2 == 0) return nullptr;
    return reinterpret_cast<CBucketPageHead*>(found[-1])->pOwner;
}

bool IsTrackedLocked(const void* block)
{
    if (TrackedBlocks().count(TrackedKey(block)) == 0) return false;
    const TrackedHeader* header = static_cast<const TrackedHeader*>(block) - 1;
    return header->guard1 == kGuard1 && header->guard2 == kGuard2;
}

void* AllocLocked(size_t size, bool clear)
{
    size_t blockSize = 0;
    if (void* block = PoolAlloc(size, blockSize)) {
        if (clear) std::memset(block, 0, blockSize);
        return block;
    }
    if (size > kMaxTrackedSize) MemoryManager_OutOfMemory(size);
    TrackedHeader* header = static_cast<TrackedHeader*>(HeapAlloc(size + sizeof(TrackedHeader)));
    *header = TrackedHeader{uint32_t(size), kGuard1, kGuard2, 0};
    void* block = header + 1;
    TrackedBlocks().insert(TrackedKey(block));
    s_usedBytes += size;
    if (clear) std::memset(block, 0, size);
    return block;
}

// The size the block can hold, or 0 when the allocator did not hand it out.
size_t BlockCapacityLocked(const void* block)
{
    if (CBucketBase* pool = FindPool(block)) return size_t(pool->BlockSize());
    if (IsTrackedLocked(block)) return (static_cast<const TrackedHeader*>(block) - 1)->size;
    return 0;
}

// False when the allocator did not hand the block out.
bool FreeLocked(void* block)
{
    if (CBucketBase* pool = FindPool(block)) return pool->Free(block);
    if (!IsTrackedLocked(block)) return false;
    TrackedHeader* header = static_cast<TrackedHeader*>(block) - 1;
    s_usedBytes -= header->size;
    TrackedBlocks().erase(TrackedKey(block));
    std::free(header);
    return true;
}

[[noreturn]] void OutOfMemoryExit(const char* line)
{
    if (!g_Headless) Platform_MessageBox("Fatal Memory Error", "Out of Memory!");
    std::fputs(line, stdout);
    std::fflush(stdout);
    Platform_Exit(-1);
}

void OutOfMemoryNewHandler()
{
    // The standard `new` does not tell its handler how much it asked for.
    OutOfMemoryExit("Out of Memory allocating a block of a size not given\n");
}

} // namespace

void MemoryManager_RegisterPage(void* page, size_t size)
{
    if (s_registryPairs + 1 >= s_registryCapacity) {
        int capacity = s_registryCapacity * 3 / 2;
        void* grown = std::realloc(s_pRegistry, size_t(capacity) * 2 * sizeof(uintptr_t));
        if (grown == nullptr) MemoryManager_OutOfMemory(size_t(capacity) * 2 * sizeof(uintptr_t));
        s_pRegistry = static_cast<uintptr_t*>(grown);
        s_registryCapacity = capacity;
    }
    uintptr_t first = reinterpret_cast<uintptr_t>(page);
    uintptr_t* words = s_pRegistry;
    uintptr_t* end = words + 2 * s_registryPairs;
    uintptr_t* at = std::lower_bound(words, end, first); // pages never overlap: lands on a pair
    std::memmove(at + 2, at, size_t(end - at) * sizeof(uintptr_t));
    at[0] = first;
    at[1] = first + size - 1;
    ++s_registryPairs;
}

void* MemoryManager_Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear)
{
    if (size == 0) return nullptr;
    MutexGuard guard(MemoryManagerMutex());
    return AllocLocked(size, clear);
}

void MemoryManager_Free(void* block)
{
    if (block == nullptr) return;
    bool freed;
    {
        MutexGuard guard(MemoryManagerMutex());
        freed = FreeLocked(block);
    }
    // Not ours: handing it to the heap could corrupt it, so leave it be.
    if (!freed)
        g_pDebugConsole->Output(
            "MemoryManager_Free: ignoring %p, a block the allocator did not hand out\n", block);
}

void MemoryManager_FreeThunk(void* block)
{
    MemoryManager_Free(block);
}

void* MemoryManager_Realloc(void* block, size_t size, const char* file, int line)
{
    if (block == nullptr) return MemoryManager_Alloc(size, file, line, true);
    {
        MutexGuard guard(MemoryManagerMutex());
        size_t capacity = BlockCapacityLocked(block);
        if (capacity != 0) {
            // Blocks never shrink.
            if (capacity >= size) return block;
            void* grown = AllocLocked(size, true);
            std::memcpy(grown, block, capacity);
            FreeLocked(block);
            ++s_movedBlocks;
            return grown;
        }
    }
    // The caller's pointer is corrupt; carrying on would spread the damage.
    g_pDebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
    Platform_Exit(kMemoryManagerBadReallocExitCode);
}

void* MemoryManager_ReallocPtr(void** block, size_t size, const char* file, int line)
{
    *block = MemoryManager_Realloc(*block, size, file, line);
    return *block;
}

bool MemoryManager_IsTracked(const void* block)
{
    if (block == nullptr) return false;
    MutexGuard guard(MemoryManagerMutex());
    return IsTrackedLocked(block);
}

size_t MemoryManager_UsedBytes()
{
    MutexGuard guard(MemoryManagerMutex());
    return s_usedBytes;
}

size_t MemoryManager_MovedBlockCount()
{
    MutexGuard guard(MemoryManagerMutex());
    return s_movedBlocks;
}

int MemoryManager_PoolBlockSize(const void* block)
{
    MutexGuard guard(MemoryManagerMutex());
    CBucketBase* pool = FindPool(block);
    return pool != nullptr ? pool->BlockSize() : 0;
}

void MemoryManager_DumpTotal()
{
    size_t used = MemoryManager_UsedBytes();
    g_pDebugConsole->Output("Total memory used = %d(0x%08lx) bytes\n", int(used),
                            static_cast<unsigned long>(used));
}

void MemoryManager_PushTag(const char* /*label*/) {}

void MemoryManager_PopTag() {}

void MemoryManager_Init()
{
    MutexGuard guard(MemoryManagerMutex());
    s_poolsEnabled = true;
}

char* MemoryManager_Backtrace()
{
    constexpr size_t kMaxFrames = 100;
    void* frames[kMaxFrames];
    size_t count = Platform_CaptureBackTrace(frames, kMaxFrames, 1); // leave this function out

    std::string text;
    char line[64];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof(line), "%i: ", int(count - 1 - i));
        text += line;
        text += Platform_SymbolName(frames[i]);
        std::snprintf(line, sizeof(line), " - 0x%" PRIXPTR "\r\n",
                      reinterpret_cast<uintptr_t>(frames[i]));
        text += line;
    }
    char* result = static_cast<char*>(HeapAlloc(text.size() + 1));
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

void MemoryManager_OutOfMemory(size_t size)
{
    char line[64];
    std::snprintf(line, sizeof(line), "Out of Memory allocating %zu bytes\n", size);
    OutOfMemoryExit(line);
}

void MemoryManager_InstallOutOfMemoryHandler()
{
    std::set_new_handler(OutOfMemoryNewHandler);
}

void* Mem_Alloc(size_t size)
{
    return MemoryManager_Alloc(size, __FILE__, __LINE__, false);
}

void* Mem_Realloc(void* block, size_t size)
{
    return MemoryManager_Realloc(block, size, __FILE__, __LINE__);
}

void Mem_Free(void* block)
{
    MemoryManager_Free(block);
}

// The runtime's operator new (kMemoryManagerOwnsNew): a failed request ends the
// process with the size it asked for. Every replaceable form of new and delete
// is the runtime's, over malloc and free: a form left to the standard library
// would pair its own new or delete with ours, which a checker of the heap (a
// plain valgrind run) reports at every delete. The array, sized and no-throw
// forms come through the plain and the aligned ones, as the library's do.
// Weak, so that a test program that counts its own allocations may put its
// own in their place.
#if ORBIT_MEMORY_OWNS_NEW
__attribute__((weak)) void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    MemoryManager_OutOfMemory(size);
}

__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t alignment)
{
    void* block = nullptr;
    const size_t align = std::max(size_t(alignment), sizeof(void*));
    if (posix_memalign(&block, align, size != 0 ? size : 1) == 0) return block;
    MemoryManager_OutOfMemory(size);
}

__attribute__((weak)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t alignment,
                                         const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

__attribute__((weak)) void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

__attribute__((weak)) void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

__attribute__((weak)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

__attribute__((weak)) void* operator new[](std::size_t size, std::align_val_t alignment,
                                           const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, alignment, tag);
}

__attribute__((weak)) void operator delete(void* block) noexcept
{
    std::free(block);
}

__attribute__((weak)) void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

__attribute__((weak)) void operator delete(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

__attribute__((weak)) void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
    ::operator delete(block, alignment);
}

__attribute__((weak)) void operator delete(void* block, const std::nothrow_t&) noexcept
{
    ::operator delete(block);
}

__attribute__((weak)) void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    ::operator delete(block, alignment);
}

__attribute__((weak)) void operator delete[](void* block) noexcept
{
    ::operator delete(block);
}

__attribute__((weak)) void operator delete[](void* block, std::align_val_t alignment) noexcept
{
    ::operator delete(block, alignment);
}

__attribute__((weak)) void operator delete[](void* block, std::size_t) noexcept
{
    ::operator delete[](block);
}

__attribute__((weak)) void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept
{
    ::operator delete[](block, alignment);
}

__attribute__((weak)) void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    ::operator delete[](block);
}

__attribute__((weak)) void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    ::operator delete[](block, alignment);
}
#endif
