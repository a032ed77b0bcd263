#include "engine/platform/memory/RegionMemoryAllocator.h"

#include "tests/engine/platform/memory/AllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using memtest::CRecordingFailureHandler;
using memtest::CRegion;
using memtest::MakeTag;
using vexa::CRegionMemoryAllocator;

constexpr vexa::SAllocationTag kTag48 = MakeTag(48);

// A 64 KiB region with the game's parameters: alignment shift 4, minimum
// bin shift 4, 16 bins. The bin table takes 128 bytes at the base, so the
// first block header is at base + 128 and its payload at base + 160.
class RegionAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_allocator.Init(m_region.Base(), m_region.Size(), 4, 4, 16)); }

    std::byte* At(std::size_t nOffset) const { return m_region.Base() + nOffset; }
    std::size_t FreshPayload() const { return m_allocator.GetHeaderSize() == 32 ? HeapSize() - 32 : 0; }
    std::size_t HeapSize() const { return m_region.Size() - 128; }

    CRegion m_region{64 * 1024};
    CRegionMemoryAllocator m_allocator;
};

TEST(RegionAllocatorInit, GameHeapGeometry)
{
    CRegion region(0x8000000);
    CRegionMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), 4, 4, 16));

    EXPECT_EQ(allocator.GetBinTable(), region.Base());
    EXPECT_EQ(allocator.GetHeapStart(), region.Base() + 16 * 8);
    EXPECT_EQ(allocator.GetHeapEnd(), region.Base() + region.Size());
    EXPECT_EQ(allocator.GetAlignment(), 16u);
    EXPECT_EQ(allocator.GetHeaderSize(), 32u);
    EXPECT_EQ(allocator.GetTotalSize(), 0x8000000u - 128);
    EXPECT_EQ(allocator.GetFreeBlockCount(), 1);
    EXPECT_EQ(allocator.GetLargestFreeSize(), allocator.GetTotalSize() - 32);
    EXPECT_EQ(allocator.GetTopBin(), 15u);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedSize(), 0);
    EXPECT_TRUE(allocator.CheckHeap());
}

TEST(RegionAllocatorInit, HeaderAndHeapFollowTheAlignment)
{
    struct Case {
        unsigned nShift, nMinBinShift, nBins;
        std::size_t nHeader, nHeapOffset;
        unsigned nBinShift, nTopBin;
    };
    const Case cases[] = {
        {4, 4, 16, 32, 128, 4, 15},   {3, 0, 3, 32, 24, 3, 2},
        {6, 4, 16, 64, 128, 6, 15},   {7, 4, 1, 128, 128, 7, 0}, // one bin: everything lies in bin 0
        {4, 10, 16, 32, 128, 10, 15},
    };
    CRegion region(1 << 20);
    for (const Case& c : cases) {
        CRegionMemoryAllocator allocator;
        ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), c.nShift, c.nMinBinShift, c.nBins))
            << c.nShift;
        EXPECT_EQ(allocator.GetHeaderSize(), c.nHeader) << c.nShift;
        EXPECT_EQ(allocator.GetHeapStart(), region.Base() + c.nHeapOffset) << c.nShift;
        EXPECT_EQ(allocator.GetBinShift(), c.nBinShift) << c.nShift;
        EXPECT_EQ(allocator.GetTopBin(), c.nTopBin) << c.nShift;
        void* const pBlock = allocator.Allocate(1, &kTag48);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % (std::size_t{1} << c.nShift), 0u);
        EXPECT_EQ(allocator.GetBlockSize(pBlock), std::size_t{1} << c.nShift);
        EXPECT_TRUE(allocator.CheckHeap());
    }
}

