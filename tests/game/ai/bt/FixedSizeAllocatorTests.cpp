#include "game/ai/bt/BehaviorTreeSystem.h"
#include "host/DebugOutput.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using vexa::FixedSizeAllocator;
using vexa::kAllocationTagBehaviorTree;
using vexa::SMemoryClassDesc;

class FixedSizeAllocatorTest : public testsupport::CBehaviorTreeFixture {
protected:
    // The class a block was served from, read from its header; 0 for a
    // block of the parent.
    static std::uint64_t ServedBy(const void* pBlock)
    {
        std::uint64_t anHeader[2];
        std::memcpy(anHeader, static_cast<const unsigned char*>(pBlock) - 16, sizeof anHeader);
        return anHeader[1] == ~std::uint64_t{0} ? 0 : anHeader[0];
    }
    bool InitGame(FixedSizeAllocator& allocator, bool bOverflow = true)
    {
        return allocator.Initialize(vexa::kGameBehaviorTreeClasses,
                                    static_cast<int>(std::size(vexa::kGameBehaviorTreeClasses)), &m_parent, bOverflow);
    }
    static int ClassIndex(FixedSizeAllocator& allocator, std::uint64_t nBlockSize)
    {
        for (int i = 0; i < allocator.GetClassCount(); ++i)
            if (allocator.GetClassBlockSize(i) == nBlockSize) return i;
        return -1;
    }
};

TEST_F(FixedSizeAllocatorTest, RequestsAreServedByTheFirstFittingClassWithAFreeBlock)
{
    struct Case {
        const char* what;
        std::size_t nSize;
        std::uint64_t nExhausted; // class emptied before the request; 0: none
        std::uint64_t nServedBy;  // 0: the parent
    };
    const Case cases[] = {
        {"40 bytes fit the 48-byte class", 40, 0, 48},
        {"40 bytes move up to 64 once 48 is exhausted", 40, 48, 64},
        {"an exact class size", 8192, 0, 8192},
        {"0 bytes take the smallest class", 0, 0, 8},
        {"1 byte more than the largest class goes to the parent", 8193, 0, 0},
        {"10000 bytes go to the parent", 10000, 0, 0},
    };
    for (const Case& c : cases) {
        FixedSizeAllocator allocator;
        ASSERT_TRUE(InitGame(allocator));
        std::vector<void*> exhausted;
        if (c.nExhausted) {
            const int nClass = ClassIndex(allocator, c.nExhausted);
            for (std::uint64_t n = 0; n < allocator.GetClassBlockCount(nClass); ++n)
                exhausted.push_back(allocator.Allocate(c.nExhausted, &kAllocationTagBehaviorTree));
            ASSERT_EQ(allocator.GetClassUsedCount(nClass), allocator.GetClassBlockCount(nClass)) << c.what;
        }
        const std::int64_t nParentBefore = m_parent.GetLiveBlocks();
        void* const pBlock = allocator.Allocate(c.nSize, &kAllocationTagBehaviorTree);
        ASSERT_NE(pBlock, nullptr) << c.what;
        EXPECT_EQ(ServedBy(pBlock), c.nServedBy) << c.what;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % 4, 0u) << c.what;
        EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore + (c.nServedBy == 0 ? 1 : 0)) << c.what;
        std::memset(pBlock, 0xab, c.nSize);
        allocator.Free(pBlock);
        // Overflow blocks go back to the parent; class blocks to their class.
        EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore) << c.what;
        for (void* p : exhausted) allocator.Free(p);
        for (int i = 0; i < allocator.GetClassCount(); ++i) EXPECT_EQ(allocator.GetClassUsedCount(i), 0u) << c.what;
    }
}

