#include "game/services/baselib/GlobalHeap.h"

#include "game/services/baselib/GameAllocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_nOutOfMemoryCalls{0};
std::atomic<std::size_t> g_nOutOfMemorySize{0};

void RecordOutOfMemory(std::size_t nSize)
{
    g_nOutOfMemoryCalls.fetch_add(1);
    g_nOutOfMemorySize.store(nSize);
}

// Installs the recording out-of-memory handler while it lives.
class COutOfMemoryRecorder {
public:
    COutOfMemoryRecorder() : m_pPrevious(SetOutOfMemoryHandler(&RecordOutOfMemory))
    {
        g_nOutOfMemoryCalls = 0;
        g_nOutOfMemorySize = 0;
    }
    ~COutOfMemoryRecorder() { SetOutOfMemoryHandler(m_pPrevious); }

private:
    OutOfMemoryHandler m_pPrevious;
};

// Every rule of the heap holds for both backings; the tests use a 1 MiB heap.
class GlobalHeapTest : public ::testing::TestWithParam<GlobalHeap::EBacking> {
protected:
    GlobalHeap m_heap{1 << 20, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backings, GlobalHeapTest,
                         ::testing::Values(GlobalHeap::EBacking::kRegion, GlobalHeap::EBacking::kMalloc),
                         [](const auto& info) {
                             return info.param == GlobalHeap::EBacking::kRegion ? "Region" : "Malloc";
                         });

TEST_P(GlobalHeapTest, ZeroBytesGiveDistinctBlocks)
{
    ASSERT_TRUE(m_heap.IsReady());
    void* const pA = m_heap.Allocate(0);
    void* const pB = m_heap.Allocate(0);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_NE(pA, pB);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pA) % 16, 0u);
    EXPECT_EQ(m_heap.GetUsedBlockCount(), 2);
    m_heap.Free(pA);
    m_heap.Free(pB);
}

TEST_P(GlobalHeapTest, AnOversizeRequestYieldsNullAndLeavesTheHeapUnchanged)
{
    COutOfMemoryRecorder recorder;
    void* const pKeep = m_heap.Allocate(1000);
    const std::int64_t nUsed = m_heap.GetUsedSize();
    const std::size_t nLargest = m_heap.GetLargestFreeSize();

    EXPECT_EQ(m_heap.Allocate(nLargest + 1), nullptr);
    EXPECT_EQ(g_nOutOfMemoryCalls.load(), 1);
    EXPECT_EQ(g_nOutOfMemorySize.load(), nLargest + 1);
    EXPECT_EQ(m_heap.Allocate(std::size_t{1} << 40), nullptr);
    EXPECT_EQ(g_nOutOfMemoryCalls.load(), 2);
    EXPECT_EQ(m_heap.GetUsedSize(), nUsed);
    EXPECT_EQ(m_heap.GetUsedBlockCount(), 1);
    EXPECT_EQ(m_heap.GetLargestFreeSize(), nLargest);
    m_heap.Free(pKeep);
}

TEST_P(GlobalHeapTest, FreeingNullDoesNothing)
{
    m_heap.Free(nullptr);
    EXPECT_EQ(m_heap.GetUsedBlockCount(), 0);
    EXPECT_EQ(m_heap.GetUsedSize(), 0);
}

TEST_P(GlobalHeapTest, AfterFreeingEverythingNearlyTheWholeHeapCanBeTaken)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) blocks.push_back(m_heap.Allocate(static_cast<std::size_t>(i * 13 % 700)));
    for (std::size_t i = 0; i < blocks.size(); i += 2) m_heap.Free(blocks[i]);
    for (std::size_t i = 1; i < blocks.size(); i += 2) m_heap.Free(blocks[i]);

    EXPECT_EQ(m_heap.GetUsedBlockCount(), 0);
    const std::size_t nWhole = m_heap.GetTotalSize() - 32; // less one block header
    EXPECT_EQ(m_heap.GetLargestFreeSize(), nWhole);
    void* const pWhole = m_heap.Allocate(nWhole);
    ASSERT_NE(pWhole, nullptr);
    std::memset(pWhole, 0x11, nWhole);
    m_heap.Free(pWhole);
}

TEST_P(GlobalHeapTest, AfterTeardownRequestsFailAndFreesAreIgnored)
{
    COutOfMemoryRecorder recorder;
    void* const pBlock = m_heap.Allocate(64);
    m_heap.Teardown();
    EXPECT_FALSE(m_heap.IsReady());
    m_heap.Free(pBlock);
    EXPECT_EQ(m_heap.Allocate(64), nullptr);
    EXPECT_EQ(g_nOutOfMemoryCalls.load(), 1);
}

