#include "game/services/memory/SharedMemoryAllocator.h"

#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using Allocator = pelk::CSharedMemoryAllocator16;

// A heap that hands its requests to a malloc-backed allocator and records
// what reached it; it can refuse requests, refuse to serve as a heap, and
// deny owning its blocks.
class CRecordingHeap final : public vexa::IMemoryAllocator {
public:
    CRecordingHeap() { m_backing.Init(std::size_t{1} << 30, 4); }

    struct SRequest {
        std::size_t m_nSize;
        const vexa::SAllocationTag* m_pTag;
    };

    std::vector<SRequest> m_requests;
    std::vector<void*> m_freed;
    bool m_bFail = false;
    bool m_bServesAsHeap = true;
    bool m_bClaimsBlocks = true;

    std::size_t GetLargestFreeSize() override { return m_backing.GetLargestFreeSize(); }
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override { return m_backing.GetUsedSizeByTag(nTag); }
    std::int64_t GetUsedSize() override { return m_backing.GetUsedSize(); }
    std::size_t GetTotalSize() override { return m_backing.GetTotalSize(); }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        Record(nSize, pTag);
        return m_bFail ? nullptr : m_backing.Allocate(nSize, pTag);
    }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override
    {
        Record(nSize, pTag);
        return m_bFail ? nullptr : m_backing.AllocateAligned(nSize, nAlignment, pTag);
    }
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        return m_backing.Reallocate(pBlock, nSize, pTag);
    }
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override
    {
        return m_backing.ReallocateAligned(pBlock, nSize, nAlignment, pTag);
    }
    void Free(void* pBlock) override
    {
        {
            std::lock_guard lock(m_lock);
            m_freed.push_back(pBlock);
        }
        m_backing.Free(pBlock);
    }
    std::int64_t GetUsedBlockCount() override { return m_backing.GetUsedBlockCount(); }
    std::int64_t GetPeakUsedSize() override { return m_backing.GetPeakUsedSize(); }
    std::int64_t ResetPeakUsedSize() override { return m_backing.ResetPeakUsedSize(); }
    std::size_t GetBlockSize(const void* pBlock) override { return m_backing.GetBlockSize(pBlock); }
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void* pBlock) override { return m_backing.GetBlockTag(pBlock); }
    bool CanServeAsHeap() override { return m_bServesAsHeap; }
    bool Contains(const void* pAddress) override { return m_bClaimsBlocks && m_backing.Contains(pAddress); }

private:
    void Record(std::size_t nSize, const vexa::SAllocationTag* pTag)
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back({nSize, pTag});
    }

    std::mutex m_lock;
    vexa::CContextLockedMallocAllocator m_backing;
};

constexpr vexa::SAllocationTag kTag{48, 0, 0};

class SharedMemoryAllocatorTest : public ::testing::Test {
protected:
    CRecordingHeap m_parent;
    std::unique_ptr<Allocator> m_pAllocator = std::make_unique<Allocator>(&m_parent);
    Allocator& A() { return *m_pAllocator; }
};

TEST_F(SharedMemoryAllocatorTest, TheRegionComesFromTheParentAndGoesBackToIt)
{
    ASSERT_EQ(m_parent.m_requests.size(), 1u);
    EXPECT_EQ(m_parent.m_requests[0].m_nSize, std::size_t{2} << 20);
    EXPECT_EQ(m_parent.m_requests[0].m_pTag->m_nTag, 12393u);
    EXPECT_TRUE(A().HasSmallBlockRegion());
    // The reserve block keeps one page of class 0 in use.
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
    EXPECT_EQ(A().GetSmallBlockPageCount(), 512u);
    EXPECT_EQ(A().GetLargestSmallBlock(), 128u);
    EXPECT_EQ(A().GetSmallBlockSizeStep(), 16u);
    EXPECT_TRUE(A().IsThreadSafe());

    void* const pSmall = A().Allocate(40, &kTag);
    ASSERT_TRUE(A().IsInSmallBlockArea(pSmall));
    // A small block is reported under the region's tag at the parent.
    ASSERT_NE(A().GetBlockTag(pSmall), nullptr);
    EXPECT_EQ(A().GetBlockTag(pSmall)->m_nTag, 12393u);
    A().Free(pSmall);

    m_pAllocator.reset();
    EXPECT_EQ(m_parent.GetUsedBlockCount(), 0);
}