TEST_F(FixedSizeAllocatorTest, WithoutOverflowAnExhaustedTableAnswersNull)
{
    static constexpr SMemoryClassDesc kTiny[] = {{16, 2, 2}, {32, 1, 2}};
    FixedSizeAllocator allocator;
    ASSERT_TRUE(allocator.Initialize(kTiny, 2, &m_parent, false));
    void* const a = allocator.Allocate(10, &kAllocationTagBehaviorTree);
    void* const b = allocator.Allocate(10, &kAllocationTagBehaviorTree);
    void* const c = allocator.Allocate(10, &kAllocationTagBehaviorTree); // moves up to 32
    EXPECT_EQ(ServedBy(c), 32u);
    EXPECT_EQ(allocator.Allocate(10, &kAllocationTagBehaviorTree), nullptr);
    EXPECT_EQ(allocator.Allocate(100, &kAllocationTagBehaviorTree), nullptr);
    // A freed block is the next one handed out.
    allocator.Free(a);
    EXPECT_EQ(allocator.Allocate(16, &kAllocationTagBehaviorTree), a);
    allocator.Free(a);
    allocator.Free(b);
    allocator.Free(c);
    allocator.Free(nullptr);
    EXPECT_EQ(allocator.GetClassUsedCount(0), 0u);
    EXPECT_EQ(allocator.GetClassUsedCount(1), 0u);
}

TEST_F(FixedSizeAllocatorTest, EveryClassTakesBackItsOwnBlocks)
{
    // Two classes of one size: a block of the second goes back to the
    // second, never to the parent, even with the overflow flag set.
    static constexpr SMemoryClassDesc kTwins[] = {{16, 2, 2}, {16, 2, 2}};
    FixedSizeAllocator allocator;
    ASSERT_TRUE(allocator.Initialize(kTwins, 2, &m_parent, true));
    const std::int64_t nParentBefore = m_parent.GetLiveBlocks();
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(allocator.Allocate(16, &kAllocationTagBehaviorTree));
    EXPECT_EQ(allocator.GetClassUsedCount(1), 2u);
    EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore);
    for (void* p : blocks) allocator.Free(p);
    EXPECT_EQ(allocator.GetClassUsedCount(0), 0u);
    EXPECT_EQ(allocator.GetClassUsedCount(1), 0u);
    EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore);
    // A block that is not the pool's and not marked as the parent's is left
    // alone.
    unsigned char stray[32] = {};
    stray[0] = 16;
    allocator.Free(stray + 16);
    EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore);
    EXPECT_EQ(allocator.Allocate(16, &kAllocationTagBehaviorTree), blocks[1]) << "the free lists are intact";
    allocator.Free(blocks[1]);
}

TEST_F(FixedSizeAllocatorTest, ReallocateKeepsMovesOrLeavesTheBlock)
{
    static constexpr SMemoryClassDesc kTiny[] = {{16, 4, 2}, {64, 1, 2}};
    FixedSizeAllocator allocator;
    ASSERT_TRUE(allocator.Initialize(kTiny, 2, &m_parent, false));

    void* const pSmall = allocator.Reallocate(nullptr, 16, &kAllocationTagBehaviorTree);
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(allocator.Reallocate(pSmall, 12, &kAllocationTagBehaviorTree), pSmall) << "smaller keeps the block";
    std::memcpy(pSmall, "0123456789abcde", 16);

    void* const pMoved = allocator.Reallocate(pSmall, 40, &kAllocationTagBehaviorTree);
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(ServedBy(pMoved), 64u);
    EXPECT_STREQ(static_cast<const char*>(pMoved), "0123456789abcde");
    EXPECT_EQ(allocator.GetClassUsedCount(0), 0u) << "the old block went back";

    void* const pKept = allocator.Allocate(8, &kAllocationTagBehaviorTree);
    std::memcpy(pKept, "keep", 5);
    EXPECT_EQ(allocator.Reallocate(pKept, 48, &kAllocationTagBehaviorTree), nullptr) << "64 is taken";
    EXPECT_STREQ(static_cast<const char*>(pKept), "keep");
    EXPECT_EQ(allocator.GetClassUsedCount(0), 1u) << "a failed reallocation keeps the old block";
    allocator.Free(pKept);
    allocator.Free(pMoved);
}