TEST(RegionAllocatorInit, RefusesUnusableRegionsAndStaysDetached)
{
    CRegion region(4096);
    struct Case {
        const char* szWhat;
        void* pBase;
        std::size_t nSize;
        unsigned nShift, nBins;
    };
    const Case cases[] = {
        {"null base", nullptr, 4096, 4, 16},
        {"misaligned base", region.Base() + 4, 4000, 4, 16},
        {"alignment shift below 3", region.Base(), 4096, 2, 16},
        {"alignment shift above 12", region.Base(), 4096, 13, 16},
        {"no bins", region.Base(), 4096, 4, 0},
        {"too many bins", region.Base(), 4096, 4, 1025},
        {"smaller than the bin table", region.Base(), 100, 4, 16},
        {"no room for one block", region.Base(), 128 + 32, 4, 16},
    };
    for (const Case& c : cases) {
        CRegionMemoryAllocator allocator;
        EXPECT_FALSE(allocator.Init(c.pBase, c.nSize, c.nShift, 4, c.nBins)) << c.szWhat;
        EXPECT_FALSE(allocator.IsAttached()) << c.szWhat;
        EXPECT_EQ(allocator.GetUsedBlockCount(), -1) << c.szWhat;
    }
}

TEST_F(RegionAllocatorTest, RoundsToTheAlignmentAndReusesAFreedAddress)
{
    void* const pZero = m_allocator.Allocate(0, &kTag48);
    EXPECT_EQ(pZero, At(160));
    EXPECT_EQ(m_allocator.GetBlockSize(pZero), 16u);

    void* const pHundred = m_allocator.Allocate(100, &kTag48);
    EXPECT_EQ(pHundred, At(160 + 16 + 32));
    EXPECT_EQ(m_allocator.GetBlockSize(pHundred), 112u);
    EXPECT_EQ(m_allocator.GetUsedSize(), 16 + 112);

    m_allocator.Free(pHundred);
    EXPECT_EQ(m_allocator.Allocate(112, &kTag48), pHundred);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, ARemainderOfExactlyOneHeaderIsNotSplit)
{
    const std::size_t nPayload = FreshPayload();
    void* const pWhole = m_allocator.Allocate(nPayload - 32, &kTag48);
    ASSERT_NE(pWhole, nullptr);
    EXPECT_EQ(m_allocator.GetBlockSize(pWhole), nPayload);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 0);
    EXPECT_EQ(m_allocator.GetUsedSize(), static_cast<std::int64_t>(nPayload));

    m_allocator.Free(pWhole);
    void* const pSplit = m_allocator.Allocate(nPayload - 48, &kTag48);
    EXPECT_EQ(m_allocator.GetBlockSize(pSplit), nPayload - 48);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 1);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), 16u);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, FreeMergesWithBothNeighbours)
{
    void* const pFirst = m_allocator.Allocate(64, &kTag48);
    void* const pSecond = m_allocator.Allocate(64, &kTag48);
    void* const pThird = m_allocator.Allocate(64, &kTag48);
    void* const pFence = m_allocator.Allocate(64, &kTag48);

    m_allocator.Free(pFirst);
    m_allocator.Free(pThird);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 3);
    m_allocator.Free(pSecond);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 2); // the merged three, and the tail behind the fence
    EXPECT_TRUE(m_allocator.CheckHeap());

    m_allocator.Free(pFence);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 1);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), FreshPayload());
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, AlignedAllocationPlacesThePayloadByTheGapRule)
{
    struct Case {
        std::size_t nFirstBlock; // allocated before, to move the free block on; 0 for none
        std::size_t nAlignment;
        std::size_t nExpectedOffset;
        std::int64_t nFreeBlocks;
    };
    const Case cases[] = {
        {0, 32, 160, 1},    // already aligned: no gap, nothing split off in front
        {32, 64, 256, 2},   // a gap of exactly one header: an empty free block stays in front
        {48, 64, 320, 2},   // a gap of 16 (below one header) moves on to start + 2 headers
        {0, 4096, 4096, 2}, // a large gap becomes a free block of its own
    };
    for (const Case& c : cases) {
        CRegionMemoryAllocator allocator;
        ASSERT_TRUE(allocator.Init(m_region.Base(), m_region.Size(), 4, 4, 16));
        if (c.nFirstBlock) {
            ASSERT_NE(allocator.Allocate(c.nFirstBlock, &kTag48), nullptr);
        }
        void* const pAligned = allocator.AllocateAligned(16, c.nAlignment, &kTag48);
        EXPECT_EQ(pAligned, At(c.nExpectedOffset)) << c.nFirstBlock << "/" << c.nAlignment;
        EXPECT_EQ(allocator.GetFreeBlockCount(), c.nFreeBlocks) << c.nFirstBlock << "/" << c.nAlignment;
        EXPECT_EQ(allocator.GetBlockSize(pAligned), 16u);
        EXPECT_TRUE(allocator.CheckHeap());
        allocator.Free(pAligned);
        EXPECT_EQ(allocator.GetFreeBlockCount(), 1);
        EXPECT_TRUE(allocator.CheckHeap());
    }
}

