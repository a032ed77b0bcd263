#include "engine/framework/ResourceTable.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceScheduler.h"
#include "host/Sync.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace pelk {
namespace {

// A context with a resource table over the given keys (every slot type 0)
// and a scheduler record with a wake event and no thread.
class ResourceTableTest : public ::testing::Test {
protected:
    ResourceTableTest() : m_context(nullptr)
    {
        m_allocator.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
    }

    void Build(const std::vector<std::uint32_t>& keys, const std::vector<std::uint32_t>& stateBits = {})
    {
        ASSERT_TRUE(BuildResourceTableSlots(Table(), &m_context, keys.data(), nullptr,
                                            stateBits.empty() ? nullptr : stateBits.data(),
                                            static_cast<std::uint32_t>(keys.size())));
        Table().m_pScheduler = &m_scheduler;
    }
    ResourceTable& Table() { return m_context.Resources(); }
    ResourceSlot* Slot(std::uint32_t nKey) { return FindResourceSlot(Table(), nKey); }
    std::uint32_t RequestedBit(std::uint32_t nKey)
    {
        const std::uint32_t nIndex = GetResourceSlotIndex(Table(), Slot(nKey));
        return (Table().m_usage.Requested(nIndex).load() >> (nIndex % 32)) & 1u;
    }
    // Whether the wake event was set since the last look (several sets
    // count as one).
    bool TakeSignal() { return m_wakeEvent.Wait(0) == host::EWaitResult::kSignalled; }

    vexa::CMallocMemoryAllocator m_allocator;
    CFrameworkContext m_context;
    host::CEvent m_wakeEvent{host::EEventReset::kAuto, false};
    ResourceSchedulerThread m_scheduler{&m_wakeEvent, nullptr, &m_context};
};

TEST_F(ResourceTableTest, SlotsAreFoundByKeyAndMapBackToTheirKeyAndSortedIndex)
{
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 70; ++i) keys.push_back(0x9e3779b9u * (i + 1));
    Build(keys);
    std::vector<std::uint32_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) {
        ResourceSlot* pSlot = Slot(sorted[i]);
        ASSERT_NE(pSlot, nullptr);
        EXPECT_EQ(GetResourceSlotIndex(Table(), pSlot), i) << "slot index is the key's sorted rank";
        EXPECT_EQ(PoolAddressToEntry(Table(), pSlot), sorted[i]);
    }
    EXPECT_EQ(Slot(12345u), nullptr);
}

TEST_F(ResourceTableTest, AddressesOutsideTheSlotPagesHaveNoIndexAndNeverTouchTheBitmap)
{
    Build({10, 20, 30});
    ResourceSlot outside;
    const ResourceSlot* pFirst = Slot(10);
    const auto* pMisaligned =
        reinterpret_cast<const ResourceSlot*>(reinterpret_cast<const std::uint8_t*>(pFirst) + 4);
    const ResourceSlot* const cases[] = {&outside, pFirst + 3 /* past the last slot */, pMisaligned};
    for (const ResourceSlot* pSlot : cases) {
        EXPECT_EQ(GetResourceSlotIndex(Table(), pSlot), kNoResourceSlot);
        EXPECT_EQ(PoolAddressToEntry(Table(), pSlot), kNoResourceSlot);
        MarkResourceSlotInUse(Table(), pSlot);
        EXPECT_EQ(Table().m_usage.m_pWords[0].load(), 0u);
        EXPECT_EQ(Table().m_usage.m_pWords[1].load(), 0u) << "the loaded word lies right after";
    }
}

TEST_F(ResourceTableTest, UseCountsFlipTheRequestedBitOnlyAtZeroAndKeepThePackageBits)
{
    Build({5, 6}, {0x2a000000u /* package 10, piece files */, 0});
    ResourceSlot* pSlot = Slot(5);
    EXPECT_EQ(AddResourceReference(pSlot, &m_context), 1u);
    EXPECT_EQ(RequestedBit(5), 1u);
    EXPECT_EQ(Table().m_nStateWord.load() & kResourceTableLoadRequest, kResourceTableLoadRequest);
    EXPECT_EQ(AddResourceReference(pSlot, &m_context), 2u);
    EXPECT_EQ(ReleaseResourceReference(pSlot, &m_context), 1u);
    EXPECT_EQ(RequestedBit(5), 1u) << "still in use";
    EXPECT_EQ(Table().m_nStateWord.load() & kResourceTableUnloadRequest, 0u);
    EXPECT_EQ(ReleaseResourceReference(pSlot, &m_context), 0u);
    EXPECT_EQ(RequestedBit(5), 0u);
    EXPECT_EQ(Table().m_nStateWord.load() & kResourceTableUnloadRequest, kResourceTableUnloadRequest);
    EXPECT_EQ(pSlot->m_nStateWord.load(), 0x2a000000u);
    EXPECT_EQ(RequestedBit(6), 0u);
}