TEST_F(FixedSizeAllocatorTest, AlignedRequestsNeedAClassOfThatAlignment)
{
    FixedSizeAllocator game;
    ASSERT_TRUE(InitGame(game));
    FixedSizeAllocator defaults;
    ASSERT_TRUE(defaults.Initialize(vexa::kDefaultBehaviorTreeClasses,
                                    static_cast<int>(std::size(vexa::kDefaultBehaviorTreeClasses)), &m_parent, false));

    // Classes of 4-byte alignment cannot serve 16: the parent does.
    void* const pFromParent = game.AllocateAligned(40, 16, &kAllocationTagBehaviorTree);
    ASSERT_NE(pFromParent, nullptr);
    EXPECT_EQ(ServedBy(pFromParent), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pFromParent) % 16, 0u);
    game.Free(pFromParent);

    void* const pFromClass = defaults.AllocateAligned(40, 16, &kAllocationTagBehaviorTree);
    ASSERT_NE(pFromClass, nullptr);
    EXPECT_EQ(ServedBy(pFromClass), 64u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pFromClass) % 16, 0u);
    defaults.Free(pFromClass);

    for (const std::size_t nAlignment : {3u, 12u, 24u, 0u}) {
        EXPECT_EQ(game.AllocateAligned(40, nAlignment, &kAllocationTagBehaviorTree), nullptr) << nAlignment;
        EXPECT_EQ(defaults.AllocateAligned(40, nAlignment, &kAllocationTagBehaviorTree), nullptr) << nAlignment;
    }
    EXPECT_EQ(vexa::RoundUpToPowerOfTwo(1), 1u);
    EXPECT_EQ(vexa::RoundUpToPowerOfTwo(17), 32u);
    EXPECT_EQ(vexa::RoundUpToPowerOfTwo(64), 64u);
}

TEST_F(FixedSizeAllocatorTest, InitializeRefusesBadTablesAndLeavesNothingBehind)
{
    const std::int64_t nParentBefore = m_parent.GetLiveBlocks();
    struct Case {
        const char* what;
        std::vector<SMemoryClassDesc> table;
    };
    const Case cases[] = {
        {"block size equal to its alignment", {{8, 10, 2}, {4, 10, 2}}},
        {"block size below its alignment", {{8, 10, 4}}},
        {"block count 0", {{8, 0, 2}}},
        {"block size 0", {{0, 10, 0}}},
        {"empty table", {}},
    };
    for (const Case& c : cases) {
        FixedSizeAllocator allocator;
        EXPECT_FALSE(allocator.Initialize(c.table.data(), static_cast<int>(c.table.size()), &m_parent, true)) << c.what;
        EXPECT_FALSE(allocator.IsInitialized()) << c.what;
        EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore) << c.what;
    }
    FixedSizeAllocator allocator;
    EXPECT_FALSE(allocator.Initialize(nullptr, 3, &m_parent, true));
    // Running out of parent memory part-way gives back what was taken.
    for (int nGranted = 0; nGranted < 6; ++nGranted) {
        m_parent.FailAfter(nGranted);
        EXPECT_FALSE(InitGame(allocator)) << nGranted;
        m_parent.FailAfter(-1);
        EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore) << nGranted;
    }
}

TEST_F(FixedSizeAllocatorTest, GameTableSizesAndDump)
{
    FixedSizeAllocator allocator;
    ASSERT_TRUE(InitGame(allocator));
    EXPECT_EQ(allocator.GetSlabBytes(), 3535200u);
    std::uint64_t nBlockBytes = 0;
    for (int i = 0; i < allocator.GetClassCount(); ++i)
        nBlockBytes += allocator.GetClassBlockSize(i) * allocator.GetClassBlockCount(i);
    EXPECT_EQ(nBlockBytes, 2533120u);

    void* const pBlock = allocator.Allocate(8, &kAllocationTagBehaviorTree);
    host::CDebugCapture capture;
    allocator.Dump();
    allocator.Free(pBlock);
    EXPECT_EQ(capture.Text(), "----- Dump FixedSizeAllocator -----\n"
                              " + BlockSize[8] Alignment[4], Use[1/2000]\n"
                              " + BlockSize[16] Alignment[4], Use[0/3000]\n"
                              " + BlockSize[32] Alignment[4], Use[0/10000]\n"
                              " + BlockSize[48] Alignment[4], Use[0/2000]\n"
                              " + BlockSize[64] Alignment[4], Use[0/10000]\n"
                              " + BlockSize[128] Alignment[4], Use[0/3000]\n"
                              " + BlockSize[256] Alignment[4], Use[0/500]\n"
                              " + BlockSize[512] Alignment[4], Use[0/500]\n"
                              " + BlockSize[1024] Alignment[4], Use[0/50]\n"
                              " + BlockSize[2048] Alignment[4], Use[0/250]\n"
                              " + BlockSize[4096] Alignment[4], Use[0/10]\n"
                              " + BlockSize[8192] Alignment[4], Use[0/5]\n");
}

