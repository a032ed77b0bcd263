#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "engine/platform/memory/ValueList.h"
#include "tests/engine/platform/memory/AllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using memtest::CRegion;
using IntPtrList = qlib::ptr_list<int*>;

// Builds the shared pointer-list pool over a test region (small capacities,
// so exhaustion is cheap to reach) and tears it down after each test; every
// byte must be back with the allocator by then.
class PtrListTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kNodes = 512;
    static constexpr std::uint32_t kHandles = 16;

    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(m_region.Base(), m_region.Size(), 4, 4, 16));
        ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, kNodes, kHandles));
    }
    void TearDown() override
    {
        qlib::TerminateSharedListPool();
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    }

    static qlib::shared_pointer_pool& Pool() { return qlib::GetSharedListPool(); }

    int* Item(int n) { return &m_items[n]; }
    void Fill(IntPtrList& list, std::initializer_list<int> items)
    {
        for (int n : items) ASSERT_NE(list.AppendToSharedList(Item(n)), nullptr);
    }
    // The list as item numbers, front to back.
    std::vector<int> Items(const IntPtrList& list) const
    {
        std::vector<int> result;
        for (int* p : list) result.push_back(static_cast<int>(p - m_items));
        return result;
    }

    CRegion m_region{1 << 20};
    vexa::CRegionMemoryAllocator m_allocator;
    int m_items[32] = {};
};

TEST_F(PtrListTest, HandlesAreReusedLastReleasedFirst)
{
    auto pA = std::make_unique<IntPtrList>();
    auto pB = std::make_unique<IntPtrList>();
    EXPECT_EQ(pA->GetHandleIndex(), 0u);
    EXPECT_EQ(pB->GetHandleIndex(), 1u);
    pA.reset();
    IntPtrList c;
    EXPECT_EQ(c.GetHandleIndex(), 0u);
    pB.reset();
    IntPtrList d;
    IntPtrList e;
    EXPECT_EQ(d.GetHandleIndex(), 1u);
    EXPECT_EQ(e.GetHandleIndex(), 2u);
    EXPECT_EQ(Pool().GetHandlesInUse(), 3u);
}

TEST_F(PtrListTest, ClearSplicesTheChainBackForTheNextAppend)
{
    IntPtrList list;
    Fill(list, {1, 2, 3});
    EXPECT_EQ(Pool().GetNodesInUse(), 3u);
    const std::uint32_t nHandle = list.GetHandleIndex();
    IntPtrList::node* const pFirst = list.GetFirstNode();
    IntPtrList::node* const pSecond = pFirst->next;

    list.ClearSharedList();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(list.GetHandleIndex(), nHandle);
    EXPECT_EQ(Pool().GetNodesInUse(), 0u);

    IntPtrList other;
    EXPECT_EQ(other.AppendToSharedList(Item(9)), pFirst);
    EXPECT_EQ(list.AppendToSharedList(Item(8)), pSecond);
}

TEST_F(PtrListTest, RemoveTakesEveryOccurrenceAndIgnoresAbsentValues)
{
    IntPtrList list;
    Fill(list, {1, 2, 1, 3, 1});
    list.Remove(Item(1));
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.Size(), 2u);
    list.Remove(Item(7));
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(Pool().GetNodesInUse(), 2u);
}

TEST_F(PtrListTest, RemoveFirstAndLastAndGetLast)
{
    IntPtrList list;
    list.RemoveFirst();
    list.RemoveLast();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetLast(), nullptr);

    Fill(list, {1, 2, 3});
    EXPECT_EQ(list.GetLast(), Item(3));
    list.RemoveFirst();
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    list.RemoveLast();
    EXPECT_EQ(Items(list), (std::vector<int>{2}));
    EXPECT_EQ(list.GetLast(), Item(2));
}