TEST_F(ResourceTableTest, UseCountWrapsWithinItsTwentyFourBits)
{
    Build({5}, {0x13000000u});
    ResourceSlot* pSlot = Slot(5);
    pSlot->m_nStateWord = 0x13ffffffu;
    EXPECT_EQ(AddResourceReference(pSlot, &m_context), 0u);
    EXPECT_EQ(pSlot->m_nStateWord.load(), 0x13000000u);
}

TEST_F(ResourceTableTest, ConcurrentUsesBalanceOut)
{
    Build({1, 2, 3, 4});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 2000; ++i) {
                for (std::uint32_t nKey = 1; nKey <= 4; ++nKey) AddResourceReference(Slot(nKey), &m_context);
                for (std::uint32_t nKey = 1; nKey <= 4; ++nKey)
                    ReleaseResourceReference(Slot(nKey), &m_context);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::uint32_t nKey = 1; nKey <= 4; ++nKey) EXPECT_EQ(Slot(nKey)->GetUseCount(), 0u);
}

TEST_F(ResourceTableTest, MissingDataWakesTheSchedulerOnlyOutsideTheRunLoopAndWhileItSleeps)
{
    Build({7});
    ResourceSlot* pSlot = Slot(7);
    AddResourceReference(pSlot, &m_context);
    EXPECT_EQ(GetResourceData(pSlot, &m_context), nullptr);
    EXPECT_TRUE(TakeSignal());

    m_context.StateWord() |= kContextStateRunLoopStarted;
    EXPECT_EQ(GetResourceData(pSlot, &m_context), nullptr);
    EXPECT_FALSE(TakeSignal()) << "the run loop wakes the scheduler itself";
    m_context.StateWord() &= ~kContextStateRunLoopStarted;

    Table().m_nStateWord |= kResourceTableSchedulerAwake;
    EXPECT_EQ(GetResourceData(pSlot, &m_context), nullptr);
    EXPECT_FALSE(TakeSignal()) << "an awake scheduler is not signalled";
    Table().m_nStateWord &= ~(kResourceTableSchedulerAwake | kResourceTableLoadRequest);
    EXPECT_FALSE(WakeResourceScheduler(Table())) << "nothing requested";

    int data = 0;
    pSlot->m_pData = &data;
    EXPECT_EQ(GetResourceData(pSlot, &m_context), &data);
    ReleaseResourceReference(pSlot, &m_context);
    EXPECT_EQ(GetResourceData(pSlot, &m_context), nullptr) << "data without a use does not count as loaded";
}

TEST_F(ResourceTableTest, WaitingForDataEndsWhenItArrivesOrALoadFailed)
{
    Build({7, 8});
    ResourceSlot* pSlot = Slot(7);
    AddResourceReference(pSlot, &m_context);
    int data = 0;
    std::thread loader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pSlot->m_pData = &data;
    });
    WaitForResourceData(pSlot, nullptr, &m_context);
    loader.join();
    EXPECT_EQ(GetResourceData(pSlot, &m_context), &data);

    ResourceSlot* pFailed = Slot(8);
    AddResourceReference(pFailed, &m_context);
    Table().m_nStateWord |= kResourceTableLoadFailed;
    WaitForResourceData(pFailed, nullptr, &m_context); // returns without data
    EXPECT_EQ(GetResourceData(pFailed, &m_context), nullptr);
}

class DependencyListTest : public ResourceTableTest {
protected:
    DependencyListTest() { Build({0xa, 0xb, 0xc, 0xd}); }
    ~DependencyListTest() override { ReleaseResourceReferenceList(List(), &m_context); }

    DependencyList List() { return {&m_word, &m_pHead}; }
    void AppendUsed(std::vector<ResourceSlot*> slots)
    {
        for (ResourceSlot* pSlot : slots) {
            if (pSlot) AddResourceReference(pSlot, &m_context);
        }
        ASSERT_TRUE(
            AppendDependencies(List(), &m_context, slots.data(), static_cast<std::uint32_t>(slots.size())));
    }

    std::atomic<std::uint32_t> m_word{0};
    DependencyNode* m_pHead = nullptr;
};

