#include "engine/framework/SegregatedFitAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kTag{12393, 0, 0};

class CFailureCounter final : public vexa::IAllocationFailureHandler {
public:
    int m_nAllocate = 0;
    int m_nAligned = 0;
    int m_nReallocate = 0;
    void OnAllocateFailed(std::size_t, const vexa::SAllocationTag*, vexa::IMemoryAllocator*) override
    {
        ++m_nAllocate;
    }
    void OnAllocateAlignedFailed(std::size_t, std::size_t, const vexa::SAllocationTag*) override { ++m_nAligned; }
    void OnReallocateFailed(void*, std::size_t, const vexa::SAllocationTag*) override { ++m_nReallocate; }
    void OnReallocateAlignedFailed(void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override
    {
        ++m_nReallocate;
    }
};

class SegregatedFitAllocatorTest : public ::testing::Test {
protected:
    SegregatedFitAllocatorTest() : m_region(1 << 20) {}
    void SetUp() override { ASSERT_TRUE(m_allocator.Init(m_region.data(), m_region.size() * 8, 4, 4, 16)); }

    std::vector<std::uint64_t> m_region;
    CSegregatedFitAllocator m_allocator;
};

TEST_F(SegregatedFitAllocatorTest, SizeClassesAndTheSmallestBlock)
{
    struct Case {
        std::size_t nSize;
        unsigned nClass;
    };
    const Case cases[] = {{0, 0}, {15, 0}, {16, 1}, {224, 14}, {1000, 14}, {0x9fffff, 14}, {0xa00000, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(m_allocator.GetClassOf(c.nSize), c.nClass) << c.nSize;

    EXPECT_EQ(m_allocator.GetHeaderSize(), 32u);
    void* pEmpty = m_allocator.Allocate(0, &kTag);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(m_allocator.GetBlockSize(pEmpty), 16u) << "size 0 takes one alignment unit";
    EXPECT_EQ(m_allocator.GetBlockTag(pEmpty)->m_nTag, 12393u);
    EXPECT_EQ(m_allocator.GetUsedSize(), 16);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(12393), 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m_allocator.Allocate(5, &kTag)) % 16, 0u);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(SegregatedFitAllocatorTest, FreeBetweenTwoFreeBlocksMergesAllThree)
{
    const std::size_t nHeader = m_allocator.GetHeaderSize();
    auto* pA = static_cast<std::byte*>(m_allocator.Allocate(64, &kTag));
    auto* pB = static_cast<std::byte*>(m_allocator.Allocate(96, &kTag));
    auto* pC = static_cast<std::byte*>(m_allocator.Allocate(128, &kTag));
    void* pD = m_allocator.Allocate(16, &kTag); // keeps C apart from the free tail
    ASSERT_TRUE(pA && pB && pC && pD);
    EXPECT_EQ(pB, pA + 64 + nHeader);
    EXPECT_EQ(pC, pB + 96 + nHeader);
    m_allocator.Free(pA);
    m_allocator.Free(pC);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 3);
    m_allocator.Free(pB);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 2);
    EXPECT_TRUE(m_allocator.CheckHeap());
    // The merged block is exactly the three sizes plus two headers.
    const std::size_t nMerged = 64 + 96 + 128 + 2 * nHeader;
    EXPECT_EQ(m_allocator.Allocate(nMerged, &kTag), pA);
    EXPECT_EQ(m_allocator.GetBlockSize(pA), nMerged);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(SegregatedFitAllocatorTest, AlignedBlocksLeaveTheGapFree)
{
    void* pSmall = m_allocator.Allocate(16, &kTag); // moves the next data address off the 4 KiB grid
    ASSERT_NE(pSmall, nullptr);
    for (const std::size_t nAlignment : {64u, 256u, 4096u}) {
        void* p = m_allocator.AllocateAligned(100, nAlignment, &kTag);
        ASSERT_NE(p, nullptr) << nAlignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % nAlignment, 0u) << nAlignment;
        EXPECT_TRUE(m_allocator.CheckHeap()) << nAlignment;
    }
    EXPECT_GE(m_allocator.GetFreeBlockCount(), 2) << "gaps in front stay free blocks";
}