TEST_F(FixedSizeAllocatorTest, ThreadsShareThePoolUnderItsLock)
{
    // Instances of different agents are created and grown on different
    // game-state threads, so the pool takes its lock on every operation.
    FixedSizeAllocator allocator;
    ASSERT_TRUE(InitGame(allocator, false));
    EXPECT_TRUE(allocator.IsThreadSafe());
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> held;
            for (int n = 0; n < kRounds; ++n) {
                auto* const p = static_cast<unsigned char*>(allocator.Allocate(24, &kAllocationTagBehaviorTree));
                if (!p) {
                    ++failures[t];
                    continue;
                }
                std::memset(p, t + 1, 24);
                held.push_back(p);
                if (held.size() == 8) {
                    for (unsigned char* q : held) {
                        for (int k = 0; k < 24; ++k) failures[t] += q[k] != t + 1;
                        allocator.Free(q);
                    }
                    held.clear();
                }
            }
            for (unsigned char* q : held) allocator.Free(q);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    for (int i = 0; i < allocator.GetClassCount(); ++i) EXPECT_EQ(allocator.GetClassUsedCount(i), 0u);
}

TEST_F(FixedSizeAllocatorTest, SystemInitWithoutATableBuildsTheDefaultClasses)
{
    vexa::BehaviorTreeSystemSettings settings;
    settings.m_nClassCount = 0;
    ASSERT_TRUE(InitSystem(settings));
    EXPECT_TRUE(vexa::IsBehaviorTreeSystemReady());
    ASSERT_EQ(Pool().GetClassCount(), 7);
    EXPECT_EQ(Pool().GetClassBlockSize(0), 32u);
    EXPECT_EQ(Pool().GetClassBlockCount(1), 1536u);
    EXPECT_EQ(Pool().GetClassBlockSize(6), 4096u);
    EXPECT_EQ(Pool().GetClassAlignment(6), 16u);
    EXPECT_TRUE(Pool().HasOverflow());

    settings.m_nClassCount = 1;
    settings.m_classes[0] = {4, 10, 2};
    EXPECT_FALSE(InitSystem(settings));
    EXPECT_FALSE(vexa::IsBehaviorTreeSystemReady());
    EXPECT_EQ(vexa::AllocateBehaviorTreeMemory(8), nullptr) << "a system that failed to start serves nothing";
}

TEST_F(FixedSizeAllocatorTest, SystemCallbacks)
{
    testsupport::ScriptRandom({7, 9});
    EXPECT_EQ(System().Random(), 7u);
    EXPECT_EQ(System().Random(), 9u);
    testsupport::ScriptConditions({{5, true}});
    const std::int32_t anWords[] = {11, 12};
    EXPECT_TRUE(System().EvaluateCondition(5, 0, nullptr, nullptr, anWords, 2));
    EXPECT_FALSE(System().EvaluateCondition(6, 0, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(testsupport::GetConditionCalls().size(), 2u);
    EXPECT_EQ(testsupport::GetConditionCalls()[0].m_words, (std::vector<std::int32_t>{11, 12}));
    System().SetConditionEvaluator(nullptr);
    EXPECT_FALSE(System().EvaluateCondition(5, 0, nullptr, nullptr, nullptr, 0)) << "no evaluator: every condition false";
}

} // namespace
