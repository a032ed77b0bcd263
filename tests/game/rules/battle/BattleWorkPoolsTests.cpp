// The fixed-capacity pools of the battle step and their singletons.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/battle/FixedPoolList.h"
#include "tests/game/rules/battle/BattleTestSupport.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using battletest::CTestAllocator;
using battletest::kTestArenaBytes;

struct SEntry {
    int value = -1;
    SEntry* m_pPoolNext = nullptr;
    SEntry* m_pPoolPrev = nullptr;
};

// Gives nothing after a number of blocks, so a pool's creation can fail.
class CLimitedAllocator final : public vexa::CMallocMemoryAllocator {
public:
    explicit CLimitedAllocator(int nBlocks) : m_nLeft(nBlocks) { Init(kTestArenaBytes, 4); }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override
    {
        if (m_nLeft-- <= 0) return nullptr;
        return CMallocMemoryAllocator::AllocateAligned(nSize, nAlignment, pTag);
    }

private:
    int m_nLeft;
};

std::vector<int> UsedValues(const FixedPoolList<SEntry>& pool)
{
    std::vector<int> values;
    for (const SEntry& entry : pool) values.push_back(entry.value);
    return values;
}

std::vector<int> BackwardValues(const FixedPoolList<SEntry>& pool)
{
    std::vector<int> values;
    for (SEntry* p = pool.GetTail(); p; p = FixedPoolList<SEntry>::Prev(p)) values.push_back(p->value);
    return values;
}

class FixedPoolListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pool.Create(4, &m_allocator)); }

    // Acquires at the tail and numbers the entry.
    SEntry* Take(int nValue)
    {
        SEntry* const pEntry = m_pool.Acquire();
        if (pEntry) pEntry->value = nValue;
        return pEntry;
    }

    CTestAllocator m_allocator;
    FixedPoolList<SEntry> m_pool;
};

