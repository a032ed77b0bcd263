#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/TrivialOperations.h"
#include "tests/engine/platform/memory/AllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using memtest::CRecordingFailureHandler;
using memtest::CRegion;
using memtest::MakeTag;

constexpr vexa::SAllocationTag kTag48 = MakeTag(48);

TEST(MallocAllocator, BudgetGrantsWhatAFreshRegionHeapWould)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(4096, 4));
    EXPECT_EQ(allocator.GetLargestFreeSize(), 4096u - 32);

    CRecordingFailureHandler handler;
    EXPECT_EQ(allocator.Allocate(4096 - 31, &kTag48), nullptr);
    void* const pWhole = allocator.Allocate(4096 - 32, &kTag48);
    ASSERT_NE(pWhole, nullptr);
    EXPECT_EQ(allocator.Allocate(0, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, (std::vector<int>{1, 1}));
    EXPECT_EQ(allocator.GetLargestFreeSize(), 0u);

    allocator.Free(pWhole);
    EXPECT_EQ(allocator.GetUsedSize(), 0);
    EXPECT_NE(allocator.Allocate(4096 - 32, &kTag48), nullptr);
}

TEST(MallocAllocator, KeepsTheRegionAllocatorsContract)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 20, 4));
    const vexa::SAllocationTag tag2 = MakeTag(2);

    auto* const pBlock = static_cast<unsigned char*>(allocator.Allocate(100, &tag2));
    EXPECT_EQ(allocator.GetBlockSize(pBlock), 112u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % 16, 0u);
    std::memset(pBlock, 0x5A, 100);
    EXPECT_EQ(allocator.Reallocate(pBlock, 50, &kTag48), pBlock);
    EXPECT_EQ(allocator.GetBlockTag(pBlock)->m_nTag, 48u);

    void* const pAligned = allocator.AllocateAligned(10, 1024, &tag2);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pAligned) % 1024, 0u);
    EXPECT_TRUE(allocator.Contains(pAligned));
    EXPECT_EQ(allocator.GetUsedSizeByTag(48), 112);
    EXPECT_EQ(allocator.GetUsedSizeByTag(2), 16);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 2);

    auto* const pMoved = static_cast<unsigned char*>(allocator.Reallocate(pBlock, 4000, &kTag48));
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(pMoved[99], 0x5A);
    EXPECT_EQ(allocator.GetPeakUsedSize(), 112 + 16 + 4000);
    EXPECT_EQ(allocator.ResetPeakUsedSize(), 16 + 4000);

    allocator.Reset();
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedSize(), 0);
    EXPECT_FALSE(allocator.Contains(pAligned));

    allocator.Detach();
    CRecordingFailureHandler handler;
    EXPECT_EQ(allocator.Allocate(1, &kTag48), nullptr);
    EXPECT_EQ(allocator.Reallocate(nullptr, 1, &kTag48), nullptr);
    EXPECT_EQ(allocator.GetUsedBlockCount(), -1);
    EXPECT_EQ(handler.m_slots, (std::vector<int>{1, 3}));
}

TEST(ContextLockedAllocator, IsThreadSafeAndLaysTheEmbeddedRegionAllocator)
{
    CRegion region(1 << 20);
    vexa::CContextLockedAllocator allocator;
    ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), 4, 4, 16));

    EXPECT_TRUE(allocator.IsThreadSafe());
    auto* const pBase = dynamic_cast<vexa::CRegionMemoryAllocator*>(allocator.GetBaseAllocator());
    ASSERT_NE(pBase, nullptr);
    EXPECT_FALSE(pBase->IsThreadSafe());
    EXPECT_EQ(pBase->GetHeapStart(), region.Base() + 128);
    EXPECT_TRUE(allocator.CanServeAsHeap());
    EXPECT_EQ(&allocator.GetLock(), &vexa::GetContextAllocatorLock());

    void* const pBlock = allocator.Allocate(100, &kTag48);
    EXPECT_EQ(pBlock, region.Base() + 160);
    EXPECT_EQ(allocator.GetBlockSize(pBlock), 112u);
    EXPECT_EQ(pBase->GetUsedSize(), 112);
    EXPECT_TRUE(allocator.Contains(pBlock));
    allocator.Free(pBlock);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);

    allocator.Detach();
    EXPECT_FALSE(allocator.IsAttached());
    EXPECT_EQ(allocator.GetUsedBlockCount(), -1);
}