TEST_F(RegionAllocatorTest, AlignedAllocationRefusesAnAlignmentThatIsNoPowerOfTwo)
{
    CRecordingFailureHandler handler;
    EXPECT_EQ(m_allocator.AllocateAligned(16, 48, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, std::vector<int>{2});
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(RegionAllocatorTest, ReallocateNeverShrinksAndKeepsTheOldBlockOnFailure)
{
    auto* const pBlock = static_cast<unsigned char*>(m_allocator.Allocate(100, &kTag48));
    std::memset(pBlock, 0xA5, 100);

    const vexa::SAllocationTag tag2 = MakeTag(2);
    EXPECT_EQ(m_allocator.Reallocate(pBlock, 40, &tag2), pBlock);
    EXPECT_EQ(m_allocator.GetBlockSize(pBlock), 112u);
    EXPECT_EQ(m_allocator.GetBlockTag(pBlock)->m_nTag, 2u);

    CRecordingFailureHandler handler;
    EXPECT_EQ(m_allocator.Reallocate(pBlock, 1 << 20, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, std::vector<int>{3});
    EXPECT_EQ(m_allocator.GetBlockSize(pBlock), 112u);
    EXPECT_EQ(m_allocator.GetUsedSize(), 112);
    EXPECT_EQ(pBlock[0], 0xA5);
    EXPECT_EQ(pBlock[99], 0xA5);

    auto* const pMoved = static_cast<unsigned char*>(m_allocator.Reallocate(pBlock, 1000, &kTag48));
    ASSERT_NE(pMoved, nullptr);
    EXPECT_NE(pMoved, pBlock);
    EXPECT_EQ(pMoved[0], 0xA5);
    EXPECT_EQ(pMoved[99], 0xA5);
    EXPECT_EQ(m_allocator.GetUsedSize(), 1008);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);
    EXPECT_EQ(m_allocator.Reallocate(nullptr, 10, &kTag48) != nullptr, true);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, ReallocateAlignedMovesAMisalignedBlockEvenWhenLargeEnough)
{
    void* const pBlock = m_allocator.Allocate(100, &kTag48);
    ASSERT_EQ(pBlock, At(160));
    EXPECT_EQ(m_allocator.ReallocateAligned(pBlock, 16, 32, &kTag48), pBlock);
    void* const pMoved = m_allocator.ReallocateAligned(pBlock, 16, 64, &kTag48);
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pMoved) % 64, 0u);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);

    CRecordingFailureHandler handler;
    EXPECT_EQ(m_allocator.ReallocateAligned(pMoved, 1 << 20, 64, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, std::vector<int>{4});
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, ExhaustionYieldsNoneAndLeavesTheHeapAsItWas)
{
    CRecordingFailureHandler handler;
    void* const pKeep = m_allocator.Allocate(1000, &kTag48);
    const std::size_t nLargest = m_allocator.GetLargestFreeSize();
    EXPECT_EQ(m_allocator.Allocate(nLargest + 1, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.Allocate(~std::size_t{0}, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.AllocateAligned(nLargest, 256, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), nLargest);
    EXPECT_NE(m_allocator.Allocate(nLargest, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), 0u);
    EXPECT_EQ(m_allocator.Allocate(0, &kTag48), nullptr);
    m_allocator.Free(pKeep);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, ForeignPointersAndSecondFreesAreIgnored)
{
    void* const pBlock = m_allocator.Allocate(64, &kTag48);
    void* const pOther = m_allocator.Allocate(64, &kTag48);
    int nLocal = 0;
    m_allocator.Free(&nLocal);
    m_allocator.Free(static_cast<std::byte*>(pBlock) + 8);
    m_allocator.Free(pBlock);
    m_allocator.Free(pBlock);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);
    EXPECT_EQ(m_allocator.GetUsedSize(), 64);
    EXPECT_EQ(m_allocator.GetBlockSize(pBlock), 0u);
    EXPECT_EQ(m_allocator.GetBlockTag(pBlock), nullptr);
    EXPECT_EQ(m_allocator.GetBlockSize(pOther), 64u);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, CountsBytesPerTagAndKeepsThePeak)
{
    const vexa::SAllocationTag tag2 = MakeTag(2);
    const vexa::SAllocationTag tagHigh48 = MakeTag(0x10030); // low 16 bits are 48
    void* const pA = m_allocator.Allocate(100, &tag2);
    void* const pB = m_allocator.Allocate(50, &kTag48);
    void* const pC = m_allocator.Allocate(20, &tagHigh48);

    EXPECT_EQ(m_allocator.GetUsedSizeByTag(2), 112);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(48), 64 + 32);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(3), 0);
    EXPECT_EQ(m_allocator.GetBlockTag(pC)->m_nTag, 0x10030u);
    EXPECT_EQ(m_allocator.GetPeakUsedSize(), 208);

    m_allocator.Free(pA);
    EXPECT_EQ(m_allocator.GetUsedSize(), 96);
    EXPECT_EQ(m_allocator.GetPeakUsedSize(), 208);
    EXPECT_EQ(m_allocator.ResetPeakUsedSize(), 96);
    EXPECT_EQ(m_allocator.GetPeakUsedSize(), 96);
    // The freed 112 bytes lie in a low bin; the largest free block is the tail.
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), HeapSize() - (32 + 112) - (32 + 64) - (32 + 32) - 32);
    m_allocator.Free(pB);
    m_allocator.Free(pC);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(RegionAllocatorTest, ResetFreesEverythingAtOnce)
{
    for (int i = 0; i < 10; ++i) m_allocator.Allocate(100 * i, &kTag48);
    m_allocator.Reset();
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(m_allocator.GetUsedSize(), 0);
    EXPECT_EQ(m_allocator.GetPeakUsedSize(), 0);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), FreshPayload());
    EXPECT_EQ(m_allocator.Allocate(0, &kTag48), At(160));
}