TEST_F(SegregatedFitAllocatorTest, AGapOfExactlyOneHeaderIsNotLeftAsAnEmptyBlock)
{
    // Small blocks until the free tail's data lies one header past a
    // 64-byte boundary.
    std::uintptr_t nTailData = 0;
    for (int i = 0; i < 8; ++i) {
        auto* p = static_cast<std::byte*>(m_allocator.Allocate(16, &kTag));
        nTailData = reinterpret_cast<std::uintptr_t>(p) + 16 + m_allocator.GetHeaderSize();
        if (nTailData % 64 == 32)
            break;
    }
    ASSERT_EQ(nTailData % 64, 32u);
    void* pAligned = m_allocator.AllocateAligned(16, 64, &kTag);
    ASSERT_NE(pAligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pAligned) % 64, 0u);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(pAligned), nTailData + 16) << "the gap grew to hold a real block";
    EXPECT_TRUE(m_allocator.CheckHeap());
    m_allocator.Free(pAligned);
    EXPECT_TRUE(m_allocator.CheckHeap());
}

TEST_F(SegregatedFitAllocatorTest, RefusalsAreReportedAndChangeNothing)
{
    CFailureCounter counter;
    vexa::IAllocationFailureHandler* pPrevious = vexa::SetAllocationFailureHandler(nullptr, true);
    vexa::SetAllocationFailureHandler(&counter, false);
    void* pKept = m_allocator.Allocate(40, &kTag);
    std::memcpy(pKept, "kept", 5);
    EXPECT_EQ(m_allocator.Allocate(m_region.size() * 8, &kTag), nullptr);
    EXPECT_EQ(m_allocator.AllocateAligned(m_region.size() * 8, 256, &kTag), nullptr);
    EXPECT_EQ(m_allocator.Reallocate(pKept, m_region.size() * 8, &kTag), nullptr);
    EXPECT_EQ(counter.m_nAllocate, 1);
    EXPECT_EQ(counter.m_nAligned, 1);
    EXPECT_EQ(counter.m_nReallocate, 1);
    EXPECT_STREQ(static_cast<char*>(pKept), "kept") << "a failed move keeps the old block";

    // A second free and a foreign address are ignored.
    const std::int64_t nUsed = m_allocator.GetUsedSize();
    void* pTwice = m_allocator.Allocate(32, &kTag);
    m_allocator.Free(pTwice);
    m_allocator.Free(pTwice);
    int nForeign = 0;
    m_allocator.Free(&nForeign);
    EXPECT_EQ(m_allocator.GetUsedSize(), nUsed);
    EXPECT_TRUE(m_allocator.CheckHeap());
    vexa::SetAllocationFailureHandler(pPrevious, false);

    CSegregatedFitAllocator unset;
    EXPECT_EQ(unset.Allocate(16, &kTag), nullptr);
    unset.Free(pKept);
    std::uint64_t tiny[8];
    EXPECT_FALSE(unset.Init(nullptr, 4096, 4, 4, 16));
    EXPECT_FALSE(unset.Init(tiny, sizeof(tiny), 4, 4, 16)) << "no room for the heads and a block";
    EXPECT_FALSE(unset.IsSetUp());
}

TEST_F(SegregatedFitAllocatorTest, RandomWorkKeepsTheHeapWholeAndTheDataIntact)
{
    std::mt19937 random(11);
    std::map<std::byte*, std::pair<std::size_t, std::uint8_t>> live;
    for (int nStep = 0; nStep < 3000; ++nStep) {
        const unsigned nAction = random() % 10;
        if (nAction < 5 || live.empty()) {
            const std::size_t nSize = random() % 3000;
            const std::size_t nAlignment = nAction == 0 ? (std::size_t{32} << (random() % 6)) : 0;
            auto* p = static_cast<std::byte*>(nAlignment ? m_allocator.AllocateAligned(nSize, nAlignment, &kTag)
                                                         : m_allocator.Allocate(nSize, &kTag));
            if (!p)
                continue;
            if (nAlignment) {
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % nAlignment, 0u);
            }
            const auto nFill = static_cast<std::uint8_t>(random());
            std::memset(p, nFill, nSize);
            live[p] = {nSize, nFill};
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            for (std::size_t i = 0; i < it->second.first; ++i)
                ASSERT_EQ(static_cast<std::uint8_t>(it->first[i]), it->second.second);
            m_allocator.Free(it->first);
            live.erase(it);
        }
        ASSERT_TRUE(m_allocator.CheckHeap()) << nStep;
    }
    for (auto& [p, info] : live)
        m_allocator.Free(p);
    EXPECT_EQ(m_allocator.GetUsedSize(), 0);
    EXPECT_EQ(m_allocator.GetFreeBlockCount(), 1) << "everything merges back into one block";
}

} // namespace
} // namespace pelk