TEST_P(GlobalHeapTest, ThreadsShareTheHeapUnderItsLock)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::atomic<int> nFailures{0};
    for (int nThread = 0; nThread < kThreads; ++nThread) {
        threads.emplace_back([&, nThread] {
            std::vector<unsigned char*> blocks;
            for (int nRound = 0; nRound < 1000; ++nRound) {
                const std::size_t nSize = 16 + static_cast<std::size_t>((nRound * 29 + nThread) % 240);
                auto* const pBlock = static_cast<unsigned char*>(m_heap.Allocate(nSize));
                if (!pBlock) {
                    nFailures.fetch_add(1);
                    continue;
                }
                std::memset(pBlock, nThread, nSize);
                blocks.push_back(pBlock);
                if (nRound % 3 == 2) {
                    if (blocks.front()[0] != nThread) nFailures.fetch_add(1);
                    m_heap.Free(blocks.front());
                    blocks.erase(blocks.begin());
                }
            }
            for (unsigned char* pBlock : blocks) m_heap.Free(pBlock);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nFailures.load(), 0);
    EXPECT_EQ(m_heap.GetUsedBlockCount(), 0);
}

TEST(GlobalHeapProcess, IsOneHeapOfTheBuildsBacking)
{
    GlobalHeap& heap = GetGlobalHeap();
    EXPECT_EQ(&heap, &GetGlobalHeap());
    EXPECT_TRUE(heap.IsReady());
    EXPECT_EQ(heap.GetBacking(),
              kGameHeapBlocksFromMalloc ? GlobalHeap::EBacking::kMalloc : GlobalHeap::EBacking::kRegion);
    EXPECT_GE(heap.GetTotalSize(), GlobalHeap::kRegionSize - 128);
    EXPECT_LE(heap.GetTotalSize(), GlobalHeap::kRegionSize);
}

struct SCounted {
    static inline int s_nLive = 0;
    explicit SCounted(int nValue = 7) : m_nValue(nValue) { ++s_nLive; }
    ~SCounted() { --s_nLive; }
    int m_nValue;
};

struct IFirst {
    virtual ~IFirst() = default;
    std::int64_t m_nFirst = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    std::int64_t m_nSecond = 2;
};
struct CBoth : IFirst, ISecond {
    static inline int s_nDestroyed = 0;
    ~CBoth() override { ++s_nDestroyed; }
};

TEST(GameAllocation, NewAndDeleteConstructAndDestroyInTheHeap)
{
    const std::int64_t nBlocks = GetGlobalHeap().GetUsedBlockCount();
    SCounted* const pOne = GameNew<SCounted>(42);
    ASSERT_NE(pOne, nullptr);
    EXPECT_EQ(pOne->m_nValue, 42);
    EXPECT_EQ(SCounted::s_nLive, 1);
    EXPECT_EQ(GetGlobalHeap().GetUsedBlockCount(), nBlocks + 1);
    GameDelete(pOne);
    EXPECT_EQ(SCounted::s_nLive, 0);
    GameDelete<SCounted>(nullptr);

    // Deleting through a secondary base gives back the block of the whole object.
    ISecond* const pSecond = GameNew<CBoth>();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(static_cast<void*>(pSecond), static_cast<void*>(static_cast<CBoth*>(pSecond)));
    GameDelete(pSecond);
    EXPECT_EQ(CBoth::s_nDestroyed, 1);

    SCounted* const pArray = GameNewArray<SCounted>(5);
    ASSERT_NE(pArray, nullptr);
    EXPECT_EQ(SCounted::s_nLive, 5);
    EXPECT_EQ(pArray[4].m_nValue, 7);
    GameDeleteArray(pArray);
    EXPECT_EQ(SCounted::s_nLive, 0);
    GameDeleteArray(GameNewArray<int>(0));
    EXPECT_EQ(GetGlobalHeap().GetUsedBlockCount(), nBlocks);
}

TEST(GameAllocation, ExhaustionYieldsNullWithoutConstructing)
{
    struct SHuge {
        unsigned char m_aBytes[GlobalHeap::kRegionSize];
        SHuge() { ++SCounted::s_nLive; }
    };
    COutOfMemoryRecorder recorder;
    EXPECT_EQ(GameNew<SHuge>(), nullptr);
    EXPECT_EQ(SCounted::s_nLive, 0);
    EXPECT_EQ(g_nOutOfMemoryCalls.load(), 1);
    EXPECT_EQ(g_nOutOfMemorySize.load(), sizeof(SHuge));
    EXPECT_EQ(GameNewArray<SCounted>(SIZE_MAX / 2), nullptr);
    EXPECT_EQ(SCounted::s_nLive, 0);

    void* const pRaw = GameAllocate(0);
    EXPECT_NE(pRaw, nullptr);
    GameFree(pRaw);
    GameFree(nullptr);
}

} // namespace