TEST_F(RegionAllocatorTest, DetachedAllocatorYieldsNoneAndNotifiesEachSlot)
{
    void* const pBlock = m_allocator.Allocate(64, &kTag48);
    m_allocator.Detach();
    CRecordingFailureHandler handler;

    EXPECT_EQ(m_allocator.Allocate(16, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.AllocateZeroed(16, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.AllocateAligned(16, 64, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.AllocateAlignedZeroed(16, 64, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.Reallocate(pBlock, 16, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.Reallocate(nullptr, 16, &kTag48), nullptr);
    EXPECT_EQ(m_allocator.ReallocateAligned(pBlock, 16, 64, &kTag48), nullptr);
    EXPECT_EQ(handler.m_slots, (std::vector<int>{1, 1, 2, 2, 3, 3, 4}));

    m_allocator.Free(pBlock);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), 0u);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(48), 0);
    EXPECT_EQ(m_allocator.GetUsedSize(), 0);
    EXPECT_EQ(m_allocator.GetTotalSize(), 0u);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), -1);
    EXPECT_EQ(m_allocator.GetBlockSize(pBlock), 0u);
    EXPECT_EQ(m_allocator.GetBlockTag(pBlock), nullptr);
    EXPECT_FALSE(m_allocator.Contains(pBlock));
    EXPECT_EQ(handler.m_slots.size(), 7u);
}

