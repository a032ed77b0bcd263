#include "game/services/system/SystemServices.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SystemServices, TheMillisecondClockNeedsAnEngineContextAndAdvances)
{
    ASSERT_EQ(vexa::GetEngineContext(), nullptr);
    EXPECT_EQ(GetTimeMilliseconds(), 0);

    vexa::CContextLockedMallocAllocator allocator;
    ASSERT_TRUE(allocator.Init(std::size_t{16} << 20, 4));
    static constexpr vexa::SEngineContextParams kNoFileService{};
    vexa::EngineContext* const pContext = vexa::AcquireEngineContext(&allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    const std::int64_t nStart = GetTimeMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int64_t nElapsed = GetTimeMilliseconds() - nStart;
    EXPECT_GE(nElapsed, 25);
    EXPECT_LT(nElapsed, 10000);
    vexa::ReleaseLocked(pContext);
}

TEST(SystemServices, AtomicDecrementFieldWrapsWithinItsField)
{
    struct SCase {
        std::uint32_t m_nWord;
        std::uint32_t m_nMask;
        std::uint32_t m_nWordAfter;
        std::uint32_t m_nResult;
    };
    const SCase cases[] = {
        {0x12345678, 0x0000ffff, 0x12345677, 0x5677}, // a 16-bit counter
        {0xabcd0000, 0x0000ffff, 0xabcdffff, 0xffff}, // 0 wraps to the whole field, the rest untouched
        {0x00000f30, 0x000000f0, 0x00000f20, 0x20},   // a field in the middle
        {0x000000f0, 0x000000f0, 0x000000e0, 0xe0},
        {0x00000004, 0x00000004, 0x00000000, 0x0},    // one bit toggles
        {0x00000000, 0x00000004, 0x00000004, 0x4},
        {0x00000000, 0xffffffff, 0xffffffff, 0xffffffff},
    };
    for (const SCase& c : cases) {
        std::uint32_t nWord = c.m_nWord;
        EXPECT_EQ(AtomicDecrementField(nWord, c.m_nMask), c.m_nResult) << std::hex << c.m_nWord;
        EXPECT_EQ(nWord, c.m_nWordAfter) << std::hex << c.m_nWord;
    }
}

TEST(SystemServices, AtomicDecrementFieldCountsEveryDecrementOfManyThreads)
{
    std::uint32_t nWord = 0xaaaa0000 | 8000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int n = 0; n < 1000; ++n) AtomicDecrementField(nWord, 0xffff);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nWord, 0xaaaa0000u);
}

TEST(SystemServices, SystemHeapBlocksAndFreesThroughAnAllocator)
{
    void* const pBlock = AllocateFromSystemHeap(100);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % 16, 0u);
    FreeFromSystemHeap(pBlock);
    FreeFromSystemHeap(nullptr);

    vexa::CContextLockedMallocAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 20, 4));
    void* const pOwned = allocator.Allocate(64, &vexa::kAllocationTagGameHeap);
    EXPECT_EQ(FreeThroughAllocator(pOwned, &allocator), 0);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(FreeThroughAllocator(nullptr, &allocator), 0);
    EXPECT_EQ(FreeThroughAllocator(pOwned, nullptr), 0);
}

} // namespace