TEST_F(SharedMemoryAllocatorTest, SizesUpTo128GoToTheirClassAndLargerOnesToTheCurrentHeap)
{
    struct SCase {
        std::size_t m_nSize;
        std::size_t m_nBlockSize; // 0: served by the heap
    };
    const SCase cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {33, 48}, {112, 112}, {113, 128}, {128, 128}, {129, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nSize);
        const std::size_t nRequestsBefore = m_parent.m_requests.size();
        void* const pBlock = A().Allocate(c.m_nSize, &kTag);
        ASSERT_NE(pBlock, nullptr);
        if (c.m_nBlockSize != 0) {
            EXPECT_TRUE(A().IsInSmallBlockArea(pBlock));
            EXPECT_EQ(A().GetBlockSize(pBlock), c.m_nBlockSize);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % 16, 0u);
            EXPECT_EQ(m_parent.m_requests.size(), nRequestsBefore);
        } else {
            EXPECT_FALSE(A().IsInSmallBlockArea(pBlock));
            ASSERT_EQ(m_parent.m_requests.size(), nRequestsBefore + 1);
            EXPECT_EQ(m_parent.m_requests.back().m_nSize, c.m_nSize);
            EXPECT_EQ(m_parent.m_requests.back().m_pTag, &kTag);
            EXPECT_EQ(A().GetBlockSize(pBlock), m_parent.GetBlockSize(pBlock));
        }
        A().Free(pBlock);
    }
    // Requests of the refused size never reach a heap.
    const std::size_t nRequestsBefore = m_parent.m_requests.size();
    EXPECT_EQ(A().Allocate(Allocator::kRefusedSize, &kTag), nullptr);
    EXPECT_EQ(m_parent.m_requests.size(), nRequestsBefore);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
}

TEST_F(SharedMemoryAllocatorTest, AFullRegionPassesSmallRequestsToTheHeapWithTheSameSizeAndTag)
{
    // 511 free pages of 32 blocks of 128 bytes.
    std::vector<void*> blocks;
    for (int n = 0; n < 511 * 32; ++n) {
        void* const pBlock = A().Allocate(128, &kTag);
        ASSERT_TRUE(A().IsInSmallBlockArea(pBlock)) << n;
        blocks.push_back(pBlock);
    }
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 512u);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());

    const std::size_t nRequestsBefore = m_parent.m_requests.size();
    void* const pOverflow = A().Allocate(100, &kTag);
    ASSERT_NE(pOverflow, nullptr);
    EXPECT_FALSE(A().IsInSmallBlockArea(pOverflow));
    ASSERT_EQ(m_parent.m_requests.size(), nRequestsBefore + 1);
    EXPECT_EQ(m_parent.m_requests.back().m_nSize, 100u);
    EXPECT_EQ(m_parent.m_requests.back().m_pTag, &kTag);
    // Class 0 still has room on the reserve block's page.
    void* const pTiny = A().Allocate(8, &kTag);
    EXPECT_TRUE(A().IsInSmallBlockArea(pTiny));

    A().Free(pOverflow);
    A().Free(pTiny);
    for (void* const pBlock : blocks) A().Free(pBlock);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
}

TEST_F(SharedMemoryAllocatorTest, PagesJoinAndLeaveTheirClassAsTheyFillAndEmpty)
{
    constexpr int kClass = 7; // 128-byte blocks, 32 to a page
    std::vector<void*> blocks;
    for (int n = 0; n < 32; ++n) blocks.push_back(A().Allocate(128, &kTag));
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 2u);
    // Every block of the page is taken: the class no longer lists it.
    // (Pages lie at multiples of 4096 from the region's start; the fresh
    // page's first block is its start.)
    const auto nPageStart = reinterpret_cast<std::uintptr_t>(blocks[0]);
    for (void* const pBlock : blocks) EXPECT_LT(reinterpret_cast<std::uintptr_t>(pBlock) - nPageStart, 4096u);
    std::size_t nPageIndex = 512;
    for (std::size_t n = 0; n < 512; ++n)
        if (A().IsPageListedForClass(n, kClass)) nPageIndex = n;
    EXPECT_EQ(nPageIndex, 512u) << "a full page is not listed";

    // One free makes the page visible again, and the next request reuses
    // exactly that block.
    A().Free(blocks[5]);
    std::size_t nListed = 0;
    for (std::size_t n = 0; n < 512; ++n) nListed += A().IsPageListedForClass(n, kClass) ? 1 : 0;
    EXPECT_EQ(nListed, 1u);
    EXPECT_EQ(A().Allocate(120, &kTag), blocks[5]);

    // Freeing the last block gives the page back to the region and takes it
    // off the class.
    for (void* const pBlock : blocks) A().Free(pBlock);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
    for (std::size_t n = 0; n < 512; ++n) EXPECT_FALSE(A().IsPageListedForClass(n, kClass));
    // The released page can serve another class.
    void* const pOther = A().Allocate(48, &kTag);
    EXPECT_EQ(A().GetBlockSize(pOther), 48u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pOther), nPageStart);
    A().Free(pOther);
}