TEST_F(PtrListTest, InsertBeforeAppendsPrependsOrStepsBack)
{
    struct Case {
        int nAt; // index of the iterator's node in {0, 1, 2}; 3 for the end
        std::vector<int> expected;
        int nIteratorAfter; // item the iterator designates afterwards; -1 for the end
    };
    const Case cases[] = {
        {3, {0, 1, 2, 9}, -1},
        {0, {9, 0, 1, 2}, 0},
        {1, {0, 9, 1, 2}, 0}, // left on the new node's predecessor
        {2, {0, 1, 9, 2}, 1},
    };
    for (const Case& c : cases) {
        IntPtrList list;
        Fill(list, {0, 1, 2});
        IntPtrList::iterator it = list.begin();
        for (int i = 0; i < c.nAt; ++i) ++it;
        list.InsertBefore(it, Item(9));
        EXPECT_EQ(Items(list), c.expected) << c.nAt;
        if (c.nIteratorAfter < 0)
            EXPECT_TRUE(it.IsEnd()) << c.nAt;
        else
            EXPECT_EQ(*it, Item(c.nIteratorAfter)) << c.nAt;
    }
}

TEST_F(PtrListTest, InsertRangeKeepsTheSourceOrder)
{
    struct Case {
        int nAt;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, {0, 1, 2, 7, 8, 9}},
        {0, {7, 8, 9, 0, 1, 2}},
        {1, {0, 7, 8, 9, 1, 2}},
        {2, {0, 1, 7, 8, 9, 2}},
    };
    IntPtrList source;
    Fill(source, {7, 8, 9});
    for (const Case& c : cases) {
        IntPtrList list;
        Fill(list, {0, 1, 2});
        IntPtrList::iterator position = list.begin();
        for (int i = 0; i < c.nAt; ++i) ++position;
        IntPtrList::iterator first = source.begin();
        list.InsertSharedListRange(position, first, source.end());
        EXPECT_EQ(Items(list), c.expected) << c.nAt;
        EXPECT_TRUE(first.IsEnd()) << c.nAt;
        if (c.nAt != 3) {
            EXPECT_EQ(*position, Item(9)) << c.nAt;
        }
    }
    EXPECT_EQ(Items(source), (std::vector<int>{7, 8, 9}));
}

TEST_F(PtrListTest, InsertingARangeOfTheSameListCopiesItOnce)
{
    IntPtrList list;
    Fill(list, {1, 2});
    IntPtrList::iterator position = list.end();
    IntPtrList::iterator first = list.begin();
    list.InsertSharedListRange(position, first, list.end());
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 1, 2}));

    IntPtrList::iterator middle = ++list.begin();
    IntPtrList::iterator from = list.begin();
    list.InsertSharedListRange(middle, from, middle);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 1, 2, 1, 2}));
}

TEST_F(PtrListTest, CopiesTakeTheirOwnHandle)
{
    IntPtrList original;
    Fill(original, {1, 2, 3});
    IntPtrList copy(original);
    EXPECT_NE(copy.GetHandleIndex(), original.GetHandleIndex());
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3}));
    copy.Remove(Item(2));
    EXPECT_EQ(Items(original), (std::vector<int>{1, 2, 3}));

    IntPtrList assigned;
    Fill(assigned, {5, 6, 7, 8});
    assigned = original;
    EXPECT_EQ(Items(assigned), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Pool().GetNodesInUse(), 3u + 2u + 3u);
}

TEST_F(PtrListTest, AssigningAListToItselfChangesNothing)
{
    IntPtrList list;
    Fill(list, {1, 2, 3, 4, 5});
    IntPtrList& alias = list;
    list = alias;
    list.AssignFrom(alias);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));

    IntPtrList::iterator first = list.begin();
    list.AssignSharedListRange(first, list.end());
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(first.IsEnd());

    // A part of the list itself: just that part stays.
    IntPtrList::iterator from = ++list.begin();
    IntPtrList::iterator to = from;
    ++ ++to;
    list.AssignSharedListRange(from, to);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(from, to);
    EXPECT_EQ(Pool().GetNodesInUse(), 2u);
}

TEST_F(PtrListTest, SortIsStableAndLeavesShortListsAlone)
{
    IntPtrList empty;
    empty.Sort([](int*, int*) { return true; });
    EXPECT_TRUE(empty.IsEmpty());
    IntPtrList single;
    Fill(single, {4});
    single.Sort([](int*, int*) { return true; });
    EXPECT_EQ(Items(single), (std::vector<int>{4}));

    // Items 0..11 keyed by their number divided by 4: equal keys keep their order.
    IntPtrList list;
    Fill(list, {9, 2, 5, 0, 11, 6, 1, 8, 3, 10, 4, 7});
    const auto byKey = [this](int* pA, int* pB) { return (pA - m_items) / 4 < (pB - m_items) / 4; };
    list.Sort(byKey);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 0, 1, 3, 5, 6, 4, 7, 9, 11, 8, 10}));
    EXPECT_EQ(list.GetLast(), Item(10));
    EXPECT_EQ(list.Size(), 12u);
}

