/*
 * Checks the game allocator from the outside: which size gets which kind of block, the header and
 * usage counter of tracked blocks, reallocation, reuse order, threads, a bare CBucket pool and the
 * replaced operators new and delete. Tests of the fatal paths use a fixture whose hooks turn the
 * end of the process into a thrown ProcessExit, so that a test can catch it and go on to look at
 * the state left behind. The pools and the usage counter belong to the whole process, so tests
 * compare the counter with a reading taken first, not with zero.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CBucket.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Process.h"

namespace {

class CapturingConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        // vsnprintf cuts a longer message at 511 characters and still terminates it, so the append
        // below cannot run past the array.
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        // Output accumulates over calls, so a test that looks for the text of one call has to
        // clear the string first.
        text += line;
    }

    std::string text;
};

// Thrown by the exit hook so that a test sees the end of the process.
struct ProcessExit {
    int code;
};

// Catches the debug console, the message box and the end of the process.
class MemoryManagerFatal : public testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before anything is replaced, since TearDown restores from these
        // two members.
        m_savedConsole = g_pDebugConsole;
        m_savedHeadless = g_Headless;
        g_pDebugConsole = &m_console;
        // The string is static and outlives each fixture object, so text from an earlier test
        // would still be in it.
        s_boxes.clear();
        // The hook leaves by exception instead of returning, so the allocator's frames are unwound
        // from wherever it ended the process. That is why tests follow up with
        // AllocFreeOnAnotherThread.
        Platform_SetExitHook([](int code) { throw ProcessExit{code}; });
        Platform_SetMessageBoxHook([](const char* title, const char* text) {
            s_boxes += std::string(title) + ": " + text + "\n";
        });
    }

    void TearDown() override
    {
        Platform_SetExitHook(nullptr);
        Platform_SetMessageBoxHook(nullptr);
        // m_console dies with the fixture, so the global must stop pointing at it here.
        g_pDebugConsole = m_savedConsole;
        g_Headless = m_savedHeadless;
    }

    CapturingConsole m_console;
    // Static so that the message box lambda can reach it without capturing the fixture. It gets
    // one "title: text" line per box.
    static inline std::string s_boxes;

private:
    tagIConsole* m_savedConsole = nullptr;
    bool m_savedHeadless = false;
};

// Runs an allocator call on another thread: it only returns if the lock was
// released when the call before it unwound.
void AllocFreeOnAnotherThread()
{
    // The other thread matters because a recursive lock would let the same thread in again. A lock
    // still held shows up as a hang in join, not as a failed expectation.
    std::thread other([] { MemoryManager_Free(MEMORY_ALLOC(1000)); });
    other.join();
}

} // namespace

TEST(MemoryManager, SizeSelectsPoolOrTrackedBlock)
{
    // The sizes sit on both sides of the class limits: 8 fits the 8-byte pool and 9 moves up to
    // 16, 256 is the last small pool size and 257 is tracked. 16384 has a pool of its own that is
    // not rounded up to, so 16383 stays tracked.
    struct Case {
        size_t size;
        int poolBlock; // 0: a tracked block
    } cases[] = {
        {1, 8},     {8, 8},     {9, 16},  {17, 32},   {33, 64},       {65, 128},
        {129, 256}, {256, 256}, {257, 0}, {16383, 0}, {16384, 16384}, {16385, 0},
    };
    // A request for nothing gives null, so there is no block to free.
    EXPECT_EQ(MEMORY_ALLOC(0), nullptr);
    for (const Case& c : cases) {
        void* block = MEMORY_ALLOC(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(MemoryManager_PoolBlockSize(block), c.poolBlock) << c.size;
        EXPECT_EQ(MemoryManager_IsTracked(block), c.poolBlock == 0) << c.size;
        if (c.poolBlock == 0) {
            // The user's bytes start 16 bytes after the start of the header, so a header of
            // another size could break this alignment.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << c.size;
        }
        std::memset(block, 0x5a, c.size); // the whole size is usable
        MemoryManager_Free(block);
    }
}

TEST(MemoryManager, TrackedHeaderAndUsageCounter)
{
    size_t before = MemoryManager_UsedBytes();
    void* block = MEMORY_ALLOC(1000);
    // Four 32-bit words, 16 bytes, lie directly in front of a tracked block. The first holds the
    // requested size, which is why a request of 4 GiB or more cannot be described by it.
    const uint32_t* header = static_cast<const uint32_t*>(block) - 4;
    EXPECT_EQ(header[0], 1000u);
    EXPECT_EQ(header[1], 0xdeadc0deu);
    EXPECT_EQ(header[2], 0xbaadb00bu);
    EXPECT_EQ(header[3], 0u);
    // The counter takes the requested 1000 bytes, not 1016 with the header.
    EXPECT_EQ(MemoryManager_UsedBytes(), before + 1000);

    void* small = MEMORY_ALLOC(100);
    EXPECT_EQ(MemoryManager_UsedBytes(), before + 1000) << "pool blocks are not counted";
    MemoryManager_Free(small);

    MemoryManager_Free(block);
    EXPECT_EQ(MemoryManager_UsedBytes(), before);
}

TEST(MemoryManager, ClearZeroesReusedBlocks)
{
    // A freed block comes back next, with its old content unless cleared; a
    // cleared pool block is zero over its whole block size.
    for (size_t size : {size_t(5), size_t(200), size_t(16384)}) {
        void* dirty = MEMORY_ALLOC(size);
        // The span is the pool's block size, not the request: 5 gives 8, 200 gives 256 and 16384
        // stays as it is. For the request of 5 the check below therefore covers three bytes beyond
        // it.
        size_t span = MemoryManager_PoolBlockSize(dirty);
        std::memset(dirty, 0xab, span);
        MemoryManager_Free(dirty);
        unsigned char* block = static_cast<unsigned char*>(MEMORY_ALLOC_CLEAR(size));
        // Only the same block coming back proves the clearing, since a different one might have
        // been zero already.
        ASSERT_EQ(block, dirty) << size;
        for (size_t i = 0; i < span; ++i)
            ASSERT_EQ(block[i], 0) << size << " byte " << i;
        MemoryManager_Free(block);
    }
    // 5000 has no pool, so this covers the tracked path, where just the requested bytes are
    // checked.
    unsigned char* tracked = static_cast<unsigned char*>(MEMORY_ALLOC_CLEAR(5000));
    for (size_t i = 0; i < 5000; ++i)
        ASSERT_EQ(tracked[i], 0) << "byte " << i;
    MemoryManager_Free(tracked);
}

TEST(MemoryManager, ReallocNeverShrinksAndZeroFillsGrowth)
{
    // The request fills its 8-byte pool block exactly, so any growth has to move it.
    unsigned char* block = static_cast<unsigned char*>(MEMORY_ALLOC(8));
    std::memcpy(block, "ABCDEFGH", 8);
    // Asking for less returns the same pointer, and a size of 0 does so too: it does not free the
    // block as C's realloc may.
    EXPECT_EQ(MEMORY_REALLOC(block, 6), block);
    EXPECT_EQ(MEMORY_REALLOC(block, 0), block);

    // 20 bytes do not fit in 8, so the content moves to a 32-byte block. The first 8 bytes are
    // copied and bytes 8 to 19 must read as zero; the old pointer is dead from here on.
    unsigned char* grown = static_cast<unsigned char*>(MEMORY_REALLOC(block, 20));
    EXPECT_NE(grown, block);
    EXPECT_EQ(MemoryManager_PoolBlockSize(grown), 32);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ(grown[i], 0) << "byte " << i;

    // Pool block to tracked block, then tracked to a larger tracked block.
    size_t before = MemoryManager_UsedBytes();
    // ReallocPtr stores the new address in the variable and returns it as well. EXPECT_EQ takes
    // its arguments by reference, so the second one is read after the call has updated it.
    void* large = grown;
    EXPECT_EQ(MemoryManager_ReallocPtr(&large, 300, __FILE__, __LINE__), large);
    EXPECT_TRUE(MemoryManager_IsTracked(large));
    // The old pool block was never counted, so the counter rises by the full 300.
    EXPECT_EQ(MemoryManager_UsedBytes(), before + 300);
    // The non-zero fill tells copied bytes from zeroed ones after the next growth: 0x11 up to byte
    // 299, zero from byte 300.
    std::memset(large, 0x11, 300);
    large = MEMORY_REALLOC(large, 1000);
    // The old 300 bytes are taken off when the new block is counted; otherwise this would be 1300
    // more than before.
    EXPECT_EQ(MemoryManager_UsedBytes(), before + 1000);
    const unsigned char* bytes = static_cast<const unsigned char*>(large);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[299], 0x11);
    for (int i = 300; i < 1000; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    MemoryManager_Free(large);
    EXPECT_EQ(MemoryManager_UsedBytes(), before);

    // A null block with size 0 stays null, while null with a real size acts as a clearing
    // allocation.
    EXPECT_EQ(MEMORY_REALLOC(nullptr, 0), nullptr);
    unsigned char* fresh = static_cast<unsigned char*>(MEMORY_REALLOC(nullptr, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fresh[i], 0) << "byte " << i;
    MemoryManager_Free(fresh);
}

TEST(MemoryManager, FreedBlockIsReusedFirst)
{
    // 24-byte requests come from the 32-byte pool. The blocks are freed in the order they were
    // taken, so the last one ends up at the head of the free list and is the next to be handed
    // out.
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(MEMORY_ALLOC(24));
    for (void* block : blocks)
        MemoryManager_Free(block);
    void* next = MEMORY_ALLOC(24);
    EXPECT_EQ(next, blocks.back());
    MemoryManager_Free(next);
}

TEST(MemoryManager, DumpTotalWritesTheUsageCounter)
{
    CapturingConsole console;
    // This test has no fixture to restore the console, and the capturing one is a local. Nothing
    // before the restore may return early, or the global would be left pointing at a dead object.
    tagIConsole* saved = g_pDebugConsole;
    g_pDebugConsole = &console;
    void* block = MEMORY_ALLOC(4096);
    // Read while the block is still live, because the dump prints the counter as it is at that
    // moment.
    size_t used = MemoryManager_UsedBytes();
    MemoryManager_DumpTotal();
    MemoryManager_Free(block);
    g_pDebugConsole = saved;

    // The same number is printed twice, in decimal and in hex padded to eight digits: a total of
    // 4096 would read "4096(0x00001000)".
    char expected[80];
    std::snprintf(expected, sizeof(expected), "Total memory used = %d(0x%08lx) bytes\n", int(used),
                  static_cast<unsigned long>(used));
    EXPECT_EQ(console.text, expected);
}

TEST(MemoryManager, BacktraceCountsFramesDownToZero)
{
    // The text comes from the C heap and is released with std::free, not MemoryManager_Free. It is
    // copied first so that a failing assertion further down leaks nothing.
    char* text = MemoryManager_Backtrace();
    ASSERT_NE(text, nullptr);
    std::string trace(text);
    std::free(text);

    ASSERT_FALSE(trace.empty());
    std::vector<std::string> lines;
    for (size_t start = 0; start < trace.size();) {
        size_t end = trace.find("\r\n", start);
        // Has to be an ASSERT: with no CR LF left, end would be npos and the next start would wrap
        // round to 1.
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(trace.substr(start, end - start));
        start = end + 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // Frames are numbered downwards, so three lines start with "2: ", "1: " and "0: ".
        // Searching backwards from position 0 can match only at the start of the line.
        std::string prefix = std::to_string(lines.size() - 1 - i) + ": ";
        EXPECT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(" - 0x"), std::string::npos) << lines[i];
    }
}

TEST(MemoryManager, ConcurrentAllocAndFreeStayConsistent)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    // The list mixes both kinds of block: 300 and 2000 are tracked, the others come from six
    // different pools, so threads contend for the pools and for the tracked bookkeeping together.
    const size_t sizes[] = {3, 24, 100, 256, 300, 16384, 2000, 16};
    size_t before = MemoryManager_UsedBytes();
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // no atomics are needed.
    int failures[kThreads] = {};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference, which holds only because the threads are joined before those
        // locals go away.
        threads.emplace_back([&, t] {
            struct Live {
                unsigned char* block;
                size_t size;
            };
            // Two allocations to one free make the list grow by one every two rounds. Once a push
            // takes it to 65, each round frees one, so it stays at 64.
            std::vector<Live> live;
            // Tags run from 0x10 to 0x13, one per thread, so a block handed to two threads at once
            // shows a foreign byte.
            unsigned char tag = static_cast<unsigned char>(0x10 + t);
            for (int round = 0; round < kRounds; ++round) {
                // Adding the thread index shifts each thread by one place in the list, so in the
                // same round they ask for different sizes.
                size_t size = sizes[(round + t) % std::size(sizes)];
                auto* block = static_cast<unsigned char*>(MEMORY_ALLOC(size));
                std::memset(block, tag, size);
                live.push_back({block, size});
                // Free every other round, oldest first, checking nobody else wrote.
                if (round % 2 == 1 || live.size() > 64) {
                    Live old = live.front();
                    live.erase(live.begin());
                    for (size_t i = 0; i < old.size; ++i)
                        if (old.block[i] != tag) {
                            // One failure is counted per damaged block, however many bytes are
                            // wrong.
                            ++failures[t];
                            break;
                        }
                    MemoryManager_Free(old.block);
                }
            }
            // What is still live must go back too, or the usage counter could not return to its
            // starting value.
            for (const Live& rest : live)
                MemoryManager_Free(rest.block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(MemoryManager_UsedBytes(), before);
}

TEST(CBucket, FreshPageIsFilledAndHandedOutFromTheTop)
{
    // Static: a pool's pages live for the whole process.
    static CBucket<64, 4096, 0> s_bucket;
    constexpr int kBlocks = CBucket<64, 4096, 0>::kBlocksPerPage;
    // A 4096-byte page would hold 64 blocks of 64 bytes, yet it yields one fewer.
    static_assert(kBlocks == 63);
    // A run of this test before this one in the program left free blocks on
    // its pages: taken first, so that those below come from a fresh page.
    while (s_bucket.FreeCount() > 0) s_bucket.Alloc();
    // Taken after the loop above, whose allocations count as handed out as well and are never
    // returned.
    const int32_t handedOut = s_bucket.HandedOut();

    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(static_cast<char*>(s_bucket.Alloc()));
    EXPECT_EQ(s_bucket.HandedOut(), handedOut + kBlocks);
    EXPECT_EQ(s_bucket.FreeCount(), 0);

    for (int i = 0; i < kBlocks; ++i) {
        char* block = blocks[size_t(i)];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << "block " << i;
        if (i > 0) {
            // Blocks come from the top of the page downwards, each 64 bytes below the one before.
            EXPECT_EQ(block, blocks[size_t(i) - 1] - 64) << "block " << i;
        }
        // The first word still holds the free-list link to the block below.
        void* link = *reinterpret_cast<void**>(block);
        // Handing a block out does not clear its link. Block 0 still points to block 1, and so on
        // down to block 62, the last on the page, whose link is null.
        EXPECT_EQ(link, i + 1 < kBlocks ? blocks[size_t(i) + 1] : nullptr) << "block " << i;
        // Starts behind the link, which has overwritten the fill in the first pointer-sized bytes.
        for (int b = int(sizeof(void*)); b < 64; ++b)
            ASSERT_EQ(block[b], 'x') << "block " << i << " byte " << b;
    }

    // LIFO reuse; a private pool refuses a block of no page of its own.
    EXPECT_TRUE(s_bucket.Free(blocks[5]));
    // Block 9 is freed after block 5 and so must come back before it.
    EXPECT_TRUE(s_bucket.Free(blocks[9]));
    int foreign = 0;
    EXPECT_FALSE(s_bucket.Free(&foreign));
    // The refused pointer did not get onto the free list: two blocks were freed and two are
    // counted.
    EXPECT_EQ(s_bucket.FreeCount(), 2);

    // The global is a running count over all validations, so only its increase means anything: one
    // for each of the two free blocks.
    int checked = g_BucketBlocksChecked;
    s_bucket.Validate();
    EXPECT_EQ(g_BucketBlocksChecked, checked + 2);
    EXPECT_FALSE(g_BucketCorrupted);

    EXPECT_EQ(s_bucket.Alloc(), blocks[9]);
    EXPECT_EQ(s_bucket.Alloc(), blocks[5]);
    // The two allocations above emptied the free list, so this one has to add a page. Taking one
    // of its 63 blocks leaves 62 free.
    char* onNewPage = static_cast<char*>(s_bucket.Alloc());
    EXPECT_TRUE(s_bucket.Owns(onNewPage));
    EXPECT_EQ(s_bucket.FreeCount(), kBlocks - 1);
}

TEST_F(MemoryManagerFatal, FreeingAForeignPointerIsLoggedAndIgnored)
{
    // Null is accepted silently, while other pointers the allocator does not know are logged.
    MemoryManager_Free(nullptr);
    EXPECT_EQ(m_console.text, "");

    size_t before = MemoryManager_UsedBytes();
    // Too small to have a header in front: reading one would leave the block.
    char* heap = static_cast<char*>(std::malloc(4));
    int onStack = 0;
    for (void* foreign : {static_cast<void*>(heap), static_cast<void*>(&onStack)}) {
        // Cleared for each pointer, so that the message found below belongs to this free and not
        // to the previous one.
        m_console.text.clear();
        EXPECT_FALSE(MemoryManager_IsTracked(foreign));
        EXPECT_EQ(MemoryManager_PoolBlockSize(foreign), 0);
        MemoryManager_Free(foreign);
        EXPECT_NE(m_console.text.find("did not hand out"), std::string::npos) << m_console.text;
    }
    // A foreign pointer must not be subtracted from the counter either.
    EXPECT_EQ(MemoryManager_UsedBytes(), before);
    heap[3] = 1; // still ours: the allocator did not give it back to the heap
    std::free(heap);
}

TEST_F(MemoryManagerFatal, ReallocOfAForeignBlockEndsTheProcess)
{
    char* heap = static_cast<char*>(std::malloc(4));
    // A second variable is passed in, so heap keeps the original address for the comparison and
    // the free below.
    void* variable = heap;
    try {
        MemoryManager_ReallocPtr(&variable, 64, __FILE__, __LINE__);
        ADD_FAILURE() << "the process should have ended";
    } catch (const ProcessExit& exit) {
        // The exit code is a constant of its own, which tells this ending from the -1 of running
        // out of memory.
        EXPECT_EQ(exit.code, kMemoryManagerBadReallocExitCode);
    }
    EXPECT_EQ(m_console.text, "Why are we reallocing a block that we didn't alloc?!\n");
    EXPECT_EQ(variable, heap) << "the caller's pointer is left alone";
    std::free(heap);
    AllocFreeOnAnotherThread();
}

TEST_F(MemoryManagerFatal, OversizeRequestGoesToTheOutOfMemoryHandler)
{
    void* small = MEMORY_ALLOC(16);
    // With 16 header bytes added, SIZE_MAX would wrap to 15 and SIZE_MAX - 8 to 7, so an unchecked
    // sum would ask the heap for a tiny block. 1 << 32 does not wrap, but its low 32 bits are 0,
    // which is what the header's size word would keep.
    struct Case {
        const char* name;
        bool headless;
        size_t size;
        bool realloc;
    } cases[] = {
        {"no room for the header", false, SIZE_MAX, false},
        {"beyond the header's size word", true, size_t(1) << 32, false},
        {"realloc", false, SIZE_MAX - 8, true},
    };
    for (const Case& c : cases) {
        s_boxes.clear();
        // Set per case without restoring it here, since TearDown puts the saved value back.
        g_Headless = c.headless;
        testing::internal::CaptureStdout();
        // Starts at 0, so a call that returns normally fails the comparison with -1.
        int code = 0;
        try {
            if (c.realloc)
                MEMORY_REALLOC(small, c.size);
            else
                MEMORY_ALLOC(c.size);
        } catch (const ProcessExit& exit) {
            code = exit.code;
        }
        // Reached on both paths because the exception is caught above. The capture has to be ended
        // before the next round starts another.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, -1) << c.name;
        EXPECT_EQ(out, "Out of Memory allocating " + std::to_string(c.size) + " bytes\n") << c.name;
        // Headless mode drops only the message box; the line on stdout appears either way.
        EXPECT_EQ(s_boxes, c.headless ? "" : "Fatal Memory Error: Out of Memory!\n") << c.name;
        AllocFreeOnAnotherThread();
    }
    EXPECT_EQ(MemoryManager_PoolBlockSize(small), 16) << "a failed realloc leaves the block alone";
    MemoryManager_Free(small);
}

TEST_F(MemoryManagerFatal, AFailedNewEndsTheProcessWithTheSizeItAskedFor)
{
    g_Headless = true;
    // Where another allocator owns new, only the handler check further down applies. The size is
    // volatile so that the compiler cannot work with it as a known constant.
    if (kMemoryManagerOwnsNew) {
        // Far past what any machine has: malloc refuses it at once.
        volatile size_t size = size_t(1) << 62;
        testing::internal::CaptureStdout();
        int code = 0;
        try {
            void* block = ::operator new(size);
            ::operator delete(block);
            ADD_FAILURE() << "the process should have ended";
        } catch (const ProcessExit& exit) {
            code = exit.code;
        }
        // The number is 1 << 62 written out, so the size has reached the message unchanged.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of Memory allocating 4611686018427387904 bytes\n");
        EXPECT_EQ(code, -1);
    }
    // The handler, which the standard `new` calls without the size, says so
    // rather than a size of 0.
    std::new_handler handler = std::get_new_handler();
    // With no handler installed, a failing standard new would throw bad_alloc instead of ending
    // the process here.
    ASSERT_NE(handler, nullptr) << "installed before main";
    testing::internal::CaptureStdout();
    int code = 0;
    try {
        handler();
    } catch (const ProcessExit& exit) {
        code = exit.code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of Memory allocating a block of a size not given\n");
    EXPECT_EQ(code, -1);
}

// Every replaceable form of new and delete is the runtime's own, so that a
// block is given back by the allocator that gave it: one form left to the
// standard library pairs its new or delete with the runtime's malloc, and a
// heap checker (a plain valgrind run) reports every such delete as
// mismatched. A form is the runtime's when it lies in this program rather
// than in a shared library.
TEST(MemoryManager, EveryFormOfNewAndDeleteIsTheRuntimesOwn)
{
    if (!kMemoryManagerOwnsNew) GTEST_SKIP() << "the address sanitizer's allocator owns new here";
    using std::align_val_t, std::nothrow_t, std::size_t;
    struct Form {
        const char* name;
        const void* address;
    };
    // The bare operator name stands for a whole set of overloads, so each entry below casts it to
    // one exact signature before passing it in.
    const auto at = [](auto function) { return reinterpret_cast<const void*>(function); };
    // Eight forms of new and twelve of delete: the sized variants exist only for delete.
    const Form forms[] = {
        {"new", at(static_cast<void* (*)(size_t)>(&::operator new))},
        {"new aligned", at(static_cast<void* (*)(size_t, align_val_t)>(&::operator new))},
        {"new nothrow", at(static_cast<void* (*)(size_t, const nothrow_t&) noexcept>(&::operator new))},
        {"new aligned nothrow",
         at(static_cast<void* (*)(size_t, align_val_t, const nothrow_t&) noexcept>(&::operator new))},
        {"new[]", at(static_cast<void* (*)(size_t)>(&::operator new[]))},
        {"new[] aligned", at(static_cast<void* (*)(size_t, align_val_t)>(&::operator new[]))},
        {"new[] nothrow", at(static_cast<void* (*)(size_t, const nothrow_t&) noexcept>(&::operator new[]))},
        {"new[] aligned nothrow",
         at(static_cast<void* (*)(size_t, align_val_t, const nothrow_t&) noexcept>(&::operator new[]))},
        {"delete", at(static_cast<void (*)(void*) noexcept>(&::operator delete))},
        {"delete aligned", at(static_cast<void (*)(void*, align_val_t) noexcept>(&::operator delete))},
        {"delete sized", at(static_cast<void (*)(void*, size_t) noexcept>(&::operator delete))},
        {"delete sized aligned", at(static_cast<void (*)(void*, size_t, align_val_t) noexcept>(&::operator delete))},
        {"delete nothrow", at(static_cast<void (*)(void*, const nothrow_t&) noexcept>(&::operator delete))},
        {"delete aligned nothrow",
         at(static_cast<void (*)(void*, align_val_t, const nothrow_t&) noexcept>(&::operator delete))},
        {"delete[]", at(static_cast<void (*)(void*) noexcept>(&::operator delete[]))},
        {"delete[] aligned", at(static_cast<void (*)(void*, align_val_t) noexcept>(&::operator delete[]))},
        {"delete[] sized", at(static_cast<void (*)(void*, size_t) noexcept>(&::operator delete[]))},
        {"delete[] sized aligned",
         at(static_cast<void (*)(void*, size_t, align_val_t) noexcept>(&::operator delete[]))},
        {"delete[] nothrow", at(static_cast<void (*)(void*, const nothrow_t&) noexcept>(&::operator delete[]))},
        {"delete[] aligned nothrow",
         at(static_cast<void (*)(void*, align_val_t, const nothrow_t&) noexcept>(&::operator delete[]))},
    };
    // MemoryManager_Free serves as the reference for where the runtime is loaded. dladdr returns 0
    // on failure, unlike most C calls, hence the comparison with 0.
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&MemoryManager_Free), &program), 0);
    for (const Form& form : forms) {
        Dl_info where{};
        ASSERT_NE(dladdr(form.address, &where), 0) << form.name;
        // The load base identifies the binary that holds an address, so equal bases mean the same
        // program image.
        EXPECT_EQ(where.dli_fbase, program.dli_fbase)
            << "operator " << form.name << " comes from " << (where.dli_fname ? where.dli_fname : "?");
    }

    // Each new form's block goes back through its own delete, its alignment kept.
    constexpr align_val_t kAlign{64};
    // The order carries meaning: odd indexes are the aligned forms, which the check below relies
    // on, the first four are single-object forms and the last four array forms. The deletes at the
    // end pick their blocks by the same positions.
    void* blocks[] = {::operator new(24), ::operator new(24, kAlign), ::operator new(24, std::nothrow),
                      ::operator new(24, kAlign, std::nothrow), ::operator new[](24), ::operator new[](24, kAlign),
                      ::operator new[](24, std::nothrow), ::operator new[](24, kAlign, std::nothrow)};
    for (size_t i = 0; i < std::size(blocks); ++i) {
        ASSERT_NE(blocks[i], nullptr) << i;
        if (i % 2 == 1) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 64, 0u) << i;
        }
    }
    ::operator delete(blocks[0], size_t(24));
    ::operator delete(blocks[1], size_t(24), kAlign);
    ::operator delete(blocks[2], std::nothrow);
    ::operator delete(blocks[3], kAlign, std::nothrow);
    ::operator delete[](blocks[4], size_t(24));
    ::operator delete[](blocks[5], size_t(24), kAlign);
    ::operator delete[](blocks[6], std::nothrow);
    ::operator delete[](blocks[7], kAlign, std::nothrow);
}