TEST_F(SharedMemoryAllocatorTest, AFreeOfABlockNotInUseChangesNothing)
{
    void* const pKept = A().Allocate(64, &kTag);
    void* const pFreed = A().Allocate(64, &kTag);
    A().Free(pFreed);
    A().Free(pFreed); // second free of the same block
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 2u);
    // The counts are intact: the page empties exactly when the kept block goes.
    A().Free(pKept);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
}

TEST_F(SharedMemoryAllocatorTest, ReallocationKeepsBlocksThatFitAndMovesOthersWithTheirData)
{
    char* const pBlock = static_cast<char*>(A().Allocate(20, &kTag)); // a 32-byte block
    std::memcpy(pBlock, "0123456789abcdefghijklmnopqrstu", 32);
    EXPECT_EQ(A().Reallocate(pBlock, 32, &kTag), pBlock);
    EXPECT_EQ(A().Reallocate(pBlock, 1, &kTag), pBlock);

    char* const pGrown = static_cast<char*>(A().Reallocate(pBlock, 100, &kTag));
    ASSERT_NE(pGrown, pBlock);
    EXPECT_EQ(A().GetBlockSize(pGrown), 112u);
    EXPECT_EQ(std::memcmp(pGrown, "0123456789abcdefghijklmnopqrstu", 32), 0);

    char* const pLarge = static_cast<char*>(A().Reallocate(pGrown, 1000, &kTag));
    ASSERT_FALSE(A().IsInSmallBlockArea(pLarge));
    EXPECT_EQ(std::memcmp(pLarge, "0123456789abcdefghijklmnopqrstu", 32), 0);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
    A().Free(pLarge);

    EXPECT_NE(A().Reallocate(nullptr, 40, &kTag), nullptr);
}

TEST_F(SharedMemoryAllocatorTest, AFailedMoveLeavesTheOldBlockAndItsData)
{
    // Fill class 7 so that a growing small block can only move to the heap.
    std::vector<void*> blocks;
    for (int n = 0; n < 511 * 32; ++n) blocks.push_back(A().Allocate(128, &kTag));
    char* const pBlock = static_cast<char*>(A().Allocate(10, &kTag));
    ASSERT_TRUE(A().IsInSmallBlockArea(pBlock));
    std::memcpy(pBlock, "kept", 5);

    m_parent.m_bFail = true;
    EXPECT_EQ(A().Reallocate(pBlock, 64, &kTag), nullptr);
    m_parent.m_bFail = false;
    EXPECT_STREQ(pBlock, "kept");
    EXPECT_EQ(A().GetBlockSize(pBlock), 16u);
    A().Free(pBlock);
    for (void* const p : blocks) A().Free(p);
    EXPECT_EQ(A().GetSmallBlockPagesInUse(), 1u);
}

TEST_F(SharedMemoryAllocatorTest, HeapsAreInstalledInTheSearchOrderWhichEndsWithHeapZero)
{
    using Order = std::array<std::int8_t, 16>;
    auto Expected = [](std::vector<std::int8_t> front) {
        Order order;
        order.fill(-1);
        std::copy(front.begin(), front.end(), order.begin());
        return order;
    };
    EXPECT_EQ(A().GetSearchOrder(), Expected({0}));

    CRecordingHeap heap3;
    CRecordingHeap heap1;
    CRecordingHeap notAHeap;
    notAHeap.m_bServesAsHeap = false;
    EXPECT_FALSE(A().InstallHeap(nullptr, 0, &heap1));
    EXPECT_EQ(A().GetChild(0), &m_parent);
    EXPECT_FALSE(A().InstallHeap(nullptr, 16, &heap1));
    EXPECT_FALSE(A().InstallHeap(nullptr, 2, &notAHeap));
    EXPECT_TRUE(A().InstallHeap(nullptr, 3, &heap3));
    EXPECT_TRUE(A().InstallHeap(nullptr, 1, &heap1));
    EXPECT_EQ(A().GetSearchOrder(), Expected({1, 3, 0}));

    // Requests go to the current heap; blocks are freed where they belong.
    EXPECT_EQ(A().SetDefaultHeap(3), 0);
    EXPECT_EQ(A().GetDefaultHeapFor(&kTag), 3);
    void* const pIn3 = A().Allocate(500, &kTag);
    EXPECT_TRUE(heap3.Contains(pIn3));
    EXPECT_EQ(A().GetUsedBlockCount(), 1);
    EXPECT_EQ(A().SetDefaultHeap(0), 3);
    void* const pIn0 = A().AllocateIn(1, 700, &kTag);
    EXPECT_TRUE(heap1.Contains(pIn0));
    A().Free(pIn3);
    A().Free(pIn0);
    EXPECT_EQ(heap3.GetUsedBlockCount(), 0);
    EXPECT_EQ(heap1.GetUsedBlockCount(), 0);

    // Per-heap figures: none for an empty slot.
    EXPECT_EQ(A().GetUsedBlockCountOf(5), -1);
    EXPECT_EQ(A().GetTotalSizeOf(5), 0u);
    EXPECT_EQ(A().AllocateIn(5, 500, &kTag), nullptr);

    EXPECT_TRUE(A().InstallHeap(nullptr, 1, nullptr));
    EXPECT_EQ(A().GetSearchOrder(), Expected({3, 0}));
    EXPECT_TRUE(A().InstallHeap(nullptr, 3, nullptr));
    EXPECT_EQ(A().GetSearchOrder(), Expected({0}));
}