TEST(ContextLockedAllocator, ReEntersItsLockFromTheFailureHandler)
{
    // The handler is told while the lock is held; a recursive lock lets it
    // use another context-locked allocator on the same thread.
    CRegion region(1 << 16);
    vexa::CContextLockedAllocator full;
    ASSERT_TRUE(full.Init(region.Base(), 1024, 4, 4, 16));
    vexa::CContextLockedMallocAllocator spare;
    ASSERT_TRUE(spare.Init(1 << 16, 4));

    struct CSpareHandler : memtest::CRecordingFailureHandler {
        vexa::IMemoryAllocator* m_pSpare = nullptr;
        void* m_pFromSpare = nullptr;
        void OnAllocateFailed(std::size_t nSize, const vexa::SAllocationTag* pTag,
                              vexa::IMemoryAllocator*) override
        {
            m_pFromSpare = m_pSpare->Allocate(nSize, pTag);
        }
    } handler;
    handler.m_pSpare = &spare;
    EXPECT_EQ(full.Allocate(4096, &kTag48), nullptr);
    EXPECT_NE(handler.m_pFromSpare, nullptr);
    EXPECT_EQ(spare.GetUsedBlockCount(), 1);
}

// Several threads allocate, write and free on one shared allocator; with
// the lock every block stays intact and the heap ends empty and consistent.
template <class TAllocator> void StressSharedAllocator(TAllocator& allocator)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int nThread = 0; nThread < kThreads; ++nThread) {
        threads.emplace_back([&allocator, &failures, nThread] {
            std::vector<unsigned char*> blocks;
            for (int nRound = 0; nRound < kRounds; ++nRound) {
                const std::size_t nSize = 16 + static_cast<std::size_t>((nRound * 37 + nThread * 11) % 240);
                auto* const pBlock = static_cast<unsigned char*>(allocator.Allocate(nSize, &kTag48));
                if (!pBlock) {
                    ++failures[nThread];
                    continue;
                }
                std::memset(pBlock, nThread + 1, nSize);
                blocks.push_back(pBlock);
                if (blocks.size() > 8) {
                    unsigned char* const pOld = blocks.front();
                    if (pOld[0] != nThread + 1) ++failures[nThread];
                    allocator.Free(pOld);
                    blocks.erase(blocks.begin());
                }
            }
            for (unsigned char* pBlock : blocks) allocator.Free(pBlock);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int nFailures : failures) EXPECT_EQ(nFailures, 0);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedSize(), 0);
}

TEST(ContextLockedAllocator, ThreadsShareOneRegionHeap)
{
    CRegion region(1 << 20);
    vexa::CContextLockedAllocator allocator;
    ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), 4, 4, 16));
    StressSharedAllocator(allocator);
    EXPECT_TRUE(static_cast<vexa::CRegionMemoryAllocator*>(allocator.GetBaseAllocator())->CheckHeap());
}

TEST(ContextLockedAllocator, ThreadsShareOneMallocHeap)
{
    vexa::CContextLockedMallocAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 20, 4));
    StressSharedAllocator(allocator);
}

TEST(TrivialOperations, ReturnTheirFixedOrPassedValues)
{
    vexa::NoOperation(1, "x");
    vexa::NoOperationEngine();
    EXPECT_TRUE(vexa::ReturnTrue(nullptr, 3));
    EXPECT_FALSE(vexa::ReturnFalse());
    EXPECT_EQ(vexa::ReturnZeroValue(1.5), 0);
    EXPECT_EQ(vexa::ReturnZeroValue<void*>(), nullptr);
    int nObject = 0;
    EXPECT_EQ(vexa::ReturnArgument(&nObject), &nObject);
    EXPECT_EQ(vexa::ReturnSecondArgument(&nObject, -7), -7);
    EXPECT_EQ(vexa::ReturnSecondArgument(nullptr, 0x7FFFFFFF), 0x7FFFFFFF);

    vexa::SIntPair pair{0, 0};
    EXPECT_EQ(vexa::MakeIntPair(&pair, 5, -9), &pair);
    EXPECT_EQ(pair.m_nFirst, 5);
    EXPECT_EQ(pair.m_nSecond, -9);

    int* pOut = nullptr;
    EXPECT_EQ(vexa::StorePointerAndReturnOut(&pOut, &nObject), &pOut);
    EXPECT_EQ(pOut, &nObject);
}

} // namespace