TEST_F(FixedPoolListTest, AcquiresInStorageOrderUntilFullThenGivesNull)
{
    SEntry* const pFirst = m_pool.GetFreeHead();
    EXPECT_EQ(Take(1), pFirst);
    EXPECT_EQ(Take(2), pFirst + 1);
    Take(3);
    Take(4);
    EXPECT_EQ(m_pool.GetCount(), 4);
    EXPECT_EQ(m_pool.Acquire(), nullptr);
    EXPECT_EQ(UsedValues(m_pool), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(BackwardValues(m_pool), (std::vector<int>{4, 3, 2, 1}));
    // At the head, and a wanted free entry.
    m_pool.Release(pFirst + 2);
    SEntry* const pWanted = m_pool.GetFreeHead();
    EXPECT_EQ(m_pool.Acquire(false, pWanted), pWanted);
    pWanted->value = 0;
    EXPECT_EQ(UsedValues(m_pool), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(FixedPoolListTest, ReleaseAnswersThePredecessorAndKeepsTheChainsWhole)
{
    SEntry* const pA = Take(1);
    SEntry* const pB = Take(2);
    SEntry* const pC = Take(3);
    EXPECT_EQ(m_pool.Release(pA), nullptr); // the head
    EXPECT_EQ(m_pool.GetHead(), pB);
    EXPECT_EQ(m_pool.Release(pC), pB); // the tail moves back
    EXPECT_EQ(m_pool.GetTail(), pB);
    EXPECT_EQ(m_pool.Release(nullptr), nullptr);
    EXPECT_EQ(m_pool.GetCount(), 1);
    // The released entry is the next one taken, its content kept.
    EXPECT_EQ(m_pool.GetFreeHead(), pC);
    EXPECT_EQ(m_pool.Acquire()->value, 3);
    // Three free entries behind the used ones: exactly capacity in all.
    int nFree = 0;
    for (SEntry* p = m_pool.GetFreeHead(); p; p = FixedPoolList<SEntry>::Next(p)) ++nFree;
    EXPECT_EQ(nFree + m_pool.GetCount(), 4);
}

TEST_F(FixedPoolListTest, ClearMovesTheUsedChainInFrontOfTheFreeOnesAndLeavesAnEmptyPoolAlone)
{
    SEntry* const pFreeHead = m_pool.GetFreeHead();
    m_pool.Clear();
    EXPECT_EQ(m_pool.GetFreeHead(), pFreeHead);
    SEntry* const pA = Take(1);
    Take(2);
    m_pool.Clear();
    EXPECT_TRUE(m_pool.IsEmpty());
    EXPECT_EQ(m_pool.GetCount(), 0);
    EXPECT_EQ(m_pool.GetTail(), nullptr);
    EXPECT_EQ(m_pool.GetFreeHead(), pA);
    for (int i = 0; i < 4; ++i) EXPECT_NE(Take(i), nullptr);
    EXPECT_EQ(m_pool.Acquire(), nullptr);
}

TEST_F(FixedPoolListTest, SortIsStableAndMovesAnEntryBackOnlyPastThoseItMustPrecede)
{
    for (const int v : {31, 20, 30, 10}) Take(v);
    // By tens only: 31 and 30 are equal and keep their order.
    m_pool.Sort([](const SEntry& a, const SEntry& b) { return a.value / 10 < b.value / 10; });
    EXPECT_EQ(UsedValues(m_pool), (std::vector<int>{10, 20, 31, 30}));
    EXPECT_EQ(BackwardValues(m_pool), (std::vector<int>{30, 31, 20, 10}));
    EXPECT_EQ(m_pool.GetHead()->value, 10);
    EXPECT_EQ(m_pool.GetTail()->value, 30);
}

TEST(FixedPoolList, MergeSortGivesTheInsertionSortsOrderForAStrictWeakOrder)
{
    CTestAllocator allocator;
    FixedPoolList<SEntry> merged;
    FixedPoolList<SEntry> inserted;
    constexpr int kCount = 300;
    ASSERT_TRUE(merged.Create(kCount, &allocator));
    ASSERT_TRUE(inserted.Create(kCount, &allocator));
    std::uint32_t nState = 12345;
    for (int i = 0; i < kCount; ++i) {
        nState = nState * 1103515245u + 12345u;
        const int nValue = static_cast<int>((nState >> 16) % 1000) * 1000 + i; // ties by value / 1000
        merged.Acquire()->value = nValue;
        inserted.Acquire()->value = nValue;
    }
    const auto less = [](const SEntry& a, const SEntry& b) { return a.value / 1000 < b.value / 1000; };
    std::vector<SEntry*> entries(kCount);
    std::vector<SEntry*> scratch(kCount);
    EXPECT_FALSE(merged.MergeSort(less, entries.data(), scratch.data(), kCount - 1)); // no room
    ASSERT_TRUE(merged.MergeSort(less, entries.data(), scratch.data(), kCount));
    inserted.Sort(less);
    EXPECT_EQ(UsedValues(merged), UsedValues(inserted));
    std::vector<int> backward = UsedValues(merged);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(BackwardValues(merged), backward);
}

TEST(FixedPoolList, CreateFailsWithoutMemoryAndAgainGivesTheOldBlockBack)
{
    CLimitedAllocator allocator(1);
    FixedPoolList<SEntry> pool;
    EXPECT_FALSE(pool.Create(4, nullptr));
    ASSERT_TRUE(pool.Create(4, &allocator));
    EXPECT_FALSE(pool.Create(4, &allocator));
    EXPECT_FALSE(pool.IsCreated());
    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
}

TEST(BattleDamageTally, TacticsDamageNeverGoesBelowZero)
{
    BattleDamageTally tally;
    tally.AddTacticsDamage(30);
    tally.AddTacticsDamage(-50);
    EXPECT_EQ(tally.tacticsDamage, 0);
    tally.AddTacticsDamage(70000);
    EXPECT_EQ(tally.tacticsDamage, 65535);
}

// The singletons' pools come from the fixture's allocators, and go back to
// them before the allocators do.
class BattleWorkPoolsTest : public worldbuild::CWorldBuilderTest {
protected:
    void TearDown() override
    {
        GetBattleWorkPools().ReleaseStorage();
        CWorldBuilderTest::TearDown();
    }

    CTestAllocator m_allocator;
    CLimitedAllocator m_twoBlocks{2}; // sources and pairs, no tallies
};

TEST_F(BattleWorkPoolsTest, PrepareCreatesEveryPoolAtItsCapacity)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    ASSERT_TRUE(pools.Prepare(&m_allocator));
    EXPECT_EQ(pools.Sources().GetCapacity(), 562);
    EXPECT_EQ(pools.Pairs().GetCapacity(), 3372);
    EXPECT_EQ(pools.Tallies().GetCapacity(), 562);
    EXPECT_EQ(CTacticsManager::GetInstance().Uses().GetCapacity(), 14);
    EXPECT_EQ(CTacticsEffectManager::GetInstance().Queue().GetCapacity(), 562);
    pools.ReleaseStorage();
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(BattleWorkPoolsTest, PrepareStopsAtTheFirstPoolThatCannotBeHad)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    EXPECT_FALSE(pools.Prepare(&m_twoBlocks));
    EXPECT_TRUE(pools.Pairs().IsCreated());
    EXPECT_FALSE(pools.Tallies().IsCreated());
    EXPECT_FALSE(CTacticsManager::GetInstance().Uses().IsCreated());
}

TEST_F(BattleWorkPoolsTest, ATallyIsFoundByKindAndIdOrMadeOnceWithZeroSums)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    ASSERT_TRUE(pools.Tallies().Create(2, &m_allocator));
    BattleDamageTally* const pUnit = pools.FindOrAcquireTally(27, 4);
    ASSERT_NE(pUnit, nullptr);
    pUnit->plainDamage = 9;
    EXPECT_EQ(pools.FindOrAcquireTally(27, 4), pUnit);
    BattleDamageTally* const pCity = pools.FindOrAcquireTally(5, 4);
    ASSERT_NE(pCity, nullptr);
    EXPECT_NE(pCity, pUnit);
    EXPECT_EQ(pCity->plainDamage, 0);
    EXPECT_EQ(pools.FindOrAcquireTally(6, 1), nullptr); // full
}

TEST_F(BattleWorkPoolsTest, TheTallySearchFollowsChangesMadeToThePoolDirectly)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    ASSERT_TRUE(pools.Tallies().Create(4, &m_allocator));
    BattleDamageTally* const pUnit = pools.FindOrAcquireTally(27, 4);
    pUnit->plainDamage = 9;
    // Released behind the search's back: a new, empty tally is made.
    pools.Tallies().Release(pUnit);
    BattleDamageTally* const pAgain = pools.FindOrAcquireTally(27, 4);
    EXPECT_EQ(pAgain->plainDamage, 0);
    EXPECT_EQ(pools.Tallies().GetCount(), 1);
    // Made behind its back: found.
    BattleDamageTally* const pDirect = pools.Tallies().Acquire();
    pDirect->kind = 11;
    pDirect->id = 2999;
    pDirect->plainDamage = 5;
    EXPECT_EQ(pools.FindOrAcquireTally(11, 2999), pDirect);
    // Kinds and ids beyond the index are searched in the chain.
    BattleDamageTally* const pOdd = pools.FindOrAcquireTally(9, 40000);
    ASSERT_NE(pOdd, nullptr);
    EXPECT_EQ(pools.FindOrAcquireTally(9, 40000), pOdd);
    // Cleared: nothing is found any more.
    pools.Tallies().Clear();
    BattleDamageTally* const pFresh = pools.FindOrAcquireTally(11, 2999);
    EXPECT_EQ(pFresh->plainDamage, 0);
    EXPECT_EQ(pools.Tallies().GetCount(), 1);
}

} // namespace