TEST_F(SharedMemoryAllocatorTest, AHeapThatCannotTellItsBlocksStillGetsThemBack)
{
    m_parent.m_bClaimsBlocks = false;
    void* const pBlock = A().Allocate(4000, &kTag);
    ASSERT_NE(pBlock, nullptr);
    // Nobody claims it for a size query, but the free still reaches heap 0.
    EXPECT_EQ(A().GetBlockSize(pBlock), 0u);
    A().Free(pBlock);
    ASSERT_FALSE(m_parent.m_freed.empty());
    EXPECT_EQ(m_parent.m_freed.back(), pBlock);
}

TEST_F(SharedMemoryAllocatorTest, ZeroedRequestsAreZeroEvenOnReusedBlocks)
{
    auto* const pDirty = static_cast<unsigned char*>(A().Allocate(64, &kTag));
    std::memset(pDirty, 0xab, 64);
    A().Free(pDirty);
    auto* const pClean = static_cast<unsigned char*>(A().AllocateZeroedIn(0, 64, &kTag));
    ASSERT_EQ(pClean, pDirty);
    EXPECT_TRUE(std::all_of(pClean, pClean + 64, [](unsigned char c) { return c == 0; }));
    A().Free(pClean);
}

TEST(SharedMemoryAllocator, WithoutARegionEveryRequestGoesToTheHeap)
{
    CRecordingHeap parent;
    parent.m_bFail = true;
    Allocator allocator(&parent);
    parent.m_bFail = false;
    EXPECT_FALSE(allocator.HasSmallBlockRegion());
    void* const pBlock = allocator.Allocate(16, &kTag);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_FALSE(allocator.IsInSmallBlockArea(pBlock));
    allocator.Free(pBlock);
    EXPECT_EQ(parent.GetUsedBlockCount(), 0);
}

// Many threads allocate, fill, check and free blocks of every class at
// once; no block is ever handed out twice, and every page returns.
TEST(SharedMemoryAllocator, ThreadsShareTheSmallBlockHeapWithoutLosingOrSharingBlocks)
{
    CRecordingHeap parent;
    auto pAllocator = std::make_unique<Allocator>(&parent);
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    std::atomic<int> nErrors{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1u);
            std::vector<std::pair<unsigned char*, std::size_t>> live;
            for (int n = 0; n < kRounds; ++n) {
                if (live.size() < 64 && (live.empty() || random() % 3 != 0)) {
                    const std::size_t nSize = random() % 129;
                    auto* const p = static_cast<unsigned char*>(pAllocator->Allocate(nSize, &kTag));
                    if (!p) {
                        ++nErrors;
                        continue;
                    }
                    std::memset(p, t + 1, nSize);
                    live.emplace_back(p, nSize);
                } else {
                    const std::size_t nIndex = random() % live.size();
                    auto [p, nSize] = live[nIndex];
                    if (!std::all_of(p, p + nSize, [t](unsigned char c) { return c == t + 1; })) ++nErrors;
                    pAllocator->Free(p);
                    live[nIndex] = live.back();
                    live.pop_back();
                }
            }
            for (auto [p, nSize] : live) {
                if (!std::all_of(p, p + nSize, [t](unsigned char c) { return c == t + 1; })) ++nErrors;
                pAllocator->Free(p);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nErrors.load(), 0);
    EXPECT_EQ(pAllocator->GetSmallBlockPagesInUse(), 1u);
    for (int nClass = 1; nClass < 8; ++nClass)
        for (std::size_t n = 0; n < 512; ++n) EXPECT_FALSE(pAllocator->IsPageListedForClass(n, nClass));
}

TEST(SharedMemoryAllocator, TheLargeInstanceHas8192Pages)
{
    CRecordingHeap parent;
    auto pAllocator = std::make_unique<pelk::CSharedMemoryAllocator256>(&parent);
    EXPECT_EQ(parent.m_requests.at(0).m_nSize, std::size_t{32} << 20);
    EXPECT_EQ(pAllocator->GetSmallBlockPageCount(), 8192u);
    void* const pBlock = pAllocator->Allocate(128, &kTag);
    EXPECT_TRUE(pAllocator->IsInSmallBlockArea(pBlock));
    pAllocator->Free(pBlock);
}

} // namespace