TEST_F(PtrListTest, SortMatchesAStableSortOnRandomLists)
{
    std::mt19937 random(7);
    for (int nRound = 0; nRound < 20; ++nRound) {
        IntPtrList list;
        std::vector<int> expected;
        const int nLength = static_cast<int>(random() % 60);
        for (int i = 0; i < nLength; ++i) {
            const int n = static_cast<int>(random() % 32);
            list.AppendToSharedList(Item(n));
            expected.push_back(n);
        }
        const auto byKey = [](int a, int b) { return a % 5 < b % 5; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        list.Sort([this, &byKey](int* pA, int* pB) {
            return byKey(static_cast<int>(pA - m_items), static_cast<int>(pB - m_items));
        });
        ASSERT_EQ(Items(list), expected) << nRound;
    }
}

TEST_F(PtrListTest, ExhaustedNodesLeaveTheListUnchanged)
{
    ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, 4, kHandles));
    IntPtrList list;
    Fill(list, {0, 1, 2, 3});
    EXPECT_EQ(list.AppendToSharedList(Item(4)), nullptr);
    IntPtrList::iterator it = ++list.begin();
    list.InsertBefore(it, Item(5));
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.Size(), 4u);

    IntPtrList other;
    other = list; // no node is free: the copy stays empty
    EXPECT_TRUE(other.IsEmpty());
    list.RemoveFirst();
    list.RemoveFirst();
    other = list; // two nodes are free: two of the two values
    EXPECT_EQ(Items(other), (std::vector<int>{2, 3}));
}

TEST_F(PtrListTest, AListWithoutAHandleReadsEmptyAndIgnoresChanges)
{
    ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, kNodes, 2));
    IntPtrList a;
    IntPtrList b;
    auto pC = std::make_unique<IntPtrList>();
    EXPECT_FALSE(pC->HasHandle());
    EXPECT_EQ(pC->GetHandleIndex(), qlib::kNoHandleIndex);
    EXPECT_EQ(pC->AppendToSharedList(Item(1)), nullptr);
    EXPECT_TRUE(pC->IsEmpty());
    EXPECT_EQ(pC->Size(), 0u);
    EXPECT_EQ(pC->GetFirstNode(), nullptr);
    EXPECT_EQ(pC->begin(), pC->end());
    pC->Remove(Item(1));
    pC->ClearSharedList();
    pC.reset();
    EXPECT_EQ(Pool().GetHandlesInUse(), 2u);
}

TEST_F(PtrListTest, AListMadeBeforeThePoolGetsAHandleOnAssign)
{
    qlib::TerminateSharedListPool();
    EXPECT_FALSE(qlib::SharedListLock().IsInUse());
    IntPtrList early;
    EXPECT_FALSE(early.HasHandle());

    ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, kNodes, kHandles));
    EXPECT_TRUE(qlib::SharedListLock().IsInUse());
    EXPECT_TRUE(early.IsEmpty());
    EXPECT_EQ(early.Size(), 0u);
    EXPECT_EQ(early.GetFirstNode(), nullptr);
    EXPECT_EQ(early.AppendToSharedList(Item(1)), nullptr);

    IntPtrList source;
    Fill(source, {3, 4});
    early = source;
    EXPECT_TRUE(early.HasHandle());
    EXPECT_EQ(Items(early), (std::vector<int>{3, 4}));
}

TEST_F(PtrListTest, TheListLockIsRecursive)
{
    IntPtrList list;
    std::lock_guard lock(qlib::SharedListLock());
    Fill(list, {1, 2});
    IntPtrList copy(list);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2}));
}

TEST_F(PtrListTest, RemovingANodeOfAnotherListIsCaughtInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the membership check is a debug assertion";
#endif
    IntPtrList a;
    IntPtrList b;
    Fill(a, {1});
    Fill(b, {2});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(Pool().RemoveListNode(b.GetFirstNode(), a.GetHandleIndex()), "does not belong");
}