TEST_F(RegionAllocatorTest, AnswersItsFixedQueries)
{
    EXPECT_FALSE(m_allocator.IsThreadSafe());
    EXPECT_TRUE(m_allocator.CanServeAsHeap());
    EXPECT_EQ(m_allocator.GetBaseAllocator(), &m_allocator);
    EXPECT_TRUE(m_allocator.Contains(At(200)));
    EXPECT_FALSE(m_allocator.Contains(At(0))); // the bin table is not heap
    EXPECT_FALSE(m_allocator.Contains(At(m_region.Size())));

    auto* const pZeroed = static_cast<unsigned char*>(m_allocator.Allocate(64, &kTag48));
    std::memset(pZeroed, 0xFF, 64);
    m_allocator.Free(pZeroed);
    auto* const pAgain = static_cast<unsigned char*>(m_allocator.AllocateZeroed(64, &kTag48));
    ASSERT_EQ(pAgain, pZeroed);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(pAgain[i], 0) << i;
}

// Random allocations, frees and reallocations, with the heap's invariants
// and every live block's contents checked after each step.
TEST_F(RegionAllocatorTest, RandomWorkloadKeepsTheHeapConsistent)
{
    struct Live {
        unsigned char* pBlock;
        std::size_t nSize;
        unsigned char nFill;
    };
    std::vector<Live> live;
    std::mt19937 random(12345);
    const auto fill = [](const Live& block) { std::memset(block.pBlock, block.nFill, block.nSize); };
    const auto intact = [](const Live& block) {
        for (std::size_t i = 0; i < block.nSize; ++i) {
            if (block.pBlock[i] != block.nFill) return false;
        }
        return true;
    };
    for (int nStep = 0; nStep < 3000; ++nStep) {
        const unsigned nAction = random() % 10;
        if (nAction < 5 || live.empty()) {
            const std::size_t nSize = random() % 1500;
            void* pBlock = nullptr;
            if (nAction == 0) {
                const std::size_t nAlignment = std::size_t{32} << (random() % 6);
                pBlock = m_allocator.AllocateAligned(nSize, nAlignment, &kTag48);
                if (pBlock) {
                    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % nAlignment, 0u);
                }
            } else {
                pBlock = m_allocator.Allocate(nSize, &kTag48);
            }
            if (pBlock) {
                live.push_back(
                    {static_cast<unsigned char*>(pBlock), nSize, static_cast<unsigned char>(nStep)});
                fill(live.back());
            }
        } else if (nAction < 8) {
            const std::size_t nIndex = random() % live.size();
            ASSERT_TRUE(intact(live[nIndex])) << nStep;
            m_allocator.Free(live[nIndex].pBlock);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(nIndex));
        } else {
            Live& block = live[random() % live.size()];
            const std::size_t nSize = random() % 3000;
            void* const pNew = m_allocator.Reallocate(block.pBlock, nSize, &kTag48);
            if (pNew) {
                block.pBlock = static_cast<unsigned char*>(pNew);
                ASSERT_TRUE(intact({block.pBlock, std::min(block.nSize, nSize), block.nFill})) << nStep;
                block.nSize = nSize;
                fill(block);
            } else {
                ASSERT_TRUE(intact(block)) << nStep;
            }
        }
        ASSERT_TRUE(m_allocator.CheckHeap()) << "step " << nStep;
        ASSERT_EQ(m_allocator.GetUsedBlockCount(), static_cast<std::int64_t>(live.size()));
    }
    for (const Live& block : live) {
        ASSERT_TRUE(intact(block));
        m_allocator.Free(block.pBlock);
    }
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 1);
    EXPECT_EQ(m_allocator.GetLargestFreeSize(), FreshPayload());
    EXPECT_EQ(m_allocator.GetUsedSize(), 0);
}

} // namespace