TEST_F(DependencyListTest, ReadersWalkNewestBlockFirstEachBlockBackToFront)
{
    ResourceSlot *pA = Slot(0xa), *pB = Slot(0xb), *pC = Slot(0xc);
    AppendUsed({pA, pB, pC});
    struct Case {
        std::uint32_t nIndex;
        ResourceSlot* pExpected;
    };
    const Case cases[] = {
        {0, pC}, {1, pB}, {2, pA}, {3, nullptr /* the block marker */}, {4, nullptr /* past the end */}};
    for (const Case& c : cases) EXPECT_EQ(GetDependencyAt(List(), c.nIndex), c.pExpected) << c.nIndex;
    EXPECT_EQ(m_word.load() & kDependencyAppendedMask, 3u);

    ResourceSlot* pD = Slot(0xd);
    AppendUsed({pD});
    EXPECT_EQ(GetDependencyAt(List(), 0), pD);
    EXPECT_EQ(GetDependencyAt(List(), 1), nullptr) << "the second block's marker";
    EXPECT_EQ(GetDependencyAt(List(), 2), pC);
    EXPECT_EQ(GetFirstDependency(List()), pD);
    EXPECT_EQ(FindNextLiveListEntry(List(), pD), pC) << "the marker between blocks is skipped";
    EXPECT_EQ(FindNextLiveListEntry(List(), pA), nullptr);
    EXPECT_EQ(FindNextLiveListEntry(List(), Slot(0xb) + 100), nullptr) << "a slot not in the list";
    EXPECT_EQ(m_word.load() & kDependencyAppendedMask, 4u);
}

TEST_F(DependencyListTest, EmptyBlocksAndNullEntriesAreCountedButNeverRead)
{
    ResourceSlot* pA = Slot(0xa);
    AppendUsed({pA});
    AppendUsed({});
    EXPECT_EQ(m_word.load() & kDependencyAppendedMask, 1u) << "a block of its marker alone adds nothing";
    AppendUsed({nullptr, nullptr});
    EXPECT_EQ(m_word.load() & kDependencyAppendedMask, 3u);
    EXPECT_EQ(GetFirstDependency(List()), pA);
    EXPECT_EQ(GetDependencyAt(List(), 0), nullptr);
    int data = 0;
    pA->m_pData = &data;
    EXPECT_TRUE(AreDependenciesReady(List(), &m_context)) << "null entries need nothing";
    ReleaseResourceReferenceList(List(), &m_context);
    EXPECT_EQ(pA->GetUseCount(), 0u);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1) << "only the table's block is left";
}

TEST_F(DependencyListTest, ReleasingDropsOneUseOfEachEntryAndFreesEveryBlock)
{
    ResourceSlot *pA = Slot(0xa), *pB = Slot(0xb);
    AddResourceReference(pA, &m_context); // a use of somebody else's
    AppendUsed({pA, pB});
    AppendUsed({pB});
    m_word |= kBuildStagesMask;
    EXPECT_EQ(pA->GetUseCount(), 2u);
    EXPECT_EQ(pB->GetUseCount(), 2u);
    ReleaseResourceReferenceList(List(), &m_context);
    EXPECT_EQ(pA->GetUseCount(), 1u);
    EXPECT_EQ(pB->GetUseCount(), 0u);
    EXPECT_EQ(RequestedBit(0xb), 0u);
    EXPECT_EQ(m_pHead, nullptr);
    EXPECT_EQ(m_word.load(), kBuildStagesMask) << "only the count and the lock are cleared";
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);

    m_word = 0x0000ffffu;
    ReleaseResourceReferenceList(List(), &m_context);
    EXPECT_EQ(m_word.load(), 0u) << "an empty list only clears its count";
    ReleaseResourceReference(pA, &m_context);
}

TEST_F(DependencyListTest, ReadyOnlyWhenEveryEntryIsUsedAndLoaded)
{
    ResourceSlot *pA = Slot(0xa), *pB = Slot(0xb);
    AppendUsed({pA, pB});
    int data = 0;
    pA->m_pData = &data;
    EXPECT_FALSE(AreDependenciesReady(List(), &m_context));
    EXPECT_TRUE(TakeSignal());
    m_context.StateWord() |= kContextStateRunLoopStarted;
    EXPECT_FALSE(AreDependenciesReady(List(), &m_context));
    EXPECT_FALSE(TakeSignal());
    pB->m_pData = &data;
    EXPECT_TRUE(AreDependenciesReady(List(), &m_context));
}

} // namespace
} // namespace pelk