TEST(SharedLinkedList, RefusesToBuildWhenStorageRunsOutAndGivesItBack)
{
    CRegion region(64 * 1024);
    vexa::CRegionMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), 4, 4, 16));
    qlib::shared_linked_list<void*> pool;
    EXPECT_FALSE(pool.Initialize(100, 10000, &allocator, true)); // the tables do not fit
    EXPECT_FALSE(pool.IsBuilt());
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    EXPECT_FALSE(pool.Initialize(0, 10, &allocator, true));
    EXPECT_FALSE(pool.Initialize(10, 10, nullptr, true));
    EXPECT_EQ(pool.AddNode(0, true), nullptr);
    EXPECT_EQ(pool.AcquireListHandle(), nullptr);

    ASSERT_TRUE(pool.Initialize(100, 10, &allocator, false));
    EXPECT_EQ(pool.AcquireListHandle(), nullptr); // no handles were built
    EXPECT_NE(pool.AddNode(9, true), nullptr);    // handle numbers still address the tables
    EXPECT_EQ(pool.AddNode(10, true), nullptr);
    EXPECT_EQ(pool.InsertNodeAfter(nullptr, nullptr, 0), nullptr);
    pool.Terminate();
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
}

// Value lists: each element type has its own pool.
struct SKeyed {
    int nKey;
    int nOrder;
    bool operator<(const SKeyed& other) const { return nKey < other.nKey; }
};

class ValueListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(m_region.Base(), m_region.Size(), 4, 4, 16));
        ASSERT_TRUE(qlib::list<int>::GetPool().Initialize(8, 4, &m_allocator, true));
        ASSERT_TRUE(qlib::list<SKeyed>::GetPool().Initialize(64, 4, &m_allocator, true));
    }
    void TearDown() override
    {
        qlib::list<SKeyed>::GetPool().Terminate();
        qlib::list<int>::GetPool().Terminate();
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    }

    template <class T> static std::vector<T> Values(const qlib::list<T>& list)
    {
        return std::vector<T>(list.begin(), list.end());
    }

    CRegion m_region{1 << 16};
    vexa::CRegionMemoryAllocator m_allocator;
};

TEST_F(ValueListTest, AppendCopyAssignAndClear)
{
    qlib::list<int> list;
    for (int n : {5, 3, 9}) ASSERT_NE(list.Append(n), nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{5, 3, 9}));

    qlib::list<int> copy(list);
    EXPECT_NE(copy.GetHandleIndex(), list.GetHandleIndex());
    EXPECT_EQ(Values(copy), (std::vector<int>{5, 3, 9}));
    qlib::list<int>& alias = copy;
    copy = alias;
    EXPECT_EQ(Values(copy), (std::vector<int>{5, 3, 9}));

    // Eight nodes in all: the third list gets the two that are left.
    qlib::list<int> third;
    third = list;
    EXPECT_EQ(Values(third), (std::vector<int>{5, 3}));
    EXPECT_EQ(third.Append(1), nullptr);

    const std::uint32_t nHandle = list.GetHandleIndex();
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHandleIndex(), nHandle);
    EXPECT_EQ(qlib::list<int>::GetPool().GetNodesInUse(), 5u);
}

TEST_F(ValueListTest, SortAscendingIsStable)
{
    qlib::list<SKeyed> list;
    const SKeyed values[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {2, 5}};
    for (const SKeyed& value : values) list.Append(value);
    list.SortAscending();
    std::vector<int> order;
    for (const SKeyed& value : list) order.push_back(value.nOrder);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 5, 0, 2}));

    qlib::list<int> ints;
    for (int n : {4, -1, 7, 0}) ints.Append(n);
    ints.SortAscending();
    EXPECT_EQ(Values(ints), (std::vector<int>{-1, 0, 4, 7}));
}

TEST_F(ValueListTest, ExhaustedHandlesGiveAnEmptyListThatIgnoresAppends)
{
    std::vector<std::unique_ptr<qlib::list<int>>> lists;
    for (int i = 0; i < 4; ++i) lists.push_back(std::make_unique<qlib::list<int>>());
    qlib::list<int> extra;
    EXPECT_FALSE(extra.HasHandle());
    EXPECT_EQ(extra.Append(1), nullptr);
    EXPECT_EQ(extra.Size(), 0u);
    lists.pop_back();
    extra = *lists.front();
    EXPECT_TRUE(extra.HasHandle());
}

} // namespace
